#pragma once

namespace store {

class Connection;

// Version 3: account totals and monthly sums kept current by every write.
// Runs inside the upgrade's transaction, on an old file and on a new one alike.
void addKeptSums(Connection &connection);

} // namespace store
