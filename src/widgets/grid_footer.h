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

    // The text painted under a column: the whole footer text, or when the column is
    // too narrow for it, its beginning elided at the end ("￥12345…"), never its
    // end alone. The whole text is the tooltip.
    QString shownText(int column) const;
    // What a sum column shows when its sum is beyond what Money holds; its tooltip
    // then says why.
    static QString beyondRangeText();
    // The column width at which `text` is shown whole.
    int widthFor(const QString &text) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    static constexpr int Margin = 4; // between a column's lines and its text
    int columnAt(int x) const;
    bool isBeyondRange(int column) const;
    QString wholeText(int column) const;

    DataGrid *m_grid;
    QColor m_color;
};

} // namespace widgets
