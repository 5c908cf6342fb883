// The tuned engine forms of the journal and member refills, the category month charts
// and the budget comparison give the rows of the plain statements on the file and on a
// server book, and a file of the version before the month index gets it once.
#include "reports/report_statements.h"
#include "statement_forms.h"
#include "store/connection.h"
#include "store/data_module.h"
#include "store/native_statement.h"
#include "store/query.h"
#include "store/schema.h"
#include "store/statements.h"
#include "temp_database.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Qt::StringLiterals;
namespace sql = reports::report_sql;
using Engine = store::Connection::Engine;

using formtest::plain;
using formtest::rowsOf;
using formtest::tuned;

// Every row of a table as text, in a fixed order; names folded, since either spelling
// of a name that compares equal may stand for the group.
QStringList rowsOf(store::Connection &db, const QString &select)
{
    // Null cells become "NULL" so they differ from empty text. Rows keep the order the SQL gives,
    // so callers add an order by.
    QStringList rows;
    for (const QVariantList &row : store::selectNative(db, select)) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.isNull() ? u"NULL"_s : v.toString());
        rows << cells.join(u'|');
    }
    return rows;
}

// Each engine gets its own temporary database, seeded once per test with members, categories,
// entries and budgets shared by every case.
class TunedForms : public ::testing::TestWithParam<Engine>
{
protected:
    // temp is declared before db, so it is built first and db can bind to its connection.
    TunedForms() : temp(GetParam()), db(temp.db())
    {
        // Ann and ANN differ only in case.
        const qint64 ann = member(u"Ann"_s), ben = member(u"本"_s), twin = member(u"ANN"_s);
        // The lowest account id present in the database; every valid entry is booked to it.
        const qint64 account = store::selectNative(db, u"select min(id) from z_zhanghu"_s)
                                   .front()
                                   .value(0)
                                   .toLongLong();
        // Each top category, with parent 0, gets subcategories that point at its id; entries name
        // subcategories.
        const qint64 wage = category(u"工资收入T"_s, 0, u"S"_s);
        const qint64 wageSub = category(u"月薪T"_s, wage, u"S"_s);
        const qint64 food = category(u"饮食T"_s, 0, u"z"_s); // the class compares without case
        const qint64 foodSub = category(u"早餐T"_s, food, u"Z"_s);
        const qint64 lunch = category(u"午餐T"_s, food, u"Z"_s);
        const qint64 rent = category(u"房租T"_s, 0, u"Z"_s);
        const qint64 rentSub = category(u"月租T"_s, rent, u"Z"_s);
        struct Row
        {
            qint64 category;
            QVariant amount;
            qint64 member;
            qint64 account;
            QString day;
        };
        // Bookings at 2024-01-31 and 2024-02-01 sit on both sides of a month end; two bookings of
        // 2024-03-10, one with a time of day, share one date; and the rows of 2024-02-20 carry the
        // edge cases the one-day span picks out.
        const std::vector<Row> rows {
            {wageSub, 1000, ann, account, u"2024-01-14"_s},
            {wageSub, 0.1, ann, account, u"2024-01-15"_s},
            {wageSub, 0.2, twin, account, u"2024-01-31"_s},
            {wageSub, 250.5, ben, account, u"2024-02-01"_s},
            {foodSub, 12.34, ann, account, u"2024-01-15"_s},
            {foodSub, 7, ben, account, u"2024-03-10"_s},
            {foodSub, 3, ben, account, u"2024-03-10 12:00:00"_s},
            {foodSub, 5, ben, account, u"2024-03-11"_s},
            {foodSub, QVariant(), ann, account, u"2024-02-20"_s}, // only an empty amount
            {foodSub, 99, 9999, account, u"2024-02-20"_s},        // no such member
            {foodSub, 98, ann, 9999, u"2024-02-20"_s},            // no such account
            {food, 97, ann, account, u"2024-02-20"_s},            // a top category itself
            {9999, 96, ann, account, u"2024-02-20"_s},            // no such category
            {foodSub, 1.5, ann, account, u"2019-12-31"_s},
            {lunch, 4.5, ben, account, u"2024-03-10"_s},
            {rentSub, QVariant(), ann, account, u"2024-02-20"_s},
        };
        // An empty QVariant amount is bound as NULL.
        for (const Row &r : rows)
            db.exec(u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,s_date) "
                    u"values (:c,:a,:u,:z,:d)"_s,
                    {{u"c"_s, r.category},
                     {u"a"_s, r.amount},
                     {u"u"_s, r.member},
                     {u"z"_s, r.account},
                     {u"d"_s, r.day}});
        const qint64 car = category(u"汽车T"_s, 0, u"Z"_s); // a budget, nothing spent
        // Budgets cover a category with spending, one with only a NULL amount, one with nothing
        // booked and an income category.
        const std::pair<qint64, int> budgets[]
            = {{food, 500}, {rent, 1200}, {car, 300}, {wage, 100}};
        for (const auto &[top, money] : budgets)
            db.exec(u"insert into s_yushuan (f_id,y_money,y_x) values (:f,:m,'x')"_s,
                    {{u"f"_s, top}, {u"m"_s, money}});
    }

    qint64 member(const QString &name)
    {
        db.exec(u"insert into s_user (sys_name) values (:n)"_s, {{u"n"_s, name}});
        return db.lastInsertId();
    }

    qint64 category(const QString &name, qint64 parent, const QString &cls)
    {
        db.exec(u"insert into s_fenlei (f_id,f_class,f_name) values (:p,:c,:n)"_s,
                {{u"p"_s, parent}, {u"c"_s, cls}, {u"n"_s, name}});
        return db.lastInsertId();
    }

    QStringList journal(const std::vector<store::Statement> &refill)
    {
        for (const store::Statement &s : refill)
            db.exec(s);
        // Sorting on every column makes the comparison independent of the order in which either
        // form inserts.
        return rowsOf(db, u"select s_date, s_a, s_b from s_ls order by 1, 2, 3"_s);
    }

    QStringList members(const std::vector<store::Statement> &refill)
    {
        for (const store::Statement &s : refill)
            db.exec(s);
        // upper(sname) folds the name, so whichever spelling of Ann or ANN a form keeps for the
        // group compares equal.
        return rowsOf(db,
                      u"select sdate, upper(sname), s_s, s_z from s_renls order by 1, 2, 3, "
                      u"4"_s);
    }

    testsupport::TempDatabase temp;
    store::Connection &db;
};

