// Amounts at and beyond the end of Money's range: printed whole, added with a check,
// read from the store as an error instead of a wrapped figure.
#include "store/figures.h"
#include "store/money.h"
#include "store/query.h"
#include "temp_database.h"

#include <QDate>
#include <gtest/gtest.h>
#include <limits>

using store::Money;
using store::MoneyOverflow;

namespace {

constexpr qint64 MaxUnits = std::numeric_limits<qint64>::max();
constexpr qint64 MinUnits = std::numeric_limits<qint64>::min();
constexpr qint64 Bound = Money::BoundYuan * Money::Scale;

TEST(MoneyLimits, ExtremesPrintWhole)
{
    struct Case
    {
        qint64 units;
        int decimals;
        const char *fixed;
    };
    const Case cases[] = {
        {MaxUnits, 4, "922337203685477.5807"},      {MaxUnits, 2, "922337203685477.58"},
        {MaxUnits, 0, "922337203685478"},           {MinUnits, 4, "-922337203685477.5808"},
        {MinUnits, 2, "-922337203685477.58"},       {MinUnits, 0, "-922337203685478"},
        {MinUnits + 1, 4, "-922337203685477.5807"}, {Bound, 2, "1000000000000.00"},
        {-Bound, 2, "-1000000000000.00"},
    };
    for (const Case &c : cases) {
        const Money m = Money::fromUnits(c.units);
        EXPECT_EQ(m.toFixed(c.decimals), QString::fromLatin1(c.fixed)) << c.units;
    }
    EXPECT_EQ(Money::fromUnits(MinUnits).toPlainString(), QStringLiteral("-922337203685477.5808"));
    EXPECT_EQ(Money::fromUnits(MaxUnits).toPlainString(), QStringLiteral("922337203685477.5807"));
}

// A sum either fits and is exact, or throws; it never wraps to the other sign.
TEST(MoneyLimits, ArithmeticThrowsInsteadOfWrapping)
{
    const Money max = Money::fromUnits(MaxUnits);
    const Money min = Money::fromUnits(MinUnits);
    const Money unit = Money::fromUnits(1);
    EXPECT_THROW(max + unit, MoneyOverflow);
    EXPECT_THROW(min - unit, MoneyOverflow);
    EXPECT_THROW(min + (-unit), MoneyOverflow);
    EXPECT_THROW(-min, MoneyOverflow);
    EXPECT_THROW(max - min, MoneyOverflow);
    EXPECT_EQ((max + min).units(), -1);
    EXPECT_EQ((-max).units(), MinUnits + 1);
    Money total = max;
    EXPECT_THROW(total += unit, MoneyOverflow);
    EXPECT_EQ(total, max); // a refused addition leaves the total as it was
    EXPECT_THROW(total -= -unit, MoneyOverflow);

    // 922 amounts of the largest a user may type fit; the 923rd does not.
    Money sum;
    const Money bound = Money::fromUnits(Bound);
    for (int i = 0; i < 922; ++i)
        sum += bound;
    EXPECT_EQ(sum.toFixed(2), QStringLiteral("922000000000000.00"));
    EXPECT_THROW(sum += bound, MoneyOverflow);
    EXPECT_EQ((sum - bound - bound).toFixed(0), QStringLiteral("920000000000000"));
}

// Values as the store hands them over: numbers within the range read exact, numbers
// beyond it read as "no amount" where a view paints (fromVariant) and as an error
// where a figure is needed (fromSum).
TEST(MoneyLimits, ValuesBeyondTheRangeAreRefused)
{
    struct Case
    {
        const char *what;
        QVariant value;
        bool beyond;
        qint64 units; // when it reads as an amount
    };
    const Case cases[] = {
        {"largest whole yuan", QVariant(qint64(922337203685477)), false, 9223372036854770000},
        {"one yuan more", QVariant(qint64(922337203685478)), true, 0},
        {"most negative whole yuan", QVariant(qint64(-922337203685477)), false,
         -9223372036854770000},
        {"one yuan less", QVariant(qint64(-922337203685478)), true, 0},
        // The import's case: 11 rows of 92233720368547 summed by the engine.
        {"eleven large rows", QVariant(qint64(11) * 92233720368547), true, 0},
        {"largest 64-bit integer", QVariant(MaxUnits), true, 0},
        {"unsigned", QVariant(std::numeric_limits<quint64>::max()), true, 0},
        {"unsigned within", QVariant(quint64(12)), false, 120000},
        {"real near the end", QVariant(9.2e14), false, 9200000000000000000},
        {"real beyond", QVariant(1e15), true, 0},
        {"real far beyond", QVariant(-1e300), true, 0},
        {"infinity", QVariant(std::numeric_limits<double>::infinity()), true, 0},
        {"text within", QVariant(QStringLiteral("1000000000000")), false, Bound},
        {"text beyond", QVariant(QStringLiteral("-9223372036854775808")), true, 0},
        {"money", QVariant::fromValue(Money::fromUnits(MinUnits)), false, MinUnits},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Money::isBeyondRange(c.value), c.beyond);
        const auto read = Money::fromVariant(c.value);
        EXPECT_EQ(read.has_value(), !c.beyond);
        if (c.beyond) {
            EXPECT_THROW(Money::fromSum(c.value), MoneyOverflow);
        } else {
            EXPECT_EQ(read->units(), c.units);
            EXPECT_EQ(Money::fromSum(c.value).units(), c.units);
        }
    }
    // Nothing to add up is 0, as is what is not a number at all.
    for (const QVariant &nothing : {QVariant(), QVariant(QStringLiteral("abc")),
                                    QVariant(std::numeric_limits<double>::quiet_NaN())}) {
        EXPECT_FALSE(Money::isBeyondRange(nothing));
        EXPECT_FALSE(Money::fromVariant(nothing).has_value());
        EXPECT_EQ(Money::fromSum(nothing), Money());
    }
    EXPECT_THROW(Money::fromDouble(1e15), MoneyOverflow);
    EXPECT_THROW(Money::fromDouble(std::numeric_limits<double>::quiet_NaN()), MoneyOverflow);
    EXPECT_EQ(Money::fromDouble(-9.2e14).units(), -9200000000000000000);
    EXPECT_FALSE(Money::parse(QStringLiteral("922337203685478")).has_value());
}

