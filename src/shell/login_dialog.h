#pragma once

#include "login_model.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace widgets {
class MessageService;
}

namespace shell {

class PictureButton;

// The login dialog: a member, a password, and "记住用户名和密码". It ends with
// Accepted after a successful login; any other way of closing it (the exit picture,
// the system's close command, Esc, a missing database) ends the program.
class LoginDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginDialog)
public:
    LoginDialog(store::Connection *db, widgets::MessageService &messages,
                QWidget *parent = nullptr);

    // False when the member list could not be read: the dialog has already told the
    // user, and the program must end.
    bool isUsable() const { return m_usable; }
    // The member who logged in (s_user.id); 0 while nobody has.
    qint64 memberId() const;

    // A login attempt, as from the login picture or Enter in the password box.
    void logIn();
    // The exit picture.
    void exitLogin();

    static QString missingFileMessage();
    static QString wrongPasswordMessage();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyRemembered();
    bool placeholderShown() const;

    std::unique_ptr<LoginModel> m_model;
    widgets::MessageService &m_messages;
    QComboBox *m_memberBox = nullptr;
    QLineEdit *m_passwordBox = nullptr;
    QCheckBox *m_rememberBox = nullptr;
    QString m_placeholder; // stands for the remembered login; never a password
    bool m_usable = false;
};

} // namespace shell
