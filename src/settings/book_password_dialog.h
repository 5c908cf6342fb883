#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace settings {

// Sets, changes or removes the book's own password: the current password where the
// book has one, the new one twice. Checks what was typed before it closes; the caller
// re-encrypts the book.
class BookPasswordDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BookPasswordDialog)
public:
    enum class Choice { Set, Remove };

    // `currentPassword` is the book's own password, empty when it has none;
    // `defaultKey` the settings file's key, which a new password may not be.
    BookPasswordDialog(const QString &currentPassword, const QString &defaultKey,
                       bool rememberAvailable, QWidget *parent = nullptr);

    Choice choice() const { return m_choice; }
    QString newPassword() const;
    bool remember() const;

private:
    void confirm(Choice choice);
    void say(const QString &text);

    QString m_currentPassword;
    QString m_defaultKey;
    Choice m_choice = Choice::Set;
    QLineEdit *m_current = nullptr;
    QLineEdit *m_new = nullptr;
    QLineEdit *m_repeat = nullptr;
    QCheckBox *m_remember = nullptr;
    QLabel *m_note = nullptr;
};

} // namespace settings
