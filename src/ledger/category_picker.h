#pragma once

#include "ledger_statements.h"

#include <QGroupBox>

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
// above a read-only list of categories (项目, 助记码; the top category's id f_id is
// hidden each time the list is opened).
class CategoryPicker final : public QGroupBox
{
    Q_OBJECT
public:
    CategoryPicker(store::Connection &db, widgets::MessageService &messages,
                   const QString &classLetter, QWidget *parent = nullptr);

    void openTops();                               // the top-category drop-down, for the class
    void list(const statements::Bound &statement); // replaces and opens the list
    void popUp();                                  // shown above everything else

    store::Query &listQuery() const { return *m_list; }
    widgets::DataGrid *grid() const { return DBGridEh2; }
    widgets::LookupComboBox *tops() const { return DBLookupComboboxEh3; }

private:
    QString m_class;
    store::Query *m_tops;
    store::Query *m_list;
    widgets::LookupComboBox *DBLookupComboboxEh3;
    widgets::DataGrid *DBGridEh2;
};

} // namespace ledger
