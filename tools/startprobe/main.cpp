// pelora-startprobe [FILE | postgresql://URI]: starts the program the way pelora does,
// on FILE (fmy.dll in the working directory by default) or on the server book at URI
// (its password from PGPASSWORD or ~/.pgpass), and prints how long it took from the start
// of the process until the login window was on screen, then logs in as the dialog
// offers (the first or remembered member, the password box as filled) and prints when
// the start page was painted. Then it quits. The data module's share is the time from
// the start of the opening until the main thread had the book (it opens beside Qt's own
// start) and the part of it the main thread waited for.
#include "shell/application.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "store/app_settings.h"
#include "store/clock.h"
#include "store/data_module.h"
#include "store/server_address.h"
#include "widgets/appearance.h"
#include "widgets/message_service.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#include <QTimer>
#include <memory>
#include <time.h>
#include <unistd.h>

namespace {

// Milliseconds since the process was started, from the kernel's record of it.
double sinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    const double startTicks = fields.value(21).toDouble();
    timespec boot {};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double nowMs = boot.tv_sec * 1000.0 + boot.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char **argv)
{
    // As pelora starts: the book opens on a worker thread while Qt starts up.
    const auto settings = shell::loadSettingsBeforeApplication();
    const QString book = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("fmy.dll");
    const double beforeData = sinceProcessStart();
    std::unique_ptr<store::DataModule> opened = store::isServerUri(book)
        ? std::make_unique<store::DataModule>(store::ServerAddress {book, {}},
                                              store::DataModule::Opening::InBackground)
        : std::make_unique<store::DataModule>(book, settings.databasePassword,
                                              store::DataModule::Opening::InBackground);
    store::DataModule &data = *opened;

    shell::Application app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    widgets::applyAppearance(app);
    widgets::ScriptedMessageService messages;
    app.setMessages(&messages);
    shell::prepareWhileTheBookOpens();

    const double beforeWait = sinceProcessStart();
    data.waitUntilOpened();
    const double afterData = sinceProcessStart();
    store::SystemClock clock;
    double shownAt = -1, loggedInAt = -1, pageAt = -1;
    shell::MainWindow::Services services {data, messages, clock, settings, {}, {}, {}, {}};
    shell::MainWindow *frame = nullptr;
    services.login = [&]() {
        store::Connection *db = data.isConnected() ? &data.connection() : nullptr;
        shell::LoginDialog dialog(db, messages);
        dialog.show();
        QCoreApplication::processEvents();
        shownAt = sinceProcessStart();
        if (!dialog.isUsable())
            return false;
        dialog.logIn();
        loggedInAt = sinceProcessStart();
        if (dialog.result() != QDialog::Accepted)
            return false;
        // Runs once the start page is hosted and its first paint has been queued.
        QTimer::singleShot(0, frame, [&] {
            frame->repaint();
            QCoreApplication::processEvents();
            pageAt = sinceProcessStart();
            QCoreApplication::quit();
        });
        return true;
    };
    shell::MainWindow window(services);
    frame = &window;
    const double afterFrame = sinceProcessStart();
    QObject::connect(&window, &shell::MainWindow::terminateRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    QTimer::singleShot(10000, &app, &QApplication::quit);
    app.exec();
    const auto ms = [](double v) { return QString::number(v, 'f', 0); };
    QTextStream(stdout) << "login window after " << ms(shownAt) << " ms, start page painted after "
                        << ms(pageAt) << " ms (clock ticks of 10 ms; data module "
                        << ms(afterData - beforeData) << " ms beside Qt's start, "
                        << ms(afterData - beforeWait) << " ms of it waited for, main window "
                        << ms(afterFrame - afterData) << " ms, login " << ms(loggedInAt - shownAt)
                        << " ms, first page " << ms(pageAt - loggedInAt)
                        << " ms; -1: not reached); messages: " << messages.texts().join(u'|')
                        << '\n';
    return 0;
}
