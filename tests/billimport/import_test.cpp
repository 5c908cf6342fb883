#include "billimport/bill_reader.h"
#include "billimport/csv.h"
#include "billimport/import_plan.h"
#include "billimport/importer.h"
#include "engine_param.h"
#include "refused_writes.h"
#include "store/query.h"
#include "store/store_error.h"
#include "temp_database.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

using namespace billimport;
using namespace Qt::StringLiterals;

namespace {

QString dataFile(const QString &name)
{
    return QDir(QStringLiteral(BILL_TEST_DATA)).filePath(name);
}

qint64 count(store::Connection &db, const QString &sql)
{
    store::Query query(db);
    query.open(store::Statement {sql, {}});
    return query.field(0).asInteger();
}

// One scalar of the books, as text, for comparing states.
QString scalar(store::Connection &db, const QString &sql)
{
    store::Query query(db);
    query.open(store::Statement {sql, {}});
    return query.isEmpty() ? QString() : query.field(0).asString();
}

// Every case books or reads the book: each runs on the file and on a server book.
class Import : public testing::TestWithParam<testsupport::Engine>
{
protected:
    testsupport::TempDatabase temp {GetParam()};
    store::Connection &db = temp.db();

    QVector<ImportRow> plan(const Bill &bill)
    {
        const BookContext books(db);
        return planRows(bill, books, firstChoices(books));
    }
    ImportResult book(const Bill &bill)
    {
        const BookContext books(db);
        return bookRows(db, bill.source, planRows(bill, books, firstChoices(books)), books);
    }
    QString booksState()
    {
        return scalar(db, u"select count(*) || '/' || sum(s_jine) from s_shouru"_s) + u'|'
            + scalar(db, u"select sum(z_yue) from z_zhanghu"_s);
    }
};

} // namespace

// A second import of the same bill books nothing; the first books exactly what moved money.
TEST_P(Import, SameBillTwiceBooksOnce)
{
    const Bill bill = readBill(dataFile(u"alipay.csv"_s));
    const qint64 before = count(db, u"select count(*) from s_shouru"_s);
    const ImportResult first = book(bill);
    EXPECT_EQ(first.incomeCount, 5);
    EXPECT_EQ(first.incomeSum.toFixed(2), u"4479.79"_s);
    EXPECT_EQ(first.expenditureCount, 45);
    EXPECT_EQ(first.expenditureSum.toFixed(2), u"49138.67"_s);
    EXPECT_EQ(first.skipped, 10);
    EXPECT_EQ(first.summary(),
              u"导入 50 笔：收入 5 笔 ￥4479.79，支出 45 笔 ￥49138.67；跳过 10 笔"_s);
    EXPECT_EQ(count(db, u"select count(*) from s_shouru"_s), before + 50);

    const auto again = plan(bill);
    for (const ImportRow &row : again)
        EXPECT_FALSE(row.ticked) << row.record.line;
    const ImportResult second = book(bill);
    EXPECT_EQ(second.booked(), 0);
    EXPECT_EQ(count(db, u"select count(*) from s_shouru"_s), before + 50);
}

// Every entry is booked under a second-level category of its own class, and the
// account totals follow the import.
TEST_P(Import, EntriesLandInTheirClassAndMoveTheTotals)
{
    const QString balanceBefore = scalar(db, u"select sum(z_yue) from z_zhanghu"_s);
    book(readBill(dataFile(u"wechat.csv"_s)));
    EXPECT_EQ(count(db,
                    u"select count(*) from s_shouru e inner join v_fenlei v on "
                    u"e.f_fenleiid=v.id where e.f_class<>v.f_class"_s),
              0);
    EXPECT_EQ(count(db,
                    u"select count(*) from s_shouru where f_fenleiid not in (select id "
                    u"from v_fenlei)"_s),
              0);
    const auto before = store::Money::parse(balanceBefore.isEmpty() ? u"0"_s : balanceBefore);
    const auto after = store::Money::parse(scalar(db, u"select sum(z_yue) from z_zhanghu"_s));
    ASSERT_TRUE(before && after);
    EXPECT_EQ((*after - *before).toFixed(2), u"-9200.71"_s); // 1969.10 - 11169.81
}

