#pragma once

#include "bill_record.h"

#include <QString>

namespace billimport {

// Reads an Alipay bill (CSV, GBK) or a WeChat bill (CSV in UTF-8, or a .xlsx
// workbook): finds the header row after the preamble, whatever the encoding, and
// yields one record per trade. Rows that cannot be read whole are listed in
// `malformed`. Rows are read one at a time, so what it holds is the bill's trades
// and no more. Throws BillError for a file of another kind, a damaged file, a bill
// without its header, or one larger than any household bill (64 MB, inflated for a
// workbook; 100 000 rows).
Bill readBill(const QString &path);

// The same from a comma-separated text already decoded (for tests and the workbook path).
Bill readBillRows(const struct CsvText &rows);

} // namespace billimport
