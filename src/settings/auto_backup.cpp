#include "auto_backup.h"

#include "data_maintenance.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <memory>

namespace settings {

using namespace Qt::StringLiterals;

QThread *startAutoBackup(const AutoBackupPlan &plan, QObject *context,
                         std::function<void(const QString &)> onFailure,
                         std::function<void()> onDone)
{
    // Runs at each start, so the leftovers of a copy ended midway go even on days
    // without a backup.
    removeLeftoverParts(plan.databasePath);
    if (!plan.enabled || !autoBackupDue(plan.databasePath, plan.today))
        return nullptr;
    auto failure = std::make_shared<QString>();
    QThread *thread = QThread::create([plan, failure] {
        try {
            runAutoBackup(plan.databasePath, plan.password, plan.today, plan.keep);
        } catch (const MaintenanceError &e) {
            *failure = e.message();
        } catch (const std::exception &e) {
            *failure = QString::fromLocal8Bit(e.what());
        }
    });
    thread->setObjectName(u"autobackup"_s);
    QObject::connect(
        thread, &QThread::finished, context,
        [thread, failure, onFailure = std::move(onFailure), onDone = std::move(onDone)] {
            if (!failure->isEmpty() && onFailure)
                onFailure(u"自动备份没有完成：%1"_s.arg(*failure));
            thread->deleteLater();
            if (onDone)
                onDone();
        });
    // The program never ends under a running copy: at exit the cipher library is torn
    // down while the thread would still use it. Quitting cuts the copy short (its part
    // file goes) and waits for the thread.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, thread, [thread] {
            thread->requestInterruption();
            thread->wait();
        });
    }
    thread->start(QThread::LowPriority);
    return thread;
}

} // namespace settings
