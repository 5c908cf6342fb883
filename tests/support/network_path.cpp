/*
 * Builds, as root, a pair of virtual cards with one end moved into a network namespace named after
 * this process, puts both ends on a /30, and starts a Forwarder thread that relays TCP connections
 * reaching the server card's address to the test cluster's Unix socket. The constructor runs the
 * ip tool step by step, stops at the first refusal, records why in m_error and tears down what was
 * made; the destructor uses the same tearDown. reach gives a URL aimed at the forwarder's port,
 * fromInside switches the calling thread into the namespace around some work, and silence and
 * restore take the server card down and up.
 */
#include "network_path.h"

#include "server_cluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {
namespace {

// The ip tool, also where root's search path may not reach.
QString ipTool()
{
    QString found = QStandardPaths::findExecutable(QStringLiteral("ip"));
    if (found.isEmpty())
        found
            = QStandardPaths::findExecutable(QStringLiteral("ip"),
                                             {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                              QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    // When neither search finds the tool, the bare name is still returned, so the start fails and
    // ip() reports that the tool is missing.
    return found.isEmpty() ? QStringLiteral("ip") : found;
}

} // namespace

// Accepts TCP connections on the server's card and carries each to the cluster's Unix
// socket and back, on a thread of its own.
class NetworkPath::Forwarder
{
public:
    // Every failed step returns early with m_port still 0 and no thread started; NetworkPath reads
    // port() == 0 as failure. The zeroed address has port 0, so the kernel picks a free port,
    // which getsockname reads back.
    Forwarder(const QString &ip, const QString &unixSocket) : m_target(unixSocket.toLocal8Bit())
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        // inet_pton returns 1 only for a valid dotted address; any other result leaves m_listen at
        // -1.
        if (::inet_pton(AF_INET, ip.toLatin1().constData(), &address.sin_addr) != 1)
            return;
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        socklen_t length = sizeof address;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_listen, 8) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length) != 0
            || ::pipe2(m_stop, O_CLOEXEC) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // The thread starts only after every descriptor is set, and the destructor uses its
        // joinability to know whether a stop byte must be written.
        m_thread = std::thread([this] { run(); });
    }
    ~Forwarder()
    {
        // One byte on the stop pipe wakes run's poll, which then leaves its loop; joining before
        // closing keeps the thread from polling descriptors already closed.
        if (m_thread.joinable()) {
            const char stop = 's';
            [[maybe_unused]] const ssize_t written = ::write(m_stop[1], &stop, 1);
            m_thread.join();
        }
        for (int fd : {m_listen, m_stop[0], m_stop[1]})
            if (fd >= 0)
                ::close(fd);
    }
    Forwarder(const Forwarder &) = delete;
    Forwarder &operator=(const Forwarder &) = delete;

    int port() const { return m_port; }

