#pragma once

#include "store/statement.h"

// What the budget page sends, in the pages' dialect. The comparison of a month is
// the store's (store::statements::budgetComparison), shared with the figures module.
namespace budget::statements {

// Every budget row, edited in the page and saved as one batch.
store::Statement budgetList();
// The expenditure top categories: the names the budget rows show.
store::Statement categoryNames();
// Budget rows saved without an amount get 0.
store::Statement zeroMissingAmounts();

} // namespace budget::statements
