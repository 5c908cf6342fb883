#include "message_service.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace widgets {
namespace {

bool showBox(QWidget *parent, QMessageBox::Icon icon, const QString &text, bool withCancel)
{
    QMessageBox box(icon, BoxMessageService::caption(), text, QMessageBox::NoButton, parent);
    QPushButton *ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    if (withCancel)
        box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.exec();
    return box.clickedButton() == ok;
}

} // namespace

QString BoxMessageService::caption()
{
    return QStringLiteral("系统提示");
}

QWidget *BoxMessageService::parent() const
{
    if (m_parent)
        return m_parent->window();
    return QApplication::activeWindow();
}

void BoxMessageService::error(const QString &text)
{
    showBox(parent(), QMessageBox::Critical, text, false);
}

bool BoxMessageService::question(const QString &text)
{
    return showBox(parent(), QMessageBox::Question, text, true);
}

void BoxMessageService::notice(const QString &text)
{
    showBox(parent(), QMessageBox::NoIcon, text, false);
}

void BoxMessageService::generalError(const QString &text)
{
    showBox(parent(), QMessageBox::Critical, text, false);
}

void ScriptedMessageService::error(const QString &text)
{
    m_messages.push_back({Kind::Error, text});
}

bool ScriptedMessageService::question(const QString &text)
{
    m_messages.push_back({Kind::Question, text});
    if (m_answers.empty())
        return m_defaultAnswer;
    const bool ok = m_answers.front();
    m_answers.pop_front();
    return ok;
}

void ScriptedMessageService::notice(const QString &text)
{
    m_messages.push_back({Kind::Notice, text});
}

void ScriptedMessageService::generalError(const QString &text)
{
    m_messages.push_back({Kind::GeneralError, text});
}

QStringList ScriptedMessageService::texts() const
{
    QStringList out;
    for (const Message &m : m_messages)
        out << m.text;
    return out;
}

QStringList ScriptedMessageService::texts(Kind kind) const
{
    QStringList out;
    for (const Message &m : m_messages) {
        if (m.kind == kind)
            out << m.text;
    }
    return out;
}

} // namespace widgets
