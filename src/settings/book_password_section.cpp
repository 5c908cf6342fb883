/*
 * Re-encrypts the open book and finds the key a backup opens with. writeRekeyedCopyShowingProgress
 * runs store::writeRekeyedCopy on a worker thread while a nested event loop keeps a window-modal
 * progress dialog painting. Percentages come back through queued calls, and an exception is
 * carried back and rethrown on the caller's thread. applyBookPassword writes the copy first and
 * only then closes the connection and puts the copy in place; after that point the program ends
 * whether or not it succeeded.
 */
#include "book_password_section.h"

#include "book_password_dialog.h"
#include "book_password_prompt.h"
#include "data_maintenance.h"
#include "password_keeper.h"
#include "store/book_key.h"
#include "store/connection.h"
#include "store/rekey.h"
#include "store/store_error.h"
#include "widgets/message_service.h"
#include "widgets/page_context.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>

#include <exception>

namespace settings {

using namespace Qt::StringLiterals;

void writeRekeyedCopyShowingProgress(const QString &source, const QString &sourceKey,
                                     const QString &part, const QString &targetKey, QWidget *parent)
{
    // A null cancel text shows no cancel button, so the copy cannot be stopped midway from here.
    QProgressDialog progress(u"正在用新的密码重新加密账本，请稍候……"_s, QString(), 0, 100, parent);
    progress.setObjectName(u"f_rekeyProgress"_s);
    progress.setWindowTitle(u"账本密码"_s);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // Without these, reaching 100 would hide or reset the dialog before the final setValue.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);

    // Queued updates may arrive after this function has returned, so each one checks that the
    // dialog still exists.
    QPointer<QProgressDialog> shown(&progress);
    std::exception_ptr failure;
    // Capturing by reference is sound only because the thread is waited for before these locals go
    // out of scope.
    QThread *worker = QThread::create([&] {
        try {
            store::writeRekeyedCopy(source, sourceKey, part, targetKey, [shown](int percent) {
                QMetaObject::invokeMethod(
                    shown,
                    [shown, percent] {
                        if (shown)
                            shown->setValue(percent);
                    },
                    Qt::QueuedConnection);
            });
        } catch (...) {
            // Any exception is kept and rethrown after the join, not only StoreError.
            failure = std::current_exception();
        }
    });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // The window goes on drawing; nothing else may touch the book meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // finished can arrive slightly before the thread has fully stopped, so waiting makes the
    // delete sound.
    worker->wait();
    delete worker;
    progress.setValue(100);
    if (failure)
        std::rethrow_exception(failure);
}

bool applyBookPassword(const widgets::PageContext &context, PasswordKeeper &keeper,
                       const BookPasswordRequest &request, QWidget *parent)
{
    const QString bookPath = context.db.path();
    const QString oldKey = context.shell.settings().bookKey();
    const QString part = store::rekeyPartPath(bookPath);
    try {
        writeRekeyedCopyShowingProgress(bookPath, oldKey, part, request.newKey, parent);
    } catch (const store::StoreError &e) {
        context.messages.error(u"账本密码没有改变：%1"_s.arg(e.message()), e.details());
        return false;
    }
    // From here on the book's connection is gone: the program ends either way.
    context.shell.closeDatabase();
    try {
        store::putInPlace(part, bookPath);
    } catch (const store::StoreError &e) {
        // The copy is thrown away, and with the connection already closed the program ends.
        discardStaged(part);
        context.messages.error(u"账本密码没有改变：%1"_s.arg(e.message()), e.details());
        context.shell.endProgram();
        return false;
    }
    QString note;
    // When there is no own password, or it is not to be remembered, any stored one is forgotten so
    // that a stale password cannot be offered later.
    if (request.ownPassword && request.remember)
        note = keeper.save(bookPath, request.newKey);
    else
        keeper.forget(bookPath);
    const QString done = request.ownPassword
        ? u"账本密码已设置。本软件将关闭，下次启动时请输入新的账本密码。"_s
        : u"账本密码已删除。本软件将关闭，请重新打开软件。"_s;
    context.messages.notice(note.isEmpty() ? done : done + u"\n"_s + note);
    context.shell.endProgram();
    return true;
}

void changeBookPassword(const widgets::PageContext &context, PasswordKeeper &keeper,
                        QWidget *parent)
{
    const store::AppSettings settings = context.shell.settings();
    BookPasswordDialog dialog(settings.bookPassword, settings.databasePassword, keeper.available(),
                              parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const bool own = dialog.choice() == BookPasswordDialog::Choice::Set;
    applyBookPassword(
        context, keeper,
        {own ? dialog.newPassword() : settings.databasePassword, own, dialog.remember()}, parent);
}

std::optional<QString> keyOfBackup(const QString &file, const QString &bookKey, QWidget *parent)
{
    // A backup made under the current key opens without asking anything.
    if (opensWithPassword(file, bookKey))
        return bookKey;
    // Each typed password is tested on the backup itself, and no remember box is offered for it.
    BookPasswordPrompt prompt(
        u"备份文件 %1 是用另一个账本密码加密的（可能是更改密码以前做的备份）。"
        u"请输入做这个备份时的账本密码："_s.arg(QFileInfo(file).fileName()),
        [&file](const QString &password) { return opensWithPassword(file, password); },
        BookPasswordPrompt::Remember::NotOffered, parent);
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    return prompt.password();
}

} // namespace settings
