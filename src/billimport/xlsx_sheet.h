#pragma once

#include "csv.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace billimport {

// Gives `take` the rows of a workbook's first worksheet one by one, as rows of
// texts in the form the bill readers take from a comma-separated file. Shared, inline
// and formula strings come as their text; numbers (date cells included) as the number
// the cell holds, e.g. "45379.1912731482". Cells are kept as they stand, up to column
// MaxFields; cells beyond it are passed over. Throws BillError when the file is not a
// workbook, or when its parts together inflate to more than `maxSize` bytes.
void readFirstSheet(const QString &path, qint64 maxSize,
                    const std::function<void(CsvRow &&)> &take);

// A spreadsheet day number (days since 1899-12-30, fractions for the time) as a
// local date and time, rounded to the second.
QDateTime fromSpreadsheetDay(double days);

} // namespace billimport
