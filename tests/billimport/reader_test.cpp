/*
 * Tests the bill reading path at three levels: readBill on sample files, readBillRows over
 * parseCsv output for hand-made rows, and parseCsv alone for quoting and line numbers. Sample
 * files are checked against a tab-separated table of expected counts and sums. Rows that cannot be
 * read go into Bill::malformed with the line they start on and a non-empty reason. Input that is
 * not a bill at all must throw BillError with a message. The helpers in the anonymous namespace
 * resolve sample paths under BILL_TEST_DATA and write the temporary files used by the refusal
 * cases.
 */
#include "billimport/bill_error.h"
#include "billimport/bill_reader.h"
#include "billimport/csv.h"
#include "billimport/text_decoding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace billimport;
using namespace Qt::StringLiterals;

namespace {

// Resolves a sample name against the BILL_TEST_DATA directory, a macro the build must define;
// nothing checks that the file exists.
QString dataFile(const QString &name)
{
    return QDir(QStringLiteral(BILL_TEST_DATA)).filePath(name);
}

// One line of expected.tsv: the total record count, then the count and two-decimal sum of income
// rows and of spending rows that move money. The sums stay text so they compare exactly with
// Money::toFixed(2).
struct Expected
{
    int rows = 0;
    int incomeRows = 0;
    QString incomeSum;
    int spendRows = 0;
    QString spendSum;
};

// Takes the first line whose six tab-separated cells start with the file name; lines with any
// other cell count are skipped. A failed open is recorded but reading goes on, so readAll yields
// nothing and the lookup ends in a second failure and a zeroed Expected.
Expected expectedFor(const QString &file)
{
    QFile table(dataFile(u"expected.tsv"_s));
    EXPECT_TRUE(table.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(table.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList cells = line.split(u'\t');
        if (cells.size() == 6 && cells[0] == file)
            return {cells[1].toInt(), cells[2].toInt(), cells[3], cells[4].toInt(), cells[5]};
    }
    ADD_FAILURE() << "no expected line for " << file.toStdString();
    return {};
}

// ASSERT_TRUE in a void helper returns only from this helper, so a failed open skips the write
// while the calling test carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Parameterised over sample file names; each name is also the key looked up in expected.tsv.
class SampleBill : public testing::TestWithParam<const char *>
{
};

// Each sample's trade count and the count and exact sum of what moved money.
TEST_P(SampleBill, MatchesItsExpectedCountsAndSums)
{
    const QString file = QString::fromLatin1(GetParam());
    const Expected expected = expectedFor(file);
    const Bill bill = readBill(dataFile(file));
    EXPECT_TRUE(bill.malformed.isEmpty());
    EXPECT_EQ(bill.records.size(), expected.rows);
    int incomeRows = 0, spendRows = 0;
    store::Money income, spend;
    for (const BillRecord &record : bill.records) {
        // Rows for which movesMoney gives false for this bill's source are left out of both
        // tallies. Of the rest, only TradeKind::Income counts as income, and any other kind adds
        // to spending.
        if (!movesMoney(bill.source, record))
            continue;
        if (record.kind == TradeKind::Income) {
            ++incomeRows;
            income += record.amount;
        } else {
            ++spendRows;
            spend += record.amount;
        }
    }
    EXPECT_EQ(incomeRows, expected.incomeRows);
    // Money is compared as two-decimal text, so a sum must print exactly as written in the table,
    // for example 1234.50 rather than 1234.5.
    EXPECT_EQ(income.toFixed(2), expected.incomeSum);
    EXPECT_EQ(spendRows, expected.spendRows);
    EXPECT_EQ(spend.toFixed(2), expected.spendSum);
}

// wechat.xlsx has its own line in expected.tsv, so the workbook reader is checked on its own as
// well as against the text file below.
INSTANTIATE_TEST_SUITE_P(Bills, SampleBill,
                         testing::Values("alipay.csv", "wechat.csv", "wechat.xlsx"));

TEST(BillReader, ReadsTheFieldsOfATrade)
{
    const Bill alipay = readBill(dataFile(u"alipay.csv"_s));
    ASSERT_EQ(alipay.source, BillSource::Alipay);
    const BillRecord &first = alipay.records.first();
    EXPECT_EQ(first.time, QDateTime(QDate(2024, 3, 28), QTime(23, 2, 22)));
    EXPECT_EQ(first.kind, TradeKind::Expenditure);
    EXPECT_EQ(first.amount.toFixed(2), u"16.91"_s);
    EXPECT_EQ(first.counterparty, u"老百姓大药房"_s);
    EXPECT_EQ(first.goods, u"感冒药\"999\""_s); // GBK text with doubled quotes
    EXPECT_EQ(first.method, u"账户余额"_s);
    EXPECT_EQ(first.orderNumber, u"202403282200375762833125815354"_s); // tab trimmed
    EXPECT_EQ(first.appCategory, u"医疗健康"_s);

    const Bill csv = readBill(dataFile(u"wechat.csv"_s));
    const Bill xlsx = readBill(dataFile(u"wechat.xlsx"_s));
    ASSERT_EQ(csv.source, BillSource::WeChat);
    ASSERT_EQ(xlsx.source, BillSource::WeChat);
    // Records are paired by index, so the check relies on both readers keeping the file's row
    // order.
    ASSERT_EQ(csv.records.size(), xlsx.records.size());
    // The workbook's date cells and text cells give the same trades as the text file.
    for (int i = 0; i < csv.records.size(); ++i) {
        const BillRecord &fromText = csv.records[i];
        const BillRecord &fromWorkbook = xlsx.records[i];
        EXPECT_EQ(fromText.time, fromWorkbook.time) << i;
        EXPECT_EQ(fromText.amount, fromWorkbook.amount) << i;
        EXPECT_EQ(fromText.goods, fromWorkbook.goods) << i;
        EXPECT_EQ(fromText.orderNumber, fromWorkbook.orderNumber) << i;
        EXPECT_EQ(fromText.status, fromWorkbook.status) << i;
    }
    // A comma inside a goods value stays part of that field instead of splitting it.
    EXPECT_EQ(csv.records.first().goods, u"饭团,咖啡"_s);
}

TEST(BillReader, AmountsWithCurrencySignsAndGrouping)
{
    // The bytes start with a UTF-8 byte-order mark and go through decodeBillText, whose result is
    // dereferenced, so decoding must succeed. The first amount is quoted because its grouping
    // comma would otherwise split the field; the two amounts carry the half-width and the
    // full-width yuan sign.
    const QByteArray text = "\xEF\xBB\xBF"
                            "交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,"
                            "交易单号,商户单号,备注\n"
                            "2024-03-01 10:00:00,转账,甲,/,收入,\"¥1,234.50\",/,已存入零钱,"
                            "42001\t,/,/\n"
                            "2024-03-01 11:00:00,转账,乙,/,支出,￥0.05,零钱,支付成功,42002\t,/,/\n";
    const Bill bill = readBillRows(parseCsv(*decodeBillText(text)));
    ASSERT_EQ(bill.records.size(), 2);
    EXPECT_EQ(bill.records[0].amount.toFixed(2), u"1234.50"_s);
    EXPECT_EQ(bill.records[1].amount.toFixed(2), u"0.05"_s);
    // A method cell holding only "/" is read as an empty method.
    EXPECT_TRUE(bill.records[0].method.isEmpty());
}

// A row that cannot be read whole is listed with its line, never half-read.
TEST(BillReader, ListsMalformedRows)
{
    const QString text = u"交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,"
                         u"交易单号,商户单号,备注\n"
                         u"2024-03-01 10:00:00,转账,甲,/,收入,¥12.00,/,已存入零钱,4201,/,/\n"
                         u"昨天,转账,甲,/,收入,¥12.00,/,已存入零钱,4202,/,/\n"
                         u"2024-03-01 10:00:00,转账,甲,/,收入,十二元,/,已存入零钱,4203,/,/\n"
                         u"2024-03-01 10:00:00,转账,甲,/,收入\n"
                         u"2024-03-01 10:00:00,转账,甲,/,借出,¥1,/,已存入零钱,4205,/,/\n"
                         u"2024-03-01 10:00:00,转账,甲,\"没有结束,支出,¥1,/,支付成功,4206,/,/\n"_s;
    // Plain text with no byte-order mark goes straight to parseCsv, skipping the decoding step.
    const Bill bill = readBillRows(parseCsv(text));
    ASSERT_EQ(bill.records.size(), 1);
    ASSERT_EQ(bill.malformed.size(), 5);
    EXPECT_EQ(bill.malformed[0].line, 3);
    EXPECT_EQ(bill.malformed[1].line, 4);
    EXPECT_EQ(bill.malformed[2].line, 5);
    EXPECT_EQ(bill.malformed[3].line, 6);
    EXPECT_EQ(bill.malformed[4].line, 7);
    for (const auto &row : bill.malformed)
        EXPECT_FALSE(row.reason.isEmpty());
}

TEST(BillReader, RefusesWhatIsNotABill)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // Inputs that must each be refused: no bill header, control bytes including a zero, a zip
    // signature followed by filler, bytes that decode as no text, and a cut-short copy of the real
    // workbook.
    QByteArray noHeader = "some,text\n1,2\n";
    QByteArray binary("\x01\x02\x00\x03", 4);
    QByteArray damagedZip = QByteArray("PK\x03\x04", 4) + QByteArray(200, 'x');
    QByteArray badEncoding = "\xff\xfe\xfd\x80\x81 not text";
    QFile xlsx(dataFile(u"wechat.xlsx"_s));
    ASSERT_TRUE(xlsx.open(QIODevice::ReadOnly));
    // Keeping the first 3000 bytes leaves the archive incomplete only while the sample is longer
    // than that.
    QByteArray truncatedXlsx = xlsx.readAll().left(3000);
    const Case cases[] = {
        {"noheader.csv", noHeader},        {"binary.csv", binary},
        {"damaged.xlsx", damagedZip},      {"encoding.csv", badEncoding},
        {"truncated.xlsx", truncatedXlsx},
    };
    for (const Case &testCase : cases) {
        const QString path = dir.filePath(QString::fromLatin1(testCase.name));
        writeFile(path, testCase.bytes);
        // A successful read is a failure, and a thrown BillError must carry a non-empty message.
        // An exception of any other type escapes the loop and fails the test.
        try {
            readBill(path);
            ADD_FAILURE() << testCase.name << " was read";
        } catch (const BillError &e) {
            EXPECT_FALSE(e.message().isEmpty()) << testCase.name;
        }
    }
    // A path that does not exist is refused with the same error type.
    EXPECT_THROW(readBill(dir.filePath(u"missing.csv"_s)), BillError);
}

TEST(CsvText, QuotedFieldsWithCommasQuotesAndLineBreaks)
{
    const CsvText csv = parseCsv(u"a,\"b,c\",\"say \"\"hi\"\"\"\n\"two\nlines\",x,\n"_s);
    ASSERT_EQ(csv.rows.size(), 2);
    EXPECT_EQ(csv.rows[0].fields, (QStringList {u"a"_s, u"b,c"_s, u"say \"hi\""_s}));
    EXPECT_EQ(csv.rows[1].fields, (QStringList {u"two\nlines"_s, u"x"_s, u""_s}));
    EXPECT_EQ(csv.rows[1].line, 2);
    EXPECT_FALSE(csv.rows[0].unterminated);
    EXPECT_FALSE(csv.rows[1].unterminated);
}

// A quote that would take in more lines than any note has is a stray one: its record is
// malformed and every row after the line it opened on is read as a row of its own.
TEST(CsvText, AQuoteSpanningTooManyLinesSpoilsOnlyItsRecord)
{
    QString text = u"a,\"stray\n"_s;
    for (int i = 0; i < 60; ++i)
        text += u"row%1,x\n"_s.arg(i);
    text += u"end\",tail\n"_s;
    const CsvText csv = parseCsv(text);
    ASSERT_FALSE(csv.rows.isEmpty());
    EXPECT_TRUE(csv.rows[0].unterminated);
    EXPECT_EQ(csv.rows[0].line, 1);
    ASSERT_GE(csv.rows.size(), 61);
    EXPECT_EQ(csv.rows[1].fields, (QStringList {u"row0"_s, u"x"_s}));
    EXPECT_EQ(csv.rows[1].line, 2);
    EXPECT_FALSE(csv.rows[60].unterminated);
    EXPECT_EQ(csv.rows[60].fields, (QStringList {u"row59"_s, u"x"_s}));
}

// Bills of a few rows under a WeChat header (line 1): which rows are read as trades
// and which are listed as malformed, each at the line it starts on in the file.
struct RowsCase
{
    // Also used as the test's own name through the naming lambda at the end of the instantiation.
    const char *name;
    QString rows;
    int trades;
    // Expected in the order the reader lists them, which is file order.
    QVector<int> malformedLines;
    QString reasonNames; // what the first malformed row's reason quotes
};

// Lets gtest print the case name in failure output instead of the struct's raw bytes.
void PrintTo(const RowsCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class BillRows : public testing::TestWithParam<RowsCase>
{
};

TEST_P(BillRows, ListsTheRowsItCannotReadAtTheirLines)
{
    const RowsCase &testCase = GetParam();
    const Bill bill
        = readBillRows(parseCsv(u"交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,"
                                u"交易单号,商户单号,备注\n"_s
                                + testCase.rows));
    EXPECT_EQ(bill.records.size(), testCase.trades);
    QVector<int> lines;
    for (const MalformedRow &row : bill.malformed)
        lines << row.line;
    EXPECT_EQ(lines, testCase.malformedLines);
    if (!bill.malformed.isEmpty()) {
        // Only the first malformed row's reason is checked, and only as a substring.
        EXPECT_TRUE(bill.malformed.first().reason.contains(testCase.reasonNames))
            << bill.malformed.first().reason.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BillRows,
    testing::Values(
        // A quoted field over two lines takes two lines of the file: the bad row after
        // it stands on line 4, not 3.
        RowsCase {"AfterATwoLineQuotedField",
                  u"2024-03-01 10:00:00,商户消费,全家便利店,\"饭团\n咖啡\",支出,¥12.00,零钱,"
                  u"支付成功,4201,/,/\n"
                  u"昨天,商户消费,全家便利店,/,支出,¥3.00,零钱,支付成功,4202,/,/\n"_s,
                  1,
                  {4},
                  u"昨天"_s},
        RowsCase {"AfterTwoMultiLineQuotedFields",
                  u"2024-03-01 10:00:00,转账,甲,\"一\n二\n三\",收入,¥1.00,/,已存入零钱,4201,/,"
                  u"\"备\n注\"\n"
                  u"2024-03-01 10:00:00,转账,甲,/,收入,一元,/,已存入零钱,4202,/,/\n"_s,
                  1,
                  {6},
                  u"一元"_s},
        // A quote never closed spoils only the row that opened it: the rows after it
        // are read on their own, each at its own line.
        RowsCase {"UnclosedQuoteInTheMiddle",
                  u"2024-03-01 10:00:00,转账,甲,/,收入,¥1.00,/,已存入零钱,4201,/,/\n"
                  u"2024-03-01 10:00:00,转账,甲,\"没有结束,收入,¥1.00,/,已存入零钱,4202,/,/\n"
                  u"2024-03-01 10:00:00,转账,甲,/,收入,¥1.00,/,已存入零钱,4203,/,/\n"
                  u"2024-03-01 10:00:00,转账,甲,/,收入,一元,/,已存入零钱,4204,/,/\n"
                  u"2024-03-01 10:00:00,转账,甲,\"好\n的\",收入,¥1.00,/,已存入零钱,4205,/,/\n"_s,
                  3,
                  {3, 5},
                  u"引号"_s},
        RowsCase {"UnclosedQuoteAfterATwoLineQuotedField",
                  u"2024-03-01 10:00:00,转账,甲,\"一\n二\",收入,¥1.00,/,已存入零钱,4201,/,/\n"
                  u"2024-03-01 10:00:00,转账,\"甲,/,收入,¥1.00,/,已存入零钱,4202,/,/\n"
                  u"2024-03-01 10:00:00,转账,甲,/,收入,¥1.00,/,已存入零钱,4203,/,/\n"_s,
                  2,
                  {4},
                  u"引号"_s},
        // Money leaving in a bill is written as a positive amount under 支出; a minus
        // sign is a row that cannot be trusted, never an entry.
        RowsCase {"NegativeAmount",
                  u"2024-03-01 10:00:00,商户消费,全家便利店,/,支出,-5.00,零钱,支付成功,4201,/,/\n"
                  u"2024-03-01 11:00:00,商户消费,全家便利店,/,支出,¥-5.00,零钱,支付成功,4202,/,/\n"
                  u"2024-03-01 12:00:00,商户消费,全家便利店,/,支出,5.00,零钱,支付成功,4203,/,/\n"_s,
                  1,
                  {2, 3},
                  u"-5.00"_s},
        // The entry editor's limit holds for a bill's trades too: beyond it, a zero
        // amount and an amount below a cent are listed, not read as trades.
        RowsCase {"AmountBeyondTheEditorsLimit",
                  u"2024-03-01 10:00:00,转账,甲,/,收入,92233720368547,/,已存入零钱,4201,/,/\n"
                  u"2024-03-01 11:00:00,转账,甲,/,收入,1000000000000.01,/,已存入零钱,4202,/,/\n"
                  u"2024-03-01 12:00:00,转账,甲,/,收入,1000000000000.00,/,已存入零钱,4203,/,/\n"_s,
                  1,
                  {2, 3},
                  u"太大"_s},
        RowsCase {"ZeroAmount",
                  u"2024-03-01 10:00:00,商户消费,甲,/,支出,¥-0.00,零钱,支付成功,4201,/,/\n"
                  u"2024-03-01 11:00:00,商户消费,甲,/,支出,0,零钱,支付成功,4202,/,/\n"
                  u"2024-03-01 12:00:00,商户消费,甲,/,支出,0.01,零钱,支付成功,4203,/,/\n"_s,
                  1,
                  {2, 3},
                  u"为零"_s},
        RowsCase {"AmountBelowACent",
                  u"2024-03-01 10:00:00,商户消费,甲,/,支出,0.0001,零钱,支付成功,4201,/,/\n"
                  u"2024-03-01 11:00:00,商户消费,甲,/,支出,¥0.009,零钱,支付成功,4202,/,/\n"_s,
                  0,
                  {2, 3},
                  u"不足一分"_s}),
    [](const testing::TestParamInfo<RowsCase> &param) { return std::string(param.param.name); });

// A GBK bill with bytes that are not GBK is refused for its encoding, not read
// with replacement marks in its texts.
TEST(BillReader, RefusesInvalidGbkForItsEncoding)
{
    QFile sample(dataFile(u"alipay.csv"_s));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray bytes = sample.readAll();
    // The bad bytes go in at the order number, inside a trade row rather than the header;
    // ASSERT_GT also rules out a miss, which gives -1.
    const qsizetype order = bytes.indexOf("202403282200375762833125815354");
    ASSERT_GT(order, 0);
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // Each case copies the sample before inserting, so every case starts from the unchanged bytes.
    const Case cases[] = {
        {"lead byte before a blank", QByteArray(bytes).insert(order, "\xA1 ")},
        {"lead byte with a bad trail byte", QByteArray(bytes).insert(order, "\x81\x7F")},
        {"lead byte cut off at the end", bytes + "\x81"},
    };
    QTemporaryDir dir;
    for (const Case &testCase : cases) {
        // Every case reuses one path; opening WriteOnly truncates, so no bytes are left over from
        // the previous case.
        const QString path = dir.filePath(u"bill.csv"_s);
        writeFile(path, testCase.bytes);
        try {
            readBill(path);
            ADD_FAILURE() << testCase.name << ": read";
        } catch (const BillError &e) {
            // The message must name the encoding, which tells this refusal apart from BillError's
            // other reasons.
            EXPECT_TRUE(e.message().contains(u"文字编码无法识别"_s))
                << testCase.name << ": " << e.message().toStdString();
        }
    }
}
