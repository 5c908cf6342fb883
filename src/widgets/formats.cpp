/*
 * Writes dates, times and amounts in the fixed patterns, and reads typed dates and amounts back.
 * yuanForm is the shared body of money() and currency(), differing only in the leading zero.
 * moneyOf screens field values before Money conversion. general() writes doubles with 15
 * significant digits and dispatches field values by type.
 */
#include "formats.h"

#include <cmath>

namespace widgets::formats {
namespace {

// Starts from Money's two-decimal text, strips the sign, drops a lone leading "0" if asked, then
// puts the sign before the yuan mark. For example: "-0.50" becomes "0.50", then ".50", then
// "-￥.50".
QString yuanForm(store::Money value, bool leadingZero)
{
    const QString fixed = value.toFixed(2); // "-12.50", "0.50", "0.00"
    const bool negative = fixed.startsWith(u'-');
    QString digits = negative ? fixed.mid(1) : fixed;
    if (!leadingZero && digits.startsWith(u"0."))
        digits.remove(0, 1);
    return (negative ? QStringLiteral("-￥") : QStringLiteral("￥")) + digits;
}

std::optional<store::Money> moneyOf(const QVariant &value)
{
    // Invalid or NULL values give no amount, so money() and currency() return "".
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        // Non-finite doubles and doubles beyond 9e14 in magnitude are refused here, so their cells
        // show "".
        if (!std::isfinite(d) || std::fabs(d) > 9e14)
            return std::nullopt;
    }
    return store::Money::fromVariant(value);
}

} // namespace

QString date(const QDate &value)
{
    return value.isValid() ? value.toString(QStringView(DatePattern)) : QString();
}

QString time(const QTime &value)
{
    return value.isValid() ? value.toString(QStringView(TimePattern)) : QString();
}

QString dateTime(const QDateTime &value)
{
    return value.isValid() ? value.toString(QStringView(DateTimePattern)) : QString();
}

QDate parseDate(const QString &text)
{
    // Only the first ten characters after trimming are read. "2012-01-01 08:05:09" gives the date,
    // and any other shape gives an invalid QDate.
    return QDate::fromString(text.trimmed().left(10), QStringView(DatePattern));
}

QString money(store::Money value)
{
    return yuanForm(value, false);
}

QString money(const QVariant &value)
{
    const auto amount = moneyOf(value);
    return amount ? money(*amount) : QString();
}

QString currency(store::Money value)
{
    return yuanForm(value, true);
}

QString currency(const QVariant &value)
{
    const auto amount = moneyOf(value);
    return amount ? currency(*amount) : QString();
}

QString general(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    // 15 significant digits, correctly rounded, as "d.dddddddddddddde±x".
    const QString sci = QString::number(std::fabs(value), 'e', 14);
    // For example, 0.1 gives "1.00000000000000e-01", so the digits are "100000000000000" and the
    // exponent is -1.
    const qsizetype e = sci.indexOf(u'e');
    QString digits = sci.left(e);
    digits.remove(u'.');
    int exponent = sci.mid(e + 1).toInt();
    // Trailing zeros are chopped, leaving at least one digit. In the example above the digits
    // become "1", and the exponent<0 branch writes "0.1".
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    QString out;
    // Rounding to 15 digits can raise the exponent: 999999999999999.9 becomes 1E15. 1e-5 has
    // exponent -5 and is written 0.00001.
    if (exponent >= 15 || exponent < -5) {
        out = digits.left(1);
        if (digits.size() > 1)
            out += u'.' + digits.mid(1);
        out += u'E' + QString::number(exponent);
    } else if (exponent < 0) {
        out = QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    } else if (digits.size() <= exponent + 1) {
        out = digits + QString(exponent + 1 - digits.size(), u'0');
    } else {
        out = digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
    }
    return value < 0 ? u'-' + out : out;
}

QString general(store::Money value)
{
    return value.toPlainString();
}

QString general(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Money is a user type, so it is checked before the typeId switch.
    if (value.userType() == qMetaTypeId<store::Money>())
        return general(value.value<store::Money>());
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return general(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Integers print in full, without the 15-digit limit.
        return QString::number(value.toLongLong());
    case QMetaType::QDate:
        return date(value.toDate());
    case QMetaType::QDateTime:
        return dateTime(value.toDateTime());
    default:
        return value.toString();
    }
}

std::optional<store::Money> parseAmount(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    // Full-width digits, point and minus map to ASCII one by one, and every other character is
    // kept. For example, "－￥１２．５" becomes "-￥12.5".
    for (const QChar c : text.trimmed()) {
        const char16_t u = c.unicode();
        if (u >= u'０' && u <= u'９')
            plain += QChar(u'0' + (u - u'０'));
        else if (u == u'．')
            plain += u'.';
        else if (u == u'－')
            plain += u'-';
        else
            plain += c;
    }
    // One leading minus is taken before the yuan sign, matching money()'s "-￥12.50". A second
    // sign, a '+' or a blank after the prefix is refused.
    bool negative = false;
    if (plain.startsWith(u'-')) {
        negative = true;
        plain.remove(0, 1);
    }
    if (plain.startsWith(u'￥') || plain.startsWith(u'¥'))
        plain.remove(0, 1);
    if (plain.isEmpty() || plain.startsWith(u'-') || plain.startsWith(u'+')
        || plain.front().isSpace())
        return std::nullopt;
    // Whatever Money::parse rejects gives no amount. For the example above, "12.5" parses and the
    // sign turns it into -12.50.
    const auto amount = store::Money::parse(plain);
    if (!amount)
        return std::nullopt;
    return negative ? -*amount : *amount;
}

} // namespace widgets::formats
