#include "connection.h"
#include "store_error.h"

namespace store {

std::unique_ptr<Connection> Connection::openServer(const ServerAddress &)
{
    throw StoreError(StoreError::Kind::ServerUnreachable,
                     QStringLiteral("family server support is not built yet"));
}

int Connection::changeNoticeSocket() const
{
    return -1;
}

QStringList Connection::takeChangeNotices()
{
    return {};
}

} // namespace store
