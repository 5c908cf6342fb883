#pragma once

#include <QDate>
#include <QString>
#include <functional>

class QObject;
class QThread;

namespace settings {

// What the daily automatic backup needs to know.
struct AutoBackupPlan
{
    QString databasePath;
    QString password;
    QDate today;
    bool enabled = true;
    int keep = 10;
};

// Removes the part files copies ended midway left behind, then starts the day's automatic backup in
// a thread of its own when it is enabled and still due, and returns that thread (nullptr when
// nothing started). The user-interface thread never waits for it. A failure reaches `onFailure` on
// the thread of `context`; `onDone` (optional) is called there when the run ends either way.
QThread *startAutoBackup(const AutoBackupPlan &plan, QObject *context,
                         std::function<void(const QString &)> onFailure,
                         std::function<void()> onDone = {});

} // namespace settings
