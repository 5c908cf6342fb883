#include "backup.h"

#include "book_copy.h"
#include "engine.h"
#include "file_modes.h"
#include "store_error.h"

#include <QThread>
#include <memory>

namespace store {
namespace {

// Pages copied per step of an online backup; the source is free between steps.
constexpr int PagesPerStep = 512;

} // namespace

void copyDatabase(Connection &source, Connection &target)
{
    // The engine's page copy is the file's; a server book travels row by row (book_copy).
    if (source.onServer() || target.onServer())
        throw StoreError(StoreError::Kind::Usage,
                         QStringLiteral("服务器上的账本不能按文件页复制。"));
    sqlite3 *destination = EngineAccess::handle(target);
    sqlite3_backup *backup
        = sqlite3_backup_init(destination, "main", EngineAccess::handle(source), "main");
    if (!backup)
        throw StoreError(
            StoreError::Kind::IoError,
            QStringLiteral("无法开始备份：%1").arg(QString::fromUtf8(sqlite3_errmsg(destination))));
    int rc = SQLITE_OK;
    do {
        // A copy on a thread of its own stops between steps when asked to (the program ends).
        if (QThread::currentThread()->isInterruptionRequested()) {
            rc = SQLITE_INTERRUPT;
            break;
        }
        rc = sqlite3_backup_step(backup, PagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            QThread::msleep(20);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (isDiskFull(destination, rc))
        throw StoreError::diskFull(QString::fromUtf8(sqlite3_errstr(rc)));
    if (rc != SQLITE_DONE)
        throw StoreError(
            StoreError::Kind::IoError,
            QStringLiteral("复制数据时出错（%1）").arg(QString::fromUtf8(sqlite3_errstr(rc))));
}

void backupDatabase(Connection &source, const QString &targetPath, const QString &password)
{
    if (source.onServer()) {
        backupServerBook(source, targetPath, password);
        return;
    }
    const std::unique_ptr<Connection> target = Connection::create(targetPath, password);
    // Still empty: the owner-only mode is set before a page is written.
    if (!makeFilePrivate(targetPath))
        throw StoreError(StoreError::Kind::IoError,
                         QStringLiteral("无法设置 %1 的权限").arg(targetPath));
    copyDatabase(source, *target);
}

QStringList integrityCheck(Connection &db, IntegrityDepth depth)
{
    // The server checks its own pages; there is no file to read back here.
    if (db.onServer())
        return {};
    sqlite3 *handle = EngineAccess::handle(db);
    QStringList problems;
    sqlite3_stmt *stmt = nullptr;
    const char *pragma
        = depth == IntegrityDepth::Full ? "PRAGMA integrity_check" : "PRAGMA quick_check";
    int rc = sqlite3_prepare_v2(handle, pragma, -1, &stmt, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const QString line
            = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        if (line != u"ok")
            problems << line;
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE && rc != SQLITE_OK)
        problems << QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(stmt);
    return problems;
}

} // namespace store
