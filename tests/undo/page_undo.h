#pragma once

#include "widgets/page_context.h"

#include <QApplication>
#include <QKeySequence>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace undotest {

// The frame's status area, as a page's undo reports into it.
class StatusShell final : public widgets::ShellServices
{
public:
    void showStatus(const QString &text) override { statuses << text; }
    QString last() const { return statuses.isEmpty() ? QString() : statuses.last(); }
    QStringList statuses;
};

// Ctrl+Z (undo) or Ctrl+Y (redo) pressed on `target`, the page's window active.
inline void press(QWidget *target, bool undo)
{
    QWidget *window = target->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    target->setFocus();
    QTest::keySequence(target, QKeySequence(undo ? QKeySequence::Undo : QKeySequence::Redo));
    QCoreApplication::processEvents();
}

} // namespace undotest
