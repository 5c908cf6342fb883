#pragma once

#include "store/app_settings.h"
#include "store/class_letter.h"
#include "store/money.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QWidget;

namespace store {
class Clock;
class Connection;
} // namespace store

namespace widgets {

class MessageService;

// An entry as the income or expenditure editor shows it before it is saved: what a
// repeating entry books, what a bill reminder fills in.
struct EntryDraft
{
    store::EntryClass entryClass = store::EntryClass::Expenditure;
    std::optional<qint64> categoryId;
    QString categoryName;
    QVariant memberId;
    QVariant accountId;
    std::optional<store::Money> amount;
    QString note;
    QDate date;
    std::optional<qint64> entryId; // the entry already saved with these values, if any
};

// A loan's repayment plan, as the loan registers hand it to the frame.
struct LoanPlan
{
    qint64 loanId = 0;
    store::LoanClass loanClass = store::LoanClass::Borrowed;
    QString person;
    store::Money amount; // what is still owed
    QVariant accountId;
    QDate date; // the day the loan was made
};

// What the program's frame does for its pages. The defaults are what a page
// sees when it is made alone (tests, tools): member 1, settings defaults, and
// requests to end the program or show a status text go nowhere.
class ShellServices
{
public:
    virtual ~ShellServices() = default;
    // The member who logged in (s_user.id).
    virtual qint64 memberId() const { return 1; }
    // The start-page code read at start-up (sys_sys.skinx) and its change.
    virtual QString startPageCode() const { return QStringLiteral("1"); }
    virtual void setStartPageCode(const QString &) { }
    // The settings file's values (database password, links).
    virtual store::AppSettings settings() const { return {}; }
    // Closes the data file's connection before a restore puts another file in its
    // place; the program ends right after.
    virtual void closeDatabase() { }
    // Ends the program after a restore or a wipe.
    virtual void endProgram() { }
    // A short text in the frame's status area, for what needs no box.
    virtual void showStatus(const QString &) { }
    // Recomputes the account totals, as the frame does before the desktop and accounts pages.
    virtual void rebuildAccountTotals() { }
    // Opens the bill import dialog over `parent` and returns when it closes. Pages
    // reach the import through the frame, so that no page folder includes another.
    virtual void openBillImport(QWidget *parent) { Q_UNUSED(parent) }
    // Opens the trash (回收站) over `parent` and returns when it closes; true when
    // anything was put back, so that the page reads its rows again.
    virtual bool openTrash(QWidget *parent)
    {
        Q_UNUSED(parent)
        return false;
    }
    // Repeating entries and bill reminders, reached through the frame as well.
    // Makes a repeating entry of the draft (a dialog over `parent` asks when it falls);
    // true when one was made (and what fell due of it up to today booked).
    virtual bool makeRepeatingEntry(const EntryDraft &draft, QWidget *parent)
    {
        Q_UNUSED(draft)
        Q_UNUSED(parent)
        return false;
    }
    // The list of repeating entries of a class ("周期账目"), over `parent`.
    virtual void openRepeatingEntries(store::EntryClass entryClass, QWidget *parent)
    {
        Q_UNUSED(entryClass)
        Q_UNUSED(parent)
    }
    // The strip of due bill reminders for the desktop; nullptr when none is due.
    virtual QWidget *createReminderStrip(QWidget *parent)
    {
        Q_UNUSED(parent)
        return nullptr;
    }
    // Opens the entry page of the draft's class with the draft filled in; `whenSaved`
    // runs once the entry is saved from it.
    virtual void openEntryDraft(const EntryDraft &draft, std::function<void()> whenSaved)
    {
        Q_UNUSED(draft)
        Q_UNUSED(whenSaved)
    }
    // Turns a loan's repayment plan into repeating entries (a dialog over `parent`).
    virtual void planLoanRepayments(const LoanPlan &plan, QWidget *parent)
    {
        Q_UNUSED(plan)
        Q_UNUSED(parent)
    }

    // A shared instance with the defaults.
    static ShellServices &none();
};

// What every page receives through its constructor.
struct PageContext
{
    store::Connection &db;
    MessageService &messages;
    const store::Clock &clock;
    ShellServices &shell = ShellServices::none();
};

} // namespace widgets
