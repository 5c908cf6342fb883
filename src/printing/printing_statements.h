#pragma once

#include "store/class_letter.h"
#include "store/statement.h"

#include <QDate>
#include <QString>

// What the print and export page sends, in the pages' dialect. Dates, the class
// letter and the member name are bound, never written into the text.
namespace printing::sql {

// The member names, in the order the store returns them.
store::Statement memberNames();

// The entries of one class from `from` to `to`, both included, oldest first.
store::Statement entriesOfAll(const QDate &from, const QDate &to, store::EntryClass entryClass);
// The same for one member.
store::Statement entriesOfMember(const QDate &from, const QDate &to, store::EntryClass entryClass,
                                 const QString &member);

} // namespace printing::sql
