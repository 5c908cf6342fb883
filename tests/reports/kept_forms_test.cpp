// The forms that read the kept sums give the rows of the pages' plain statements, on a
// book of mixed entries written, edited and deleted at random (fixed seed), whose
// categories, members and accounts now and then move or go; on the file and on a server
// book.
#include "reports/desktop_statements.h"
#include "reports/report_statements.h"
#include "statement_forms.h"
#include "store/connection.h"
#include "store/native_statement.h"
#include "store/query.h"
#include "store/statements.h"
#include "store/transaction.h"
#include "temp_database.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

using namespace Qt::StringLiterals;
namespace sql = reports::report_sql;
using Engine = store::Connection::Engine;

using formtest::plain;
using formtest::rowsOf;
using formtest::tableRows;
using formtest::tuned;

// Each test starts from a fresh temporary book of the engine under test, filled by 1500 random
// writes; the seed fixes the whole sequence, so every run builds the same book.
class KeptForms : public ::testing::TestWithParam<Engine>
{
protected:
    // Adds two members whose names differ only in case, and a top category in lower-case 'z' with
    // a subcategory in 'Z' below it.
    KeptForms() : temp(GetParam()), db(temp.db()), rng(4711)
    {
        db.exec(u"insert into s_user (sys_name) values ('ann'), ('ANN')"_s);
        db.exec(u"insert into s_fenlei (f_id,f_class,f_name) values (0,'z','小写类')"_s);
        // The id of the lower-case top category, used as the parent of the next row.
        const qint64 lower = db.lastInsertId();
        db.exec(u"insert into s_fenlei (f_id,f_class,f_name) values (:p,'Z','小写子类')"_s,
                {{u"p"_s, lower}});
        // All 1500 writes go in one transaction.
        store::Transaction transaction(db);
        for (int i = 0; i < 1500; ++i)
            write();
        transaction.commit();
    }

    // Both ends included; every call draws from the one generator, so the order of calls decides
    // the book.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

    // About one draw in 41 gives 9999, an id that may be missing, since toggle adds and removes it
    // for members and accounts. Otherwise an existing id is taken by a random offset in id order.
    QVariant someId(const QString &table)
    {
        if (pick(0, 40) == 0)
            return 9999;
        // Counts the table's rows to bound the offset.
        const qint64 rows = store::selectNative(db, u"SELECT count(*) FROM %1"_s.arg(table))
                                .front()
                                .value(0)
                                .toLongLong();
        // A random offset within the count.
        const int offset = pick(0, int(rows) - 1);
        // The id at that offset in id order.
        return store::selectNative(
                   db, u"SELECT id FROM %1 ORDER BY id LIMIT 1 OFFSET ?"_s.arg(table), {offset})
            .front()
            .value(0);
    }

    // Of 13 draws: 1 gives null, 1 a fraction below 1 with four decimals such as 0.0001, 2 a whole
    // number from 1 to 900, and 9 a figure with cents up to 999.99.
    QVariant amount()
    {
        // The outcome sets which form the amount takes.
        switch (pick(0, 12)) {
        // One outcome of 13.
        case 0:
            // A null amount.
            return QVariant();
        // One outcome of 13.
        case 1:
            // Four decimals, under 1.
            return pick(1, 9999) / 10000.0;
        // Two outcomes of 13.
        case 2:
        case 3:
            // Whole numbers 1 to 900.
            return pick(1, 900);
        // The other nine outcomes.
        default:
            // Cents, up to 999.99.
            return pick(1, 99999) / 100.0;
        }
    }

    // A day from 1 November 2022 to 15 March 2024; about one in 13 carries a time of 08:00, which
    // must still count on its day.
    QString day()
    {
        // Up to 500 days after 1 November 2022.
        const QString d = QDate(2022, 11, 1).addDays(pick(0, 500)).toString(Qt::ISODate);
        // A time of day on one draw in 13.
        return pick(0, 12) == 0 ? d + u" 08:00:00"_s : d;
    }

