// pelora-serverbench --uri URI [--upload-uri URI] [--entries N] [--upload-entries N]
//                    [--runs N] [--dir DIR]
// Builds a benchmark book of N entries (100 000) as a file, uploads it into the empty
// server database URI, and times what the pages wait for on both engines: the queries
// pelora-bench times and a save with its list reload, each checked to give the same
// rows and sums on both. With --upload-uri it also times the upload of a book of
// --upload-entries (1 000 000) into that empty database, and its backup to a file.
// The benchmark files are kept in a folder given by --dir and used again.
// The server password comes from PGPASSWORD or ~/.pgpass, or is asked for on the
// terminal.
#include "bench_cases.h"
#include "bench_data.h"
#include "bench_support.h"
#include "bench_timing.h"

#include "ledger/ledger_statements.h"
#include "reports/desktop_statements.h"
#include "store/app_settings.h"
#include "store/book_copy.h"
#include "store/class_letter.h"
#include "store/connection.h"
#include "store/figures.h"
#include "store/statements.h"
#include "store/store_error.h"
#include "store/tool_main.h"
#include "store/transaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

using bench::Case;
using bench::Stopwatch;
using bench::Timed;
using store::EntryClass;

QTextStream out(stdout);

// A case of pelora-bench's own list, by the same statement builder, timed through the
// store only: the engines are compared with each other.
Case queryCase(const QString &name, store::Connection &db,
               std::function<std::vector<store::Statement>(int run)> statements, int first,
               int second = -1)
{
    Case c {name, 0, {}, {}, {}, {}, 1};
    std::vector<bench::QueryPtr> queries;
    for (const store::Statement &s : statements(0)) {
        c.statements << s.text;
        queries.push_back(bench::makeQuery(db));
    }
    c.ours = [queries, statements, first, second](int run) {
        const std::vector<store::Statement> all = statements(run);
        std::vector<std::pair<store::Query *, store::Statement>> reads;
        for (size_t i = 0; i < all.size(); ++i)
            reads.emplace_back(queries[i].get(), all[i]);
        // Opened together, as the dashboard opens its figures.
        Stopwatch sw;
        store::Query::openTogether(reads);
        Timed t {sw.ms(), {}};
        for (const bench::QueryPtr &q : queries)
            t.outcome += bench::outcomeOf(*q, first, second);
        return t;
    };
    return c;
}

// A save as the entry page makes it and the reload of the list that shows it; each run
// on a day of its own, before any generated entry.
Case saveCase(store::Connection &db, qint64 categoryId)
{
    Case c {QStringLiteral("save entry + list reload"), 50, {}, {}, {}, {}};
    auto q = bench::makeQuery(db);
    store::Connection *connection = &db;
    const QDate first(1901, 1, 1);
    c.ours = [connection, q, categoryId, first](int run) {
        const QDate day = first.addDays(run);
        Stopwatch sw;
        store::Transaction transaction(*connection);
        connection->exec(
            ledger::statements::insertEntry({categoryId, store::Money::fromUnits(123400), qint64(1),
                                             QStringLiteral("bench"), qint64(1), day},
                                            EntryClass::Expenditure));
        transaction.commit();
        q->open(ledger::statements::dayList(EntryClass::Expenditure, day));
        return Timed {sw.ms(), bench::outcomeOf(*q, 4)};
    };
    return c;
}

// An expenditure category of the second level, so that a saved entry shows in the list.
qint64 expenditureCategory(store::Connection &db)
{
    store::Query q(db);
    q.open(store::Statement {QStringLiteral("select c.id from s_fenlei as c inner join s_fenlei "
                                            "as p on c.f_id = p.id where p.f_class = 'Z' order "
                                            "by c.id"),
                             {}});
    return q.value(0, 0).toLongLong();
}

