// Pelora: starts the data module on fmy.dll in the working directory, then the
// main window, which runs the login and shows the start page.
#include "shell/application.h"
#include "shell/main_window.h"
#include "store/app_settings.h"
#include "store/clock.h"
#include "store/data_module.h"
#include "widgets/appearance.h"
#include "widgets/message_service.h"

#include <QScreen>

int main(int argc, char **argv)
{
    // The book opens on a worker thread (its key derivation is most of a start) while
    // Qt starts up; the lock is taken here.
    const auto settings = shell::loadSettingsBeforeApplication();
    store::DataModule data(QStringLiteral("fmy.dll"), settings.databasePassword,
                           store::DataModule::Opening::InBackground);

    shell::Application app(argc, argv);
    // Logout and shutdown close the program as 退出 does, releasing the book's lock.
    shell::quitOnTerminationSignals();
    widgets::applyAppearance(app);

    widgets::BoxMessageService messages;
    app.setMessages(&messages);
    shell::prepareWhileTheBookOpens();

    // Opening may wait up to 2 s for another program's lock.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    data.waitUntilOpened();
    QApplication::restoreOverrideCursor();
    // A book that cannot be worked on ends the program after one message that says why;
    // one held only by its lock may be opened anyway, after a warning.
    if (!shell::settleBookOpening(data, messages))
        return 1;

    store::SystemClock clock;
    shell::MainWindow window({data, messages, clock, settings, {}, {}, {}, {}});
    QObject::connect(&window, &shell::MainWindow::terminateRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    if (const QScreen *screen = app.primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
