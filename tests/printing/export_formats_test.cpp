// The export's three file formats with the same cells: texts outside GBK, dates and
// amounts through the .xlsx (read back part by part) and the .csv (byte for byte), and
// the count of texts the .xls could not hold.
#include "printing/biff_writer.h"
#include "printing/csv_writer.h"
#include "printing/entry_sheet.h"
#include "printing/xlsx_writer.h"

#include "table_sheet.h"

#include <QBuffer>
#include <QHash>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

using printing::SheetCell;
using store::Money;

namespace {

// Turns a decimal text into Money by dereferencing what Money::parse returns; every caller here
// passes a literal amount such as "-12.34".
Money yuan(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

const QString LongText = QString(5000, QChar(u'长')) + QStringLiteral("尾");

// Every kind of cell, and texts that only Unicode holds or that CSV must quote or defuse.
TableSheet mixedSheet()
{
    TableSheet sheet;
    sheet.titles = {QStringLiteral("日期"), QStringLiteral("项目"), QStringLiteral("用户"),
                    QStringLiteral("账户"), QStringLiteral("金额")};
    // Four rows: an emoji, a supplementary-plane ideograph and Hangul; ñ, 中文 and the long text; a
    // comma, quotes and a newline for CSV quoting with a twelve-digit amount; and a blank date
    // beside texts that start like formulas, with a plain value instead of money.
    sheet.rows = {
        {SheetCell::date(QDate(2026, 3, 1)), SheetCell::label(QStringLiteral("😀")),
         SheetCell::label(QStringLiteral("𠀀")), SheetCell::label(QStringLiteral("한")),
         SheetCell::money(yuan("-12.34"))},
        {SheetCell::date(QDate(2026, 3, 31)), SheetCell::label(QStringLiteral("ñ")),
         SheetCell::label(QStringLiteral("中文")), SheetCell::label(LongText),
         SheetCell::money(yuan("0.01"))},
        {SheetCell::date(QDate(2026, 12, 31)), SheetCell::label(QStringLiteral("a,b")),
         SheetCell::label(QStringLiteral("say \"hi\"")),
         SheetCell::label(QStringLiteral("line1\nline2")), SheetCell::money(yuan("1000000000000"))},
        {SheetCell::blank(), SheetCell::label(QStringLiteral("=1+2")),
         SheetCell::label(QStringLiteral("-abc")), SheetCell::label(QStringLiteral("@SUM(A1)")),
         SheetCell::value(-5)},
    };
    // The footer amount equals the three money cells: -12.34 + 0.01 + 1000000000000 =
    // 999999999987.67; the plain value -5 is not part of it.
    sheet.footers = {SheetCell::label(QStringLiteral("合计:")), SheetCell::label(QString()),
                     SheetCell::label(QString()), SheetCell::label(QString()),
                     SheetCell::money(yuan("999999999987.67"))};
    return sheet;
}

// What a reader of the workbook sees of one cell.
struct XlsxCell
{
    QString type;  // the t attribute: "s" for a shared string, "" for a number
    int style = 0; // the s attribute
    QString value; // <v>, or the shared string it points to
};

// A workbook read back: its parts, its cells by reference ("A1") and the number
// format of each cell style.
struct XlsxFile
{
    QStringList parts;
    QHash<QString, QByteArray> content;
    // Keyed by the r attribute, so a cell the sheet leaves out reads back as a default XlsxCell
    // with an empty value.
    QHash<QString, XlsxCell> cells;
    QStringList styleFormats; // format code of each cellXfs entry
};

// Builds the table that shared-string cells index: each <si> becomes one entry joining every <t>
// inside it, so a string split into runs still reads back whole.
QStringList sharedStrings(const QByteArray &xml)
{
    QStringList strings;
    QXmlStreamReader reader(xml);
    QString current;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"si")
            current.clear();
        else if (reader.isStartElement() && reader.name() == u"t")
            current += reader.readElementText();
        else if (reader.isEndElement() && reader.name() == u"si")
            strings << current;
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return strings;
}

QStringList styleFormats(const QByteArray &xml)
{
    // The formats every reader knows without a numFmt element.
    QHash<int, QString> codes {{0, QStringLiteral("General")}, {2, QStringLiteral("0.00")}};
    QStringList formats;
    QXmlStreamReader reader(xml);
    // cellStyleXfs also holds xf elements; the flag keeps only those inside cellXfs, the list a
    // cell's s attribute counts in.
    bool inCellXfs = false;
    while (!reader.atEnd()) {
        reader.readNext();
        // numFmts comes before cellXfs in styles.xml, so each custom code is known before an xf
        // asks for it; an id neither built in nor declared yields "?", which no expected format
        // matches.
        if (reader.isStartElement() && reader.name() == u"numFmt")
            codes.insert(reader.attributes().value(QStringLiteral("numFmtId")).toInt(),
                         reader.attributes().value(QStringLiteral("formatCode")).toString());
        else if (reader.isStartElement() && reader.name() == u"cellXfs")
            inCellXfs = true;
        else if (reader.isEndElement() && reader.name() == u"cellXfs")
            inCellXfs = false;
        else if (inCellXfs && reader.isStartElement() && reader.name() == u"xf")
            formats << codes.value(reader.attributes().value(QStringLiteral("numFmtId")).toInt(),
                                   QStringLiteral("?"));
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return formats;
}

// Takes the bytes by value because QBuffer needs a modifiable array; unzips every part, then
// resolves the shared strings and styles before walking sheet1, so each cell's text and format are
// known on the spot.
XlsxFile readXlsx(QByteArray bytes)
{
    XlsxFile file;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    EXPECT_TRUE(zip.open(QuaZip::mdUnzip));
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile part(&zip);
        EXPECT_TRUE(part.open(QIODevice::ReadOnly));
        file.parts << zip.getCurrentFileName();
        file.content.insert(zip.getCurrentFileName(), part.readAll());
    }
    zip.close();

    const QStringList strings
        = sharedStrings(file.content.value(QStringLiteral("xl/sharedStrings.xml")));
    file.styleFormats = styleFormats(file.content.value(QStringLiteral("xl/styles.xml")));
    QXmlStreamReader sheet(file.content.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    QString reference;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == u"c") {
            reference = sheet.attributes().value(QStringLiteral("r")).toString();
            // The value starts empty, so a <c> with no <v> reads back as empty, as the blank date
            // is checked below.
            file.cells[reference] = {sheet.attributes().value(QStringLiteral("t")).toString(),
                                     sheet.attributes().value(QStringLiteral("s")).toInt(),
                                     {}};
        } else if (sheet.isStartElement() && sheet.name() == u"v") {
            XlsxCell &cell = file.cells[reference];
            cell.value = sheet.readElementText();
            // For type "s" the <v> holds an index into the shared strings; an index past the end
            // gives "<no string>", which fails the text comparison instead of matching an empty
            // text.
            if (cell.type == u"s")
                cell.value = strings.value(cell.value.toInt(), QStringLiteral("<no string>"));
        }
    }
    EXPECT_FALSE(sheet.hasError()) << sheet.errorString().toStdString();
    return file;
}

