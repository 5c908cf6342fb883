#pragma once

#include "store/undo_log.h"

#include <QObject>
#include <QString>
#include <functional>

class QPushButton;
class QShortcut;
class QWidget;

namespace widgets {

struct PageContext;
class MessageService;
class ShellServices;

// Ctrl+Z and Ctrl+Y on a page that changes the book: they take back (make again) the
// page's last step since it was opened and say so in the frame's status area
// ("已撤销：删除 3 条支出"); a step refused because the rows changed since is said in a
// message box. A text field or a grid cell being edited keeps the keys for its own
// typing: the page's undo applies only where no editor takes them.
//
// The page opens a step around each save or delete:
//     store::UndoStep step(m_undo->log(), u"删除 3 条支出"_s);
// and reloads what it shows in the callback given to setReplayed().
class UndoActions final : public QObject
{
    Q_OBJECT
public:
    // page is the shortcuts' scope and the parent; pageKey names the page's log.
    UndoActions(QWidget *page, const PageContext &context, const QString &pageKey);
    ~UndoActions() override;

    store::UndoLog &log() { return m_log; }
    // Runs after an undo or redo wrote to the book.
    void setReplayed(std::function<void()> replayed) { m_replayed = std::move(replayed); }
    // Asked before an undo or redo; false stops it (the page says why). Edits a page's
    // lists hold (widgets::PendingEdits) are settled first in any case.
    void setReady(std::function<bool()> ready) { m_ready = std::move(ready); }

    // "撤销" and "重做" buttons for a page's button row (objectNames BtnUndo, BtnRedo).
    QPushButton *makeUndoButton(QWidget *parent);
    QPushButton *makeRedoButton(QWidget *parent);

    void undo();
    void redo();

    static QString undoneMessage(const QString &label);
    static QString redoneMessage(const QString &label);
    static QString refusedMessage(const QString &label, bool undo);
    static QString nothingMessage(bool undo);

private:
    void replay(bool undo);

    QWidget *m_page;
    store::UndoLog m_log;
    MessageService &m_messages;
    ShellServices &m_shell;
    std::function<void()> m_replayed;
    std::function<bool()> m_ready;
};

} // namespace widgets
