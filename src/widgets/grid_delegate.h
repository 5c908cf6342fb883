#pragma once

#include <QStyledItemDelegate>

namespace widgets {

class DataGrid;

// Paints the grid's cells (sky-blue current row, fixed cell colours, drop-down marks
// on date and lookup cells of the current row) and makes the cell editors: a
// drop-down calendar for dates, a drop-down list of names for lookup columns, a
// line edit for the rest.
class GridDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(DataGrid *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    // A cell too narrow for its text shows it elided at the end, and the whole
    // text as its tooltip.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    bool textFits(const QStyleOptionViewItem &option, const QModelIndex &index) const;

private:
    enum class Editor { Line, Date, Lookup };
    Editor editorFor(const QModelIndex &index) const;

    DataGrid *m_grid;
};

} // namespace widgets