std::vector<Case> pageCases(const bench::Context &cx)
{
    const QDate today = cx.today, from = today.addYears(-1).addDays(1);
    const QDate thisMonth = store::figures::monthStart(today), lastMonth = thisMonth.addMonths(-1);
    const auto one
        = [](store::Statement s) { return [s](int) { return std::vector<store::Statement> {s}; }; };
    std::vector<Case> cases;
    cases.push_back(queryCase(
        QStringLiteral("entry day list (one day)"), cx.db,
        [today](int run) {
            return std::vector<store::Statement> {
                ledger::statements::dayList(EntryClass::Expenditure, today.addDays(-run))};
        },
        4));
    cases.push_back(queryCase(QStringLiteral("search with text (a year)"), cx.db,
                              one(ledger::statements::searchText(
                                  EntryClass::Expenditure, QStringLiteral("超市"), from, today)),
                              4));
    cases.push_back(
        queryCase(QStringLiteral("range list, no text (a year)"), cx.db,
                  one(ledger::statements::searchRange(EntryClass::Expenditure, from, today)), 4));
    cases.push_back(queryCase(QStringLiteral("seven-day chart"), cx.db,
                              one(ledger::statements::sevenDays(EntryClass::Expenditure)), 0));
    std::vector<store::Statement> sums;
    for (const EntryClass entryClass : {EntryClass::Income, EntryClass::Expenditure})
        for (const QDate &month : {thisMonth, lastMonth})
            sums.push_back(
                store::statements::classSum(entryClass, month, store::figures::monthEnd(month)));
    cases.push_back(queryCase(
        QStringLiteral("dashboard month sums (4)"), cx.db, [sums](int) { return sums; }, 0));
    cases.push_back(queryCase(QStringLiteral("top-5 expenditure (all history)"), cx.db,
                              one(reports::desktop_sql::topExpenditure()), 1));
    cases.push_back(queryCase(QStringLiteral("top-5 income (all history)"), cx.db,
                              one(reports::desktop_sql::topIncome()), 1));
    cases.push_back(saveCase(cx.db, expenditureCategory(cx.db)));
    for (Case &c : bench::reportCases(cx))
        cases.push_back(std::move(c));
    for (Case &c : bench::reportPageCases(cx))
        cases.push_back(std::move(c));
    return cases;
}

struct Timing
{
    double ms = 0;
    bench::Outcome outcome;
    QString error;
};

// Times a case on both engines, the runs taking turns, so that what else the machine
// does meanwhile weighs on both sides alike; the median of each side's runs.
std::pair<Timing, Timing> measure(Case &onFile, Case &onServer, int runs)
{
    Timing t[2];
    Case *sides[2] = {&onFile, &onServer};
    std::vector<double> times[2];
    for (int run = 0; run <= runs; ++run) { // run 0 warms caches and is not counted
        for (int side = 0; side < 2; ++side) {
            if (!t[side].error.isEmpty())
                continue;
            try {
                const Timed timed = sides[side]->ours(run);
                t[side].outcome = timed.outcome;
                if (run > 0)
                    times[side].push_back(timed.ms);
            } catch (const std::exception &e) {
                t[side].error = QString::fromUtf8(e.what());
            }
        }
    }
    for (int side = 0; side < 2; ++side)
        t[side].ms = times[side].empty() ? 0 : bench::median(times[side]);
    return {t[0], t[1]};
}

QString seconds(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'f', 1) + QStringLiteral(" s");
}

