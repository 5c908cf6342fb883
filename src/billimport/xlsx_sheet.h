#pragma once

#include "csv.h"

#include <QDateTime>
#include <QString>

namespace billimport {

// The cells of a workbook's first worksheet as rows of texts, in the form the
// bill readers take from a comma-separated file. Shared, inline and formula
// strings come as their text; numbers (date cells included) as the number the cell
// holds, e.g. "45379.1912731482". Throws BillError when the file is not a workbook.
CsvText readFirstSheet(const QString &path);

// A spreadsheet day number (days since 1899-12-30, fractions for the time) as a
// local date and time, rounded to the second.
QDateTime fromSpreadsheetDay(double days);

} // namespace billimport