// A starter book with a few rows entered by hand, beyond what the program itself
// accepts: every figure is right or refused, never wrapped.
class HugeRows : public ::testing::Test
{
protected:
    HugeRows() : db(t.db()) { }

    // An expenditure (买菜) or an income (工资) of `amount` on 3 May 2024.
    void entry(const QVariant &amount, bool income = false)
    {
        store::Query q(db);
        q.setSql(QStringLiteral("select id from s_fenlei where f_name=:n"));
        q.setParameter(QStringLiteral("n"),
                       income ? QStringLiteral("工资") : QStringLiteral("买菜"));
        q.open();
        ASSERT_FALSE(q.isEmpty());
        db.exec(QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,"
                               "s_date) values (:c,:a,1,1,:d)"),
                {{QStringLiteral("c"), q.field(0).asInteger()},
                 {QStringLiteral("a"), amount},
                 {QStringLiteral("d"), QDate(2024, 5, 3)}});
    }

    store::Money spent()
    {
        return store::figures::monthSum(db, store::EntryClass::Expenditure, QDate(2024, 5, 15));
    }

    testsupport::TempDatabase t;
    store::Connection &db;
};

TEST_F(HugeRows, SumsWithinTheRangeAreExact)
{
    // Whole numbers and a real with decimals, near the end of the range.
    entry(QVariant(qint64(400'000'000'000'000)));
    entry(QVariant(qint64(400'000'000'000'000)));
    entry(QVariant(0.25));
    EXPECT_EQ(spent().toFixed(2), QStringLiteral("800000000000000.25"));
}

TEST_F(HugeRows, SumsBeyondTheRangeAreRefused)
{
    struct Case
    {
        const char *what;
        QVariantList amounts;
    };
    const Case cases[] = {
        {"eleven rows the import once took",
         QVariantList(11, QVariant(qint64(92'233'720'368'547)))},
        {"two rows crossing the end",
         {QVariant(qint64(500'000'000'000'000)), QVariant(qint64(500'000'000'000'000))}},
        {"a real row beyond", {QVariant(2.5e15)}},
        {"rows of the largest integer", {QVariant(MaxUnits), QVariant(MaxUnits)}},
        {"negative rows", {QVariant(qint64(-600'000'000'000'000)), QVariant(-6e14)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(QStringLiteral("delete from s_shouru"));
        for (const QVariant &amount : c.amounts)
            entry(amount);
        EXPECT_THROW(spent(), MoneyOverflow);
        try {
            spent();
        } catch (const store::StoreError &e) {
            EXPECT_EQ(e.message(), MoneyOverflow::text());
        }
        // The other class is not touched by them.
        EXPECT_EQ(store::figures::monthSum(db, store::EntryClass::Income, QDate(2024, 5, 15)),
                  Money());
    }
}

TEST_F(HugeRows, AccountSumsBeyondTheRangeAreRefused)
{
    db.exec(QStringLiteral("update z_zhanghu set z_yue=:a"),
            {{QStringLiteral("a"), QVariant(qint64(600'000'000'000'000))}});
    db.exec(QStringLiteral("insert into z_zhanghu (z_name,z_qcje,z_yue) values ('大额',0,:a)"),
            {{QStringLiteral("a"), QVariant(qint64(600'000'000'000'000))}});
    EXPECT_THROW(store::figures::accountSums(db), MoneyOverflow);
}

} // namespace

namespace {

// One stored amount beyond what Money holds, read row by row: it stays the stored
// number (never a wrapped amount), and reading it as money refuses it.
TEST_F(HugeRows, ARowBeyondTheRangeIsNotWrappedWhenRead)
{
    const QVariant stored[] = {QVariant(qint64(1'000'000'000'000'000)), QVariant(2.5e15)};
    for (const QVariant &amount : stored) {
        SCOPED_TRACE(amount.toString().toStdString());
        db.exec(QStringLiteral("delete from s_shouru"));
        entry(amount);
        store::Query q(db);
        q.setSql(QStringLiteral("select s_jine from s_shouru"));
        q.open();
        ASSERT_FALSE(q.isEmpty());
        const QVariant read = q.field(0).value();
        EXPECT_NE(read.typeId(), qMetaTypeId<Money>());
        EXPECT_DOUBLE_EQ(read.toDouble(), amount.toDouble());
        EXPECT_THROW(Money::fromSum(read), MoneyOverflow);
    }
}

} // namespace
