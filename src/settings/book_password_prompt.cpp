/*
 * Asks for the book password and tests each try with the caller's Check, while WrongTryPause
 * counts wrong tries in a row. Once the free tries are used up, the button and field are disabled
 * for a pause started through m_startPause. That is a single-shot timer by default, and its
 * callback enables them again. The event loop keeps running during the pause instead of blocking.
 */
#include "book_password_prompt.h"

#include "password_form.h"
#include "password_keeper.h"
#include "store/book_key.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace settings {

using namespace Qt::StringLiterals;

std::chrono::seconds WrongTryPause::recordWrong()
{
    ++m_wrong;
    if (m_wrong <= FreeTries)
        return std::chrono::seconds(0);
    // With FreeTries 4, the 5th wrong try waits 5 s, the 6th 10 s and the 7th 20 s. The 11th would
    // reach 5<<6 = 320 s and is cut to 300, as is every later try.
    const int doubling = std::min(m_wrong - FreeTries - 1, 6);
    return std::min(std::chrono::seconds(5 << doubling), std::chrono::seconds(300));
}

QString BookPasswordPrompt::wrongPasswordText()
{
    return store::wrongBookPasswordMessage() + u"，请重新输入。"_s;
}

BookPasswordPrompt::BookPasswordPrompt(const QString &text, Check check, Remember remember,
                                       QWidget *parent)
    : QDialog(parent), m_check(std::move(check))
{
    setObjectName(u"f_bookPassword"_s);
    setWindowTitle(u"账本密码"_s);
    // With the dialog as the timer's context, the callback does not run if the dialog is destroyed
    // first.
    m_startPause = [this](std::chrono::seconds pause, std::function<void()> done) {
        QTimer::singleShot(pause, this, std::move(done));
    };

    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(text, this);
    caption->setObjectName(u"l_bookPasswordText"_s);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    m_password = new QLineEdit(this);
    m_password->setObjectName(u"e_bookPassword"_s);
    m_password->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_password);
    // With NotOffered there is no box at all, and m_remember stays null; remember() allows for
    // that.
    if (remember != Remember::NotOffered) {
        m_remember = makeRememberBox(this, remember != Remember::Unavailable);
        layout->addWidget(m_remember);
    }
    m_note = makeNoteLabel(this);
    layout->addWidget(m_note);

    auto *buttons = new QHBoxLayout;
    m_ok = new QPushButton(u"确定"_s, this);
    m_ok->setObjectName(u"b_ok"_s);
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(u"取消"_s, this);
    cancel->setObjectName(u"b_cancel"_s);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, [this] { tryPassword(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(360);
}

QString BookPasswordPrompt::password() const
{
    return m_password->text();
}

bool BookPasswordPrompt::remember() const
{
    return m_remember && m_remember->isEnabled() && m_remember->isChecked();
}

void BookPasswordPrompt::tryPassword()
{
    // A try while the pause lasts is ignored.
    if (!m_ok->isEnabled())
        return;
    const QString typed = m_password->text();
    // An empty field only asks for input and is not counted as a wrong try.
    if (typed.isEmpty()) {
        showNote(m_note, u"请输入账本密码。"_s);
        return;
    }
    if (m_check(typed)) {
        // A right password clears the count, so a later prompt would start with free tries again.
        m_pause.reset();
        accept();
        return;
    }
    m_password->clear();
    showNote(m_note, wrongPasswordText());
    const std::chrono::seconds pause = m_pause.recordWrong();
    // While tries are free, the field is only cleared and focused again, with no pause.
    if (pause.count() == 0) {
        m_password->setFocus();
        return;
    }
    m_ok->setEnabled(false);
    m_password->setEnabled(false);
    showNote(m_note,
             u"账本密码不正确，已经连续错了 %1 次。请等 %2 秒后再试。"_s.arg(m_pause.wrongTries())
                 .arg(pause.count()));
    // When the pause ends, the controls come back and the note returns to the plain wrong-password
    // text.
    m_startPause(pause, [this] {
        m_ok->setEnabled(true);
        m_password->setEnabled(true);
        m_password->setFocus();
        showNote(m_note, wrongPasswordText());
    });
}

} // namespace settings
