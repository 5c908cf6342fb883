/*
 * A QTableView over a store::Query, shown through a QueryModel that the grid creates for each
 * query. Per-column settings such as title, width, hidden, format and footer live in that model,
 * and they and the read-only state are carried over when the query changes. The current row is
 * kept in step both ways: followQuery moves the view to the query's current row after it scrolls,
 * and currentChanged moves the query to the row picked in the view, with m_following stopping each
 * from echoing the other. A GridFooter strip sits in a bottom viewport margin set by placeFooter.
 * Query calls that can fail run through runGuarded with the grid's MessageService.
 */
#include "data_grid.h"

#include "grid_delegate.h"
#include "grid_footer.h"
#include "grid_headers.h"
#include "guard.h"
#include "query_model.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace widgets {

DataGrid::DataGrid(MessageService &messages, QWidget *parent)
    : QTableView(parent)
    , m_messages(messages)
    , m_header(new GridHeader(Qt::Horizontal, this))
    , m_indicator(new GridHeader(Qt::Vertical, this))
    , m_footer(new GridFooter(this))
{
    setHorizontalHeader(m_header);
    setVerticalHeader(m_indicator);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key pressed starts an edit, so typing on a cell replaces its text. setReadOnly(false)
    // restores this same set of triggers.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    setTabKeyNavigation(true);
    m_header->setDefaultSectionSize(80);
    m_header->setMinimumSectionSize(12);
    m_header->setStretchLastSection(false);
    m_header->setDefaultAlignment(Qt::AlignCenter);
    // Sets the vertical header's default row height, which is also the footer's height.
    setRowHeight(22);
    m_footer->hide();

    connect(this, &QAbstractItemView::clicked, this, &DataGrid::cellClicked);
    // The footer is repainted whenever columns change width or scroll sideways, the two things
    // that move column edges.
    connect(m_header, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer,
            qOverload<>(&QWidget::update));
}

void DataGrid::setQuery(store::Query *query)
{
    // The query shown before no longer moves the grid, nor takes its model along
    // when it goes.
    for (const QMetaObject::Connection &c : std::as_const(m_queryConnections))
        disconnect(c);
    m_queryConnections.clear();
    // The new model is built and given to the view before the old one is deleted, so its settings
    // can still be copied and the view never holds a deleted model. A null query leaves the grid
    // empty with no model.
    QueryModel *old = m_model;
    m_model = query ? new QueryModel(*query, m_messages, this) : nullptr;
    if (m_model) {
        // Column settings and read-only state belong to the grid, whatever it shows.
        if (old)
            m_model->setAllSettings(old->allSettings());
        m_model->setReadOnly(m_readOnly);
    }
    setModel(m_model);
    delete old;
    if (!m_model)
        return;
    // The model's own connections are not stored in m_queryConnections; Qt drops them when the
    // model is deleted.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::applyColumns);
    connect(m_model, &QueryModel::footerChanged, m_footer, qOverload<>(&QWidget::update));
    // These connections are the only ones tied to the query, so they are what the next setQuery or
    // the destroyed handler cuts.
    m_queryConnections = {
        connect(query, &store::Query::afterScroll, this, &DataGrid::followQuery),
        connect(query, &QObject::destroyed, this,
                [this] {
                    // When the query is destroyed, the model that refers to it is dropped and
                    // deleted before anything can reach it, and the list is cleared because Qt has
                    // already ended those connections.
                    m_queryConnections.clear();
                    QueryModel *gone = m_model;
                    m_model = nullptr;
                    setModel(nullptr);
                    delete gone;
                }),
    };
    applyColumns();
    followQuery();
}

store::Query *DataGrid::query() const
{
    return m_model ? &m_model->query() : nullptr;
}

// ---- columns ------------------------------------------------------------------

ColumnSettings &DataGrid::column(const QString &field)
{
    // Every setter that goes through column() needs a query set first, and the same goes for the
    // setters that use m_model directly.
    Q_ASSERT(m_model);
    return m_model->settings(field);
}

void DataGrid::applyColumns()
{
    if (!m_model)
        return;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const ColumnSettings &s = m_model->settings(c);
        setColumnHidden(c, s.hidden);
        // A negative width means the header's default size, 80 pixels.
        m_header->resizeSection(c, s.width >= 0 ? s.width : m_header->defaultSectionSize());
    }
    if (m_fitToWidth)
        fitColumns();
    m_header->viewport()->update();
    viewport()->update();
    m_footer->update();
}

