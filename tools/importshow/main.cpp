// pelora-importshow BILL OUT.png
// A picture of the import dialog with a bill loaded on a fresh starter database,
// for checking its look.
#include "billimport/import_dialog.h"
#include "starter/starter_database.h"
#include "store/clock.h"
#include "store/connection.h"
#include "widgets/appearance.h"
#include "widgets/message_service.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    widgets::applyAppearance(app);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: pelora-importshow BILL OUT.png\n";
        return 2;
    }
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("fmy.dll"));
    starter::createStarterDatabase(path, QStringLiteral("show"));
    auto db = store::Connection::open(path, QStringLiteral("show"));
    widgets::ScriptedMessageService messages;
    store::SystemClock clock;
    billimport::BillImportDialog dialog({*db, messages, clock});
    dialog.openBill(args[1]);
    dialog.show();
    app.processEvents();
    return dialog.grab().save(args[2]) ? 0 : 1;
}
