#include "pending_edits.h"

#include "message_service.h"
#include "store/query.h"

#include <QApplication>

namespace widgets {
namespace {

bool isBlank(const QVariant &value)
{
    return !value.isValid() || value.isNull() || value.toString().isEmpty();
}

// A row the page appended that nobody typed into: every stored field empty but those
// the page fills in itself.
bool isBlankRow(const store::Query &list, int row, const QStringList &filledByPage)
{
    for (int column = 0; column < list.fieldCount(); ++column) {
        const store::FieldInfo &field = list.fieldInfo(column);
        if (field.kind == store::FieldKind::Calculated || field.kind == store::FieldKind::Lookup
            || filledByPage.contains(field.name, Qt::CaseInsensitive))
            continue;
        if (!isBlank(list.value(row, column)))
            return false;
    }
    return true;
}

// A cell editor open inside the page hands its text to the list when it loses the
// focus, as it would on a click elsewhere.
void commitTyping(QWidget *page)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && page->isAncestorOf(focus))
        focus->clearFocus();
}

} // namespace

QString unsavedEditsQuestion()
{
    return QStringLiteral("有未保存的修改，是否保存？");
}

bool settlePendingEdits(QWidget *page, MessageService &messages)
{
    auto *edits = dynamic_cast<PendingEdits *>(page);
    if (!edits)
        return true;
    commitTyping(page);
    if (!edits->hasPendingEdits())
        return true;
    switch (messages.saveQuestion(unsavedEditsQuestion())) {
    case SaveChoice::Save:
        return edits->savePendingEdits();
    case SaveChoice::Discard:
        edits->discardPendingEdits();
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

bool holdsEdits(const store::Query &list, const QStringList &filledByPage)
{
    if (!list.hasPendingChanges())
        return false;
    bool changedRows = false;
    for (int row = 0; row < list.recordCount(); ++row) {
        if (!list.isRowModified(row))
            continue;
        changedRows = true;
        if (!isBlankRow(list, row, filledByPage))
            return true;
    }
    // Pending without a changed row: rows were deleted.
    return !changedRows;
}

} // namespace widgets
