#pragma once

#include "store/app_settings.h"

#include <QString>

class QWidget;

namespace store {
class Clock;
class Connection;
} // namespace store

namespace widgets {

class MessageService;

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
