#pragma once

#include <QStringList>

namespace store {
class Query;
}

namespace accounts {

// The texts of the statements that recompute every account's derived totals, in order
// (for tools that time them one by one).
QStringList accountTotalsStatements();

// Recomputes income, expenditure, borrowed, lent, transfer sums and the balance of
// every account, set-wise, through the given query, in one transaction (or a savepoint
// inside the caller's). A failing statement stops the run, the totals stay as they
// were and the error reaches the caller; so does a total too large for money
// (store::MoneyOverflow), which only amounts entered around the program can make.
void rebuildAccountTotals(store::Query &query);

} // namespace accounts
