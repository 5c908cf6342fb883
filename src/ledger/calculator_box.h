#pragma once

#include "calculator.h"

#include <QGroupBox>

class QLineEdit;
class QPushButton;

namespace widgets {
class MessageService;
}

namespace ledger {

class IconLabel;

// "金额计算器": the drop-down box under the amount edit. Its keys work on the edit's
// text through the shared calculator state of the page's class; a conversion error goes to
// the general error display. The open and close icons toggle it.
class CalculatorBox final : public QGroupBox
{
    Q_OBJECT
public:
    CalculatorBox(CalculatorState &state, QLineEdit &amount, IconLabel &openIcon,
                  IconLabel &closeIcon, widgets::MessageService &messages,
                  QWidget *parent = nullptr);

    void toggle();   // either icon clicked
    void reset();    // "C" and the last step of the page's creation
    void closeBox(); // box hidden, open icon shown
    Calculator &calculator() { return m_calculator; }

private:
    QPushButton *addKey(const QString &name, const QString &text, int x, int y, int w = 33);
    // Runs a key on the amount text; the text is written back even when it throws.
    template<typename Key> void press(Key key);

    Calculator m_calculator;
    QLineEdit &m_amount;
    IconLabel &m_open;
    IconLabel &m_close;
    widgets::MessageService &m_messages;
};

} // namespace ledger
