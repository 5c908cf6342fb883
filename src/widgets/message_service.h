#pragma once

#include <QMessageBox>
#include <QString>
#include <QVector>
#include <QWidget>
#include <deque>
#include <memory>

namespace widgets {

// The answer to the question asked before unsaved edits would be dropped.
enum class SaveChoice { Save, Discard, Cancel };

// The program's message boxes. Pages receive one through their constructors and
// never open a box of their own, so tests can swap in a scripted service.
class MessageService
{
public:
    virtual ~MessageService() = default;

    // A refusal: error icon and OK; details (the engine's or the system's own words),
    // when there are any, wait behind "详细信息".
    virtual void error(const QString &text, const QString &details = QString()) = 0;
    // A confirmation: question icon, OK and Cancel; true only on OK.
    virtual bool question(const QString &text) = 0;
    // A confirmation of something risky: warning icon, OK and Cancel, with Cancel the
    // default, so Enter or Esc never says yes; true only on OK.
    virtual bool warningQuestion(const QString &text) = 0;
    // What becomes of unsaved edits: question icon, 保存 (the default), 不保存 and
    // 取消 (also Esc).
    virtual SaveChoice saveQuestion(const QString &text) = 0;
    // A plain notice without icon, OK only.
    virtual void notice(const QString &text) = 0;
    // The general error display: an error that no handler caught, with its text;
    // details (the engine's own words) wait behind a "详细信息" button.
    virtual void generalError(const QString &text, const QString &details = QString()) = 0;
};

// The box every message is shown in, built but not shown: caption "系统提示",
// buttons "确定" (and "取消"), selectable text sized to the whole of it, and the
// details, when there are any, behind "详细信息". "确定" is the default button unless
// cancelByDefault (with "取消").
std::unique_ptr<QMessageBox> makeMessageBox(QWidget *parent, QMessageBox::Icon icon,
                                            const QString &text, bool withCancel,
                                            const QString &details = QString(),
                                            bool cancelByDefault = false);

// The real service: modal QMessageBox boxes with the caption "系统提示".
class BoxMessageService final : public MessageService
{
public:
    // Boxes are centred over the parent's window (over the active window when null).
    explicit BoxMessageService(QWidget *parent = nullptr) : m_parent(parent) { }

    void error(const QString &text, const QString &details = QString()) override;
    bool question(const QString &text) override;
    bool warningQuestion(const QString &text) override;
    SaveChoice saveQuestion(const QString &text) override;
    void notice(const QString &text) override;
    void generalError(const QString &text, const QString &details = QString()) override;

    static QString caption();

private:
    QWidget *parent() const;
    QWidget *m_parent;
};

// For tests: records every message and answers questions from a queue.
class ScriptedMessageService final : public MessageService
{
public:
    enum class Kind { Error, Question, Notice, GeneralError, WarningQuestion, SaveQuestion };
    struct Message
    {
        Kind kind;
        QString text;
        QString details = {}; // of an error or a general error; not compared
        bool operator==(const Message &o) const { return kind == o.kind && text == o.text; }
    };

    void error(const QString &text, const QString &details = QString()) override;
    bool question(const QString &text) override;
    bool warningQuestion(const QString &text) override;
    SaveChoice saveQuestion(const QString &text) override;
    void notice(const QString &text) override;
    void generalError(const QString &text, const QString &details = QString()) override;

    // Answers for the next save questions, in order (取消 once the queue is empty).
    void answerSave(SaveChoice choice) { m_saveAnswers.push_back(choice); }
    // Answers for the next questions (warning questions too), in order (true = OK).
    void answer(bool ok) { m_answers.push_back(ok); }
    // The answer once the queue is empty (Cancel unless changed).
    void setDefaultAnswer(bool ok) { m_defaultAnswer = ok; }
    int pendingAnswers() const { return int(m_answers.size()); }

    const QVector<Message> &messages() const { return m_messages; }
    QStringList texts() const;
    QStringList texts(Kind kind) const;
    bool isEmpty() const { return m_messages.isEmpty(); }
    void clear() { m_messages.clear(); }

private:
    QVector<Message> m_messages;
    std::deque<bool> m_answers;
    std::deque<SaveChoice> m_saveAnswers;
    bool m_defaultAnswer = false;
};

} // namespace widgets
