#include "amount_rules.h"

#include <QRegularExpression>
#include <algorithm>

namespace ledger {

bool amountKeyAccepted(const QString &amountText, QChar key)
{
    constexpr char16_t Backspace = 8;
    if (key.unicode() == Backspace)
        return true;
    const qsizetype point = amountText.indexOf(u'.') + 1; // 1-based, 0 when none
    if (point >= 1 && amountText.size() == point + 2)
        return false;
    if (key.unicode() > 255)
        return false;
    if (key.isDigit() || key == u' ')
        return true;
    return key == u'.' && point == 0;
}

bool amountKeyAccepted(const QString &amountText, qsizetype selectionStart,
                       qsizetype selectionLength, QChar key)
{
    if (selectionLength <= 0)
        return amountKeyAccepted(amountText, key);
    constexpr char16_t Backspace = 8;
    QString result = amountText;
    result.remove(selectionStart, selectionLength);
    if (key.unicode() == Backspace)
        return true;
    if (key.unicode() > 255 || !(key.isDigit() || key == u' ' || key == u'.'))
        return false;
    result.insert(selectionStart, key);
    if (result.count(u'.') > 1)
        return false;
    const qsizetype point = result.indexOf(u'.');
    return point < 0 || result.size() - point - 1 <= 2;
}

namespace {

enum class Reading { NotANumber, Beyond, Value };

struct ReadAmount
{
    Reading reading = Reading::NotANumber;
    store::Money value;
};

// Reads a plain decimal with an optional exponent by shifting its digits, so that no
// digit is lost or invented on the way.
ReadAmount readAmount(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral(R"(^([+-]?)([0-9]*)(?:\.([0-9]*))?(?:[eE]([+-]?[0-9]+))?$)"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = number.match(t);
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return {};
    const bool negative = m.captured(1) == u"-";
    QString digits = m.captured(2) + m.captured(3);
    qsizetype point = m.capturedLength(2); // digits before the decimal point
    if (m.capturedLength(4) > 0) {
        bool ok = false;
        const qint64 exponent = m.captured(4).toLongLong(&ok);
        // Beyond a few hundred places every amount is either out of bounds or nothing.
        const qint64 shift = ok ? std::clamp<qint64>(exponent, -1000, 1000)
                                : (m.captured(4).startsWith(u'-') ? -1000 : 1000);
        point += shift;
    }
    // Bring the point within the digits.
    if (point < 0) {
        digits.prepend(QString(-point, u'0'));
        point = 0;
    }
    if (point > digits.size())
        digits.append(QString(point - digits.size(), u'0'));
    QString whole = digits.left(point);
    QString fraction = digits.mid(point);
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    constexpr qsizetype BoundDigits = 13; // 1 000 000 000 000
    if (whole.size() > BoundDigits)
        return {Reading::Beyond, {}};
    // Four decimals, half away from zero.
    const bool roundUp = fraction.size() > 4 && fraction[4] >= u'5';
    fraction = fraction.left(4).leftJustified(4, u'0');
    std::int64_t units = (whole.isEmpty() ? 0 : whole.toLongLong()) * store::Money::Scale
        + fraction.toLongLong() + (roundUp ? 1 : 0);
    if (units > AmountBoundYuan * store::Money::Scale)
        return {Reading::Beyond, {}};
    return {Reading::Value, store::Money::fromUnits(negative ? -units : units)};
}

} // namespace

std::optional<store::Money> amountValue(const QString &text)
{
    const ReadAmount read = readAmount(text);
    if (read.reading != Reading::Value)
        return std::nullopt;
    return read.value;
}

bool amountBeyondBound(const QString &text)
{
    return readAmount(text).reading == Reading::Beyond;
}

std::optional<SaveRefusal> checkSave(const SaveInput &in)
{
    using namespace messages;
    // A member or account text that names no row of its list has no key to store.
    if (in.member.isEmpty() || !in.memberChosen)
        return SaveRefusal {ChooseMember, Focus::Member};
    if (in.category.isEmpty())
        return SaveRefusal {RetypeCategory, Focus::Category};
    if (in.amount.isEmpty() || in.amount == u"0")
        return SaveRefusal {AmountZero, Focus::Amount};
    if (in.account.isEmpty() || !in.accountChosen)
        return SaveRefusal {ChooseAccount, Focus::Account};
    // An amount the store cannot take exactly is refused before any statement.
    if (amountBeyondBound(in.amount))
        return SaveRefusal {AmountTooLarge, Focus::Amount};
    if (!amountValue(in.amount))
        return SaveRefusal {AmountZero, Focus::Amount};
    return std::nullopt;
}

} // namespace ledger
