// pelora-ledgerbench [--db FILE] [--entries N] [--runs N] [--cpu]
//   Times the entry pages on a benchmark database (made when FILE is missing):
//   page creation to first paint, a save with its list reload, and a search over a year.
// pelora-ledgerbench --show z|s [--seconds N] [--shot FILE.png] [--open calc|picker|search]
//   Shows one page with a few entries in a 773 x 486 window, as the main window hosts it.
#include "bench_data.h"
#include "bench_timing.h"
#include "ledger/entry_page.h"
#include "ledger/expenditure_page.h"
#include "ledger/income_page.h"
#include "ledger/ledger_statements.h"
#include "raw_sql.h"
#include "starter/starter_database.h"
#include "store/class_letter.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/query.h"
#include "store/tool_main.h"
#include "widgets/appearance.h"
#include "widgets/message_service.h"
#include "widgets/page_context.h"
#include "widgets/skin.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

// The same password serves the benchmark book and the books that show() makes.
const QString Password = u"bench-password"_s;

std::unique_ptr<ledger::EntryPage> makePage(bool expenditure, store::Connection &db,
                                            widgets::MessageService &messages,
                                            const store::Clock &clock)
{
    const widgets::PageContext context {db, messages, clock};
    if (expenditure)
        return std::make_unique<ledger::ExpenditurePage>(context);
    return std::make_unique<ledger::IncomePage>(context);
}

// The search goes through all descendants by object name and gives nullptr when no control has
// that name.
template<typename T> T *child(QWidget *page, const QString &name)
{
    return page->findChild<T *>(name);
}

// Creation, show and the first paint, done synchronously.
double openPage(bool expenditure, store::Connection &db, widgets::MessageService &messages,
                const store::Clock &clock, std::unique_ptr<ledger::EntryPage> &page)
{
    // The previous page is destroyed before the stopwatch starts, so its teardown is not timed and
    // only one page exists at a time.
    page.reset();
    const bench::Stopwatch t;
    page = makePage(expenditure, db, messages, clock);
    page->show();
    // repaint() paints at once rather than scheduling a paint. processEvents() then handles what
    // showing the page posted, so the figure reaches the first paint.
    page->repaint();
    QApplication::processEvents();
    return t.ms();
}