// A benchmark book of `entries` in `dir`, uploaded into the empty server database `uri`.
// A file that is there already (in a folder given by --dir) is used as it is.
std::unique_ptr<store::Connection> uploadBenchmark(const QString &password, qint64 entries,
                                                   const QString &uri, const QString &file)
{
    QElapsedTimer t;
    t.start();
    if (QFile::exists(file)) {
        out << "reusing " << file << Qt::endl;
    } else {
        bench::createBenchmarkDatabase(file, password, entries);
        out << QStringLiteral("generated %1 entries as a file in %2")
                   .arg(entries)
                   .arg(seconds(t.elapsed()))
            << Qt::endl;
    }
    auto server = store::openToolServer(uri);
    {
        auto book = store::Connection::open(file, password, store::Connection::OpenMode::ReadOnly);
        // The whole wait: the schema, the copy, the commit and the vacuum after it.
        t.restart();
        const store::CopyReport report = store::uploadBook(*book, *server);
        const qint64 ms = t.elapsed();
        out << QStringLiteral("uploaded %1 rows (%2 entries) in %3 (the copy itself %4): %5 "
                              "rows/s")
                   .arg(report.rows)
                   .arg(entries)
                   .arg(seconds(ms), seconds(report.milliseconds))
                   .arg(qint64(double(report.rows) * 1000.0 / double(std::max<qint64>(ms, 1))))
            << Qt::endl;
    }
    return server;
}

