// A server book: what another member commits shows on the page within a second, but a
// page holding unsaved edits is left alone until they are settled; a server that goes
// away is watched again once it is back.
#include "server_cluster.h"
#include "server_socket_link.h"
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
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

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
        : address(link.reach(uploadedBook()))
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

    testsupport::ServerSocketLink link;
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

// The server goes away under the window (its sessions end, its address reaches nothing):
// the page says so, and the window keeps running while a worker asks, one probe at a
// time, whether the server answers. Once it is back the window watches again and shows
// what another member did meanwhile.
TEST_F(LiveRefresh, AServerAwayIsAskedOffTheWindowAndWatchedAgainWhenBack)
{
    window->navigate(u"Label9"_s);
    QTest::qWait(100);
    struct Probes
    {
        QSemaphore answer; // each probe waits for the test to let it answer
        std::atomic_int started {0};
        std::atomic_int running {0};
        std::atomic_bool overlapped {false};
        std::atomic_bool onWindowThread {false};
        std::atomic_bool waitedInVain {false};
    };
    const auto probes = std::make_shared<Probes>();
    window->setServerProbe([probes, real = data.connection().serverProbe()] {
        ++probes->started;
        if (++probes->running > 1)
            probes->overlapped = true;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            probes->onWindowThread = true;
        if (!probes->answer.tryAcquire(1, 3000))
            probes->waitedInVain = true;
        const bool answers = real();
        --probes->running;
        return answers;
    });

    link.cut();
    other->exec(u"select pg_terminate_backend(pid) from pg_stat_activity "
                u"where datname = current_database() and pid <> pg_backend_pid()"_s);
    for (int i = 0; i < 300 && window->statusText() != MainWindow::serverLostText(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(window->statusText(), MainWindow::serverLostText());

    // A probe that hangs leaves the window's events running: the test sees it start and
    // lets it answer from this thread, which a probe run on it would wait for in vain.
    for (int i = 0; i < 400 && probes->started == 0; ++i)
        QTest::qWait(10);
    ASSERT_EQ(probes->started, 1);
    QTest::qWait(300);
    EXPECT_EQ(probes->running, 1) << "it hangs still";
    EXPECT_FALSE(probes->onWindowThread);

    // Still away: the page keeps saying so.
    probes->answer.release();
    QTest::qWait(300);
    EXPECT_EQ(window->statusText(), MainWindow::serverLostText());
    EXPECT_EQ(data.connection().changeNoticeSocket(), -1);

    link.restore();
    const QPointer<QWidget> shown = window->currentPage();
    otherMemberBooks();
    probes->answer.release(10);
    EXPECT_LT(waitForNewPage(shown, 6000), 6000);
    EXPECT_TRUE(window->statusText().isEmpty()) << window->statusText().toStdString();
    EXPECT_GE(data.connection().changeNoticeSocket(), 0);

    // Watched again: the next change of another member shows as before.
    const QPointer<QWidget> again = window->currentPage();
    otherMemberBooks();
    EXPECT_LT(waitForNewPage(again, 1500), 1000);
    EXPECT_FALSE(probes->overlapped);
    EXPECT_FALSE(probes->onWindowThread);
    EXPECT_FALSE(probes->waitedInVain);
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'\n').toStdString();
}

// A page's statement is the first to find the server gone (libpq closes the socket the
// window watches, without a word): the window says so at once, the page's reloads and
// saves fail at once instead of waiting for a connect to a server that does not answer,
// and once the server is back the window is connected and watching again by itself.
TEST_F(LiveRefresh, AServerFoundGoneByAPageFreezesNothingAndIsReachedAgain)
{
    window->navigate(u"Label9"_s);
    QTest::qWait(100);
    store::Connection &db = data.connection();
    const auto addEntry = [&] {
        db.exec(u"insert into s_jie (j_class,j_date,z_id,j_chuMoney,j_ruMoney,j_yuMoney) "
                u"values ('S','2026-06-03',1,10,0,10)"_s);
    };

    link.silence();
    other->exec(u"select pg_terminate_backend(pid, 5000) from pg_stat_activity "
                u"where datname = current_database() and pid <> pg_backend_pid()"_s);
    EXPECT_THROW(addEntry(), store::StoreError);
    for (int i = 0; i < 50 && window->statusText() != MainWindow::serverLostText(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(window->statusText(), MainWindow::serverLostText());

    QElapsedTimer took;
    took.start();
    window->navigate(u"Label15"_s); // a page that reads the book
    try {
        addEntry();
        ADD_FAILURE() << "saved on a lost connection";
    } catch (const store::StoreError &e) {
        EXPECT_EQ(e.kind(), store::StoreError::Kind::ServerUnreachable);
    }
    EXPECT_LT(took.elapsed(), 1000) << "the window waited for a connect";

    link.restore();
    const QPointer<QWidget> shown = window->currentPage();
    otherMemberBooks();
    EXPECT_LT(waitForNewPage(shown, 6000), 6000);
    EXPECT_TRUE(window->statusText().isEmpty()) << window->statusText().toStdString();
    EXPECT_NO_THROW(addEntry());
    const QPointer<QWidget> again = window->currentPage();
    otherMemberBooks();
    EXPECT_LT(waitForNewPage(again, 1500), 1000) << "watched again";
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
