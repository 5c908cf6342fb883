// pelora-shots FILE OUTDIR: opens the main window on FILE as a logged-in member,
// visits every navigation entry and saves a picture of the window for each page.
// For looking at the program without clicking through it by hand.
#include "shell/application.h"
#include "shell/main_window.h"
#include "shell/navigation.h"
#include "store/app_settings.h"
#include "store/clock.h"
#include "store/data_module.h"
#include "widgets/appearance.h"
#include "widgets/message_service.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPixmap>
#include <QTextStream>
#include <QThread>

int main(int argc, char **argv)
{
    shell::Application app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    widgets::applyAppearance(app);
    widgets::ScriptedMessageService messages;
    app.setMessages(&messages);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: pelora-shots FILE OUTDIR\n";
        return 2;
    }
    const auto settings = store::AppSettings::load(store::AppSettings::defaultPath());
    store::DataModule data(args[1], settings.databasePassword);
    store::SystemClock clock;
    shell::MainWindow window(
        {data, messages, clock, settings, [](const QUrl &) {}, [] { return true; }, {}, {}});
    window.show();
    QDir out(args[2]);
    out.mkpath(QStringLiteral("."));
    auto settle = [] {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
    };
    settle();
    window.grab().save(out.filePath(QStringLiteral("start.png")));
    for (const shell::NavEntry &entry : shell::navigationEntries()) {
        const QString control = QString::fromLatin1(entry.control);
        window.navigate(control);
        settle();
        window.grab().save(out.filePath(control + QStringLiteral(".png")));
    }
    // Twenty rounds over every page: the memory in use should stay where it was.
    auto residentKb = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
        return 0L;
    };
    const long before = residentKb();
    for (int round = 0; round < 20; ++round) {
        for (const shell::NavEntry &entry : shell::navigationEntries()) {
            window.navigate(QString::fromLatin1(entry.control));
            QCoreApplication::processEvents();
        }
    }
    settle();
    QTextStream(stdout) << "resident memory after one round " << before << " kB, after twenty more "
                        << residentKb() << " kB\n";
    QTextStream(stdout) << "messages: " << messages.texts().join(u'|') << '\n';
    return 0;
}
