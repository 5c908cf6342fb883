#pragma once

namespace store {

// The family server's side of a connection (libpq). For the store's own sources.
class ServerSession
{
};

} // namespace store
