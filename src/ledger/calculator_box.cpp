/*
 * Builds the calculator drop-down: Backspace and C above a 4×4 grid of digits and operators, each
 * key at a fixed pixel position. Each key is wired through connectGuarded with the message
 * service, which is where a thrown conversion error is shown. Every key runs through press, which
 * hands the edit's current text to the Calculator and writes back whatever text the key left. "="
 * also closes the box, and toggle and closeBox keep exactly one of the open and close icons
 * visible.
 */
#include "calculator_box.h"

#include "amount_edit.h"
#include "widgets/guard.h"
#include "widgets/page_kit.h"

#include <QLineEdit>
#include <QPushButton>

namespace ledger {

using namespace Qt::StringLiterals;

CalculatorBox::CalculatorBox(CalculatorState &state, QLineEdit &amount, IconLabel &openIcon,
                             IconLabel &closeIcon, widgets::MessageService &messages,
                             QWidget *parent)
    : QGroupBox(u"金额计算器"_s, parent)
    , m_calculator(state)
    , m_amount(amount)
    , m_open(openIcon)
    , m_close(closeIcon)
    , m_messages(messages)
{
    setObjectName(u"GroupBox8"_s);
    setFixedSize(180, 188);
    widgets::makeFloating(this);

    constexpr int left = 8, top = 22, step = 41, rowStep = 32;
    // The width 2 * 41 + 33 = 115 makes Backspace end at x = 123, where the third column's key
    // ends (8 + 82 + 33), so it spans three columns.
    QPushButton *back = addKey(u"Button10"_s, u"Backspace"_s, left, top, 2 * step + 33);
    // C sits in the fourth column, at x = 8 + 3 * 41 = 131.
    QPushButton *clear = addKey(u"Button11"_s, u"C"_s, left + 3 * step, top);
    back->setFont(font());
    clear->setFont(font());
    widgets::connectGuarded(back, &QPushButton::clicked, this, m_messages,
                            [this] { press([this](QString &t) { m_calculator.backspace(t); }); });
    widgets::connectGuarded(clear, &QPushButton::clicked, this, m_messages, [this] { reset(); });

    // Digits and operators, row by row, under the names of their handlers.
    struct Key
    {
        const char16_t *name;
        const char16_t *text;
        int digit;     // -1: not a digit
        int operation; // the tag of an operator, 0 otherwise
    };
    // Operator values match the Calculator::Operation tags: 4 divide, 3 multiply, 2 subtract, 1
    // add. "." and "=" have neither a digit nor a tag and are told apart by their text below.
    static const Key keys[4][4] = {
        {{u"Button12", u"7", 7, 0},
         {u"Button13", u"8", 8, 0},
         {u"Button14", u"9", 9, 0},
         {u"Button15", u"/", -1, 4}},
        {{u"Button16", u"4", 4, 0},
         {u"Button17", u"5", 5, 0},
         {u"Button18", u"6", 6, 0},
         {u"Button19", u"*", -1, 3}},
        {{u"Button20", u"1", 1, 0},
         {u"Button21", u"2", 2, 0},
         {u"Button22", u"3", 3, 0},
         {u"Button23", u"-", -1, 2}},
        {{u"Button24", u"0", 0, 0},
         {u"Button25", u".", -1, 0},
         {u"Button26", u"+", -1, 1},
         {u"Button27", u"=", -1, 0}},
    };
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const Key &k = keys[r][c];
            QPushButton *b = addKey(QString::fromUtf16(k.name), QString::fromUtf16(k.text),
                                    left + c * step, top + (r + 1) * rowStep);
            std::function<void()> action;
            if (k.digit >= 0) {
                const int d = k.digit;
                action = [this, d] { press([this, d](QString &t) { m_calculator.digit(t, d); }); };
            } else if (k.operation > 0) {
                b->setProperty("tag", k.operation);
                const int tag = k.operation;
                action = [this, tag] {
                    press([this, tag](QString &t) { m_calculator.operate(t, tag); });
                };
            } else if (k.text == std::u16string_view(u".")) {
                action = [this] { press([this](QString &t) { m_calculator.point(t); }); };
            } else {
                action = [this] {
                    press([this](QString &t) { m_calculator.equals(t); });
                    // closeBox runs only after equals returns; if equals throws, the exception
                    // leaves the lambda first and the box stays open.
                    closeBox();
                };
            }
            if (k.text == std::u16string_view(u"*")) {
                QPalette p = b->palette();
                p.setColor(QPalette::ButtonText, Qt::red);
                b->setPalette(p);
                b->setStyleSheet(u"color: red;"_s);
            }
            widgets::connectGuarded(b, &QPushButton::clicked, this, m_messages, action);
        }
    }
    hide();
}

QPushButton *CalculatorBox::addKey(const QString &name, const QString &text, int x, int y, int w)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setGeometry(x, y, w, 25);
    // With NoFocus a clicked key does not take the keyboard focus, so the focus stays in the
    // amount edit.
    b->setFocusPolicy(Qt::NoFocus);
    QFont f = b->font();
    f.setBold(true);
    f.setPixelSize(14);
    b->setFont(f);
    return b;
}

template<typename Key> void CalculatorBox::press(Key key)
{
    // The key works on a local copy of the text. WriteBack's destructor runs both on a normal
    // return and during unwinding, so whatever the key left in the copy reaches the edit either
    // way.
    QString text = m_amount.text();
    struct WriteBack
    {
        QLineEdit &edit;
        QString &text;
        ~WriteBack()
        {
            // setText is called only when the text differs, so a key that changes nothing leaves
            // the edit untouched.
            if (edit.text() != text)
                edit.setText(text);
        }
    } writeBack {m_amount, text};
    key(text);
}

void CalculatorBox::reset()
{
    QString text = m_amount.text();
    m_calculator.reset(text);
    // Always writes "0", because Calculator::reset sets it.
    m_amount.setText(text);
}

void CalculatorBox::toggle()
{
    // The box's own visibility decides the direction, so the open and close icons can share this
    // one handler.
    if (!isHidden()) {
        closeBox();
    } else {
        show();
        raise();
        m_open.hide();
        m_close.show();
    }
}

void CalculatorBox::closeBox()
{
    hide();
    m_close.hide();
    m_open.show();
}

} // namespace ledger
