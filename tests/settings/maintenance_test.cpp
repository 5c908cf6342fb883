/*
 * Exercises the maintenance functions directly, without the page. It covers daily automatic
 * backups in the folder backupFolder names and their rotation down to a kept count. It also covers
 * the thread startAutoBackup runs them on and its failure and done callbacks, a backup that cannot
 * be written, and the reasons stageReplacement gives for files it refuses. Finally it checks the
 * sweep of leftover part files at each start. Each test makes its own starter database with
 * TempDatabase and uses the fixture's password.
 */
#include "settings/auto_backup.h"
#include "settings/data_maintenance.h"
#include "settings_fixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThread>

#include <unistd.h>

using namespace settingstest;
using namespace Qt::StringLiterals;

namespace {

// Lists only automatic backups in name order, leaving out hand-made copies and .part files; the
// rotation test reads the oldest first from this order.
QStringList autoBackups(const QString &databasePath)
{
    return QDir(settings::backupFolder(databasePath))
        .entryList({u"fmy-auto-*.bak"_s}, QDir::Files, QDir::Name);
}

} // namespace

// Automatic backups: one a day, checked, the newest `keep` kept, others left alone.
TEST(AutoBackup, RotatesToTheNewestAndSkipsADayAlreadyDone)
{
    testsupport::TempDatabase temp;
    const QString path = temp.path();
    const QDate first(2026, 11, 20);
    QDir().mkpath(settings::backupFolder(path));
    // A copy the user keeps by hand is not an automatic one.
    QFile keep(QDir(settings::backupFolder(path)).filePath(u"fmy-20261101-before-wipe.bak"_s));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    // What a program ended in the middle of an earlier day's backup left behind.
    QFile stale(QDir(settings::backupFolder(path)).filePath(u"fmy-auto-2026-11-01.bak.part"_s));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    // Twelve daily runs with keep set to 10. The copies from the first two days are rotated away,
    // leaving first+2 as the oldest kept and first+11 as the newest.
    for (int day = 0; day < 12; ++day) {
        const QDate d = first.addDays(day);
        ASSERT_TRUE(settings::autoBackupDue(path, d));
        settings::runAutoBackup(path, password(), d, 10);
        EXPECT_FALSE(settings::autoBackupDue(path, d));
    }
    const QStringList kept = autoBackups(path);
    ASSERT_EQ(kept.size(), 10);
    EXPECT_EQ(kept.first(), settings::autoBackupName(first.addDays(2)));
    EXPECT_EQ(kept.last(), settings::autoBackupName(first.addDays(11)));
    EXPECT_TRUE(keep.exists());
    EXPECT_FALSE(stale.exists());
    // Throws, and so fails the test, if the newest copy does not open with the password or is not
    // a sound book.
    settings::verifyDatabaseFile(QDir(settings::backupFolder(path)).filePath(kept.last()),
                                 password());

    // Due again only on a day without one; nothing starts when it is done or switched off.
    QObject context;
    // first+11 already has its backup, so nothing starts. first+12 has none, but the flag turns
    // backups off.
    EXPECT_EQ(
        settings::startAutoBackup({path, password(), first.addDays(11), true, 10}, &context, {}),
        nullptr);
    EXPECT_EQ(
        settings::startAutoBackup({path, password(), first.addDays(12), false, 10}, &context, {}),
        nullptr);
}

