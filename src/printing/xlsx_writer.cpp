/*
 * Builds an .xlsx workbook in memory from a SheetSource: a zip holding fixed package parts and two
 * generated ones. SheetXml is fed row by row, first the titles, then every data row, then the
 * footer, and it builds the worksheet rows and the shared-string table at the same time, tracking
 * the widest text of each column. workbook() checks the row limit before it builds anything, then
 * packs all the parts through addPart. Any failure to pack throws SheetError.
 */
#include "xlsx_writer.h"

#include <QBuffer>
#include <QHash>
#include <QLocale>
#include <QVector>
#include <cmath>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace printing {
namespace {

// Cell styles, in the order of cellXfs in the styles part.
enum Style { GeneralStyle = 0, DateStyle = 1, AmountStyle = 2 };

// A cell holds at most this many characters.
constexpr qsizetype MaxCellText = 32767;

// Declares every part that workbook() adds. Each Override PartName must match a name passed to
// addPart, or readers will not find that part.
const char ContentTypes[]
    = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
      R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
      R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
      R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
      R"(</Types>)";

const char PackageRelations[]
    = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
      R"(</Relationships>)";

const char Workbook[]
    = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
      R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";

const char WorkbookRelations[]
    = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
      R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
      R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
      R"(</Relationships>)";

// General, then dates (yyyy-mm-dd), then amounts (0.00: two decimals).
const char Styles[]
    = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy-mm-dd"/></numFmts>)"
      R"(<fonts count="1"><font><sz val="11"/><name val="宋体"/><family val="2"/><charset val="134"/></font></fonts>)"
      R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
      R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
      R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
      R"(<cellXfs count="3">)"
      R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
      R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
      R"(<xf numFmtId="2" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
      R"(</cellXfs>)"
      R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
      R"(</styleSheet>)";

// Only ASCII hex digits in either case, as the `_xHHHH_` escape uses.
bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Text for a string item: XML escapes, and the workbook escapes "_xHHHH_" for what XML
// cannot carry (control characters, a carriage return) and for such a sequence typed
// in the text itself. A broken surrogate becomes U+FFFD. Cut at MaxCellText
// characters, never inside a pair.
QString stringItemText(const QString &text)
{
    // Example: a 40000-character text whose character at index 32766 is a high surrogate is cut to
    // 32766 characters, so the pair is dropped as a whole rather than split.
    qsizetype length = qMin(text.size(), MaxCellText);
    if (length < text.size() && text.at(length - 1).isHighSurrogate())
        --length;
    QString out;
    out.reserve(length + 16);
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A valid pair is copied as two units and `i` skips the low half. Any lone half, and
        // U+FFFE and U+FFFF, which XML cannot carry, become U+FFFD.
        if (c.isHighSurrogate() && i + 1 < length && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF) {
            out += QChar(QChar::ReplacementCharacter);
        } else if (u == u'&') {
            out += QStringLiteral("&amp;");
        } else if (u == u'<') {
            out += QStringLiteral("&lt;");
        } else if (u == u'>') {
            out += QStringLiteral("&gt;");
        } else if ((u < 0x20 && u != u'\t' && u != u'\n') || u == 0x7F) {
            // Example: U+0001 becomes "_x0001_" and a carriage return (0x0D) becomes "_x000D_".
            // Tab and line feed are kept as they are.
            out += u"_x" + QString::number(u, 16).toUpper().rightJustified(4, u'0') + u'_';
        } else if (u == u'_' && i + 6 < length && text.at(i + 1) == u'x'
                   && isHexDigit(text.at(i + 2)) && isHexDigit(text.at(i + 3))
                   && isHexDigit(text.at(i + 4)) && isHexDigit(text.at(i + 5))
                   && text.at(i + 6) == u'_') {
            out += QStringLiteral("_x005F_");
        } else {
            out += c;
        }
    }
    return out;
}

// "A", "B", … "Z", "AA", …
QByteArray columnName(int column)
{
    // Bijective base 26, with no zero digit. Example: column 26 gives n = 27; (27-1)%26 = 0 is
    // 'A', and n becomes 1, which adds another 'A', giving "AA". Column 27 gives "AB".
    QByteArray name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(char('A' + (n - 1) % 26));
    return name;
}

