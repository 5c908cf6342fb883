#pragma once

#include "sheet_source.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// A worksheet in the old Excel stream form that every spreadsheet program reads:
// BOF, CODEPAGE, one record per cell written row by row, EOF. No font or format
// records: text cells are in code page 936, as a Simplified-Chinese system writes them,
// and the CODEPAGE record says so to readers in any locale.
namespace printing {

// Rows are numbered with 16 bits: the title, this many rows and the footer fit.
inline constexpr int MaxSheetRows = 65534;

// Text of a LABEL cell: code page 936, at most 255 bytes, cut before a character that
// would not fit whole. Characters the code page lacks become '?'; `replaced`, when
// given, tells whether any did.
QByteArray labelBytes(const QString &text, bool *replaced = nullptr);

// The whole worksheet stream; dates are texts (yyyy-MM-dd). Throws SheetError when
// there are more rows than fit. `changedCells`, when given, receives how many texts
// had characters replaced by '?'.
QByteArray worksheet(const SheetSource &sheet, int *changedCells = nullptr);

// Writes the worksheet stream to the device. Throws SheetError.
void writeWorksheet(const SheetSource &sheet, QIODevice &out);

} // namespace printing
