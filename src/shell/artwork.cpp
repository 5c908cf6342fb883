/*
 * Paints the program's pictures in code: the caption strip, top bar, navigation bar, content
 * background, footer, and the login background and buttons. They share one look of palette
 * gradients, thin separator lines and a gold coin carrying the yuan sign. The strip painters draw
 * straight into a caller's QPainter at a given rectangle, while the login pieces return finished
 * pixmaps. PaintedPanel stores one such painter and calls it over its whole rectangle on every
 * paint.
 */
#include "artwork.h"

#include "widgets/palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace shell {
namespace artwork {
namespace {

using widgets::palette::Deep;
using widgets::palette::Mid;
using widgets::palette::pictureFont;

// The separator colour, used for the bars' edge lines and the login frame.
const QColor Line(0xa7, 0xc4, 0xde);
// The text colour for the login labels and the secondary button.
const QColor Ink(0x24, 0x3b, 0x53);

// A round coin with the yuan sign: the program's mark.
void coin(QPainter &p, const QPointF &centre, qreal radius, const QColor &face, const QColor &sign)
{
    // Saving and restoring keeps the antialiasing, brush, pen and font set here from leaking into
    // the caller's painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's focus sits a third of the radius up and to the left of the centre, so the
    // face looks lit from the top left, and a radius of 1.4 times carries the gradient past the
    // rim.
    QRadialGradient g(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    g.setColorAt(0, face.lighter(125));
    g.setColorAt(1, face);
    p.setBrush(g);
    p.setPen(QPen(face.darker(130), 1));
    p.drawEllipse(centre, radius, radius);
    p.setPen(sign);
    // The sign's size follows the coin's radius: a radius of 12 gives int(14.4), which is 14.
    p.setFont(pictureFont(int(radius * 1.2), true));
    // The text box is the coin's bounding square, so AlignCenter puts the sign in the middle of
    // the coin.
    p.drawText(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
               Qt::AlignCenter, QStringLiteral("¥"));
    p.restore();
}

} // namespace

void captionStrip(QPainter &p, const QRect &r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, Mid);
    g.setColorAt(1, Deep);
    p.fillRect(r, g);
    // A radius of 12 centred 22 px in spans x 10 to 34, and the title below starts clear of it at
    // 42.
    coin(p, QPointF(r.left() + 22, r.center().y() + 0.5), 12, QColor(0xf2, 0xc1, 0x4e), Deep);
    p.setPen(Qt::white);
    p.setFont(pictureFont(15, true));
    p.drawText(r.adjusted(42, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Pelora家庭记账本"));
}

void topBar(QPainter &p, const QRect &r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0xf7, 0xfb, 0xfe));
    g.setColorAt(1, QColor(0xd9, 0xe9, 0xf6));
    p.fillRect(r, g);
    p.setPen(Line);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    // Centred at (44,36) with radius 22, the coin covers x 22 to 66, and the title and motto start
    // past it at 78 and 80.
    coin(p, QPointF(r.left() + 44, r.top() + 36), 22, QColor(0xf2, 0xc1, 0x4e), Deep);
    p.setPen(Deep);
    p.setFont(pictureFont(24, true));
    p.drawText(QRect(r.left() + 78, r.top() + 10, 400, 32), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("家庭记账本"));
    p.setPen(QColor(0x6b, 0x86, 0xa0));
    p.setFont(pictureFont(12));
    p.drawText(QRect(r.left() + 80, r.top() + 44, 400, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("精打细算　持家有道"));
}

void navigationBar(QPainter &p, const QRect &r)
{
    // Unlike the other bars, this gradient runs left to right, and the line on its right edge
    // separates the bar from the content.
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, QColor(0xf4, 0xf8, 0xfc));
    g.setColorAt(1, QColor(0xe2, 0xee, 0xf8));
    p.fillRect(r, g);
    p.setPen(Line);
    p.drawLine(r.topRight(), r.bottomRight());
}

void contentBackground(QPainter &p, const QRect &r)
{
    p.fillRect(r, QColor(0xfb, 0xfd, 0xff));
}

void footer(QPainter &p, const QRect &r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0xe4, 0xef, 0xf8));
    g.setColorAt(1, QColor(0xcf, 0xe2, 0xf2));
    p.fillRect(r, g);
    p.setPen(Line);
    p.drawLine(r.topLeft(), r.topRight());
}

QPixmap loginBackground(const QSize &size)
{
    // The new pixmap is not cleared, but the full-size fillRect below covers every pixel.
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r(QPoint(0, 0), size);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(0xf8, 0xfb, 0xfe));
    g.setColorAt(1, QColor(0xdc, 0xea, 0xf6));
    p.fillRect(r, g);

    // Left: the mark and the name on a blue band.
    const QRect band(0, 0, 160, size.height());
    QLinearGradient b(band.topLeft(), band.bottomLeft());
    b.setColorAt(0, Mid);
    b.setColorAt(1, Deep);
    p.fillRect(band, b);
    // x 80 is the middle of the 160-wide band.
    coin(p, QPointF(80, 88), 34, QColor(0xf2, 0xc1, 0x4e), Deep);
    p.setPen(Qt::white);
    p.setFont(pictureFont(18, true));
    p.drawText(QRect(0, 134, 160, 28), Qt::AlignCenter, QStringLiteral("Pelora"));
    p.setFont(pictureFont(14));
    p.drawText(QRect(0, 162, 160, 24), Qt::AlignCenter, QStringLiteral("家庭记账本"));

    p.setPen(Deep);
    p.setFont(pictureFont(18, true));
    p.drawText(QRect(176, 30, 280, 36), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("欢迎使用"));
    p.setPen(Ink);
    p.setFont(pictureFont(12));
    // The label boxes end at x 228, just left of the login dialog's fields at x 232, and their y
    // of 88 and 120 matches those fields.
    p.drawText(QRect(172, 88, 56, 22), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("用户名："));
    p.drawText(QRect(172, 120, 56, 24), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("密  码："));
    p.setPen(Line);
    // Shrinking by one pixel keeps the outline's right and bottom edges inside the pixmap.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    return pm;
}

QPixmap loginButton(const QString &text, const QSize &size, bool primary, bool pressed)
{
    QPixmap pm(size);
    // The transparent fill keeps the corners outside the rounded path see-through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QColor top = primary ? QColor(0x4f, 0x94, 0xcc) : QColor(0xf4, 0xf6, 0xf8);
    QColor bottom = primary ? Deep : QColor(0xd5, 0xdc, 0xe3);
    if (pressed) {
        // Darkening both stops by the same factor is the only difference between the pressed and
        // normal looks.
        top = top.darker(112);
        bottom = bottom.darker(112);
    }
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    QPainterPath path;
    // The half-pixel offset and one pixel less in size put the 1 px outline on pixel centres,
    // fully inside the pixmap.
    path.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 5, 5);
    p.fillPath(path, g);
    p.setPen(primary ? Deep.darker(120) : QColor(0xa9, 0xb4, 0xbf));
    p.drawPath(path);
    p.setPen(primary ? Qt::white : Ink);
    p.setFont(pictureFont(14, true));
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
    return pm;
}

} // namespace artwork

PaintedPanel::PaintedPanel(Painter painter, QWidget *parent)
    : QWidget(parent), m_painter(std::move(painter))
{
}

void PaintedPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The painter always gets the whole rect(), not the event's region, so each paint redraws the
    // entire picture.
    m_painter(p, rect());
}

} // namespace shell
