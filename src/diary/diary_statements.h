#pragma once

#include "store/statement.h"

// What the diary page sends, in the pages' dialect.
namespace diary::statements {

// The notes of a month, newest first; :y and :m are the year and month as the
// page's boxes show them.
store::Statement notesOfMonth(int year, int month);

} // namespace diary::statements
