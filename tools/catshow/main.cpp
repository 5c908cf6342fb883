// pelora-catshow [S|Z] [--shot file.png]: one category page in a 773 x 486 window
// on a fresh starter database, with the skin, as the main window hosts it.
#include "categories/category_page.h"
#include "starter/starter_database.h"
#include "store/clock.h"
#include "store/connection.h"
#include "widgets/appearance.h"
#include "widgets/message_service.h"
#include "widgets/page_context.h"
#include "widgets/skin.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    widgets::applyAppearance(app);
    widgets::BoxMessageService messages;
    widgets::loadSkin(app, messages);

    const QStringList args = QApplication::arguments();
    // An S anywhere among the arguments picks the income page; anything else gives the expenditure
    // page.
    const bool income = args.contains(QStringLiteral("S"));
    const qsizetype shotAt = args.indexOf(QStringLiteral("--shot"));
    // Requiring an index above 0 skips the program name. A --shot with nothing after it gives an
    // empty path, so no shot is taken.
    const QString shot = shotAt > 0 ? args.value(shotAt + 1) : QString();

    QTemporaryDir dir;
    // The starter database is created inside the temporary folder, which is removed when main
    // ends.
    const QString path = dir.filePath(QStringLiteral("fmy.dll"));
    const QString password = QStringLiteral("catshow");
    starter::createStarterDatabase(path, password);
    auto db = store::Connection::open(path, password);
    store::SystemClock clock;

    const widgets::PageContext context {*db, messages, clock};
    std::unique_ptr<QWidget> page;
    if (income)
        page = std::make_unique<categories::IncomeCategoriesPage>(context);
    else
        page = std::make_unique<categories::ExpenditureCategoriesPage>(context);
    page->setWindowTitle(income ? QStringLiteral("收 入 类 别") : QStringLiteral("支 出 类 别"));
    page->setFixedSize(773, 486);
    page->move(0, 0);
    page->show();
    if (!shot.isEmpty()) {
        // The shot waits 800 ms so the shown page has been laid out and painted, then saves a grab
        // of it and quits. Without --shot the window stays open until it is closed.
        QTimer::singleShot(800, page.get(), [&page, shot] {
            page->grab().save(shot);
            QApplication::quit();
        });
    }
    const int rc = QApplication::exec();
    page.reset();
    return rc;
}
