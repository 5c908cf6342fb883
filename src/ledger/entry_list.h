#pragma once

#include "store/class_letter.h"
#include "store/statement.h"

#include <QDate>
#include <QString>

class QWidget;

namespace store {
class Connection;
class Query;
} // namespace store
namespace widgets {
class DataGrid;
class MessageService;
} // namespace widgets

namespace ledger {

// The entry list of a page: the grid m_grid over the list query, loaded with one
// day's entries or a searched range, and formatted after every load (widths, money
// format, row numbers in 编号, footer "合计:" and the sum of 金额).
class EntryList
{
public:
    EntryList(store::Connection &db, widgets::MessageService &messages,
              store::EntryClass entryClass, QWidget *parent);

    widgets::DataGrid *grid() const { return m_grid; }
    store::Query &query() const { return *m_query; }

    void loadDay(const QDate &day);
    // The same in two halves, for a page that reads the list with other figures at
    // once: the statement for the list query, then formatGrid() once it is open.
    store::Statement dayStatement(const QDate &day);
    // A text that is blank after trimming lists the whole range; otherwise the text
    // goes into the pattern untrimmed.
    void search(const QString &text, const QDate &from, const QDate &to);

    // The note column takes what the other columns leave of the list's width.
    void fitNoteColumn();

    // Widths, money format, row numbers and footer, after every load.
    void formatGrid();

private:
    store::EntryClass m_entryClass;
    store::Query *m_query;
    widgets::DataGrid *m_grid;
};

} // namespace ledger
