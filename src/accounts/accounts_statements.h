#pragma once

#include "store/statement.h"

#include <QDate>
#include <QVector>

// What the accounts and transfers pages and the totals rebuild send, in the pages'
// dialect. Values from users or from the data always go in as bound parameters.
namespace accounts::sql {

// -- accounts page -----------------------------------------------------------------

// The account grid; the title of the income column ends in an ideographic space.
store::Statement accountGrid();
// Accounts saved without an opening balance start from 0.
store::Statement zeroMissingOpeningBalances();
// The entries booked on an account.
store::Statement entriesOfAccount(qint64 accountId);
store::Statement deleteAccount(qint64 accountId);
// Balance, income and expenditure per account, for the pie charts.
store::Statement accountCharts();

// -- transfers page ------------------------------------------------------------------

// The names the transfer grid shows for zh1 and zh2.
store::Statement accountNames();
// Transfers from `from` to `to`, both days included.
store::Statement transferList(const QDate &from, const QDate &to);
store::Statement deleteTransfer(qint64 transferId);
// Every account's transfer sums read 0 until the next rebuild of the totals.
store::Statement zeroTransfersIn();
store::Statement zeroTransfersOut();

// -- totals rebuild --------------------------------------------------------------------

// The statements that recompute every account's derived totals, in order.
const QVector<store::Statement> &accountTotals();
// Empty the full rebuild's scratch tables, which the kept totals leave unused.
QVector<store::Statement> clearScratchTables();
// One row: the least and the greatest of each total column over the accounts, as plain
// numbers (not read as money), so that totals too large for money are found.
store::Statement accountTotalsExtremes();

} // namespace accounts::sql
