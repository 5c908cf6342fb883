/*
 * Paints the grid's headers flat. Horizontal headers draw centred column titles, and vertical ones
 * draw a triangle on the current row; both use one fill colour with line-coloured right and bottom
 * edges. setFixedColor and setCurrentRow change what paintSection reads and then repaint the
 * viewport. GridFooter reuses lineColor and fixedColor so its borders and corner match these
 * headers.
 */
#include "grid_headers.h"

#include <QPainter>

namespace widgets {

GridHeader::GridHeader(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent), m_color(236, 240, 245)
{
    // Sections neither highlight nor react to clicks, so the headers cannot start sorting or
    // selection.
    setHighlightSections(false);
    setSectionsClickable(false);
    if (orientation == Qt::Vertical) {
        setSectionResizeMode(QHeaderView::Fixed);
        // The indicator column has a fixed width of 14 pixels; sectionSizeFromContents reports the
        // same width for vertical sections.
        setFixedWidth(14);
    }
}

QColor GridHeader::lineColor()
{
    return QColor(196, 203, 212);
}

void GridHeader::setFixedColor(const QColor &color)
{
    m_color = color;
    viewport()->update();
}

void GridHeader::setCurrentRow(int row)
{
    // The viewport is repainted only when the row really changes.
    if (row == m_currentRow)
        return;
    m_currentRow = row;
    viewport()->update();
}

QSize GridHeader::sectionSizeFromContents(int logicalIndex) const
{
    if (orientation() == Qt::Vertical)
        return QSize(14, defaultSectionSize());
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // A title row is at least the font height plus 8 pixels of padding.
    size.setHeight(qMax(size.height(), fontMetrics().height() + 8));
    return size;
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    painter->fillRect(rect, m_color);
    painter->setPen(lineColor());
    // Only the right and bottom edges are drawn, so neighbouring sections together form single
    // grid lines.
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    if (orientation() == Qt::Horizontal) {
        const QString title
            = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(rect.adjusted(3, 0, -3, 0), Qt::AlignCenter, title);
    } else if (logicalIndex == m_currentRow) {
        // The row indicator: a small solid triangle pointing at the current row.
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(40, 48, 60));
        const QPointF c = QRectF(rect).center();
        // A triangle 5 pixels wide and 8 tall, centred in the section and pointing right.
        const QPointF tri[3]
            = {{c.x() - 2.5, c.y() - 4}, {c.x() - 2.5, c.y() + 4}, {c.x() + 2.5, c.y()}};
        painter->drawPolygon(tri, 3);
    }
    // Restoring the painter undoes the pen, brush and antialiasing before the next section is
    // painted.
    painter->restore();
}

} // namespace widgets
