#include "amount_edit.h"

#include "amount_rules.h"

#include <QKeyEvent>
#include <QPainter>

namespace ledger {

AmountEdit::AmountEdit(QWidget *parent) : QLineEdit(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setToolTip(QStringLiteral("请在 英文输入法 状态下输入金额"));
}

void AmountEdit::keyPressEvent(QKeyEvent *event)
{
    // Pasted text would pass by the key rules: the amount is typed.
    if (event->matches(QKeySequence::Paste)) {
        event->accept();
        return;
    }
    // Ctrl+A, Ctrl+C, Ctrl+Z and the like type nothing, whatever text they carry
    // (Ctrl+Alt is AltGr on some keyboards, which does type: it stays filtered).
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    // Backspace arrives as a key that types "\b"; the filter decides on it too.
    // Delete types nothing, though X11 hands it over with the text "\x7f".
    const QChar key = event->key() == Qt::Key_Backspace     ? QChar(8)
        : event->key() == Qt::Key_Delete || typed.isEmpty() ? QChar()
                                                            : typed.front();
    // Typed over a selection, the key replaces it.
    const qsizetype start = hasSelectedText() ? selectionStart() : cursorPosition();
    const qsizetype length = hasSelectedText() ? selectedText().size() : 0;
    if (!key.isNull() && !amountKeyAccepted(text(), start, length, key)) {
        event->accept(); // dropped without a sound
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void AmountEdit::inputMethodEvent(QInputMethodEvent *event)
{
    event->ignore(); // the amount takes no composed text
}

namespace {

QPixmap calculatorIcon(IconLabel::Kind kind)
{
    QPixmap pixmap(16, 18);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(70, 90, 120));
    p.setBrush(QColor(225, 235, 248));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 15), 2, 2);
    p.setBrush(QColor(150, 190, 150));
    p.drawRect(QRectF(3.5, 3.5, 9, 3));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 90, 120));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p.drawRect(QRectF(4 + c * 3, 8.5 + r * 2.5, 2, 1.5));
    // The close icon carries a small red mark.
    if (kind == IconLabel::Kind::Close) {
        p.setBrush(QColor(200, 40, 40));
        p.drawEllipse(QRectF(10, 0, 6, 6));
    }
    return pixmap;
}

} // namespace

IconLabel::IconLabel(Kind kind, QWidget *parent) : QLabel(parent)
{
    setPixmap(calculatorIcon(kind));
    setFixedSize(16, 18);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("金额计算器"));
}

void IconLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    Q_EMIT clicked();
}

} // namespace ledger
