#pragma once

#include "bill_record.h"

#include <QString>

namespace billimport {

// Reads an Alipay bill (CSV, GBK) or a WeChat bill (CSV in UTF-8, or a .xlsx
// workbook): finds the header row after the preamble, whatever the encoding, and
// yields one record per trade. Rows that cannot be read whole are listed in
// `malformed`. Throws BillError for a file of another kind, a damaged file or a
// bill without its header.
Bill readBill(const QString &path);

// The same from a comma-separated text already decoded (for tests and the workbook path).
Bill readBillRows(const struct CsvText &rows);

} // namespace billimport
