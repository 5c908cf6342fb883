/*
 * Shows the bill reminders due on the clock's today as one row inside a frame, and the frame hides
 * itself when there are none. reload rebuilds the row from dueReminders. open hands one occurrence
 * to the shell as a filled-in entry draft, and dismiss marks it reminded and rebuilds.
 */
#include "reminder_strip.h"

#include "store/clock.h"
#include "store/connection.h"
#include "widgets/guard.h"
#include "widgets/message_service.h"
#include "widgets/page_context.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace schedule {

ReminderStrip::ReminderStrip(store::Connection &db, const store::Clock &clock,
                             widgets::MessageService &messages, widgets::ShellServices &shell,
                             QWidget *parent)
    : QFrame(parent)
    , m_db(db)
    , m_clock(clock)
    , m_messages(messages)
    , m_shell(shell)
    , m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("reminderStrip"));
    // The frame selector uses the object name, so the background and border stay on the frame
    // itself; the QPushButton rule makes each reminder look like a link.
    setStyleSheet(QStringLiteral("#reminderStrip { background: #fff6d6; border: 1px solid "
                                 "#e8c765; border-radius: 4px; } QPushButton { border: none; "
                                 "color: #a03020; text-align: left; } QPushButton:hover { "
                                 "text-decoration: underline; }"));
    m_row->setContentsMargins(6, 0, 4, 0);
    m_row->setSpacing(4);
    reload();
}

QString ReminderStrip::reminderText(const Occurrence &o) const
{
    const qint64 days = m_clock.today().daysTo(o.date);
    // daysTo counts from today to the due date. If today is 05-05, a due date of 05-08 gives 3,
    // "还有 3 天", and 05-03 gives -2, shown as "已过期 2 天".
    const QString when = days == 0 ? QStringLiteral("今天到期")
        : days > 0                 ? QStringLiteral("还有 %1 天").arg(days)
                                   : QStringLiteral("已过期 %1 天").arg(-days);
    // The note names the reminder when it has one; otherwise the category name is used.
    const QString what = o.row.rule.note.isEmpty() ? o.row.categoryName : o.row.rule.note;
    return QStringLiteral("%1 %2 %3 %4")
        .arg(what, o.row.rule.amount.toPlainString(), o.date.toString(QStringLiteral("MM-dd")),
             when);
}

void ReminderStrip::reload()
{
    // Each old widget is deleted with its layout item before the list is read again, so the row
    // holds only what belongs to the new m_due.
    while (QLayoutItem *item = m_row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_due = dueReminders(m_db, m_clock.today());
    setVisible(!m_due.empty());
    if (m_due.empty())
        return;
    auto *caption = new QLabel(QStringLiteral("账单提醒："), this);
    caption->setObjectName(QStringLiteral("reminderCaption"));
    m_row->addWidget(caption);
    // Only the first Shown occurrences get a link and a dismiss button. The rest go into the "更多"
    // menu, which can open them but not dismiss them.
    for (int i = 0; i < int(m_due.size()) && i < Shown; ++i) {
        // The occurrence is copied and captured by value in the lambdas below, because reload
        // replaces m_due and a reference into it would not outlive that.
        const Occurrence o = m_due[size_t(i)];
        auto *link = new QPushButton(reminderText(o), this);
        link->setObjectName(QStringLiteral("reminder%1").arg(i + 1));
        link->setCursor(Qt::PointingHandCursor);
        link->setToolTip(reminderText(o) + QStringLiteral("\n点击记账"));
        auto *letGo = new QToolButton(this);
        letGo->setObjectName(QStringLiteral("dismiss%1").arg(i + 1));
        letGo->setText(QStringLiteral("×"));
        letGo->setToolTip(QStringLiteral("这次不再提醒"));
        letGo->setAutoRaise(true);
        m_row->addWidget(link);
        m_row->addWidget(letGo);
        widgets::connectGuarded(link, &QPushButton::clicked, this, m_messages,
                                [this, o] { open(o); });
        widgets::connectGuarded(letGo, &QToolButton::clicked, this, m_messages,
                                [this, o] { dismiss(o); });
    }
    if (int(m_due.size()) > Shown) {
        auto *more = new QToolButton(this);
        more->setObjectName(QStringLiteral("moreButton"));
        more->setText(QStringLiteral("更多(%1)").arg(int(m_due.size()) - Shown));
        more->setPopupMode(QToolButton::InstantPopup);
        // The menu is parented to the button, so the next reload deletes it along with the button.
        auto *menu = new QMenu(more);
        for (size_t i = Shown; i < m_due.size(); ++i) {
            const Occurrence o = m_due[i];
            QAction *action = menu->addAction(reminderText(o));
            widgets::connectGuarded(action, &QAction::triggered, this, m_messages,
                                    [this, o] { open(o); });
        }
        more->setMenu(menu);
        m_row->addWidget(more);
    }
    m_row->addStretch();
}

void ReminderStrip::open(const Occurrence &o)
{
    widgets::EntryDraft draft;
    draft.entryClass = o.row.rule.entryClass;
    draft.categoryId = o.row.rule.categoryId;
    draft.categoryName = o.row.categoryName;
    draft.memberId = o.row.rule.memberId;
    draft.accountId = o.row.rule.accountId;
    draft.amount = o.row.rule.amount;
    draft.note = o.row.rule.note;
    draft.date = o.date;
    // The callback captures the connection and a copy of the occurrence rather than this. It marks
    // the occurrence reminded only when the shell calls it.
    store::Connection *db = &m_db;
    m_shell.openEntryDraft(draft, [db, o] { markReminded(*db, o); });
}

void ReminderStrip::dismiss(const Occurrence &o)
{
    markReminded(m_db, o);
    // The strip is rebuilt at once, so the dismissed reminder disappears and the next one moves
    // up.
    reload();
}

} // namespace schedule
