#pragma once

namespace store {

class Connection;

// Version 4: the tables of repeating entries and bill reminders.
// Runs inside the upgrade's transaction, on an old file and on a new one alike.
void addScheduleTables(Connection &connection);

// Deletes every rule and its record (the wipe), inside the caller's transaction if any.
void clearScheduleTables(Connection &connection);

} // namespace store
