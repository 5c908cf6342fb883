#include "amount_rules.h"

#include <QRegularExpression>
#include <cmath>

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

std::optional<store::Money> amountValue(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    if (auto exact = store::Money::parse(t))
        return exact;
    // More than four decimals or an exponent: the currency column keeps four.
    const double d = t.toDouble();
    if (!std::isfinite(d) || std::fabs(d) >= 9e14)
        return std::nullopt;
    return store::Money::fromDouble(d);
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
    // An amount the store cannot take as a number is refused before any statement.
    if (!amountValue(in.amount))
        return SaveRefusal {AmountZero, Focus::Amount};
    return std::nullopt;
}

} // namespace ledger
