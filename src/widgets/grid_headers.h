#pragma once

#include <QColor>
#include <QHeaderView>

namespace widgets {

// The grid's fixed cells: column titles across the top and the row indicator down
// the left, painted flat in one colour so that they look the same under any style.
class GridHeader final : public QHeaderView
{
    Q_OBJECT
public:
    // Vertical headers are row indicators: no text, a mark on the current row.
    GridHeader(Qt::Orientation orientation, QWidget *parent);

    void setFixedColor(const QColor &color);
    QColor fixedColor() const { return m_color; }
    void setCurrentRow(int row);

    static QColor lineColor();

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QColor m_color;
    int m_currentRow = -1;
};

} // namespace widgets
