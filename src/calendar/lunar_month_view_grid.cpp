/*
 * Gives the month view a child widget that splits its area into 9 columns and 7 rows, turns left
 * clicks and arrow keys into cell numbers, and hands all painting back to the owner. The stored
 * widths and heights are filled by layoutCells, which runs on every resize and first-column
 * change. cellRect, columnAt and rowAt only read those arrays, so they reflect the last layout.
 * Day cells are numbered 1-42 as col + 7 * row - 7 over columns 1-7 and rows 1-6. Keyboard moves
 * read the owner's m_selectedCell directly and report the target through chooseCell.
 */
#include "lunar_month_view_grid.h"

#include "lunar_month_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace calendar {

LunarMonthGrid::LunarMonthGrid(LunarMonthView *owner) : QWidget(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("DayGrid"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LunarMonthGrid::setFirstColumnWidth(int width)
{
    m_firstColumn = width;
    layoutCells();
    update();
}

void LunarMonthGrid::layoutCells()
{
    // Each day column gets an equal share of what column 0 leaves, minus one pixel, and never less
    // than 1: width 300 with first column 6 gives 294 / 7 - 1 = 41.
    const int dayWidth = std::max(1, (width() - m_firstColumn) / 7 - 1);
    m_widths[0] = m_firstColumn;
    for (int c = 1; c <= 7; ++c)
        m_widths[c] = dayWidth;
    // The filler column takes the remainder, so the columns always add up to the width: 300 - 6 -
    // 7 * 41 = 7.
    m_widths[8] = std::max(0, width() - m_firstColumn - 7 * dayWidth);

    const int weekHeight = std::max(1, (height() - m_headerHeight) / 6 - 1);
    m_heights[0] = m_headerHeight;
    for (int r = 1; r <= 5; ++r)
        m_heights[r] = weekHeight;
    // The sixth week row takes the rest of the height: height 150 with header 18 gives rows of 132
    // / 6 - 1 = 21 and a last row of 150 - 18 - 105 = 27.
    m_heights[6] = std::max(1, height() - m_headerHeight - 5 * weekHeight);
}

// Sums the sizes of the columns and rows before the cell, so col must lie in 0-8 and row in 0-6.
QRect LunarMonthGrid::cellRect(int col, int row) const
{
    int x = 0, y = 0;
    for (int c = 0; c < col; ++c)
        x += m_widths[c];
    for (int r = 0; r < row; ++r)
        y += m_heights[r];
    return {x, y, m_widths[col], m_heights[row]};
}

int LunarMonthGrid::columnAt(int x) const
{
    // Walks the columns left to right; x left of 0 or past the last column gives -1.
    for (int c = 0, left = 0; c < 9; left += m_widths[c], ++c) {
        if (x >= left && x < left + m_widths[c])
            return c;
    }
    return -1;
}

int LunarMonthGrid::rowAt(int y) const
{
    for (int r = 0, top = 0; r < 7; top += m_heights[r], ++r) {
        if (y >= top && y < top + m_heights[r])
            return r;
    }
    return -1;
}

void LunarMonthGrid::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // The focus state lets the owner decide whether a selection hidden without focus is drawn.
    m_owner->paintGrid(p, event->rect(), hasFocus());
}

void LunarMonthGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCells();
}

void LunarMonthGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    m_mouseDown = true;
    const int col = columnAt(event->position().toPoint().x());
    const int row = rowAt(event->position().toPoint().y());
    // Only day cells react; the header row, the week-number column, the filler column and misses
    // (-1) are ignored. Column 3 of row 2 is cell 3 + 14 - 7 = 10.
    if (col >= 1 && col <= 7 && row >= 1)
        m_owner->chooseCell(col + 7 * row - 7, m_mouseDown);
}

void LunarMonthGrid::leaveEvent(QEvent *event)
{
    // Nothing in this class clears the flag on release, so leaving the widget is what resets it.
    m_mouseDown = false;
    QWidget::leaveEvent(event);
}

void LunarMonthGrid::keyPressEvent(QKeyEvent *event)
{
    int delta = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        delta = -1;
        break;
    case Qt::Key_Right:
        delta = 1;
        break;
    case Qt::Key_Up:
        delta = -7;
        break;
    case Qt::Key_Down:
        delta = 7;
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    // A 'from' below 1 means the month has no selected cell, and keys then do nothing.
    const int from = m_owner->m_selectedCell;
    const int to = from + delta;
    // Stay within the row for left and right, as a grid does.
    if (from < 1 || to < 1 || to > 42 || (std::abs(delta) == 1 && (from - 1) / 7 != (to - 1) / 7))
        return;
    // Left from cell 8 would give 7: (7 / 7 = 1) differs from (6 / 7 = 0), so that move is
    // refused, while up and down may reach any cell from 1 to 42.
    m_owner->chooseCell(to, false);
}

void LunarMonthGrid::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // A repaint follows every focus change because the selection's visibility can depend on focus.
    update();
}

void LunarMonthGrid::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

} // namespace calendar
