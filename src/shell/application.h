#pragma once

#include <QApplication>

namespace widgets {
class MessageService;
}

namespace shell {

// The application object: an exception that escapes an event handler ends that
// action and is shown by the general error display instead of ending the program.
class Application final : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    void setMessages(widgets::MessageService *messages) { m_messages = messages; }
    bool notify(QObject *receiver, QEvent *event) override;

private:
    widgets::MessageService *m_messages = nullptr;
};

// SIGTERM (logout, shutdown), SIGINT and SIGHUP end the program as 退出 does: the
// event loop ends and the normal shutdown releases the book's lock. The handler only
// writes a byte to a socket pair; the application quits when the other end reads it.
void quitOnTerminationSignals();

} // namespace shell