// Characters a cell's text takes on screen, wide ones counted twice: for the width of
// its column.
int shownWidth(const QString &text)
{
    int width = 0;
    // Counting stops once the width reaches 100, since the column width is capped well below that.
    // Each UTF-16 unit at or above U+1100 counts as 2.
    for (qsizetype i = 0; i < text.size() && width < 100; ++i)
        width += text.at(i).unicode() >= 0x1100 ? 2 : 1;
    return width;
}

// The shared-string table and the sheet's rows, built cell by cell.
class SheetXml
{
public:
    // One width slot per column, all starting at 0.
    explicit SheetXml(int columns) : m_widths(columns, 0) { }

    void beginRow()
    {
        // Rows are numbered from 1. m_column restarts at 0, so references begin at column A in
        // every row.
        ++m_row;
        m_column = 0;
        m_rows += "<row r=\"" + QByteArray::number(m_row) + "\">";
    }
    void endRow() { m_rows += "</row>"; }

    void cell(const SheetCell &cell)
    {
        switch (cell.kind) {
        case SheetCell::Kind::Blank:
            break;
        case SheetCell::Kind::Number:
            // Infinity and NaN have no number form in a cell, so they are stored as their text
            // instead.
            if (std::isfinite(cell.number))
                number(QByteArray::number(cell.number, 'g', QLocale::FloatingPointShortest),
                       GeneralStyle, shownWidth(QString::number(cell.number)));
            else
                text(QString::number(cell.number));
            break;
        case SheetCell::Kind::Money:
            // The value keeps the amount's exact plain digits. The 0.00 style sets how it is
            // shown, and the width is taken from the text a sheet shows, such as "12.50".
            number(cell.amount.toPlainString().toLatin1(), AmountStyle,
                   int(sheetAmountText(cell.amount).size()));
            break;
        case SheetCell::Kind::Date:
            // Day numbers count from 1899-12-30 from March 1900 on; earlier days (and
            // invalid ones) stay texts.
            if (cell.day.isValid() && cell.day >= QDate(1900, 3, 1))
                number(QByteArray::number(QDate(1899, 12, 30).daysTo(cell.day)), DateStyle, 10);
            else
                text(sheetDateText(cell.day));
            break;
        case SheetCell::Kind::Label:
            text(cell.text);
            break;
        }
        // A blank or empty cell writes nothing but still moves to the next column, so later cells
        // keep their references.
        ++m_column;
    }

    QByteArray sheet() const
    {
        QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)";
        if (!m_widths.isEmpty()) {
            xml += "<cols>";
            for (int c = 0; c < m_widths.size(); ++c) {
                const QByteArray n = QByteArray::number(c + 1);
                xml += "<col min=\"" + n + "\" max=\"" + n + "\" width=\""
                    + QByteArray::number(qBound(10, m_widths[c] + 2, 60))
                    + "\" customWidth=\"1\"/>";
            }
            xml += "</cols>";
        }
        xml += "<sheetData>" + m_rows + "</sheetData></worksheet>";
        return xml;
    }

    QByteArray sharedStrings() const
    {
        QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count=")"
            + QByteArray::number(m_textCells) + "\" uniqueCount=\""
            + QByteArray::number(m_strings.size()) + "\">";
        xml += m_stringItems;
        xml += "</sst>";
        return xml;
    }

