#pragma once

#include <QStringList>

namespace store {
class Connection;
class Query;
} // namespace store

namespace accounts {

// The texts of the statements that recompute every account's derived totals from every
// entry, in order (for tools that time them one by one).
QStringList accountTotalsStatements();

// Sets income, expenditure, borrowed, lent, transfer sums and the balance of every
// account from the sums the store keeps current with every write (store/kept_sums.h),
// through the given query's connection, in one transaction (or a savepoint inside the
// caller's). Reads a few rows per account, however long the history. A total too
// large for money (store::MoneyOverflow, which only amounts entered around the program
// can make) is refused and the totals stay as they were.
void rebuildAccountTotals(store::Query &query);

// The account totals as kept against a full recomputation from every entry by the
// statements above: one line per account column that differs in value or type, empty
// when they agree. Changes nothing.
QStringList accountTotalsDifferences(store::Connection &db);

} // namespace accounts
