// The schedule in the running program: the check after the login and at a new day,
// a reminder on the desktop opening the expenditure page filled in; and the rules in
// a backup and through the wipe.
#include "hosted_page.h"
#include "ledger/entry_page.h"
#include "schedule/due_watcher.h"
#include "schedule/schedule_book.h"
#include "settings/data_maintenance.h"
#include "shell/main_window.h"
#include "store/book_copy.h"
#include "store/clock.h"
#include "store/data_module.h"
#include "temp_database.h"
#include "widgets/message_service.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace schedule;

namespace {

// Returns the first column of the first row as an integer, or -1 when there is no row, so a
// missing row is not mistaken for a count of zero.
qint64 scalar(store::Connection &db, const QString &sql)
{
    store::PreparedStatement s(db, sql, {});
    return s.step() ? s.value(0).toLongLong() : -1;
}

// Looks the category id up by name and falls back to 0 if none is found. The rule uses member and
// account 1 and an amount of 1200, with the category name as its note.
Rule monthly(store::Connection &db, const QString &category, int day, const QDate &start)
{
    store::PreparedStatement s(db, QStringLiteral("select id from s_fenlei where f_name = :n"),
                               {{QStringLiteral("n"), category}});
    Rule rule;
    rule.categoryId = s.step() ? s.value(0).toLongLong() : 0;
    rule.memberId = 1;
    rule.accountId = 1;
    rule.amount = store::Money::fromUnits(1200 * store::Money::Scale);
    rule.note = category;
    rule.day = day;
    rule.start = start;
    return rule;
}

} // namespace

class FrameOnABook : public ::testing::Test
{
protected:
    // The temporary database is closed first so the data module can open it itself. For a server
    // book it opens by address at once; for a file, it opens by path with the test password.
    explicit FrameOnABook(testsupport::Engine engine = testsupport::Engine::File)
        : t(engine), clock(QDateTime(QDate(2024, 5, 15), QTime(9, 30)))
    {
        t.close();
        if (engine == testsupport::Engine::Server)
            data = std::make_unique<store::DataModule>(t.serverAddress(),
                                                       store::DataModule::Opening::AtOnce);
        else
            data = std::make_unique<store::DataModule>(
                t.path(), QString::fromLatin1(testsupport::TempDatabase::Password));
    }

    // Builds the main window from the shared services. It then waits up to 100 × 20 ms = 2 s for a
    // current page, which the tests treat as login finished.
    std::unique_ptr<shell::MainWindow> start()
    {
        shell::MainWindow::Services services {*data,
                                              messages,
                                              clock,
                                              store::AppSettings::load(QString()),
                                              [](const QUrl &) {},
                                              [] { return true; },
                                              {},
                                              {}};
        auto w = std::make_unique<shell::MainWindow>(services);
        w->show();
        for (int i = 0; i < 100 && !w->currentPage(); ++i)
            QTest::qWait(20);
        return w;
    }

    store::Connection &db() { return data->connection(); }

    testsupport::TempDatabase t;
    std::unique_ptr<store::DataModule> data;
    widgets::ScriptedMessageService messages;
    // Fixed at 15 May 2024 09:30, the day the login check runs for.
    store::FixedClock clock;
};

using FrameSchedule = testsupport::OnBothEngines<FrameOnABook>;

