#pragma once

#include "store/connection.h"
#include "store/money.h"

#include <QDate>

namespace store {
class Query;
}
#include <QString>

// Every statement the income and expenditure pages send, in the pages' dialect.
// Values go in as bound parameters, so a quote or a percent sign in a note or a
// name is stored and compared as typed.
namespace ledger::statements {

struct Bound
{
    QString sql;
    store::Params params;
};

// Puts the statement and its values on a query (without opening it).
void prepare(store::Query &query, const Bound &statement);
// Replaces the query's statement and opens it.
void openOn(store::Query &query, const Bound &statement);
// Runs a statement that returns no rows; the number of rows changed.
int run(store::Connection &db, const Bound &statement);

// The class letters of the two pages.
inline const QString Expenditure = QStringLiteral("Z");
inline const QString Income = QStringLiteral("S");

// -- lists of the editor --------------------------------------------------------------
Bound memberList();
Bound accountList();
Bound topCategories(const QString &classLetter);

// -- category picker --------------------------------------------------------------------
Bound pickerAll(const QString &classLetter); // click in the category edit
Bound pickerTyped(const QString &classLetter,
                  const QString &text);                      // name + quick code contain text
Bound pickerOfTop(const QString &classLetter, qint64 topId); // one top category's rows

// -- information panel ------------------------------------------------------------------
Bound categoryName(qint64 topId);
Bound budgetOf(qint64 topId);
Bound spendingOf(qint64 topId, const QDate &from, const QDate &to);
Bound classSum(const QString &classLetter, const QDate &from, const QDate &to);

// -- saving and deleting ----------------------------------------------------------------
Bound categoryIdByName(const QString &classLetter, const QString &name);

struct EntryValues
{
    qint64 categoryId = 0;
    store::Money amount;
    QVariant memberId;
    QString note;
    QVariant accountId;
    QDate date;
};
Bound insertEntry(const EntryValues &v, const QString &classLetter);
Bound updateEntry(const EntryValues &v, qint64 id); // the class stays as it was
Bound deleteEntry(qint64 id);

// -- entry list and chart ---------------------------------------------------------------
Bound dayList(const QString &classLetter, const QDate &day);
// The text is matched anywhere in category name + note; '%' and '_' in it act as
// the wildcards of the pattern.
Bound searchText(const QString &classLetter, const QString &text, const QDate &from,
                 const QDate &to);
Bound searchRange(const QString &classLetter, const QDate &from, const QDate &to);
Bound sevenDays(const QString &classLetter);

} // namespace ledger::statements
