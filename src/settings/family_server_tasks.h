#pragma once

#include "store/book_copy.h"
#include "store/server_address.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace store {
class Connection;
}

// The network and copy work of the family server, each run on a thread of its own
// while a progress dialog keeps the window drawn.
namespace settings {

// Runs `work` on a worker thread; a progress dialog over `parent` with `text` shows
// after a moment and `progress(done, total)`, called from the worker, moves its bar.
// User input waits meanwhile. Rethrows what the work threw.
using ProgressReport = std::function<void(qint64 done, qint64 total)>;
void runShowingProgress(const QString &text, QWidget *parent,
                        const std::function<void(const ProgressReport &)> &work);

// Opens the server book's database (connect timeout 5 s). Throws StoreError.
std::unique_ptr<store::Connection> connectToServer(const store::ServerAddress &address,
                                                   QWidget *parent);

// Whether the server database already holds a book of this program.
bool serverHoldsBook(store::Connection &server);

// Copies the file book at `bookPath` (its own connection, opened with `key`) into the
// empty database at `address`; rows and sums of every table compared after.
store::CopyReport uploadFileBook(const QString &bookPath, const QString &key,
                                 const store::ServerAddress &address, QWidget *parent);

// A server book's backup: an encrypted backup file keyed with `key`. An existing file
// at `target` is replaced only by a whole, checked copy.
void backupServerBook(store::Connection &server, const QString &key, const QString &target,
                      QWidget *parent);

// Puts the book of the backup file `backup` (opened with `key`) in the place of the
// server book, in one transaction: all of it or nothing.
void restoreServerBook(store::Connection &server, const QString &backup, const QString &key,
                       QWidget *parent);

} // namespace settings
