// Files made to exhaust the reader: what it keeps stays in proportion to a bill,
// and what no bill can be is refused in the program's words.
#include "billimport/bill_error.h"
#include "billimport/bill_reader.h"
#include "billimport/csv.h"
#include "billimport/xlsx_sheet.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

using namespace billimport;
using namespace Qt::StringLiterals;

namespace {

const QString WeChatHeader = u"交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,"
                             u"交易单号,商户单号,备注\n"_s;

QString trade(int order)
{
    return u"2024-03-01 10:00:00,商户消费,全家便利店,/,支出,¥12.00,零钱,支付成功,%1,/,/"_s.arg(
        order);
}

// A part of a workbook: `padding` blanks stand between head and tail, written a
// megabyte at a time, so a part that inflates to far more than the file costs the
// test no memory.
struct ZipPart
{
    QString name;
    QByteArray head;
    qint64 padding = 0;
    QByteArray tail;
};

void writeZip(const QString &path, const QVector<ZipPart> &parts)
{
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    for (const ZipPart &part : parts) {
        QuaZipFile file(&zip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(part.name)));
        file.write(part.head);
        const QByteArray blanks(1024 * 1024, ' ');
        for (qint64 left = part.padding; left > 0; left -= blanks.size())
            file.write(blanks.constData(), std::min<qint64>(left, blanks.size()));
        file.write(part.tail);
        file.close();
        ASSERT_EQ(file.getZipError(), 0) << part.name.toStdString();
    }
    zip.close();
}

// A one-sheet workbook: the sheet's rows (`<row>` elements) and the shared texts
// (`<si>` elements), each with blanks inside when asked.
void writeWorkbook(const QString &path, const QByteArray &rows, const QByteArray &strings = {},
                   qint64 sheetPadding = 0, qint64 stringsPadding = 0)
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray relations
        = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    writeZip(
        path,
        {{u"xl/workbook.xml"_s,
          "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + relations
              + "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                "</workbook>",
          0,
          {}},
         {u"xl/_rels/workbook.xml.rels"_s,
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
          "relationships\"><Relationship Id=\"rId1\" Type=\""
              + relations + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>",
          0,
          {}},
         {u"xl/sharedStrings.xml"_s, "<sst xmlns=\"" + main + "\">" + strings, stringsPadding,
          "</sst>"},
         {u"xl/worksheets/sheet1.xml"_s, "<worksheet xmlns=\"" + main + "\"><sheetData>" + rows,
          sheetPadding, "</sheetData></worksheet>"}});
}

// A row of inline texts from a line of the bill, one cell per field.
QByteArray sheetRow(int line, const QString &csvLine, const QByteArray &extraCells = {})
{
    QByteArray row = "<row r=\"" + QByteArray::number(line) + "\">";
    const QStringList fields = csvLine.trimmed().split(u',');
    for (qsizetype i = 0; i < fields.size(); ++i) {
        row += "<c r=\"" + QByteArray(1, char('A' + i)) + QByteArray::number(line)
            + "\" t=\"inlineStr\"><is><t>" + fields[i].toUtf8() + "</t></is></c>";
    }
    return row + extraCells + "</row>";
}

QString errorOf(const std::function<void()> &read)
{
    try {
        read();
    } catch (const BillError &e) {
        return e.message();
    }
    return {};
}

} // namespace

// Cells stand where they name: a row that names column XFD (the last a spreadsheet
// has) keeps no empty cells up to it, and cells past MaxFields are not kept at all.
TEST(HostileWorkbook, KeepsNoCellsForFarColumns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"far.xlsx"_s);
    QByteArray rows = sheetRow(1, WeChatHeader, "<c r=\"XFD1\"/>");
    rows += sheetRow(2, trade(4201), "<c r=\"XFD2\" t=\"inlineStr\"><is><t>x</t></is></c>");
    for (int line = 3; line < 3000; ++line)
        rows += "<row r=\"" + QByteArray::number(line) + "\"><c r=\"XFD" + QByteArray::number(line)
            + "\"/></row>";
    rows += sheetRow(3000, trade(4202), "<c r=\"IV3000\"><v>1</v></c><c r=\"IW3000\"><v>2</v></c>");
    writeWorkbook(path, rows);

    qsizetype widest = 0;
    qsizetype cells = 0;
    readFirstSheet(path, 1024 * 1024, [&](CsvRow &&row) {
        widest = std::max(widest, row.fields.size());
        cells += row.fields.size();
    });
    EXPECT_EQ(widest, MaxFields); // IV is the last column kept, IW is passed over
    EXPECT_LE(cells, 11 * 2 + MaxFields);

    const Bill bill = readBill(path);
    EXPECT_EQ(bill.records.size(), 2);
    EXPECT_TRUE(bill.malformed.isEmpty());
}

