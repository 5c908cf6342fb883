#include "login_dialog.h"

#include "artwork.h"
#include "picture_button.h"
#include "store/connection.h"
#include "store/password_hash.h"
#include "widgets/guard.h"
#include "widgets/message_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace shell {

LoginDialog::LoginDialog(store::Connection *db, widgets::MessageService &messages, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog)
    , m_messages(messages)
{
    setObjectName(QStringLiteral("f_login"));
    setWindowTitle(QStringLiteral("登陆"));
    // The background pixmap is drawn once at this size, and the fields sit at fixed spots on top
    // of it.
    setFixedSize(468, 263);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);

    auto *background = new QLabel(this);
    // Created first, the background label lies beneath every child created after it.
    background->setPixmap(artwork::loginBackground(size()));
    background->setGeometry(rect());

    m_memberBox = new QComboBox(this);
    m_memberBox->setObjectName(QStringLiteral("ComboBox1"));
    m_memberBox->setEditable(false);
    m_memberBox->setGeometry(232, 88, 193, 22);

    m_passwordBox = new QLineEdit(this);
    m_passwordBox->setObjectName(QStringLiteral("Edit2"));
    m_passwordBox->setEchoMode(QLineEdit::Password);
    QFont passwordFont(QStringLiteral("MS Sans Serif"));
    passwordFont.setPixelSize(13);
    m_passwordBox->setFont(passwordFont);
    m_passwordBox->setGeometry(232, 120, 193, 24);

    m_rememberBox = new QCheckBox(QStringLiteral("记住用户名和密码"), this);
    m_rememberBox->setObjectName(QStringLiteral("CheckBox1"));
    m_rememberBox->setGeometry(232, 152, 145, 17);

    const QSize buttonSize(81, 33);
    auto *login = new PictureButton(
        artwork::loginButton(QStringLiteral("登 录"), buttonSize, true, false),
        artwork::loginButton(QStringLiteral("登 录"), buttonSize, true, true), this);
    login->setObjectName(QStringLiteral("Image2"));
    login->setGeometry(344, 176, 81, 33);
    auto *exit = new PictureButton(
        artwork::loginButton(QStringLiteral("退 出"), buttonSize, false, false),
        artwork::loginButton(QStringLiteral("退 出"), buttonSize, false, true), this);
    exit->setObjectName(QStringLiteral("Image3"));
    exit->setGeometry(232, 176, 81, 33);

    setTabOrder(m_memberBox, m_passwordBox);
    setTabOrder(m_passwordBox, m_rememberBox);

    widgets::connectGuarded(login, &QAbstractButton::clicked, this, m_messages,
                            [this] { logIn(); });
    widgets::connectGuarded(exit, &QAbstractButton::clicked, this, m_messages,
                            [this] { exitLogin(); });
    widgets::connectGuarded(m_passwordBox, &QLineEdit::returnPressed, this, m_messages,
                            [this] { logIn(); });
    connect(m_passwordBox, &QLineEdit::textEdited, this, [this] { m_placeholder.clear(); });

    try {
        // A null connection takes the same path as a failure reading the members: the missing-file
        // error.
        if (!db)
            throw std::runtime_error("no database");
        m_model = std::make_unique<LoginModel>(*db);
        m_memberBox->addItems(m_model->members());
        // With no members the index is -1, and logIn then does nothing.
        m_memberBox->setCurrentIndex(m_memberBox->count() > 0 ? 0 : -1);
    } catch (...) {
        m_messages.error(missingFileMessage());
        // Returning here leaves m_usable false and skips the remembered values and the focus.
        return;
    }
    m_usable = true;
    // A failure reading the remembered data is shown without ending the dialog.
    widgets::runGuarded(m_messages, [this] { applyRemembered(); });
    m_passwordBox->setFocus();
}

QString LoginDialog::missingFileMessage()
{
    return QStringLiteral("数据库文件\"fmy.dll\"丢失，请检查文件是否完整！");
}

QString LoginDialog::wrongPasswordMessage()
{
    return QStringLiteral("对不起，密码不正确，请你重新输入！");
}

void LoginDialog::applyRemembered()
{
    const LoginModel::Remembered r = m_model->remembered();
    if (!r.ticked)
        return;
    m_rememberBox->setChecked(true);
    // If the remembered member is gone, findText gives -1 and no member is selected.
    m_memberBox->setCurrentIndex(
        m_memberBox->findText(r.member, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    if (r.hasToken) {
        // The box shows a stand-in; the stored token logs in while it is untouched.
        m_placeholder = store::password::randomToken().left(8);
        m_passwordBox->setText(m_placeholder);
    }
}

bool LoginDialog::placeholderShown() const
{
    // An empty placeholder never counts, not even against an empty box.
    return !m_placeholder.isEmpty() && m_passwordBox->text() == m_placeholder;
}

void LoginDialog::logIn()
{
    if (!m_model || m_memberBox->currentIndex() < 0)
        return;
    const bool useToken = placeholderShown();
    const auto outcome
        = m_model->attempt(m_memberBox->currentText(), useToken ? QString() : m_passwordBox->text(),
                           useToken, m_rememberBox->isChecked());
    switch (outcome) {
    case LoginModel::Outcome::NoMember:
        // No message is shown for this outcome.
        return;
    case LoginModel::Outcome::WrongPassword:
        m_messages.error(wrongPasswordMessage());
        m_placeholder.clear();
        m_passwordBox->clear();
        m_passwordBox->setFocus();
        return;
    case LoginModel::Outcome::Success:
        accept();
        return;
    }
}

void LoginDialog::exitLogin()
{
    reject();
}

void LoginDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the password box; Esc closes like every other way out.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return is swallowed so that QDialog does not trigger a default button; the password
        // box's returnPressed already calls logIn.
        event->accept();
        return;
    }
    // Esc reaches QDialog, which rejects, just as the exit button does.
    QDialog::keyPressEvent(event);
}

qint64 LoginDialog::memberId() const
{
    // Gives 0 when there is no model.
    return m_model ? m_model->loggedInMember() : 0;
}

} // namespace shell
