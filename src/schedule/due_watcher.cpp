/*
 * Runs checkDue on the current connection once at start, and again whenever a timer tick finds a
 * new day. The occurrences that ask first go to one ConfirmDialog, and the total booked is
 * reported through the status callback and entriesBooked.
 */
#include "due_watcher.h"

#include "confirm_dialog.h"
#include "schedule_book.h"
#include "store/clock.h"
#include "widgets/guard.h"
#include "widgets/message_service.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTimer>

namespace schedule {

// The watcher is parented to dialogParent, so it and its timer are deleted with that widget; the
// default runner shows the dialog modally with exec.
DueWatcher::DueWatcher(std::function<store::Connection &()> connection,
                       widgets::MessageService &messages, const store::Clock &clock,
                       QWidget *dialogParent, std::function<void(const QString &)> status)
    : QObject(dialogParent)
    , m_connection(std::move(connection))
    , m_messages(messages)
    , m_clock(clock)
    , m_dialogParent(dialogParent)
    , m_status(std::move(status))
    , m_runDialog([](ConfirmDialog &dialog) { dialog.exec(); })
    , m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("scheduleTimer"));
    widgets::connectGuarded(m_timer, &QTimer::timeout, this, m_messages,
                            [this] { checkIfDayChanged(); });
}

void DueWatcher::start(int intervalMs)
{
    m_timer->start(intervalMs);
    // The first check runs at once rather than waiting for the first tick.
    widgets::runGuarded(m_messages, [this] { checkNow(); });
}

void DueWatcher::checkIfDayChanged()
{
    // A modal dialog's work (a backup of a server book) may be using the connection on
    // a worker thread: the check waits for a tick after the dialog has closed.
    if (QApplication::activeModalWidget())
        return;
    // m_lastDay starts as an invalid QDate, so a tick always checks if no check has run yet.
    if (m_clock.today() != m_lastDay)
        checkNow();
}

void DueWatcher::checkNow()
{
    // Stops a nested check, for instance one started from the event loop while the confirmation
    // dialog runs. The scope guard clears the flag on every exit.
    if (m_busy)
        return;
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });
    const QDate today = m_clock.today();
    // m_lastDay is set before the work, so a check that fails is not retried on every tick of the
    // same day.
    m_lastDay = today;
    store::Connection &db = m_connection();
    DueCheck check = checkDue(db, today);
    int booked = check.booked;
    if (!check.failures.isEmpty())
        m_messages.error(QStringLiteral("有 %1 笔周期账目未能自动记账，将在下次启动时再试。")
                             .arg(check.failures.size()),
                         check.failures.join(QLatin1Char('\n')));
    if (!check.toConfirm.empty()) {
        ConfirmDialog dialog(db, std::move(check.toConfirm), m_messages, m_dialogParent);
        m_runDialog(dialog);
        // The bookings made in the dialog add to the automatic ones, so one status text and one
        // signal cover both.
        booked += dialog.booked();
    }
    if (booked > 0) {
        if (m_status)
            m_status(QStringLiteral("已记入 %1 笔到期的周期账目").arg(booked));
        Q_EMIT entriesBooked(booked);
    }
}

} // namespace schedule
