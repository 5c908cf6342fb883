// pelora-bench [--sizes 10000,100000,1000000] [--dir DIR] [--keep] [--runs N] [--plans]
//              [--setup SQL]... [--set-back] [--grow-from SIZE]
// Times what the pages wait for on databases of growing size, each beside the same
// result computed by hand-written SQL on the raw handle, and checks both agree. A kept
// file of an older version is upgraded first, and the upgrade timed; --set-back makes
// it one of version 2 before.
#include "bench_cases.h"
#include "bench_data.h"
#include "bench_support.h"
#include "bench_timing.h"
#include "raw_sql.h"

#include "store/app_settings.h"
#include "store/connection.h"
#include "store/dialect.h"
#include "store/kept_sums.h"
#include "store/native_statement.h"
#include "store/schema.h"
#include "store/store_error.h"
#include "store/tool_main.h"
#include "store/transaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

// These streams live at file scope so every helper writes through the same buffers: err takes
// mismatches and failures, and out takes progress, plans and the table.
QTextStream out(stdout);
QTextStream err(stderr);

// One line of the final table: the entry count, the case's name, the row count of its last run,
// the medians of both paths in ms, the translation time in microseconds and the case's limit. It
// also holds whether every run agreed, and an error text that, when set, is printed in place of
// the timings.
struct Measured
{
    qint64 size = 0;
    QString name;
    qint64 rows = 0;
    double ours = 0;
    double hand = 0;
    double translateUs = 0;
    double limitMs = 0;
    bool same = true;
    QString error;
};

constexpr double RatioLimit = 1.2;

// Makes the book at `path` hold `factor` times its entries, each booked again on its own
// day, with the kept sums built once after (as the generator builds them).
void growBook(const QString &path, const QString &password, qint64 factor)
{
    auto db = store::Connection::open(path, password);
    // The highest id is read before any insert, so each INSERT copies only the original rows and
    // never rows added by earlier copies: 100000 entries with factor 10 take nine inserts of
    // 100000 rows, giving 1000000.
    const qint64 last = store::selectNative(*db, QStringLiteral("SELECT max(id) FROM s_shouru"))
                            .front()
                            .value(0)
                            .toLongLong();
    store::Transaction transaction(*db);
    {
        // The suspension lasts only for this block, so it has ended by the time rebuild computes
        // the kept sums over all rows at once.
        const store::kept::Suspension quiet(*db);
        for (qint64 i = 1; i < factor; ++i)
            db->execNative(QStringLiteral("INSERT INTO s_shouru (f_fenleiid, s_jine, s_userid, "
                                          "s_other, s_zhanghuid, s_date, "
                                          "f_class) SELECT f_fenleiid, s_jine, s_userid, s_other, "
                                          "s_zhanghuid, s_date, f_class "
                                          "FROM s_shouru WHERE id <= %1")
                               .arg(last));
    }
    store::kept::rebuild(*db);
    // The commit comes only after both the copies and the rebuild, so they go in together.
    transaction.commit();
}

// A file as version 2 left it: without the kept sums (the later steps' other tables
// are made only where missing).
void setBackToVersion2(store::Connection &db)
{
    QString drop;
    // Collects one DROP for each table or trigger whose name starts with k_. ESCAPE '!' makes the
    // underscore literal, since a bare _ in LIKE matches any single character.
    for (const QVariantList &row : store::selectNative(
             db,
             QStringLiteral("SELECT type, name FROM sqlite_master WHERE name LIKE 'k!_%' "
                            "ESCAPE '!' AND type IN ('table', 'trigger')")))
        drop += QStringLiteral("DROP %1 IF EXISTS %2;\n")
                    .arg(row.value(0).toString(), row.value(1).toString());
    store::Transaction transaction(db);
    // IF EXISTS is needed because SQLite drops a table's triggers along with it, so a trigger
    // listed after its table is already gone. The drops and the version change go in one
    // transaction.
    db.execNative(drop + QStringLiteral("PRAGMA user_version = 2;"));
    transaction.commit();
}

QString describe(const bench::Outcome &o)
{
    // Used for the first mismatch message of a case: the row count and both sums to two decimals.
    return QStringLiteral("%1 rows, sums %2 / %3")
        .arg(o.rows)
        .arg(o.first.toFixed(2), o.second.toFixed(2));
}

// The translator alone, without the connection's cache.
double translationMicros(const QStringList &statements)
{
    if (statements.isEmpty())
        return 0;
    std::vector<double> times;
    // Each of the 21 passes translates every statement of the case once, and the median of the
    // passes in microseconds is returned. A case with no statements reports 0.
    for (int rep = 0; rep < 21; ++rep) {
        QElapsedTimer t;
        t.start();
        for (const QString &s : statements)
            store::Dialect::translate(s);
        times.push_back(double(t.nsecsElapsed()) / 1e3);
    }
    return bench::median(times);
}

