#include "server_schema.h"

#include "connection.h"
#include "store_error.h"

namespace store {

void createServerSchema(Connection &)
{
    throw StoreError(StoreError::Kind::Syntax, QStringLiteral("server schema not built yet"));
}

} // namespace store
