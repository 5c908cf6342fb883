#pragma once

#include <QLabel>
#include <QLineEdit>

namespace ledger {

// The amount edit: right-aligned, without input method, and with the key filter
// of amountKeyAccepted() on every typed character, judged with the selection it
// replaces. Keys that type nothing (arrows, Delete, Home, Ctrl+A) pass as they are;
// pasting is refused.
class AmountEdit final : public QLineEdit
{
    Q_OBJECT
public:
    explicit AmountEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
};

// A small clickable picture: the calculator's open and close icons.
class IconLabel final : public QLabel
{
    Q_OBJECT
public:
    enum class Kind { Open, Close };
    IconLabel(Kind kind, QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace ledger
