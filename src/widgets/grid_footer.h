#pragma once

#include <QColor>
#include <QWidget>

namespace widgets {

class DataGrid;

// The footer row under a grid's rows: static texts and column sums, aligned with
// the columns above and scrolled with them.
class GridFooter final : public QWidget
{
    Q_OBJECT
public:
    explicit GridFooter(DataGrid *grid);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DataGrid *m_grid;
    QColor m_color;
};

} // namespace widgets
