#pragma once

#include <QWidget>

#include <array>

namespace calendar {

class LunarMonthView;

// The 9 x 7 day grid of LunarMonthView: column 0 week numbers, 1-7 Sunday to Saturday,
// 8 a filler; row 0 the weekday header, rows 1-6 the weeks. Drawn by the calendar.
class LunarMonthGrid : public QWidget
{
    Q_OBJECT

public:
    explicit LunarMonthGrid(LunarMonthView *owner);

    void setFirstColumnWidth(int width);
    int firstColumnWidth() const { return m_firstColumn; }
    void setHeaderHeight(int height) { m_headerHeight = height; }

    // Spreads the width and height over the columns and rows.
    void layoutCells();
    QRect cellRect(int col, int row) const;
    int columnAt(int x) const;
    int rowAt(int y) const;
    int columnWidth(int col) const { return m_widths[col]; }
    int rowHeight(int row) const { return m_heights[row]; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    LunarMonthView *m_owner;
    int m_firstColumn = 6;
    int m_headerHeight = 18;
    bool m_mouseDown = false;
    std::array<int, 9> m_widths {};
    std::array<int, 7> m_heights {};
};

} // namespace calendar
