/*
 * A single dialog sets, changes or removes the book's own password and checks what was typed
 * before it closes. Both action buttons go through confirm. It first checks the current password,
 * then, when setting, the new one against store::passwordProblem, the repeat and the current
 * password. Only after those checks does it store the choice and accept. Callers read choice,
 * newPassword and remember once exec has returned Accepted. The current-password field and the
 * remove button exist only when the book already has its own password.
 */
#include "book_password_dialog.h"

#include "password_form.h"
#include "password_keeper.h"
#include "store/book_key.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace settings {

using namespace Qt::StringLiterals;

namespace {

QLineEdit *passwordField(const QString &name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    return field;
}

} // namespace

BookPasswordDialog::BookPasswordDialog(const QString &currentPassword, const QString &defaultKey,
                                       bool rememberAvailable, QWidget *parent)
    : QDialog(parent), m_currentPassword(currentPassword), m_defaultKey(defaultKey)
{
    setObjectName(u"f_bookPasswordChange"_s);
    setWindowTitle(u"账本密码"_s);
    // An empty current password means the book uses the default key, so there is nothing to check
    // and nothing to remove.
    const bool hasOwn = !currentPassword.isEmpty();

    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(
        hasOwn ? u"这个账本有自己的密码。可以更改或删除它；删除后账本用设置文件中的默认密码加密。"_s
               : u"给账本设一个自己的密码：账本文件用它加密，启动时要先输入它。"
                 u"密码忘记后账本无法打开，请记牢。"_s,
        this);
    intro->setObjectName(u"l_bookPasswordIntro"_s);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *form = new QFormLayout;
    if (hasOwn) {
        // m_current stays null otherwise, and confirm depends on that to skip the check of the
        // current password.
        m_current = passwordField(u"e_currentPassword"_s, this);
        form->addRow(u"当前账本密码："_s, m_current);
    }
    m_new = passwordField(u"e_newPassword"_s, this);
    m_repeat = passwordField(u"e_repeatPassword"_s, this);
    form->addRow(u"新的账本密码："_s, m_new);
    form->addRow(u"再输入一次："_s, m_repeat);
    layout->addLayout(form);

    // When remembering is not available, the box is disabled, and remember() then returns false
    // whatever its state.
    m_remember = makeRememberBox(this, rememberAvailable);
    layout->addWidget(m_remember);

    m_note = makeNoteLabel(this);
    layout->addWidget(m_note);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(u"确定"_s, this);
    ok->setObjectName(u"b_ok"_s);
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(Choice::Set); });
    if (hasOwn) {
        auto *remove = new QPushButton(u"删除账本密码"_s, this);
        remove->setObjectName(u"b_removePassword"_s);
        buttons->addWidget(remove);
        connect(remove, &QPushButton::clicked, this, [this] { confirm(Choice::Remove); });
    }
    auto *cancel = new QPushButton(u"取消"_s, this);
    cancel->setObjectName(u"b_cancel"_s);
    buttons->addWidget(cancel);
    // Cancel rejects directly, without going through confirm, so m_choice keeps its default.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);
    setMinimumWidth(400);
}

QString BookPasswordDialog::newPassword() const
{
    // Removing gives an empty string, so the typed fields are never taken as a new password.
    return m_choice == Choice::Set ? m_new->text() : QString();
}

bool BookPasswordDialog::remember() const
{
    return m_choice == Choice::Set && m_remember->isEnabled() && m_remember->isChecked();
}

void BookPasswordDialog::say(const QString &text)
{
    showNote(m_note, text);
}

void BookPasswordDialog::confirm(Choice choice)
{
    // This check comes before either choice, so removing the password also needs the current one.
    // A wrong entry is cleared and focused again.
    if (m_current && m_current->text() != m_currentPassword) {
        m_current->clear();
        m_current->setFocus();
        say(u"当前账本密码不正确。"_s);
        return;
    }
    // Setting checks in this order: the password's own problem, then the repeat, then whether it
    // equals the current one; the first failure leaves the dialog open.
    if (choice == Choice::Set) {
        if (const QString problem = store::passwordProblem(m_new->text(), m_defaultKey);
            !problem.isEmpty()) {
            m_new->setFocus();
            say(problem);
            return;
        }
        if (m_new->text() != m_repeat->text()) {
            m_repeat->clear();
            m_repeat->setFocus();
            say(u"两次输入的新密码不一样。"_s);
            return;
        }
        if (m_new->text() == m_currentPassword) {
            say(u"新的密码和当前账本密码相同。"_s);
            return;
        }
    }
    // m_choice changes only once every check has passed.
    m_choice = choice;
    accept();
}

} // namespace settings
