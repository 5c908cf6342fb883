#pragma once

#include "store/app_settings.h"

#include <QApplication>

namespace store {
class DataModule;
}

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

// The settings file read before the application object exists (which alone knows the
// program's folder), so that the book can start opening while Qt starts up.
store::AppSettings loadSettingsBeforeApplication();

// What the first windows need and the book does not, done while the book opens on its
// worker thread: the font database and the program's font, which otherwise load at the
// first text a window measures.
void prepareWhileTheBookOpens();

// Whether the program may go on with the book after the data module's start-up.
// A book that cannot be worked on is refused with one message that says why. When
// only the lock stands in the way (a lock written on another computer, a lock file
// that cannot be made) the user is warned and asked, Cancel by default, and on OK
// the book is opened all the same. A book with its own password asks for it (or takes
// the remembered one); giving up ends the program.
bool settleBookOpening(store::DataModule &data, widgets::MessageService &messages);

// SIGTERM (logout, shutdown), SIGINT and SIGHUP end the program as 退出 does: the
// event loop ends and the normal shutdown releases the book's lock. The handler only
// writes a byte to a socket pair; the application quits when the other end reads it.
void quitOnTerminationSignals();

} // namespace shell
