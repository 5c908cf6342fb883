#pragma once

#include "sheet_source.h"

#include <QByteArray>

// A worksheet as comma-separated text: UTF-8 with a byte-order mark (so spreadsheet
// programs read it as UTF-8), records ended by CRLF, fields quoted when they hold a
// comma, a quote or a line break (a quote doubled). Dates are yyyy-MM-dd, amounts
// plain decimals. A text that starts like a formula (= + - @, tab or carriage return)
// gets a leading apostrophe, so that a spreadsheet program shows it instead of
// running it; numbers are never changed.
namespace printing {

QByteArray csvText(const SheetSource &sheet);

// One field as written: quoted where needed, a formula-like text defused.
QString csvField(const SheetCell &cell);

} // namespace printing