int run(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the pages' queries on a family server beside the file."));
    parser.addHelpOption();
    const QCommandLineOption uriOption(QStringLiteral("uri"),
                                       QStringLiteral("An empty server database for the book."),
                                       QStringLiteral("uri"));
    const QCommandLineOption uploadOption(
        QStringLiteral("upload-uri"),
        QStringLiteral("An empty server database for the timed upload of the big book."),
        QStringLiteral("uri"));
    const QCommandLineOption entriesOption(QStringLiteral("entries"),
                                           QStringLiteral("Entries of the compared book."),
                                           QStringLiteral("n"), QStringLiteral("100000"));
    const QCommandLineOption uploadEntriesOption(
        QStringLiteral("upload-entries"), QStringLiteral("Entries of the uploaded big book."),
        QStringLiteral("n"), QStringLiteral("1000000"));
    const QCommandLineOption runsOption(QStringLiteral("runs"),
                                        QStringLiteral("Timed runs per query (median)."),
                                        QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption dirOption(
        QStringLiteral("dir"),
        QStringLiteral("Folder for the benchmark files, kept there and used again."),
        QStringLiteral("dir"));
    parser.addOptions(
        {uriOption, uploadOption, entriesOption, uploadEntriesOption, runsOption, dirOption});
    parser.process(app);
    if (!parser.isSet(uriOption)) {
        QTextStream(stderr) << parser.helpText();
        return 2;
    }
    const qint64 entries = parser.value(entriesOption).toLongLong();
    const qint64 bigEntries = parser.value(uploadEntriesOption).toLongLong();
    const int runs = std::max(1, parser.value(runsOption).toInt());
    QTemporaryDir temp;
    const QString dir = parser.isSet(dirOption) ? parser.value(dirOption) : temp.path();
    QDir().mkpath(dir);
    const QString password
        = store::AppSettings::load(store::AppSettings::defaultPath()).databasePassword;

    const QString filePath = QDir(dir).filePath(QStringLiteral("serverbench-%1.dll").arg(entries));
    const bool keep = parser.isSet(dirOption);
    auto server = uploadBenchmark(password, entries, parser.value(uriOption), filePath);
    auto file = store::Connection::open(filePath, password);

    const QDate today = QDate::currentDate();
    std::vector<Case> onFile = pageCases({*file, filePath, password, today});
    std::vector<Case> onServer = pageCases({*server, parser.value(uriOption), {}, today});
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
               .arg(QStringLiteral("query"), -32)
               .arg(QStringLiteral("rows"), 7)
               .arg(QStringLiteral("file ms"), 9)
               .arg(QStringLiteral("server ms"), 10)
               .arg(QStringLiteral("ratio"), 6)
               .arg(QStringLiteral("target"), 8)
               .arg(QStringLiteral("result"));
    // What any statement costs on each engine, the server's round trip included: a
    // query that takes less on the file cannot come within twice its time.
    double roundTrip = 0;
    {
        const auto trivial = [](int) {
            return std::vector<store::Statement> {{QStringLiteral("select 1"), {}}};
        };
        Case fileTrivial = queryCase(QStringLiteral("round trip (select 1)"), *file, trivial, 0);
        Case serverTrivial
            = queryCase(QStringLiteral("round trip (select 1)"), *server, trivial, 0);
        const auto [f, s] = measure(fileTrivial, serverTrivial, runs);
        roundTrip = std::max(0.0, s.ms - f.ms);
        out << QStringLiteral("%1 %2 %3 %4   (for reference: the least a statement takes)\n")
                   .arg(fileTrivial.name, -32)
                   .arg(1, 7)
                   .arg(f.ms, 9, 'f', 3)
                   .arg(s.ms, 10, 'f', 3);
    }
    bool allWell = true;
    for (size_t i = 0; i < onFile.size(); ++i) {
        const auto [f, s] = measure(onFile[i], onServer[i], runs);
        out << QStringLiteral("%1 ").arg(onFile[i].name, -32);
        if (!f.error.isEmpty() || !s.error.isEmpty()) {
            out << "ERROR "
                << (f.error.isEmpty() ? QStringLiteral("server: ") + s.error
                                      : QStringLiteral("file: ") + f.error)
                << Qt::endl;
            allWell = false;
            continue;
        }
        const double ratio = f.ms > 0 ? s.ms / f.ms : 0;
        // The save has a limit of its own; every query may take twice the file's time.
        const bool save = onFile[i].name.startsWith(QStringLiteral("save"));
        const bool fast = save ? s.ms <= 50 : ratio <= 2.0;
        const bool same = bench::sameOutcome(f.outcome, s.outcome);
        allWell = allWell && fast && same;
        // A miss that the round trips alone explain: the server's time less its round
        // trips is within twice the file's.
        const qsizetype trips = onFile[i].roundTrips > 0
            ? onFile[i].roundTrips
            : std::max<qsizetype>(1, onFile[i].statements.size());
        const double beyond = f.ms > 0 ? (s.ms - double(trips) * roundTrip) / f.ms : 0;
        const QString note = !fast && beyond <= 2.0
            ? QStringLiteral(" (%1 round trip%2; %3 beyond)")
                  .arg(trips)
                  .arg(trips == 1 ? QString() : QStringLiteral("s"))
                  .arg(beyond, 0, 'f', 2)
            : QString();
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7%8\n")
                   .arg(s.outcome.rows, 7)
                   .arg(f.ms, 9, 'f', 2)
                   .arg(s.ms, 10, 'f', 2)
                   .arg(ratio, 6, 'f', 2)
                   .arg(save ? QStringLiteral("<=50ms") : QStringLiteral("<=2x"), 8)
                   .arg(fast ? QStringLiteral("PASS") : QStringLiteral("FAIL"))
                   .arg(same ? QStringLiteral("same") : QStringLiteral("MISMATCH"), note);
        out.flush();
    }
    onFile.clear();
    onServer.clear();
    file.reset();
    server.reset();

    if (parser.isSet(uploadOption)) {
        const QString big
            = QDir(dir).filePath(QStringLiteral("serverbench-%1.dll").arg(bigEntries));
        auto bigServer = uploadBenchmark(password, bigEntries, parser.value(uploadOption), big);
        if (!keep)
            QFile::remove(big);
        const QString backup = QDir(dir).filePath(QStringLiteral("serverbench-backup.bak"));
        QFile::remove(backup);
        const store::CopyReport report = store::backupServerBook(*bigServer, backup, password);
        out << QStringLiteral("backed up %1 rows from the server in %2")
                   .arg(report.rows)
                   .arg(seconds(report.milliseconds))
            << Qt::endl;
        QFile::remove(backup);
    }
    if (!keep)
        QFile::remove(filePath);
    return allWell ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return store::runTool("pelora-serverbench", [&] { return run(argc, argv); });
}
