// The process the re-encryption kill test kills: re-keys a book back and forth between
// two keys for ever, printing "started" once it runs and the key after each change.
//   pelora_rekey_child BOOK KEY_A KEY_B
#include "store/book_key.h"
#include "store/rekey.h"
#include "store/store_error.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const QString &book = args[1];
    try {
        QString current = store::keyOpens(book, args[2]) ? args[2] : args[3];
        std::puts("started");
        std::fflush(stdout);
        for (;;) {
            const QString next = current == args[2] ? args[3] : args[2];
            store::rekeyBook(book, current, next);
            current = next;
            std::printf("%s\n", current.toUtf8().constData());
            std::fflush(stdout);
        }
    } catch (const store::StoreError &e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}
