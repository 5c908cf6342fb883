#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace store {
class Query;
}

namespace widgets {

class MessageService;

// A page whose lists hold edits the file does not have yet. Before anything would
// drop them (查询, another page, the end of the program) the page or the frame
// calls settlePendingEdits(), which asks the user what becomes of them.
class PendingEdits
{
public:
    virtual ~PendingEdits() = default;

    virtual bool hasPendingEdits() const = 0;
    // Writes them as the page's 保存 does, without its question. False when they
    // were refused: the page has told the user why, and the edits stay.
    virtual bool savePendingEdits() = 0;
    virtual void discardPendingEdits() = 0;
};

// "有未保存的修改，是否保存？", asked with 保存 / 不保存 / 取消.
QString unsavedEditsQuestion();

// Before work that drops what `page` holds: true when the user may go on. A page
// without pending edits (or one that is not a PendingEdits) goes on without a word;
// otherwise 保存 saves and goes on unless the save is refused, 不保存 discards and
// goes on, 取消 stays with the edits kept. A cell being typed in counts as an edit.
bool settlePendingEdits(QWidget *page, MessageService &messages);

// Whether a list holds changes the user made: a new row the page added that holds
// nothing but what the page fills in itself (`filledByPage`: a date of today, the
// page's class) does not count.
bool holdsEdits(const store::Query &list, const QStringList &filledByPage = {});

} // namespace widgets