TEST(WorkbookFile, HoldsThePartsEveryReaderNeeds)
{
    const XlsxFile file = readXlsx(printing::workbook(mixedSheet()));
    for (const char *part :
         {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
          "xl/styles.xml", "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"})
        EXPECT_TRUE(file.parts.contains(QString::fromLatin1(part))) << part;
    // Every part is well-formed XML.
    for (auto part = file.content.cbegin(); part != file.content.cend(); ++part) {
        QXmlStreamReader reader(part.value());
        while (!reader.atEnd())
            reader.readNext();
        EXPECT_FALSE(reader.hasError()) << part.key().toStdString();
    }
    const QByteArray types = file.content.value(QStringLiteral("[Content_Types].xml"));
    for (const char *type : {"spreadsheetml.sheet.main+xml", "spreadsheetml.worksheet+xml",
                             "spreadsheetml.styles+xml", "spreadsheetml.sharedStrings+xml"})
        EXPECT_TRUE(types.contains(type)) << type;
    // Texts are texts: nothing that looks like a formula becomes one.
    EXPECT_FALSE(file.content.value(QStringLiteral("xl/worksheets/sheet1.xml")).contains("<f"));
}

TEST(WorkbookFile, KeepsEveryTextDateAndAmount)
{
    const XlsxFile file = readXlsx(printing::workbook(mixedSheet()));
    // Looks up a cell's style among the cellXfs formats; an index past the list gives an empty
    // string.
    const auto format = [&](const XlsxCell &cell) { return file.styleFormats.value(cell.style); };
    // Spreadsheet dates count days from 1899-12-30, so 2026-03-01 is serial 46082; 2026-03-31 is
    // 30 more and 2026-12-31 is 305 more.
    const double march1 = double(QDate(1899, 12, 30).daysTo(QDate(2026, 3, 1)));
    ASSERT_EQ(march1, 46082);

    // References follow the sheet: row 1 holds the titles, rows 2 to 5 the data and row 6 the
    // footer; columns A to E are date, item, member, account and amount.
    struct Text
    {
        const char *reference;
        QString text;
    } texts[] = {
        {"A1", QStringLiteral("日期")},
        {"E1", QStringLiteral("金额")},
        {"B2", QStringLiteral("😀")},
        {"C2", QStringLiteral("𠀀")},
        {"D2", QStringLiteral("한")},
        {"B3", QStringLiteral("ñ")},
        {"C3", QStringLiteral("中文")},
        {"D3", LongText},
        {"B4", QStringLiteral("a,b")},
        {"C4", QStringLiteral("say \"hi\"")},
        {"D4", QStringLiteral("line1\nline2")},
        {"B5", QStringLiteral("=1+2")},
        {"C5", QStringLiteral("-abc")},
        {"A6", QStringLiteral("合计:")},
    };
    for (const Text &t : texts) {
        const XlsxCell cell = file.cells.value(QString::fromLatin1(t.reference));
        // A shared string even for "=1+2": the .xlsx keeps formula-like texts as plain text, with
        // no apostrophe as in the CSV.
        EXPECT_EQ(cell.type, QStringLiteral("s")) << t.reference;
        EXPECT_EQ(cell.value, t.text) << t.reference;
    }

    // Dates are numbers in a yyyy-mm-dd style, money uses 0.00 and the plain value keeps General,
    // the built-in id 0.
    struct Number
    {
        const char *reference;
        double value;
        QString format;
    } numbers[] = {
        {"A2", march1, QStringLiteral("yyyy-mm-dd")},
        {"A3", march1 + 30, QStringLiteral("yyyy-mm-dd")},
        {"A4", march1 + 305, QStringLiteral("yyyy-mm-dd")},
        {"E2", -12.34, QStringLiteral("0.00")},
        {"E3", 0.01, QStringLiteral("0.00")},
        {"E4", 1e12, QStringLiteral("0.00")},
        {"E5", -5, QStringLiteral("General")},
        {"E6", 999999999987.67, QStringLiteral("0.00")},
    };
    for (const Number &n : numbers) {
        const XlsxCell cell = file.cells.value(QString::fromLatin1(n.reference));
        EXPECT_TRUE(cell.type.isEmpty() || cell.type == u"n") << n.reference;
        bool ok = false;
        // An exact comparison, so the writer must print enough digits for 999999999987.67 and 0.01
        // to read back as the same double.
        EXPECT_EQ(cell.value.toDouble(&ok), n.value) << n.reference;
        EXPECT_TRUE(ok) << n.reference << ' ' << cell.value.toStdString();
        EXPECT_EQ(format(cell), n.format) << n.reference;
    }
    // Blank cells and the footer's empty texts hold nothing.
    for (const char *empty : {"A5", "B6", "C6", "D6"})
        EXPECT_TRUE(file.cells.value(QString::fromLatin1(empty)).value.isEmpty()) << empty;
}

