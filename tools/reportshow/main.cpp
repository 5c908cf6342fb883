// pelora-reportshow shots OUTDIR [--width W --height H]
//     Makes a household database and saves a picture of every tab of the three
//     report pages at the size the main window gives a page (773 x 486 unless set).
// pelora-reportshow time ENTRIES [--dir DIR] [--runs N]
//     Times each refresh of the three pages, through their buttons, over this year,
//     over the whole history and, for the monthly chart, over 180 days, on a
//     benchmark database of that many entries (made once in DIR, then reused).
#include "bench_data.h"
#include "bench_timing.h"
#include "household.h"

#include "reports/category_report_page.h"
#include "reports/journal_report_page.h"
#include "reports/member_report_page.h"
#include "store/clock.h"
#include "store/connection.h"
#include "widgets/appearance.h"
#include "widgets/message_service.h"
#include "widgets/page_context.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>

namespace {

using namespace Qt::StringLiterals;

// Both commands make and open their databases with this password; a timing file already in DIR is
// opened with it too, so it has to be the password that file was made with.
const QString Password = u"reportshow"_s;

using Factory = std::function<QWidget *(const widgets::PageContext &, QWidget *)>;

// Wraps a page type's constructor so that one loop can host different pages; each call makes a new
// page as a child of the given parent.
template<typename Page> Factory factory()
{
    return [](const widgets::PageContext &c, QWidget *parent) { return new Page(c, parent); };
}

// The page as the main window hosts it: a child filling its content panel.
std::unique_ptr<QWidget> host(const Factory &make, const widgets::PageContext &context,
                              const QSize &size)
{
    // The panel owns the page as its child, so destroying the returned pointer destroys the page
    // too.
    auto panel = std::make_unique<QWidget>();
    panel->setFixedSize(size);
    panel->setFont(widgets::pageFont());
    QWidget *page = make(context, panel.get());
    page->setGeometry(QRect(QPoint(0, 0), size));
    panel->move(0, 0);
    panel->show();
    // Runs the event loop for 150 ms so the page is shown and laid out before anything is clicked
    // or grabbed.
    QTest::qWait(150);
    return panel;
}

template<typename T> T *child(QWidget *panel, const QString &name)
{
    // Searches every descendant of panel by type and object name, and returns null when none
    // matches.
    return panel->findChild<T *>(name);
}

void click(QWidget *panel, const QString &button)
{
    // Sends a press and a release to the button's centre, so the page's own handler runs as it
    // does for a user.
    QTest::mouseClick(child<QPushButton>(panel, button), Qt::LeftButton);
}

int shots(const QString &outDir, const QSize &size)
{
    // The household database lives in a temporary folder that is removed when this function
    // returns; only the PNG files in outDir remain.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(u"fmy.dll"_s);
    const QDate today = QDate::currentDate();
    createHousehold(path, Password, today);
    auto db = store::Connection::open(path, Password);
    store::SystemClock clock;
    widgets::BoxMessageService messages;
    // The context refers to db, messages and clock, which outlive every panel below because each
    // panel is destroyed at the end of its own block.
    const widgets::PageContext context {*db, messages, clock};
    QDir().mkpath(outDir);
    const auto save = [&](QWidget *panel, const QString &name) {
        // The wait lets the paints queued by the last click or tab change finish before the grab.
        QTest::qWait(100);
        panel->grab().save(QDir(outDir).filePath(name + u".png"_s));
    };

    {
        auto panel = host(factory<reports::JournalReportPage>(), context, size);
        save(panel.get(), u"journal"_s);
        // The first shot shows the page as it opens; this one moves the start a year back and
        // refreshes through the page's button.
        child<QDateEdit>(panel.get(), u"DateTimePicker5"_s)->setDate(today.addYears(-1));
        click(panel.get(), u"Button43"_s);
        save(panel.get(), u"journal-year"_s);
    }
    {
        auto panel = host(factory<reports::CategoryReportPage>(), context, size);
        child<QDateEdit>(panel.get(), u"DateTimePicker8"_s)->setDate(today.addYears(-1));
        click(panel.get(), u"Button44"_s);
        save(panel.get(), u"category"_s);
        // The chart tab has its own picker and button, so the tab is selected before Button1 is
        // clicked.
        child<QTabWidget>(panel.get(), u"PageControl1"_s)->setCurrentIndex(1);
        click(panel.get(), u"Button1"_s);
        save(panel.get(), u"category-chart"_s);
        child<QDateEdit>(panel.get(), u"DateTimePicker2"_s)->setDate(today.addYears(-2));
        click(panel.get(), u"Button1"_s);
        save(panel.get(), u"category-chart-long"_s);
        // A start five years after today, saved as the chart-empty shot.
        child<QDateEdit>(panel.get(), u"DateTimePicker2"_s)->setDate(today.addYears(5));
        click(panel.get(), u"Button1"_s);
        save(panel.get(), u"category-chart-empty"_s);
    }
    {
        auto panel = host(factory<reports::MemberReportPage>(), context, size);
        save(panel.get(), u"member"_s);
        // Taken right after the tab switch, with no click, so it shows what the tab draws when it
        // is first opened.
        child<QTabWidget>(panel.get(), u"PageControl1"_s)->setCurrentIndex(1);
        save(panel.get(), u"member-chart"_s);
        child<QDateEdit>(panel.get(), u"DateTimePicker12"_s)->setDate(today.addYears(-1));
        click(panel.get(), u"Button56"_s);
        save(panel.get(), u"member-chart-year"_s);
    }
    return 0;
}

// The thread's processor time in milliseconds: on a machine busy with other work
// the wall clock mostly measures the wait for a core.
double cpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Example: 2 s and 500 000 ns give 2000.5 ms.
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

int timing(qint64 entries, const QString &dirPath, int runs)
{
    QTextStream out(stdout);
    QDir().mkpath(dirPath);
    // The entry count is in the name, so 100000 gives reportshow-100000.dll, and books of
    // different sizes live side by side in DIR and are each made once.
    const QString path = QDir(dirPath).filePath(u"reportshow-%1.dll"_s.arg(entries));
    if (!QFileInfo::exists(path)) {
        QElapsedTimer t;
        t.start();
        bench::createBenchmarkDatabase(path, Password, entries);
        out << "made " << path << " in " << t.elapsed() / 1000.0 << " s\n";
        out.flush();
    }
    auto db = store::Connection::open(path, Password);
    store::SystemClock clock;
    // The scripted service gathers messages instead of showing boxes, so a refresh that reports
    // something does not stop the loop; they are printed at the end.
    widgets::ScriptedMessageService messages;
    const widgets::PageContext context {*db, messages, clock};
    const QDate today = QDate::currentDate();
    // The year ends today and starts the day after a year ago: 2024-05-15 gives 2023-05-16.
    const QDate year = today.addYears(-1).addDays(1), history(2000, 1, 1);

    struct Refresh
    {
        QString name;
        Factory make;
        int tab;
        QString from; // picker of the range's first day
        QDate start;
        QString button; // what the user clicks
    };
    // Each picker and button name must belong to the page and tab of its own row.
    const Refresh refreshes[] = {
        {u"journal, a year"_s, factory<reports::JournalReportPage>(), 0, u"DateTimePicker5"_s, year,
         u"Button43"_s},
        {u"journal, all history"_s, factory<reports::JournalReportPage>(), 0, u"DateTimePicker5"_s,
         history, u"Button43"_s},
        {u"category totals, a year"_s, factory<reports::CategoryReportPage>(), 0,
         u"DateTimePicker8"_s, year, u"Button44"_s},
        {u"category totals, all history"_s, factory<reports::CategoryReportPage>(), 0,
         u"DateTimePicker8"_s, history, u"Button44"_s},
        {u"category month chart, 180 days"_s, factory<reports::CategoryReportPage>(), 1,
         u"DateTimePicker2"_s, today.addDays(-180), u"Button1"_s},
        {u"category month chart, a year"_s, factory<reports::CategoryReportPage>(), 1,
         u"DateTimePicker2"_s, year, u"Button1"_s},
        {u"member table, a year"_s, factory<reports::MemberReportPage>(), 0, u"DateTimePicker10"_s,
         year, u"Button45"_s},
        {u"member table, all history"_s, factory<reports::MemberReportPage>(), 0,
         u"DateTimePicker10"_s, history, u"Button45"_s},
        {u"member chart, a year"_s, factory<reports::MemberReportPage>(), 1, u"DateTimePicker12"_s,
         year, u"Button56"_s},
        {u"member chart, all history"_s, factory<reports::MemberReportPage>(), 1,
         u"DateTimePicker12"_s, history, u"Button56"_s},
    };
    for (const Refresh &r : refreshes) {
        // The size is fixed rather than taken from --width and --height, so times stay comparable
        // between runs.
        auto panel = host(r.make, context, QSize(773, 486));
        if (r.tab > 0)
            child<QTabWidget>(panel.get(), u"PageControl1"_s)->setCurrentIndex(r.tab);
        // The range is set once; every run refreshes the same range.
        child<QDateEdit>(panel.get(), r.from)->setDate(r.start);
        std::vector<double> times, cpu;
        // The loop clicks runs + 1 times; with runs = 5 there are six clicks and five of them are
        // timed.
        for (int i = 0; i <= runs; ++i) {
            QElapsedTimer t;
            t.start();
            const double c = cpuMs();
            // Until the page has painted what it shows.
            click(panel.get(), r.button);
            // repaint draws at once rather than queueing, so each time includes the painting.
            panel->repaint();
            if (i > 0) { // the first run warms the caches
                times.push_back(double(t.nsecsElapsed()) / 1e6);
                cpu.push_back(cpuMs() - c);
            }
        }
        // A width of -32 left-aligns the name in 32 characters so the columns line up.
        out << QStringLiteral("%1 entries, %2: %3 ms wall, %4 ms processor (median of %5)\n")
                   .arg(entries)
                   .arg(r.name, -32)
                   .arg(bench::median(times), 0, 'f', 1)
                   .arg(bench::median(cpu), 0, 'f', 1)
                   .arg(runs);
        out.flush();
    }
    if (!messages.isEmpty())
        out << "messages: " << messages.texts().join(u" | "_s) << "\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // A QApplication, not a core one, because the pages are widgets and shots grabs them.
    QApplication app(argc, argv);
    widgets::applyAppearance(app);
    QCommandLineParser parser;
    parser.addPositionalArgument(u"command"_s, u"shots or time"_s);
    parser.addPositionalArgument(u"arg"_s, u"OUTDIR or ENTRIES"_s);
    const QCommandLineOption dir(u"dir"_s, u"database folder"_s, u"DIR"_s,
                                 QDir::temp().filePath(u"reportshow"_s));
    const QCommandLineOption runs(u"runs"_s, u"runs"_s, u"N"_s, u"5"_s);
    const QCommandLineOption width(u"width"_s, u"page width"_s, u"W"_s, u"773"_s);
    const QCommandLineOption height(u"height"_s, u"page height"_s, u"H"_s, u"486"_s);
    parser.addOptions({dir, runs, width, height});
    parser.addHelpOption();
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    // Exactly two positional arguments are needed; with any other count, showHelp prints the help
    // and ends the process with code 1.
    if (args.size() != 2)
        parser.showHelp(1);
    if (args[0] == u"shots")
        return shots(args[1], QSize(parser.value(width).toInt(), parser.value(height).toInt()));
    if (args[0] == u"time")
        return timing(args[1].toLongLong(), parser.value(dir), parser.value(runs).toInt());
    // showHelp ends the process, so an unknown command never returns from main.
    parser.showHelp(1);
}
