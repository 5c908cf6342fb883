/*
 * Supplies a grid column's cell editor: an editable combo box over a two-column table of accounts
 * built from a query. A completer opens a second such table as the user types. Painting, loading,
 * writing back and placing the editor are all passed to the grid's own delegate, so only the
 * editor differs from other cells. Two event filters adjust the typing popup. Any pick from either
 * list commits and closes the editor at once through finish.
 */
#include "account_column.h"

#include "store/query.h"
#include "widgets/data_grid.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <functional>

namespace loans {
namespace {

// Column 1 of the account model holds the name and column 0 the id; both the combo and the
// completer show and match on the name.
constexpr int NameColumn = 1;

// A table of the accounts as the drop-downs show it: narrow id, name, titles on top.
QTableView *accountView(QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(20);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setMinimumWidth(170);
    return view;
}

void sizeColumns(QTableView *view)
{
    // Only the id column gets a fixed width; the name column takes the rest through
    // stretchLastSection.
    view->setColumnWidth(0, 40);
}

// The list that opens on typing is sized by the completer for its rows only: it
// grows by the titles' height, so that no row hides beneath them.
class RoomForTitles final : public QObject
{
public:
    RoomForTitles(QTableView *view, QCompleter *completer)
        : QObject(view), m_view(view), m_completer(completer)
    {
        view->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view
            && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) {
            // The popup shows the completer's filtered model, so rows counts matches, capped at
            // maxVisibleItems. Example: 3 matches in 20-pixel rows need the header height + 60 +
            // both frames + 2.
            const int rows = qMin(m_view->model()->rowCount(), m_completer->maxVisibleItems());
            const int want = m_view->horizontalHeader()->sizeHint().height()
                + rows * m_view->verticalHeader()->defaultSectionSize() + 2 * m_view->frameWidth()
                + 2;
            if (m_view->height() < want)
                m_view->resize(m_view->width(), want);
        }
        // Returning false lets the show or resize proceed. The resize made here comes back through
        // the filter, but the height then already meets want.
        return false;
    }

private:
    QTableView *m_view;
    QCompleter *m_completer;
};

// Enter in the list that opens on typing takes its first account when none is
// highlighted yet: typing "现" and Enter picks 现金, as the keyboard user expects
// (the completer alone only closes the list and leaves the typed text).
class FirstMatchOnEnter final : public QObject
{
public:
    FirstMatchOnEnter(QAbstractItemView *popup, QCompleter *completer,
                      std::function<void(const QString &)> pick)
        : QObject(popup), m_popup(popup), m_completer(completer), m_pick(std::move(pick))
    {
        popup->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_popup || event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Only Return or Enter with no highlighted row and at least one match is taken over; every
        // other key passes on to the completer.
        if ((key != Qt::Key_Return && key != Qt::Key_Enter) || m_popup->currentIndex().isValid()
            || m_completer->completionCount() == 0)
            return false;
        // Selecting row 0 of the filtered model makes currentCompletion the first name that starts
        // with the typed text.
        m_completer->setCurrentRow(0);
        const QString name = m_completer->currentCompletion();
        m_popup->hide();
        m_pick(name);
        // Consuming the key stops the completer's own handling, which would only close the list.
        return true;
    }

private:
    QAbstractItemView *m_popup;
    QCompleter *m_completer;
    std::function<void(const QString &)> m_pick;
};

} // namespace

AccountColumnDelegate::AccountColumnDelegate(widgets::DataGrid *grid, const store::Query *accounts)
    : QStyledItemDelegate(grid), m_grid(grid), m_accounts(accounts)
{
}

QAbstractItemDelegate *AccountColumnDelegate::gridDelegate() const
{
    return m_grid->itemDelegate();
}

QStandardItemModel *AccountColumnDelegate::accountTable(QObject *parent) const
{
    auto *model = new QStandardItemModel(0, 2, parent);
    model->setHorizontalHeaderLabels({QStringLiteral("id"), QStringLiteral("账户")});
    const int id = m_accounts->fieldIndex(QStringLiteral("id"));
    const int name = m_accounts->fieldIndex(QStringLiteral("账户"));
    // If either field is missing, the loop never runs and the model holds only its titles.
    for (int r = 0; id >= 0 && name >= 0 && r < m_accounts->recordCount(); ++r) {
        auto *key = new QStandardItem(m_accounts->value(r, id).toString());
        key->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model->appendRow({key, new QStandardItem(m_accounts->value(r, name).toString())});
    }
    return model;
}

void AccountColumnDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    gridDelegate()->paint(painter, option, index);
}

QWidget *AccountColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                             const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    // NoInsert keeps typed text that matches no account out of the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setFrame(false);
    QStandardItemModel *model = accountTable(combo);
    combo->setModel(model);
    auto *list = accountView(combo);
    combo->setView(list);
    combo->setModelColumn(NameColumn);
    sizeColumns(list);

    // Typing opens the table of the accounts whose names start with the typed text.
    auto *completer = new QCompleter(model, combo);
    completer->setCompletionColumn(NameColumn);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    // A second view for the completer, built without a parent because setPopup hands ownership to
    // the completer.
    auto *popup = accountView(nullptr);
    completer->setPopup(popup);
    sizeColumns(popup);
    new RoomForTitles(popup, completer);
    combo->setCompleter(completer);

    // A pick from either list ends the edit at once.
    connect(combo, &QComboBox::activated, this, [this, combo] { finish(combo); });
    const auto pickTyped = [this, combo](const QString &name) {
        // MatchFixedString compares case-insensitively, like the completer. A name not found gives
        // index -1, so the edit text is set explicitly as well.
        combo->setCurrentIndex(combo->findText(name, Qt::MatchFixedString));
        combo->setEditText(name);
        finish(combo);
    };
    connect(completer, qOverload<const QString &>(&QCompleter::activated), this, pickTyped);
    new FirstMatchOnEnter(popup, completer, pickTyped);
    return combo;
}

void AccountColumnDelegate::finish(QWidget *editor) const
{
    // commitData and closeEditor are signals, which cannot be emitted through a const this.
    auto *self = const_cast<AccountColumnDelegate *>(this);
    // Committing before closing lets the grid's setModelData read the chosen name while the editor
    // still exists.
    Q_EMIT self->commitData(editor);
    Q_EMIT self->closeEditor(editor);
}

void AccountColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    gridDelegate()->setEditorData(editor, index);
}

void AccountColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                         const QModelIndex &index) const
{
    gridDelegate()->setModelData(editor, model, index);
}

void AccountColumnDelegate::updateEditorGeometry(QWidget *editor,
                                                 const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    gridDelegate()->updateEditorGeometry(editor, option, index);
}

} // namespace loans
