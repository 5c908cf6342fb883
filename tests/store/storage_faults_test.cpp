// Storage faults: a full disk, a lock file from another computer, a read-only open.
#include "full_disk.h"
#include "store/backup.h"
#include "store/book_lock.h"
#include "store/connection.h"
#include "store/data_module.h"
#include "store/query.h"
#include "store/store_error.h"
#include "store/transaction.h"
#include "temp_database.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <functional>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using store::BookLock;
using store::Connection;
using store::DataModule;
using store::StoreError;
using namespace Qt::StringLiterals;

namespace {

const QString Password = QString::fromLatin1(testsupport::TempDatabase::Password);

const QString AddEntry = u"insert into notebook (n_date, n_info) values ('2026-12-13', :note)"_s;

int entryCount(Connection &db)
{
    store::Query q(db);
    q.open({u"select count(*) from notebook"_s, {}});
    return int(q.field(0).asInteger());
}

// Every write that finds a full disk is said in the program's words, with the
// engine's text kept as details, whether the statement, the commit or a backup
// copy meets it; what was there before stays.
TEST(DiskFull, EveryWriteSaysSoInTheProgramsWords)
{
    const struct
    {
        const char *name;
        std::function<void(testsupport::TempDatabase &, testsupport::FullDisk &)> write;
    } cases[] = {
        {"a statement",
         [](testsupport::TempDatabase &t, testsupport::FullDisk &disk) {
             disk.fill();
             t.db().exec(AddEntry, {{u"note"_s, u"满"_s}});
         }},
        {"a commit",
         [](testsupport::TempDatabase &t, testsupport::FullDisk &disk) {
             store::Transaction tx(t.db());
             for (int i = 0; i < 20; ++i)
                 t.db().exec(AddEntry, {{u"note"_s, QString(200, u'记')}});
             disk.fill();
             tx.commit();
         }},
        {"a backup copy",
         [](testsupport::TempDatabase &t, testsupport::FullDisk &disk) {
             disk.fill();
             store::backupDatabase(t.db(), QDir(t.dir()).filePath(u"copy.bak"_s), Password);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDatabase t;
        testsupport::FullDisk disk;
        const int before = entryCount(t.reopen()); // the file now goes through the full disk
        try {
            c.write(t, disk);
            ADD_FAILURE() << "the write went through";
        } catch (const StoreError &e) {
            EXPECT_EQ(e.kind(), StoreError::Kind::DiskFull);
            EXPECT_EQ(e.message(), u"磁盘已满，无法保存。请腾出磁盘空间后再试。"_s);
            EXPECT_FALSE(e.details().isEmpty());
        }
        disk.free();
        EXPECT_EQ(entryCount(t.reopen()), before);
        // Once there is room again, saving works.
        t.db().exec(AddEntry, {{u"note"_s, u"有空间了"_s}});
        EXPECT_EQ(entryCount(t.db()), before + 1);
    }
}

// A dry run opens the book read-only: the engine refuses writes, the file does not
// change by a byte, and a file or folder marked read-only opens for reading.
TEST(ReadOnlyOpen, ReadsAndChangesNothing)
{
    testsupport::TempDatabase t;
    t.close();
    const auto digest = [&] {
        QFile f(t.path());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = digest();
    QFile::setPermissions(t.path(), QFile::ReadOwner);
    QFile::setPermissions(t.dir(), QFile::ReadOwner | QFile::ExeOwner);
    {
        auto db = Connection::open(t.path(), Password, Connection::OpenMode::ReadOnly);
        EXPECT_GT(entryCount(*db), -1);
        EXPECT_THROW(db->exec(AddEntry, {{u"note"_s, u"x"_s}}), StoreError);
        EXPECT_THROW(db->execNative(u"create table extra (x)"_s), StoreError);
    }
    QFile::setPermissions(t.dir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(t.path(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(digest(), before);
    EXPECT_EQ(QDir(t.dir()).entryList(QDir::Files), QStringList {QFileInfo(t.path()).fileName()});
}

void writeLockFile(const QString &databasePath, const QByteArray &content)
{
    QFile lock(BookLock::path(databasePath));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(content);
    lock.flush();
    ASSERT_TRUE(lock.setFileTime(QDateTime(QDate(2026, 12, 1), QTime(20, 15, 30)),
                                 QFileDevice::FileModificationTime));
    lock.close();
}

// A data folder copied or synced from another computer brings that computer's lock:
// the book is not opened behind the user's back, the message names the computer and
// the time, and opening it anyway takes the lock over.
TEST(LockFromAnotherComputer, IsNamedAndMayBeTakenOver)
{
    testsupport::TempDatabase t;
    t.close();
    writeLockFile(t.path(), "4242\nPelora\nwohnzimmer-pc\n");

    DataModule data(t.path(), Password);
    EXPECT_TRUE(data.startupFailed());
    EXPECT_FALSE(data.isConnected());
    EXPECT_EQ(data.startupErrorKind(), StoreError::Kind::LockedElsewhere);
    EXPECT_TRUE(data.mayOpenAnyway());
    EXPECT_EQ(data.lockHolder().host, u"wohnzimmer-pc"_s);
    EXPECT_TRUE(data.startupError().contains(u"“wohnzimmer-pc”"_s))
        << data.startupError().toStdString();
    EXPECT_TRUE(data.startupError().contains(u"2026-12-01 20:15:30"_s))
        << data.startupError().toStdString();

    data.openAnyway();
    EXPECT_FALSE(data.startupFailed()) << data.startupError().toStdString();
    EXPECT_TRUE(data.isConnected());
    qint64 pid = 0;
    QString host, program;
    ASSERT_TRUE(QLockFile(BookLock::path(t.path())).getLockInfo(&pid, &host, &program));
    EXPECT_EQ(host, QSysInfo::machineHostName());
    EXPECT_EQ(pid, QCoreApplication::applicationPid());
    // Now it is this computer's lock: a second start is refused as before.
    DataModule second(t.path(), Password);
    EXPECT_TRUE(second.alreadyOpen());
    EXPECT_FALSE(second.mayOpenAnyway());
}

// A lock file of another computer that a live program still holds (a shared folder
// on the network) is not taken over: the book stays closed.
TEST(LockFromAnotherComputer, StillHeldIsNotTakenOver)
{
    testsupport::TempDatabase t;
    t.close();
    writeLockFile(t.path(), "4242\nPelora\nwohnzimmer-pc\n");
    const QByteArray name = QFile::encodeName(BookLock::path(t.path()));
    const int holder = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    DataModule data(t.path(), Password);
    ASSERT_TRUE(data.mayOpenAnyway());
    data.openAnyway();
    EXPECT_TRUE(data.alreadyOpen());
    EXPECT_FALSE(data.isConnected());
    EXPECT_TRUE(QFileInfo::exists(BookLock::path(t.path())));
    ::close(holder);
}

// A book whose lock is this computer's and whose process is gone opens at once, as
// before, with no question.
TEST(LockFromAnotherComputer, OwnComputersDeadLockIsStillRemovedQuietly)
{
    testsupport::TempDatabase t;
    t.close();
    writeLockFile(t.path(), "999999999\nPelora\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    DataModule data(t.path(), Password);
    EXPECT_FALSE(data.startupFailed()) << data.startupError().toStdString();
}

} // namespace
