/*
 * Opens a book whose own password the default key did not open: a password remembered by the
 * keeper is tried first, then the user is prompted, and the typed password is saved if the user
 * asks. Also narrows the modes of the book file and its lock.
 */
#include "book_unlock.h"

#include "password_keeper.h"
#include "store/book_lock.h"
#include "store/data_module.h"
#include "store/file_modes.h"
#include "widgets/message_service.h"

#include <QFileInfo>

namespace settings {

bool unlockBook(store::DataModule &data, widgets::MessageService &messages)
{
    // Checked before the keeper is made, so a book that already opened never touches the desktop
    // keeper.
    if (!data.needsBookPassword())
        return true;
    const auto keeper = desktopPasswordKeeper();
    return unlockBook(data, messages, *keeper);
}

bool unlockBook(store::DataModule &data, widgets::MessageService &messages, PasswordKeeper &keeper,
                const BookPasswordPrompt::PauseStarter &pause)
{
    if (!data.needsBookPassword())
        return true;
    const QString book = data.databasePath();
    if (const std::optional<QString> remembered = keeper.find(book)) {
        data.openWithKey(*remembered);
        // A remembered password that no longer opens the book is forgotten, and the prompt
        // follows.
        if (!data.needsBookPassword())
            return true;
        // Changed elsewhere since it was remembered.
        keeper.forget(book);
    }
    using Prompt = BookPasswordPrompt;
    Prompt prompt(
        QStringLiteral("账本 %1 有自己的密码。请输入账本密码：\n"
                       "（如果这个账本从来没有设过密码，可能是文件的开头已经损坏，"
                       "请用备份的文件恢复。）")
            .arg(QFileInfo(book).fileName()),
        [&data](const QString &password) {
            // Each typed password reopens the data module; it is accepted once the book no longer
            // needs one.
            data.openWithKey(password);
            return !data.needsBookPassword();
        },
        keeper.available() ? Prompt::Remember::Offered : Prompt::Remember::Unavailable);
    if (pause)
        prompt.setPauseStarter(pause);
    if (prompt.exec() != QDialog::Accepted)
        return false;
    if (prompt.remember() && !data.startupFailed()) {
        if (const QString note = keeper.save(book, prompt.password()); !note.isEmpty())
            messages.notice(note);
    }
    return true;
}

QString tightenBookFiles(const QString &databasePath)
{
    // Only the book file's result decides the note; the lock file's result is not used.
    const bool book = store::tightenFile(databasePath);
    store::tightenFile(store::BookLock::path(databasePath));
    if (!book)
        return {};
    return QStringLiteral("账本文件 %1 原来别的用户也能读取，已改为只有你能读写。")
        .arg(QFileInfo(databasePath).fileName());
}

} // namespace settings
