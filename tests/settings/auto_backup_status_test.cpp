// What the automatic backup's status says when the copy fails.
#include "../store/full_disk.h"
#include "settings/auto_backup.h"
#include "settings/data_maintenance.h"
#include "temp_database.h"

#include <QDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// No room for the copy: the status says so once, in the program's words, and
// nothing of the copy is left in the backups folder.
TEST(AutoBackup, FullDiskIsSaidOnceInTheProgramsWords)
{
    testsupport::TempDatabase temp;
    testsupport::FullDisk disk;
    disk.fill();
    QObject context;
    bool done = false;
    QString failure;
    QThread *thread = settings::startAutoBackup(
        {temp.path(), QString::fromLatin1(testsupport::TempDatabase::Password), QDate(2026, 12, 13),
         true, 10},
        &context, [&](const QString &why) { failure = why; }, [&] { done = true; });
    ASSERT_NE(thread, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    EXPECT_EQ(failure, u"自动备份没有完成：磁盘已满，无法保存。请腾出磁盘空间后再试。"_s);
    EXPECT_EQ(QDir(settings::backupFolder(temp.path())).entryList(QDir::Files), QStringList());
}

} // namespace
