#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <functional>

class QTimer;
class QWidget;

namespace store {
class Clock;
class Connection;
} // namespace store
namespace widgets {
class MessageService;
}

namespace schedule {

class ConfirmDialog;

// Books the repeating entries that fell due, once after the login and again whenever
// the day changes while the program runs (midnight, or the clock or time zone set to
// another day); the rules that ask first are offered in one confirmation dialog.
class DueWatcher final : public QObject
{
    Q_OBJECT
public:
    // `connection` gives the book's connection at each check (the frame may close it);
    // `status` shows a short text in the frame.
    DueWatcher(std::function<store::Connection &()> connection, widgets::MessageService &messages,
               const store::Clock &clock, QWidget *dialogParent,
               std::function<void(const QString &)> status);

    // How the confirmation dialog is run: modally unless a test hands in another.
    using DialogRunner = std::function<void(ConfirmDialog &dialog)>;
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

    // The check now, then every `intervalMs` a look whether the day has changed.
    void start(int intervalMs = 30000);
    // Books what is due today and offers what asks first; nothing while a check runs.
    void checkNow();
    // Checks when the clock shows another day than the last check did.
    void checkIfDayChanged();
    QDate lastCheckedDay() const { return m_lastDay; }

Q_SIGNALS:
    // Entries were booked (figures shown may be out of date).
    void entriesBooked(int count);

private:
    std::function<store::Connection &()> m_connection;
    widgets::MessageService &m_messages;
    const store::Clock &m_clock;
    QPointer<QWidget> m_dialogParent;
    std::function<void(const QString &)> m_status;
    DialogRunner m_runDialog;
    QTimer *m_timer;
    QDate m_lastDay;
    bool m_busy = false;
};

} // namespace schedule
