#pragma once

#include <QStringList>

namespace store {
class Query;
}

namespace accounts {

// The statements that recompute every account's derived totals, in order.
const QStringList &accountTotalsStatements();

// Recomputes income, expenditure, borrowed, lent, transfer sums and the balance of
// every account, set-wise, through the given query. Catches nothing: a failing
// statement stops the run and its error reaches the caller.
void RebuildAccountTotals(store::Query &query);

} // namespace accounts
