/*
 * Implements the floating category chooser: a top-category lookup fed by one query, and a
 * read-only grid over a second query that lists categories. The owner runs the statement from
 * topsReading on the first query, fills the grid through list, and reads the chosen row's name and
 * two ids with currentRow. While the picker is shown it filters every application event, so a
 * mouse press outside it and its editor hides it. Escape hides it; Return or Enter emits picked
 * and leaves it open.
 */
#include "category_picker.h"

#include "store/query.h"
#include "widgets/data_grid.h"
#include "widgets/lookup_combo.h"
#include "widgets/page_kit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

namespace ledger {

using namespace Qt::StringLiterals;

CategoryPicker::CategoryPicker(store::Connection &db, widgets::MessageService &messages,
                               store::EntryClass entryClass, QWidget *parent)
    : QGroupBox(u"项目分类"_s, parent)
    , m_entryClass(entryClass)
    , m_tops(new store::Query(db, this))
    , m_list(new store::Query(db, this))
    , m_topChoice(new widgets::LookupComboBox(this))
    , m_grid(new widgets::DataGrid(messages, this))
{
    setObjectName(u"GroupBox5"_s);
    setFixedSize(240, 173);
    widgets::makeFloating(this);
    m_tops->setObjectName(u"ADOQuery4"_s);
    m_list->setObjectName(u"ADOQuery3"_s);

    auto *caption = new QLabel(u"项目大类："_s, this);
    caption->setGeometry(8, 22, 64, 22);
    m_topChoice->setObjectName(u"DBLookupComboboxEh3"_s);
    m_topChoice->setGeometry(72, 22, 160, 22);
    m_topChoice->setSource(m_tops, u"id"_s, u"f_name"_s);

    m_grid->setObjectName(u"DBGridEh2"_s);
    m_grid->setGeometry(6, 50, 228, 117);
    m_grid->setQuery(m_list);
    m_grid->setReadOnly(true);
    m_grid->setRowIndicator(false);
    m_grid->setFitToWidth(true);
    hide();
}

std::pair<store::Query *, store::Statement> CategoryPicker::topsReading() const
{
    // Hands back the query and its statement without opening it, so the caller decides when the
    // top categories are read.
    return {m_tops, statements::topCategories(m_entryClass)};
}

void CategoryPicker::list(const store::Statement &statement)
{
    m_list->open(statement);
    // f_id and id stay readable through currentRow but are hidden in the grid, each time a list is
    // opened.
    m_grid->setColumnHidden(u"f_id"_s, true);
    m_grid->setColumnHidden(u"id"_s, true);
}

std::optional<CategoryPicker::Row> CategoryPicker::currentRow() const
{
    // With no current row, for example when the list is empty, there is no Row to read.
    if (m_list->currentRow() < 0)
        return std::nullopt;
    return Row {m_list->fieldByName(u"项目"_s).asString(),
                m_list->fieldByName(u"f_id"_s).asInteger(),
                m_list->fieldByName(u"id"_s).asInteger()};
}

void CategoryPicker::popUp()
{
    show();
    raise();
}

void CategoryPicker::moveCurrent(int rows)
{
    // Only the lower end is clamped: from row 1, moving by -5 gives row 0.
    if (m_list->isOpen() && !m_list->isEmpty())
        m_list->setCurrentRow(qMax(0, m_list->currentRow() + rows));
}

void CategoryPicker::showEvent(QShowEvent *event)
{
    QGroupBox::showEvent(event);
    // The application-wide filter exists only while the picker is visible, so presses elsewhere
    // are watched only during that time; hideEvent removes it.
    qApp->installEventFilter(this);
}

void CategoryPicker::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QGroupBox::hideEvent(event);
}

void CategoryPicker::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        hide();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // picked is emitted without hiding the picker; whoever receives it decides what happens
        // next.
        Q_EMIT picked();
        return;
    default:
        QGroupBox::keyPressEvent(event);
    }
}

// A press outside the picker and its category text closes it. The top-category
// drop-down is a window of its own, so the owner chain is followed past windows.
bool CategoryPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        bool inside = false;
        // Walks from the pressed widget up through its parents, so a press on any child of the
        // picker or of m_editor counts as inside. For example, a press on a grid cell reaches this
        // through the grid and keeps the picker open.
        for (auto *w = static_cast<QWidget *>(watched); w && !inside; w = w->parentWidget())
            inside = w == this || w == m_editor;
        if (!inside)
            hide();
    }
    // The press is not consumed here, so the click that hides the picker still acts on its target.
    return QGroupBox::eventFilter(watched, event);
}

} // namespace ledger
