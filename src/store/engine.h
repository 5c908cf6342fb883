#pragma once

// The engine's header, with the encryption entry points declared. For the store's own
// sources only: nothing outside the store talks to the engine.
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlite3.h>

#include "connection.h"

#include <QVariant>

namespace store {

// Adds what the dialect needs beyond the engine's own functions: an exact sum()
// for money and jet_format() for the rare format patterns not turned into substr().
void registerFunctions(sqlite3 *db);

// Binds a value the way the dialect expects: dates as ISO text, money as a number,
// text that is a canonical whole number as a number (so year(d)=:y works with "2012").
void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value);

// Whether the engine's result code `rc` on `db` means that a write found no room on
// the disk (or in the user's quota).
bool isDiskFull(sqlite3 *db, int rc);

// Steps a statement of `connection`: true at a row, false when done; a failure raises
// the engine's message.
bool stepStatement(const Connection &connection, sqlite3_stmt *stmt);

// The engine handle of a connection, for the store's engine-level pieces (online
// backup, integrity checks, engine SQL for tools, rows written back by queries).
struct EngineAccess
{
    static sqlite3 *handle(const Connection &connection) { return connection.m_db; }
    // A server book's session (null on a file), for COPY in and out of a whole book.
    static ServerSession *server(const Connection &connection) { return connection.m_server.get(); }
};

} // namespace store
