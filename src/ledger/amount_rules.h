#pragma once

#include "store/money.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

namespace ledger {

// Whether a typed character may go into the amount text: digits, one point,
// space and Backspace; once two digits stand after the point only Backspace,
// wherever the caret is. Text set by the program is never filtered.
bool amountKeyAccepted(const QString &amountText, QChar key);
// The same decision for a key typed over the selection [selectionStart, +selectionLength):
// without a selection it is amountKeyAccepted(); with one, the key replaces the selected
// text, and the text that would result is judged: one point at most, at most two
// characters after it.
bool amountKeyAccepted(const QString &amountText, qsizetype selectionStart,
                       qsizetype selectionLength, QChar key);

// The largest amount the editor takes, either sign: the program's one limit.
inline constexpr std::int64_t AmountBoundYuan = store::Money::BoundYuan;

// The amount as the store takes it: blanks around it are ignored, a sign and a
// decimal point are allowed (the calculator writes "-3" or "3.33333333333333"),
// and it is kept to four decimals, rounded half away from zero. The text is read
// digit by digit, never through a floating-point number. Empty for text that is not
// a number and for an amount beyond AmountBoundYuan.
std::optional<store::Money> amountValue(const QString &text);
// Whether the text is a number whose size is beyond AmountBoundYuan.
bool amountBeyondBound(const QString &text);

// The checks of "保存", in order; the first that fails names its message and the
// control that gets the focus. Nothing is written when one fails.
struct SaveInput
{
    QString member;
    bool memberChosen = false; // the member text names a row of the list
    QString category;
    QString amount;
    QString account;
    bool accountChosen = false;
};

enum class Focus { Member, Category, Amount, Account };

struct SaveRefusal
{
    QString message;
    Focus focus;
};

std::optional<SaveRefusal> checkSave(const SaveInput &input);

// Messages of the editor.
namespace messages {
inline const QString ChooseMember = QStringLiteral("对不起，请选择付款人");
inline const QString RetypeCategory = QStringLiteral("对不起，请重新输入项目");
inline const QString AmountZero = QStringLiteral("对不起，金额不能为零");
inline const QString AmountTooLarge = QStringLiteral("对不起，金额太大，不能超过一万亿元");
inline const QString ChooseAccount = QStringLiteral("对不起，请选择账户");
inline const QString SelectFirst = QStringLiteral("对不起，请先选择要删除的记录");
inline const QString ConfirmDelete = QStringLiteral("是否确定删除？");
inline const QString Saved = QStringLiteral("保存成功！");
inline const QString EntryGone
    = QStringLiteral("对不起，要修改的记录已被删除，请点击“增加”后重新保存");
} // namespace messages

} // namespace ledger
