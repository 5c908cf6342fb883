// Headless checks of the editor's rules and the calculator.
#include "ledger/amount_rules.h"
#include "ledger/calculator.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace ledger;
using namespace Qt::StringLiterals;

namespace {

// Backspace arrives as the control character U+0008, so the cases pass it as a key like any
// printable one.
constexpr char16_t Backspace = 8;

// One keystroke case holds the amount text before the key, the key itself, and whether
// amountKeyAccepted should let it through.
struct KeyCase
{
    const char16_t *text;
    char16_t key;
    bool accepted;
};

class AmountKeyFilter : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(AmountKeyFilter, DecidesByTextAndKey)
{
    const KeyCase &c = GetParam();
    // On failure the key is printed as its code point, because control keys such as Backspace or
    // Ctrl+V would not show as text.
    EXPECT_EQ(amountKeyAccepted(QString::fromUtf16(c.text), QChar(c.key)), c.accepted)
        << QString::fromUtf16(c.text).toStdString() << " + U+" << int(c.key);
}

// On "12", digits, one point, a blank and Backspace pass, while signs, Enter, Ctrl+V and non-ASCII
// characters are refused. Once two digits follow the point, as in "12.34" or ".50", only Backspace
// passes. "1.2 " refuses a further digit as well.
INSTANTIATE_TEST_SUITE_P(
    Keystrokes, AmountKeyFilter,
    ::testing::Values(KeyCase {u"", u'5', true}, KeyCase {u"12", u'0', true},
                      KeyCase {u"12", u'.', true}, KeyCase {u"12", u' ', true},
                      KeyCase {u"12", Backspace, true}, KeyCase {u"12", u'a', false},
                      KeyCase {u"12", u'-', false}, KeyCase {u"12", u'+', false},
                      KeyCase {u"12", u'\r', false}, KeyCase {u"12", 0x16, false}, // Ctrl+V
                      KeyCase {u"12", u'５', false},                               // full width
                      KeyCase {u"12", u'元', false},
                      // one point only
                      KeyCase {u"12.", u'.', false}, KeyCase {u"12.", u'3', true},
                      KeyCase {u"12.3", u'4', true}, KeyCase {u".", u'5', true},
                      // two digits after the point: only Backspace, wherever the caret is
                      KeyCase {u"12.34", u'5', false}, KeyCase {u"12.34", u' ', false},
                      KeyCase {u"12.34", Backspace, true}, KeyCase {u".50", u'1', false},
                      KeyCase {u"1.2 ", u'1', false}));

// One save attempt holds the fields to check, plus either no message (the save goes ahead) or the
// message checkSave refuses with and the field to focus. Focus defaults to Member and is only
// compared when a refusal is expected.
struct SaveCase
{
    const char *name;
    SaveInput input;
    std::optional<QString> message;
    Focus focus = Focus::Member;
};

// This is a complete set of fields that checkSave accepts. Each case below changes only what its
// lambda names, and the two true values are the memberChosen and accountChosen flags.
SaveInput valid()
{
    return {u"管理员"_s, true, u"早午晚餐"_s, u"25.5"_s, u"现金"_s, true};
}

// The lambda is applied to a fresh copy of valid(), so no case's change carries into another.
template<typename Change> SaveInput with(Change change)
{
    SaveInput in = valid();
    change(in);
    return in;
}

TEST(SaveChecks, RefuseInOrderWithMessageAndFocus)
{
    using namespace messages;
    // The combined cases fix the order of checks: member, then category, then a zero amount, then
    // account, and only after the account the rejection of a non-number amount. So "0" with no
    // account is refused for the amount, but "." with no account is refused for the account. A
    // calculator result with many decimals is accepted.
    const SaveCase cases[] = {
        {"valid", valid(), std::nullopt},
        {"zero with a point", with([](SaveInput &i) { i.amount = u"0.0"_s; }), std::nullopt},
        {"double zero", with([](SaveInput &i) { i.amount = u"00"_s; }), std::nullopt},
        {"calculator result", with([](SaveInput &i) { i.amount = u"-3.33333333333333"_s; }),
         std::nullopt},
        {"no member", with([](SaveInput &i) { i.member.clear(); }), ChooseMember, Focus::Member},
        {"member not listed", with([](SaveInput &i) { i.memberChosen = false; }), ChooseMember,
         Focus::Member},
        {"no category", with([](SaveInput &i) { i.category.clear(); }), RetypeCategory,
         Focus::Category},
        {"no amount", with([](SaveInput &i) { i.amount.clear(); }), AmountZero, Focus::Amount},
        {"zero", with([](SaveInput &i) { i.amount = u"0"_s; }), AmountZero, Focus::Amount},
        {"no account", with([](SaveInput &i) { i.account.clear(); }), ChooseAccount,
         Focus::Account},
        {"account not listed", with([](SaveInput &i) { i.accountChosen = false; }), ChooseAccount,
         Focus::Account},
        {"lone point", with([](SaveInput &i) { i.amount = u"."_s; }), AmountZero, Focus::Amount},
        {"division message", with([](SaveInput &i) { i.amount = u"除数不能为0"_s; }), AmountZero,
         Focus::Amount},
        {"inner blank", with([](SaveInput &i) { i.amount = u"1 2"_s; }), AmountZero, Focus::Amount},
        // the earlier check wins
        {"member before category", with([](SaveInput &i) {
             i.member.clear();
             i.category.clear();
         }),
         ChooseMember, Focus::Member},
        {"zero before account", with([](SaveInput &i) {
             i.amount = u"0"_s;
             i.account.clear();
         }),
         AmountZero, Focus::Amount},
        {"account before a non-number", with([](SaveInput &i) {
             i.amount = u"."_s;
             i.account.clear();
         }),
         ChooseAccount, Focus::Account},
    };
    for (const SaveCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto refused = checkSave(c.input);
        // A mismatch here returns from the whole test, so *c.message below is only read when a
        // message is expected.
        ASSERT_EQ(refused.has_value(), c.message.has_value());
        if (refused) {
            EXPECT_EQ(refused->message, *c.message);
            EXPECT_EQ(refused->focus, c.focus);
        }
    }
}

TEST(AmountValue, BeyondTheBoundIsToldApart)
{
    // amountBeyondBound is true only for a number whose magnitude passes one trillion.
    // 1000000000000 itself is within, and a ten-thousandth more is beyond. A negative past the
    // bound and an exponent too large for a double also count. Empty or non-numeric text is not
    // beyond, and leading zeros add nothing to the size.
    const struct
    {
        QString text;
        bool beyond;
    } cases[] = {
        {u"1000000000000"_s, false},
        {u"1000000000000.0001"_s, true},
        {u"-1000000000000.01"_s, true},
        {u"1e400"_s, true},
        {u"abc"_s, false},
        {u""_s, false},
        {u"0.5"_s, false},
        {u"00000000000000000000001"_s, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(amountBeyondBound(c.text), c.beyond) << c.text.toStdString();
}

TEST(AmountValue, ReadsWhatTheStoreTakes)
{
    const struct
    {
        QString text;
        std::optional<QString> value; // plain decimal
    } cases[] = {
        {u"25.5"_s, u"25.5"_s},
        {u" 12 "_s, u"12"_s},
        {u"00"_s, u"0"_s},
        {u"0.0"_s, u"0"_s},
        {u"12."_s, u"12"_s},
        {u".5"_s, u"0.5"_s},
        {u"-3"_s, u"-3"_s},
        {u"1E3"_s, u"1000"_s},
        {u"3.33333333333333"_s, u"3.3333"_s},
        {u"."_s, std::nullopt},
        {u""_s, std::nullopt},
        {u"1 2"_s, std::nullopt},
        {u"abc"_s, std::nullopt},
        {u"1e400"_s, std::nullopt},
        {u"除数不能为0"_s, std::nullopt},
        // read digit by digit: no double in between, rounded half away from zero
        {u"999999999999.99"_s, u"999999999999.99"_s},
        {u"1000000000000"_s, u"1000000000000"_s},
        {u"-1000000000000"_s, u"-1000000000000"_s},
        {u"999999999999.99995"_s, u"1000000000000"_s},
        {u"0.00005"_s, u"0.0001"_s},
        {u"-0.00005"_s, u"-0.0001"_s},
        {u"1.5E-7"_s, u"0"_s},
        {u"1.23456e3"_s, u"1234.56"_s},
        {u"1E12"_s, u"1000000000000"_s},
        {u"１２"_s, std::nullopt}, // full-width digits are not typed amounts
        // beyond one trillion yuan
        {u"1000000000000.0001"_s, std::nullopt},
        {u"1E13"_s, std::nullopt},
        {u"99999999999999.99"_s, std::nullopt},
        {u"1234567890123456789012345"_s, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto v = amountValue(c.text);
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) {
            EXPECT_EQ(v->toPlainString(), *c.value);
        }
    }
}

// ---- calculator -------------------------------------------------------------------------

// Keys: digits, '.', 'B' Backspace, 'C' reset, "+-*/", '='.
QString press(Calculator &calc, QString amount, const QString &keys)
{
    for (const QChar k : keys) {
        if (k.isDigit())
            calc.digit(amount, k.digitValue());
        else if (k == u'.')
            calc.point(amount);
        else if (k == u'B')
            calc.backspace(amount);
        else if (k == u'C')
            calc.reset(amount);
        else if (k == u'=')
            calc.equals(amount);
        else
            calc.operate(amount, int(QStringView(u"+-*/").indexOf(k)) + 1);
    }
    // The amount is taken by value, so the caller's string is untouched and only the returned
    // display text reflects the keys.
    return amount;
}

struct CalcCase
{
    const char16_t *keys;
    const char16_t *shown;
};

class CalculatorKeys : public ::testing::TestWithParam<CalcCase>
{
};

TEST_P(CalculatorKeys, LeaveTheAmount)
{
    // Each sequence starts from a fresh state after reset, which puts "0" in the amount, as the
    // empty-sequence case expects.
    CalculatorState state;
    Calculator calc(state);
    QString amount;
    calc.reset(amount);
    EXPECT_EQ(press(calc, amount, QString::fromUtf16(GetParam().keys)),
              QString::fromUtf16(GetParam().shown));
}

// "2+3*" already shows 5 because a new operator completes the pending one, and "2+3*4" shows the
// typed 4. "2+3==" repeats the last addition, giving 8. After 6/0 the next operator shows the
// division message, while "=" shows 0. "1/3=" shows fifteen significant digits, and "0.1+0.2="
// shows 0.3, not a binary rounding.
INSTANTIATE_TEST_SUITE_P(
    Sequences, CalculatorKeys,
    ::testing::Values(CalcCase {u"", u"0"}, CalcCase {u"12+3=", u"15"}, CalcCase {u"2+3=", u"5"},
                      CalcCase {u"2+3==", u"8"}, CalcCase {u"2+3*4", u"4"},
                      CalcCase {u"2+3*4=", u"20"}, CalcCase {u"2+3*", u"5"},
                      CalcCase {u"2+*3=", u"6"}, // two operators: the second replaces the first
                      CalcCase {u"6/0+", u"除数不能为0"}, CalcCase {u"6/0=", u"0"},
                      CalcCase {u"12+.", u"12."}, CalcCase {u"12+.5", u"5"}, CalcCase {u"7B", u"0"},
                      CalcCase {u"0B", u"0"}, CalcCase {u"12.5B", u"12."},
                      CalcCase {u"1.5.", u"1.5"}, CalcCase {u"10/4=", u"2.5"},
                      CalcCase {u"1/3=", u"0.333333333333333"}, CalcCase {u"0.1+0.2=", u"0.3"},
                      CalcCase {u"2-5=", u"-3"}, CalcCase {u"2+3=7", u"7"},
                      CalcCase {u"2+3=7=", u"7"}, // a digit after "=" closes the chain
                      CalcCase {u"2+3=+4=", u"9"}, CalcCase {u"9C", u"0"}, CalcCase {u"05", u"5"}));

// When a conversion fails, std::runtime_error is thrown but the flags set before it stay set.
// After operate on ".", startNew, operationEntered and chainOpen are true and no operand is
// stored. An empty amount and the division message fail to convert in the same way, in operate,
// equals and backspace alike.
TEST(Calculator, ConversionFailureKeepsTheFlagsSetBefore)
{
    CalculatorState state;
    Calculator calc(state);
    QString amount = u"."_s;
    EXPECT_THROW(calc.operate(amount, Calculator::Add), std::runtime_error);
    EXPECT_TRUE(state.startNew);
    EXPECT_TRUE(state.operationEntered);
    EXPECT_TRUE(state.chainOpen);
    EXPECT_FALSE(state.operandStored);

    amount = u"2"_s;
    calc.operate(amount, Calculator::Add);
    amount = u"除数不能为0"_s;
    EXPECT_THROW(calc.equals(amount), std::runtime_error);

    CalculatorState fresh;
    Calculator other(fresh);
    amount.clear(); // the amount after "增加"
    EXPECT_THROW(other.operate(amount, Calculator::Add), std::runtime_error);
    amount = u"."_s;
    EXPECT_THROW(other.backspace(amount), std::runtime_error);
    // The failed backspace must not set equalsLast on the fresh state.
    EXPECT_FALSE(fresh.equalsLast);
}

// reset shows "0" and clears the stored operand, the operation and the first value, yet a chain
// opened by "2+" stays open.
TEST(Calculator, ResetLeavesTheChainFlag)
{
    CalculatorState state;
    Calculator calc(state);
    QString amount = press(calc, u"0"_s, u"2+"_s);
    ASSERT_TRUE(state.chainOpen);
    calc.reset(amount);
    EXPECT_EQ(amount, u"0"_s);
    EXPECT_TRUE(state.chainOpen);
    EXPECT_FALSE(state.operandStored);
    EXPECT_FALSE(state.operationEntered);
    EXPECT_EQ(state.operation, 0);
    EXPECT_EQ(state.first, 0);
}

// sharedCalculatorState keeps one state per entry class: repeated calls for Expenditure return the
// same object, and Income gets a different one.
TEST(Calculator, EachPageKindHasItsOwnState)
{
    EXPECT_EQ(&sharedCalculatorState(store::EntryClass::Expenditure),
              &sharedCalculatorState(store::EntryClass::Expenditure));
    EXPECT_NE(&sharedCalculatorState(store::EntryClass::Expenditure),
              &sharedCalculatorState(store::EntryClass::Income));
}

} // namespace
