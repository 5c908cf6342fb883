// The entry pages' statements, built by the pages' own builders, translated and run
// on a starter database: a statement that stops translating or running, or that
// finds the wrong rows, fails here.
#include "hosted_page.h"
#include "ledger/ledger_statements.h"
#include "store/query.h"
#include "temp_database.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace statements = ledger::statements;

namespace {

// Each case runs on the file and on a server book.
class LedgerStatements : public ::testing::TestWithParam<testsupport::TempDatabase::Engine>
{
protected:
    qint64 idOf(const QString &name)
    {
        store::Query q(database.db());
        q.open({u"select id from s_fenlei where f_name=:n"_s, {{u"n"_s, name}}});
        return q.isEmpty() ? 0 : q.field(0).asInteger();
    }

    // The rows a statement gives, as the values of one column.
    QStringList column(const store::Statement &statement, const QString &field)
    {
        store::Query q(database.db());
        q.open(statement);
        QStringList values;
        for (int row = 0; row < q.recordCount(); ++row)
            values << q.value(row, q.fieldIndex(field)).toString();
        return values;
    }

    statements::EntryValues entry(const QString &category, const QString &note, const QDate &day)
    {
        statements::EntryValues v;
        v.categoryId = idOf(category);
        v.amount = *store::Money::parse(u"12.5"_s);
        v.memberId = 1;
        v.note = note;
        v.accountId = 1;
        v.date = day;
        return v;
    }