void DataGrid::setColumnTitle(const QString &field, const QString &title)
{
    column(field).title = title;
    // A new title only needs the header repainted.
    m_header->viewport()->update();
}

void DataGrid::setColumnWidth(const QString &field, int width)
{
    column(field).width = width;
    applyColumns();
}

void DataGrid::setColumnHidden(const QString &field, bool hidden)
{
    column(field).hidden = hidden;
    applyColumns();
}

void DataGrid::setColumnReadOnly(const QString &field, bool readOnly)
{
    // The read-only, input-method and date-editor flags are read only when editing, so nothing
    // needs repainting.
    column(field).readOnly = readOnly;
}

void DataGrid::setDisplayFormat(const QString &field, DisplayFormat format)
{
    column(field).format = format;
    viewport()->update();
}

void DataGrid::setRowNumbers(const QString &field)
{
    column(field).rowNumbers = true;
    viewport()->update();
}

void DataGrid::setInputMethodClosed(const QString &field)
{
    column(field).inputMethodClosed = true;
}

void DataGrid::setDateEditor(const QString &field)
{
    column(field).dateEditor = true;
}

void DataGrid::setFixedCells(const QString &field, const QColor &color)
{
    column(field).background = color;
    viewport()->update();
}

void DataGrid::setFooterText(const QString &field, const QString &text)
{
    ColumnSettings &s = column(field);
    s.footer = FooterKind::Text;
    s.footerText = text;
    m_footer->update();
}

void DataGrid::setFooterSum(const QString &field, DisplayFormat format)
{
    ColumnSettings &s = column(field);
    s.footer = FooterKind::Sum;
    s.footerFormat = format;
    // The model recomputes the sum before the footer repaints.
    m_model->refreshFooter();
    m_footer->update();
}

void DataGrid::setFooterTotal(const QString &field, const store::Money &total)
{
    // The given total is shown as it stands instead of being summed from the rows.
    m_model->setFooterTotal(m_model->columnOf(field), total);
    m_footer->update();
}

void DataGrid::addLookupColumn(const QString &name, const QString &keyField,
                               const store::Query *source, const QString &sourceKey,
                               const QString &sourceResult)
{
    m_model->addLookupField(name, keyField, source, sourceKey, sourceResult);
    // Afterwards the view's current cell is put back on the query's current row.
    followQuery();
}

QString DataGrid::cellText(int row, const QString &field) const
{
    if (!m_model)
        return {};
    return m_model->displayText(row, m_model->columnOf(field));
}

QString DataGrid::footerText(const QString &field) const
{
    if (!m_model)
        return {};
    return m_model->footerText(m_model->columnOf(field));
}

// ---- grid settings -------------------------------------------------------------

void DataGrid::setReadOnly(bool readOnly)
{
    // The flag is kept so that a model made by a later setQuery is read-only too.
    m_readOnly = readOnly;
    if (m_model)
        m_model->setReadOnly(readOnly);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

void DataGrid::setRowHeight(int pixels)
{
    // The minimum is never above the requested height. Example: 22 gives a minimum of 12 and a
    // default of 22, while 8 gives a minimum of 8, so the header does not raise the rows back to
    // 12.
    m_indicator->setMinimumSectionSize(qMin(pixels, 12));
    m_indicator->setDefaultSectionSize(pixels);
}

int DataGrid::rowHeight() const
{
    return m_indicator->defaultSectionSize();
}

void DataGrid::setRowIndicator(bool shown)
{
    m_indicator->setVisible(shown);
    // updateGeometries also lays the footer out again.
    updateGeometries();
}

void DataGrid::setFitToWidth(bool fit)
{
    m_fitToWidth = fit;
    // While fitting, the columns fill the viewport, so no horizontal scroll bar is needed.
    setHorizontalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    applyColumns();
}

void DataGrid::setFooterVisible(bool shown)
{
    m_footerShown = shown;
    m_footer->setVisible(shown);
    updateGeometries();
}

void DataGrid::setFooterColor(const QColor &color)
{
    m_footer->setColor(color);
}

void DataGrid::setFixedColor(const QColor &color)
{
    m_header->setFixedColor(color);
    m_indicator->setFixedColor(color);
    m_footer->update();
}

// ---- editing -------------------------------------------------------------------

bool DataGrid::appendRow()
{
    if (!m_model)
        return false;
    return runGuarded(m_messages, [this] {
        // append() gives the new row's index; the result returned is runGuarded's.
        const int row = m_model->query().append();
        scrollTo(m_model->index(row, 0));
    });
}

bool DataGrid::deleteCurrentRow()
{
    // Without a current row there is nothing to delete, and false is returned without calling the
    // query.
    if (!m_model || m_model->query().currentRow() < 0)
        return false;
    return runGuarded(m_messages, [this] { m_model->query().deleteCurrent(); });
}

// A click on a cell of the current row opens its editor at once. Qt would wait a
// double click's interval first and, meanwhile, take typed keys for a search among
// the rows, so the start of a name typed right after the click was lost. A double
// click still edits: its second click lands in the open editor.
bool DataGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // AllEditTriggers with no event makes QAbstractItemView open the editor at once instead of
    // starting its delayed-edit timer. This happens only while SelectedClicked is among the grid's
    // triggers, so a read-only grid stays closed.
    if (trigger == SelectedClicked && (editTriggers() & SelectedClicked))
        return QTableView::edit(index, AllEditTriggers, nullptr);
    return QTableView::edit(index, trigger, event);
}

