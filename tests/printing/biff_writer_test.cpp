// The worksheet writer against a file made by hand from the record layout.
#include "printing/biff_writer.h"

#include "sheet_records.h"
#include "table_sheet.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

using printing::SheetCell;

namespace {

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(PRINTING_TEST_DATA "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// tests/printing/data/small_sheet.xls, typed record by record from the layout
// (little-endian words; LABEL text in code page 936):
//   BOF 0809/8: 0, 0x0010, 0, 0
//   CODEPAGE 0042/2: 936 (a803), so that readers outside a Chinese locale decode the texts
//   row 0, LABELs: 日期 项目 金额 备注
//   row 1: LABEL "2026-01-05", LABEL 工资, NUMBER 512.5, BLANK (no note)
//   row 2: LABEL "2026-01-06", LABEL 长 x 127 (254 bytes: a 128th would pass 255),
//          NUMBER 1234.56, LABEL "x" + 长 x 127 (255 bytes)
//   row 3, the footer: LABEL 合计:, LABEL "", NUMBER 1747.06, LABEL ""
//   EOF 000A/0
TEST(Worksheet, MatchesTheHandMadeFile)
{
    const QString longName(200, QChar(u'长'));
    TableSheet sheet;
    sheet.titles = {QStringLiteral("日期"), QStringLiteral("项目"), QStringLiteral("金额"),
                    QStringLiteral("备注")};
    sheet.rows
        = {{SheetCell::label(QStringLiteral("2026-01-05")),
            SheetCell::label(QStringLiteral("工资")), SheetCell::value(512.5), SheetCell::blank()},
           {SheetCell::label(QStringLiteral("2026-01-06")), SheetCell::label(longName),
            SheetCell::value(1234.56), SheetCell::label(u'x' + longName)}};
    sheet.footers = {SheetCell::label(QStringLiteral("合计:")), SheetCell::label(QString()),
                     SheetCell::value(1747.06), SheetCell::label(QString())};

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    printing::writeWorksheet(sheet, buffer);
    const QByteArray expected = fixture("small_sheet.xls");
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(readRecords(buffer.data()), readRecords(expected));
    EXPECT_EQ(buffer.data(), expected);
}

// Without the code page a reader decodes the texts in its own locale's code page.
TEST(Worksheet, TheCodePageFollowsBof)
{
    TableSheet sheet;
    sheet.titles = {QStringLiteral("日期")};
    sheet.footers = {SheetCell::label(QStringLiteral("合计:"))};
    const QByteArray bytes = printing::worksheet(sheet);
    const QVector<SheetRecord> records = readRecords(bytes);
    ASSERT_EQ(records.size(), 5);
    EXPECT_EQ(records[0].type, 0x0809);
    EXPECT_EQ(records[1].type, 0x0042);
    EXPECT_EQ(bytes.mid(12, 6), QByteArray::fromHex("42000200a803"));
    EXPECT_EQ(records[1].number, 936);
}

TEST(Worksheet, LabelTextIsCodePage936CutToWholeCharacters)
{
    struct Case
    {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QString(300, u'a'), QByteArray(255, 'a')},
        {QStringLiteral("工资"), QByteArray::fromHex("b9a4d7ca")},
        {QString(127, u'长') + u'a', QByteArray::fromHex("b3a4").repeated(127) + 'a'},
        {QString(127, u'长') + u'长', QByteArray::fromHex("b3a4").repeated(127)},
        // Outside the code page: a question mark, as the system would write it.
        {QStringLiteral("a😀b"), QByteArray("a?b")},
        {QString(), QByteArray()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(printing::labelBytes(c.text), c.bytes) << c.text.toStdString();
}

TEST(Worksheet, RowsBeyondSixteenBitRowNumbersAreRefused)
{
    TableSheet sheet;
    sheet.titles = {QStringLiteral("a"), QStringLiteral("b")};
    sheet.footers = {SheetCell::label(QStringLiteral("合计:")), SheetCell::value(0)};

    sheet.fakeRows = printing::MaxSheetRows;
    const QVector<SheetRecord> records = readRecords(printing::worksheet(sheet));
    ASSERT_EQ(records.size(), 2 + 2 * (printing::MaxSheetRows + 2) + 1);
    EXPECT_EQ(records[records.size() - 2].row, 65535); // the footer's row, the last there is

    sheet.fakeRows = printing::MaxSheetRows + 1;
    EXPECT_THROW(printing::worksheet(sheet), printing::SheetError);
}

} // namespace