TEST_P(FrameSchedule, TheLoginBooksWhatFellDueAndTheNextDayBooksAgain)
{
    // A daily rule from 13 May, so the login books 13, 14 and 15 May, three entries.
    Rule daily = monthly(db(), QStringLiteral("买菜"), 0, QDate(2024, 5, 13));
    daily.unit = Unit::Day;
    addRule(db(), daily);
    auto w = start();
    ASSERT_NE(w->currentPage(), nullptr);
    EXPECT_EQ(scalar(db(), QStringLiteral("select count(*) from s_shouru")), 3);
    EXPECT_EQ(w->statusText(), QStringLiteral("已记入 3 笔到期的周期账目"));

    // The watcher is found as a child of the window under its object name.
    auto *watcher = w->findChild<DueWatcher *>(QStringLiteral("dueWatcher"));
    ASSERT_NE(watcher, nullptr);
    // Five seconds past midnight makes the next check book 16 May.
    clock.set(QDateTime(QDate(2024, 5, 16), QTime(0, 0, 5)));
    watcher->checkIfDayChanged();
    EXPECT_EQ(scalar(db(), QStringLiteral("select count(*) from s_shouru")), 4);

    // The program started again the same day books nothing more.
    w.reset();
    w = start();
    EXPECT_EQ(scalar(db(), QStringLiteral("select count(*) from s_shouru")), 4);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_P(FrameSchedule, AReminderOnTheDesktopOpensTheEntryPageFilledIn)
{
    // Due on the 16th with 3 days' notice, so on 15 May it shows as a reminder button on the
    // starting page.
    Rule card = monthly(db(), QStringLiteral("银行手续费"), 16, QDate(2024, 5, 1));
    card.remindOnly = true;
    card.daysAhead = 3;
    card.note = QStringLiteral("信用卡还款");
    addRule(db(), card);
    auto w = start();
    auto *reminder = w->currentPage()->findChild<QPushButton *>(QStringLiteral("reminder1"));
    ASSERT_NE(reminder, nullptr);
    reminder->click();
    // Gives the window time to switch to the entry page.
    QTest::qWait(50);
    auto *page = qobject_cast<ledger::EntryPage *>(w->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->entryClass(), store::EntryClass::Expenditure);
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(),
              QStringLiteral("1200"));
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("Edit2"))->text(),
              QStringLiteral("信用卡还款"));
    // Saving writes the entry dated 16 May, after which dueReminders has nothing left for today.
    page->findChild<QPushButton *>(QStringLiteral("Button3"))->click();
    EXPECT_EQ(scalar(db(),
                     QStringLiteral("select count(*) from s_shouru where s_date = "
                                    "'2024-05-16' and s_jine = 1200")),
              1);
    EXPECT_TRUE(dueReminders(db(), clock.today()).empty());
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'\n').toStdString();
}

TEST_P(FrameSchedule, RulesGoIntoBackupsAndTheWipeClearsThem)
{
    addRule(db(), monthly(db(), QStringLiteral("房租"), 1, QDate(2024, 3, 1)));
    // Books March, April and May, leaving three done rows beside the one rule.
    checkDue(db(), clock.today());
    const QString copy = QDir(t.dir()).filePath(QStringLiteral("c.bak"));
    const QString password = QString::fromLatin1(testsupport::TempDatabase::Password);
    // A server book's backup is a file made from its rows; a file's, the engine's copy.
    if (db().onServer())
        store::backupServerBook(db(), copy, password);
    else
        settings::backupDatabase(db(), password, copy);
    {
        // Either way the backup is a file that Connection::open can read with the same password.
        auto restored = store::Connection::open(copy, password);
        EXPECT_EQ(scalar(*restored, QStringLiteral("select count(*) from s_schedule")), 1);
        EXPECT_EQ(scalar(*restored, QStringLiteral("select count(*) from s_schedule_done")), 3);
        // Restored, the book books nothing twice.
        EXPECT_EQ(checkDue(*restored, clock.today()).booked, 0);
    }
    // The wipe must empty both the rules and their done rows.
    settings::wipeBooks(db());
    EXPECT_EQ(scalar(db(), QStringLiteral("select count(*) from s_schedule")), 0);
    EXPECT_EQ(scalar(db(), QStringLiteral("select count(*) from s_schedule_done")), 0);
}

// Runs the frame tests once on the file engine and once on a server book.
INSTANTIATE_TEST_SUITE_P(Engines, FrameSchedule, testsupport::bothEngines(),
                         testsupport::engineTestName);