    testsupport::TempDatabase database {GetParam()};
};

// The chart statement carries a tuned engine form, which binds the statement's values
// and gives the rows of the plain text.
TEST_P(LedgerStatements, SevenDayChartTakesTheFastPath)
{
    for (const store::EntryClass cls :
         {store::EntryClass::Expenditure, store::EntryClass::Income}) {
        const store::Statement chart = statements::sevenDays(cls);
        const QString &tuned = chart.native;
        ASSERT_FALSE(tuned.isEmpty()) << chart.text.toStdString();
        for (auto it = chart.params.cbegin(); it != chart.params.cend(); ++it)
            EXPECT_TRUE(tuned.contains(u':' + it.key())) << it.key().toStdString();
        // What the page shows from it: the latest days first.
        statements::EntryValues v = entry(
            cls == store::EntryClass::Expenditure ? u"买菜"_s : u"工资"_s, {}, QDate(2012, 3, 1));
        for (int day = 1; day <= 9; ++day) {
            v.date = QDate(2012, 3, day);
            database.db().exec(statements::insertEntry(v, cls));
        }
        EXPECT_EQ(column(chart, u"s_date"_s).size(), 7);
        EXPECT_EQ(column(chart, u"s_date"_s).front(), u"2012-03-09"_s);
        const store::Statement plain {chart.text, chart.params};
        for (const QString &field : {u"s_date"_s, u"aaa"_s})
            EXPECT_EQ(column(chart, field), column(plain, field)) << field.toStdString();
    }
}

// The day list and the text search carry tuned engine forms that bind the statement's
// values and give the plain text's rows: the day list's in the same order (the order
// written), the search's in any. The book holds what the forms may treat differently:
// letters in either case, a note that is NULL, text that runs from the category's name
// into the note, wildcards, a top category whose class letter is in lower case.
TEST_P(LedgerStatements, EntryListsTakeTheFastPathWithThePlainRows)
{
    constexpr auto Expenditure = store::EntryClass::Expenditure;
    constexpr auto Income = store::EntryClass::Income;
    store::Connection &db = database.db();
    db.exec({u"insert into s_fenlei (f_id,f_class,f_name) values (0,'z',:n)"_s,
             {{u"n"_s, u"小写类"_s}}});
    db.exec({u"insert into s_fenlei (f_id,f_class,f_name) values (:top,'z',:n)"_s,
             {{u"top"_s, idOf(u"小写类"_s)}, {u"n"_s, u"Éclair店"_s}}});
    const QDate day(2012, 3, 5);
    const struct
    {
        const char16_t *category;
        QVariant note;
        store::EntryClass cls;
        QDate date;
    } entries[] = {
        {u"烟酒茶", u"Tom's 50% OFF"_s, Expenditure, day},
        {u"买菜", u"超市"_s, Expenditure, day},
        {u"买菜", QVariant(), Expenditure, day}, // no note
        {u"Éclair店", u"tom"_s, Expenditure, day},
        {u"早午晚餐", u"éclair 超市"_s, Expenditure, day.addDays(1)},
        {u"工资", u"超市 TOM"_s, Income, day},
        {u"买菜", u"超市"_s, Expenditure, day.addYears(1)},
        {u"买菜", u"C:\\票据"_s, Expenditure, day},
    };
    for (const auto &e : entries) {
        statements::EntryValues v = entry(QString::fromUtf16(e.category), {}, e.date);
        ASSERT_NE(v.categoryId, 0);
        db.exec(statements::insertEntry(v, e.cls));
        db.exec({u"update s_shouru set s_other=:o where id=:id"_s,
                 {{u"o"_s, e.note}, {u"id"_s, db.lastInsertId()}}});
    }
    // Every column of every row.
    const auto rows = [this](const store::Statement &statement) {
        store::Query q(database.db());
        q.open(statement);
        QStringList shown;
        for (int row = 0; row < q.recordCount(); ++row) {
            QStringList values;
            for (int c = 0; c < q.fieldCount(); ++c)
                values << q.value(row, c).toString();
            shown << values.join(u'|');
        }
        return shown;
    };
    const auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    // The rows of the tuned form alone (no text to fall back to if an engine refused
    // it) and of the plain text, each as it is run.
    const auto tunedAndPlain = [&rows](const store::Statement &statement) {
        EXPECT_FALSE(statement.native.isEmpty()) << statement.text.toStdString();
        for (auto it = statement.params.cbegin(); it != statement.params.cend(); ++it)
            EXPECT_TRUE(statement.native.contains(u':' + it.key())) << it.key().toStdString();
        return std::pair {rows({QString(), statement.params, statement.native}),
                          rows({statement.text, statement.params})};
    };

    for (const store::EntryClass cls : {Expenditure, Income}) {
        const auto [shown, plain] = tunedAndPlain(statements::dayList(cls, day));
        EXPECT_EQ(shown, plain);
        EXPECT_EQ(shown.size(), cls == Expenditure ? 5 : 1);
    }

    const struct
    {
        const char16_t *text;
        int expenditure; // rows found in the expenditure search
    } searches[] = {
        {u"超市", 2},  {u"tom", 2},  {u"TOM", 2}, {u"É", 1}, {u"é", 1},    {u"菜超", 1},
        {u"茶Tom", 1}, {u"50%o", 1}, {u"_om", 2}, {u"'", 1}, {u"没有", 0},
    };
    const QDate from(2012, 3, 1), to(2012, 3, 31);
    for (const auto &search : searches) {
        const QString text = QString::fromUtf16(search.text);
        SCOPED_TRACE(text.toStdString());
        for (const store::EntryClass cls : {Expenditure, Income}) {
            const auto [shown, plain] = tunedAndPlain(statements::searchText(cls, text, from, to));
            EXPECT_EQ(sorted(shown), sorted(plain));
            if (cls == Expenditure) {
                EXPECT_EQ(shown.size(), search.expenditure);
            }
        }
    }
    // A backslash is a plain character in the file's patterns; the server's LIKE would
    // take it as its escape, so such a text runs the translated statement.
    const store::Statement backslash = statements::searchText(Expenditure, u":\\票"_s, from, to);
    EXPECT_TRUE(backslash.native.isEmpty());
    EXPECT_EQ(rows(backslash).size(), 1);
}

TEST_P(LedgerStatements, ListsOfTheEditorAndThePicker)
{
    EXPECT_EQ(column(statements::memberList(), u"Sys_name"_s), QStringList {u"管理员"_s});
    const QStringList accounts = column(statements::accountList(), u"id"_s);
    ASSERT_FALSE(accounts.isEmpty());
    EXPECT_GT(accounts.front().toLongLong(), accounts.back().toLongLong()); // highest id first
    EXPECT_TRUE(column(statements::topCategories(store::EntryClass::Income), u"f_name"_s)
                    .contains(u"职业收入"_s));
    EXPECT_FALSE(column(statements::topCategories(store::EntryClass::Expenditure), u"f_name"_s)
                     .contains(u"职业收入"_s));

    struct Case
    {
        const char *name;
        store::Statement statement;
        QStringList found; // names that must be listed
        QStringList absent;
    };
    const Case cases[] = {
        {"click list, expenditure",
         statements::pickerAll(store::EntryClass::Expenditure),
         {u"买菜"_s},
         {u"工资"_s, u"食品酒水"_s}},
        {"click list, income",
         statements::pickerAll(store::EntryClass::Income),
         {u"工资"_s},
         {u"买菜"_s, u"职业收入"_s}},
        {"typed quick code",
         statements::pickerTyped(store::EntryClass::Expenditure, u"zw"_s),
         {u"早午晚餐"_s},
         {u"买菜"_s}},
        {"typed name",
         statements::pickerTyped(store::EntryClass::Income, u"工"_s),
         {u"工资"_s},
         {u"奖金"_s}},
        {"typed quote",
         statements::pickerTyped(store::EntryClass::Expenditure, u"'"_s),
         {},
         {u"买菜"_s}},
        {"other class typed",
         statements::pickerTyped(store::EntryClass::Income, u"mc"_s),
         {},
         {u"买菜"_s}},
        {"one top category",
         statements::pickerOfTop(store::EntryClass::Expenditure, idOf(u"医疗保健"_s)),
         {u"药品"_s},
         {u"买菜"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList names = column(c.statement, u"项目"_s);
        for (const QString &name : c.found)
            EXPECT_TRUE(names.contains(name)) << name.toStdString();
        for (const QString &name : c.absent)
            EXPECT_FALSE(names.contains(name)) << name.toStdString();
    }
    // Each picker row carries its top category and its own id.
    store::Query pick(database.db());
    pick.open(statements::pickerTyped(store::EntryClass::Expenditure, u"zw"_s));
    ASSERT_EQ(pick.recordCount(), 1);
    EXPECT_EQ(pick.fieldByName(u"id"_s).asInteger(), idOf(u"早午晚餐"_s));
    EXPECT_EQ(pick.fieldByName(u"f_id"_s).asInteger(), idOf(u"食品酒水"_s));

    EXPECT_EQ(column(statements::categoryName(idOf(u"食品酒水"_s)), u"f_name"_s),
              QStringList {u"食品酒水"_s});
}

TEST_P(LedgerStatements, CategoryLookupTakesSecondLevelRowsOfTheClassOnly)
{
    constexpr auto Expenditure = store::EntryClass::Expenditure;
    constexpr auto Income = store::EntryClass::Income;
    struct Case
    {
        store::EntryClass cls;
        QString name;
        bool found;
    };
    const Case cases[] = {
        {Expenditure, u"买菜"_s, true},
        {Expenditure, u"工资"_s, false},
        {Expenditure, u"食品酒水"_s, false},
        {Income, u"工资"_s, true},
        {Income, u"买菜"_s, false},
        {Income, u"职业收入"_s, false},
        {Expenditure, u"Tom's \"x\""_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QStringList ids = column(statements::categoryOfClass(c.cls, c.name), u"id"_s);
        EXPECT_EQ(ids, c.found ? QStringList {QString::number(idOf(c.name))} : QStringList {});
    }
}

TEST_P(LedgerStatements, SaveListSearchAndDelete)
{
    store::Connection &db = database.db();
    const QString note = u"Tom's 50% off"_s;
    EXPECT_EQ(db.exec(statements::insertEntry(entry(u"买菜"_s, note, QDate(2012, 3, 5)),
                                              store::EntryClass::Expenditure)),
              1);
    const qint64 id = db.lastInsertId();
    db.exec(statements::insertEntry(entry(u"工资"_s, u"月薪"_s, QDate(2012, 3, 31)),
                                    store::EntryClass::Income));

    EXPECT_EQ(
        column(statements::dayList(store::EntryClass::Expenditure, QDate(2012, 3, 5)), u"备注"_s),
        QStringList {note});
    EXPECT_TRUE(
        column(statements::dayList(store::EntryClass::Expenditure, QDate(2012, 3, 6)), u"备注"_s)
            .isEmpty());
    const QDate from(2012, 3, 1), to(2012, 3, 31);
    EXPECT_EQ(column(statements::searchText(store::EntryClass::Expenditure, u"Tom's"_s, from, to),
                     u"编号"_s),
              QStringList {QString::number(id)});
    EXPECT_EQ(column(statements::searchText(store::EntryClass::Expenditure, u"买%off"_s, from, to),
                     u"编号"_s)
                  .size(),
              1);
    EXPECT_TRUE(column(statements::searchText(store::EntryClass::Expenditure, u"月薪"_s, from, to),
                       u"编号"_s)
                    .isEmpty());
    EXPECT_EQ(column(statements::searchRange(store::EntryClass::Income, from, to), u"备注"_s),
              QStringList {u"月薪"_s}); // the last day included
    EXPECT_TRUE(column(statements::searchRange(store::EntryClass::Income, from, QDate(2012, 3, 30)),
                       u"备注"_s)
                    .isEmpty());

    // A change keeps the class; a delete takes the row.
    statements::EntryValues changed = entry(u"早午晚餐"_s, u"改"_s, QDate(2012, 3, 6));
    EXPECT_EQ(db.exec(statements::updateEntry(changed, id)), 1);
    EXPECT_EQ(
        column(statements::dayList(store::EntryClass::Expenditure, QDate(2012, 3, 6)), u"项目"_s),
        QStringList {u"早午晚餐"_s});
    EXPECT_EQ(db.exec(statements::updateEntry(changed, id + 100)), 0);
    EXPECT_EQ(db.exec(statements::deleteEntry(id)), 1);
    EXPECT_TRUE(
        column(statements::dayList(store::EntryClass::Expenditure, QDate(2012, 3, 6)), u"项目"_s)
            .isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, LedgerStatements, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
