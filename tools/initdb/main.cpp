// pelora-initdb FILE: makes a new Pelora database with the starter data.
#include "starter/starter_database.h"
#include "store/app_settings.h"
#include "store/store_error.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <exception>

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

// Any failure ends the tool with one line on stderr and a non-zero exit, never
// with an unhandled exception.
int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "pelora-initdb: %s\n", e.what());
        return 1;
    }
}
