/*
 * Builds each shared figure by opening a statement from statements in a Query and reading the
 * first row's columns as sums through sumField. The per-figure functions open their own Query,
 * while firstSum and accountSumsOf read a query the caller already opened, so both paths give the
 * same cents. An empty result gives a default Money.
 */
#include "figures.h"

#include "query.h"
#include "statements.h"

namespace store::figures {
namespace {

// A sum of the current row: 0 for NULL; MoneyOverflow when it is too large to show.
Money sumField(const Query &query, int column)
{
    return Money::fromSum(query.field(column).value());
}

// The first column of the first row as money; 0 for no row or NULL.
Money firstMoney(Connection &db, const Statement &statement)
{
    Query query(db);
    query.open(statement);
    return firstSum(query);
}

} // namespace

QDate monthStart(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

QDate monthEnd(const QDate &day)
{
    // daysInMonth gives the last day, so 2012-02-10 yields 2012-02-29.
    return QDate(day.year(), day.month(), day.daysInMonth());
}

Money classSum(Connection &db, EntryClass entryClass, const QDate &from, const QDate &to)
{
    return firstMoney(db, statements::classSum(entryClass, from, to));
}

Money monthSum(Connection &db, EntryClass entryClass, const QDate &day)
{
    return classSum(db, entryClass, monthStart(day), monthEnd(day));
}

Money budgetOf(Connection &db, qint64 topId)
{
    return firstMoney(db, statements::budgetOf(topId));
}

Money spendingOf(Connection &db, qint64 topId, const QDate &from, const QDate &to)
{
    return firstMoney(db, statements::spendingOf(topId, from, to));
}

QVector<BudgetLine> budgetComparison(Connection &db, int year, int month)
{
    Query query(db);
    query.open(statements::budgetComparison(year, month));
    QVector<BudgetLine> lines;
    lines.reserve(query.recordCount());
    for (int row = 0; row < query.recordCount(); ++row) {
        // setCurrentRow chooses the row that field() reads, so it must come before the fields of
        // each line.
        query.setCurrentRow(row);
        // Columns 0 to 3 fill name, spent, budget and remark in that order.
        lines.push_back({query.field(0).asString(), sumField(query, 1), sumField(query, 2),
                         query.field(3).asString()});
    }
    return lines;
}

AccountSums accountSums(Connection &db)
{
    Query query(db);
    query.open(statements::accountSums());
    return accountSumsOf(query);
}

Money firstSum(const Query &opened)
{
    if (opened.isEmpty())
        return {};
    return sumField(opened, 0);
}

AccountSums accountSumsOf(const Query &opened)
{
    if (opened.isEmpty())
        return {};
    // Columns 0, 1 and 2 become borrowed, lent and balance, in the order AccountSums declares
    // them.
    return {sumField(opened, 0), sumField(opened, 1), sumField(opened, 2)};
}

} // namespace store::figures
