#pragma once

#include "store/money.h"

#include <QByteArray>
#include <QString>
#include <stdexcept>

class QIODevice;

// A worksheet in the old Excel stream form that every spreadsheet program reads:
// BOF, CODEPAGE, one record per cell written row by row, EOF. No font or format
// records: text cells are in code page 936, as a Simplified-Chinese system writes them,
// and the CODEPAGE record says so to readers in any locale.
namespace printing {

// One cell of the sheet: empty, a number, an amount of money, or a text. An amount
// stays exact until the writer puts it in the file, where every number is a double.
struct SheetCell
{
    enum class Kind { Blank, Number, Money, Label };
    Kind kind = Kind::Blank;
    double number = 0;
    store::Money amount;
    QString text;

    static SheetCell blank() { return {}; }
    static SheetCell value(double number) { return {Kind::Number, number, {}, {}}; }
    static SheetCell money(store::Money amount) { return {Kind::Money, 0, amount, {}}; }
    static SheetCell label(const QString &text) { return {Kind::Label, 0, {}, text}; }
    bool operator==(const SheetCell &) const = default;
};

// What a worksheet holds: a title row, the rows, a footer row, all of the same width.
class SheetSource
{
public:
    virtual ~SheetSource() = default;
    virtual int columnCount() const = 0;
    virtual int rowCount() const = 0;
    virtual QString title(int column) const = 0;
    virtual SheetCell cell(int row, int column) const = 0;
    virtual SheetCell footer(int column) const = 0;
};

// Rows are numbered with 16 bits: the title, this many rows and the footer fit.
inline constexpr int MaxSheetRows = 65534;

// Raised when the rows do not fit a worksheet or the file cannot be written.
class SheetError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Text of a LABEL cell: code page 936, at most 255 bytes, cut before a character that
// would not fit whole. Characters the code page lacks become '?'.
QByteArray labelBytes(const QString &text);

// The whole worksheet stream. Throws SheetError when there are more rows than fit.
QByteArray worksheet(const SheetSource &sheet);

// Writes the worksheet stream to the device. Throws SheetError.
void writeWorksheet(const SheetSource &sheet, QIODevice &out);

} // namespace printing
