/*
 * Prepares the program's start. It sets up an application object that shows an exception escaping
 * an event handler as an error, and it reads the settings before Qt knows the program's folder. It
 * then chooses between a family-server book and the local file and asks the questions that decide
 * whether a freshly opened book may be used. Termination signals go through a socket pair, so the
 * handler only writes a byte and the event loop does the quitting.
 */
#include "application.h"

#include "settings/book_unlock.h"
#include "store/data_module.h"
#include "store/server_profile.h"
#include "widgets/guard.h"
#include "widgets/message_service.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace shell {

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Pelora"));
    setApplicationDisplayName(QStringLiteral("Pelora家庭记账本软件"));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Before setMessages has been called, a caught exception is dropped without any display.
        if (m_messages)
            widgets::reportException(*m_messages, std::current_exception());
        // False reports the event as unhandled; the action ends but the event loop keeps running.
        return false;
    }
}

store::AppSettings loadSettingsBeforeApplication()
{
    // What QCoreApplication::applicationDirPath() reads on this system.
    const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    // The folder comes from the canonical path of /proc/self/exe, so this works before the
    // application object exists.
    return store::AppSettings::load(store::programFilePath(QStringLiteral("sys_set.ini"), folder));
}

void prepareWhileTheBookOpens()
{
    // The measured height is thrown away; the call only forces the font and font database to load
    // now.
    QFontMetrics(QApplication::font()).height();
}

BookChoice chooseBook(const QStringList &arguments, const store::ServerProfiles &profiles)
{
    BookChoice choice;
    QString name;
    // Only the first --server counts; any later one is ignored.
    const qsizetype at = arguments.indexOf(QStringLiteral("--server"));
    if (at >= 0) {
        // A --server that is the last argument, or that is followed by an empty string, yields a
        // problem and no server.
        if (at + 1 >= arguments.size() || arguments.at(at + 1).isEmpty()) {
            choice.problem = QStringLiteral("命令行的 --server 后面没有写家庭服务器的名称。");
            return choice;
        }
        name = arguments.at(at + 1);
        // A URI names the server itself; its password comes from libpq's own sources,
        // never from the command line.
        if (store::isServerUri(name)) {
            choice.server = store::ServerAddress {name, QString()};
            return choice;
        }
    } else {
        name = profiles.current();
    }
    // With neither --server nor a current profile, the choice stays empty, which means the book
    // file on this computer.
    if (name.isEmpty())
        return choice;
    choice.server = profiles.address(name);
    // An unknown profile gives no address; for example, --server home with no profile named home
    // yields the problem text and no server.
    if (!choice.server)
        choice.problem = QStringLiteral("没有保存名为“%1”的家庭服务器。").arg(name);
    return choice;
}

bool offerLocalBook(const QString &why, widgets::MessageService &messages)
{
    return messages.question(why
                             + QStringLiteral("\n\n改为打开这台电脑上的账本文件吗？"
                                              "（家庭服务器上的账本不受影响。）"));
}

namespace {

QString openAnywayQuestion(const store::DataModule &data)
{
    const QString risk = data.startupErrorKind() == store::StoreError::Kind::LockedElsewhere
        ? QStringLiteral("如果那台电脑上的Pelora家庭记账本已经关闭（例如这个数据文件夹是从那台"
                         "电脑复制或同步过来的），可以仍然打开。如果它还开着，两台电脑同时记账会"
                         "互相覆盖，记下的账会丢失。")
        : QStringLiteral("没有锁文件，本软件无法知道这个账本是否同时在别处打开；"
                         "两处同时记账会互相覆盖，记下的账会丢失。");
    return data.startupError() + QStringLiteral("\n\n") + risk
        + QStringLiteral("\n\n仍然打开这个账本吗？");
}

} // namespace

bool settleBookOpening(store::DataModule &data, widgets::MessageService &messages)
{
    // The server's own message says what is wrong (no file is damaged).
    if (data.isServerBook()) {
        if (data.startupFailed())
            messages.error(data.startupError());
        // A server book skips both the open-anyway question and the book password.
        return !data.startupFailed();
    }
    if (data.mayOpenAnyway()) {
        // Declining returns before the book password is asked, and the book stays unopened.
        if (!messages.warningQuestion(openAnywayQuestion(data)))
            return false;
        data.openAnyway();
    }
    // A book with its own password asks for it before anything else.
    if (!settings::unlockBook(data, messages))
        return false;
    // Start-up can still have failed after openAnyway or the password step, so the flag is checked
    // again here.
    if (!data.startupFailed())
        return true;
    // Lock and already-open errors carry a complete message of their own; every other kind gets
    // the general failure text in front of it.
    switch (data.startupErrorKind()) {
    case store::StoreError::Kind::AlreadyOpen:
    case store::StoreError::Kind::LockedElsewhere:
    case store::StoreError::Kind::NoLockFile:
        messages.error(data.startupError());
        break;
    default:
        messages.error(store::DataModule::startupFailureMessage() + QStringLiteral("\n\n")
                       + data.startupError());
        break;
    }
    return false;
}

namespace {

// [0] is written by the signal handler, [1] read on the event loop.
int signalSockets[2] = {-1, -1};

extern "C" void writeSignalByte(int)
{
    // write may change errno, so it is restored for the code the signal interrupted.
    const int savedErrno = errno;
    const char byte = 1;
    // Nothing to do if the socket is full: a quit is already on its way.
    [[maybe_unused]] const auto written = ::write(signalSockets[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

void quitOnTerminationSignals()
{
    // Only the first call creates the socket pair and notifier; later calls just install the
    // handlers again.
    if (signalSockets[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets)
            != 0) {
            // On failure both ends go back to -1 and no handler is installed, so the signals keep
            // their default action and a later call tries again.
            signalSockets[0] = signalSockets[1] = -1;
            return;
        }
        auto *notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read,
                                             QCoreApplication::instance());
        // The notifier is parented to the application and also serves as the lambda's context, so
        // the connection lives as long as the application.
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            char bytes[16];
            // Draining every queued byte folds several signals into one quit and keeps the
            // notifier from firing again for old bytes.
            while (::read(signalSockets[1], bytes, sizeof bytes) > 0) { }
            QCoreApplication::quit();
            // The book password is asked before the event loop runs, where quit() does
            // nothing: giving it up ends the start.
            if (auto *prompt
                = qobject_cast<settings::BookPasswordPrompt *>(QApplication::activeModalWidget()))
                prompt->reject();
        });
    }
    struct sigaction action = {};
    action.sa_handler = writeSignalByte;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by these signals resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace shell
