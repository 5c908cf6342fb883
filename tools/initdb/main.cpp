// pelora-initdb FILE: makes a new Pelora database with the starter data.
#include "starter/starter_database.h"
#include "store/app_settings.h"
#include "store/store_error.h"
#include "store/tool_main.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

int run(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: pelora-initdb FILE\n";
        return 2;
    }
    try {
        const auto settings = store::AppSettings::load(store::AppSettings::defaultPath());
        starter::createStarterDatabase(args[1], settings.databasePassword);
    } catch (const store::StoreError &e) {
        err << "pelora-initdb: " << e.message() << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return store::runTool("pelora-initdb", [&] { return run(argc, argv); });
}