private:
    // Uses m_column before cell() advances it.
    QByteArray reference() const { return columnName(m_column) + QByteArray::number(m_row); }

    void number(const QByteArray &value, Style style, int width)
    {
        m_rows += "<c r=\"" + reference() + '"';
        // Style 0 is the default when `s` is absent, so it is not written.
        if (style != GeneralStyle)
            m_rows += " s=\"" + QByteArray::number(style) + '"';
        m_rows += "><v>" + value + "</v></c>";
        widen(width);
    }

    // An empty text leaves the cell empty.
    void text(const QString &value)
    {
        if (value.isEmpty())
            return;
        // Equal texts share one item. Its index is the order in which the text first appeared,
        // which matches the position of its `<si>` in m_stringItems.
        auto index = m_strings.constFind(value);
        if (index == m_strings.cend()) {
            index = m_strings.insert(value, int(m_strings.size()));
            // Without xml:space="preserve", readers may trim leading or trailing whitespace.
            // `value` is not empty here, so front() and back() are valid.
            const bool spaced = value.front().isSpace() || value.back().isSpace();
            m_stringItems += spaced ? "<si><t xml:space=\"preserve\">" : "<si><t>";
            m_stringItems += stringItemText(value).toUtf8() + "</t></si>";
        }
        m_rows += "<c r=\"" + reference() + "\" t=\"s\"><v>" + QByteArray::number(index.value())
            + "</v></c>";
        ++m_textCells;
        widen(shownWidth(value));
    }

    void widen(int width)
    {
        // Cells past the declared column count are written but do not widen any column.
        if (m_column < m_widths.size())
            m_widths[m_column] = qMax(m_widths[m_column], width);
    }

    int m_row = 0;
    int m_column = 0;
    QByteArray m_rows;
    QHash<QString, int> m_strings;
    QByteArray m_stringItems;
    int m_textCells = 0;
    QVector<int> m_widths;
};

void addPart(QuaZip &zip, const QString &name, const QByteArray &bytes)
{
    QuaZipFile part(&zip);
    // Fails if the part cannot be opened or is not written in full. The zip error is checked again
    // after close, because close is what finishes the entry.
    if (!part.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || part.write(bytes) != bytes.size())
        throw SheetError("the workbook cannot be packed");
    part.close();
    if (part.getZipError() != ZIP_OK)
        throw SheetError("the workbook cannot be packed");
}

} // namespace

QByteArray workbook(const SheetSource &sheet)
{
    const int columns = sheet.columnCount();
    const int rows = sheet.rowCount();
    // Checked before any XML is built; the message tells the user to narrow the query.
    if (rows > MaxWorkbookRows)
        throw SheetError(
            QStringLiteral("共有%1行记录，Excel工作表最多只能容纳%2行，请缩小查询范围。")
                .arg(rows)
                .arg(MaxWorkbookRows)
                .toStdString());

    SheetXml xml(columns);
    // With no columns, no rows are written at all, and the sheet has an empty sheetData and no
    // cols element. Otherwise rows run from 1 (the titles) to rows + 2 (the footer).
    if (columns > 0) {
        xml.beginRow();
        for (int c = 0; c < columns; ++c)
            xml.cell(SheetCell::label(sheet.title(c)));
        xml.endRow();
        for (int r = 0; r < rows; ++r) {
            xml.beginRow();
            for (int c = 0; c < columns; ++c)
                xml.cell(sheet.cell(r, c));
            xml.endRow();
        }
        xml.beginRow();
        for (int c = 0; c < columns; ++c)
            xml.cell(sheet.footer(c));
        xml.endRow();
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    {
        // The inner block ends the zip before the bytes are returned; close() writes the zip's
        // central directory, without which the bytes do not form a complete archive.
        QuaZip zip(&buffer);
        if (!zip.open(QuaZip::mdCreate))
            throw SheetError("the workbook cannot be packed");
        // The content types first, as readers that stream the file expect.
        addPart(zip, QStringLiteral("[Content_Types].xml"), ContentTypes);
        addPart(zip, QStringLiteral("_rels/.rels"), PackageRelations);
        // The remaining parts follow the content types; the shared strings and the sheet are
        // written only after every cell has been fed to `xml`.
        addPart(zip, QStringLiteral("xl/workbook.xml"), Workbook);
        addPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), WorkbookRelations);
        addPart(zip, QStringLiteral("xl/styles.xml"), Styles);
        addPart(zip, QStringLiteral("xl/sharedStrings.xml"), xml.sharedStrings());
        addPart(zip, QStringLiteral("xl/worksheets/sheet1.xml"), xml.sheet());
        zip.close();
        if (zip.getZipError() != ZIP_OK)
            throw SheetError("the workbook cannot be packed");
    }
    return bytes;
}

} // namespace printing