    // The condition is pasted into the query; with no match the result is 0.
    QVariant someOf(const QString &categories)
    {
        // Matching category ids, in id order.
        const auto rows = store::selectNative(
            db, u"SELECT id FROM s_fenlei WHERE %1 ORDER BY id"_s.arg(categories));
        // No category matches the condition.
        if (rows.empty())
            return 0;
        // One of them at random.
        return rows[size_t(pick(0, int(rows.size()) - 1))].value(0);
    }

    // A member or account that entries already name comes, or goes again.
    void toggle(const QString &table, const QString &insert)
    {
        // Deletes row 9999 when it is there and inserts it otherwise, so entries already naming
        // 9999 alternately find it and lose it.
        if (store::selectNative(db, u"SELECT count(*) FROM %1 WHERE id = 9999"_s.arg(table))
                .front()
                .value(0)
                .toInt())
            db.exec(u"delete from %1 where id = 9999"_s.arg(table));
        else
            db.exec(insert);
    }

    // Both draws are made on every call, used or not, which keeps the sequence fixed. rare 0 to 2
    // (3 in 151) changes members, accounts or categories; otherwise what 0 to 6 inserts, 7 and 8
    // edit, and 9 deletes an entry.
    void write()
    {
        // Chooses the kind of entry change.
        const int what = pick(0, 9);
        // Chooses a rare change instead.
        const int rare = pick(0, 150);
        // Adds or removes member 9999 and account 9999.
        if (rare == 0) {
            toggle(u"s_user"_s, u"insert into s_user (id, sys_name) values (9999, '远亲')"_s);
            toggle(u"z_zhanghu"_s, u"insert into z_zhanghu (id, z_name) values (9999, '旧卡')"_s);
        } else if (rare == 1) {
            // A category moves under a top category, maybe of the other class.
            db.exec(u"update s_fenlei set f_id=:top where id=:id"_s,
                    {{u"top"_s, someOf(u"f_id = 0"_s)}, {u"id"_s, someOf(u"f_id <> 0"_s)}});
        } else if (rare == 2) {
            // A category goes, its entries stay.
            db.exec(u"delete from s_fenlei where id=:id"_s, {{u"id"_s, someOf(u"f_id <> 0"_s)}});
        } else if (what < 7) {
            // A braced list is evaluated left to right, so the draws for category, amount, member,
            // account and day come in that order on every engine.
            db.exec(u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,s_date) "
                    u"values (:c,:a,:u,:z,:d)"_s,
                    {{u"c"_s, someId(u"s_fenlei"_s)},
                     {u"a"_s, amount()},
                     {u"u"_s, someId(u"s_user"_s)},
                     {u"z"_s, someId(u"z_zhanghu"_s)},
                     {u"d"_s, day()}});
        } else if (what < 9) {
            // Amount and day change; with id 9999 the update may match no row.
            db.exec(u"update s_shouru set s_jine=:a, s_date=:d where id=:id"_s,
                    {{u"a"_s, amount()}, {u"d"_s, day()}, {u"id"_s, someId(u"s_shouru"_s)}});
        } else {
            // With id 9999 the delete may match no row.
            db.exec(u"delete from s_shouru where id=:id"_s, {{u"id"_s, someId(u"s_shouru"_s)}});
        }
    }

    // The journal's and the member report's scratch rows after a refill over the range,
    // by the tuned forms or by the plain statements.
    QStringList journal(const QDate &from, const QDate &to, bool useTuned)
    {
        // Empties the scratch table, then adds income and then expenditure; the sorted read makes
        // row order irrelevant.
        const store::Statement income = sql::journalIncome(from, to);
        // The expenditure statement for the same range.
        const store::Statement spent = sql::journalExpenditure(from, to);
        for (const store::Statement &s :
             {sql::clearJournal(), useTuned ? tuned(income) : plain(income),
              useTuned ? tuned(spent) : plain(spent)})
            db.exec(s);
        // Reads every scratch row, sorted on all three columns.
        return tableRows(db, u"select s_date, s_a, s_b from s_ls order by 1, 2, 3"_s);
    }

    // The same for the member report's scratch table.
    QStringList members(const QDate &from, const QDate &to, bool useTuned)
    {
        // The income statement for the range.
        const store::Statement income = sql::memberIncome(from, to);
        // The expenditure statement for the range.
        const store::Statement spent = sql::memberExpenditure(from, to);
        // Clear, income, expenditure, in that order.
        for (const store::Statement &s :
             {sql::clearMembers(), useTuned ? tuned(income) : plain(income),
              useTuned ? tuned(spent) : plain(spent)})
            db.exec(s);
        // upper(sname) gives 'ann' and 'ANN' the same text on both sides.
        return tableRows(db,
                         u"select sdate, upper(sname), s_s, s_z from s_renls order by 1, 2, "
                         u"3, 4"_s);
    }

    // Declared before db, which binds to temp.db() in the constructor; members are initialised in
    // this order.
    testsupport::TempDatabase temp;
    // The temporary book's connection.
    store::Connection &db;
    // Seeded with 4711 in the constructor.
    std::mt19937 rng;
};

