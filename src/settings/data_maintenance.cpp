#include "data_maintenance.h"

#include "settings_statements.h"
#include "store/backup.h"
#include "store/book_key.h"
#include "store/connection.h"
#include "store/file_modes.h"
#include "store/kept_sums.h"
#include "store/query.h"
#include "store/rekey.h"
#include "store/schedule_schema.h"
#include "store/store_error.h"
#include "store/transaction.h"
#include "store/trash_context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include <memory>
#include <optional>

namespace settings {

using namespace Qt::StringLiterals;

namespace {

constexpr int ProgramTableCount = 7;

// The part file a copy is written to before it takes its name.
QString partName(const QString &target)
{
    return target + u".part"_s;
}

void removeQuietly(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + u"-journal"_s);
}

// Renames `from` over `to`; on one file system this is all or nothing.
void renameOver(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw MaintenanceError(
            u"无法把副本放到 %1：%2"_s.arg(to, QString::fromLocal8Bit(strerror(errno))));
}

// Writes the open database to `target` through a checked part file.
void writeCheckedCopy(store::Connection &db, const QString &password, const QString &target)
{
    const QString part = partName(target);
    removeQuietly(part);
    try {
        {
            std::unique_ptr<store::Connection> copy;
            try {
                copy = store::Connection::create(part, password);
            } catch (const store::StoreError &e) {
                throw MaintenanceError(u"无法写入 %1：%2"_s.arg(target, e.message()));
            }
            // Still empty: the owner-only mode comes before the first page.
            if (!store::makeFilePrivate(part))
                throw MaintenanceError(u"无法写入 %1"_s.arg(target),
                                       QString::fromLocal8Bit(strerror(errno)));
            try {
                store::copyDatabase(db, *copy);
            } catch (const store::StoreError &e) {
                throw MaintenanceError(e.message());
            }
        }
        verifyDatabaseFile(part, password, Check::Quick, target); // named as the user chose it
        renameOver(part, target);
    } catch (...) {
        removeQuietly(part);
        throw;
    }
}

// Copies a file byte for byte into a new owner-only file (it becomes the data file:
// writable by its owner whatever the source was) and syncs it.
void copyPrivately(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw MaintenanceError(u"无法复制 %1"_s.arg(source), in.errorString());
    if (!store::createPrivateFile(target))
        throw MaintenanceError(u"无法写入 %1"_s.arg(target),
                               QString::fromLocal8Bit(strerror(errno)));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::ExistingOnly))
        throw MaintenanceError(u"无法写入 %1"_s.arg(target), out.errorString());
    for (;;) {
        const QByteArray chunk = in.read(4 * 1024 * 1024);
        if (chunk.isEmpty())
            break;
        if (out.write(chunk) != chunk.size() || !out.flush()) {
            if (store::StoreError::isNoSpace(errno))
                throw MaintenanceError(store::StoreError::diskFullMessage(), out.errorString());
            throw MaintenanceError(u"无法写入 %1"_s.arg(target), out.errorString());
        }
    }
    if (in.error() != QFileDevice::NoError)
        throw MaintenanceError(u"无法复制 %1"_s.arg(source), in.errorString());
    if (::fsync(out.handle()) != 0)
        throw MaintenanceError(u"无法写入 %1"_s.arg(target),
                               QString::fromLocal8Bit(strerror(errno)));
}

QString damaged(const QString &shownAs)
{
    return u"文件 %1 已损坏或不完整，不能使用"_s.arg(shownAs);
}

QString notOurs(const QString &shownAs)
{
    return u"文件 %1 不是本软件的数据库"_s.arg(shownAs);
}

bool isPlainDatabase(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16).startsWith("SQLite format 3");
}

} // namespace

void verifyDatabaseFile(const QString &path, const QString &password, Check check)
{
    verifyDatabaseFile(path, password, check, path);
}

