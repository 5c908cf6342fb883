#pragma once

#include <QString>

struct pg_result;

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

// A refusal of one of the book's rules on the server in the words the file's engine
// gives for the same rule ("CHECK constraint failed: f_name is empty", "NOT NULL
// constraint failed: s_fenlei.f_name", "UNIQUE constraint failed: s_fenlei.f_name"),
// so that the program words it alike on both engines; empty for any other error.
// From the error's fields: SQLSTATE, table, column, constraint and detail.
QString refusalInFileWords(const QString &state, const QString &table, const QString &column,
                           const QString &constraint, const QString &detail);
QString refusalInFileWords(const pg_result *result);

} // namespace store