int runBench(const QString &path, qint64 entries, int runs)
{
    // The stopwatch starts before the existence check, so the message gives the time to create the
    // book, in seconds (ms / 1000).
    const bench::Stopwatch made;
    if (!QFileInfo::exists(path)) {
        bench::createBenchmarkDatabase(path, Password, entries);
        std::printf("made %s with %lld entries in %.1f s\n", qPrintable(path), entries,
                    made.ms() / 1000);
    }
    auto db = store::Connection::open(path, Password);
    widgets::ScriptedMessageService messages;
    // Any question a page asks, such as a confirmation on save, is answered yes without blocking
    // the timed clicks.
    messages.setDefaultAnswer(true);
    store::SystemClock clock;
    std::unique_ptr<ledger::EntryPage> page;

    for (const bool expenditure : {true, false}) {
        std::vector<double> open, save, search, textSearch;
        // This first, untimed open warms the caches, so the runs that follow measure steady-state
        // opening.
        openPage(expenditure, *db, messages, clock, page); // warm the caches
        for (int i = 0; i < runs; ++i)
            open.push_back(openPage(expenditure, *db, messages, clock, page));

        const QString category = expenditure ? u"早午晚餐"_s : u"工资"_s;
        for (int i = 0; i < runs; ++i) {
            // Edit3 takes the category, Edit1 the amount and Edit2 the note. The note "bench"
            // marks these saved rows for the delete that follows the timings. Only the click on
            // Button3, the save with its list reload, is timed.
            child<QLineEdit>(page.get(), u"Edit3"_s)->setText(category);
            child<QLineEdit>(page.get(), u"Edit1"_s)->setText(u"12.5"_s);
            child<QLineEdit>(page.get(), u"Edit2"_s)->setText(u"bench"_s);
            const bench::Stopwatch t;
            child<QPushButton>(page.get(), u"Button3"_s)->click();
            save.push_back(t.ms());
        }

        const QDate today = clock.today();
        for (int i = 0; i < runs; ++i) {
            for (const bool withText : {false, true}) {
                // Button7 opens the search box. The text is empty for the plain search and 午饭 for
                // the text search, over the year up to today. Button9 runs the search, and the
                // repaint counts in the time.
                child<QPushButton>(page.get(), u"Button7"_s)->click();
                child<QLineEdit>(page.get(), u"Edit4"_s)->setText(withText ? u"午饭"_s : QString());
                child<QDateEdit>(page.get(), u"DateTimePicker3"_s)->setDate(today.addYears(-1));
                child<QDateEdit>(page.get(), u"DateTimePicker4"_s)->setDate(today);
                const bench::Stopwatch t;
                child<QPushButton>(page.get(), u"Button9"_s)->click();
                page->repaint();
                (withText ? textSearch : search).push_back(t.ms());
            }
        }
        // Entries noted 'bench' of either class are removed, so repeated runs do not make the book
        // grow.
        db->exec(u"delete from s_shouru where s_other='bench'"_s);
        {
            // The same year-range statement the page uses is timed through store::Query alone,
            // without widgets. The row count printed is that of the last open.
            store::Query q(*db);
            const store::EntryClass entryClass
                = expenditure ? store::EntryClass::Expenditure : store::EntryClass::Income;
            const auto b = ledger::statements::searchRange(entryClass, today.addYears(-1), today);
            std::vector<double> raw;
            for (int i = 0; i < runs; ++i) {
                const bench::Stopwatch t;
                q.open(b);
                raw.push_back(t.ms());
            }
            std::printf("  year range query alone %.1f ms, %d rows\n", bench::median(raw),
                        q.recordCount());
            // The statement is translated into the engine's dialect. The same text is then timed
            // through rawSelect and explained.
            const QString sql = db->translate(b.text);
            std::printf("  %s\n", qPrintable(sql));
            // The binds go in the order of the statement's parameters: class letter, first day,
            // last day. The dates are yyyy-MM-dd text.
            const std::vector<bench::RawBind> binds {
                store::letter(entryClass).toStdString(),
                today.addYears(-1).toString(u"yyyy-MM-dd"_s).toStdString(),
                today.toString(u"yyyy-MM-dd"_s).toStdString()};
            std::vector<double> engine;
            size_t n = 0;
            for (int i = 0; i < runs; ++i) {
                const bench::Stopwatch t;
                // This call goes past the store layer. n keeps the row count of the last run.
                n = bench::rawSelect(db.get(), sql.toStdString(), binds).size();
                engine.push_back(t.ms());
            }
            std::printf("  the same statement as engine SQL %.1f ms, %zu rows\n",
                        bench::median(engine), n);
            // For each row of SQLite's EXPLAIN QUERY PLAN, the last column is printed; it holds
            // the detail text of one plan step.
            for (const bench::RawRow &row :
                 bench::rawSelect(db.get(), "EXPLAIN QUERY PLAN " + sql.toStdString()))
                std::printf("    %s\n", row.back().text.c_str());
        }
        std::printf("%s page: open %.1f ms, save + reload %.1f ms, year search %.1f ms, "
                    "year search with text %.1f ms (medians of %d)\n",
                    expenditure ? "expenditure" : "income", bench::median(open),
                    bench::median(save), bench::median(search), bench::median(textSearch), runs);
    }
    // The texts the scripted service collected are printed at the end, so any warning a page
    // raised during the runs shows up.
    for (const auto &m : messages.messages())
        std::printf("message: %s\n", qPrintable(m.text));
    return 0;
}

// A few entries of both classes around today, for the look of the pages.
void addSamples(store::Connection &db, const QDate &today)
{
    constexpr auto Z = store::EntryClass::Expenditure;
    constexpr auto S = store::EntryClass::Income;
    // Each sample is a category name, an amount, the number of days before today, a note and its
    // class.
    const struct
    {
        const char16_t *category;
        double amount;
        int daysBack;
        const char16_t *note;
        store::EntryClass entryClass;
    } rows[] = {
        {u"早午晚餐", 25.5, 0, u"午饭", Z},   {u"买菜", 48.3, 0, u"菜场", Z},
        {u"公共交通", 4, 0, u"地铁", Z},      {u"手机话费", 100, 1, u"充值", Z},
        {u"水果零食", 18.8, 2, u"", Z},       {u"加油停车", 320, 3, u"加满", Z},
        {u"电影演出", 90, 4, u"周末电影", Z}, {u"日常用品", 56.2, 6, u"超市", Z},
        {u"房租", 2500, 8, u"三月房租", Z},   {u"工资", 8500, 0, u"三月工资", S},
        {u"奖金", 1200, 0, u"季度奖", S},     {u"利息收入", 36.45, 2, u"", S},
        {u"兼职收入", 600, 5, u"翻译", S},    {u"礼金收入", 200, 9, u"生日", S},
        {u"工资", 8300, 31, u"二月工资", S},
    };
    // insert … select takes the category id from s_fenlei by name. A name with no match inserts
    // nothing. Every sample uses user 1 and account 1.
    for (const auto &r : rows)
        db.exec(u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_other,s_zhanghuid,s_date,"
                u"f_class) select id,:j,1,:o,1,:d,:c from s_fenlei where f_name=:n"_s,
                {{u"n"_s, QString::fromUtf16(r.category)},
                 {u"j"_s, r.amount},
                 {u"o"_s, QString::fromUtf16(r.note)},
                 {u"d"_s, today.addDays(-r.daysBack)},
                 {u"c"_s, store::letter(r.entryClass)}});
    // This sets y_money to 1500 on the s_yushuan row whose f_id is the id of 食品酒水.
    db.exec(u"update s_yushuan set y_money=1500 where f_id=(select id from s_fenlei where "
            u"f_name='食品酒水')"_s);
}