// GBK and UTF-8 texts arrive in the notes as they were.
TEST_P(Import, NotesKeepTheBillsText)
{
    book(readBill(dataFile(u"alipay.csv"_s)));
    book(readBill(dataFile(u"wechat.csv"_s)));
    EXPECT_GE(
        count(db, u"select count(*) from s_shouru where s_other='老百姓大药房 感冒药\"999\"'"_s),
        1);
    EXPECT_GE(count(db, u"select count(*) from s_shouru where s_other='全家便利店 饭团,咖啡'"_s),
              1);
}

// Choices made on the first bill fill the second: category by counterparty, account by method.
TEST_P(Import, RulesLearnedFromChoicesFillTheNextBill)
{
    const Bill bill = readBill(dataFile(u"wechat.csv"_s));
    const BookContext books(db);
    ASSERT_GE(books.categories(store::EntryClass::Expenditure).size(), 2);
    ASSERT_GE(books.accounts().size(), 2);
    const qint64 otherCategory = books.categories(store::EntryClass::Expenditure).at(1).id;
    const qint64 otherAccount = books.accounts().at(1).id;
    auto rows = planRows(bill, books, {});
    // Nothing decided yet without defaults: the dialog would ask.
    for (const ImportRow &row : rows)
        EXPECT_FALSE(row.categoryId.has_value());
    for (ImportRow &row : rows) {
        row.ticked = row.ticked && row.record.counterparty == u"全家便利店"_s;
        row.categoryId = otherCategory;
        row.accountId = otherAccount;
    }
    bookRows(db, bill.source, rows, books);

    const Bill second = readBillRows(parseCsv(
        u"交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,交易单号,商户单号,备注\n"
        u"2024-04-02 08:00:00,商户消费,全家便利店,牛奶,支出,¥6.50,零钱通,支付成功,4299,/,/\n"_s));
    const BookContext later(db);
    const auto filled = planRows(second, later, {});
    ASSERT_EQ(filled.size(), 1);
    EXPECT_EQ(filled[0].categoryId, otherCategory);
    EXPECT_EQ(filled[0].accountId, otherAccount);
}

// A ticked row without a category is not booked, and neither is anything else.
TEST_P(Import, RowsWithoutACategoryRefuseTheWholeImport)
{
    const Bill bill = readBill(dataFile(u"wechat.csv"_s));
    const QString state = booksState();
    const BookContext books(db);
    auto rows = planRows(bill, books, firstChoices(books));
    rows[0].categoryId.reset();
    rows[0].ticked = true;
    try {
        bookRows(db, bill.source, rows, books);
        ADD_FAILURE() << "booked";
    } catch (const ImportRefused &e) {
        ASSERT_EQ(e.missing().size(), 1);
        EXPECT_EQ(e.missing()[0].line, rows[0].record.line);
        EXPECT_TRUE(e.message().contains(u"类别"_s));
    }
    // An income category on a spending row is refused the same way.
    rows[0].categoryId = books.categories(store::EntryClass::Income).first().id;
    EXPECT_THROW(bookRows(db, bill.source, rows, books), ImportRefused);
    EXPECT_EQ(booksState(), state);
}

