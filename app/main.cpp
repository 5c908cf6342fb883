// Pelora: starts the data module on fmy.dll in the working directory (or on the family
// server chosen by "--server NAME" or in the settings), then the main window, which runs
// the login and shows the start page.
#include "shell/application.h"
#include "shell/main_window.h"
#include "store/app_settings.h"
#include "store/clock.h"
#include "store/data_module.h"
#include "store/server_profile.h"
#include "widgets/appearance.h"
#include "widgets/message_service.h"

#include <QScreen>
#include <memory>

int main(int argc, char **argv)
{
    // The book opens on a worker thread (its key derivation is most of a start) while
    // Qt starts up; the lock is taken here.
    const auto settings = shell::loadSettingsBeforeApplication();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString localBook = QStringLiteral("fmy.dll");
    const shell::BookChoice choice = shell::chooseBook(arguments, store::ServerProfiles());
    const auto openLocal = [&](store::DataModule::Opening opening) {
        return std::make_unique<store::DataModule>(localBook, settings.databasePassword, opening);
    };
    std::unique_ptr<store::DataModule> data;
    if (choice.server)
        data = std::make_unique<store::DataModule>(*choice.server,
                                                   store::DataModule::Opening::InBackground);
    else if (choice.problem.isEmpty())
        data = openLocal(store::DataModule::Opening::InBackground);

    shell::Application app(argc, argv);
    // Logout and shutdown close the program as 退出 does, releasing the book's lock.
    shell::quitOnTerminationSignals();
    widgets::applyAppearance(app);

    widgets::BoxMessageService messages;
    app.setMessages(&messages);
    shell::prepareWhileTheBookOpens();

    // Opening may wait up to 2 s for another program's lock, 5 s for a server.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (data)
        data->waitUntilOpened();
    QApplication::restoreOverrideCursor();
    // A family server that cannot be reached leaves the choice of this computer's book.
    if (!data || (data->isServerBook() && data->startupFailed())) {
        if (!shell::offerLocalBook(data ? data->startupError() : choice.problem, messages))
            return 1;
        data.reset();
        data = openLocal(store::DataModule::Opening::AtOnce);
    }
    // A book that cannot be worked on ends the program after one message that says why;
    // one held only by its lock may be opened anyway, after a warning.
    if (!shell::settleBookOpening(*data, messages))
        return 1;

    store::SystemClock clock;
    shell::MainWindow window({*data, messages, clock, settings, {}, {}, {}, {}});
    QObject::connect(&window, &shell::MainWindow::terminateRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    if (const QScreen *screen = app.primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
