#pragma once

#include "ledger_statements.h"

#include <QGroupBox>
#include <optional>
#include <utility>

namespace store {
class Connection;
class Query;
} // namespace store
namespace widgets {
class DataGrid;
class LookupComboBox;
class MessageService;
} // namespace widgets

namespace ledger {

// "项目分类": the floating category picker. A drop-down of the class's top categories
// above a read-only list of categories (项目, 助记码; the top category's id f_id
// and the category's own id are hidden each time the list is opened).
class CategoryPicker final : public QGroupBox
{
    Q_OBJECT
public:
    CategoryPicker(store::Connection &db, widgets::MessageService &messages,
                   store::EntryClass entryClass, QWidget *parent = nullptr);

    // The top-category drop-down of the class: its query and statement, for a page that
    // opens it with its other lists.
    std::pair<store::Query *, store::Statement> topsReading() const;
    void list(const store::Statement &statement); // replaces and opens the list
    void popUp();                                 // shown above everything else

    // The list's current row: the category's name, its top category and its own id.
    struct Row
    {
        QString name;
        qint64 topId = 0;
        qint64 id = 0;
    };
    std::optional<Row> currentRow() const;
    void moveCurrent(int rows); // Up and Down typed in the category text

    widgets::DataGrid *grid() const { return m_grid; }
    widgets::LookupComboBox *tops() const { return m_topChoice; }

    // The category text the picker belongs to: a click there does not close it, a
    // click anywhere else does.
    void setEditor(QWidget *editor) { m_editor = editor; }

Q_SIGNALS:
    void picked(); // Enter on the list

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    store::EntryClass m_entryClass;
    store::Query *m_tops;
    store::Query *m_list;
    widgets::LookupComboBox *m_topChoice;
    widgets::DataGrid *m_grid;
    QWidget *m_editor = nullptr;
};

} // namespace ledger