// A zip whose parts inflate to more than a bill can be is refused from what it
// inflates to, counted over all its parts: one part that fits and two that fit
// each but not together.
TEST(HostileWorkbook, RefusesPartsThatInflatePastTheBound)
{
    QTemporaryDir dir;
    const QByteArray rows = sheetRow(1, WeChatHeader) + sheetRow(2, trade(4201));
    const qint64 bound = 1024 * 1024;
    struct Case
    {
        const char *name;
        qint64 sheetPadding, stringsPadding;
        bool refused;
    };
    const Case cases[] = {{"fits", bound / 2, 0, false},
                          {"sheet alone", bound * 2, 0, true},
                          {"together", bound * 6 / 10, bound * 6 / 10, true}};
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + u".xlsx"_s);
        writeWorkbook(path, rows, {}, c.sheetPadding, c.stringsPadding);
        int read = 0;
        const QString error
            = errorOf([&] { readFirstSheet(path, bound, [&](CsvRow &&) { ++read; }); });
        if (c.refused) {
            EXPECT_TRUE(error.contains(u"过大"_s)) << c.name << ": " << error.toStdString();
        } else {
            EXPECT_EQ(error, QString()) << c.name;
            EXPECT_EQ(read, 2) << c.name;
        }
    }

    // The real bound: a sheet of a few hundred kilobytes that inflates past 64 MB.
    const QString bomb = dir.filePath(u"bomb.xlsx"_s);
    writeWorkbook(bomb, rows, {}, 65 * 1024 * 1024);
    ASSERT_LT(QFile(bomb).size(), 1024 * 1024);
    EXPECT_TRUE(errorOf([&] { readBill(bomb); }).contains(u"过大"_s));
}

// Empty shared texts cost a few bytes each in the file but a slot each in memory.
TEST(HostileWorkbook, RefusesASharedTextTableNoBillHas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"texts.xlsx"_s);
    QByteArray strings;
    for (int i = 0; i < 2000001; ++i)
        strings += "<si/>";
    writeWorkbook(path, sheetRow(1, WeChatHeader) + sheetRow(2, trade(4201)), strings);
    EXPECT_TRUE(errorOf([&] { readBill(path); }).contains(u"文字表"_s));
}

// A record of a hundred thousand commas keeps MaxFields fields, and the trade in
// front of them is read.
TEST(HostileCsv, KeepsAtMostMaxFieldsOfARecord)
{
    const QString wide = trade(4201) + QString(100000, u',') + u"tail\n"_s;
    const CsvText csv = parseCsv(wide + u"x,y\n"_s);
    ASSERT_EQ(csv.rows.size(), 2);
    EXPECT_EQ(csv.rows[0].fields.size(), MaxFields);
    EXPECT_EQ(csv.rows[1].fields, (QStringList {u"x"_s, u"y"_s}));
    EXPECT_EQ(csv.rows[1].line, 2);

    const Bill bill = readBillRows(parseCsv(WeChatHeader + wide));
    EXPECT_EQ(bill.records.size(), 1);
    EXPECT_TRUE(bill.malformed.isEmpty());
}

// A bill longer than any household's is refused, not listed row by row; blank
// lines do not count.
TEST(HostileCsv, RefusesMoreRowsThanABillHas)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        QByteArray line;
        int count;
        bool refused;
    };
    const Case cases[] = {{"unreadable rows", "a\n", 100001, true},
                          {"blank lines", ",\n", 300000, false},
                          {"trades at the bound", {}, 100000, false}};
    for (const Case &c : cases) {
        QByteArray text = WeChatHeader.toUtf8();
        for (int i = 0; i < c.count; ++i)
            text += c.line.isEmpty() ? trade(i).toUtf8() + '\n' : c.line;
        const QString path = dir.filePath(QString::fromLatin1(c.name) + u".csv"_s);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        const QString error = errorOf([&] { readBill(path); });
        EXPECT_EQ(error.contains(u"100000 行"_s), c.refused)
            << c.name << ": " << error.toStdString();
    }
}

// A reason quotes a cell's start only, so rows that name one long text do not each
// hold a copy of it; the cut falls between whole characters.
TEST(HostileCsv, ReasonsQuoteALongCellShort)
{
    const QString nines = QString(39, u'9');
    const QString tail = QString(100000, u'9');
    struct Case
    {
        QString time;
        QString quotedAs;
    };
    const Case cases[] = {{nines + tail, nines + u"9…"_s},
                          {nines + u"😀"_s + tail, nines + u"…"_s},
                          {nines + u"e\u0301"_s + tail, nines + u"…"_s}};
    QString rows;
    for (const Case &c : cases)
        rows += c.time + u",商户消费,甲,/,支出,¥1.00,零钱,支付成功,4201,/,/\n"_s;
    const Bill bill = readBillRows(parseCsv(WeChatHeader + rows));
    ASSERT_EQ(bill.malformed.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString &reason = bill.malformed[qsizetype(i)].reason;
        EXPECT_TRUE(reason.contains(u"“"_s + cases[i].quotedAs + u"”"_s)) << reason.toStdString();
    }
}

// A file whose first thousand records hold no header is not a bill, and is refused
// without reading on to its end.
TEST(HostileCsv, LooksForTheHeaderInTheFirstThousandRecords)
{
    for (const int preamble : {999, 1001}) {
        QString text;
        for (int i = 0; i < preamble; ++i)
            text += u"说明,%1\n"_s.arg(i);
        text += WeChatHeader + trade(4201) + u'\n';
        const QString error = errorOf([&] { readBillRows(parseCsv(text)); });
        EXPECT_EQ(error.contains(u"表头"_s), preamble > 1000) << preamble;
    }
}

// Lines of nothing but commas and blanks make no record, and the lines after them
// keep their numbers.
TEST(HostileCsv, PassesOverEmptyLinesKeepingLineNumbers)
{
    const CsvText csv = parseCsv(u"a\n,,\n \t,\r\n\nb,\"\"\n,,"_s);
    ASSERT_EQ(csv.rows.size(), 2);
    EXPECT_EQ(csv.rows[0].fields, (QStringList {u"a"_s}));
    EXPECT_EQ(csv.rows[1].fields, (QStringList {u"b"_s, u""_s}));
    EXPECT_EQ(csv.rows[1].line, 5);
}