private:
    // Opens a new Unix connection for each accepted client and returns -1, closing the socket, if
    // the cluster does not answer.
    int connectToCluster() const
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, m_target.constData(), sizeof address.sun_path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0
            && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    // Moves at most one 16384-byte read per call; a read of 0 (peer closed) or an error returns
    // false. send is looped because it may take fewer bytes than offered, and MSG_NOSIGNAL turns a
    // closed peer into an error rather than SIGPIPE.
    static bool carry(int from, int to)
    {
        char buffer[16384];
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        for (ssize_t sent = 0; sent < n;) {
            const ssize_t m = ::send(to, buffer + sent, size_t(n - sent), MSG_NOSIGNAL);
            if (m <= 0)
                return false;
            sent += m;
        }
        return true;
    }

    void run()
    {
        std::vector<std::pair<int, int>> pairs; // (client, cluster)
        for (;;) {
            // Rebuilt every round: index 0 is the stop pipe, 1 the listener, then pair i has its
            // client at 2+2i and its cluster side at 3+2i, so pair 1 sits at 4 and 5.
            std::vector<pollfd> fds {{m_stop[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
            for (const auto &[client, cluster] : pairs) {
                fds.push_back({client, POLLIN, 0});
                fds.push_back({cluster, POLLIN, 0});
            }
            // A timeout of -1 waits without limit; EINTR restarts the wait and any other error
            // ends the thread.
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (fds[0].revents != 0)
                break;
            // A pair accepted this round is appended at index polled and has no entry in fds yet,
            // so the loop below keeps it without reading.
            const size_t polled = pairs.size(); // a pair accepted now is polled next time
            if (fds[1].revents & POLLIN) {
                const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                const int cluster = client >= 0 ? connectToCluster() : -1;
                if (cluster >= 0)
                    pairs.emplace_back(client, cluster);
                else if (client >= 0)
                    ::close(client);
            }
            std::vector<std::pair<int, int>> open;
            for (size_t i = 0; i < pairs.size(); ++i) {
                const auto [client, cluster] = pairs[i];
                // A side with any event must carry its data or the whole pair is closed; a read
                // that finds the peer gone closes both connections together.
                const bool ok = i >= polled
                    || ((fds[2 + 2 * i].revents == 0 || carry(client, cluster))
                        && (fds[3 + 2 * i].revents == 0 || carry(cluster, client)));
                if (ok) {
                    open.push_back(pairs[i]);
                } else {
                    ::close(client);
                    ::close(cluster);
                }
            }
            // Survivors keep their order, so the fds indexes built next round line up with them.
            pairs.swap(open);
        }
        for (const auto &[client, cluster] : pairs) {
            ::close(client);
            ::close(cluster);
        }
    }

    QByteArray m_target;
    int m_listen = -1;
    int m_port = 0;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
};

NetworkPath::NetworkPath()
{
    // Without effective root nothing is made and m_made stays false.
    if (::geteuid() != 0) {
        m_error = QStringLiteral("network namespaces need root");
        return;
    }
    // Run before the subnet is chosen, since a dead process's pid can map to the same subnet.
    removeLeftovers();
    // Names and a subnet of this process's own, so that test processes never meet.
    const qint64 pid = QCoreApplication::applicationPid();
    const int subnet = int(pid % 250) + 1;
    m_namespace = QStringLiteral("pelora-test-%1").arg(pid);
    m_serverCard = QStringLiteral("pls%1").arg(pid);
    m_clientCard = QStringLiteral("plc%1").arg(pid);
    m_serverIp = QStringLiteral("10.231.%1.1").arg(subnet);
    m_clientIp = QStringLiteral("10.231.%1.2").arg(subnet);
    const QString ns = m_namespace;
    // The && chain stops at the first refused call, leaving its message in m_error; the client
    // card must be moved into the namespace before it is addressed and raised there with -n.
    m_made = ip({QStringLiteral("netns"), QStringLiteral("add"), ns})
        && ip({QStringLiteral("link"), QStringLiteral("add"), m_serverCard, QStringLiteral("type"),
               QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"),
               m_clientCard})
        && ip({QStringLiteral("link"), QStringLiteral("set"), m_clientCard, QStringLiteral("netns"),
               ns})
        && ip({QStringLiteral("addr"), QStringLiteral("add"), m_serverIp + QStringLiteral("/30"),
               QStringLiteral("dev"), m_serverCard})
        && ip({QStringLiteral("link"), QStringLiteral("set"), m_serverCard, QStringLiteral("up")})
        && ip({QStringLiteral("-n"), ns, QStringLiteral("addr"), QStringLiteral("add"),
               m_clientIp + QStringLiteral("/30"), QStringLiteral("dev"), m_clientCard})
        && ip({QStringLiteral("-n"), ns, QStringLiteral("link"), QStringLiteral("set"),
               m_clientCard, QStringLiteral("up")});
    if (m_made) {
        const ServerCluster &cluster = ServerCluster::instance();
        // Made only once the server card is up with its address, because the forwarder binds to
        // that address.
        m_forwarder = std::make_unique<Forwarder>(
            m_serverIp, QDir(cluster.socketDir()).filePath(cluster.socketName()));
        if (m_forwarder->port() == 0) {
            m_error = QStringLiteral("no listening socket on %1").arg(m_serverIp);
            m_made = false;
        }
    }
    if (!m_made)
        tearDown();
}

NetworkPath::~NetworkPath()
{
    tearDown();
}

// The forwarder goes first so its thread and sockets are gone before the card is deleted. An empty
// namespace name means nothing was made or it was already torn down, so a second call does
// nothing.
void NetworkPath::tearDown()
{
    m_forwarder.reset();
    if (m_namespace.isEmpty())
        return;
    // The namespace takes its card with it, and the pair's other card goes too.
    QProcess::execute(ipTool(), {QStringLiteral("netns"), QStringLiteral("del"), m_namespace});
    QProcess::execute(ipTool(), {QStringLiteral("link"), QStringLiteral("del"), m_serverCard});
    m_namespace.clear();
}

// Names in /run/netns with the prefix are parsed as a pid; only a kill(pid, 0) failing with ESRCH
// (no such process) marks a namespace as left over, and its server card name is rebuilt from that
// pid.
void NetworkPath::removeLeftovers()
{
    // What a test process that died left behind (its subnet might be taken again).
    const QString prefix = QStringLiteral("pelora-test-");
    const QStringList names
        = QDir(QStringLiteral("/run/netns")).entryList({prefix + u'*'}, QDir::AllEntries);
    for (const QString &name : names) {
        bool number = false;
        const qint64 pid = name.mid(prefix.size()).toLongLong(&number);
        if (!number || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        QProcess::execute(ipTool(), {QStringLiteral("netns"), QStringLiteral("del"), name});
        QProcess::execute(
            ipTool(),
            {QStringLiteral("link"), QStringLiteral("del"), QStringLiteral("pls%1").arg(pid)});
    }
}

// Merged channels put the tool's error text into the output read below. A run longer than 10
// seconds, a crash or a nonzero exit records "ip <arguments>: <output>" and returns false.
bool NetworkPath::ip(const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(ipTool(), arguments);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("ip %1: %2")
                      .arg(arguments.join(u' '),
                           p.error() == QProcess::FailedToStart
                               ? QStringLiteral("the ip tool is missing")
                               : QString::fromLocal8Bit(p.readAll()).trimmed());
        return false;
    }
    return true;
}

store::ServerAddress NetworkPath::reach(const store::ServerAddress &address) const
{
    // Port 0 when no forwarder exists; the password passes through unchanged.
    return {QStringLiteral("postgresql://%1@%2:%3/%4")
                .arg(ServerCluster::superuser(), m_serverIp)
                .arg(m_forwarder ? m_forwarder->port() : 0)
                .arg(ServerCluster::databaseName(address)),
            address.password};
}

void NetworkPath::fromInside(const std::function<void()> &work) const
{
    // setns moves only the calling thread, so the thread's own namespace is opened first as the
    // way back.
    const int home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int inside = ::open(QByteArray("/run/netns/" + m_namespace.toLatin1()).constData(),
                              O_RDONLY | O_CLOEXEC);
    // Back's destructor runs on every exit, also when work throws, returning the thread home and
    // closing both handles.
    struct Back
    {
        int home, inside;
        ~Back()
        {
            if (home >= 0 && ::setns(home, CLONE_NEWNET) != 0)
                ADD_FAILURE() << "could not return to the test's own network namespace";
            for (int fd : {home, inside})
                if (fd >= 0)
                    ::close(fd);
        }
    } back {home, inside};
    // If either handle or the switch fails, work is not run at all.
    if (home < 0 || inside < 0 || ::setns(inside, CLONE_NEWNET) != 0) {
        ADD_FAILURE() << "could not enter the namespace " << m_namespace.toStdString();
        return;
    }
    work();
}

// Returns false, with the tool's message in m_error, when the change is refused.
bool NetworkPath::silence()
{
    return ip(
        {QStringLiteral("link"), QStringLiteral("set"), m_serverCard, QStringLiteral("down")});
}

bool NetworkPath::restore()
{
    return ip({QStringLiteral("link"), QStringLiteral("set"), m_serverCard, QStringLiteral("up")});
}

} // namespace testsupport
