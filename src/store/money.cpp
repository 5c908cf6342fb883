#include "money.h"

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

Money Money::fromDouble(double value)
{
    // Round the scaled value half away from zero; values are carried as the
    // nearest double of a four-decimal amount, so llround recovers it exactly.
    return Money(std::llround(value * double(Scale)));
}

std::optional<Money> Money::parse(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (text[i] == u'-' || text[i] == u'+') {
        negative = text[i] == u'-';
        ++i;
    }
    std::int64_t whole = 0;
    int wholeDigits = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        if (whole > (std::numeric_limits<std::int64_t>::max() / Scale - 9) / 10)
            return std::nullopt;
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
                return std::nullopt;
            }
            ++fractionDigits;
        }
    }
    if (i != text.size() || (wholeDigits == 0 && fractionDigits == 0))
        return std::nullopt;
    for (int d = std::min(fractionDigits, 4); d < 4; ++d)
        fraction *= 10;
    const std::int64_t units = whole * Scale + fraction;
    return Money(negative ? -units : units);
}

std::optional<Money> Money::fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Money(value.toLongLong() * Scale);
    case QMetaType::QString:
        return parse(value.toString());
    default:
        if (value.userType() == qMetaTypeId<Money>())
            return value.value<Money>();
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok)
            return fromDouble(d);
        return std::nullopt;
    }
}

QString Money::toFixed(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    std::int64_t step = 1;
    for (int d = decimals; d < 4; ++d)
        step *= 10;
    std::int64_t magnitude = m_units < 0 ? -m_units : m_units;
    magnitude = (magnitude + step / 2) / step; // half away from zero
    std::int64_t divisor = 1;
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
