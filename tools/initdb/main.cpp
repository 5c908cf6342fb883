// pelora-initdb FILE: makes a new Pelora database with the starter data, readable by
// its owner only (0600) whatever the umask says.
#include "starter/starter_database.h"
#include "store/app_settings.h"
#include "store/file_modes.h"
#include "store/store_error.h"
#include "store/tool_main.h"

#include <QCoreApplication>
#include <QTextStream>

#include <sys/stat.h>

namespace {

int run(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    // An option is never taken for a file name: "--help" once made a book called that.
    if (args.size() != 2 || args[1].startsWith(u'-')) {
        err << "usage: pelora-initdb FILE\n";
        return args.size() == 2 && (args[1] == u"--help" || args[1] == u"-h") ? 0 : 2;
    }
    // Everything made here (the book, the engine's journal beside it) is the owner's alone.
    ::umask(077);
    try {
        const auto settings = store::AppSettings::load(store::AppSettings::defaultPath());
        starter::createStarterDatabase(args[1], settings.databasePassword);
        store::makeFilePrivate(args[1]);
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
