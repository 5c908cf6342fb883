/*
 * Provides two small clickable widgets: a picture button that swaps pixmaps while held down, and a
 * text label whose colour changes while the mouse is over it.
 */
#include "picture_button.h"

#include <QPainter>

namespace shell {

PictureButton::PictureButton(const QPixmap &normal, const QPixmap &pressed, QWidget *parent)
    : QAbstractButton(parent), m_normal(normal), m_pressed(pressed)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Sized to the normal picture; the pressed picture is drawn at the same corner and is clipped
    // if it is larger.
    resize(m_normal.size());
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, isDown() ? m_pressed : m_normal);
}

ClickLabel::ClickLabel(const QString &text, QWidget *parent) : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

QSize ClickLabel::sizeHint() const
{
    // The text's single-line extent plus 2 px of width and 4 px of height.
    return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(2, 4);
}

void ClickLabel::setTextColor(const QColor &c)
{
    m_color = c;
    update();
}

void ClickLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(underMouse() ? m_color.lighter(160) : m_color);
    // Black lightened stays black, so hovering over black text uses a fixed blue instead.
    if (underMouse() && m_color == QColor(Qt::black))
        p.setPen(QColor(0x2b, 0x5f, 0x8c));
    p.setFont(font());
    p.drawText(rect(), int(m_alignment), text());
}

} // namespace shell