TEST(WorkbookFile, RowsBeyondASheetAreRefused)
{
    TableSheet sheet;
    sheet.titles = {QStringLiteral("a")};
    sheet.footers = {SheetCell::label(QStringLiteral("合计:"))};
    // One row past printing::MaxWorkbookRows, set through fakeRows, must make workbook throw
    // SheetError instead of returning bytes.
    sheet.fakeRows = printing::MaxWorkbookRows + 1;
    EXPECT_THROW(printing::workbook(sheet), printing::SheetError);
}

TEST(CsvFile, IsUtf8WithBomQuotedAndDefused)
{
    const QByteArray bytes = printing::csvText(mixedSheet());
    // The file opens with UTF-8's three-byte byte-order mark, which mid(3) below skips.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Records end in CRLF while the newline in "line1\nline2" stays a bare \n inside quotes; inner
    // quotes are doubled, money gets two decimals (1000000000000.00), the blank date is an empty
    // field and texts starting with =, - or @ get a leading apostrophe.
    const QString expected = QStringLiteral("日期,项目,用户,账户,金额\r\n"
                                            "2026-03-01,😀,𠀀,한,-12.34\r\n"
                                            "2026-03-31,ñ,中文,")
        + LongText
        + QStringLiteral(",0.01\r\n"
                         "2026-12-31,\"a,b\",\"say \"\"hi\"\"\",\"line1\nline2\","
                         "1000000000000.00\r\n"
                         ",'=1+2,'-abc,'@SUM(A1),-5\r\n"
                         "合计:,,,,999999999987.67\r\n");
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)), expected);
}

