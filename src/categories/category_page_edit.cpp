// Saving and deleting on the category pages.
#include "category_page.h"
#include "category_statements.h"
#include "store/connection.h"
#include "store/query.h"
#include "widgets/message_service.h"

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

void CategoryPage::Button31Click()
{
    saveList(*ADOQuery9, true);
}

void CategoryPage::Button34Click()
{
    saveList(*ADOQuery10, false);
}

// OK writes the list's pending changes in one transaction, Cancel throws them away.
// A failure leaves the file as it was and keeps the changes in the list, so the
// user can correct them and save again.
void CategoryPage::saveList(store::Query &list, bool isTopList)
{
    const bool ok = m_messages.question(saveQuestion());
    try {
        if (ok) {
            stampNewRows(list, isTopList);
            m_db.beginTransaction();
            list.updateBatch();
            m_db.commit();
            if (isTopList) {
                run(statements::addMissingBudgetRows());
                adoptSavedTopRow();
            }
        } else {
            m_db.beginTransaction();
            list.cancelBatch();
            m_db.commit();
        }
    } catch (const ParentNotSaved &) {
        m_messages.notice(parentNotSavedMessage());
    } catch (...) {
        if (m_db.inTransaction())
            m_db.rollback();
        m_messages.notice(saveFailedMessage());
    }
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
        list.setValue(row, classColumn, QString(m_class));
        if (!isTopList)
            list.setValue(row, parentColumn, parent);
    }
}

// A top row that was new when the list was saved has an id now: second-level rows
// typed under it belong to it.
void CategoryPage::adoptSavedTopRow()
{
    if (m_currentTopId.isEmpty())
        m_currentTopId = ADOQuery9->fieldByName(QStringLiteral("id")).asString();
}

bool CategoryPage::refusesTopDelete()
{
    if (m_class == u'S')
        return ADOQuery9->recordCount() == 1;
    return rowCount(statements::expenditureCategoryRows()) < 2;
}

// Deletes the current top category with its budget row, its second-level categories
// and every entry left without a category, then reloads both lists.
void CategoryPage::Button30Click()
{
    if (refusesTopDelete()) {
        m_messages.error(keepOneMessage());
        return;
    }
    const QVariant id = currentId(*ADOQuery9);
    if (!m_messages.question(deleteQuestion()))
        return;
    run(statements::deleteCategory(id));
    run(statements::deleteBudgetRow(id));
    run(statements::deleteChildren(id));
    run(statements::deleteOrphanEntries());
    loadLists();
}

// Deletes the current second-level category and its entries. A new row that was
// never saved has nothing to delete.
void CategoryPage::Button33Click()
{
    const QVariant id = currentId(*ADOQuery10);
    if (isEmptyId(id))
        return;
    if (!m_messages.question(deleteQuestion()))
        return;
    run(statements::deleteCategory(id));
    run(statements::deleteEntriesOf(id));
    if (ADOQuery9->currentRow() >= 0) {
        m_currentTopId = ADOQuery9->fieldByName(QStringLiteral("id")).asString();
        openChildList();
    }
}

} // namespace categories