void verifyDatabaseFile(const QString &path, const QString &password, Check check,
                        const QString &shownAs)
{
    std::unique_ptr<store::Connection> db;
    try {
        db = store::Connection::open(path, password);
    } catch (const store::StoreError &e) {
        switch (e.kind()) {
        case store::StoreError::Kind::WrongPassword:
            // Another password and noise look the same from outside: say both.
            throw MaintenanceError(u"文件 %1 用本账本的密码打不开：它不是本软件的数据库、"
                                   u"已经损坏，或者是用别的密码加密的"_s.arg(shownAs),
                                   e.message());
        case store::StoreError::Kind::MissingFile:
            throw MaintenanceError(u"找不到文件 %1"_s.arg(shownAs), e.message());
        case store::StoreError::Kind::Damaged:
            throw MaintenanceError(damaged(shownAs), e.message());
        case store::StoreError::Kind::NotADatabase:
            // Our files are whole encrypted pages: a plain database is another program's,
            // anything else may be one of ours cut short.
            if (isPlainDatabase(path))
                throw MaintenanceError(notOurs(shownAs), e.message());
            throw MaintenanceError(
                u"文件 %1 已损坏或不完整，或者不是本软件的数据库，不能使用"_s.arg(shownAs),
                e.message());
        case store::StoreError::Kind::IoError:
            if (!QFileInfo(path).isReadable())
                throw MaintenanceError(u"没有读取文件 %1 的权限"_s.arg(shownAs), e.message());
            throw MaintenanceError(u"读取文件 %1 时出错"_s.arg(shownAs), e.message());
        default:
            throw MaintenanceError(notOurs(shownAs), e.message());
        }
    }
    const QStringList problems = store::integrityCheck(
        *db, check == Check::Full ? store::IntegrityDepth::Full : store::IntegrityDepth::Quick);
    if (!problems.isEmpty())
        throw MaintenanceError(damaged(shownAs), problems.join(u'\n'));
    try {
        store::Query tables(*db);
        tables.open(statements::programTables());
        if (tables.field(0).asInteger() != ProgramTableCount)
            throw MaintenanceError(notOurs(shownAs));
    } catch (const store::StoreError &e) {
        throw MaintenanceError(notOurs(shownAs), e.message());
    }
}

void backupDatabase(store::Connection &db, const QString &password, const QString &target)
{
    writeCheckedCopy(db, password, target);
}

QString backupFolder(const QString &databasePath)
{
    return QFileInfo(databasePath).absoluteDir().filePath(u"backups"_s);
}

QString safetyCopy(store::Connection &db, const QString &password, const QString &reason,
                   const QDateTime &now)
{
    const QString folder = backupFolder(db.path());
    if (!store::makePrivateFolder(folder))
        throw MaintenanceError(u"无法建立备份文件夹 %1"_s.arg(folder));
    const QString target
        = QDir(folder).filePath(u"fmy-%1-%2.bak"_s.arg(now.toString(u"yyyyMMdd-HHmmss"_s), reason));
    writeCheckedCopy(db, password, target);
    return target;
}

QString stageReplacement(const QString &source, const QString &databasePath,
                         const QString &password)
{
    return stageReplacement(source, databasePath, password, password);
}

bool opensWithPassword(const QString &path, const QString &password)
{
    try {
        return store::keyOpens(path, password);
    } catch (const store::StoreError &) {
        // Any other fault is said by the checks of the restore itself.
        return true;
    }
}

QString stageReplacement(const QString &source, const QString &databasePath,
                         const QString &password, const QString &sourcePassword)
{
    // The chosen file is only read: it is copied beside the data file and the copy is
    // checked. So a backup on read-only media or marked read-only restores, and the
    // engine never writes into the user's backup.
    const QFileInfo info(source);
    if (!info.exists())
        throw MaintenanceError(u"找不到文件 %1"_s.arg(source));
    if (!info.isFile())
        throw MaintenanceError(notOurs(source));
    if (!info.isReadable())
        throw MaintenanceError(u"没有读取文件 %1 的权限"_s.arg(source));
    const QString part = partName(databasePath);
    removeQuietly(part);
    try {
        if (sourcePassword != password) {
            // A backup made under an older password is keyed with the book's current key.
            try {
                store::writeRekeyedCopy(source, sourcePassword, part, password);
            } catch (const store::StoreError &e) {
                if (e.kind() == store::StoreError::Kind::WrongPassword)
                    throw MaintenanceError(u"文件 %1 的密码不正确"_s.arg(source), e.message());
                throw MaintenanceError(u"无法复制 %1"_s.arg(source), e.message());
            }
        } else {
            copyPrivately(source, part);
        }
        verifyDatabaseFile(part, password, Check::Full, source);
    } catch (...) {
        removeQuietly(part);
        throw;
    }
    return part;
}