TEST(CsvFile, DefusesOnlyTextsThatStartLikeAFormula)
{
    // Only the first character decides the defusing: "a=b" stays as it is, while +, a tab, = and a
    // carriage return get an apostrophe, and quoting for a comma or \r wraps the defused text.
    // Money shows at least two decimals (-0.5 as -0.50) yet keeps all four of 3.1416, and a
    // negative amount is not defused.
    struct Case
    {
        SheetCell cell;
        QString field;
    } cases[] = {
        {SheetCell::label(QStringLiteral("+86 138")), QStringLiteral("'+86 138")},
        {SheetCell::label(QStringLiteral("\tx")), QStringLiteral("'\tx")},
        {SheetCell::label(QStringLiteral("=A1,B1")), QStringLiteral("\"'=A1,B1\"")},
        {SheetCell::label(QStringLiteral("a=b")), QStringLiteral("a=b")},
        {SheetCell::label(QStringLiteral("\r")), QStringLiteral("\"'\r\"")},
        {SheetCell::money(yuan("-0.5")), QStringLiteral("-0.50")},
        {SheetCell::money(yuan("3.1416")), QStringLiteral("3.1416")},
        {SheetCell::value(-2.5), QStringLiteral("-2.5")},
        {SheetCell::date(QDate(2026, 1, 5)), QStringLiteral("2026-01-05")},
        {SheetCell::blank(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(printing::csvField(c.cell), c.field) << c.field.toStdString();
}

// The .xls writes '?' for what code page 936 lacks and says how many cells that hit.
TEST(WorksheetFile, CountsTheTextsWithCharactersItCannotHold)
{
    // Starts at -1 so the check sees that worksheet wrote the count.
    int changed = -1;
    const QByteArray bytes = printing::worksheet(mixedSheet(), &changed);
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_EQ(changed, 4); // 😀 𠀀 한 ñ; 中文, the long text and the rest fit

    // labelBytes reports a replacement only in the bytes it writes: "why?" already holds a
    // question mark and é is in the code page; 한 after 200 长 lies past the 255-byte cut and is
    // never written, while after 100 a it is written and replaced.
    struct Case
    {
        QString text;
        bool replaced;
    } cases[] = {
        {QStringLiteral("中文"), false},    {QStringLiteral("why?"), false},
        {QString(300, u'长'), false},       {QStringLiteral("é"), false},
        {QStringLiteral("王😀"), true},      {QString(200, u'长') + u"한", false},
        {QString(100, u'a') + u"한", true},
    };
    for (const Case &c : cases) {
        // Set to the opposite of the expected answer, so only a write by labelBytes lets the check
        // pass.
        bool replaced = !c.replaced;
        printing::labelBytes(c.text, &replaced);
        EXPECT_EQ(replaced, c.replaced) << c.text.toStdString();
    }
}

TEST(ExportFileNames, TheFormatFollowsTheExtension)
{
    using printing::SheetFormat;
    struct Case
    {
        const char *name;
        std::optional<SheetFormat> format;
    } cases[] = {
        {"a.xls", SheetFormat::Xls},   {"a.XLS", SheetFormat::Xls},
        {"a.xlsx", SheetFormat::Xlsx}, {"a.Xlsx", SheetFormat::Xlsx},
        {"a.csv", SheetFormat::Csv},   {"/tmp/x.y/a.CSV", SheetFormat::Csv},
        {"a.txt", std::nullopt},       {"a", std::nullopt},
        {"xls", std::nullopt},         {"a.xls.bak", std::nullopt},
    };
    // The extension is compared without case and only the last suffix counts: "a.xls.bak" and a
    // bare "xls" have none, and the dots in "/tmp/x.y" are ignored.
    for (const Case &c : cases)
        EXPECT_EQ(printing::formatOfFileName(QString::fromUtf8(c.name)), c.format) << c.name;

    // exportFileName appends the format's extension unless the name already ends in it in any
    // case; a different extension stays and gets the new one after it, as in 三月.xls.csv.
    EXPECT_EQ(printing::exportFileName(QStringLiteral("三月"), SheetFormat::Xlsx),
              QStringLiteral("三月.xlsx"));
    EXPECT_EQ(printing::exportFileName(QStringLiteral("三月.CSV"), SheetFormat::Csv),
              QStringLiteral("三月.CSV"));
    EXPECT_EQ(printing::exportFileName(QStringLiteral("三月.xls"), SheetFormat::Csv),
              QStringLiteral("三月.xls.csv"));
}

} // namespace
