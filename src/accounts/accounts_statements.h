#pragma once

#include "store/connection.h"

#include <QDate>
#include <QString>

// What the accounts and transfers pages send, in the pages' dialect. Values from
// users or from the data always go in as parameters.
namespace accounts::sql {

// -- accounts page -----------------------------------------------------------------

// The account grid; the title of the income column ends in an ideographic space.
QString accountGrid();
// Accounts saved without an opening balance start from 0.
QString zeroMissingOpeningBalances();
// The entries booked on an account (:id).
QString entriesOfAccount();
QString deleteAccount();
store::Params accountId(const QString &id);
// Balance, income and expenditure per account, for the pie charts.
QString accountCharts();

// -- transfers page ------------------------------------------------------------------

// The names the transfer grid shows for zh1 and zh2.
QString accountNames();
// Transfers between :t1 and :t2, both included.
QString transferList();
store::Params transferRange(const QDate &from, const QDate &to);
QString deleteTransfer();
store::Params transferId(const QString &id);
// Every account's transfer sums read 0 until the next rebuild of the totals.
QString zeroTransfersIn();
QString zeroTransfersOut();

} // namespace accounts::sql
