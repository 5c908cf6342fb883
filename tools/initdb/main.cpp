// pelora-initdb FILE
// pelora-initdb URI [--from FILE [--password-file PWFILE]]
// Makes a new Pelora book with the starter data: a data file readable by its owner
// only (0600) whatever the umask says, or the book on a family server in the empty
// database a postgresql:// URI names. With --from the server book is the file book
// FILE, uploaded whole (every table and row, then rows and sums compared table by
// table); a book with its own password asks for it on the terminal or reads it from
// the first line of PWFILE. A server database that already holds a book is refused.
// The server password comes from PGPASSWORD or ~/.pgpass, or is asked for on the
// terminal; never from the command line.
#include "starter/starter_database.h"
#include "store/app_settings.h"
#include "store/book_copy.h"
#include "store/book_key.h"
#include "store/file_modes.h"
#include "store/server_address.h"
#include "store/store_error.h"
#include "store/tool_main.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/stat.h>

namespace {

int usage(QTextStream &err, int code)
{
    err << "usage: pelora-initdb FILE\n"
           "       pelora-initdb URI [--from FILE [--password-file PWFILE]]\n"
           "  URI   postgresql://[user@]host[:port]/database of an empty database; the\n"
           "        password from PGPASSWORD or ~/.pgpass, or asked for on the terminal\n"
           "  --from FILE   upload the book FILE instead of making a new one\n";
    return code;
}

// Uploads `file` into the server book `uri`; the figures go to stdout.
void upload(const QString &uri, const QString &file, const QString &key, QTextStream &out)
{
    const auto server = store::openToolServer(uri);
    const auto book = store::Connection::open(file, key, store::Connection::OpenMode::ReadOnly);
    const store::CopyReport report = store::uploadBook(*book, *server);
    out << report.summary() << '\n';
}

int run(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    QStringList args = app.arguments().mid(1);
    const QString passwordFile = store::takePasswordFileOption(args);
    QString from;
    if (const qsizetype i = args.indexOf(u"--from"); i >= 0) {
        if (i + 1 >= args.size())
            return usage(err, 2);
        from = args[i + 1];
        args.remove(i, 2);
    }
    // An option is never taken for a file name: "--help" once made a book called that.
    if (args.size() != 1 || args[0].startsWith(u'-')) {
        const bool help = args.size() == 1 && (args[0] == u"--help" || args[0] == u"-h");
        return usage(err, help ? 0 : 2);
    }
    const QString target = args[0];
    const bool server = store::isServerUri(target);
    if ((!from.isEmpty() || !passwordFile.isEmpty()) && !server)
        return usage(err, 2);
    // Everything made here (the book, the engine's journal beside it) is the owner's alone.
    ::umask(077);
    try {
        const auto settings = store::AppSettings::load(store::AppSettings::defaultPath());
        if (!server) {
            starter::createStarterDatabase(target, settings.databasePassword);
            store::makeFilePrivate(target);
        } else if (!from.isEmpty()) {
            upload(target, from, store::toolBookKey(from, settings.databasePassword, passwordFile),
                   out);
        } else {
            // The starter book is made as a file, then uploaded: one way to fill a book.
            QTemporaryDir scratch;
            if (!scratch.isValid())
                throw store::StoreError(store::StoreError::Kind::IoError,
                                        QStringLiteral("无法建立临时文件夹"));
            const QString file = scratch.filePath(QStringLiteral("starter.dll"));
            starter::createStarterDatabase(file, settings.databasePassword);
            QString figures;
            QTextStream quiet(&figures);
            upload(target, file, settings.databasePassword, quiet);
        }
    } catch (const store::StoreError &e) {
        err << "pelora-initdb: " << e.message() << '\n';
        if (!e.details().isEmpty())
            err << e.details() << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return store::runTool("pelora-initdb", [&] { return run(argc, argv); });
}
