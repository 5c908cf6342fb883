// A family server that falls silent in mid-work, as one whose computer went off or out
// of Wi-Fi range does: nothing answers and nothing says so. The book must call the
// server lost within seconds, not after the system's retries (a quarter of an hour),
// with the window frozen meanwhile.
#include "network_path.h"
#include "server_cluster.h"
#include "store/connection.h"
#include "store/query.h"
#include "store/store_error.h"

#include <QElapsedTimer>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

using namespace Qt::StringLiterals;
using store::Connection;
using store::StoreError;
using testsupport::NetworkPath;
using testsupport::ServerCluster;

namespace {

// What the system's time-outs would take and more: a book still waiting then has none.
constexpr int GiveUpSeconds = 60;
// What the book may take to call the server lost.
constexpr qint64 LostWithinMs = 30000;

// A book opened over the network path, which then falls silent.
class SilentServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!path.available() && path.error().contains(u"root"_s))
            GTEST_SKIP() << path.error().toStdString();
        ASSERT_TRUE(path.available()) << path.error().toStdString();
        const store::ServerAddress address
            = path.reach(ServerCluster::instance().newDatabase(u"silent"_s));
        path.fromInside([&] { book = Connection::openServer(address); });
        ASSERT_TRUE(book);
        selectOne(); // the path carries statements
        socket = book->changeNoticeSocket();
        ASSERT_GE(socket, 0);
        ASSERT_TRUE(path.silence()) << path.error().toStdString();
    }

    void selectOne()
    {
        store::Query q(*book);
        q.open({u"select 1 as one"_s, {}});
    }

    // Runs `work` and how long it took; if it still waits after GiveUpSeconds, the
    // book's socket is shut under it, so that a book without time-outs fails the test
    // instead of holding it for a quarter of an hour.
    qint64 timed(const std::function<void()> &work)
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            if (!done.wait_for(lock, std::chrono::seconds(GiveUpSeconds), [&] { return finished; }))
                ::shutdown(socket, SHUT_RDWR);
        });
        QElapsedTimer clock;
        clock.start();
        work();
        const qint64 ms = clock.elapsed();
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        done.notify_one();
        watchdog.join();
        return ms;
    }

    NetworkPath path;
    std::unique_ptr<Connection> book;
    int socket = -1;
};

TEST_F(SilentServer, AStatementSentToItFailsWithinSeconds)
{
    std::optional<StoreError::Kind> refusal;
    const qint64 ms = timed([&] {
        try {
            selectOne();
        } catch (const StoreError &e) {
            refusal = e.kind();
        }
    });
    ASSERT_TRUE(refusal.has_value()) << "a silent server answered";
    EXPECT_EQ(*refusal, StoreError::Kind::ServerUnreachable);
    EXPECT_LT(ms, LostWithinMs);
}

TEST_F(SilentServer, AQuietConnectionToItIsFoundLostWithinSeconds)
{
    // The window watches the socket for change notices: it must wake when the server
    // is gone, so that the status shows before the next click.
    pollfd watched {socket, POLLIN, 0};
    const qint64 ms = timed([&] { ::poll(&watched, 1, GiveUpSeconds * 1000); });
    ASSERT_NE(watched.revents, 0) << "nothing woke the window in " << ms << " ms";
    EXPECT_LT(ms, LostWithinMs);
    try {
        book->takeChangeNotices();
        ADD_FAILURE() << "the lost connection gave notices";
    } catch (const StoreError &e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::ServerUnreachable);
    }
}

} // namespace