struct Span
{
    const char *name;
    QDate from;
    QDate to;
};

// The bounds are inclusive dates: one whole history, a range starting and ending mid-month, the
// single day of the edge-case rows, and a range with nothing booked.
const Span Spans[] = {
    {"whole history", QDate(2000, 1, 1), QDate(2026, 12, 31)},
    {"parts of months", QDate(2024, 1, 15), QDate(2024, 3, 10)},
    {"one day", QDate(2024, 2, 20), QDate(2024, 2, 20)},
    {"nothing booked", QDate(2030, 1, 1), QDate(2030, 12, 31)},
};

TEST_P(TunedForms, JournalRefillGivesThePlainRows)
{
    for (const Span &span : Spans) {
        SCOPED_TRACE(span.name);
        const store::Statement income = sql::journalIncome(span.from, span.to);
        const store::Statement spent = sql::journalExpenditure(span.from, span.to);
        // Without a tuned form, tuned() would leave a statement with neither its native form nor
        // its text, and the comparison would test nothing.
        ASSERT_FALSE(income.native.isEmpty());
        ASSERT_FALSE(spent.native.isEmpty());
        // Each refill starts with clearJournal, so rows of the previous form or span never add to
        // the next.
        const QStringList expected = journal({sql::clearJournal(), plain(income), plain(spent)});
        EXPECT_EQ(journal({sql::clearJournal(), tuned(income), tuned(spent)}), expected);
        // The count is checked once, on the widest span, so equal but empty results cannot pass.
        if (span.from.year() == 2000) {
            EXPECT_EQ(expected.size(), 10) << expected.join(u"; "_s).toStdString();
        }
    }
}

TEST_P(TunedForms, MemberRefillGivesThePlainRows)
{
    for (const Span &span : Spans) {
        SCOPED_TRACE(span.name);
        const store::Statement income = sql::memberIncome(span.from, span.to);
        const store::Statement spent = sql::memberExpenditure(span.from, span.to);
        ASSERT_FALSE(income.native.isEmpty());
        ASSERT_FALSE(spent.native.isEmpty());
        const QStringList expected = members({sql::clearMembers(), plain(income), plain(spent)});
        EXPECT_EQ(members({sql::clearMembers(), tuned(income), tuned(spent)}), expected);
        if (span.from.year() == 2000) { // Ann and ANN are one member of the report
            EXPECT_EQ(expected.size(), 6) << expected.join(u"; "_s).toStdString();
        }
    }
}