Measured measure(qint64 size, bench::Case &c, int runs)
{
    // The case starts as agreeing, with its limit taken from the case; the timings stay 0 if an
    // exception cuts the runs short.
    Measured m {size, c.name, 0, 0, 0, 0, c.limitMs, true, {}};
    try {
        m.translateUs = translationMicros(c.statements);
        std::vector<double> ours, hand;
        for (int run = 0; run <= runs; ++run) { // run 0 warms caches and is not counted
            // Each run calls the store's path first and then the hand-written SQL, both with the
            // run index. With --runs 5 this makes six calls to each side, and five timings reach
            // the medians.
            const bench::Timed o = c.ours(run);
            const bench::Timed h = c.hand(run);
            if (!bench::sameOutcome(o.outcome, h.outcome)) {
                // Only the first mismatch of a case is printed. After that, m.same stays false,
                // which marks the table row MISMATCH and makes the tool's exit code 1.
                if (m.same)
                    err << "MISMATCH " << size << ' ' << c.name << " run " << run << ": ours "
                        << describe(o.outcome) << ", hand-written " << describe(h.outcome)
                        << Qt::endl;
                m.same = false;
            }
            // The row count kept is the one from the last run.
            m.rows = o.outcome.rows;
            if (run > 0) {
                ours.push_back(o.ms);
                hand.push_back(h.ms);
            }
        }
        m.ours = bench::median(ours);
        m.hand = bench::median(hand);
    } catch (const store::StoreError &e) {
        // An error in any run ends the case. The table then shows ERROR with this text, and the
        // tool exits with code 1.
        m.error = e.message();
    } catch (const std::exception &e) {
        m.error = QString::fromUtf8(e.what());
    }
    return m;
}

void printPlan(store::Connection *db, const std::string &sql)
{
    // Prints SQLite's plan for sql, indented two spaces per unit of its first column, with the
    // detail text from its fourth column. A statement the engine rejects prints its error in place
    // of the plan instead of stopping the tool.
    try {
        for (const bench::RawRow &row : bench::rawSelect(db, "EXPLAIN QUERY PLAN " + sql))
            out << "      " << QString(int(row[0].integer) * 2, u' ')
                << QString::fromStdString(row[3].text) << '\n';
    } catch (const std::exception &e) {
        out << "      (no plan: " << e.what() << ")\n";
    }
}

void printPlans(store::Connection &db, const std::vector<bench::Case> &cases)
{
    // For each case, every store statement is translated as the store does it and printed with its
    // plan, and then the hand-written SQL is printed with its plan.
    for (const bench::Case &c : cases) {
        out << "== " << c.name << '\n';
        for (const QString &s : c.statements) {
            const QString sql = store::Dialect::translate(s);
            out << "  ours: " << sql << '\n';
            printPlan(&db, sql.toStdString());
        }
        for (const std::string &sql : c.handSql) {
            out << "  hand: " << QString::fromStdString(sql) << '\n';
            printPlan(&db, sql);
        }
    }
    out << Qt::endl;
}

QString verdict(bool ok)
{
    return ok ? QStringLiteral("PASS") : QStringLiteral("FAIL");
}

void printTable(const std::vector<Measured> &rows)
{
    // There are eleven headings; negative widths left-align size and query so they match the rows
    // below.
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11\n")
               .arg(QStringLiteral("size"), -8)
               .arg(QStringLiteral("query"), -32)
               .arg(QStringLiteral("rows"), 7)
               .arg(QStringLiteral("ours ms"), 9)
               .arg(QStringLiteral("hand ms"), 9)
               .arg(QStringLiteral("ratio"), 6)
               .arg(QStringLiteral("xlate us"), 9)
               .arg(QStringLiteral("limit"), 6)
               .arg(QStringLiteral("time"), 5)
               .arg(QStringLiteral("ratio"), 6)
               .arg(QStringLiteral("result"));
    for (const Measured &m : rows) {
        out << QStringLiteral("%1 %2 ").arg(m.size, -8).arg(m.name, -32);
        if (!m.error.isEmpty()) {
            out << "ERROR " << m.error << '\n';
            continue;
        }
        // A hand time of 0 gives a ratio of 0, which passes the ratio check.
        const double ratio = m.hand > 0 ? m.ours / m.hand : 0;
        // The time verdict compares the median with the case's limit at every size, even though
        // the note printed after the table says the limits apply at 1000000 entries.
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9\n")
                   .arg(m.rows, 7)
                   .arg(m.ours, 9, 'f', 2)
                   .arg(m.hand, 9, 'f', 2)
                   .arg(ratio, 6, 'f', 2)
                   .arg(m.translateUs, 9, 'f', 0)
                   .arg(m.limitMs, 6, 'f', 0)
                   .arg(verdict(m.ours <= m.limitMs), 5)
                   .arg(verdict(ratio <= RatioLimit), 6)
                   .arg(m.same ? QStringLiteral("same") : QStringLiteral("MISMATCH"));
    }
    out.flush();
}

