// A server book: what another member commits shows on the page within a second, but a
// page holding unsaved edits is left alone until they are settled.
#include "server_cluster.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "store/book_copy.h"
#include "store/clock.h"
#include "store/data_module.h"
#include "store/server_profile.h"
#include "temp_database.h"
#include "widgets/data_grid.h"
#include "widgets/message_service.h"
#include "widgets/pending_edits.h"
#include "widgets/query_model.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using shell::MainWindow;
using shell::PageId;
using testsupport::ServerCluster;

store::ServerAddress uploadedBook()
{
    testsupport::TempDatabase file;
    file.db().exec(u"insert into s_jie (j_class,j_date,z_id,j_chuMoney,j_ruMoney,j_yuMoney) "
                   u"values ('S','2026-06-02',1,1000,300,700)"_s);
    const store::ServerAddress address = ServerCluster::instance().newDatabase(u"live"_s);
    auto server = store::Connection::openServer(address);
    store::uploadBook(file.db(), *server);
    return address;
}

class LiveRefresh : public ::testing::Test
{
protected:
    LiveRefresh()
        : address(uploadedBook())
        , data(address, store::DataModule::Opening::AtOnce)
        , clock(QDateTime(QDate(2026, 6, 15), QTime(10, 0)))
    {
        window = std::make_unique<MainWindow>(
            MainWindow::Services {data,
                                  messages,
                                  clock,
                                  store::AppSettings::load(QString()),
                                  [](const QUrl &) {},
                                  [] { return true; },
                                  {},
                                  {}});
        window->show();
        // The login runs after the first show; then the start page.
        for (int i = 0; i < 500 && !window->currentPage(); ++i)
            QTest::qWait(10);
        other = store::Connection::openServer(address);
    }

    // Another member books an entry.
    void otherMemberBooks()
    {
        other->exec(u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_other,s_zhanghuid,"
                    u"s_date,f_class) select min(id), 20, 1, 'other', 1, '2026-06-14', 'Z' "
                    u"from v_fenlei where f_class='Z'"_s);
    }

    // Waits up to `ms` for the page shown to be another than `page`; the time it took.
    qint64 waitForNewPage(const QPointer<QWidget> &page, int ms)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ms && page && window->currentPage() == page.data())
            QTest::qWait(10);
        return waited.elapsed();
    }

    store::ServerAddress address;
    store::DataModule data;
    widgets::ScriptedMessageService messages;
    store::FixedClock clock;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<store::Connection> other;
};

TEST_F(LiveRefresh, OthersCommitShowsWithinASecond)
{
    ASSERT_FALSE(data.startupFailed()) << data.startupError().toStdString();
    ASSERT_GE(data.connection().changeNoticeSocket(), 0);
    for (const char *page : {"Label9", "Label15"}) { // 支出, 借入管理
        SCOPED_TRACE(page);
        window->navigate(QString::fromLatin1(page));
        QTest::qWait(100);
        const QPointer<QWidget> shown = window->currentPage();
        const auto id = window->currentPageId();
        otherMemberBooks();
        EXPECT_LT(waitForNewPage(shown, 1500), 1000);
        EXPECT_EQ(window->currentPageId(), id) << "the same page, shown again";
        EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'\n').toStdString();
    }
}

// The page's own saves bring no refresh of their own.
TEST_F(LiveRefresh, OwnCommitsDoNotRefresh)
{
    window->navigate(u"Label15"_s);
    QTest::qWait(100);
    const QPointer<QWidget> shown = window->currentPage();
    data.connection().exec(u"update s_jie set j_ruMoney=300"_s);
    EXPECT_GE(waitForNewPage(shown, 800), 800);
}

TEST_F(LiveRefresh, UnsavedEditsWaitForTheirSave)
{
    window->navigate(u"Label15"_s);
    auto *grid = window->currentPage()->findChild<widgets::DataGrid *>(u"DBGridEh6"_s);
    ASSERT_NE(grid, nullptr);
    for (int i = 0; i < 100 && grid->queryModel()->rowCount() == 0; ++i)
        QTest::qWait(10);
    auto *model = grid->queryModel();
    ASSERT_EQ(model->rowCount(), 1);
    ASSERT_TRUE(model->setData(model->index(0, model->columnOf(u"已还金额"_s)), u"400"_s));
    const QPointer<QWidget> shown = window->currentPage();

    otherMemberBooks();
    EXPECT_GE(waitForNewPage(shown, 1500), 1500);
    ASSERT_TRUE(shown);
    EXPECT_EQ(window->statusText(), MainWindow::refreshWaitsText());
    EXPECT_TRUE(messages.isEmpty()) << "nothing is asked";

    // Once the edits are settled the page comes again with what the other member did.
    dynamic_cast<widgets::PendingEdits *>(shown.data())->discardPendingEdits();
    EXPECT_LT(waitForNewPage(shown, 1500), 1000);
    EXPECT_TRUE(window->statusText().isEmpty());
}

