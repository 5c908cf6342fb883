// pelora-pageshow shots OUTDIR [--hold PAGE]
//     Makes a household database and saves a picture of each page, 773 x 486:
//     desktop.png, accounts.png, accounts-charts.png, transfers.png. With --hold PAGE
//     the page stays on screen for a screenshot taken from outside.
// pelora-pageshow time ENTRIES [--dir DIR] [--runs N]
//     Times opening the desktop and the accounts page, the totals rebuild included,
//     on a benchmark database of that many entries (made once in DIR, then reused).
// pelora-pageshow clicks ENTRIES [--dir DIR] [--runs N]
//     Times clicks on 桌面 and 账 户 in the main window on the same database, as the
//     user opens them: the frame decides whether the totals need a rebuild. Also
//     times the clicks that follow a write, which always rebuild.
#include "bench_data.h"
#include "bench_timing.h"
#include "household.h"

#include "accounts/account_totals.h"
#include "accounts/accounts_page.h"
#include "accounts/transfers_page.h"
#include "reports/desktop_page.h"
#include "shell/main_window.h"
#include "store/app_settings.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/data_module.h"
#include "store/query.h"
#include "widgets/appearance.h"
#include "widgets/message_service.h"
#include "widgets/page_context.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Used both to create and to open every database these commands make, reused benchmark files
// included.
const QString Password = QStringLiteral("pageshow");
const QSize PanelSize(773, 486);

using Factory = std::function<QWidget *(store::Connection &, widgets::MessageService &,
                                        const store::Clock &, QWidget *)>;

// Wraps a page type in a Factory so pages can be listed in tables and built on demand; each call
// constructs a new page from a PageContext of the three services, parented to the given widget.
template<typename Page> Factory factory()
{
    return [](store::Connection &db, widgets::MessageService &m, const store::Clock &c,
              QWidget *parent) {
        return new Page(widgets::PageContext {db, m, c}, parent);
    };
}

// The page as the main window hosts it: a child filling a 773 x 486 panel.
std::unique_ptr<QWidget> host(const Factory &make, store::Connection &db,
                              widgets::MessageService &messages, const store::Clock &clock)
{
    // The panel is the page's Qt parent, so destroying the returned pointer destroys the page too.
    auto panel = std::make_unique<QWidget>();
    panel->setFixedSize(PanelSize);
    panel->setFont(widgets::pageFont());
    QWidget *page = make(db, messages, clock, panel.get());
    page->setGeometry(QRect(QPoint(0, 0), PanelSize));
    panel->move(0, 0);
    panel->show();
    // Lets the page lay out and paint before the caller grabs or times it; in timing this falls
    // inside the measured span.
    QApplication::processEvents();
    return panel;
}

int shots(const QString &outDir, const QString &hold)
{
    // The household database lives in a temporary folder that is removed when shots returns, so
    // only the pictures remain.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("fmy.dll"));
    // Data runs up to the current date, so the pictures change from day to day even with the fixed
    // seed.
    createHousehold(path, Password, QDate::currentDate());
    auto db = store::Connection::open(path, Password);
    db->exec(
        QStringLiteral("update sys_sys set daytxt=:t"),
        {{QStringLiteral("t"), QStringLiteral("勤俭持家，细水长流。今年的目标：存下三万元。")}});
    store::SystemClock clock;
    widgets::BoxMessageService messages;
    QDir().mkpath(outDir);

    // tab is the index set on the page's PageControl1 tab widget, or -1 to leave the page on its
    // initial tab.
    struct Shot
    {
        QString name;
        Factory make;
        int tab;
    };
    const Shot all[] = {
        {QStringLiteral("desktop"), factory<reports::DesktopPage>(), -1},
        {QStringLiteral("desktop-editor"), factory<reports::DesktopPage>(), -1},
        {QStringLiteral("accounts"), factory<accounts::AccountsPage>(), 0},
        {QStringLiteral("accounts-charts"), factory<accounts::AccountsPage>(), 1},
        {QStringLiteral("transfers"), factory<accounts::TransfersPage>(), -1},
    };
    for (const Shot &s : all) {
        // With --hold only the named shot is built; a name matching no shot builds nothing and
        // returns 0.
        if (!hold.isEmpty() && hold != s.name)
            continue;
        // Totals are rebuilt before each page, since host only constructs and shows the page.
        store::Query rebuild(*db);
        accounts::rebuildAccountTotals(rebuild);
        auto panel = host(s.make, *db, messages, clock);
        if (s.tab >= 0)
            panel->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(s.tab);
        // desktop-editor is the desktop page after a left click on its Label1.
        if (s.name == u"desktop-editor") {
            auto *link = panel->findChild<QLabel *>(QStringLiteral("Label1"));
            QTest::mouseClick(link, Qt::LeftButton);
        }
        QApplication::processEvents();
        // Holding runs the event loop for 4 seconds and returns its result, so no picture is saved
        // and no later shot is built.
        if (!hold.isEmpty()) {
            QTimer::singleShot(4000, qApp, &QApplication::quit);
            return QApplication::exec();
        }
        // Grabs the fixed-size panel and saves it as NAME.png in the output folder created by
        // mkpath above.
        panel->grab().save(QDir(outDir).filePath(s.name + QStringLiteral(".png")));
    }
    return 0;
}

// The benchmark database of that many entries in the folder, made when missing.
QString benchmarkFile(qint64 entries, const QString &dirPath, QTextStream &out)
{
    // The file name carries only the entry count, so a folder keeps one database per count and
    // later runs reuse it; the generation time is printed only when a file is made.
    QDir().mkpath(dirPath);
    const QString path = QDir(dirPath).filePath(QStringLiteral("pageshow-%1.dll").arg(entries));
    if (!QFileInfo::exists(path)) {
        QElapsedTimer t;
        t.start();
        bench::createBenchmarkDatabase(path, Password, entries);
        out << "made " << path << " in " << t.elapsed() / 1000.0 << " s\n";
        out.flush();
    }
    return path;
}