// A named date range, both ends included.
struct Span
{
    // Named in SCOPED_TRACE output.
    const char *name;
    // The first day of the range.
    QDate from;
    // The last day of the range.
    QDate to;
};

// Entries fall between November 2022 and March 2024, so the first range holds all of them but the
// 1999 row of countAsLarge. The others cut months, cross a year end, hold nothing, or run
// backwards.
const Span Spans[] = {
    {"whole history", QDate(2000, 1, 1), QDate(2026, 12, 31)},
    {"whole months", QDate(2023, 1, 1), QDate(2023, 6, 30)},
    {"parts of months", QDate(2023, 1, 15), QDate(2023, 9, 10)},
    {"first to first", QDate(2023, 2, 1), QDate(2023, 4, 1)},
    {"inside one month", QDate(2023, 3, 5), QDate(2023, 3, 20)},
    {"one day", QDate(2023, 3, 31), QDate(2023, 3, 31)},
    {"year end", QDate(2022, 12, 31), QDate(2023, 1, 1)},
    {"nothing booked", QDate(2030, 1, 1), QDate(2030, 12, 31)},
    {"backwards", QDate(2023, 5, 10), QDate(2023, 3, 5)},
};

// The category report reads kept month sums only from a certain size of book: an entry
// with that id and no category makes this one count as large without changing a sum.
void countAsLarge(store::Connection &db, bool large)
{
    // The row has no amount or category and is dated 1999, outside every range; deleting it when
    // absent changes nothing.
    if (large)
        db.exec(u"insert into s_shouru (id, s_date) values (:id, '1999-01-01')"_s,
                {{u"id"_s, sql::KeptCategorySumsFrom}});
    else
        db.exec(u"delete from s_shouru where id = :id"_s, {{u"id"_s, sql::KeptCategorySumsFrom}});
}

// Compares the tuned and plain forms for both book sizes, every range and class, and each top
// category's breakdown.
TEST_P(KeptForms, CategoryTotalsAndBreakdownsGiveThePlainRows)
{
    // Small book first, then large.
    for (const bool large : {false, true}) {
        // Adds or removes the marker row.
        countAsLarge(db, large);
        // Names the book size.
        SCOPED_TRACE(large ? "large book" : "small book");
        // Every range.
        for (const Span &span : Spans) {
            // Both classes.
            for (const store::EntryClass cls :
                 {store::EntryClass::Income, store::EntryClass::Expenditure}) {
                // Names the range.
                SCOPED_TRACE(span.name);
                // The class totals for the range.
                const store::Statement s = sql::categoryTotals(span.from, span.to, cls);
                // The statement must have a native form.
                ASSERT_FALSE(s.native.isEmpty());
                // The plain form's rows are the reference.
                const QStringList expected = rowsOf(db, plain(s), false);
                // The tuned form must give the same rows.
                EXPECT_EQ(rowsOf(db, tuned(s), false), expected);
                // Over the whole history the class must have at least two totals, so the
                // comparison is not of empty lists.
                if (span.from.year() == 2000) {
                    EXPECT_GE(expected.size(), 2);
                }
                // and the breakdown of each of its top categories, within the class
                for (const QVariantList &top : store::selectNative(
                         db, u"SELECT f_name FROM s_fenlei WHERE f_id = 0 AND f_class = ?"_s,
                         {store::letter(cls)})) {
                    // The breakdown of this top category.
                    const store::Statement b
                        = sql::categoryBreakdown(span.from, span.to, top.value(0).toString(), cls);
                    // It must have a native form.
                    ASSERT_FALSE(b.native.isEmpty());
                    // Tuned and plain breakdowns must match.
                    EXPECT_EQ(rowsOf(db, tuned(b), true), rowsOf(db, plain(b), true))
                        << top.value(0).toString().toStdString();
                }
            }
        }
    }
}

