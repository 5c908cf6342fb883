// Pelora: starts the data module on fmy.dll in the working directory, then the
// main window, which runs the login and shows the start page.
#include "shell/application.h"
#include "shell/main_window.h"
#include "store/app_settings.h"
#include "store/clock.h"
#include "store/data_module.h"
#include "widgets/appearance.h"
#include "widgets/message_service.h"

#include <QLocale>
#include <QScreen>

int main(int argc, char **argv)
{
    shell::Application app(argc, argv);
    // Dates and amounts use the program's own fixed formats everywhere; names of
    // months and days come in Chinese whatever the desktop's language.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    widgets::applyAppearance(app);

    widgets::BoxMessageService messages;
    app.setMessages(&messages);

    const auto settings = store::AppSettings::load(store::AppSettings::defaultPath());
    // Opening may wait up to 2 s for another program's lock.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    store::DataModule x_Data(QStringLiteral("fmy.dll"), settings.databasePassword);
    QApplication::restoreOverrideCursor();
    // A book that cannot be worked on ends the program after one message that says why.
    if (x_Data.alreadyOpen()) {
        messages.error(x_Data.startupError());
        return 1;
    }
    if (x_Data.startupFailed()) {
        messages.error(store::DataModule::startupFailureMessage() + QStringLiteral("\n\n")
                       + x_Data.startupError());
        return 1;
    }

    store::SystemClock clock;
    shell::MainWindow Form1({x_Data, messages, clock, settings, {}, {}, {}, {}});
    QObject::connect(&Form1, &shell::MainWindow::terminateRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    if (const QScreen *screen = app.primaryScreen())
        Form1.move(screen->availableGeometry().center() - Form1.rect().center());
    Form1.show();
    return app.exec();
}
