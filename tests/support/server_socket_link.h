#pragma once

#include "store/server_address.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

// The test cluster's socket seen through a link in a folder of the test's own: cutting
// the link takes the server away from the addresses reached through it alone, while the
// cluster runs on for every other test of the process. Linked when made.
class ServerSocketLink
{
public:
    ServerSocketLink();
    ~ServerSocketLink();
    ServerSocketLink(const ServerSocketLink &) = delete;
    ServerSocketLink &operator=(const ServerSocketLink &) = delete;

    // `address` (one of the cluster's) reached through the link instead.
    store::ServerAddress reach(store::ServerAddress address) const;
    bool isLinked() const;
    // Away, with connects refused at once.
    bool cut();
    // Away, with connects left waiting for their whole timeout: a socket takes them and
    // never answers, as a host that drops its packets does.
    void silence();
    // Back again.
    bool restore();

private:
    class SilentSocket;
    QTemporaryDir m_dir;
    QString m_target;
    QString m_link;
    std::unique_ptr<SilentSocket> m_silent;
};

} // namespace testsupport
