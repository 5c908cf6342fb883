#pragma once

namespace store {

class Connection;

// Version 5: the trash of deleted rows.
// Runs inside the upgrade's transaction, on an old file and on a new one alike.
void addTrashTables(Connection &connection);

} // namespace store
