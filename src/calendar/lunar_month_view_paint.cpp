// Drawing of the calendar: the background bitmap and the cells of the grid.
#include "lunar_month_view.h"

#include "lunar_month_view_grid.h"

#include <QLocale>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace calendar {

using namespace Qt::StringLiterals;

namespace {

// The size is set in pixels, not points, so text keeps the same pixel height on every screen
// setting.
QFont pixelFont(const QString &family, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

// Interpolates each channel linearly: step 0 gives a, step steps - 1 gives b, and steps must
// exceed 1. With 256 steps, red 0 to 255 at step 128 gives 255 * 128 / 255 = 128.
QColor mix(const QColor &a, const QColor &b, int step, int steps)
{
    auto lerp = [&](int x, int y) { return x + (y - x) * step / (steps - 1); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()));
}

// Lays the picture over the background: ((100 - a) x background + a x picture) / 100,
// leaving out every pixel of the picture's key colour (its top-left pixel).
void blendPicture(QImage &background, const QImage &picture, const QRect &target, int alpha)
{
    // The picture is first drawn onto a white layer the size of the background, so every
    // background pixel has a matching layer pixel; outside the target the layer stays white.
    QImage layer(background.size(), QImage::Format_RGB32);
    layer.setDevicePixelRatio(background.devicePixelRatio());
    layer.fill(Qt::white);
    {
        QPainter p(&layer);
        p.drawImage(target, picture);
    }
    // Only RGB is compared, so the alpha of the key pixel plays no part.
    const QRgb key = picture.convertToFormat(QImage::Format_RGB32).pixel(0, 0);
    for (int y = 0; y < background.height(); ++y) {
        auto *dst = reinterpret_cast<QRgb *>(background.scanLine(y));
        const auto *src = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
        for (int x = 0; x < background.width(); ++x) {
            if ((src[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                continue;
            // With alpha 30, a background channel of 200 and a picture channel of 100 give (70 *
            // 200 + 30 * 100) / 100 = 170.
            auto channel = [&](int b, int s) { return ((100 - alpha) * b + alpha * s) / 100; };
            dst[x]
                = qRgb(channel(qRed(dst[x]), qRed(src[x])), channel(qGreen(dst[x]), qGreen(src[x])),
                       channel(qBlue(dst[x]), qBlue(src[x])));
        }
    }
}

} // namespace

void LunarMonthView::rebuildBackground()
{
    // With no area there is nothing to draw, and the old bitmap stays.
    if (width() <= 0 || height() <= 0)
        return;
    // Drawn at the screen's pixel density so that the numbers stay crisp.
    const qreal dpr = devicePixelRatioF();
    // The image is sized in device pixels, but its device pixel ratio lets the drawing below use
    // widget coordinates.
    QImage image(size() * dpr, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        if (m_showFrame) {
            p.setPen(m_colors[Frame]);
            p.drawRect(0, 0, width() - 1, height() - 1);
        }
        // The year fills the upper half of the grid's area and the month, larger, the lower half.
        if (m_showBackgroundYearMonth && m_dateTime.isValid()) {
            const QRect g = m_grid->geometry();
            const int half = g.height() / 2;
            p.setFont(pixelFont(u"Arial Black"_s, 64, QFont::Black));
            p.setPen(m_colors[BackgroundYear]);
            p.drawText(QRect(g.x(), g.y() + 6, g.width(), half), Qt::AlignCenter,
                       QString::number(m_dateTime.date().year()));
            p.setFont(pixelFont(u"Arial Black"_s, 120, QFont::Black));
            p.setPen(m_colors[BackgroundMonth]);
            p.drawText(QRect(g.x(), g.y() + half, g.width(), g.height() - half), Qt::AlignCenter,
                       QString::number(m_dateTime.date().month()));
        }
    }
    // When stretched, the picture is scaled to fit the widget with its aspect ratio kept. It is
    // centred when asked, and otherwise placed at the top left.
    if (!m_picture.isNull()) {
        QSize placed = m_picture.size();
        if (m_stretchPicture)
            placed.scale(size(), Qt::KeepAspectRatio);
        QPoint at(0, 0);
        if (m_centerPicture)
            at = QPoint((width() - placed.width()) / 2, (height() - placed.height()) / 2);
        // An opacity of 100 % shows the picture fully rather than hiding it.
        blendPicture(image, m_picture, QRect(at, placed), std::min(m_pictureOpacity, 100));
    }
    // Both this widget and the grid paint from this cached bitmap, so each is asked to repaint.
    m_background = QPixmap::fromImage(image);
    update();
    m_grid->update();
}

void LunarMonthView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
}

void LunarMonthView::paintGrid(QPainter &p, const QRect &exposed, bool hasFocus)
{
    // The grid draws the same bitmap shifted by its own position, so its background lines up with
    // the parent's.
    p.drawPixmap(-m_grid->pos(), m_background);
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 9; ++col) {
            const QRect r = m_grid->cellRect(col, row);
            // Only cells touching the exposed area are drawn.
            if (r.intersects(exposed))
                paintCell(p, col, row, r, hasFocus);
        }
    }
}