// Only a large book's report reads the kept sums: changed behind the report's back,
// they show in its figures, and a small book's figures stay those of its entries.
TEST_P(KeptForms, OnlyALargeBookReadsTheKeptMonthSums)
{
    // The whole-history range.
    const Span &span = Spans[0];
    // The expenditure totals over it.
    const store::Statement totals
        = sql::categoryTotals(span.from, span.to, store::EntryClass::Expenditure);
    // Figures from the entries themselves.
    const QStringList entries = rowsOf(db, plain(totals), false);
    // Changes the kept sums natively, without touching an entry.
    db.execNative(u"UPDATE k_month_category SET units = units + 10000"_s);
    // A small book still gives the entries' figures.
    EXPECT_EQ(rowsOf(db, tuned(totals), false), entries);
    // The marker row makes the book large for the rest of this test.
    countAsLarge(db, true);
    // Now the changed kept sums show.
    EXPECT_NE(rowsOf(db, tuned(totals), false), entries);
}

// Over the whole history the journal must give at least 300 scratch rows.
TEST_P(KeptForms, JournalGivesThePlainRows)
{
    // Every range.
    for (const Span &span : Spans) {
        // Names the range.
        SCOPED_TRACE(span.name);
        // The plain forms give the reference rows.
        const QStringList expected = journal(span.from, span.to, false);
        // The tuned forms must give the same rows.
        EXPECT_EQ(journal(span.from, span.to, true), expected);
        // Over the whole history.
        if (span.from.year() == 2000) {
            EXPECT_GE(expected.size(), 300);
        }
    }
}

// The dashboard's and the income panel's sum of a class over a range, whose tuned form
// the server plans once.
TEST_P(KeptForms, ClassSumsGiveThePlainSum)
{
    // Every range and class.
    for (const Span &span : Spans) {
        // Names the range.
        SCOPED_TRACE(span.name);
        // Both classes.
        for (const store::EntryClass cls :
             {store::EntryClass::Income, store::EntryClass::Expenditure}) {
            // The class's sum over the range.
            const store::Statement s = store::statements::classSum(cls, span.from, span.to);
            // It must have a native form.
            ASSERT_FALSE(s.native.isEmpty());
            // The plain form's rows.
            const QStringList expected = rowsOf(db, plain(s), false);
            // The tuned form must give the same sum.
            EXPECT_EQ(rowsOf(db, tuned(s), false), expected);
        }
    }
}

// Over the whole history at least ten member rows.
TEST_P(KeptForms, MemberSumsGiveThePlainRows)
{
    // Every range.
    for (const Span &span : Spans) {
        // Names the range.
        SCOPED_TRACE(span.name);
        // The plain forms' rows.
        const QStringList expected = members(span.from, span.to, false);
        // The tuned forms must give the same rows.
        EXPECT_EQ(members(span.from, span.to, true), expected);
        // Over the whole history.
        if (span.from.year() == 2000) {
            EXPECT_GE(expected.size(), 10);
        }
    }
}

// Changes after which the reports count entries elsewhere or not at all, one after
// the other on the same book.
struct Change
{
    // Named in SCOPED_TRACE output.
    const char *what;
    // Run natively, as written.
    const char *sql;
};

