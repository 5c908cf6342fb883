// The program's end and the day's backup: quitting while the copy runs waits for its
// thread, so the process never tears down the engine under it.
#include "settings/auto_backup.h"
#include "settings/data_maintenance.h"
#include "temp_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(BackupAtExit, QuittingWaitsForTheCopyAndLeavesNoPart)
{
    testsupport::TempDatabase temp;
    temp.close();
    QObject context;
    QThread *thread = settings::startAutoBackup(
        {temp.path(), QString::fromLatin1(testsupport::TempDatabase::Password), QDate(2026, 12, 13),
         true, 10},
        &context, {});
    ASSERT_NE(thread, nullptr);
    // The event loop ends at once, as after 退出 right after the login.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    const bool finished = thread->isFinished();
    thread->wait(); // the old behaviour leaves it running; the test must not
    EXPECT_TRUE(finished);
    // Finished or cut short: no part file stays behind.
    const QDir folder(settings::backupFolder(temp.path()));
    EXPECT_EQ(folder.entryList({QStringLiteral("*.part*")}, QDir::Files), QStringList());
}

} // namespace
