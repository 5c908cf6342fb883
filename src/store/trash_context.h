#pragma once

#include <QString>
#include <QStringList>

namespace store {

class Clock;
class Connection;

// The trash: rows deleted through a connection that trashes are copied, in the same
// transaction, into a batch of the trash (trash_batch, one trash_<table> per trashed
// table with the same columns). Every statement that deletes, on every page, joins in:
// the copying is done by the connection's own temporary triggers, which exist only on
// a connection of this program that was told to trash; another program (the engine's
// shell, an older version) deletes as before and never trips over them. The deletes
// of one transaction form one batch.
//
// On a server book the triggers are the book's own (70_trash.sql) and copy only for a
// session whose settings startTrashing set; another session deletes as before.

// The tables whose deleted rows are kept, those others refer to first.
const QStringList &trashedTables();
// The trash table of a trashed table: trash_<table>.
QString trashTableOf(const QString &table);
// Whether the book has the trash tables (a file of schema version 5 or later).
bool hasTrashTables(Connection &connection);
// The columns the trash keeps of a trashed table (without the batch).
QStringList trashedColumns(Connection &connection, const QString &table);

// From now on the connection's deletes go to the trash, in the name of `member`,
// at the times `clock` gives (it must outlive the trashing, or stopTrashing be called
// first). Does nothing on a file without trash tables.
void startTrashing(Connection &connection, const QString &member, const Clock &clock);
void stopTrashing(Connection &connection);
bool isTrashing(Connection &connection);
// A server book's session holds what its trash triggers read, set by startTrashing:
// the member, whether it trashes, and the clock's reading, from which the server counts
// on by its own clock. This sends them again: after the clock jumped (a fixed clock that
// is set, the user setting the computer's clock) or the connection was made anew (a new
// session has none). The file reads its state at every delete: nothing to do there.
void renewServerTrashing(Connection &connection);

// Deletes made while one lives are final: the wipe, removing from the trash itself.
class TrashPause
{
public:
    explicit TrashPause(Connection &connection);
    ~TrashPause();
    TrashPause(const TrashPause &) = delete;
    TrashPause &operator=(const TrashPause &) = delete;

private:
    Connection &m_connection;
};

// Removes every batch from the trash, for good. Runs in the caller's transaction
// when there is one.
void emptyTrash(Connection &connection);

} // namespace store
