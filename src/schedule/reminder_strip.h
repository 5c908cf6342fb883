#pragma once

#include "schedule_book.h"

#include <QFrame>
#include <vector>

class QHBoxLayout;

namespace store {
class Clock;
class Connection;
} // namespace store
namespace widgets {
class MessageService;
class ShellServices;
} // namespace widgets

namespace schedule {

// The bill reminders due or overdue, in one line for the desktop: each opens the entry
// page with its entry filled in (and counts as dealt with once that entry is saved);
// "×" lets one go. Object names: reminder1, reminder2, … and dismiss1, dismiss2, …;
// "moreButton" lists the rest when they do not fit.
class ReminderStrip final : public QFrame
{
    Q_OBJECT
public:
    ReminderStrip(store::Connection &db, const store::Clock &clock,
                  widgets::MessageService &messages, widgets::ShellServices &shell,
                  QWidget *parent = nullptr);

    const std::vector<Occurrence> &reminders() const { return m_due; }
    // "信用卡还款 3000 05-08 还有 3 天"
    QString reminderText(const Occurrence &occurrence) const;
    void open(const Occurrence &occurrence);
    void dismiss(const Occurrence &occurrence);

    // How many reminders are shown as their own links (the desktop has room for one).
    static constexpr int Shown = 1;

private:
    void reload();

    store::Connection &m_db;
    const store::Clock &m_clock;
    widgets::MessageService &m_messages;
    widgets::ShellServices &m_shell;
    std::vector<Occurrence> m_due;
    QHBoxLayout *m_row;
};

} // namespace schedule
