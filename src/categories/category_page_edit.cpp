// Saving and deleting on the category pages.
#include "category_page.h"
#include "category_statements.h"
#include "store/connection.h"
#include "store/query.h"
#include "store/transaction.h"
#include "store/undo_log.h"
#include "widgets/message_service.h"
#include "widgets/undo_actions.h"

namespace categories {
namespace {

// A second-level row cannot be saved before its top category has an id.
struct ParentNotSaved
{
};

QVariant currentId(const store::Query &list)
{
    const int row = list.currentRow();
    return row < 0 ? QVariant() : list.value(row, list.fieldIndex(QStringLiteral("id")));
}

bool isEmptyId(const QVariant &id)
{
    return !id.isValid() || id.isNull() || id.toString().isEmpty();
}

} // namespace

QString CategoryPage::undoLabel(const QString &action) const
{
    return action
        + (m_entryClass == store::EntryClass::Income ? QStringLiteral("收入分类")
                                                     : QStringLiteral("支出分类"));
}

void CategoryPage::saveTops()
{
    saveList(*m_tops, true);
}

void CategoryPage::saveChildren()
{
    saveList(*m_children, false);
}

// OK writes the list's pending changes in one transaction; 取消 goes back to editing
// with the changes kept.
void CategoryPage::saveList(store::Query &list, bool isTopList)
{
    if (m_messages.question(saveQuestion()))
        writeList(list, isTopList);
}

// A failure leaves the file as it was and keeps the changes in the list, so the user
// can correct them and save again; false then.
bool CategoryPage::writeList(store::Query &list, bool isTopList)
{
    store::UndoStep step(m_undo->log(), undoLabel(QStringLiteral("保存")));
    try {
        store::Transaction transaction(m_db);
        stampNewRows(list, isTopList);
        list.updateBatch();
        transaction.commit();
    } catch (const ParentNotSaved &) {
        m_messages.notice(parentNotSavedMessage());
        return false;
    } catch (...) {
        m_messages.notice(saveFailedMessage());
        return false;
    }
    if (!isTopList)
        return true;
    // The list is saved. The budget rows are a chore of their own: should it fail,
    // the engine's refusal is shown as it is, not as a failed save.
    adoptSavedTopRow();
    m_db.exec(statements::addMissingBudgetRows());
    return true;
}

namespace {

// A row added and left untouched holds only the class and parent a press stamped.
bool holdsEdits(const store::Query &list)
{
    return widgets::holdsEdits(list, {QStringLiteral("f_class"), QStringLiteral("f_id")});
}

} // namespace

bool CategoryPage::childListHoldsEdits() const
{
    return holdsEdits(*m_children);
}

bool CategoryPage::hasPendingEdits() const
{
    return holdsEdits(*m_tops) || holdsEdits(*m_children);
}

bool CategoryPage::savePendingEdits()
{
    if (holdsEdits(*m_tops) && !writeList(*m_tops, true))
        return false;
    return !holdsEdits(*m_children) || writeList(*m_children, false);
}

void CategoryPage::discardPendingEdits()
{
    m_children->cancelBatch();
    m_tops->cancelBatch();
}

// New rows get the page's class, and second-level rows their parent, when they are
// saved: a row typed with the keyboard alone was never stamped by a mouse press and
// would otherwise be saved where no list shows it.
void CategoryPage::stampNewRows(store::Query &list, bool isTopList)
{
    const int idColumn = list.fieldIndex(QStringLiteral("id"));
    const int classColumn = list.fieldIndex(QStringLiteral("f_class"));
    const int parentColumn = list.fieldIndex(QStringLiteral("f_id"));
    QList<int> newRows;
    for (int row = 0; row < list.recordCount(); ++row) {
        if (isEmptyId(list.value(row, idColumn)))
            newRows << row;
    }
    const QVariant parent = topIdValue();
    if (!isTopList && !newRows.isEmpty() && !parent.isValid())
        throw ParentNotSaved();
    for (int row : std::as_const(newRows)) {
        list.setValue(row, classColumn, store::letter(m_entryClass));
        if (!isTopList)
            list.setValue(row, parentColumn, parent);
    }
}

// A top row that was new when the list was saved has an id now: second-level rows
// typed under it belong to it.
void CategoryPage::adoptSavedTopRow()
{
    if (m_currentTopId.isEmpty())
        m_currentTopId = m_tops->fieldByName(QStringLiteral("id")).asString();
}

bool CategoryPage::refusesTopDelete()
{
    if (m_entryClass == store::EntryClass::Income)
        return m_tops->recordCount() == 1;
    return rowCount(statements::expenditureCategoryRows()) < 2;
}

// Deletes the current top category with its budget row, its second-level categories
// and every entry left without a category, in one transaction (one batch of the
// trash, put back as one), then reloads both lists.
void CategoryPage::deleteTop()
{
    if (refusesTopDelete()) {
        m_messages.error(keepOneMessage());
        return;
    }
    const QVariant id = currentId(*m_tops);
    if (!m_messages.question(deleteQuestion()))
        return;
    store::UndoStep step(m_undo->log(), undoLabel(QStringLiteral("删除")));
    store::Transaction transaction(m_db);
    m_db.exec(statements::deleteCategory(id));
    m_db.exec(statements::deleteBudgetRow(id));
    m_db.exec(statements::deleteChildren(id));
    m_db.exec(statements::deleteOrphanEntries());
    transaction.commit();
    loadLists();
}

// Deletes the current second-level category and its entries, in one transaction. A
// new row that was never saved has nothing to delete.
void CategoryPage::deleteChild()
{
    const QVariant id = currentId(*m_children);
    if (isEmptyId(id))
        return;
    if (!m_messages.question(deleteQuestion()))
        return;
    store::UndoStep step(m_undo->log(), undoLabel(QStringLiteral("删除")));
    store::Transaction transaction(m_db);
    m_db.exec(statements::deleteCategory(id));
    m_db.exec(statements::deleteEntriesOf(id));
    transaction.commit();
    if (m_tops->currentRow() >= 0) {
        m_currentTopId = m_tops->fieldByName(QStringLiteral("id")).asString();
        openChildList();
    }
}

} // namespace categories