int run(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the pages' statements through the store beside hand-written SQL."));
    parser.addHelpOption();
    const QCommandLineOption sizesOption(
        QStringLiteral("sizes"), QStringLiteral("Entry counts, comma separated."),
        QStringLiteral("list"), QStringLiteral("10000,100000,1000000"));
    const QCommandLineOption dirOption(QStringLiteral("dir"),
                                       QStringLiteral("Folder of the bench-N.dll files."),
                                       QStringLiteral("dir"));
    const QCommandLineOption keepOption(
        QStringLiteral("keep"), QStringLiteral("Keep the files and reuse those that exist."));
    const QCommandLineOption runsOption(QStringLiteral("runs"),
                                        QStringLiteral("Timed runs per query (median)."),
                                        QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption plansOption(QStringLiteral("plans"),
                                         QStringLiteral("Print the engine's query plans."));
    const QCommandLineOption setupOption(
        QStringLiteral("setup"),
        QStringLiteral("Engine SQL run on the connection before timing, to try a remedy "
                       "(may be given more than once; changes a kept file)."),
        QStringLiteral("sql"));
    const QCommandLineOption cpuOption(
        QStringLiteral("cpu"),
        QStringLiteral("Measure the thread's processor time instead of the wall clock "
                       "(for a machine busy with other work; leaves out waits for the disk)."));
    const QCommandLineOption onlyOption(
        QStringLiteral("only"),
        QStringLiteral("Time only the queries whose name contains this text."),
        QStringLiteral("text"));
    const QCommandLineOption setBackOption(
        QStringLiteral("set-back"),
        QStringLiteral("Set a kept file back to version 2 first, to time the upgrade."));
    const QCommandLineOption growOption(
        QStringLiteral("grow-from"),
        QStringLiteral("Make a missing file from the kept one of this size, its entries "
                       "booked again (for sizes the generator takes long to make)."),
        QStringLiteral("size"));
    parser.addOptions({setBackOption, growOption});
    parser.addOptions({sizesOption, dirOption, keepOption, runsOption, plansOption, setupOption,
                       onlyOption, cpuOption});
    parser.process(app);

    std::vector<qint64> sizes;
    // SkipEmptyParts ignores a doubled or trailing comma. Any other part that is not a positive
    // whole number stops the tool with code 2 before any file is touched.
    for (const QString &s : parser.value(sizesOption).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 n = s.trimmed().toLongLong(&ok);
        if (!ok || n <= 0) {
            err << "not an entry count: " << s << Qt::endl;
            return 2;
        }
        sizes.push_back(n);
    }
    // A missing, non-numeric, zero or negative --runs becomes a single timed run.
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const bool keep = parser.isSet(keepOption);
    // Set before any timing starts, because every Stopwatch reads this switch on each clock
    // reading.
    bench::Stopwatch::useProcessorTime(parser.isSet(cpuOption));

    // The temporary folder is made in every case but used only without --dir. It is removed with
    // its contents when run returns, so files kept with --keep last only when --dir names a
    // folder.
    QTemporaryDir temp;
    const QString dir = parser.isSet(dirOption) ? parser.value(dirOption) : temp.path();
    if (!QDir().mkpath(dir)) {
        err << "cannot make folder " << dir << Qt::endl;
        return 2;
    }
    // One password, taken from the program's settings, serves every generate, grow and open below.
    const QString password
        = store::AppSettings::load(store::AppSettings::defaultPath()).databasePassword;

    std::vector<Measured> table;
    // This is true when --plans is absent, so plans are never printed; with --plans they are
    // printed once, for the first size only.
    bool plansShown = !parser.isSet(plansOption);
    try {
        for (const qint64 size : sizes) {
            const QString path = QDir(dir).filePath(QStringLiteral("bench-%1.dll").arg(size));
            const QString seed
                = QDir(dir).filePath(QStringLiteral("bench-%1.dll").arg(parser.value(growOption)));
            // There are three ways to get the file: reuse it under --keep, grow it from the
            // --grow-from file when that exists, or generate it.
            if (keep && QFileInfo::exists(path)) {
                out << "reusing " << path << Qt::endl;
            } else if (parser.isSet(growOption) && QFileInfo::exists(seed)) {
                QElapsedTimer t;
                t.start();
                // QFile::copy does not overwrite an existing file, hence the remove just before
                // it.
                QFile::remove(path);
                if (!QFile::copy(seed, path))
                    throw store::StoreError(store::StoreError::Kind::Usage,
                                            QStringLiteral("cannot copy %1").arg(seed));
                // The factor is a whole number: 1000000 grown from 100000 multiplies the entries
                // by 10, while 250000 from 100000 multiplies them by 2.
                growBook(path, password, size / parser.value(growOption).toLongLong());
                out << QStringLiteral("grown from %1 to %2 entries in %3 s")
                           .arg(parser.value(growOption))
                           .arg(size)
                           .arg(double(t.elapsed()) / 1000.0, 0, 'f', 1)
                    << Qt::endl;
            } else {
                QFile::remove(path);
                QElapsedTimer t;
                t.start();
                bench::createBenchmarkDatabase(path, password, size);
                out << QStringLiteral("generated %1 entries in %2 s: %3 (%4 MB)")
                           .arg(size)
                           .arg(double(t.elapsed()) / 1000.0, 0, 'f', 1)
                           .arg(path)
                           .arg(double(QFileInfo(path).size()) / 1048576.0, 0, 'f', 1)
                    << Qt::endl;
            }
            // Under --set-back every file, whether reused, grown or generated, loses its kept sums
            // and is marked version 2, so the block below then times the upgrade.
            if (parser.isSet(setBackOption)) {
                QElapsedTimer t;
                t.start();
                auto db = store::Connection::open(path, password);
                setBackToVersion2(*db);
                out << QStringLiteral("set back to version 2 in %1 ms").arg(t.elapsed())
                    << Qt::endl;
            }
            {
                QElapsedTimer t;
                t.start();
                auto db = store::Connection::open(path, password);
                // t runs from before the open, so the upgrade time printed is the total minus the
                // opening time: 1350 ms in all with 50 ms of opening prints 1300 ms.
                const double opened = double(t.nsecsElapsed()) / 1e6;
                const int version = store::schemaVersion(*db);
                if (version < store::SchemaVersion) {
                    // What the program's start does with an older file, timed whole.
                    store::Transaction transaction(*db);
                    store::upgradeSchema(*db);
                    transaction.commit();
                    out << QStringLiteral("upgraded from version %1 in %2 ms (opening %3 ms)")
                               .arg(version)
                               .arg(double(t.nsecsElapsed()) / 1e6 - opened, 0, 'f', 0)
                               .arg(opened, 0, 'f', 0)
                        << Qt::endl;
                }
                // Setup SQL runs after any upgrade and before the cases are built, on the same
                // connection the cases then use.
                for (const QString &sql : parser.values(setupOption))
                    db->execNative(sql);
                std::vector<bench::Case> cases
                    = bench::makeCases({*db, path, password, QDate::currentDate()});
                if (parser.isSet(onlyOption)) {
                    const QString only = parser.value(onlyOption);
                    // Keeps a case when its name contains the --only text in any letter case.
                    std::erase_if(cases, [&only](const bench::Case &c) {
                        return !c.name.contains(only, Qt::CaseInsensitive);
                    });
                }
                if (!plansShown) {
                    printPlans(*db, cases);
                    plansShown = true;
                }
                // Each case is measured and its line printed straight away, so progress shows
                // during long sizes; the full table comes only after every size is done.
                for (bench::Case &c : cases) {
                    table.push_back(measure(size, c, runs));
                    const Measured &m = table.back();
                    out << QStringLiteral("  %1 %2: ours %3 ms, hand-written %4 ms")
                               .arg(size)
                               .arg(m.name)
                               .arg(m.ours, 0, 'f', 2)
                               .arg(m.hand, 0, 'f', 2)
                        << (m.error.isEmpty() ? QString() : QStringLiteral(" ERROR ") + m.error)
                        << Qt::endl;
                }
            }
            // Without --keep each file is removed once its size is measured.
            if (!keep)
                QFile::remove(path);
        }
    } catch (const store::StoreError &e) {
        // An error while getting, upgrading or opening a file ends the tool with code 1, and no
        // table is printed.
        err << "pelora-bench: " << e.message() << Qt::endl;
        return 1;
    } catch (const std::exception &e) {
        err << "pelora-bench: " << e.what() << Qt::endl;
        return 1;
    }

    out << '\n';
    printTable(table);
    out << QStringLiteral("\nlimits apply at 1000000 entries; ratio = ours / hand-written, "
                          "limit %1; xlate = translating the statements without the cache; "
                          "times are %2\n")
               .arg(RatioLimit)
               .arg(bench::Stopwatch::usesProcessorTime()
                        ? QStringLiteral("the thread's processor time")
                        : QStringLiteral("wall-clock time"));
    // The exit code is 0 only when every case agreed and had no error; the time and ratio verdicts
    // are printed but do not change it.
    const bool clean = std::all_of(table.begin(), table.end(),
                                   [](const Measured &m) { return m.same && m.error.isEmpty(); });
    return clean ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return store::runTool("pelora-bench", [&] { return run(argc, argv); });
}
