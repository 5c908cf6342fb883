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
