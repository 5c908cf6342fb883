#pragma once

#include "store/statement.h"

// What the desktop page sends, in the pages' dialect. Its month and account figures
// come from store::figures.
namespace reports::desktop_sql {

// The signature line of the settings row.
store::Statement selectSignature();

// The five categories of a class with the largest totals of all time.
store::Statement topExpenditure();
store::Statement topIncome();

// Stores the signature exactly as typed: the text goes in as a parameter.
store::Statement updateSignature(const QString &text);

} // namespace reports::desktop_sql