// The backup runs beside the user-interface thread and reports a failure there.
TEST(AutoBackup, RunsOffTheInterfaceThreadAndReportsFailures)
{
    testsupport::TempDatabase temp;
    QObject context;
    bool done = false;
    QString failure;
    QThread *thread = settings::startAutoBackup(
        {temp.path(), password(), QDate(2026, 12, 13), true, 10}, &context,
        [&](const QString &why) { failure = why; }, [&] { done = true; });
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(thread, QThread::currentThread());
    // Waits up to 20 seconds for the done callback, processing events between checks.
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(autoBackups(temp.path()).size(), 1);

    done = false;
    // A new day makes a backup due, but the wrong password makes it fail. The failure callback
    // gets a reason, done still runs, and no second automatic backup is left.
    settings::startAutoBackup(
        {temp.path(), u"wrong"_s, QDate(2026, 12, 14), true, 10}, &context,
        [&](const QString &why) { failure = why; }, [&] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_EQ(autoBackups(temp.path()).size(), 1);
}

// A backup that cannot be written leaves nothing under the chosen name.
TEST(Backup, AFailedCopyLeavesNoFile)
{
    testsupport::TempDatabase temp;
    // The folder does not exist, so the copy cannot be written.
    const QString target = QDir(temp.dir()).filePath(u"no-such-folder/copy.bak"_s);
    EXPECT_THROW(settings::backupDatabase(temp.db(), password(), target),
                 settings::MaintenanceError);
    EXPECT_FALSE(QFile::exists(target));
}

// A restore from a file that cannot be used says why in words, never with the engine's lines.
TEST(Restore, SaysWhyAFileCannotBeUsed)
{
    testsupport::TempDatabase temp;
    const QString good = QDir(temp.dir()).filePath(u"good.bak"_s);
    settings::backupDatabase(temp.db(), password(), good);
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = goodFile.readAll();
    goodFile.close();
    // At least eight pages of 4096 bytes, so both cuts and the overwritten page fall inside the
    // data.
    ASSERT_GE(bytes.size(), 8 * 4096);

    const auto write = [&](const QString &name, const QByteArray &content) {
        const QString path = QDir(temp.dir()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    };
    QByteArray noise(bytes.size(), '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    QByteArray overwritten = bytes;
    // The start of the page at half the page count. A 40960-byte file has 10 pages, giving 5 *
    // 4096 = 20480, so bytes 20480 to 24575 are overwritten.
    const qsizetype middle = (bytes.size() / 4096 / 2) * 4096;
    for (qsizetype i = middle; i < middle + 4096; ++i)
        overwritten[i] = char(i % 253);

    struct Case
    {
        const char *name;
        QString path;
        QString says;
    };
    QString unreadable = write(u"unreadable.bak"_s, bytes);
    // Clearing every permission bit leaves the copy unreadable even to its owner.
    QFile::setPermissions(unreadable, {});
    const QString folder = QDir(temp.dir()).filePath(u"folder.bak"_s);
    QDir().mkpath(folder);
    const Case cases[] = {
        {"truncated", write(u"truncated.bak"_s, bytes.left(bytes.size() / 2 + 100)),
         u"已损坏或不完整"_s},
        {"truncated at a page", write(u"cut.bak"_s, bytes.left(bytes.size() / 2)),
         u"已损坏或不完整"_s},
        {"random bytes", write(u"noise.bak"_s, noise), u"不是本软件的数据库"_s},
        {"a page overwritten", write(u"overwritten.bak"_s, overwritten), u"已损坏或不完整"_s},
        {"a folder", folder, u"不是本软件的数据库"_s},
        {"no permission to read", unreadable, u"没有读取"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.path == unreadable && ::geteuid() == 0)
            continue; // root reads a file of mode 000 all the same
        try {
            settings::stageReplacement(c.path, temp.path(), password());
            ADD_FAILURE() << "accepted";
        } catch (const settings::MaintenanceError &e) {
            EXPECT_TRUE(e.message().contains(c.says)) << e.message().toStdString();
            // Neither the engine's wording nor the message about a different password may appear.
            for (const char *engine : {"btree", "Page ", "database disk image", "密码与本账本不同"})
                EXPECT_FALSE(e.message().contains(QLatin1StringView(engine)))
                    << e.message().toStdString();
        }
        // A refused file leaves no part file beside the live database.
        EXPECT_FALSE(QFile::exists(temp.path() + u".part"_s));
    }
}

// Each start removes the part files of copies ended midway, whether or not a backup is due.
TEST(AutoBackup, StartRemovesLeftoverPartFiles)
{
    testsupport::TempDatabase temp;
    const QString path = temp.path();
    const QDir backups(settings::backupFolder(path));
    QDir().mkpath(backups.path());
    // Part files of the database and of copies in the backups folder must go. A plain backup and a
    // .part file with another stem must stay.
    const QStringList left {path + u".part"_s, path + u".part-journal"_s,
                            backups.filePath(u"x.bak.part"_s),
                            backups.filePath(u"x.bak.part-journal"_s)};
    const QStringList kept {backups.filePath(u"keep.bak"_s),
                            QDir(temp.dir()).filePath(u"download.part"_s)};
    for (const QString &file : left + kept) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QObject context;
    // Backups are switched off here, yet the sweep still runs.
    EXPECT_EQ(
        settings::startAutoBackup({path, password(), QDate(2026, 12, 13), false, 10}, &context, {}),
        nullptr);
    for (const QString &file : left)
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    for (const QString &file : kept)
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    EXPECT_EQ(backups.entryList(QDir::Files), QStringList {u"keep.bak"_s});
}