// Two members change the same loan: the second save is refused with the reason, and the
// page comes again with the first member's figure instead of the refused one.
TEST_F(LiveRefresh, ASaveOverAnotherMembersChangeReloadsThePage)
{
    window->navigate(u"Label15"_s);
    auto *grid = window->currentPage()->findChild<widgets::DataGrid *>(u"DBGridEh6"_s);
    ASSERT_NE(grid, nullptr);
    for (int i = 0; i < 100 && grid->queryModel()->rowCount() == 0; ++i)
        QTest::qWait(10);
    ASSERT_EQ(grid->queryModel()->rowCount(), 1);
    const int repaid = grid->queryModel()->columnOf(u"已还金额"_s);
    ASSERT_TRUE(grid->queryModel()->setData(grid->queryModel()->index(0, repaid), u"400"_s));
    const QPointer<QWidget> shown = window->currentPage();

    other->exec(u"update s_jie set j_ruMoney=350"_s);
    QTest::qWait(300);
    ASSERT_TRUE(shown) << "unsaved edits hold the refresh back";
    QPushButton *save = nullptr;
    for (QPushButton *button : shown->findChildren<QPushButton *>())
        if (button->text().remove(u' ') == u"保存"_s)
            save = button;
    ASSERT_NE(save, nullptr);
    messages.answer(true); // 是否确定保存数据？
    save->click();

    EXPECT_TRUE(messages.texts().join(u'\n').contains(u"其他家庭成员"_s))
        << messages.texts().join(u'\n').toStdString();
    EXPECT_LT(waitForNewPage(shown, 1500), 1000);
    EXPECT_EQ(window->statusText(), u"已重新读取其他家庭成员保存的内容。"_s);
    auto *again = window->currentPage()->findChild<widgets::DataGrid *>(u"DBGridEh6"_s);
    ASSERT_NE(again, nullptr);
    for (int i = 0; i < 100 && again->queryModel()->rowCount() == 0; ++i)
        QTest::qWait(10);
    ASSERT_EQ(again->queryModel()->rowCount(), 1);
    EXPECT_TRUE(again->queryModel()
                    ->data(again->queryModel()->index(0, repaid))
                    .toString()
                    .contains(u"350"_s));
    EXPECT_EQ(data.connection().exec(u"update s_jie set z_id=z_id where j_ruMoney=350"_s), 1)
        << "the first member's figure stands";
}

// Which book a start opens: --server names a saved server (or a URI), else the saved
// choice, else the file; a name that is not saved is said, not guessed.
TEST(BookChoice, ServerFromArgumentsOrSavedChoice)
{
    QTemporaryDir dir;
    store::ServerProfiles profiles(dir.path());
    const store::ServerProfile home {u"nas"_s, 5432, u"family"_s, u"mama"_s};
    const store::ServerProfile office {u"office"_s, 5432, u"family"_s, u"mama"_s};
    profiles.save(home, u"pw1"_s);
    profiles.save(office, u"pw2"_s);
    const QString uri = u"postgresql://u@h/db"_s;
    const struct
    {
        QStringList arguments;
        QString current;
        QString server; // expected URI, empty: the file
        bool problem;
    } cases[] = {
        {{}, {}, {}, false},
        {{}, home.name(), store::serverUri(home), false},
        {{u"--server"_s, office.name()}, home.name(), store::serverUri(office), false},
        {{u"--server"_s, u"elsewhere"_s}, home.name(), {}, true},
        {{u"--server"_s}, {}, {}, true},
        {{u"--server"_s, uri}, {}, uri, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString() + " / " + c.current.toStdString());
        profiles.setCurrent(c.current);
        const shell::BookChoice choice = shell::chooseBook(c.arguments, profiles);
        EXPECT_EQ(choice.server ? choice.server->uri : QString(), c.server);
        EXPECT_EQ(!choice.problem.isEmpty(), c.problem);
    }
    profiles.setCurrent(home.name());
    EXPECT_EQ(shell::chooseBook({}, profiles).server->password, u"pw1"_s);
    // A URI's password comes from libpq's own sources, never from the command line.
    EXPECT_TRUE(shell::chooseBook({u"--server"_s, uri}, profiles).server->password.isEmpty());
}

} // namespace
