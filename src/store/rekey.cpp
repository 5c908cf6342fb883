/*
 * Re-keys a book without ever leaving a half-written file under its name. The book's bytes are
 * copied into a part file under a read transaction, that copy is re-encrypted with the engine's
 * rekey call and must open with the new key and pass a quick check, and only then is it renamed
 * over the book. writeRekeyedCopy and putInPlace are separate so the book's own connection can
 * stay open during the copy; rekeyBook runs them back to back. A failure inside writeRekeyedCopy
 * or rekeyBook removes the part file and its journal before rethrowing.
 */
#include "rekey.h"

#include "connection.h"
#include "engine.h"
#include "file_modes.h"
#include "store_error.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace store {
namespace {

// Read 4 MiB at a time, so memory stays bounded and progress is reported after each chunk.
constexpr qint64 CopyChunk = 4 * 1024 * 1024;
// Shares of the whole run: the byte copy, the new key, the check.
constexpr int CopyShare = 40;
// The quick check gets the remaining 20 percent: progress is 80 after the rekey and 100 after the
// check.
constexpr int RekeyShare = 40;

QString systemText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

void report(const RekeyProgress &progress, int percent)
{
    if (progress)
        progress(percent);
}

void removeWithJournal(const QString &path)
{
    QFile::remove(path);
    // The journal goes too, so nothing from an earlier run stays beside the new part file.
    QFile::remove(path + QStringLiteral("-journal"));
}

bool syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

[[noreturn]] void failWrite(const QString &part, const QString &details)
{
    // isNoSpace tests errno, which is why callers clear errno before the call that may fail: a
    // stale value could otherwise pass for a full disk.
    if (StoreError::isNoSpace(errno))
        throw StoreError::diskFull(details);
    throw StoreError(StoreError::Kind::IoError,
                     QStringLiteral("无法写入 %1：%2").arg(part, details));
}

// Copies the bytes of the source while `source` holds a read lock on it, so no commit
// lands midway.
void copyBytes(Connection &source, const QString &sourcePath, const QString &part,
               const RekeyProgress &progress)
{
    // BEGIN alone defers the lock; the count query makes the engine take its read lock now, and it
    // holds until the COMMIT at the end.
    source.execNative(QStringLiteral("BEGIN; SELECT count(*) FROM sqlite_master;"));
    QFile in(sourcePath);
    if (!in.open(QIODevice::ReadOnly))
        throw StoreError(StoreError::Kind::IoError,
                         QStringLiteral("无法读取 %1：%2").arg(sourcePath, in.errorString()));
    if (!createPrivateFile(part))
        failWrite(part, systemText());
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::ExistingOnly))
        failWrite(part, out.errorString());
    // At least 1, so an empty source cannot divide by zero; its loop then ends at once with no
    // progress report.
    const qint64 total = qMax<qint64>(1, in.size());
    qint64 done = 0;
    for (;;) {
        const QByteArray chunk = in.read(CopyChunk);
        if (chunk.isEmpty())
            break;
        errno = 0;
        if (out.write(chunk) != chunk.size() || !out.flush())
            failWrite(part, out.errorString());
        done += chunk.size();
        // Example: a 100 MiB source after its first 4 MiB chunk gives 4 * 40 / 100 = 1 percent, by
        // integer division.
        report(progress, int(done * CopyShare / total));
    }
    if (in.error() != QFileDevice::NoError)
        throw StoreError(StoreError::Kind::IoError,
                         QStringLiteral("读取 %1 时出错：%2").arg(sourcePath, in.errorString()));
    errno = 0;
    // flush only hands the bytes to the system; fsync makes the copy durable before the read lock
    // is released.
    if (::fsync(out.handle()) != 0)
        failWrite(part, systemText());
    source.execNative(QStringLiteral("COMMIT;"));
}

} // namespace

QString rekeyPartPath(const QString &bookPath)
{
    return bookPath + QStringLiteral(".rekey.part");
}

void writeRekeyedCopy(const QString &source, const QString &sourceKey, const QString &part,
                      const QString &targetKey, const RekeyProgress &progress)
{
    if (targetKey.isEmpty())
        throw StoreError(StoreError::Kind::Usage, QStringLiteral("新的密码不能为空"));
    removeWithJournal(part);
    try {
        {
            const auto reader = Connection::open(source, sourceKey, Connection::OpenMode::ReadOnly);
            // The reader sits in its own scope, so it is closed before the copy is opened.
            copyBytes(*reader, source, part, progress);
        }
        {
            // The copy is ours alone: a crash here leaves only a part file, removed later.
            const auto copy = Connection::open(part, sourceKey);
            // No journal for a file nobody uses yet: a crash leaves a part file that is
            // thrown away, and the part is synced before it takes the book's name.
            copy->execNative(
                QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"));
            const QByteArray key = targetKey.toUtf8();
            sqlite3 *handle = EngineAccess::handle(*copy);
            // The copy still opens with sourceKey because its bytes are the source's; the rekey
            // then rewrites it under the new key.
            if (sqlite3_rekey(handle, key.constData(), int(key.size())) != SQLITE_OK)
                copy->raise(QStringLiteral("无法用新的密码加密 %1").arg(part));
        }
        report(progress, CopyShare + RekeyShare);
        const auto check = Connection::open(part, targetKey);
        // Opening with targetKey proves the new key works before the copy may replace the book.
        const QStringList problems = check->quickCheck();
        if (!problems.isEmpty())
            throw StoreError(StoreError::Kind::Damaged,
                             QStringLiteral("重新加密的副本 %1 检查不通过").arg(part),
                             problems.join(u'\n'));
        report(progress, 100);
    } catch (...) {
        removeWithJournal(part);
        throw;
    }
}

void putInPlace(const QString &part, const QString &bookPath)
{
    errno = 0;
    // The part must be on the disk before the rename, so the book's name never points at unsynced
    // data.
    if (!syncPath(part, O_RDONLY))
        failWrite(part, systemText());
    QFile::remove(bookPath + QStringLiteral("-journal"));
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(bookPath).constData()) != 0)
        throw StoreError(
            StoreError::Kind::IoError,
            QStringLiteral("无法把重新加密的账本放到 %1：%2").arg(bookPath, systemText()));
    // The rename itself lasts only once the folder is on the disk.
    syncPath(QFileInfo(bookPath).absolutePath(), O_RDONLY | O_DIRECTORY);
}

void rekeyBook(const QString &bookPath, const QString &oldKey, const QString &newKey,
               const RekeyProgress &progress)
{
    const QString part = rekeyPartPath(bookPath);
    writeRekeyedCopy(bookPath, oldKey, part, newKey, progress);
    try {
        // putInPlace does not remove the part on failure; rekeyBook does it here.
        putInPlace(part, bookPath);
    } catch (...) {
        removeWithJournal(part);
        throw;
    }
}

} // namespace store