// Applied in this order on the same book, so each change also meets those before it.
const Change Changes[] = {
    {"a category with entries moves under a top category of the other class",
     "UPDATE s_fenlei SET f_id = (SELECT min(id) FROM s_fenlei WHERE f_id = 0 AND f_class = "
     "'S') WHERE id = (SELECT min(f_fenleiid) FROM s_shouru WHERE f_fenleiid IN (SELECT c.id "
     "FROM s_fenlei AS c JOIN s_fenlei AS p ON p.id = c.f_id WHERE p.f_class = 'Z'))"},
    {"a top category changes class",
     "UPDATE s_fenlei SET f_class = 'S' WHERE id = (SELECT min(p.id) FROM s_fenlei AS p WHERE "
     "p.f_id = 0 AND p.f_class = 'Z' AND EXISTS (SELECT 1 FROM s_fenlei AS c WHERE c.f_id = "
     "p.id))"},
    {"a category with entries goes",
     "DELETE FROM s_fenlei WHERE id = (SELECT max(f_fenleiid) FROM s_shouru WHERE f_fenleiid IN "
     "(SELECT id FROM s_fenlei WHERE f_id <> 0))"},
    {"a top category with entries below goes",
     "DELETE FROM s_fenlei WHERE id = (SELECT max(f_id) FROM s_fenlei WHERE id IN (SELECT "
     "f_fenleiid FROM s_shouru))"},
    {"an account that entries name goes",
     "DELETE FROM z_zhanghu WHERE id = (SELECT min(s_zhanghuid) FROM s_shouru WHERE s_zhanghuid "
     "IN (SELECT id FROM z_zhanghu))"},
    {"a member that entries name goes",
     "DELETE FROM s_user WHERE id = (SELECT max(s_userid) FROM s_shouru WHERE s_userid IN "
     "(SELECT id FROM s_user))"},
};

// After each change the tuned and plain forms must still agree for the journal, the members and
// the category totals.
TEST_P(KeptForms, ReportsFollowTheCategoriesMembersAndAccounts)
{
    // Every change, in turn.
    for (const Change &change : Changes) {
        // Names the change.
        SCOPED_TRACE(change.what);
        // Each change must hit exactly one row.
        ASSERT_EQ(store::execNative(db, QString::fromUtf8(change.sql), {}), 1);
        // The whole history and the range with parts of months.
        for (const Span &span : {Spans[0], Spans[2]}) {
            // Names the range.
            SCOPED_TRACE(span.name);
            // Journal rows.
            EXPECT_EQ(journal(span.from, span.to, true), journal(span.from, span.to, false));
            // Member rows.
            EXPECT_EQ(members(span.from, span.to, true), members(span.from, span.to, false));
            // Both book sizes.
            for (const bool large : {false, true}) {
                // Adds or removes the marker row.
                countAsLarge(db, large);
                // Both classes.
                for (const store::EntryClass cls :
                     {store::EntryClass::Income, store::EntryClass::Expenditure}) {
                    // The class totals.
                    const store::Statement s = sql::categoryTotals(span.from, span.to, cls);
                    // Tuned and plain must match.
                    EXPECT_EQ(rowsOf(db, tuned(s), true), rowsOf(db, plain(s), true)) << large;
                }
            }
            // Every change starts on a small book.
            countAsLarge(db, false);
        }
    }
}

// Both rankings have five rows on the random book, and the tuned and plain forms must agree.
TEST_P(KeptForms, DesktopRankingsGiveThePlainRows)
{
    // Expenditure ranking, then income ranking.
    for (const store::Statement &s :
         {reports::desktop_sql::topExpenditure(), reports::desktop_sql::topIncome()}) {
        // Each must have a native form.
        ASSERT_FALSE(s.native.isEmpty());
        // The plain form's rows.
        const QStringList expected = rowsOf(db, plain(s), false);
        // The tuned form must give the same rows.
        EXPECT_EQ(rowsOf(db, tuned(s), false), expected);
        // Five rows each.
        EXPECT_EQ(expected.size(), 5);
    }
}

// Each test runs on the file and on a server book.
INSTANTIATE_TEST_SUITE_P(Engines, KeptForms, ::testing::Values(Engine::File, Engine::Server),
                         [](const auto &param) {
                             // Names each test by its engine.
                             return std::string(testsupport::engineName(param.param));
                         });

} // namespace