int show(QApplication &app, bool expenditure, int seconds, const QString &shot,
         const QString &floating)
{
    // The temporary directory, and the starter book in it, is removed when show() returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"fmy.dll"_s);
    starter::createStarterDatabase(path, Password);
    auto db = store::Connection::open(path, Password);
    store::SystemClock clock;
    addSamples(*db, clock.today());
    // Messages from loading the skin go to a silent service. The page itself gets the real message
    // boxes.
    widgets::ScriptedMessageService quiet;
    widgets::loadSkin(app, quiet);
    widgets::BoxMessageService messages;

    QWidget window;
    window.setWindowTitle(u"Pelora家庭记账本"_s);
    window.setFixedSize(773, 486);
    auto page = makePage(expenditure, *db, messages, clock);
    // The page gets a parent but stays owned by the unique_ptr. Locals are destroyed in reverse
    // order, so the page goes before the window and takes itself out of the window's children
    // first.
    page->setParent(&window);
    page->setGeometry(0, 0, 773, 486);
    window.move(40, 40);
    window.show();
    // One of the floating boxes, opened as a user would.
    if (floating == u"calc")
        QMetaObject::invokeMethod(child<QLabel>(page.get(), u"Image7"_s), "clicked");
    else if (floating == u"picker")
        child<QLineEdit>(page.get(), u"Edit3"_s)->setText(u"c"_s);
    else if (floating == u"search")
        child<QPushButton>(page.get(), u"Button7"_s)->click();
    if (!shot.isEmpty()) {
        // The 800 ms delay lets the window and any opened box paint before the grab. The lambda's
        // references stay valid because app.exec() runs inside this function.
        QTimer::singleShot(800, &window, [&] {
            window.grab().save(shot);
            std::printf("saved %s\n", qPrintable(shot));
        });
    }
    // With --seconds 0, quit comes before the 800 ms screenshot can fire.
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}

int run(int argc, char **argv)
{
    QApplication app(argc, argv);
    widgets::applyAppearance(app);
    QCommandLineParser p;
    p.setApplicationDescription(u"Times and shows the income and expenditure pages."_s);
    p.addHelpOption();
    const QCommandLineOption dbOption(u"db"_s, u"Benchmark database file."_s, u"file"_s,
                                      u"ledger-bench.dll"_s);
    const QCommandLineOption entriesOption(u"entries"_s, u"Entries of a new database."_s, u"n"_s,
                                           u"1000000"_s);
    const QCommandLineOption runsOption(u"runs"_s, u"Timed runs (median)."_s, u"n"_s, u"9"_s);
    const QCommandLineOption showOption(u"show"_s, u"Show the page z or s."_s, u"page"_s);
    const QCommandLineOption secondsOption(u"seconds"_s, u"How long to show."_s, u"n"_s, u"10"_s);
    const QCommandLineOption openOption(u"open"_s, u"With --show: calc, picker or search."_s,
                                        u"box"_s);
    const QCommandLineOption cpuOption(u"cpu"_s, u"Measure this thread's processor time."_s);
    const QCommandLineOption shotOption(u"shot"_s, u"Save the window as PNG."_s, u"file"_s);
    p.addOptions({dbOption, entriesOption, runsOption, showOption, secondsOption, shotOption,
                  cpuOption, openOption});
    p.process(app);
    // --cpu makes every Stopwatch measure this thread's processor time instead of wall time.
    bench::Stopwatch::useProcessorTime(p.isSet(cpuOption));
    // Only "s", in any case, shows the income page. "z", "x" or anything else shows the
    // expenditure page.
    if (p.isSet(showOption))
        return show(app, p.value(showOption).toLower() != u"s", p.value(secondsOption).toInt(),
                    p.value(shotOption), p.value(openOption));
    // At least one run is made, so every median has a value: --runs 0 gives 1.
    return runBench(p.value(dbOption), p.value(entriesOption).toLongLong(),
                    std::max(1, p.value(runsOption).toInt()));
}

} // namespace

int main(int argc, char **argv)
{
    // run() is passed to runTool under the tool's name, and its return value is the exit code.
    return store::runTool("pelora-ledgerbench", [&] { return run(argc, argv); });
}
