#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace store {

// An amount of money exact to 1/10 000 of the currency unit, held as a scaled
// integer so that sums and differences never drift. Conversions from floating
// point round half away from zero.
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
    static Money fromDouble(double value);
    // Parses a plain decimal ("12", "-3.5", ".50", "1e3" refused). Empty optional when
    // the text is not a number or has more than four decimals that are not zero.
    static std::optional<Money> parse(const QString &text);
    // Any numeric QVariant or numeric text; empty optional for NULL or non-numbers.
    static std::optional<Money> fromVariant(const QVariant &value);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(Scale); }
    // Up to four decimals, no trailing zeros, no grouping: "12", "-0.5", "3.1416".
    QString toPlainString() const;
    // Fixed decimals (0..4), rounded half away from zero, no grouping.
    QString toFixed(int decimals) const;

    constexpr Money operator+(Money o) const { return Money(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return Money(m_units - o.m_units); }
    constexpr Money operator-() const { return Money(-m_units); }
    Money &operator+=(Money o)
    {
        m_units += o.m_units;
        return *this;
    }
    Money &operator-=(Money o)
    {
        m_units -= o.m_units;
        return *this;
    }
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(std::int64_t units) : m_units(units) { }
    std::int64_t m_units = 0;
};

} // namespace store

Q_DECLARE_METATYPE(store::Money)
