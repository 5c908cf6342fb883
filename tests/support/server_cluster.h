#pragma once

#include "store/server_address.h"

#include <QString>
#include <QStringList>
#include <memory>

class QTemporaryDir;

namespace testsupport {

// A throwaway PostgreSQL cluster for this test process: made by initdb in a
// temporary folder on first use, reachable only through a Unix socket in that
// folder, trusted for local logins, stopped and removed when the process ends
// (a watchdog process does it too if the test process dies). When the process
// runs as root the cluster runs as `nobody`, since the server refuses root.
class ServerCluster
{
public:
    // Starts the cluster on first use. If it cannot start, every later call of
    // newDatabase() or psql() throws std::runtime_error with the server's log,
    // which fails the calling test.
    static ServerCluster &instance();

    ~ServerCluster();
    ServerCluster(const ServerCluster &) = delete;
    ServerCluster &operator=(const ServerCluster &) = delete;

    // A new empty database named prefix_N (prefix: lower-case letters, digits, _),
    // and the libpq URI that reaches it as the cluster's superuser.
    store::ServerAddress newDatabase(const QString &prefix = QStringLiteral("book"));

    // Runs `sql` with psql in `database` (a name or a URI) and returns its unaligned output (tuples
    // only, fields separated by '|'). Throws std::runtime_error with psql's message on failure.
    QString psql(const QString &database, const QString &sql);

    // The database name in one of newDatabase()'s URIs.
    static QString databaseName(const store::ServerAddress &address);

    bool started() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString socketDir() const;
    // The name of the cluster's socket in socketDir(), as libpq looks for it.
    QString socketName() const { return QStringLiteral(".s.PGSQL.%1").arg(m_port); }
    int port() const { return m_port; }
    static QString superuser() { return QStringLiteral("pelora"); }
    QString dataDir() const;

private:
    ServerCluster();
    void start();
    void stop();
    void requireStarted() const;
    QString serverLog() const;
    QString runAsPrefix() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_binDir;
    QStringList m_runAs; // /usr/sbin/runuser -u nobody -- when root, else empty
    int m_port = 0;
    int m_databases = 0;
    QString m_error;
    bool m_running = false;
};

} // namespace testsupport
