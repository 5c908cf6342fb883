#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace store {

class Connection;

// Copying a whole book between engines: the encrypted file and a family server.
// Every table of the book (entries, transfers, loans, budget, diary, members,
// categories, accounts, the schedule, the bill import's memory, the trash, the kept sums
// and the report scratch tables) is copied row for row with the same ids, in one
// transaction on the target. The connection's own temporary tables (undo) are not part
// of a book. Amounts travel exact to 1/10 000, as the server keeps them.

// One table's figures: rows, and per number column its exact sum in 1/10 000 (money)
// or whole units, as the source held them and as the target holds them after the copy.
struct TableFigures
{
    QString table;
    qint64 sourceRows = 0;
    qint64 targetRows = 0;
    QStringList differences; // one line per figure that differs; empty when they agree
};

struct CopyReport
{
    QList<TableFigures> tables;
    qint64 rows = 0; // rows copied, every table together
    qint64 milliseconds = 0;
    QStringList notes; // what was left out on purpose (a file's trash), in the user's words
    bool agrees() const;
    // One line per table, for a tool or a details box.
    QString summary() const;
};

// Where a copy stands: the table being copied, and the rows done out of the book's rows.
struct CopyProgress
{
    QString table;
    qint64 rowsDone = 0;
    qint64 rowsTotal = 0;
};
using CopyProgressCallback = std::function<void(const CopyProgress &)>;

// Copies every table of the book `from` into `to`, whose book tables must exist and be
// empty (StoreError Usage otherwise), with the same ids; on a server target the id
// sequences are set past the largest id. Then rows and sums are compared table by table;
// a difference is an error (StoreError Statement, the differences as details) and nothing
// is kept. The triggers of the target keep nothing during the copy: the kept sums are
// copied as they stand and compared like every other table. The source is read in one
// snapshot. One of the two is a file (a copy between two servers is refused).
CopyReport copyBook(Connection &from, Connection &to, const CopyProgressCallback &progress = {});

// After a copy into a server book has committed: marks the pages of its big tables as
// visible to every transaction, as autovacuum would a minute or so later; until then each
// index-only read of the new rows reads the table as well. The book is whole already, so
// a failure here is left to the next statement. Nothing to do on a file or inside a
// transaction.
void settleServerTables(Connection &server, const CopyReport &report);

// Whether the database of `connection` already holds a book of this program.
bool holdsBook(Connection &connection);

// Upload: makes the schema in the empty server database of `server` and copies the file
// book into it, all in one transaction. A database that already holds a book is refused
// (StoreError Usage) and left as it is.
CopyReport uploadBook(Connection &file, Connection &server,
                      const CopyProgressCallback &progress = {});

// A server book's backup: a new encrypted file at `targetPath` keyed with `password`,
// owner-only, with the schema of this program and every row of the server book — a
// normal backup file that the restore accepts. An existing file is refused; on failure
// nothing is left at the path.
CopyReport backupServerBook(Connection &server, const QString &targetPath, const QString &password,
                            const CopyProgressCallback &progress = {});

} // namespace store
