#pragma once

struct sqlite3;

namespace store {

// Gives a new engine handle what its trash triggers call: whether it trashes, the
// member, the time and the current transaction's number (moved on by every commit
// and rollback). For the store's own sources.
void registerTrashContext(sqlite3 *db);

} // namespace store
