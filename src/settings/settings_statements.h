#pragma once

#include "store/statement.h"

#include <QString>
#include <QStringList>

// What the settings page sends. Values always go in as parameters.
namespace settings::statements {

// The members grid: id, name and the stored password hash (never shown).
store::Statement memberGrid();
// A member and everything booked to them.
store::Statement deleteMember(qint64 id);
store::Statement deleteMemberEntries(qint64 id);
// The start page of the next start ("1" to "5").
store::Statement saveStartPage(const QString &code);
// Wiping the books: entries, loans, transfers, the imported order numbers, and every
// account's amounts to 0.
QVector<store::Statement> wipeBooks();
// Whether a file holds the tables of this program.
store::Statement programTables();
// Names in the members grid that occur more than once (compared as stored).
store::Statement duplicateMemberNames();

} // namespace settings::statements
