#pragma once

#include <QString>

namespace store {

class Connection;

// The version of the schema this program makes and works on. The file records it
// (the engine's user_version); a file made before versions were recorded reads 0. A
// server book records it in pelora_meta; a server database without a book reads 0.
constexpr int SchemaVersion = 7;

// Creates every table, index, view and stored query of the data model in an empty
// database, at the current version, on either engine. The two views are made with the
// very statements the program rebuilds them with at start.
void createSchema(Connection &connection);

// The version the book records.
int schemaVersion(Connection &connection);
// Refuses a file made by a newer program: StoreError::Kind::NewerSchema, with a
// message that says so.
void checkSchemaVersion(Connection &connection);
// Brings a book of an older version to the current one: runs the upgrade steps above
// its version in order (their server forms on a server book) and records the version.
// Runs inside the caller's transaction. Refuses a newer book as checkSchemaVersion
// does, and a server database without a book (NotADatabase). True when anything was
// done.
bool upgradeSchema(Connection &connection);

} // namespace store
