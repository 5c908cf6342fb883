// The transaction object and the figures that several pages show.
#include "store/figures.h"
#include "store/native_statement.h"
#include "store/query.h"
#include "store/store_error.h"
#include "store/transaction.h"
#include "temp_database.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

using store::Money;
using store::Transaction;

namespace {

class TransactionTest : public ::testing::Test
{
protected:
    TransactionTest() : db(t.db()) { }

    void note(const char *text)
    {
        db.exec(QStringLiteral("insert into notebook (n_date,n_info) values ('2026-12-01',:t)"),
                {{QStringLiteral("t"), QString::fromUtf8(text)}});
    }

    // What the file holds, also after it was opened again.
    QStringList notes()
    {
        store::Query q(t.db());
        q.setSql(QStringLiteral("select n_info from notebook order by id"));
        q.open();
        QStringList out;
        for (int row = 0; row < q.recordCount(); ++row)
            out << q.value(row, 0).toString();
        return out;
    }

    testsupport::TempDatabase t;
    store::Connection &db;
};

TEST_F(TransactionTest, CommitKeepsTheWork)
{
    {
        Transaction transaction(db);
        EXPECT_FALSE(transaction.isNested());
        EXPECT_TRUE(db.inTransaction());
        note("a");
        note("b");
        transaction.commit();
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(notes(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(TransactionTest, LeavingTheScopeWithoutCommitUndoesTheWork)
{
    note("kept");
    try {
        Transaction transaction(db);
        note("lost");
        throw std::runtime_error("midway");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(db.inTransaction());
    { // an early return is the same
        Transaction transaction(db);
        note("lost too");
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(notes(), QStringList {QStringLiteral("kept")});
}

TEST_F(TransactionTest, RollbackUndoesAtOnce)
{
    Transaction transaction(db);
    note("lost");
    transaction.rollback();
    EXPECT_FALSE(db.inTransaction());
    EXPECT_TRUE(notes().isEmpty());
    note("after");        // outside any transaction: stays
    transaction.commit(); // nothing left to commit
    EXPECT_EQ(notes(), QStringList {QStringLiteral("after")});
}

// A failed inner part undoes only itself; the outer work goes on and commits.
TEST_F(TransactionTest, NestedSavepointUndoesOnlyItself)
{
    {
        Transaction outer(db);
        note("outer before");
        try {
            Transaction inner(db);
            EXPECT_TRUE(inner.isNested());
            note("inner");
            db.exec(QStringLiteral("insert into no_such_table values (1)"));
            inner.commit();
        } catch (const store::StoreError &) {
        }
        EXPECT_TRUE(db.inTransaction());
        {
            Transaction inner(db);
            note("inner kept");
            inner.commit();
        }
        note("outer after");
        outer.commit();
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(notes(),
              QStringList({QStringLiteral("outer before"), QStringLiteral("inner kept"),
                           QStringLiteral("outer after")}));
}

// A committed savepoint still goes when the outer transaction is undone.
TEST_F(TransactionTest, OuterRollbackTakesCommittedInnerWorkWithIt)
{
    {
        Transaction outer(db);
        {
            Transaction inner(db);
            note("inner");
            inner.commit();
        }
        note("outer");
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_TRUE(notes().isEmpty());
}

// Another reader of the file (a second window of a tool, a backup reading it) keeps
// the commit from landing: the refused save is undone and leaves no transaction open,
// so the next save is a transaction of its own and lands in the file.
TEST_F(TransactionTest, CommitRefusedByAnotherReaderLeavesNoOpenTransaction)
{
    const QString password = QString::fromLatin1(testsupport::TempDatabase::Password);
    {
        auto reader = store::Connection::open(t.path(), password);
        store::NativeStatement reading(*reader, QStringLiteral("select f_name from s_fenlei"));
        ASSERT_TRUE(reading.step()); // holds the file for reading until it is done

        Transaction transaction(db);
        note("refused");
        EXPECT_THROW(transaction.commit(), store::StoreError);
        EXPECT_FALSE(db.inTransaction());
        EXPECT_TRUE(notes().isEmpty());
    }
    {
        Transaction transaction(db);
        EXPECT_FALSE(transaction.isNested());
        note("saved later");
        transaction.commit();
    }
    EXPECT_FALSE(db.inTransaction());
    t.reopen(); // the fixture's connection is gone from here on
    EXPECT_EQ(notes(), QStringList {QStringLiteral("saved later")});
}

// ---- figures -----------------------------------------------------------------------

class Figures : public ::testing::Test
{
protected:
    Figures() : db(t.db()) { }

    // Category ids of the starter tree: 1 食品酒水 (2 早午晚餐, 3 烟酒茶), 6 居家物业 (7 日常用品),
    // 12 行车交通 (13 公共交通), 48 职业收入 (49 工资).
    void entry(int category, const char *amount, const QDate &day, const char *cls = "Z")
    {
        db.exec(QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,"
                               "s_date,f_class) values (:c,:a,1,1,:d,:k)"),
                {{QStringLiteral("c"), category},
                 {QStringLiteral("a"), Money::parse(QString::fromLatin1(amount))->toDouble()},
                 {QStringLiteral("d"), day},
                 {QStringLiteral("k"), QString::fromLatin1(cls)}});
    }

    static std::string text(const Money &m) { return m.toPlainString().toStdString(); }

    testsupport::TempDatabase t;
    store::Connection &db;
};

TEST_F(Figures, SumsOfNothingAreZero)
{
    using namespace store::figures;
    const QDate day(2026, 3, 15);
    EXPECT_EQ(text(classSum(db, store::EntryClass::Expenditure, day, day)), "0");
    EXPECT_EQ(text(monthSum(db, store::EntryClass::Income, day)), "0");
    EXPECT_EQ(text(budgetOf(db, 1)), "0");    // a budget row of 0
    EXPECT_EQ(text(budgetOf(db, 9999)), "0"); // no budget row
    EXPECT_EQ(text(spendingOf(db, 1, day, day)), "0");
    EXPECT_TRUE(budgetComparison(db, 2026, 3).isEmpty());

    db.exec(QStringLiteral("delete from z_zhanghu"));
    const AccountSums sums = accountSums(db);
    EXPECT_EQ(text(sums.balance), "0");
    EXPECT_EQ(text(sums.lent), "0");
    EXPECT_EQ(text(sums.borrowed), "0");
}

TEST_F(Figures, MonthSumHoldsItsFirstAndLastDay)
{
    using store::figures::monthSum;
    entry(2, "1000", QDate(2024, 1, 31));
    entry(2, "0.01", QDate(2024, 2, 1));
    entry(3, "20.5", QDate(2024, 2, 14));
    entry(13, "300", QDate(2024, 2, 29)); // a leap day ends the month
    entry(2, "5000", QDate(2024, 3, 1));
    entry(49, "7", QDate(2024, 2, 29), "S");
    entry(49, "8", QDate(2023, 12, 31), "S");
    entry(49, "9", QDate(2024, 1, 1), "S");

    const struct
    {
        const char *cls;
        QDate day;
        const char *sum;
    } cases[] = {
        {"Z", {2024, 2, 1}, "320.51"}, {"Z", {2024, 2, 29}, "320.51"}, {"Z", {2024, 1, 15}, "1000"},
        {"Z", {2024, 3, 31}, "5000"},  {"S", {2024, 2, 10}, "7"},      {"S", {2024, 1, 31}, "9"},
        {"S", {2023, 12, 1}, "8"},     {"Z", {2023, 2, 1}, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            text(monthSum(db, store::entryClassFromLetter(QString::fromLatin1(c.cls)), c.day)),
            c.sum)
            << c.cls << ' ' << c.day.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(text(store::figures::spendingOf(db, 1, QDate(2024, 2, 1), QDate(2024, 2, 29))),
              "20.51");
}

TEST_F(Figures, AccountSumsAddEveryAccount)
{
    db.exec(QStringLiteral("update z_zhanghu set z_yue=0.1, z_jiechu=0.05, z_jieru=0.15"));
    db.exec(QStringLiteral("update z_zhanghu set z_yue=null where id=3"));
    const store::figures::AccountSums sums = store::figures::accountSums(db);
    EXPECT_EQ(text(sums.balance), "0.2");
    EXPECT_EQ(text(sums.lent), "0.15");
    EXPECT_EQ(text(sums.borrowed), "0.45");
}

// Only top categories with a budget row and spending in the month are listed.
TEST_F(Figures, BudgetComparisonListsBudgetedTopsWithSpending)
{
    db.exec(QStringLiteral("update s_yushuan set y_money=500, y_x='伙食' where f_id=1"));
    db.exec(QStringLiteral("update s_yushuan set y_money=80 where f_id=6"));
    db.exec(QStringLiteral("delete from s_yushuan where f_id=12"));
    entry(2, "25.5", QDate(2012, 3, 1));
    entry(3, "10.1", QDate(2012, 3, 31));
    entry(2, "99", QDate(2012, 4, 1));         // another month
    entry(7, "60", QDate(2012, 2, 29));        // 居家物业: a budget, no spending in March
    entry(13, "100.7", QDate(2012, 3, 5));     // 行车交通: spending, no budget row
    entry(49, "5000", QDate(2012, 3, 5), "S"); // income has no budget

    const QVector<store::figures::BudgetLine> lines = store::figures::budgetComparison(db, 2012, 3);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].name, QStringLiteral("食品酒水"));
    EXPECT_EQ(text(lines[0].spent), "35.6");
    EXPECT_EQ(text(lines[0].budget), "500");
    EXPECT_EQ(lines[0].remark, QStringLiteral("伙食"));

    // A budget of 0 is still a budget row.
    entry(18, "50", QDate(2012, 3, 10)); // 交流通讯
    EXPECT_EQ(store::figures::budgetComparison(db, 2012, 3).size(), 2);
}

} // namespace