// Text committed by an input method (a Chinese name) opens the current cell's editor
// as a typed key does, and goes into it: Qt opens the editor but drops the text.
// Text still being composed is left to Qt, which passes the keyboard to the editor.
void DataGrid::inputMethodEvent(QInputMethodEvent *event)
{
    const QModelIndex current = currentIndex();
    if (!event->commitString().isEmpty() && state() != EditingState
        && edit(current, AnyKeyPressed, nullptr)) {
        if (QWidget *editor = indexWidget(current)) {
            // Goes to the editor's focus proxy when it has one, the widget that actually takes the
            // text.
            QApplication::sendEvent(editor->focusProxy() ? editor->focusProxy() : editor, event);
            return;
        }
    }
    QTableView::inputMethodEvent(event);
}

// ---- current row ------------------------------------------------------------------

void DataGrid::followQuery()
{
    // m_following stops this from running while currentChanged is moving the query, and stops it
    // from re-entering itself.
    if (!m_model || m_following)
        return;
    const int row = m_model->query().currentRow();
    // The row indicator follows the query even when the view's row is already right.
    m_indicator->setCurrentRow(row);
    if (row == currentIndex().row())
        return;
    m_following = true;
    int column = currentIndex().column();
    if (column < 0 || isColumnHidden(column)) {
        column = 0;
        // The loop stops at the last column even if that one is hidden, so the index stays in
        // range. Example: with three columns and columns 0 and 1 hidden, it picks column 2.
        while (column < m_model->columnCount() - 1 && isColumnHidden(column))
            ++column;
    }
    // A query with no current row (-1) clears the view's current index.
    const QModelIndex target = row >= 0 ? m_model->index(row, column) : QModelIndex();
    setCurrentIndex(target);
    if (target.isValid())
        scrollTo(target);
    m_following = false;
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (previous.row() != current.row()) {
        // Both whole rows are repainted, not only the two cells Qt updates, so anything drawn
        // across the row follows the move.
        updateRow(previous.row());
        updateRow(current.row());
    }
    m_indicator->setCurrentRow(current.row());
    if (!m_model || m_following || !current.isValid())
        return;
    store::Query &q = m_model->query();
    if (q.currentRow() != current.row()) {
        m_following = true;
        // m_following makes the afterScroll this triggers skip followQuery, so the view is not
        // moved back in the middle of the change.
        runGuarded(m_messages, [&] { q.setCurrentRow(current.row()); });
        m_following = false;
        // The query may have refused or moved elsewhere (a failed post).
        followQuery();
    }
}

void DataGrid::updateRow(int row)
{
    if (row < 0 || !m_model)
        return;
    const QRect r = visualRect(m_model->index(row, 0));
    // The repainted band spans the viewport's full width at the row's height.
    viewport()->update(QRect(0, r.top(), viewport()->width(), r.height()));
}

void DataGrid::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    // Emitted after Qt's own handling, so selection and current cell already reflect the press.
    Q_EMIT mousePressed(indexAt(event->position().toPoint()), event->button());
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    const int before = currentIndex().row();
    // Ctrl+End goes to the list's last row, not the last one read so far.
    if (event->key() == Qt::Key_End && (event->modifiers() & Qt::ControlModifier) && m_model
        && m_model->canFetchMore({})
        && !runGuarded(m_messages, [&] { m_model->query().fetchAll(); }))
        return;
    QTableView::keyPressEvent(event);
    const QModelIndex current = currentIndex();
    // Only row changes are reported; moving between columns of the same row emits nothing.
    if (current.isValid() && current.row() != before)
        Q_EMIT rowMovedByKey(current);
}

void DataGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // The current row is repainted on every focus change, so its look can follow the grid's focus.
    updateRow(currentIndex().row());
}

void DataGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    updateRow(currentIndex().row());
}

// ---- layout: the footer sits between the rows and the horizontal scroll bar ----------

void DataGrid::updateGeometries()
{
    // QTableView::updateGeometries() sets the viewport margins with a bottom of 0;
    // the footer's margin is put back afterwards. Changing the margins resizes the
    // viewport, which calls this again: the nested call must not reset them.
    if (m_placing)
        return;
    // Runs before placeFooter because the base call resets the bottom margin that placeFooter then
    // sets again.
    QTableView::updateGeometries();
    placeFooter();
}

void DataGrid::placeFooter()
{
    if (m_placing)
        return;
    // While set, the updateGeometries triggered by setViewportMargins returns at once.
    m_placing = true;
    const QMargins m = viewportMargins();
    // The footer is one row high; when hidden, the bottom margin goes back to 0.
    const int height = m_footerShown ? rowHeight() : 0;
    if (m.bottom() != height) {
        setViewportMargins(m.left(), m.top(), m.right(), height);
        // The base class computed the scroll range for the taller viewport, so it is redone for
        // the shorter one.
        fitVerticalRange();
    }
    if (m_footerShown) {
        const QRect vg = viewport()->geometry();
        const int left = m_indicator->isVisible() ? m_indicator->width() : 0;
        // QRect::bottom() is the last pixel row, hence +1. Example: a viewport at y 24 that is 300
        // high ends at 323, so the footer goes at y 324 with the row height. It also extends left
        // over the row indicator when that is shown.
        m_footer->setGeometry(vg.left() - left, vg.bottom() + 1, vg.width() + left, height);
        m_footer->update();
    }
    m_placing = false;
}

// The vertical range for the viewport left above the footer (the table view took
// it from the viewport before the footer's margin).
void DataGrid::fitVerticalRange()
{
    if (!model())
        return;
    const int h = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    if (verticalScrollMode() == QAbstractItemView::ScrollPerPixel) {
        // In pixel mode the maximum is the total height of all rows minus the visible height.
        bar->setRange(0, qMax(0, verticalHeader()->length() - h));
        bar->setPageStep(h);
        return;
    }
    const int rows = model()->rowCount(rootIndex());
    int fit = 0;
    // Counts how many rows, from the last one up, fit in the viewport, skipping hidden rows.
    // Example: 10 rows of 22 pixels and h = 100 gives 4 rows (88 pixels), a range of 0 to 6 and a
    // page step of 4.
    for (int r = rows - 1, used = 0; r >= 0; --r) {
        if (isRowHidden(r))
            continue;
        used += QTableView::rowHeight(r);
        if (used > h)
            break;
        ++fit;
    }
    bar->setRange(0, qMax(0, rows - fit));
    bar->setPageStep(qMax(1, fit));
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // Fitted widths are recomputed for every new viewport width.
    if (m_fitToWidth)
        fitColumns();
}

void DataGrid::fitColumns()
{
    if (!m_model)
        return;
    int total = 0;
    QVector<int> visible;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        const int w = m_model->settings(c).width;
        // total is the sum of the visible columns' set or default widths, the base that the
        // scaling divides by.
        total += w >= 0 ? w : m_header->defaultSectionSize();
        visible << c;
    }
    const int available = viewport()->width();
    // With no visible columns, a zero total or an unsized viewport, the widths stay as they are.
    if (visible.isEmpty() || total <= 0 || available <= 0)
        return;
    int used = 0;
    for (int i = 0; i < visible.size(); ++i) {
        const int c = visible[i];
        const int w = m_model->settings(c).width >= 0 ? m_model->settings(c).width
                                                      : m_header->defaultSectionSize();
        // Each column gets its share of the available width, and the last takes what remains so
        // that rounding leaves no gap. Example: three 80-pixel columns in 500 pixels give 166, 166
        // and 168.
        const int size = i + 1 == visible.size() ? available - used : w * available / total;
        m_header->resizeSection(c, qMax(size, m_header->minimumSectionSize()));
        used += size;
    }
}

} // namespace widgets
