#pragma once

#include "store/money.h"

#include <QDate>
#include <QString>
#include <stdexcept>

// What every worksheet file of the export holds, whatever its format: a title row,
// the rows and a footer row, all of the same width.
namespace printing {

// One cell of the sheet: empty, a number, an amount of money, a date or a text. An
// amount stays exact until a writer puts it in its file.
struct SheetCell
{
    enum class Kind { Blank, Number, Money, Date, Label };
    Kind kind = Kind::Blank;
    double number = 0;
    store::Money amount;
    QString text;
    QDate day;

    static SheetCell blank() { return {}; }
    static SheetCell value(double number) { return {Kind::Number, number, {}, {}, {}}; }
    static SheetCell money(store::Money amount) { return {Kind::Money, 0, amount, {}, {}}; }
    static SheetCell date(const QDate &day) { return {Kind::Date, 0, {}, {}, day}; }
    static SheetCell label(const QString &text) { return {Kind::Label, 0, {}, text, {}}; }
    bool operator==(const SheetCell &) const = default;
};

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

// Raised when the rows do not fit a worksheet or the file cannot be written.
class SheetError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A date as its text in a sheet: yyyy-MM-dd; "" for an invalid date.
QString sheetDateText(const QDate &day);

// An amount as a sheet writes it: exact, with at least two decimals ("12.50", "-3.00",
// "0.1234"), no grouping.
QString sheetAmountText(store::Money amount);

} // namespace printing