void LunarMonthView::paintCell(QPainter &p, int col, int row, const QRect &r, bool hasFocus)
{
    // Indexed by col - 1, with column 1 as Sunday.
    static const char16_t *const shortNames[] = {u"日", u"一", u"二", u"三", u"四", u"五", u"六"};
    const QFont small = pixelFont(u"宋体"_s, 12);
    const bool weekColumn = m_showWeekNumbers;
    auto weekLine = [&] {
        if (weekColumn && m_showWeekNumberLine) {
            p.setPen(m_colors[HeaderLine]);
            p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        }
    };

    if (row == 0) {
        p.setFont(small);
        if (col >= 1 && col <= 7) {
            // Full names are used above 36 pixels of width. dayName counts 1 as Monday and 7 as
            // Sunday, so column 1 maps to 7 and column 2 to 1.
            const QString name = r.width() > 36
                ? QLocale(QLocale::Chinese, QLocale::China)
                      .dayName(col == 1 ? 7 : col - 1, QLocale::LongFormat)
                : QString::fromUtf16(shortNames[col - 1]);
            // Columns 1 and 7, Sunday and Saturday, take the weekend colour.
            p.setPen(col == 1 || col == 7 ? m_colors[WeekendName] : m_colors[WeekdayName]);
            p.drawText(r.adjusted(0, 0, 0, -5), Qt::AlignCenter, name);
        } else if (col == 0 && weekColumn) {
            p.setPen(m_colors[WeekNumber]);
            p.drawText(r.adjusted(0, 0, 0, -5), Qt::AlignCenter, u"W"_s);
        }
        p.setPen(m_colors[HeaderLine]);
        // The header line runs 4 pixels above the cell's bottom, and the text box is 5 pixels
        // short so the name sits above it.
        p.drawLine(r.left(), r.bottom() - 4, r.right(), r.bottom() - 4);
        if (col == 0)
            weekLine();
        return;
    }
    if (col == 0) {
        if (weekColumn && !m_weekNumbers[row].isEmpty()) {
            p.setFont(small);
            p.setPen(m_colors[WeekNumber]);
            p.drawText(r, Qt::AlignCenter, m_weekNumbers[row]);
            weekLine();
        }
        return;
    }
    if (col == 8)
        return;

    // Uses the same numbering as the grid's clicks, 1-42.
    const int number = col + 7 * row - 7;
    const DayCell &c = m_cells[number];
    if (!c.valid)
        return;
    // Cells 40-42 of the last row carry the star sign centred, the year's stem-branch
    // right-aligned in 41 and the animal year left-aligned in 42, so the last two meet at their
    // shared border.
    if (number >= 40) {
        p.setFont(small);
        const Qt::Alignment align = number == 40 ? Qt::AlignHCenter
            : number == 41                       ? Qt::AlignRight
                                                 : Qt::AlignLeft;
        p.setPen(number == 40 ? m_colors[StarSign] : m_colors[YearAnimal]);
        p.drawText(r.adjusted(2, 8, -2, 0), align | Qt::AlignTop, c.lowerText);
        return;
    }
    // A cell with day 0 holds no date of the shown month.
    if (c.day == 0)
        return;

    const bool showSelected = number == m_selectedCell && (!m_hideSelection || hasFocus);
    if (showSelected) {
        // The selection gradient is drawn as 256 horizontal bands; in a cell shorter than 256
        // pixels, bands of zero height are skipped.
        constexpr int bands = 256;
        for (int i = 0; i < bands; ++i) {
            const int top = r.top() + r.height() * i / bands;
            const int bottom = r.top() + r.height() * (i + 1) / bands;
            if (bottom > top) {
                p.fillRect(QRect(r.left(), top, r.width(), bottom - top),
                           mix(m_colors[SelectionTop], m_colors[SelectionBottom], i, bands));
            }
        }
    }

    const QDate day(m_dateTime.date().year(), m_dateTime.date().month(), c.day);
    const int half = r.height() / 2;
    const QRect upper(r.left() + 1, r.top(), r.width() - 2, half);
    const QRect lower(r.left() + 1, r.top() + half, r.width() - 2, r.height() - half);
    // A hook may change the text or set defaultDraw to false to do its own drawing in the box.
    auto drawText = [&](const CellTextHook &hook, const QRect &box, const QFont &font,
                        const QColor &color, QString text, Qt::Alignment align) {
        bool defaultDraw = true;
        if (hook)
            hook(this, day, &p, box, c.selected, text, defaultDraw);
        if (!defaultDraw)
            return;
        p.setFont(font);
        p.setPen(color);
        // Text too wide for the box is cut with an ellipsis at its right end.
        p.drawText(box, align, QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
    };
    drawText(m_dayNumberHook, upper, m_dayNumberFont, c.dayColor, c.dayText,
             Qt::AlignHCenter | Qt::AlignBottom);
    drawText(m_lunarTextHook, lower, m_lunarTextFont, c.lowerColor, c.lowerText, Qt::AlignCenter);

    // The frame is drawn after the texts so it sits on top of them.
    if (showSelected) {
        p.setPen(m_colors[SelectionFrame]);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

} // namespace calendar
