// The main window rebuilds the account totals before 桌面 and 账 户 only when the book
// may have changed since its last rebuild.
#include "shell/main_window.h"
#include "shell/picture_button.h"
#include "store/app_settings.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/data_module.h"
#include "store/query.h"
#include "temp_database.h"
#include "widgets/data_grid.h"
#include "widgets/message_service.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using shell::MainWindow;
using shell::PageId;

namespace {

const QString Desktop = QStringLiteral("Label3");
const QString Accounts = QStringLiteral("Label11");
const QString Expenditure = QStringLiteral("Label9");

class TotalsRebuildTest : public ::testing::Test
{
protected:
    TotalsRebuildTest()
        : data(t.path(), QString::fromLatin1(t.Password))
        , clock(QDateTime(QDate(2026, 12, 13), QTime(8, 5, 9)))
    {
    }

    // With the program's own pages when `realPages`, else with empty stand-ins.
    std::unique_ptr<MainWindow> make(bool realPages = false)
    {
        MainWindow::Services services {data,
                                       messages,
                                       clock,
                                       store::AppSettings::load(QString()),
                                       [](const QUrl &) {},
                                       [] { return true; },
                                       {},
                                       {}};
        if (!realPages)
            services.createPage = [](PageId, const shell::PageContext &, QWidget *parent) {
                return new QWidget(parent);
            };
        auto w = std::make_unique<MainWindow>(services);
        rebuilt = std::make_unique<QSignalSpy>(w.get(), &MainWindow::accountTotalsRebuilt);
        return w;
    }

    void addExpense(store::Connection &db, const QString &amount)
    {
        db.exec(QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,"
                               "s_date,f_class) values (2, :a, 1, 1, '2026-12-13', 'Z')"),
                {{QStringLiteral("a"), amount}});
    }

    // The stored expenditure total of account 1 (现金).
    QString spent()
    {
        store::Query q(data.connection());
        q.setSql(QStringLiteral("select z_zhichu from z_zhanghu where id=1"));
        q.open();
        return q.field(0).asMoney().toPlainString();
    }

    testsupport::TempDatabase t;
    store::DataModule data;
    widgets::ScriptedMessageService messages;
    store::FixedClock clock;
    std::unique_ptr<QSignalSpy> rebuilt;
};

TEST_F(TotalsRebuildTest, ClicksWithoutWritesRebuildNothing)
{
    auto w = make();
    for (const QString &control : {Desktop, Accounts, Desktop, Accounts, Expenditure, Accounts})
        w->navigate(control);
    EXPECT_EQ(rebuilt->count(), 0);
    EXPECT_EQ(w->currentPageId(), std::optional<PageId>(PageId::Accounts));
    EXPECT_TRUE(messages.isEmpty());
}

// A write through the program's connection or by another program: the next click
// rebuilds once, the one after that does not.
TEST_F(TotalsRebuildTest, AWriteLeadsToOneRebuild)
{
    struct Case
    {
        const char *what;
        bool otherConnection;
        QString control;
    };
    const Case cases[] = {
        {"this connection, 账 户", false, Accounts},
        {"this connection, 桌面", false, Desktop},
        {"another connection, 账 户", true, Accounts},
        {"another connection, 桌面", true, Desktop},
    };
    auto w = make();
    auto other = store::Connection::open(t.path(), QString::fromLatin1(t.Password));
    int yuan = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rebuilt->clear();
        yuan += 10;
        addExpense(c.otherConnection ? *other : data.connection(), QStringLiteral("10"));
        w->navigate(c.control);
        EXPECT_EQ(rebuilt->count(), 1);
        EXPECT_EQ(spent(), QString::number(yuan));
        w->navigate(c.control);
        EXPECT_EQ(rebuilt->count(), 1);
    }
    EXPECT_TRUE(messages.isEmpty());
}

// An entry saved on the expenditure page shows in the totals of the next 账 户.
TEST_F(TotalsRebuildTest, ASaveOnAnEntryPageLeadsToARebuild)
{
    auto w = make(true);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->navigate(Accounts);
    w->navigate(Expenditure);
    rebuilt->clear();
    QWidget *page = w->currentPage();
    ASSERT_NE(page, nullptr);
    auto *category = page->findChild<QLineEdit *>(QStringLiteral("Edit3"));
    ASSERT_NE(category, nullptr);
    QTest::keyClicks(category, QStringLiteral("zw"));
    auto *picker = page->findChild<widgets::DataGrid *>(QStringLiteral("DBGridEh2"));
    ASSERT_GT(picker->model()->rowCount(), 0);
    QTest::mouseClick(picker->viewport(), Qt::LeftButton, {},
                      picker->visualRect(picker->model()->index(0, 1)).center());
    auto *amount = page->findChild<QLineEdit *>(QStringLiteral("Edit1"));
    amount->clear();
    QTest::keyClicks(amount, QStringLiteral("25.5"));
    page->findChild<QPushButton *>(QStringLiteral("Button3"))->click();
    ASSERT_TRUE(messages.isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(rebuilt->count(), 0); // the page itself rebuilds nothing through the frame

    w->navigate(Accounts);
    EXPECT_EQ(rebuilt->count(), 1);
    store::Query q(data.connection());
    q.setSql(QStringLiteral("select sum(z_zhichu) from z_zhanghu"));
    q.open();
    EXPECT_EQ(q.field(0).asMoney().toPlainString(), QStringLiteral("25.5"));
}

// A rebuild that failed is tried again on the next click although nothing was written
// in between; the page stays closed each time.
TEST_F(TotalsRebuildTest, AFailedRebuildIsTriedAgain)
{
    auto w = make();
    w->navigate(Expenditure);
    // Two entries whose sum money cannot hold.
    addExpense(data.connection(), QStringLiteral("500000000000000"));
    addExpense(data.connection(), QStringLiteral("500000000000000"));
    for (int click = 1; click <= 2; ++click) {
        SCOPED_TRACE(click);
        w->navigate(Accounts);
        EXPECT_EQ(messages.texts().size(), click);
        EXPECT_EQ(w->currentPageId(), std::optional<PageId>(PageId::Expenditure));
    }
    EXPECT_EQ(rebuilt->count(), 0);

    data.connection().exec(QStringLiteral("delete from s_shouru"));
    w->navigate(Accounts);
    EXPECT_EQ(rebuilt->count(), 1);
    EXPECT_EQ(w->currentPageId(), std::optional<PageId>(PageId::Accounts));
}

} // namespace
