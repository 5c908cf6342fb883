/*
 * Builds the benchmark cases. Each Case times one thing a page waits for in two ways: through the
 * store's statements and queries as the pages run them (`ours`), and as hand-written SQL on the
 * raw connection (`hand`). Both ways reduce their rows to an Outcome, so `sameOutcome` can tell
 * whether they agree. The closures hold the Context's connection by pointer and share queries made
 * by `makeQuery`, so that connection must outlive the returned cases. Several cases use the run
 * number to move to a fresh day on each run.
 */
#include "bench_cases.h"

#include "bench_support.h"

#include "accounts/account_totals.h"
#include "ledger/ledger_statements.h"
#include "reports/desktop_statements.h"
#include "store/class_letter.h"
#include "store/connection.h"
#include "store/data_module.h"
#include "store/figures.h"
#include "store/statements.h"
#include "store/store_error.h"
#include "store/transaction.h"

#include <QFile>

namespace bench {
namespace {

// Rows the entry list reads before it shows a search (as the page does).
constexpr int ListWindow = 2000;

// The seven columns of the entry list. Callers append `Entries` and a WHERE clause. Column 4,
// `e.s_jine`, is the amount that `outcomeOf(…, 4)` sums.
const std::string ListColumns
    = "SELECT e.id, e.s_date, c.f_name, u.sys_name, e.s_jine, a.z_name, e.s_other";

// Times opening the file with its password. The `ours` path stops its stopwatch before its first
// read; the `hand` path includes that read in its time.
Case openCase(const Context &cx)
{
    // Aggregate order is name, limit in ms, statements, handSql, ours, hand. `roundTrips` keeps
    // its default of 0.
    Case c {QStringLiteral("open (key derivation)"), 150, {}, {}, {}, {}};
    const QString path = cx.path, password = cx.password;
    c.ours = [path, password](int) {
        Stopwatch sw;
        auto db = store::Connection::open(path, password);
        Timed t {sw.ms(), {}};
        // The count only fills `rows` so the two paths can be compared; it is taken after the time
        // is read.
        t.outcome.rows = rawSelect(db.get(), "SELECT count(*) FROM sqlite_master")[0][0].integer;
        return t;
    };
    // Nearly all of an open is the engine's key derivation, which no path avoids: the
    // yardstick is the same open with its first read inside the time.
    c.hand = [path, password](int) {
        Stopwatch sw;
        auto db = store::Connection::open(path, password);
        const auto count = rawSelect(db.get(), "SELECT count(*) FROM sqlite_master");
        return Timed {sw.ms(), {count[0][0].integer, {}, {}}};
    };
    return c;
}

// The day list moves a day back on every run, as a user paging with 昨天 does.
Case dayListCase(const Context &cx)
{
    Case c {QStringLiteral("entry day list (one day)"), 100, {}, {}, {}, {}};
    const auto dayList = [](const QDate &day) {
        // Builds the store's day-list statement for expenditure on the given day. The same lambda
        // supplies both the recorded text and each run's query.
        return ledger::statements::dayList(store::EntryClass::Expenditure, day);
    };
    c.statements = {dayList(cx.today).text};
    // `?1` is the class letter, bound to "Z" for expenditure, and `?2` is the ISO day.
    c.handSql = {ListColumns + Entries + "WHERE p.f_class = ?1 AND e.s_date = ?2"};
    const QDate today = cx.today;
    auto q = makeQuery(cx.db);
    // Run n lists the day n days before today. Run 0, the warm-up, lists today; run 3 lists three
    // days back.
    c.ours = [q, today, dayList](int run) {
        Stopwatch sw;
        q->open(dayList(today.addDays(-run)));
        return Timed {sw.ms(), outcomeOf(*q, 4)};
    };
    store::Connection *db = &cx.db;
    const std::string sql = c.handSql[0];
    c.hand = [db, sql, today](int run) {
        Stopwatch sw;
        // Binds the same day that run's `ours` path lists, so both paths read the same rows.
        const auto rows = rawSelect(db, sql, {std::string("Z"), iso(today.addDays(-run))});
        return Timed {sw.ms(), outcomeOf(rows, 4)};
    };
    return c;
}

// A save as the entry page makes it (the entry written in a transaction that lands in
// the file) and the reload of the list that shows it. Each run saves on a day of its
// own, so the reloaded list holds exactly the saved entry.
Case saveCase(const Context &cx)
{
    Case c {QStringLiteral("save entry + list reload"), 50, {}, {}, {}, {}};
    const store::EntryClass expenditure = store::EntryClass::Expenditure;
    // Past the days earlier runs on a kept file have used.
    const QDate first
        = QDate(1901, 1, 1)
              .addDays(rawSelect(&cx.db, "SELECT count(*) FROM s_shouru WHERE s_other = 'bench'")
                           .at(0)
                           .at(0)
                           .integer);
    // An expenditure category of the second level, so that the entry shows in the list.
    const qint64 categoryId
        = rawSelect(&cx.db,
                    "SELECT c.id FROM s_fenlei c JOIN s_fenlei p ON c.f_id = p.id "
                    "WHERE p.f_class = 'Z' ORDER BY c.id LIMIT 1")
              .at(0)
              .at(0)
              .integer;
    // Builds the store's insert for one entry on `day`, with a fixed amount and the note 'bench'
    // that the count above looks for.
    const auto insert = [categoryId, expenditure](const QDate &day) {
        return ledger::statements::insertEntry({categoryId, store::Money::fromUnits(123400),
                                                qint64(1), QStringLiteral("bench"), qint64(1), day},
                                               expenditure);
    };
    // Only the texts for the day `first` are recorded. The runs themselves use other days.
    c.statements = {insert(first).text, ledger::statements::dayList(expenditure, first).text};
    // The INSERT binds `?1` category, `?2` amount, `?3` note and `?4` day. The list binds `?1`
    // day.
    c.handSql = {"INSERT INTO s_shouru (f_fenleiid, s_jine, s_userid, s_other, s_zhanghuid, "
                 "s_date, f_class) VALUES (?1, ?2, 1, ?3, 1, ?4, 'Z')",
                 ListColumns + Entries + "WHERE p.f_class = 'Z' AND e.s_date = ?1"};
    store::Connection *db = &cx.db;
    auto q = makeQuery(cx.db);
    c.ours = [db, q, insert, expenditure, first](int run) {
        // `ours` writes on even offsets from `first` and `hand` writes on odd ones (see the hand
        // path), so the paths never share a day. Run 2 saves on first+4 and first+5.
        const QDate day = first.addDays(2 * run);
        Stopwatch sw;
        store::Transaction tx(*db);
        db->exec(insert(day));
        // The commit happens inside the timed span and before the reload, so the time includes
        // writing the file.
        tx.commit();
        q->open(ledger::statements::dayList(expenditure, day));
        return Timed {sw.ms(), outcomeOf(*q, 4)};
    };
    store::Connection *raw = &cx.db;
    const std::vector<std::string> sql = c.handSql;
    c.hand = [raw, sql, first, categoryId](int run) {
        const std::string day = iso(first.addDays(2 * run + 1));
        Stopwatch sw;
        store::Transaction tx(*raw);
        // The amount is bound as a plain 12.34.
        rawExec(raw, sql[0], {categoryId, 12.34, std::string("bench"), day});
        tx.commit();
        const auto rows = rawSelect(raw, sql[1], {day});
        return Timed {sw.ms(), outcomeOf(rows, 4)};
    };
    return c;
}

// Start-up up to the login: the data module (lock file, open, settings row, view
// check) and the account totals rebuild the main window runs when it is made.
Case startupCase(const Context &cx)
{
    Case c {QStringLiteral("start-up to login"), 600, {}, {}, {}, {}};
    c.statements = accounts::accountTotalsStatements();
    const QString path = cx.path, password = cx.password;
    // Builds the whole data module and rebuilds the account totals on its connection. A failed
    // start-up is thrown as a StoreError, so no time is reported for a run that did not start.
    c.ours = [path, password](int) {
        Stopwatch sw;
        store::DataModule data(path, password);
        if (data.startupFailed())
            throw store::StoreError(data.startupErrorKind(), data.startupError());
        store::Query q(data.connection());
        accounts::rebuildAccountTotals(q);
        // `rows` is 1 only when the views were rebuilt. The hand path always reports 1, so the
        // outcomes agree only on such a start-up.
        return Timed {sw.ms(), {data.viewsRebuilt() ? 1 : 0, {}, {}}};
    };
    c.hand = [path, password](int) {
        Stopwatch sw;
        // The yardstick is the bare open, the key derivation no path avoids.
        auto db = store::Connection::open(path, password);
        return Timed {sw.ms(), {1, {}, {}}};
    };
    return c;
}

// The search over the last year, with or without a text; the text is bound. What the
// page waits for: the list's first rows and the footer's sum from the store (the rest
// of the rows come in idle time); `wholeList` times reading every row instead.
Case rangeCase(const Context &cx, bool withText, bool wholeList)
{
    // The range is the day after the same date a year ago, up to today inclusive. It covers a full
    // year without counting that date twice.
    const QDate from = cx.today.addYears(-1).addDays(1), to = cx.today;
    const QString name = withText ? QStringLiteral("search with text (a year)")
                                  : QStringLiteral("range list, no text (a year)");
    // The all-rows variants get a 1000 ms limit; the windowed ones get 100 ms.
    Case c {wholeList ? name + QStringLiteral(", all rows") : name,
            wholeList ? 1000.0 : 100.0,
            {},
            {},
            {},
            {}};
    const QString text = QStringLiteral("超市");
    const store::Statement search = withText
        ? ledger::statements::searchText(store::EntryClass::Expenditure, text, from, to)
        : ledger::statements::searchRange(store::EntryClass::Expenditure, from, to);
    c.statements = {search.text};
    // The footer's total statement is recorded only for the windowed variants, where it is part of
    // the timed work.
    if (!wholeList)
        c.statements << (withText ? ledger::statements::textTotal(store::EntryClass::Expenditure,
                                                                  text, from, to)
                                  : ledger::statements::rangeTotal(store::EntryClass::Expenditure,
                                                                   from, to))
                            .text;
    // `?1`/`?2` bound the dates. With text, `?3` is matched against the category name joined to
    // the note.
    c.handSql = {ListColumns + Entries + "WHERE "
                 + (withText ? "(c.f_name || e.s_other) LIKE ?3 AND " : "")
                 + "p.f_class = 'Z' AND e.s_date BETWEEN ?1 AND ?2"};
    auto q = makeQuery(cx.db);
    store::Connection *db = &cx.db;
    // The range's footer comes from the kept day sums: the list's text is blank.
    const QString typed = withText ? text : QString();
    c.ours = [q, search, wholeList, db, typed, from, to](int) {
        Stopwatch sw;
        if (wholeList) {
            q->setReadWindow(0);
            q->open(search);
            return Timed {sw.ms(), outcomeOf(*q, 4)};
        }
        q->setReadWindow(ListWindow);
        q->open(search);
        // The store's sum is asked for only when rows remain past the window. If the window
        // already holds every row, the total stays zero and the check below is skipped.
        const store::Money total = q->canFetchMore()
            ? ledger::statements::searchTotal(*db, store::EntryClass::Expenditure, typed, from, to)
            : store::Money();
        const double ms = sw.ms();
        // The rest of the rows (untimed), to check the footer's sum against them.
        const bool partial = q->canFetchMore();
        Outcome outcome = outcomeOf(*q, 4);
        // When the list was cut off and the store's sum differs from the sum over all rows, `rows`
        // becomes -1, so the count cannot match the hand path.
        if (partial && total != outcome.first)
            outcome.rows = -1; // shows as a difference from the hand-written result
        return Timed {ms, outcome};
    };
    // These are bound as `?1` from, `?2` to and, with text, `?3` as "%超市%". `in_place_type` picks
    // RawBind's string alternative.
    std::vector<RawBind> binds {iso(from), iso(to)};
    if (withText)
        binds.emplace_back(std::in_place_type<std::string>,
                           QString(u'%' + text + u'%').toStdString());
    const std::string sql = c.handSql[0];
    c.hand = [db, sql, binds](int) {
        Stopwatch sw;
        const auto rows = rawSelect(db, sql, binds);
        return Timed {sw.ms(), outcomeOf(rows, 4)};
    };
    return c;
}

// Times the seven-day chart. The hand SQL groups expenditure by day and keeps the seven latest
// days, summing column 0, each day's total.
Case chartCase(const Context &cx)
{
    Case c {QStringLiteral("seven-day chart"), 100, {}, {}, {}, {}};
    const store::Statement chart = ledger::statements::sevenDays(store::EntryClass::Expenditure);
    c.statements = {chart.text};
    c.handSql = {"SELECT total(e.s_jine) AS aaa, e.s_date" + Entries
                 + "WHERE p.f_class = ?1 GROUP BY e.s_date ORDER BY e.s_date DESC LIMIT 7"};
    auto q = makeQuery(cx.db);
    c.ours = [q, chart](int) {
        Stopwatch sw;
        q->open(chart);
        return Timed {sw.ms(), outcomeOf(*q, 0)};
    };
    store::Connection *db = &cx.db;
    const std::string sql = c.handSql[0];
    c.hand = [db, sql](int) {
        Stopwatch sw;
        const auto rows = rawSelect(db, sql, {std::string("Z")});
        return Timed {sw.ms(), outcomeOf(rows, 0)};
    };
    return c;
}

// This month's and last month's income and expenditure, as the desktop asks.
Case monthSumsCase(const Context &cx)
{
    Case c {QStringLiteral("dashboard month sums (4)"), 100, {}, {}, {}, {}};
    using store::EntryClass;
    // `thisMonth` is the first day of today's month; `lastMonth` is one month before it.
    const QDate thisMonth = store::figures::monthStart(cx.today),
                lastMonth = thisMonth.addMonths(-1);
    std::vector<store::Statement> sums;
    // The four statements come in the order income this month, income last month, expenditure this
    // month, expenditure last month. The hand binds below use the same order.
    for (const EntryClass entryClass : {EntryClass::Income, EntryClass::Expenditure}) {
        for (const QDate &month : {thisMonth, lastMonth})
            sums.push_back(
                store::statements::classSum(entryClass, month, store::figures::monthEnd(month)));
    }
    for (const store::Statement &sum : sums)
        c.statements << sum.text;
    // The hand SQL uses half-open ranges: from the month's start up to, but not including, the
    // next month's start.
    c.handSql = {"SELECT total(e.s_jine)" + Entries
                 + "WHERE p.f_class = ?1 AND e.s_date >= ?2 AND e.s_date < ?3"};
    const std::vector<std::vector<RawBind>> binds
        = {{std::string("S"), iso(thisMonth), iso(thisMonth.addMonths(1))},
           {std::string("S"), iso(lastMonth), iso(thisMonth)},
           {std::string("Z"), iso(thisMonth), iso(thisMonth.addMonths(1))},
           {std::string("Z"), iso(lastMonth), iso(thisMonth)}};
    // Each sum gets its own query, so all four results are still there when the outcomes are read
    // after the timer.
    std::vector<QueryPtr> queries;
    for (size_t i = 0; i < sums.size(); ++i)
        queries.push_back(makeQuery(cx.db));
    // Only the four opens are timed. Their outcomes are added afterwards with `operator+=`.
    c.ours = [queries, sums](int) {
        Stopwatch sw;
        for (size_t i = 0; i < sums.size(); ++i)
            queries[i]->open(sums[i]);
        Timed t {sw.ms(), {}};
        for (const QueryPtr &q : queries)
            t.outcome += outcomeOf(*q, 0);
        return t;
    };
    store::Connection *db = &cx.db;
    const std::string sql = c.handSql[0];
    c.hand = [db, sql, binds](int) {
        Stopwatch sw;
        std::vector<std::vector<RawRow>> results;
        for (const auto &b : binds)
            results.push_back(rawSelect(db, sql, b));
        Timed t {sw.ms(), {}};
        for (const auto &rows : results)
            t.outcome += outcomeOf(rows, 0);
        return t;
    };
    return c;
}

// Times the top five categories by total over all history. The class letter is written into the
// SQL text rather than bound. Column 1, `jine`, is summed.
Case topFiveCase(const Context &cx, bool income)
{
    const char *cls = income ? "S" : "Z";
    const store::Statement top
        = income ? reports::desktop_sql::topIncome() : reports::desktop_sql::topExpenditure();
    Case c {income ? QStringLiteral("top-5 income (all history)")
                   : QStringLiteral("top-5 expenditure (all history)"),
            500,
            {},
            {},
            {},
            {}};
    c.statements = {top.text};
    c.handSql = {"SELECT c.f_name AS xxname, total(e.s_jine) AS jine" + Entries
                 + "WHERE p.f_class = '" + cls + "' GROUP BY c.f_name ORDER BY jine DESC LIMIT 5"};
    auto q = makeQuery(cx.db);
    c.ours = [q, top](int) {
        Stopwatch sw;
        q->open(top);
        return Timed {sw.ms(), outcomeOf(*q, 1)};
    };
    store::Connection *db = &cx.db;
    const std::string sql = c.handSql[0];
    c.hand = [db, sql](int) {
        Stopwatch sw;
        const auto rows = rawSelect(db, sql);
        return Timed {sw.ms(), outcomeOf(rows, 1)};
    };
    return c;
}

} // namespace

// The ISO day text that the hand-written SQL binds against the date columns.
std::string iso(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

QString isoText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// A value `Money::fromVariant` cannot read, such as NULL, counts as zero.
store::Money moneyOf(const QVariant &value)
{
    return store::Money::fromVariant(value).value_or(store::Money());
}

// An integer is a whole amount, scaled into units by `Money::Scale`. A float goes through
// `fromDouble`. Text, NULL and any other type count as zero.
store::Money moneyOf(const RawValue &value)
{
    switch (value.type) {
    case Integer:
        return store::Money::fromUnits(value.integer * store::Money::Scale);
    case Float:
        return store::Money::fromDouble(value.real);
    default:
        return {};
    }
}

// `rows` is the query's record count. Column `first` is summed over those records, and column
// `second` too unless it is negative.
Outcome outcomeOf(const store::Query &query, int first, int second)
{
    Outcome o;
    o.rows = query.recordCount();
    for (int r = 0; r < query.recordCount(); ++r) {
        o.first += moneyOf(query.value(r, first));
        if (second >= 0)
            o.second += moneyOf(query.value(r, second));
    }
    return o;
}

// Works as the query version does, over rows already read by `rawSelect`. The column indexes must
// lie inside each row.
Outcome outcomeOf(const std::vector<RawRow> &rows, int first, int second)
{
    Outcome o;
    o.rows = qint64(rows.size());
    for (const RawRow &row : rows) {
        o.first += moneyOf(row[size_t(first)]);
        if (second >= 0)
            o.second += moneyOf(row[size_t(second)]);
    }
    return o;
}

// Adds counts and both sums, so several queries add up to one outcome.
Outcome &operator+=(Outcome &a, const Outcome &b)
{
    a.rows += b.rows;
    a.first += b.first;
    a.second += b.second;
    return a;
}

// The query is shared, so copies of a closure that captures it all use one query.
QueryPtr makeQuery(store::Connection &db, const QString &sql)
{
    auto q = std::make_shared<store::Query>(db);
    q->setSql(sql);
    return q;
}

// Sums are compared as two-decimal text, so sums that differ only below a cent count as equal.
bool sameOutcome(const Outcome &a, const Outcome &b)
{
    return a.rows == b.rows && a.first.toFixed(2) == b.first.toFixed(2)
        && a.second.toFixed(2) == b.second.toFixed(2);
}

// The fixed cases come first, in this order. The report and report-page cases are moved in after
// them.
std::vector<Case> makeCases(const Context &context)
{
    std::vector<Case> cases {openCase(context),
                             dayListCase(context),
                             rangeCase(context, true, false),
                             rangeCase(context, false, false),
                             rangeCase(context, true, true),
                             rangeCase(context, false, true),
                             chartCase(context),
                             monthSumsCase(context),
                             topFiveCase(context, false),
                             topFiveCase(context, true),
                             saveCase(context),
                             startupCase(context)};
    for (Case &c : reportCases(context))
        cases.push_back(std::move(c));
    for (Case &c : reportPageCases(context))
        cases.push_back(std::move(c));
    return cases;
}

} // namespace bench
