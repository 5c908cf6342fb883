#pragma once

#include <QStyledItemDelegate>

class QStandardItemModel;

namespace store {
class Query;
}
namespace widgets {
class DataGrid;
}

namespace loans {

// The editor of the register's 账户 column: a drop-down table of the accounts with
// their id and name under titles, which also opens as the user types a name. Cells
// are painted and written back as in the rest of the grid.
class AccountColumnDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    AccountColumnDelegate(widgets::DataGrid *grid, const store::Query *accounts);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    QAbstractItemDelegate *gridDelegate() const;
    QStandardItemModel *accountTable(QObject *parent) const;
    void finish(QWidget *editor) const;

    widgets::DataGrid *m_grid;
    const store::Query *m_accounts;
};

} // namespace loans
