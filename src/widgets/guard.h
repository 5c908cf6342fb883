#pragma once

#include "message_service.h"

#include <QObject>
#include <exception>
#include <utility>

namespace widgets {

// What the general error display shows for an exception: a store error's own
// message, the text of any other std::exception, and a fixed text for anything
// else. A refusal of the schema is said in the program's own words, with the
// engine's text kept as the details.
struct ErrorReport
{
    QString text;
    QString details;
};
ErrorReport describeError(std::exception_ptr error);
QString errorText(std::exception_ptr error); // describeError(error).text

// Shows the exception through the general error display. Never throws.
void reportException(MessageService &messages, std::exception_ptr error) noexcept;

// Runs a user action. An exception ends the action at the failing step and is shown
// by the general error display; the program goes on. True when nothing was thrown.
template<typename Action> bool runGuarded(MessageService &messages, Action &&action) noexcept
{
    try {
        std::forward<Action>(action)();
        return true;
    } catch (...) {
        reportException(messages, std::current_exception());
        return false;
    }
}

// Runs a step whose errors are swallowed silently. True when nothing was thrown.
template<typename Action> bool runSilently(Action &&action) noexcept
{
    try {
        std::forward<Action>(action)();
        return true;
    } catch (...) {
        return false;
    }
}

// A handler wrapped so that it can be connected to a signal or a timer: whatever it
// throws is reported and never reaches Qt's event loop. It takes exactly the
// arguments the handler takes, so Qt drops the signal arguments it does not need.
template<typename Handler> class Guarded
{
public:
    Guarded(MessageService &messages, Handler handler)
        : m_messages(&messages), m_handler(std::move(handler))
    {
    }

    template<typename... Args>
    auto operator()(Args &&...args)
        -> decltype(void(std::declval<Handler &>()(std::forward<Args>(args)...)))
    {
        runGuarded(*m_messages, [&] { m_handler(std::forward<Args>(args)...); });
    }

private:
    MessageService *m_messages;
    Handler m_handler;
};

template<typename Handler> Guarded<Handler> guarded(MessageService &messages, Handler handler)
{
    return Guarded<Handler>(messages, std::move(handler));
}

// connect() through guarded(): the one way pages connect their handlers.
template<typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(Sender *sender, Signal signal, const QObject *context,
                                       MessageService &messages, Handler handler)
{
    return QObject::connect(sender, signal, context, guarded(messages, std::move(handler)));
}

} // namespace widgets
