// Exact money: parsing, rounding and printing.
#include "store/money.h"

#include <gtest/gtest.h>

using store::Money;

namespace {

TEST(Money, ParsesPlainDecimals)
{
    struct Case
    {
        const char *text;
        bool ok;
        qint64 units;
    };
    const Case cases[] = {
        {"12", true, 120000}, {"-3.5", true, -35000},   {".50", true, 5000},
        {"0.0001", true, 1},  {"1.23450", true, 12345}, {" 7 ", true, 70000},
        {"+2", true, 20000},  {"0.00001", false, 0},    {"1.23456", false, 0},
        {"", false, 0},       {".", false, 0},          {"1e3", false, 0},
        {"12a", false, 0},    {"1.2.3", false, 0},      {"-", false, 0},
        {"１２", false, 0},
    };
    for (const Case &c : cases) {
        const auto m = Money::parse(QString::fromUtf8(c.text));
        ASSERT_EQ(m.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(m->units(), c.units) << c.text;
        }
    }
}

TEST(Money, RoundsHalfAwayFromZero)
{
    EXPECT_EQ(Money::fromDouble(0.00005).units(), 1);
    EXPECT_EQ(Money::fromDouble(-0.00005).units(), -1);
    EXPECT_EQ(Money::fromUnits(125).toFixed(2), QStringLiteral("0.01"));
    EXPECT_EQ(Money::fromUnits(-125).toFixed(2), QStringLiteral("-0.01"));
    EXPECT_EQ(Money::fromUnits(5125000).toFixed(2), QStringLiteral("512.50"));
    EXPECT_EQ(Money::fromUnits(-49).toFixed(2), QStringLiteral("0.00"));
    // Exactly half a cent: truncation or rounding to even would give another answer.
    const struct
    {
        qint64 units;
        const char *fixed;
    } halves[] = {{50, "0.01"}, {-50, "-0.01"}, {150, "0.02"}, {250, "0.03"}, {-250, "-0.03"}};
    for (const auto &h : halves)
        EXPECT_EQ(Money::fromUnits(h.units).toFixed(2), QString::fromLatin1(h.fixed)) << h.units;
}

TEST(Money, PrintsWithoutTrailingZeros)
{
    EXPECT_EQ(Money::fromUnits(120000).toPlainString(), QStringLiteral("12"));
    EXPECT_EQ(Money::fromUnits(5000).toPlainString(), QStringLiteral("0.5"));
    EXPECT_EQ(Money::fromUnits(-31416).toPlainString(), QStringLiteral("-3.1416"));
    EXPECT_EQ(Money::fromUnits(0).toPlainString(), QStringLiteral("0"));
}

// A sum of doubles drifts; a sum of Money does not.
TEST(Money, SumsExactly)
{
    Money total;
    for (int i = 0; i < 100000; ++i)
        total += Money::fromDouble(0.1);
    EXPECT_EQ(total.toPlainString(), QStringLiteral("10000"));
    EXPECT_EQ(Money::fromVariant(QVariant(0.1 + 0.2))->toPlainString(), QStringLiteral("0.3"));
    EXPECT_FALSE(Money::fromVariant(QVariant()).has_value());
    EXPECT_FALSE(Money::fromVariant(QStringLiteral("abc")).has_value());
}

// An amount typed into a grid is kept as Money in its row; whoever reads the cell
// as a number or a text gets the amount, not 0 or an empty text.
TEST(Money, HeldInAVariantReadsAsNumberAndText)
{
    const QVariant cell = QVariant::fromValue(*Money::parse(QStringLiteral("1234.5678")));
    EXPECT_DOUBLE_EQ(cell.toDouble(), 1234.5678);
    EXPECT_EQ(cell.toString(), QStringLiteral("1234.5678"));
    EXPECT_EQ(Money::fromVariant(cell)->units(), 12345678);
}

} // namespace
