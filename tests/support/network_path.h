#pragma once

#include "store/server_address.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace testsupport {

// The test cluster reached over TCP through a pair of virtual network cards, the
// client's card in a network namespace of its own and the server's forwarding to the
// cluster's socket. Taking the server's card down makes the server fall silent, as one
// whose computer went off or out of Wi-Fi range does: what the client sends is never
// answered, and nothing tells it so. Making it takes root (network namespaces) and
// the `ip` tool; without root it is not made and available() is false.
class NetworkPath
{
public:
    NetworkPath();
    ~NetworkPath();
    NetworkPath(const NetworkPath &) = delete;
    NetworkPath &operator=(const NetworkPath &) = delete;

    bool available() const { return m_made; }
    // Why it is not available: no root, or what the system refused.
    QString error() const { return m_error; }
    // The database of `address` (one of the cluster's) reached over the path.
    store::ServerAddress reach(const store::ServerAddress &address) const;
    // Runs `work` with the calling thread in the client's namespace: the connections it
    // makes take the path, and keep to it afterwards.
    void fromInside(const std::function<void()> &work) const;
    // The server's card down, and up again.
    bool silence();
    bool restore();

private:
    class Forwarder;
    bool ip(const QStringList &arguments);
    static void removeLeftovers();
    void tearDown();

    QString m_namespace;
    QString m_serverCard;
    QString m_clientCard;
    QString m_serverIp;
    QString m_clientIp;
    std::unique_ptr<Forwarder> m_forwarder;
    bool m_made = false;
    QString m_error;
};

} // namespace testsupport
