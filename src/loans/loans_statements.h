#pragma once

#include "store/class_letter.h"
#include "store/statement.h"

#include <QDate>
#include <QVariant>

// What the two loan registers send, in the pages' dialect. Values always go in as
// parameters.
namespace loans::sql {

// Which loans the register lists.
enum class Filter {
    All,         // 全部
    Outstanding, // 未还清: something is still owed
    Settled,     // 已还清: repaid in full
};

// The loans of one class dated from `from` to `to`, both included.
store::Statement loanList(Filter filter, store::LoanClass loanClass, const QDate &from,
                          const QDate &to);

// The accounts, for the register's 账户 column.
store::Statement accountList();

// Every loan's outstanding amount is its amount less what was repaid (both classes).
store::Statement refreshOutstanding();

store::Statement deleteLoan(const QVariant &id);

// Every account's loan totals read 0 until the next rebuild of the totals.
store::Statement zeroLentTotals();
store::Statement zeroBorrowedTotals();

} // namespace loans::sql