// Trades at the editor's limit, enough of them that their sum is beyond what an
// amount holds: the import is refused whole instead of summing into a wrong figure.
TEST_P(Import, SumsBeyondWhatAnAmountHoldsRefuseTheImport)
{
    Bill bill;
    bill.source = BillSource::WeChat;
    const auto atTheLimit = store::Money::parse(u"1000000000000"_s);
    ASSERT_TRUE(atTheLimit);
    for (int i = 0; i < 923; ++i) {
        BillRecord record;
        record.line = i + 2;
        record.time = QDateTime(QDate(2024, 3, 1), QTime(10, 0));
        record.kind = TradeKind::Income;
        record.amount = *atTheLimit;
        record.status = u"已存入零钱"_s;
        record.orderNumber = u"order%1"_s.arg(i);
        bill.records.push_back(record);
    }
    const QString state = booksState();
    const BookContext books(db);
    const auto rows = planRows(bill, books, firstChoices(books));
    EXPECT_THROW(tally(rows), ImportRefused);
    try {
        bookRows(db, bill.source, rows, books);
        ADD_FAILURE() << "booked";
    } catch (const ImportRefused &e) {
        EXPECT_TRUE(e.message().contains(u"合计太大"_s)) << e.message().toStdString();
    }
    EXPECT_EQ(booksState(), state);

    // One trade fewer sums exactly.
    const ImportResult result = tally(rows.mid(1));
    EXPECT_EQ(result.incomeSum.toFixed(2), u"922000000000000.00"_s);
}

// A note longer than its column is cut at whole characters: an emoji (two UTF-16
// units) or a letter with its combining mark at the cut is left out whole.
TEST_P(Import, LongNotesAreCutAtWholeCharacters)
{
    const QString emoji = u"\U0001F600"_s;
    const QString accented = u"e\u0301"_s;
    const QString fill(NoteLength - 1, u'a');
    const struct
    {
        QString counterparty;
        QString stored;
    } cases[] = {
        {fill + emoji, fill},
        {fill + accented, fill},
        {fill.left(NoteLength - 2) + emoji, fill.left(NoteLength - 2) + emoji},
        {fill.left(NoteLength - 2) + accented + u"b"_s, fill.left(NoteLength - 2) + accented},
    };
    Bill bill;
    bill.source = BillSource::WeChat;
    for (const auto &testCase : cases) {
        BillRecord record;
        record.line = int(bill.records.size()) + 2;
        record.time = QDateTime(QDate(2024, 3, 1), QTime(10, 0));
        record.kind = TradeKind::Expenditure;
        record.amount = store::Money::fromUnits(10000);
        record.counterparty = testCase.counterparty;
        record.status = u"支付成功"_s;
        record.orderNumber = u"order%1"_s.arg(record.line);
        bill.records.push_back(record);
    }
    book(bill);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        store::Query query(db);
        query.open(store::Statement {u"select s_other from s_shouru e inner join s_import i on "
                                     u"i.i_entry=e.id where i.i_order=:ord"_s,
                                     {{u"ord"_s, bill.records[i].orderNumber}}});
        EXPECT_EQ(query.field(0).asString(), cases[i].stored) << i;
    }
}

// An order number blocks a second booking only while its entry exists: once the entry
// is deleted, the same bill books that trade again, once, with one marker for it.
TEST_P(Import, ADeletedEntryCanBeImportedAgain)
{
    const Bill bill = readBill(dataFile(u"alipay.csv"_s));
    book(bill);
    const QString order
        = scalar(db, u"select i_order from s_import order by i_entry limit 1 offset 7"_s);
    ASSERT_FALSE(order.isEmpty());
    db.exec(store::Statement {
        u"delete from s_shouru where id=(select i_entry from s_import where i_order=:o)"_s,
        {{u"o"_s, order}}});
    const qint64 entries = count(db, u"select count(*) from s_shouru"_s);

    QStringList ticked;
    for (const ImportRow &row : plan(bill)) {
        if (row.ticked)
            ticked << row.record.orderNumber;
    }
    EXPECT_EQ(ticked.join(u','), order);
    EXPECT_EQ(book(bill).booked(), 1);
    EXPECT_EQ(count(db, u"select count(*) from s_shouru"_s), entries + 1);
    EXPECT_EQ(count(db,
                    u"select count(*) from s_import i inner join s_shouru e on "
                    u"e.id=i.i_entry"_s),
              50);
    EXPECT_EQ(book(bill).booked(), 0);
}

