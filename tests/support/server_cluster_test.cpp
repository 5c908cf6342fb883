// The test cluster itself: it starts, gives separate databases, answers psql, and
// leaves nothing running or on disk when its process ends, normally or not.
#include "server_cluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

using testsupport::ServerCluster;

namespace {

// Played by a child copy of this binary: starts a cluster, says where, then ends
// the way the parent asks. Disabled: it only runs as that child.
TEST(ServerClusterChild, DISABLED_StartsAndEnds)
{
    // abort ends the process without destructors, leaving cleanup to the watchdog alone; any other
    // value lets the test return and the process exit normally.
    const QByteArray mode = qgetenv("PELORA_CLUSTER_CHILD");
    ServerCluster &cluster = ServerCluster::instance();
    ASSERT_TRUE(cluster.started()) << cluster.error().toStdString();
    // The first line of postmaster.pid is the server's pid, which the parent watches to see the
    // server end.
    QFile pidFile(cluster.dataDir() + QStringLiteral("/postmaster.pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    std::printf("DIR=%s\nPID=%s\n", qPrintable(cluster.socketDir()),
                pidFile.readLine().trimmed().constData());
    // Flushed before a possible abort, which would otherwise lose buffered output the parent
    // parses.
    std::fflush(stdout);
    if (mode == "abort")
        std::abort();
}

TEST(ServerCluster, GivesSeparateDatabasesReachableByPsql)
{
    ServerCluster &cluster = ServerCluster::instance();
    ASSERT_TRUE(cluster.started()) << cluster.error().toStdString();

    // The default prefix and another one, numbered by the one shared counter, so the two names
    // differ.
    const store::ServerAddress first = cluster.newDatabase();
    const store::ServerAddress second = cluster.newDatabase(QStringLiteral("other"));
    const QString firstName = ServerCluster::databaseName(first);
    const QString secondName = ServerCluster::databaseName(second);
    EXPECT_NE(firstName, secondName);
    EXPECT_TRUE(store::isServerUri(first.uri));
    EXPECT_TRUE(first.uri.contains(QStringLiteral("port=%1").arg(cluster.port())));
    EXPECT_TRUE(first.uri.contains(QStringLiteral("host=%2F")));
    EXPECT_TRUE(first.password.isEmpty());
    EXPECT_EQ(cluster.psql(first.uri, QStringLiteral("SELECT current_database()")), firstName)
        << "libpq takes the URI as it is";

    cluster.psql(firstName, QStringLiteral("CREATE TABLE t (v text); INSERT INTO t VALUES ('一')"));
    EXPECT_EQ(cluster.psql(firstName, QStringLiteral("SELECT v FROM t")), QStringLiteral("一"));
    // Table t exists only in the first database, so querying it in the second fails in psql and
    // throws.
    EXPECT_THROW(cluster.psql(secondName, QStringLiteral("SELECT v FROM t")), std::runtime_error);
    EXPECT_EQ(cluster.psql(secondName, QStringLiteral("SELECT current_database()")), secondName);
    // The server schema needs it; a database owner may create it.
    EXPECT_NO_THROW(cluster.psql(secondName, QStringLiteral("CREATE EXTENSION citext")));
}

TEST(ServerCluster, RefusesAPrefixThatIsNotAPlainName)
{
    // Text with spaces and a semicolon fails the name pattern before any CREATE DATABASE runs.
    EXPECT_THROW(ServerCluster::instance().newDatabase(QStringLiteral("x; DROP DATABASE y")),
                 std::invalid_argument);
}

// Running and not a zombie waiting for its parent.
bool processAlive(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // A zombie still has a /proc entry, so its State line is checked; a missing entry means the
    // process is gone.
    return status.open(QIODevice::ReadOnly) && !status.readAll().contains("State:\tZ");
}

TEST(ServerCluster, NothingOutlivesItsProcess)
{
    struct Case
    {
        const char *mode;
        int waitMs; // the watchdog polls once a second
    };
    // A normal exit is cleaned up by stop(); abort relies on the watchdog's one-second poll
    // followed by an immediate stop, so it is given longer.
    for (const Case &c : {Case {"exit", 5000}, Case {"abort", 15000}}) {
        SCOPED_TRACE(c.mode);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PELORA_CLUSTER_CHILD"), QString::fromLatin1(c.mode));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child reruns this binary with only the disabled child test selected.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ServerClusterChild.*"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
        const qsizetype dirAt = output.indexOf(QStringLiteral("DIR="));
        const qsizetype pidAt = output.indexOf(QStringLiteral("PID="));
        ASSERT_TRUE(dirAt >= 0 && pidAt >= 0) << output.toStdString();
        // Each value runs from just after its four-character key to the end of its line.
        const QString dir
            = output.mid(dirAt + 4, output.indexOf(QLatin1Char('\n'), dirAt) - dirAt - 4);
        const qint64 postmaster
            = output.mid(pidAt + 4, output.indexOf(QLatin1Char('\n'), pidAt) - pidAt - 4)
                  .toLongLong();
        ASSERT_GT(postmaster, 0);

        QElapsedTimer clock;
        clock.start();
        // Polls every 100 ms until both the folder and the postmaster are gone or the case's wait
        // runs out.
        while ((QDir(dir).exists() || processAlive(postmaster)) && clock.elapsed() < c.waitMs)
            QThread::msleep(100);
        EXPECT_FALSE(QDir(dir).exists()) << dir.toStdString();
        EXPECT_FALSE(processAlive(postmaster));
    }
}

} // namespace
