/*
 * Finds a PostgreSQL install, then builds, runs and tears down a private cluster for the test
 * process. The constructor calls start(), which picks the binary folder and makes a temporary
 * folder. Under root it hands that folder to nobody and wraps each server tool in runuser. It then
 * runs initdb, appends socket-only settings to postgresql.conf, starts the server with pg_ctl and
 * launches a detached shell watchdog. Any failure records a message in m_error and returns, and
 * newDatabase() and psql() then throw through requireStarted(). stop() runs from the destructor or
 * a failed start; it stops the server if it runs or left a pid file, then drops the folder.
 */
#include "server_cluster.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QVersionNumber>
#include <cstdlib>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Outcome of one child program: ok is true only on a normal exit with code 0; output holds stdout
// and stderr merged, or the reason it could not start.
struct RunResult
{
    bool ok = false;
    QString output;
};

// Runs a program to completion with no input, waiting at most timeoutMs for it to start and again
// for it to finish; a program still running after that is killed, its output marked as timed out
// and ok left false.
RunResult run(const QString &program, const QStringList &arguments, const QString &workingDir,
              int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Tools that read stdin see end-of-file at once rather than waiting on the test's own input.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setWorkingDirectory(workingDir);
    process.start(program, arguments);
    RunResult result;
    if (!process.waitForStarted(timeoutMs)) {
        result.output = program + QStringLiteral(": ") + process.errorString();
        return result;
    }
    const bool finished = process.waitForFinished(timeoutMs);
    // Read before any kill, so a hung tool's partial output still reaches the error message.
    result.output = QString::fromLocal8Bit(process.readAll());
    if (!finished) {
        process.kill();
        // Waits for the killed process to end before the QProcess goes out of scope.
        process.waitForFinished();
        result.output += QStringLiteral("\n(timed out)");
        return result;
    }
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return result;
}

// The newest PostgreSQL found in Debian's layout, or the one on PATH.
QString findBinDir()
{
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QVersionNumber best;
    QString bestDir;
    // A version folder counts only if it holds bin/initdb; with folders 13 and 16 both holding it,
    // 16/bin wins, since QVersionNumber compares numerically (9 < 13 here, where text order would
    // put 9 last).
    for (const QString &entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString bin = root.filePath(entry + QStringLiteral("/bin"));
        if (!QFile::exists(bin + QStringLiteral("/initdb")))
            continue;
        const QVersionNumber version = QVersionNumber::fromString(entry);
        if (bestDir.isEmpty() || version > best) {
            best = version;
            bestDir = bin;
        }
    }
    if (!bestDir.isEmpty())
        return bestDir;
    // Fallback: the folder of whichever initdb PATH finds; empty when there is none, which start()
    // reports as its error.
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    return onPath.isEmpty() ? QString() : QFileInfo(onPath).absolutePath();
}