// A failure in the middle of an import leaves the books as they were.
TEST_P(Import, FailureMidwayLeavesTheBooksAsTheyWere)
{
    const Bill bill = readBill(dataFile(u"alipay.csv"_s));
    const QString state = booksState();
    const BookContext books(db);
    auto rows = planRows(bill, books, firstChoices(books));
    // The book refuses to remember the 30th ticked row's order number.
    int ticked = 0;
    QString victim;
    for (ImportRow &row : rows) {
        if (row.ticked && ++ticked == 30)
            victim = row.record.orderNumber;
    }
    testsupport::RefusedWrites refused(db,
                                       {.name = u"refuse_marker"_s,
                                        .table = u"s_import"_s,
                                        .message = u"disk trouble"_s,
                                        .column = u"i_order"_s,
                                        .equals = victim});
    EXPECT_THROW(bookRows(db, bill.source, rows, books), store::StoreError);
    EXPECT_EQ(booksState(), state);
    EXPECT_EQ(count(db, u"select count(*) from s_import"_s), 0);
    EXPECT_EQ(count(db, u"select count(*) from s_importrule"_s), 0);
}

// Another member of the book changes it between the planning and the booking: the
// booking is refused in the program's words and writes nothing, instead of booking a
// trade twice or an entry under a category or account that is gone.
TEST_P(Import, ChangesByAnotherMemberSinceThePlanRefuseTheImport)
{
    const Bill bill = readBill(dataFile(u"wechat.csv"_s));
    const struct
    {
        const char *name;
        std::function<void(store::Connection &, const QVector<ImportRow> &)> change;
        QString says;
    } cases[] = {
        {"the same trades imported",
         [&](store::Connection &other, const QVector<ImportRow> &rows) {
             const BookContext books(other);
             bookRows(other, bill.source, rows, books);
         },
         u"已导入过"_s},
        {"the chosen category deleted",
         [](store::Connection &other, const QVector<ImportRow> &rows) {
             other.exec(store::Statement {u"delete from s_fenlei where id=:id"_s,
                                          {{u"id"_s, *rows[0].categoryId}}});
         },
         u"缺少类别"_s},
        {"the chosen account deleted",
         [](store::Connection &other, const QVector<ImportRow> &rows) {
             other.exec(store::Statement {u"delete from z_zhanghu where id=:id"_s,
                                          {{u"id"_s, *rows[0].accountId}}});
         },
         u"缺少账户"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDatabase fresh(GetParam());
        const BookContext books(fresh.db());
        const auto rows = planRows(bill, books, firstChoices(books));
        ASSERT_TRUE(rows[0].ticked && rows[0].categoryId && rows[0].accountId);
        const auto other = fresh.openAnother();
        c.change(*other, rows);
        const auto state = [&]() -> QString {
            return scalar(fresh.db(), u"select count(*) || '/' || sum(s_jine) from s_shouru"_s)
                + u'|' + scalar(fresh.db(), u"select count(*) from s_import"_s);
        };
        const QString before = state();
        try {
            bookRows(fresh.db(), bill.source, rows, books);
            ADD_FAILURE() << "booked";
        } catch (const ImportRefused &e) {
            EXPECT_TRUE(e.message().contains(c.says)) << e.message().toStdString();
        }
        EXPECT_EQ(state(), before);
    }
}

// Rows that moved no money start unticked with their reason.
TEST_P(Import, RowsThatMovedNoMoneyStartUnticked)
{
    const auto rows = plan(readBill(dataFile(u"wechat.csv"_s)));
    int unticked = 0;
    for (const ImportRow &row : rows) {
        if (row.ticked)
            continue;
        ++unticked;
        EXPECT_FALSE(row.reason.isEmpty()) << row.record.line;
    }
    EXPECT_EQ(unticked, 10);
    const auto refunded = std::find_if(rows.cbegin(), rows.cend(), [](const ImportRow &row) {
        return row.record.status == u"已全额退款"_s;
    });
    ASSERT_NE(refunded, rows.cend());
    EXPECT_EQ(refunded->reason, u"已全额退款"_s);
}

namespace {

const QString WeChatHeader = u"交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,"
                             u"交易单号,商户单号,备注\n"_s;

} // namespace

// A bill that lists one order twice books it once; the repeat stays unticked with
// its reason, and the file holds one entry and one remembered order for it.
TEST_P(Import, AnOrderListedTwiceInOneBillIsBookedOnce)
{
    const Bill bill = readBillRows(parseCsv(
        WeChatHeader
        + u"2024-04-01 08:00:00,商户消费,全家便利店,牛奶,支出,¥6.50,零钱,支付成功,4301,/,/\n"
          u"2024-04-01 08:00:00,商户消费,全家便利店,牛奶,支出,¥6.50,零钱,支付成功,4301,/,/\n"
          u"2024-04-01 09:00:00,商户消费,美团,午饭,支出,¥20.00,零钱,支付成功,4302,/,/\n"_s));
    ASSERT_EQ(bill.records.size(), 3);
    const auto rows = plan(bill);
    EXPECT_TRUE(rows[0].ticked);
    EXPECT_FALSE(rows[1].ticked);
    EXPECT_EQ(rows[1].reason.toStdString(), "交易单号重复");
    EXPECT_TRUE(rows[2].ticked);

    const qint64 before = count(db, u"select count(*) from s_shouru"_s);
    const ImportResult result = book(bill);
    EXPECT_EQ(result.summary(), u"导入 2 笔：收入 0 笔 ￥0.00，支出 2 笔 ￥26.50；跳过 1 笔"_s);
    EXPECT_EQ(count(db, u"select count(*) from s_shouru"_s), before + 2);
    EXPECT_EQ(count(db, u"select count(*) from s_shouru where s_other='全家便利店 牛奶'"_s), 1);
    EXPECT_EQ(count(db, u"select count(*) from s_import where i_order='4301'"_s), 1);
}

// A row ticked by hand that would book an order a second time is refused in the
// program's words before anything is written.
TEST_P(Import, ATickedRepeatIsRefusedBeforeAnythingIsWritten)
{
    const QString milk
        = u"2024-04-01 08:00:00,商户消费,全家便利店,牛奶,支出,¥6.50,零钱,支付成功,4301,/,/\n"_s;
    const QString lunch
        = u"2024-04-01 09:00:00,商户消费,美团,午饭,支出,¥20.00,零钱,支付成功,4302,/,/\n"_s;
    const struct
    {
        const char *name;
        QString bookedBefore; // bill lines booked first
        QString bill;
        int handTicked; // the row ticked by hand
        QString says;
    } cases[] = {
        {"already imported", milk, milk + lunch, 0, u"第 2 行：已导入过"_s},
        {"listed twice", QString(), milk + lunch + milk, 2, u"第 4 行：交易单号重复"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db.exec(store::Statement {u"delete from s_shouru"_s, {}});
        db.exec(store::Statement {u"delete from s_import"_s, {}});
        if (!c.bookedBefore.isEmpty())
            book(readBillRows(parseCsv(WeChatHeader + c.bookedBefore)));
        const Bill bill = readBillRows(parseCsv(WeChatHeader + c.bill));
        const BookContext books(db);
        auto rows = planRows(bill, books, firstChoices(books));
        ASSERT_FALSE(rows[c.handTicked].ticked);
        rows[c.handTicked].ticked = true;
        const QString state = booksState();
        try {
            bookRows(db, bill.source, rows, books);
            ADD_FAILURE() << "booked";
        } catch (const ImportRefused &e) {
            EXPECT_TRUE(e.message().contains(c.says)) << e.message().toStdString();
        }
        EXPECT_EQ(booksState(), state);
    }
}

// Rules learned from the choices of earlier imports, and the category each trade of a
// later bill gets from them (no defaults, so what no rule decides stays empty).
struct RuleTrade
{
    QString counterparty;
    QString appCategory; // "/" for none
    QString kind;        // 收入 or 支出
    char category;       // 'A', 'B' (spending), 'I' (income) or 0: chosen, or expected
};

struct RuleCase
{
    const char *name;
    QVector<QVector<RuleTrade>> imports; // each booked with its chosen categories
    QVector<RuleTrade> later;            // planned with the rules learned
};

void PrintTo(const RuleCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class LearnedRules : public testing::TestWithParam<std::tuple<RuleCase, testsupport::Engine>>
{
protected:
    testsupport::TempDatabase temp {std::get<1>(GetParam())};
    store::Connection &db = temp.db();
    int m_order = 5000;

    Bill billOf(const QVector<RuleTrade> &trades)
    {
        QString text = WeChatHeader;
        for (const RuleTrade &trade : trades) {
            const bool income = trade.kind == u"收入"_s;
            text += u"2024-04-01 08:00:00,%1,%2,/,%3,¥10.00,零钱,%4,%5,/,/\n"_s.arg(
                trade.appCategory, trade.counterparty, trade.kind,
                income ? u"已存入零钱"_s : u"支付成功"_s, QString::number(++m_order));
        }
        return readBillRows(parseCsv(text));
    }
    std::optional<qint64> categoryOf(const BookContext &books, char letter)
    {
        switch (letter) {
        case 'A':
            return books.categories(store::EntryClass::Expenditure).at(0).id;
        case 'B':
            return books.categories(store::EntryClass::Expenditure).at(1).id;
        case 'I':
            return books.categories(store::EntryClass::Income).at(0).id;
        default:
            return std::nullopt;
        }
    }
};

TEST_P(LearnedRules, FillTheLaterBillsCategories)
{
    const RuleCase &testCase = std::get<0>(GetParam());
    for (const auto &trades : testCase.imports) {
        const Bill bill = billOf(trades);
        const BookContext books(db);
        ASSERT_GE(books.categories(store::EntryClass::Expenditure).size(), 2);
        ASSERT_GE(books.categories(store::EntryClass::Income).size(), 1);
        auto rows = planRows(bill, books, firstChoices(books));
        ASSERT_EQ(rows.size(), trades.size());
        for (int i = 0; i < rows.size(); ++i)
            rows[i].categoryId = categoryOf(books, trades[i].category);
        ASSERT_EQ(bookRows(db, bill.source, rows, books).booked(), trades.size());
    }
    const Bill later = billOf(testCase.later);
    const BookContext books(db);
    const auto rows = planRows(later, books, {});
    ASSERT_EQ(rows.size(), testCase.later.size());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].categoryId, categoryOf(books, testCase.later[i].category))
            << testCase.later[i].counterparty.toStdString() << " "
            << testCase.later[i].kind.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Import, testsupport::bothEngines(), testsupport::engineTestName);

INSTANTIATE_TEST_SUITE_P(
    Cases, LearnedRules,
    testing::Combine(
        testing::Values(
            // The counterparty says more than the app's category.
            RuleCase {"CounterpartyBeforeAppCategory",
                      {{{u"全家便利店"_s, u"便利店"_s, u"支出"_s, 'A'},
                        {u"美团"_s, u"商户消费"_s, u"支出"_s, 'B'}}},
                      {{u"全家便利店"_s, u"商户消费"_s, u"支出"_s, 'A'},
                       {u"拼多多"_s, u"商户消费"_s, u"支出"_s, 'B'}}},
            // A refund from a shop teaches an income category; it never fills that shop's
            // spending, and the spending rule learned before it stays.
            RuleCase {
                "IncomeRuleLeavesSpendingAlone",
                {{{u"盒马"_s, u"/"_s, u"支出"_s, 'A'}}, {{u"盒马"_s, u"/"_s, u"收入"_s, 'I'}}},
                {{u"盒马"_s, u"/"_s, u"支出"_s, 'A'}, {u"盒马"_s, u"/"_s, u"收入"_s, 'I'}}},
            RuleCase {"OnlyAnIncomeRule",
                      {{{u"甲"_s, u"/"_s, u"收入"_s, 'I'}}},
                      {{u"甲"_s, u"/"_s, u"支出"_s, 0}, {u"甲"_s, u"/"_s, u"收入"_s, 'I'}}}),
        testsupport::bothEngines()),
    [](const testing::TestParamInfo<LearnedRules::ParamType> &param) {
        return std::string(std::get<0>(param.param).name) + "_"
            + testsupport::engineName(std::get<1>(param.param));
    });
