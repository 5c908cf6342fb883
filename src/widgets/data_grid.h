#pragma once

#include "grid_columns.h"
#include "store/money.h"

#include <QTableView>

namespace store {
class Query;
}

namespace widgets {

class GridFooter;
class GridHeader;
class MessageService;
class QueryModel;

// The data-aware grid: a table view over a store query with column settings, a
// row indicator, a sky-blue current row and an optional footer row of static texts
// and sums. Its current row and the query's current row follow each other.
// Edits go through the query (batch or immediate, as the query is set).
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(MessageService &messages, QWidget *parent = nullptr);

    // Shows the query (which may be open or not). The grid lets go of it when the
    // query is destroyed.
    void setQuery(store::Query *query);
    store::Query *query() const;
    QueryModel *queryModel() const { return m_model; }

    // -- columns, by field name; settings hold across reloads --------------------
    using QTableView::setColumnHidden;
    using QTableView::setColumnWidth;
    // Column settings need a query shown first; they carry over to a later query.
    ColumnSettings &column(const QString &field); // call applyColumns() after changing
    void applyColumns();                          // titles, widths, hidden columns
    void setColumnTitle(const QString &field, const QString &title);
    void setColumnWidth(const QString &field, int width);
    void setColumnHidden(const QString &field, bool hidden = true);
    void setColumnReadOnly(const QString &field, bool readOnly = true);
    void setDisplayFormat(const QString &field, DisplayFormat format);
    void setRowNumbers(const QString &field);        // paints 1, 2, 3 … instead of the value
    void setDateEditor(const QString &field);        // drop-down calendar, stores a QDate
    void setInputMethodClosed(const QString &field); // amounts: Latin keys, no Chinese input
    void setFixedCells(const QString &field, const QColor &color = colors::MoneyGreen);
    void setFooterText(const QString &field, const QString &text);
    void setFooterSum(const QString &field, DisplayFormat format = DisplayFormat::Money);
    // The whole list's sum of a sum column, from the store, shown while the query is
    // still reading its rows (see QueryModel::setFooterTotal).
    void setFooterTotal(const QString &field, const store::Money &total);
    // Adds a lookup field to the query and makes it a drop-down column: it shows
    // sourceResult of the source row whose sourceKey equals keyField, and a pick
    // sets keyField.
    void addLookupColumn(const QString &name, const QString &keyField, const store::Query *source,
                         const QString &sourceKey, const QString &sourceResult);

    // -- grid settings ----------------------------------------------------------
    void setReadOnly(bool readOnly);
    void setRowHeight(int pixels);
    int rowHeight() const;
    void setRowIndicator(bool shown);
    void setFitToWidth(bool fit); // columns share the width in proportion to their widths
    void setFooterVisible(bool shown);
    bool isFooterVisible() const { return m_footerShown; }
    void setFooterColor(const QColor &color);
    void setFixedColor(const QColor &color); // titles, indicator and footer corner
    void setCurrentRowHighlight(bool on)
    {
        m_highlight = on;
        viewport()->update();
    }
    bool highlightsCurrentRow() const { return m_highlight; }
    QColor currentRowColor() const { return colors::SkyBlue; }
    GridFooter *footer() const { return m_footer; }

    // What the grid shows, for printing and checks.
    QString cellText(int row, const QString &field) const;
    QString footerText(const QString &field) const;

    // -- editing through the query; errors go to the general error display -----
    using QTableView::edit;
    bool appendRow(); // a new empty row at the end, made current
    bool deleteCurrentRow();

Q_SIGNALS:
    void mousePressed(const QModelIndex &index, Qt::MouseButton button); // after the row moved
    void cellClicked(const QModelIndex &index);     // a click released on a cell
    void rowMovedByKey(const QModelIndex &current); // a key made another row current

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void followQuery();
    void placeFooter();
    void fitVerticalRange();
    void fitColumns();
    void updateRow(int row);

    MessageService &m_messages;
    QueryModel *m_model = nullptr;
    QList<QMetaObject::Connection> m_queryConnections; // to the query shown
    GridHeader *m_header;
    GridHeader *m_indicator;
    GridFooter *m_footer;
    bool m_footerShown = false;
    bool m_highlight = true;
    bool m_fitToWidth = false;
    bool m_readOnly = false;
    bool m_following = false;
    bool m_placing = false;
};

} // namespace widgets
