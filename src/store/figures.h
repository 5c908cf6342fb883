#pragma once

#include "class_letter.h"
#include "money.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace store {

class Connection;
class Query;

// The sums that more than one page shows, computed in one place so that every page
// agrees to the cent. A sum of nothing is 0; a sum too large for Money throws
// MoneyOverflow (only amounts entered around the program can make one).
namespace figures {

// Income or expenditure booked from `from` to `to`, both days included.
Money classSum(Connection &db, EntryClass entryClass, const QDate &from, const QDate &to);
// The same over the calendar month that holds `day`.
Money monthSum(Connection &db, EntryClass entryClass, const QDate &day);

// The first and last day of the month that holds `day`.
QDate monthStart(const QDate &day);
QDate monthEnd(const QDate &day);

// The budget of an expenditure top category (0 when it has none or it is empty).
Money budgetOf(Connection &db, qint64 topId);
// Spent under a top category, all its second-level categories together.
Money spendingOf(Connection &db, qint64 topId, const QDate &from, const QDate &to);

// One top category's budget against the month's spending.
struct BudgetLine
{
    QString name;
    Money spent;
    Money budget;
    QString remark;
};
// The budget comparison of a month: the top categories with a budget row and
// spending in that month, in the store's order.
QVector<BudgetLine> budgetComparison(Connection &db, int year, int month);

// The accounts' totals as last rebuilt.
struct AccountSums
{
    Money borrowed;
    Money lent;
    Money balance;
};
AccountSums accountSums(Connection &db);

// The same figures from queries a page opened itself (with others, in one reading):
// the first column of the first row as a sum, 0 for no row or NULL; the account sums
// from statements::accountSums().
Money firstSum(const Query &opened);
AccountSums accountSumsOf(const Query &opened);

} // namespace figures
} // namespace store
