#pragma once

#include "store/app_settings.h"
#include "store/server_address.h"

#include <QApplication>
#include <QStringList>
#include <optional>

namespace store {
class DataModule;
class ServerProfiles;
} // namespace store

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

// Which book the program opens: a family server named by "--server NAME" (a saved
// profile, or a postgresql:// URI whose password libpq finds itself), else the saved
// current profile, else the file on this computer.
struct BookChoice
{
    std::optional<store::ServerAddress> server;
    QString problem; // why the server asked for cannot be opened; empty when none
};
BookChoice chooseBook(const QStringList &arguments, const store::ServerProfiles &profiles);

// After a server book could not be opened: says why and asks whether to work on the
// book file on this computer instead. True on OK.
bool offerLocalBook(const QString &why, widgets::MessageService &messages);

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
