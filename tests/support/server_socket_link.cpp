/*
 * Gives a test its own path to the shared cluster: a symlink in a private temporary folder, named
 * like the cluster's socket so libpq finds it once an address's host is rewritten to that folder.
 * cut() removes the link. silence() puts a listening socket that never answers in its place.
 * restore() drops that socket and links again.
 */
#include "server_socket_link.h"

#include "server_cluster.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {
namespace {

QString encoded(const QString &folder)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(folder));
}

} // namespace

class ServerSocketLink::SilentSocket
{
public:
    explicit SilentSocket(const QString &path) : m_path(path.toLocal8Bit())
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // qstrncpy stops at the size of sun_path and always ends with a null.
        qstrncpy(address.sun_path, m_path.constData(), sizeof address.sun_path);
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Listening but never accepting: connects wait in the backlog with no reply until the
        // client's own timeout.
        if (::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_fd, 16) != 0)
            ADD_FAILURE() << "no silent socket at " << m_path.constData();
    }
    ~SilentSocket()
    {
        ::close(m_fd);
        ::unlink(m_path.constData());
    }
    SilentSocket(const SilentSocket &) = delete;
    SilentSocket &operator=(const SilentSocket &) = delete;

private:
    QByteArray m_path;
    int m_fd = -1;
};

ServerSocketLink::ServerSocketLink()
    : m_target(QDir(ServerCluster::instance().socketDir())
                   .filePath(ServerCluster::instance().socketName()))
    , m_link(QDir(m_dir.path()).filePath(ServerCluster::instance().socketName()))
{
    restore();
}

ServerSocketLink::~ServerSocketLink() = default;

store::ServerAddress ServerSocketLink::reach(store::ServerAddress address) const
{
    // Swaps the encoded socket folder in host= for the link's folder; the rest of the URI is
    // unchanged.
    address.uri.replace(encoded(ServerCluster::instance().socketDir()), encoded(m_dir.path()));
    return address;
}

bool ServerSocketLink::isLinked() const
{
    return QFileInfo(m_link).isSymLink();
}

bool ServerSocketLink::cut()
{
    return QFile::remove(m_link);
}

void ServerSocketLink::silence()
{
    cut();
    m_silent = std::make_unique<SilentSocket>(m_link);
}

bool ServerSocketLink::restore()
{
    m_silent.reset();
    // The link path must be free: silence() removed the link, and the SilentSocket destructor
    // unlinks its own socket file.
    return QFile::link(m_target, m_link);
}

} // namespace testsupport
