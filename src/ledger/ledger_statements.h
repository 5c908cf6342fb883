#pragma once

#include "store/class_letter.h"
#include "store/money.h"
#include "store/statement.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace store {
class Connection;
}

// Every statement the income and expenditure pages send, in the pages' dialect.
// Values go in as bound parameters, so a quote or a percent sign in a note or a
// name is stored and compared as typed. The sums of the information panel come
// from store::figures.
namespace ledger::statements {

// Every statement of a page's class binds the class's stored letter.
using store::EntryClass;

// -- lists of the editor --------------------------------------------------------------
store::Statement memberList();
store::Statement accountList();
store::Statement topCategories(EntryClass entryClass);

// -- category picker --------------------------------------------------------------------
// Each list gives 项目, 助记码, the top category's id f_id and the category's own id.
store::Statement pickerAll(EntryClass entryClass); // click in the category edit
store::Statement pickerTyped(EntryClass entryClass,
                             const QString &text);                 // name + quick code contain text
store::Statement pickerOfTop(EntryClass entryClass, qint64 topId); // one top's rows

// -- information panel ------------------------------------------------------------------
store::Statement categoryName(qint64 topId);

// -- saving and deleting ----------------------------------------------------------------
// A second-level category of the class by its exact name (a name typed by hand).
store::Statement categoryOfClass(EntryClass entryClass, const QString &name);

struct EntryValues
{
    qint64 categoryId = 0;
    store::Money amount;
    QVariant memberId;
    QString note;
    QVariant accountId;
    QDate date;
};
store::Statement insertEntry(const EntryValues &v, EntryClass entryClass);
store::Statement updateEntry(const EntryValues &v, qint64 id); // the class stays as it was
store::Statement deleteEntry(qint64 id);

// -- entry list and chart ---------------------------------------------------------------
// One day's entries in the order they were written.
store::Statement dayList(EntryClass entryClass, const QDate &day);
// The text is matched anywhere in category name + note; '%' and '_' in it act as
// the wildcards of the pattern.
store::Statement searchText(EntryClass entryClass, const QString &text, const QDate &from,
                            const QDate &to);
// The searches list in the order of the engine's plan; a range of one day is the day
// list.
store::Statement searchRange(EntryClass entryClass, const QDate &from, const QDate &to);
// The sum of 金额 over the rows searchRange lists, from the kept day sums (NULL when
// the range has no entries).
store::Statement rangeTotal(EntryClass entryClass, const QDate &from, const QDate &to);
// The sum of 金额 over the rows searchText lists (NULL when there are none).
store::Statement textTotal(EntryClass entryClass, const QString &text, const QDate &from,
                           const QDate &to);
// The sum of 金额 over the rows of a search: of searchText, or of searchRange when the
// text is blank after trimming (as the entry list picks them).
store::Money searchTotal(store::Connection &db, EntryClass entryClass, const QString &text,
                         const QDate &from, const QDate &to);
// The sums of the seven latest days with entries, newest first. It carries a tuned
// engine form that is fast on large files and gives the same rows.
store::Statement sevenDays(EntryClass entryClass);

} // namespace ledger::statements
