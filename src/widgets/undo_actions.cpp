/*
 * Ties a page's undo log to the Undo and Redo shortcuts and to optional Undo and Redo buttons, all
 * of which end in replay. replay first settles the page's pending edits and asks the page's ready
 * check, then has the log undo or redo one step and reports the outcome: a status line when there
 * is nothing to do or the step was done, an error box when the step is refused. Only after a step
 * actually done does the page's replayed callback run, so the page reloads what it shows.
 */
#include "undo_actions.h"

#include "guard.h"
#include "message_service.h"
#include "page_context.h"
#include "page_kit.h"
#include "pending_edits.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

namespace widgets {

UndoActions::UndoActions(QWidget *page, const PageContext &context, const QString &pageKey)
    : QObject(page)
    , m_page(page)
    , m_log(context.db, pageKey)
    , m_messages(context.messages)
    , m_shell(context.shell)
{
    // The page's shortcuts: a focused line edit, text box or cell editor overrides
    // them for its own undo, as Qt's editors do with the standard keys.
    for (const bool undo : {true, false}) {
        // The standard key sequences are used, so the keys follow the platform (Ctrl+Z and Ctrl+Y
        // where those are the standard ones).
        auto *shortcut = new QShortcut(undo ? QKeySequence::Undo : QKeySequence::Redo, page);
        // Limits the keys to focus on the page or one of its children, so two open pages never
        // both replay on one key press.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connectGuarded(shortcut, &QShortcut::activated, this, m_messages,
                       [this, undo] { replay(undo); });
    }
}

UndoActions::~UndoActions() = default;

QPushButton *UndoActions::makeUndoButton(QWidget *parent)
{
    QPushButton *button = toolButton(QStringLiteral("BtnUndo"), QStringLiteral("撤销"), parent);
    button->setToolTip(QStringLiteral("撤销本页最近一次修改 (Ctrl+Z)"));
    connectGuarded(button, &QPushButton::clicked, this, m_messages, [this] { replay(true); });
    return button;
}

QPushButton *UndoActions::makeRedoButton(QWidget *parent)
{
    QPushButton *button = toolButton(QStringLiteral("BtnRedo"), QStringLiteral("重做"), parent);
    button->setToolTip(QStringLiteral("重做刚撤销的修改 (Ctrl+Y)"));
    connectGuarded(button, &QPushButton::clicked, this, m_messages, [this] { replay(false); });
    return button;
}

void UndoActions::undo()
{
    replay(true);
}

void UndoActions::redo()
{
    replay(false);
}

QString UndoActions::undoneMessage(const QString &label)
{
    return QStringLiteral("已撤销：") + label;
}

QString UndoActions::redoneMessage(const QString &label)
{
    return QStringLiteral("已重做：") + label;
}

QString UndoActions::refusedMessage(const QString &label, bool undo)
{
    // %1 appears twice and takes the verb (撤销 or 重做); %2 takes the step's label.
    return QStringLiteral("无法%1“%2”：这些记录在此之后已被其他成员或程序修改，"
                          "为免覆盖别人的修改，这一步已不能%1。")
        .arg(undo ? QStringLiteral("撤销") : QStringLiteral("重做"), label);
}

QString UndoActions::nothingMessage(bool undo)
{
    return undo ? QStringLiteral("没有可撤销的修改") : QStringLiteral("没有可重做的修改");
}

void UndoActions::replay(bool undo)
{
    // Edits not saved yet are saved (a step of their own) or dropped, as the user says.
    if (!settlePendingEdits(m_page, m_messages) || (m_ready && !m_ready()))
        return;
    // Each call replays at most one step of this page's log.
    const store::UndoOutcome outcome = undo ? m_log.undo() : m_log.redo();
    // Nothing goes to the status area and Conflict to an error box, and both return; only Done
    // falls through to the report and the callback.
    switch (outcome.result) {
    case store::UndoOutcome::Result::Nothing:
        m_shell.showStatus(nothingMessage(undo));
        return;
    case store::UndoOutcome::Result::Conflict:
        m_messages.error(refusedMessage(outcome.label, undo));
        return;
    case store::UndoOutcome::Result::Done:
        break;
    }
    m_shell.showStatus(undo ? undoneMessage(outcome.label) : redoneMessage(outcome.label));
    // Reached only after Done, so a refused or empty step never makes the page reload.
    if (m_replayed)
        m_replayed();
}

} // namespace widgets
