#pragma once

#include "store_error.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace store {

// An amount or a sum beyond what Money holds (about 922 万亿 yuan either way). Only
// a file edited by hand or a very old one holds such amounts; a figure built from them
// is refused with this error rather than shown wrapped round to another number.
class MoneyOverflow final : public StoreError
{
public:
    MoneyOverflow();
    static QString text();
};

// An amount of money exact to 1/10 000 of the currency unit, held as a scaled
// integer so that sums and differences never drift. Conversions from floating
// point round half away from zero.
//
// Arithmetic is checked: a sum or difference that does not fit throws MoneyOverflow.
// Saturating instead would show a figure that is wrong without a word; an error
// reaches the user through the handler that asked for the figure.
class Money
{
public:
    static constexpr std::int64_t Scale = 10000;
    // The largest amount the program takes from outside (typed, or read from a bill),
    // either sign: one trillion yuan. Every amount up to it is kept exactly through the
    // store and back, and sums of many stay far from the integer's end.
    static constexpr std::int64_t BoundYuan = 1'000'000'000'000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units) { return Money(units); }
    // Throws MoneyOverflow for a value Money cannot hold (or not a number at all).
    static Money fromDouble(double value);
    // Parses a plain decimal ("12", "-3.5", ".50", "1e3" refused). Empty optional when
    // the text is not a number, is too large, or has more than four decimals that are
    // not zero.
    static std::optional<Money> parse(const QString &text);
    // Any numeric QVariant or numeric text; empty optional for NULL, non-numbers and
    // numbers too large for Money. Never throws, so views may call it while painting.
    static std::optional<Money> fromVariant(const QVariant &value);
    // A number (or numeric text) that fromVariant refuses only for its size.
    static bool isBeyondRange(const QVariant &value);
    // A sum as the store returns it: NULL (the sum of nothing) and non-numbers read 0;
    // a number too large for Money throws MoneyOverflow instead of reading as 0.
    static Money fromSum(const QVariant &value);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(Scale); }
    // Up to four decimals, no trailing zeros, no grouping: "12", "-0.5", "3.1416".
    QString toPlainString() const;
    // Fixed decimals (0..4), rounded half away from zero, no grouping.
    QString toFixed(int decimals) const;

    Money operator+(Money o) const
    {
        std::int64_t sum = 0;
        if (__builtin_add_overflow(m_units, o.m_units, &sum))
            overflow();
        return Money(sum);
    }
    Money operator-(Money o) const
    {
        std::int64_t difference = 0;
        if (__builtin_sub_overflow(m_units, o.m_units, &difference))
            overflow();
        return Money(difference);
    }
    Money operator-() const { return Money() - *this; }
    Money &operator+=(Money o) { return *this = *this + o; }
    Money &operator-=(Money o) { return *this = *this - o; }
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(std::int64_t units) : m_units(units) { }
    [[noreturn]] static void overflow();
    std::int64_t m_units = 0;
};

} // namespace store

Q_DECLARE_METATYPE(store::Money)
