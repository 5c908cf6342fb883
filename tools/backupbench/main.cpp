// pelora-backupbench DBFILE PASSWORD
// Times a backup of a database file with its check (open with the password and the
// engine's integrity check), as the settings page and the automatic backup make it.
#include "settings/data_maintenance.h"
#include "store/connection.h"
#include "store/tool_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

namespace {

int run(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: pelora-backupbench DBFILE PASSWORD\n";
        return 2;
    }
    try {
        auto db = store::Connection::open(args[1], args[2]);
        const QString target = args[1] + QStringLiteral(".bench.bak");
        QElapsedTimer timer;
        timer.start();
        settings::backupDatabase(*db, args[2], target);
        out << "backup with its check: " << timer.elapsed() << " ms, "
            << QFile(target).size() / (1024 * 1024) << " MiB\n";
        QFile::remove(target);
    } catch (const settings::MaintenanceError &e) {
        err << "pelora-backupbench: " << e.message() << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return store::runTool("pelora-backupbench", [&] { return run(argc, argv); });
}
