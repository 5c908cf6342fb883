/*
 * Checks the scripted message service and the guard helpers that route exceptions from slots,
 * timers and steps to the general error display. The scripted service records each message with
 * its kind in call order. It answers questions from a queue first, then from a default. The guard
 * tests use it to see what a failing handler would have shown.
 */
#include "widgets/guard.h"

#include "store/store_error.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using widgets::ScriptedMessageService;
using Kind = ScriptedMessageService::Kind;

namespace {

// A signal source with one int argument for connectGuarded; the moc include at the end of the file
// generates its code.
class Emitter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void fired(int value);
};

TEST(ScriptedMessages, RecordsEveryMessageAndAnswersFromQueue)
{
    ScriptedMessageService messages;
    messages.answer(true);
    messages.answer(false);
    messages.error(QStringLiteral("对不起，请先选择要删除的记录"));
    EXPECT_TRUE(messages.question(QStringLiteral("是否确定保存数据？")));
    EXPECT_FALSE(messages.question(QStringLiteral("是否确定删除？")));
    // The two queued answers are used up, so this question gets the default answer, which starts
    // as Cancel (false).
    EXPECT_FALSE(messages.question(QStringLiteral("queue empty: Cancel")));
    messages.setDefaultAnswer(true);
    EXPECT_TRUE(messages.question(QStringLiteral("default now OK")));
    messages.notice(QStringLiteral("对不起，数据格式不对"));
    messages.generalError(QStringLiteral("boom"));

    const QVector<ScriptedMessageService::Message> expected = {
        {Kind::Error, QStringLiteral("对不起，请先选择要删除的记录")},
        {Kind::Question, QStringLiteral("是否确定保存数据？")},
        {Kind::Question, QStringLiteral("是否确定删除？")},
        {Kind::Question, QStringLiteral("queue empty: Cancel")},
        {Kind::Question, QStringLiteral("default now OK")},
        {Kind::Notice, QStringLiteral("对不起，数据格式不对")},
        {Kind::GeneralError, QStringLiteral("boom")},
    };
    EXPECT_EQ(messages.messages(), expected);
    EXPECT_EQ(messages.texts(Kind::GeneralError), QStringList {QStringLiteral("boom")});
}

TEST(Guard, ExceptionsInHandlersReachTheGeneralErrorDisplay)
{
    ScriptedMessageService messages;
    Emitter emitter;
    QObject context;
    int handled = 0;
    // Each value picks a failure: a standard exception, a StoreError, a thrown int, or nothing for
    // 0.
    widgets::connectGuarded(&emitter, &Emitter::fired, &context, messages, [&](int value) {
        ++handled;
        switch (value) {
        case 1:
            throw std::runtime_error("磁盘已满");
        case 2:
            throw store::StoreError(store::StoreError::Kind::Statement,
                                    QStringLiteral("no such table: s_x"));
        case 3:
            throw 42;
        default:
            break;
        }
    });
    for (int value : {1, 2, 3, 0})
        Q_EMIT emitter.fired(value);

    EXPECT_EQ(handled, 4); // the program went on after every failure
    // Standard exceptions and StoreError show their own text; anything else shows a fixed
    // unknown-error text.
    EXPECT_EQ(messages.texts(Kind::GeneralError),
              (QStringList {QStringLiteral("磁盘已满"), QStringLiteral("no such table: s_x"),
                            QStringLiteral("发生了未知错误。")}));
}

TEST(Guard, HandlersMayIgnoreSignalArgumentsAndRunFromTimers)
{
    ScriptedMessageService messages;
    Emitter emitter;
    QObject context;
    bool ran = false;
    // A handler that takes no arguments may be connected to a signal that carries one.
    widgets::connectGuarded(&emitter, &Emitter::fired, &context, messages, [&] { ran = true; });
    Q_EMIT emitter.fired(7);
    EXPECT_TRUE(ran);

    // guarded wraps the callable so that a throw inside a timer callback is also reported.
    // processEvents lets the zero-delay timer fire.
    QTimer::singleShot(
        0, &context, widgets::guarded(messages, [] { throw std::runtime_error("timer failed"); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("timer failed")});
}

TEST(Guard, SilentStepsSwallowErrors)
{
    // runSilently returns false when the step throws and true when it completes.
    EXPECT_FALSE(widgets::runSilently([] { throw std::logic_error("x"); }));
    EXPECT_TRUE(widgets::runSilently([] {}));
}

} // namespace

#include "messages_test.moc"
