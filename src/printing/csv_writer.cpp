/*
 * Turns a sheet source into CSV bytes. csvText writes the titles, the rows and the footer through
 * one lambda that joins each record's fields with commas and ends it with CRLF. csvField picks
 * each field's text by the kind of its cell. Only Label cells pass through the apostrophe and the
 * quoting.
 */
#include "csv_writer.h"

#include <QLocale>

namespace printing {
namespace {

// What a spreadsheet program takes for the start of a formula (or, after a tab or a
// carriage return, may strip to reach one).
bool startsLikeAFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}

QString quoted(const QString &text)
{
    // A field is quoted only when it holds a comma, a quote or a line break, so most texts stay
    // bare.
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n')
        && !text.contains(u'\r'))
        return text;
    QString field = text;
    field.replace(u'"', QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

} // namespace

QString csvField(const SheetCell &cell)
{
    switch (cell.kind) {
    case SheetCell::Kind::Blank:
        return {};
    case SheetCell::Kind::Number:
        // The 'f' form with the shortest precision never gives exponent notation: 1e6 is written
        // 1000000 and 1234.5 is written 1234.5.
        return QString::number(cell.number, 'f', QLocale::FloatingPointShortest);
    case SheetCell::Kind::Money:
        return sheetAmountText(cell.amount);
    case SheetCell::Kind::Date:
        return sheetDateText(cell.day);
    case SheetCell::Kind::Label:
        break;
    }
    // The apostrophe goes in before the quoting. A label "-5" becomes '-5, and a label "=a,b"
    // becomes "'=a,b" inside quotes.
    return quoted(startsLikeAFormula(cell.text) ? u'\'' + cell.text : cell.text);
}

QByteArray csvText(const SheetSource &sheet)
{
    const int columns = sheet.columnCount();
    QString text;
    const auto record = [&](auto cellAt) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                text += u',';
            text += csvField(cellAt(c));
        }
        text += QStringLiteral("\r\n");
    };
    // With no columns, the output is the byte-order mark alone.
    if (columns > 0) {
        record([&](int c) { return SheetCell::label(sheet.title(c)); });
        for (int r = 0; r < sheet.rowCount(); ++r)
            record([&](int c) { return sheet.cell(r, c); });
        record([&](int c) { return sheet.footer(c); });
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace printing
