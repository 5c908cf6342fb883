#include "money.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace store {
namespace {

// A Money held in a QVariant reads as a number or a plain text wherever a reader
// asks for one (grids, charts, comparisons), as the engine's numbers do.
// Whole numbers come out as they would from the engine's number.
const bool conversionsRegistered = [] {
    QMetaType::registerConverter<Money, double>(&Money::toDouble);
    QMetaType::registerConverter<Money, QString>(&Money::toPlainString);
    QMetaType::registerConverter<Money, int>(
        [](const Money &m) { return QVariant(m.toDouble()).toInt(); });
    QMetaType::registerConverter<Money, qlonglong>(
        [](const Money &m) { return QVariant(m.toDouble()).toLongLong(); });
    return true;
}();

} // namespace

namespace {

// The units of a double, rounded half away from zero; empty when Money cannot hold
// them (NaN and infinities included). The whole part and the fraction are scaled
// apart, so a large amount keeps the decimals its double has.
std::optional<std::int64_t> unitsOf(double value)
{
    if (!(std::fabs(value) < 1e15))
        return std::nullopt;
    const double whole = std::trunc(value);
    std::int64_t units = 0;
    if (__builtin_mul_overflow(static_cast<std::int64_t>(whole), Money::Scale, &units)
        || __builtin_add_overflow(units, std::llround((value - whole) * double(Money::Scale)),
                                  &units))
        return std::nullopt;
    return units;
}

// What a value reads as: an amount, nothing (NULL, not a number), or a number
// too large for Money.
struct Reading
{
    std::optional<Money> amount;
    bool beyondRange = false;
};

Reading beyond()
{
    return {std::nullopt, true};
}

Reading ofDouble(double value)
{
    if (std::isnan(value))
        return {};
    const auto units = unitsOf(value);
    if (!units)
        return beyond();
    return {Money::fromUnits(*units)};
}

// A plain decimal: sign, digits, point, up to four decimals that are not zero.
Reading ofText(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return {};
    qsizetype i = 0;
    bool negative = false;
    if (text[i] == u'-' || text[i] == u'+') {
        negative = text[i] == u'-';
        ++i;
    }
    std::int64_t whole = 0;
    int wholeDigits = 0;
    bool tooLarge = false;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        if (whole > (std::numeric_limits<std::int64_t>::max() / Money::Scale - 9) / 10)
            tooLarge = true;
        else
            whole = whole * 10 + (text[i].unicode() - u'0');
        ++wholeDigits;
    }
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
            const int digit = text[i].unicode() - u'0';
            if (fractionDigits < 4) {
                fraction = fraction * 10 + digit;
            } else if (digit != 0) {
                return {};
            }
            ++fractionDigits;
        }
    }
    if (i != text.size() || (wholeDigits == 0 && fractionDigits == 0))
        return {};
    if (tooLarge)
        return beyond();
    for (int d = std::min(fractionDigits, 4); d < 4; ++d)
        fraction *= 10;
    const std::int64_t units = whole * Money::Scale + fraction;
    return {Money::fromUnits(negative ? -units : units)};
}

Reading ofVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return ofDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong: {
        std::int64_t units = 0;
        if (__builtin_mul_overflow(std::int64_t(value.toLongLong()), Money::Scale, &units))
            return beyond();
        return {Money::fromUnits(units)};
    }
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        if (value.toULongLong()
            > std::uint64_t(std::numeric_limits<std::int64_t>::max() / Money::Scale))
            return beyond();
        return {Money::fromUnits(std::int64_t(value.toULongLong()) * Money::Scale)};
    case QMetaType::QString:
        return ofText(value.toString());
    default:
        if (value.userType() == qMetaTypeId<Money>())
            return {value.value<Money>()};
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok)
            return ofDouble(d);
        return {};
    }
}

} // namespace

MoneyOverflow::MoneyOverflow() : StoreError(Kind::Usage, text()) { }

QString MoneyOverflow::text()
{
    return QStringLiteral("金额超出了可以计算的范围（最多约 922 万亿元），请检查账本里是否有录错的"
                          "过大金额。");
}

void Money::overflow()
{
    throw MoneyOverflow();
}

Money Money::fromDouble(double value)
{
    // Values are carried as the nearest double of a four-decimal amount, so rounding
    // the scaled value recovers it exactly.
    const auto units = unitsOf(value);
    if (!units)
        overflow();
    return Money(*units);
}

std::optional<Money> Money::parse(const QString &input)
{
    return ofText(input).amount;
}

std::optional<Money> Money::fromVariant(const QVariant &value)
{
    return ofVariant(value).amount;
}

bool Money::isBeyondRange(const QVariant &value)
{
    return ofVariant(value).beyondRange;
}

Money Money::fromSum(const QVariant &value)
{
    const Reading reading = ofVariant(value);
    if (reading.beyondRange)
        overflow();
    return reading.amount.value_or(Money());
}

QString Money::toFixed(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    std::uint64_t step = 1;
    for (int d = decimals; d < 4; ++d)
        step *= 10;
    // Unsigned, so that the most negative amount has a magnitude too.
    const std::uint64_t units
        = m_units < 0 ? std::uint64_t(0) - std::uint64_t(m_units) : std::uint64_t(m_units);
    const std::uint64_t magnitude = (units + step / 2) / step; // half away from zero
    std::uint64_t divisor = 1;
    for (int d = 0; d < decimals; ++d)
        divisor *= 10;
    QString out;
    if (m_units < 0 && magnitude != 0)
        out += u'-';
    out += QString::number(magnitude / divisor);
    if (decimals > 0)
        out += u'.' + QString::number(magnitude % divisor).rightJustified(decimals, u'0');
    return out;
}

QString Money::toPlainString() const
{
    QString text = toFixed(4);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

} // namespace store
