/*
 * Tests the text formats and the amount parser in widgets::formats. money shows a yuan sign, drops
 * the leading zero before the point, rounds to two places half away from zero, and gives empty
 * text for non-numbers. currency keeps the zero. general gives up to fifteen significant digits
 * and switches to E notation at large and small magnitudes. Dates and times use fixed year-first
 * patterns. parseAmount turns typed text into Money units.
 */
#include "widgets/formats.h"

#include <gtest/gtest.h>

using store::Money;
namespace formats = widgets::formats;

namespace {

Money units(std::int64_t u)
{
    // A yuan is 10000 units, as the cases show: 31416 units prints as 3.1416, and "0.0001" parses
    // to 1.
    return Money::fromUnits(u);
}

TEST(MoneyFormat, FollowsYuanPattern)
{
    const struct
    {
        QVariant value;
        const char16_t *shown;
    } cases[] = {
        {512.5, u"￥512.50"},
        {0.5, u"￥.50"},
        {0.0, u"￥.00"},
        {QVariant::fromValue(units(0)), u"￥.00"},
        {1234567.891, u"￥1234567.89"}, // no grouping
        {0.005, u"￥.01"},              // half away from zero
        {-0.005, u"-￥.01"},
        {0.0049, u"￥.00"},
        {2.675, u"￥2.68"}, // the nearest double is below 2.675; the amount is not
        {-12.5, u"-￥12.50"},
        {-0.5, u"-￥.50"},
        {-0.004, u"￥.00"}, // no "-" on a value that shows as zero
        {qlonglong(7), u"￥7.00"},
        {QVariant::fromValue(units(-1234567)), u"-￥123.46"},
        {QVariant(), u""},
        {QStringLiteral("abc"), u""},
    };
    // A failure prints the input value, since the expected text alone does not identify the case.
    for (const auto &c : cases)
        EXPECT_EQ(formats::money(c.value), QString::fromUtf16(c.shown))
            << c.value.toString().toStdString();
}

TEST(MoneyFormat, CurrencyKeepsLeadingZero)
{
    EXPECT_EQ(formats::currency(QVariant(0.5)), QStringLiteral("￥0.50"));
    EXPECT_EQ(formats::currency(QVariant(-3.2)), QStringLiteral("-￥3.20"));
    EXPECT_EQ(formats::currency(QVariant(12.0)), QStringLiteral("￥12.00"));
}

// Fifteen significant digits turn 1/3 into 0.333333333333333 and 99.99999999999999 into 100. 1e15
// already needs E notation, and 0.000001 becomes 1E-6 while 0.00001 stays plain.
TEST(GeneralFormat, FifteenDigitsNoTrailingZeros)
{
    const struct
    {
        double value;
        const char *shown;
    } cases[] = {
        {12.0, "12"},
        {0.5, "0.5"},
        {-3.25, "-3.25"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {-2.0 / 3.0, "-0.666666666666667"},
        {100.0, "100"},
        {1234567.0, "1234567"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {-2.5e20, "-2.5E20"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {1.5e-7, "1.5E-7"},
        {-0.0, "0"},
        {99.99999999999999, "100"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formats::general(c.value), QString::fromLatin1(c.shown)) << c.shown;
}

TEST(GeneralFormat, VariantsByType)
{
    // Money shows all four of its decimal places when they are non-zero, unlike money(), which
    // rounds to two.
    EXPECT_EQ(formats::general(QVariant::fromValue(units(31416))), QStringLiteral("3.1416"));
    EXPECT_EQ(formats::general(QVariant(qlonglong(-42))), QStringLiteral("-42"));
    EXPECT_EQ(formats::general(QVariant(QDate(2012, 1, 1))), QStringLiteral("2012-01-01"));
    EXPECT_EQ(formats::general(QVariant()), QString());
}

TEST(DateFormats, FixedPatterns)
{
    EXPECT_EQ(formats::date(QDate(2012, 3, 4)), QStringLiteral("2012-03-04"));
    EXPECT_EQ(formats::time(QTime(8, 5, 9)), QStringLiteral("08:05:09"));
    EXPECT_EQ(formats::dateTime(QDateTime(QDate(2012, 3, 4), QTime(23, 0, 1))),
              QStringLiteral("2012-03-04 23:00:01"));
    EXPECT_EQ(formats::date(QDate()), QString());
    EXPECT_EQ(formats::parseDate(QStringLiteral("2012-03-04 10:00:00")), QDate(2012, 3, 4));
    // Only the year-first form parses; a day/month/year string gives an invalid date.
    EXPECT_FALSE(formats::parseDate(QStringLiteral("04/03/2012")).isValid());
}

// Accepted input: full-width digits, point and minus, either yuan sign, spaces around the text,
// and at most four decimals. Rejected: grouping commas, exponents, a trailing unit, a doubled sign
// and a space after the minus.
TEST(ParseAmount, AcceptsWhatUsersType)
{
    const struct
    {
        const char16_t *typed;
        std::optional<std::int64_t> units;
    } cases[] = {
        {u"12", 120000},
        {u" 12.5 ", 125000},
        {u".5", 5000},
        {u"￥512.50", 5125000},
        {u"¥3", 30000},
        {u"１２．５", 125000},
        {u"-3", -30000},
        {u"－３", -30000},
        {u"-￥2.1", -21000},
        {u"0.0001", 1},
        {u"1.23450", 12345},
        {u"", std::nullopt},
        {u"   ", std::nullopt},
        {u"abc", std::nullopt},
        {u"1,000", std::nullopt},
        {u"1.23456", std::nullopt},
        {u"1e3", std::nullopt},
        {u"--1", std::nullopt},
        {u"- 1", std::nullopt},
        {u"￥", std::nullopt},
        {u"12元", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto parsed = formats::parseAmount(QString::fromUtf16(c.typed));
        // ASSERT stops the test on a mismatch, so *c.units below is read only when both sides hold
        // a value.
        ASSERT_EQ(parsed.has_value(), c.units.has_value())
            << QString::fromUtf16(c.typed).toStdString();
        if (parsed) {
            EXPECT_EQ(parsed->units(), *c.units) << QString::fromUtf16(c.typed).toStdString();
        }
    }
}

} // namespace