int timing(qint64 entries, const QString &dirPath, int runs)
{
    QTextStream out(stdout);
    const QString path = benchmarkFile(entries, dirPath, out);
    auto db = store::Connection::open(path, Password);
    store::SystemClock clock;
    // Messages raised by the pages are gathered here and listed after the timings.
    widgets::ScriptedMessageService messages;
    const std::pair<QString, Factory> pages[] = {
        {QStringLiteral("桌面 (desktop)"), factory<reports::DesktopPage>()},
        {QStringLiteral("账 户 (accounts)"), factory<accounts::AccountsPage>()},
    };
    for (const auto &[name, make] : pages) {
        std::vector<double> total, rebuildOnly;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            // One timer covers both readings: the open time includes the rebuild, and the
            // difference between the two medians is the page alone.
            t.start();
            store::Query rebuild(*db);
            accounts::rebuildAccountTotals(rebuild);
            rebuildOnly.push_back(t.nsecsElapsed() / 1e6);
            // The panel is destroyed at the end of each iteration, after the second reading, so
            // teardown is not counted.
            auto panel = host(make, *db, messages, clock);
            total.push_back(t.nsecsElapsed() / 1e6);
        }
        out << entries << " entries, " << name << ": open " << bench::median(total)
            << " ms (rebuild " << bench::median(rebuildOnly) << " ms), median of " << runs << "\n";
        out.flush();
    }
    // Where the rebuild spends its time, statement by statement.
    for (const QString &statement : accounts::accountTotalsStatements()) {
        QElapsedTimer t;
        t.start();
        db->exec(statement);
        out << QString::number(t.nsecsElapsed() / 1e6, 'f', 1) << " ms  " << statement.left(70)
            << "\n";
    }
    if (!messages.isEmpty())
        out << "messages: " << messages.texts().join(QStringLiteral(" | ")) << "\n";
    return 0;
}

int clicks(qint64 entries, const QString &dirPath, int runs)
{
    QTextStream out(stdout);
    const QString path = benchmarkFile(entries, dirPath, out);
    store::DataModule data(path, Password);
    store::SystemClock clock;
    widgets::ScriptedMessageService messages;
    // Settings are loaded from an empty path and one slot gets a callback that always returns
    // true; the other members stay default.
    shell::MainWindow::Services services {
        data, messages, clock, store::AppSettings::load(QString()), {}, [] { return true; },
        {},   {}};
    shell::MainWindow window(services);
    // The window is shown and its events processed before any click, so its first display is not
    // counted.
    window.show();
    QApplication::processEvents();
    // Until the page is painted.
    const auto click = [&](const QString &control) {
        QElapsedTimer t;
        t.start();
        window.navigate(control);
        window.repaint();
        QApplication::processEvents();
        return t.nsecsElapsed() / 1e6;
    };
    const std::pair<QString, QString> entriesClicked[] = {
        {QStringLiteral("桌面 (desktop)"), QStringLiteral("Label3")},
        {QStringLiteral("账 户 (accounts)"), QStringLiteral("Label11")},
    };
    // The first pass clicks without writes, the second writes before every click; the two pages
    // alternate, so each click leaves the other page.
    for (const bool written : {false, true}) {
        // times[0] holds the desktop clicks and times[1] the accounts clicks, one value per run.
        std::vector<double> times[2];
        for (int i = 0; i < runs; ++i) {
            for (int page = 0; page < 2; ++page) {
                // A write of no consequence still counts as one.
                if (written)
                    data.connection().exec(QStringLiteral("update sys_sys set skinx=skinx"));
                times[page].push_back(click(entriesClicked[page].second));
            }
        }
        for (int page = 0; page < 2; ++page) {
            out << entries << " entries, click on " << entriesClicked[page].first
                << (written ? " after a write" : "") << ": " << bench::median(times[page])
                << " ms, median of " << runs << "\n";
        }
        out.flush();
    }
    if (!messages.isEmpty())
        out << "messages: " << messages.texts().join(QStringLiteral(" | ")) << "\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    widgets::applyAppearance(app);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("shots, time or clicks"));
    parser.addPositionalArgument(QStringLiteral("arg"), QStringLiteral("OUTDIR or ENTRIES"));
    const QCommandLineOption hold(QStringLiteral("hold"), QStringLiteral("page to keep shown"),
                                  QStringLiteral("PAGE"));
    // Benchmark files default to a pageshow folder under the system temporary folder, so they
    // persist across runs until removed.
    const QCommandLineOption dir(QStringLiteral("dir"), QStringLiteral("database folder"),
                                 QStringLiteral("DIR"),
                                 QDir::temp().filePath(QStringLiteral("pageshow")));
    // Five runs by default; the value is read with toInt, so text that is not a number gives 0.
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("runs"),
                                  QStringLiteral("N"), QStringLiteral("5"));
    parser.addOptions({hold, dir, runs});
    parser.addHelpOption();
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    // A command and its argument are both required; showHelp prints the help and exits with status
    // 1.
    if (args.size() != 2)
        parser.showHelp(1);
    if (args[0] == u"shots")
        return shots(args[1], parser.value(hold));
    // ENTRIES is parsed with toLongLong, so text that is not a number becomes 0.
    if (args[0] == u"time")
        return timing(args[1].toLongLong(), parser.value(dir), parser.value(runs).toInt());
    if (args[0] == u"clicks")
        return clicks(args[1].toLongLong(), parser.value(dir), parser.value(runs).toInt());
    // Any other command word also ends with the help text and status 1.
    parser.showHelp(1);
}
