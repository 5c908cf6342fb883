#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace widgets {
struct PageContext;
}

namespace settings {

class PasswordKeeper;

// What the user chose in the book password dialog.
struct BookPasswordRequest
{
    QString newKey;   // the book's new key: its new password, or the default key
    bool ownPassword; // false: the book goes back to the default key
    bool remember;    // keep the new password in the desktop's secret store
};

// The settings page's "账本密码" button: asks what to do, then applyBookPassword.
void changeBookPassword(const widgets::PageContext &context, PasswordKeeper &keeper,
                        QWidget *parent);

// Re-encrypts the open book with the request's key: a checked copy first (with a
// progress dialog), then the book's connection is closed, the copy renamed over the
// book, the remembered password brought up to date and the program ended, so that the
// next start opens the book with its new key. A failure leaves the book as it was
// and says why. True when the book was re-encrypted.
bool applyBookPassword(const widgets::PageContext &context, PasswordKeeper &keeper,
                       const BookPasswordRequest &request, QWidget *parent);

// Writes `part` as a copy of `source` keyed with `targetKey` in a thread of its own,
// while a progress dialog over `parent` shows how far it is. Throws StoreError.
void writeRekeyedCopyShowingProgress(const QString &source, const QString &sourceKey,
                                     const QString &part, const QString &targetKey,
                                     QWidget *parent);

// The key a backup opens with: the book's own key when it does, else the password it
// was made under, asked for (with the usual pause after wrong tries). Nothing when the
// user gives up.
std::optional<QString> keyOfBackup(const QString &file, const QString &bookKey, QWidget *parent);

} // namespace settings