void putInPlace(const QString &staged, const QString &databasePath)
{
    // A journal left by the old file must not be applied to the new one.
    QFile::remove(databasePath + u"-journal"_s);
    renameOver(staged, databasePath);
}

void discardStaged(const QString &staged)
{
    removeQuietly(staged);
}

void wipeBooks(store::Connection &db)
{
    store::Transaction transaction(db);
    // What the wipe removes is gone for good, and so is what the trash held.
    const bool trash = store::hasTrashTables(db);
    std::optional<store::TrashPause> pause;
    if (trash)
        pause.emplace(db);
    {
        // Every entry goes at once: the kept sums are emptied after, not row by row.
        const store::kept::Suspension quiet(db);
        for (const store::Statement &statement : statements::wipeBooks())
            db.exec(statement);
    }
    store::kept::rebuild(db);
    if (trash)
        store::emptyTrash(db);
    store::clearScheduleTables(db); // repeating entries and bill reminders too
    transaction.commit();
}

QString autoBackupName(const QDate &day)
{
    return u"fmy-auto-%1.bak"_s.arg(day.toString(u"yyyy-MM-dd"_s));
}

bool autoBackupDue(const QString &databasePath, const QDate &day)
{
    return !QFileInfo::exists(QDir(backupFolder(databasePath)).filePath(autoBackupName(day)));
}

void removeLeftoverParts(const QString &databasePath)
{
    // A program ended in the middle of a copy leaves its part file; it is never used.
    const QFileInfo book(databasePath);
    const QString rekeyPart = QFileInfo(store::rekeyPartPath(book.fileName())).fileName();
    const QStringList patterns {partName(book.fileName()),
                                partName(book.fileName()) + u"-journal"_s,
                                rekeyPart,
                                rekeyPart + u"-journal"_s,
                                u"*.bak.part"_s,
                                u"*.bak.part-journal"_s};
    for (const QDir &folder : {book.absoluteDir(), QDir(backupFolder(databasePath))}) {
        for (const QString &stale : folder.entryList(patterns, QDir::Files | QDir::Hidden))
            QFile::remove(folder.filePath(stale));
    }
}

void runAutoBackup(const QString &databasePath, const QString &password, const QDate &day, int keep)
{
    const QString folder = backupFolder(databasePath);
    if (!store::makePrivateFolder(folder))
        throw MaintenanceError(u"无法建立备份文件夹 %1"_s.arg(folder));
    // Only its own: this runs beside the user, whose copies may be under way. The rest
    // goes at start (removeLeftoverParts).
    for (const QString &stale : QDir(folder).entryList(
             {u"fmy-auto-*.bak.part"_s, u"fmy-auto-*.bak.part-journal"_s}, QDir::Files))
        QFile::remove(QDir(folder).filePath(stale));
    std::unique_ptr<store::Connection> db;
    try {
        db = store::Connection::open(databasePath, password);
    } catch (const store::StoreError &e) {
        throw MaintenanceError(e.message());
    }
    writeCheckedCopy(*db, password, QDir(folder).filePath(autoBackupName(day)));
    db.reset();

    // Names sort by date: keep the newest.
    QStringList autos;
    const QRegularExpression autoName(u"^fmy-auto-\\d{4}-\\d{2}-\\d{2}\\.bak$"_s);
    for (const QString &name :
         QDir(folder).entryList({u"fmy-auto-*.bak"_s}, QDir::Files, QDir::Name)) {
        if (autoName.match(name).hasMatch())
            autos << name;
    }
    while (autos.size() > qMax(1, keep))
        QFile::remove(QDir(folder).filePath(autos.takeFirst()));
}

} // namespace settings
