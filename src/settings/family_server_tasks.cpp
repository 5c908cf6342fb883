#include "family_server_tasks.h"

#include "data_maintenance.h"
#include "store/connection.h"
#include "store/query.h"
#include "store/store_error.h"
#include "store/transaction.h"

#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace settings {

using namespace Qt::StringLiterals;

namespace {

store::CopyProgressCallback copyProgress(const ProgressReport &report)
{
    return [report](const store::CopyProgress &p) { report(p.rowsDone, p.rowsTotal); };
}

// Empties on the server every table the backup file holds, so that the copy finds the
// book empty. Twice: what the server's triggers keep from the first pass goes in the
// second.
void emptyServerBook(store::Connection &file, store::Connection &server)
{
    static const QRegularExpression plainName(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    QStringList tables;
    store::Query names(file);
    names.open(store::Statement {
        u"select name from sqlite_master where type='table' and name not like 'sqlite%' "
        u"and name <> 'k_state' order by name"_s,
        {}});
    for (; !names.eof(); names.next()) {
        const QString name = names.field(0).asString();
        // The names go into the statement text: only plain names, as this program makes.
        if (!plainName.match(name).hasMatch())
            throw store::StoreError(
                store::StoreError::Kind::NotADatabase,
                u"备份文件中有名称不规范的表（%1），不能用来恢复。"_s.arg(name));
        tables << name;
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString &table : tables)
            server.exec(u"delete from "_s + table);
    }
}

} // namespace

void runShowingProgress(const QString &text, QWidget *parent,
                        const std::function<void(const ProgressReport &)> &work)
{
    QProgressDialog progress(text, QString(), 0, 0, parent);
    progress.setObjectName(u"f_familyServerProgress"_s);
    progress.setWindowTitle(u"家庭共享"_s);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);

    QPointer<QProgressDialog> shown(&progress);
    const ProgressReport report = [shown](qint64 done, qint64 total) {
        // Per mille, so that a million rows fit the bar's int.
        const int value = total > 0 ? int(done * 1000 / total) : 0;
        QMetaObject::invokeMethod(
            shown,
            [shown, value, total] {
                if (!shown)
                    return;
                if (total > 0 && shown->maximum() == 0)
                    shown->setMaximum(1000);
                shown->setValue(value);
            },
            Qt::QueuedConnection);
    };
    std::exception_ptr failure;
    QThread *worker = QThread::create([&] {
        try {
            work(report);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    worker->setObjectName(u"familyserver"_s);
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // The window goes on drawing; what the user does waits until the work is done.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
    if (failure)
        std::rethrow_exception(failure);
}

std::unique_ptr<store::Connection> connectToServer(const store::ServerAddress &address,
                                                   QWidget *parent)
{
    std::unique_ptr<store::Connection> server;
    runShowingProgress(u"正在连接家庭服务器……"_s, parent, [&](const ProgressReport &) {
        server = store::Connection::openServer(address);
    });
    return server;
}

bool serverHoldsBook(store::Connection &server)
{
    return store::holdsBook(server);
}

store::CopyReport uploadFileBook(const QString &bookPath, const QString &key,
                                 const store::ServerAddress &address, QWidget *parent)
{
    store::CopyReport report;
    // Both connections are the worker's own: the program's goes on serving the window.
    runShowingProgress(u"正在上传当前账本到家庭服务器，请稍候……"_s, parent,
                       [&](const ProgressReport &progress) {
                           auto file = store::Connection::open(bookPath, key);
                           auto server = store::Connection::openServer(address);
                           report = store::uploadBook(*file, *server, copyProgress(progress));
                       });
    return report;
}

void backupServerBook(store::Connection &server, const QString &key, const QString &target,
                      QWidget *parent)
{
    // The copy takes the name only when it is whole and opens with the key.
    const QString part = target + u".part"_s;
    QFile::remove(part);
    try {
        runShowingProgress(u"正在备份家庭服务器上的账本，请稍候……"_s, parent,
                           [&](const ProgressReport &progress) {
                               store::backupServerBook(server, part, key, copyProgress(progress));
                           });
        verifyDatabaseFile(part, key, Check::Quick, target);
        if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData())
            != 0)
            throw MaintenanceError(
                u"无法把副本放到 %1：%2"_s.arg(target, QString::fromLocal8Bit(strerror(errno))));
    } catch (const store::StoreError &e) {
        QFile::remove(part);
        throw MaintenanceError(e.message(), e.details());
    } catch (...) {
        QFile::remove(part);
        throw;
    }
}

void restoreServerBook(store::Connection &server, const QString &backup, const QString &key,
                       QWidget *parent)
{
    // A file that is not a sound book of this program is refused before the server is
    // touched.
    verifyDatabaseFile(backup, key, Check::Full);
    try {
        runShowingProgress(u"正在用备份恢复家庭服务器上的账本，请稍候……"_s, parent,
                           [&](const ProgressReport &progress) {
                               auto file = store::Connection::open(
                                   backup, key, store::Connection::OpenMode::ReadOnly);
                               store::Transaction transaction(server);
                               emptyServerBook(*file, server);
                               const store::CopyReport report
                                   = store::copyBook(*file, server, copyProgress(progress));
                               transaction.commit();
                               store::settleServerTables(server, report);
                           });
    } catch (const store::StoreError &e) {
        throw MaintenanceError(e.message(), e.details());
    }
}

} // namespace settings
