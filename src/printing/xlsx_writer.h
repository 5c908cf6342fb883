#pragma once

#include "sheet_source.h"

#include <QByteArray>

// A worksheet as an Office Open XML workbook (.xlsx): one sheet, texts in Unicode
// through the shared-string table, dates as date numbers with a yyyy-mm-dd format,
// amounts as numbers with two decimals.
namespace printing {

// A sheet holds 1 048 576 rows: the title, this many rows and the footer fit.
inline constexpr int MaxWorkbookRows = 1048574;

// The whole .xlsx file. Throws SheetError when there are more rows than fit.
QByteArray workbook(const SheetSource &sheet);

} // namespace printing