// Wraps text in single quotes for /bin/sh, turning each embedded quote into '\'' (close, escaped
// quote, reopen); e.g. it's becomes 'it'\''s'.
QString quoteShell(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

// A function-local static, built on the first call and destroyed at normal process exit, which
// runs stop(); abort or a fatal signal skips the destructor, which is why start() leaves a
// watchdog.
ServerCluster &ServerCluster::instance()
{
    static ServerCluster cluster;
    return cluster;
}

ServerCluster::ServerCluster()
{
    start();
}

ServerCluster::~ServerCluster()
{
    stop();
}

QString ServerCluster::socketDir() const
{
    // Empty before the folder exists or after stop() resets it.
    return m_dir ? m_dir->path() : QString();
}

QString ServerCluster::dataDir() const
{
    return socketDir() + QStringLiteral("/data");
}

QString ServerCluster::serverLog() const
{
    QFile log(socketDir() + QStringLiteral("/server.log"));
    // An empty string when the log was never written or cannot be read; it only adds detail to a
    // pg_ctl failure message.
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(log.readAll());
}

// The shell words that run a server tool as the cluster's owner.
QString ServerCluster::runAsPrefix() const
{
    // Each word is quoted, and the result ends in a space so a quoted program path can follow
    // directly; when not root it is empty and leaves the command unchanged.
    QStringList words;
    for (const QString &word : m_runAs)
        words << quoteShell(word);
    return m_runAs.isEmpty() ? QString() : words.join(QLatin1Char(' ')) + QLatin1Char(' ');
}

void ServerCluster::start()
{
    m_binDir = findBinDir();
    if (m_binDir.isEmpty()) {
        m_error = QStringLiteral("PostgreSQL's initdb was not found (/usr/lib/postgresql/*/bin "
                                 "or PATH); scripts/install-deps installs it");
        return;
    }

    // The server refuses to run as root: then it runs as nobody, in a folder nobody
    // owns under /tmp (a root-only TMPDIR would be out of its reach).
    const bool root = ::geteuid() == 0;
    const QString base = root ? QStringLiteral("/tmp") : QDir::tempPath();
    // QTemporaryDir fills XXXXXX with random characters, so each process gets a fresh folder of
    // its own.
    m_dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/pelora-pg-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error
            = QStringLiteral("cannot make a folder for the test cluster: ") + m_dir->errorString();
        return;
    }
    if (root) {
        // getpwnam returns static storage; its uid and gid are used at once, before any other
        // passwd call.
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody) {
            m_error = QStringLiteral("running as root, but there is no user nobody to run "
                                     "the test cluster");
            return;
        }
        // Only the top folder is handed over: initdb, run as nobody, creates data and everything
        // below it itself.
        if (::chown(QFile::encodeName(m_dir->path()).constData(), nobody->pw_uid, nobody->pw_gid)
            != 0) {
            m_error = QStringLiteral("cannot give the test cluster's folder to nobody");
            return;
        }
        // Found in sbin even when PATH leaves it out (a bare CI environment).
        const QString runuser
            = QStandardPaths::findExecutable(QStringLiteral("runuser"),
                                             {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                              QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
        if (runuser.isEmpty()) {
            m_error = QStringLiteral("running as root, but runuser (util-linux) was not found "
                                     "to run the test cluster as nobody");
            return;
        }
        // Read by runServerTool and runAsPrefix; psql is started directly by run(), not through
        // this prefix.
        m_runAs = {runuser, QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")};
    }

    // Runs a tool from m_binDir in the cluster folder, wrapped as runuser -u nobody -- <tool>
    // <arguments> when m_runAs is set.
    auto runServerTool = [&](const QString &tool, const QStringList &arguments) {
        const QString program = QDir(m_binDir).filePath(tool);
        if (m_runAs.isEmpty())
            return run(program, arguments, m_dir->path());
        return run(m_runAs.first(), m_runAs.mid(1) + QStringList {program} + arguments,
                   m_dir->path());
    };

    // C ordering and UTF-8, like the file's byte order with NOCASE.
    const RunResult init
        = runServerTool(QStringLiteral("initdb"),
                        {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), superuser(),
                         QStringLiteral("--auth-local=trust"), QStringLiteral("--auth-host=reject"),
                         QStringLiteral("-E"), QStringLiteral("UTF8"),
                         QStringLiteral("--no-locale"), QStringLiteral("--no-sync")});
    if (!init.ok) {
        m_error = QStringLiteral("initdb failed:\n") + init.output;
        return;
    }

    // Socket only, in our own folder; the port only names the socket, so any free-looking
    // number will do. A throwaway cluster needs no durability.
    m_port = 20000 + int(::getpid() % 20000);
    // The port set above is pid-derived: pid 123456 gives 20000 + 3456 = 23456, always within
    // 20000..39999.
    QFile conf(dataDir() + QStringLiteral("/postgresql.conf"));
    // Append mode: settings added at the end of postgresql.conf take effect over the defaults
    // initdb wrote earlier in the file.
    if (!conf.open(QIODevice::Append)) {
        m_error = QStringLiteral("cannot write the test cluster's postgresql.conf");
        return;
    }
    // An empty listen_addresses turns off TCP; the socket folder and port together give the socket
    // file .s.PGSQL.<port> that socketName() names.
    conf.write(QStringLiteral("\nlisten_addresses = ''\n"
                              "unix_socket_directories = '%1'\n"
                              "port = %2\n"
                              "fsync = off\n"
                              "synchronous_commit = off\n"
                              "full_page_writes = off\n"
                              "max_connections = 100\n")
                   .arg(m_dir->path())
                   .arg(m_port)
                   .toUtf8());
    conf.close();

    // -w waits up to the -t 60 seconds for the server to accept connections, so success here means
    // it is ready for psql.
    const RunResult started
        = runServerTool(QStringLiteral("pg_ctl"),
                        {QStringLiteral("-D"), dataDir(), QStringLiteral("-l"),
                         m_dir->path() + QStringLiteral("/server.log"), QStringLiteral("-w"),
                         QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")});
    if (!started.ok) {
        m_error = QStringLiteral("pg_ctl start failed:\n") + started.output
            + QStringLiteral("\nserver log:\n") + serverLog();
        // A failed start may still have left a postmaster.pid, which stop() checks before removing
        // the folder.
        stop();
        return;
    }
    m_running = true;

    // Should this process die without running its destructors, a watchdog stops the
    // server and removes the folder, so no cluster outlives its test.
    const QString pgCtl = QDir(m_binDir).filePath(QStringLiteral("pg_ctl"));
    const QString runAs = runAsPrefix();
    // The shell polls this process's pid each second with kill -0; once it is gone and the data
    // folder still exists, it stops the server immediately and deletes the folder. After a normal
    // exit stop() has already removed the folder, so the test fails and nothing is done. Paths are
    // shell-quoted here, and the run-as prefix comes already quoted.
    const QString script
        = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; "
                         "if [ -d %2 ]; then %3%4 -D %2 -m immediate stop; rm -rf %5; fi")
              .arg(::getpid())
              .arg(quoteShell(dataDir()), runAs, quoteShell(pgCtl), quoteShell(m_dir->path()));
    QProcess watchdog;
    watchdog.setProgram(QStringLiteral("/bin/sh"));
    watchdog.setArguments({QStringLiteral("-c"), script});
    watchdog.setStandardInputFile(QProcess::nullDevice());
    watchdog.setStandardOutputFile(QProcess::nullDevice());
    watchdog.setStandardErrorFile(QProcess::nullDevice());
    watchdog.setWorkingDirectory(QStringLiteral("/"));
    // Detached, so it outlives this process and does not depend on the local QProcess, which goes
    // out of scope at once.
    watchdog.startDetached();
}

void ServerCluster::stop()
{
    if (!m_dir)
        return;
    // The pid file also covers a server left behind by a pg_ctl start that reported failure.
    if (m_running || QFile::exists(dataDir() + QStringLiteral("/postmaster.pid"))) {
        // Plain system(): this may run after the application object is gone.
        const QString command = runAsPrefix()
            + quoteShell(QDir(m_binDir).filePath(QStringLiteral("pg_ctl"))) + QStringLiteral(" -D ")
            + quoteShell(dataDir()) + QStringLiteral(" -m immediate -w stop >/dev/null 2>&1");
        // The exit status is ignored: teardown goes on to remove the folder whatever pg_ctl
        // reports.
        [[maybe_unused]] const int status = std::system(command.toLocal8Bit().constData());
        m_running = false;
    }
    m_dir.reset(); // removes the folder
}

void ServerCluster::requireStarted() const
{
    // Once start() has failed, every later call throws, so each test that needs the cluster fails
    // with the recorded reason.
    if (!m_error.isEmpty())
        throw std::runtime_error(
            QString(QStringLiteral("the test PostgreSQL cluster did not start: ") + m_error)
                .toStdString());
}

store::ServerAddress ServerCluster::newDatabase(const QString &prefix)
{
    requireStarted();
    // A lower-case letter followed by at most 40 letters, digits or underscores, so the name goes
    // into CREATE DATABASE unquoted and needs no escaping.
    static const QRegularExpression plainName(QStringLiteral("^[a-z][a-z0-9_]{0,40}$"));
    if (!plainName.match(prefix).hasMatch())
        throw std::invalid_argument("database prefix must be lower-case letters, digits or _");
    // One counter serves all prefixes and only grows: newDatabase() then newDatabase("other")
    // gives book_1 and other_2, so names never repeat in a process.
    const QString name = QStringLiteral("%1_%2").arg(prefix).arg(++m_databases);
    psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(name));

    // Built by concatenation: the encoded folder holds %2F, which arg() would fill in.
    const QString uri = QStringLiteral("postgresql:///") + name + QStringLiteral("?host=")
        + QString::fromLatin1(QUrl::toPercentEncoding(socketDir())) + QStringLiteral("&port=")
        + QString::number(m_port) + QStringLiteral("&user=") + superuser();
    return store::ServerAddress {uri, QString()};
}

QString ServerCluster::databaseName(const store::ServerAddress &address)
{
    const QString rest = address.uri.mid(address.uri.indexOf(QStringLiteral(":///")) + 4);
    return rest.left(rest.indexOf(QLatin1Char('?')));
}

QString ServerCluster::psql(const QString &database, const QString &sql)
{
    requireStarted();
    // -X skips any psqlrc, -q -A -t print bare unaligned rows, and ON_ERROR_STOP makes a failing
    // statement fail the run and so throw below.
    const RunResult result = run(
        QDir(m_binDir).filePath(QStringLiteral("psql")),
        {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
         QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), socketDir(),
         QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-U"), superuser(),
         QStringLiteral("-d"), database, QStringLiteral("-c"), sql},
        QDir::tempPath());
    if (!result.ok)
        throw std::runtime_error(
            QString(QStringLiteral("psql failed: ") + result.output).toStdString());
    // Trimmed, so a one-value query compares equal to the plain value, e.g. book_1 for SELECT
    // current_database().
    return result.output.trimmed();
}

} // namespace testsupport
