/*
 * Paints the desktop page's fixed pictures into pixmaps with QPainter. background() fills a
 * PageSize gradient, then lays white rounded cards over it, each with a tinted group tag,
 * right-aligned captions and dotted separators; editorStrip() paints the signature editor's framed
 * strip with a title and a hint on a transparent EditorSize pixmap. Each helper in the anonymous
 * namespace sets its own pen and font before drawing, so they can be called in any order on one
 * painter. Caption positions are fixed numbers that must stay level with where the page puts its
 * figure labels, each FigureHeight tall.
 */
#include "desktop_picture.h"

#include "widgets/palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace reports::desktop_picture {
namespace {

using widgets::palette::Deep;
using widgets::palette::Mid;
using widgets::palette::pictureFont;

const QColor Line(0xc9, 0xdb, 0xec);
const QColor Ink(0x33, 0x4a, 0x60);
const QColor Soft(0x7a, 0x90, 0xa6);

// Fills a faint copy of the path shifted 1.5 px down before the white fill, so only a thin shadow
// shows below the card, then strokes the border last so nothing covers it. The callers' half-pixel
// origins such as 6.5 put the 1 px border on pixel centres, which keeps it sharp under
// antialiasing.
void card(QPainter &p, const QRectF &r)
{
    QPainterPath path;
    path.addRoundedRect(r, 6, 6);
    p.fillPath(path.translated(0, 1.5), QColor(0, 0x30, 0x60, 18));
    p.fillPath(path, Qt::white);
    p.setPen(QPen(Line, 1));
    p.drawPath(path);
}

// A group's name in a tinted tag on the left of its card.
void groupTag(QPainter &p, const QRect &r, const QString &text, const QColor &tint)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(r), 5, 5);
    p.fillPath(path, tint);
    p.setPen(Deep);
    p.setFont(pictureFont(14, true));
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, text);
}

// A line caption ending just before the figure that follows it at (figureLeft, top).
void caption(QPainter &p, int figureLeft, int top, const QString &text, bool strong = false)
{
    p.setPen(strong ? Deep : Ink);
    p.setFont(pictureFont(13, strong));
    // The box runs from figureLeft - 230 to figureLeft - 8, so the text ends 8 px before the
    // figure; with figureLeft 293 it spans x 63 to 285. Its height is FigureHeight, so captions
    // and figures at the same top share a vertical centre.
    p.drawText(QRect(figureLeft - 230, top, 222, FigureHeight), Qt::AlignRight | Qt::AlignVCenter,
               text + QStringLiteral("："));
}

void separator(QPainter &p, int left, int right, int y)
{
    p.setPen(QPen(Line, 1, Qt::DotLine));
    p.drawLine(left, y, right, y);
}

// A small heading with a coloured bar in front, over a chart.
void heading(QPainter &p, int left, int top, const QString &text, const QColor &bar)
{
    p.fillRect(QRect(left, top + 2, 4, 12), bar);
    p.setPen(Deep);
    p.setFont(pictureFont(13, true));
    p.drawText(QRect(left + 10, top, 240, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
}

} // namespace

QPixmap background()
{
    // The gradient below covers the whole pixmap, so its initial contents never show.
    QPixmap pm(PageSize);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRect all(QPoint(0, 0), PageSize);
    QLinearGradient g(all.topLeft(), all.bottomLeft());
    g.setColorAt(0, QColor(0xf4, 0xf8, 0xfc));
    g.setColorAt(1, QColor(0xe6, 0xef, 0xf8));
    p.fillRect(all, g);

    // The signature strip.
    card(p, QRectF(6.5, 8.5, 760, 28));

    const QColor assetsTint(0xe3, 0xf0, 0xe3), debtsTint(0xfb, 0xec, 0xde),
        monthTint(0xe4, 0xee, 0xf9);

    // Assets: balance, money lent out, their total.
    card(p, QRectF(6.5, 44.5, 454, 206));
    // The newlines stack the tag's characters one per line in the narrow 62 px tag.
    groupTag(p, QRect(16, 56, 62, 184), QStringLiteral("资\n产\n类\n："), assetsTint);
    caption(p, 293, 96, QStringLiteral("资金"));
    separator(p, 90, 450, 134);
    caption(p, 293, 153, QStringLiteral("债权"));
    separator(p, 90, 450, 192);
    caption(p, 293, 215, QStringLiteral("资产总计(单位：人民币)"), true);

    // Debts and net worth.
    card(p, QRectF(6.5, 258.5, 454, 118));
    groupTag(p, QRect(16, 268, 62, 98), QStringLiteral("负\n债\n类\n："), debtsTint);
    caption(p, 293, 283, QStringLiteral("债务"));
    separator(p, 90, 450, 318);
    caption(p, 293, 340, QStringLiteral("净资产＝资产类－负债类"), true);

    // This month and last month.
    card(p, QRectF(6.5, 384.5, 376, 96));
    // The month tags are 96 px wide and hold one unbroken line, so their captions start further
    // right than in the asset and debt cards.
    groupTag(p, QRect(16, 394, 96, 76), QStringLiteral("本月收支"), monthTint);
    caption(p, 251, 404, QStringLiteral("收入"));
    separator(p, 124, 372, 432);
    caption(p, 251, 453, QStringLiteral("支出"));

    card(p, QRectF(390.5, 384.5, 376, 96));
    groupTag(p, QRect(400, 394, 96, 76), QStringLiteral("上月收支"), monthTint);
    caption(p, 619, 407, QStringLiteral("收入"));
    separator(p, 508, 756, 432);
    caption(p, 619, 452, QStringLiteral("支出"));

    // The two rankings.
    card(p, QRectF(466.5, 40.5, 303, 336));
    // darker(120) divides the bar colour's brightness by 1.2, so the bar stays a shade deeper than
    // the tint it is paired with.
    heading(p, 476, 43, QStringLiteral("消费类别排行榜"), QColor(166, 202, 240).darker(120));
    separator(p, 476, 760, 208);
    heading(p, 476, 214, QStringLiteral("收入类别排行榜"), QColor(192, 220, 192).darker(125));
    return pm;
}

QPixmap editorStrip()
{
    QPixmap pm(EditorSize);
    // Needs a transparent start: the pixmap's contents are otherwise undefined, and the corners
    // outside the rounded frame must let the page show through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Inset by half a pixel and shrunk by one, so the 1 px stroke lies fully inside the pixmap;
    // for 758 by 93 the frame runs from 0.5 to 757.5 across and 0.5 to 92.5 down.
    path.addRoundedRect(QRectF(0.5, 0.5, EditorSize.width() - 1, EditorSize.height() - 1), 6, 6);
    QLinearGradient g(0, 0, 0, EditorSize.height());
    g.setColorAt(0, QColor(0xf7, 0xfb, 0xfe));
    g.setColorAt(1, QColor(0xdc, 0xea, 0xf6));
    p.fillPath(path, g);
    p.setPen(QPen(Mid, 1));
    p.drawPath(path);
    p.fillRect(QRect(12, 14, 4, 16), Mid);
    p.setPen(Deep);
    p.setFont(pictureFont(14, true));
    p.drawText(QRect(22, 10, 300, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("个性签名编辑"));
    p.setPen(Soft);
    p.setFont(pictureFont(12));
    // The hint begins at x 130, so it sits on the same line as the title, to its right.
    p.drawText(QRect(130, 10, 500, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("写一句话，每次打开桌面都能看到"));
    return pm;
}

} // namespace reports::desktop_picture
