#pragma once

#include <QString>

namespace store {

class Connection;

// Makes every table, view, function and trigger of the current schema version in an
// empty server database, and records the version there. In one transaction.
void createServerSchema(Connection &connection);

// The version a server book records; 0 for a database without a book (no pelora_meta).
int serverSchemaVersion(Connection &connection);
// Records `version` as the server book's version.
void recordServerSchemaVersion(Connection &connection, int version);

// Runs one of the server schema's files (":/server_schema/NAME") as it stands: the
// server form of an upgrade step that a later version adds as a new file.
void runServerScript(Connection &connection, const QString &name);

} // namespace store
