/*
 * BoxMessageService builds every box with makeMessageBox and runs it modally. showBox reduces the
 * result to whether an accept-role button was clicked. ScriptedMessageService records each call in
 * order and answers from two queues: one shared by question and warningQuestion, one for
 * saveQuestion. The BoxWords translator supplies the details button's words and is installed when
 * the first box with details is made.
 */
#include "message_service.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

namespace widgets {
namespace {

bool showBox(QWidget *parent, QMessageBox::Icon icon, const QString &text, bool withCancel,
             const QString &details = QString(), bool cancelByDefault = false)
{
    const auto box = makeMessageBox(parent, icon, text, withCancel, details, cancelByDefault);
    box->exec();
    // Closing without a click returns false. Esc presses the escape button, which gives false when
    // there is a cancel button and true when OK is the only button.
    return box->clickedButton() && box->buttonRole(box->clickedButton()) == QMessageBox::AcceptRole;
}

// The words Qt puts on a box's details button: "详细信息", and "隐藏详细信息" while
// the details show.
class BoxWords final : public QTranslator
{
public:
    using QTranslator::QTranslator;
    // isEmpty returns false so the application consults this translator; an empty result for any
    // other string leaves that string to other translators or to its source text.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "QMessageBox") != 0)
            return {};
        if (qstrcmp(source, "Show Details...") == 0)
            return QStringLiteral("详细信息");
        if (qstrcmp(source, "Hide Details...") == 0)
            return QStringLiteral("隐藏详细信息");
        return {};
    }
};

void installBoxWords()
{
    // The function-local static installs the translator at most once per process. Its parent is
    // the application, which owns it. When no application exists yet the result is false and no
    // later call tries again.
    static const bool installed = [] {
        QCoreApplication *app = QCoreApplication::instance();
        return app && QCoreApplication::installTranslator(new BoxWords(app));
    }();
    (void)installed;
}

} // namespace

std::unique_ptr<QMessageBox> makeMessageBox(QWidget *parent, QMessageBox::Icon icon,
                                            const QString &text, bool withCancel,
                                            const QString &details, bool cancelByDefault)
{
    // The box is made with no buttons; its buttons are added below.
    auto box = std::make_unique<QMessageBox>(icon, BoxMessageService::caption(), text,
                                             QMessageBox::NoButton, parent);
    // Texts from the engine or the data are shown as they are, never as markup, and
    // can be selected and copied (an address, an error to pass on).
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton *ok = box->addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    QPushButton *cancel
        = withCancel ? box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole) : nullptr;
    // Cancel is the default only when it exists and cancelByDefault asks for it.
    box->setDefaultButton(cancel && cancelByDefault ? cancel : ok);
    // Esc means Cancel when there is one, otherwise OK.
    box->setEscapeButton(cancel ? cancel : ok);
    if (!details.isEmpty()) {
        installBoxWords();
        box->setDetailedText(details);
    }
    return box;
}

QString BoxMessageService::caption()
{
    return QStringLiteral("系统提示");
}

QWidget *BoxMessageService::parent() const
{
    // Using window() makes the box centre over the parent's top-level window.
    if (m_parent)
        return m_parent->window();
    return QApplication::activeWindow();
}

void BoxMessageService::error(const QString &text, const QString &details)
{
    showBox(parent(), QMessageBox::Critical, text, false, details);
}

bool BoxMessageService::question(const QString &text)
{
    return showBox(parent(), QMessageBox::Question, text, true);
}

bool BoxMessageService::warningQuestion(const QString &text)
{
    return showBox(parent(), QMessageBox::Warning, text, true, QString(), true);
}

SaveChoice BoxMessageService::saveQuestion(const QString &text)
{
    const auto box = makeMessageBox(parent(), QMessageBox::Question, text, true);
    // The default button here is the accept-role 确定, relabelled as the save button. Esc presses
    // 取消, and any outcome other than save or discard counts as Cancel.
    QAbstractButton *save = box->defaultButton();
    save->setText(QStringLiteral("保存"));
    QPushButton *discard = box->addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
    box->exec();
    if (box->clickedButton() == save)
        return SaveChoice::Save;
    return box->clickedButton() == discard ? SaveChoice::Discard : SaveChoice::Cancel;
}

void BoxMessageService::notice(const QString &text)
{
    showBox(parent(), QMessageBox::NoIcon, text, false);
}

void BoxMessageService::generalError(const QString &text, const QString &details)
{
    showBox(parent(), QMessageBox::Critical, text, false, details);
}

void ScriptedMessageService::error(const QString &text, const QString &details)
{
    m_messages.push_back({Kind::Error, text, details});
}

bool ScriptedMessageService::question(const QString &text)
{
    m_messages.push_back({Kind::Question, text});
    // With the answer queue empty, the default answer is used.
    if (m_answers.empty())
        return m_defaultAnswer;
    const bool ok = m_answers.front();
    m_answers.pop_front();
    return ok;
}

bool ScriptedMessageService::warningQuestion(const QString &text)
{
    m_messages.push_back({Kind::WarningQuestion, text});
    if (m_answers.empty())
        return m_defaultAnswer;
    const bool ok = m_answers.front();
    m_answers.pop_front();
    return ok;
}

SaveChoice ScriptedMessageService::saveQuestion(const QString &text)
{
    m_messages.push_back({Kind::SaveQuestion, text});
    // With the save queue empty, the answer is Cancel.
    if (m_saveAnswers.empty())
        return SaveChoice::Cancel;
    const SaveChoice choice = m_saveAnswers.front();
    m_saveAnswers.pop_front();
    return choice;
}

void ScriptedMessageService::notice(const QString &text)
{
    m_messages.push_back({Kind::Notice, text});
}

void ScriptedMessageService::generalError(const QString &text, const QString &details)
{
    m_messages.push_back({Kind::GeneralError, text, details});
}

QStringList ScriptedMessageService::texts() const
{
    // The texts of all kinds, in the order they were recorded.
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