TEST_P(TunedForms, MonthChartsGiveThePlainRows)
{
    using store::EntryClass;
    for (const Span &span : Spans) {
        SCOPED_TRACE(span.name);
        const store::Statement charts[] = {
            sql::monthlyOfTop(u"饮食T"_s, EntryClass::Expenditure, span.from, span.to),
            sql::monthlyOfTop(u"饮食t"_s, EntryClass::Expenditure, span.from, span.to),
            sql::monthlyOfTop(u"工资收入T"_s, EntryClass::Income, span.from, span.to),
            sql::monthlyOfTop(u"饮食T"_s, EntryClass::Income, span.from, span.to),
            sql::monthlyOfSub(u"早餐T"_s, EntryClass::Expenditure, span.from, span.to),
            sql::monthlyOfSub(u"月薪T"_s, EntryClass::Expenditure, span.from, span.to),
        };
        for (const store::Statement &chart : charts) {
            // The trace shows the statement's dfl parameter, or xfl when dfl is absent.
            SCOPED_TRACE(chart.params.value(u"dfl"_s, chart.params.value(u"xfl"_s))
                             .toString()
                             .toStdString());
            ASSERT_FALSE(chart.native.isEmpty());
            // Unsorted, so the tuned form must also give the rows in the same order.
            const QStringList expected = rowsOf(db, plain(chart), false);
            EXPECT_EQ(rowsOf(db, tuned(chart), false), expected);
        }
        if (span.from.year() == 2000) { // 2019-12 and three months of 2024, each once
            EXPECT_EQ(rowsOf(db, plain(charts[0]), false).size(), 4);
        }
    }
}

// The tuned form reads the month bound beside the year and month, which the plain text
// leaves unused.
TEST_P(TunedForms, BudgetComparisonGivesThePlainRows)
{
    const struct
    {
        int year, month;
        int rows;
    } months[] = {{2024, 1, 1}, {2024, 2, 2}, {2024, 3, 1}, {2019, 12, 1}, {2030, 1, 0}};
    for (const auto &m : months) {
        // The trace shows year and month as one number, such as 202402.
        SCOPED_TRACE(m.year * 100 + m.month);
        const store::Statement comparison = store::statements::budgetComparison(m.year, m.month);
        ASSERT_FALSE(comparison.native.isEmpty());
        // Sorted, so only the set of rows is compared, not their order.
        const QStringList expected = rowsOf(db, plain(comparison), true);
        EXPECT_EQ(rowsOf(db, tuned(comparison), true), expected);
        EXPECT_EQ(expected.size(), m.rows) << expected.join(u"; "_s).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, TunedForms, ::testing::Values(Engine::File, Engine::Server),
                         [](const auto &param) {
                             // The engine name becomes the suffix of each test name.
                             return std::string(testsupport::engineName(param.param));
                         });

// A file of version 1 gets the month index and its statistics at its next start, once.
TEST(MonthIndex, FileOfTheVersionBeforeIsUpgradedOnce)
{
    const QString password = QString::fromLatin1(testsupport::TempDatabase::Password);
    testsupport::TempDatabase t;
    const QString indexSql
        = u"select count(*) from sqlite_master where name = 's_shouru_fenlei_month'"_s;
    const QString statSql = u"select stat from sqlite_stat1 where idx = 's_shouru_fenlei_month'"_s;
    ASSERT_EQ(store::selectNative(t.db(), indexSql).front().value(0).toInt(), 1);
    // Makes the file look like version 1: the index and its statistics row are gone and
    // user_version is 1.
    t.db().execNative(u"DROP INDEX s_shouru_fenlei_month; DELETE FROM sqlite_stat1 WHERE idx = "
                      u"'s_shouru_fenlei_month'; PRAGMA user_version = 1;"_s);
    // Closed, so the data module opens the file alone.
    t.close();
    {
        // The module lives in its own block, so it is destroyed before the file is reopened.
        store::DataModule data(t.path(), password);
        ASSERT_FALSE(data.startupFailed()) << data.startupError().toStdString();
        EXPECT_TRUE(data.schemaUpgraded());
    }
    store::Connection &db = t.reopen();
    EXPECT_EQ(store::schemaVersion(db), store::SchemaVersion);
    EXPECT_EQ(store::selectNative(db, indexSql).front().value(0).toInt(), 1);
    // One sqlite_stat1 row for the index shows its statistics were gathered during the upgrade.
    EXPECT_EQ(store::selectNative(db, statSql).size(), 1u);
    t.close();
    {
        store::DataModule again(t.path(), password);
        ASSERT_FALSE(again.startupFailed());
        EXPECT_FALSE(again.schemaUpgraded());
    }
    // Still one row after the second start, so the statistics were not added again.
    EXPECT_EQ(store::selectNative(t.reopen(), statSql).size(), 1u);
}

} // namespace
