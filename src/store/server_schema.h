#pragma once

namespace store {

class Connection;

// Makes every table, view, function and trigger of the current schema version in an
// empty server database, and records the version there.
void createServerSchema(Connection &connection);

} // namespace store
