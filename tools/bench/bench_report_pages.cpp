// The journal, category and member report pages: each refresh as the page sends
// it (the statements of reports/report_statements), over a year and over the
// whole history, and the category month chart over 180 days.
#include "bench_support.h"

#include "reports/report_statements.h"
#include "store/class_letter.h"
#include "store/connection.h"

namespace bench {
namespace {

namespace sql = reports::report_sql;

// A reporting period: a name for the case label, both ends, and the time limit in milliseconds
// given to each case over it.
struct Span
{
    QString name;
    QDate from;
    QDate to;
    double limitMs;
};

// Two periods. The first is a year ending today inclusive: for a today of 2024-02-29, addYears(-1)
// gives 2023-02-28 and one day more gives 2023-03-01. It gets 150 ms. The second is everything
// since 2000-01-01, with ten times that limit.
std::vector<Span> spans(const Context &cx)
{
    return {{QStringLiteral("a year"), cx.today.addYears(-1).addDays(1), cx.today, 150},
            {QStringLiteral("all"), QDate(2000, 1, 1), cx.today, 1500}};
}

// Refill of s_ls, the summary and the details of its newest day.
Case journal(const Context &cx, const Span &span)
{
    // Only the name and limit are set here. The four empty members are filled in below.
    Case c {QStringLiteral("journal page (%1)").arg(span.name), span.limitMs, {}, {}, {}, {}};
    // The refill statements are built once and reused on every run, so their construction stays
    // outside the timed calls.
    const std::vector<store::Statement> refill
        = {sql::clearJournal(), sql::journalIncome(span.from, span.to),
           sql::journalExpenditure(span.from, span.to)};
    for (const store::Statement &s : refill)
        c.statements << s.text;
    // journalDetails is listed with an empty day, since the real day is known only once the
    // summary has run.
    c.statements << sql::journalSummary().text
                 << sql::journalDetails(store::EntryClass::Expenditure, {}).text;
    // Hand path: clear s_ls, insert per-day income into s_a and expenditure into s_b, sum per day
    // newest first, then list one day's entries of one class. Entries is a shared fragment that
    // supplies the aliases e, p, c, u and a between the select list and WHERE.
    c.handSql = {"DELETE FROM s_ls",
                 "INSERT INTO s_ls (s_date, s_a) SELECT e.s_date, total(e.s_jine)" + Entries
                     + "WHERE p.f_class = 'S' AND e.s_date BETWEEN ?1 AND ?2 GROUP BY e.s_date",
                 "INSERT INTO s_ls (s_date, s_b) SELECT e.s_date, total(e.s_jine)" + Entries
                     + "WHERE p.f_class = 'Z' AND e.s_date BETWEEN ?1 AND ?2 GROUP BY e.s_date",
                 "SELECT s_date, total(s_a), total(s_b) FROM s_ls GROUP BY s_date ORDER BY "
                 "s_date DESC",
                 "SELECT c.f_name, u.sys_name, e.s_jine, a.z_name, e.s_other" + Entries
                     + "WHERE e.s_date = ?1 AND p.f_class = ?2"};
    // The lambdas hold raw pointers to the context's connection, so that connection must outlive
    // the returned Case.
    store::Connection *db = &cx.db;
    auto summary = makeQuery(cx.db), spent = makeQuery(cx.db), earned = makeQuery(cx.db);
    // The run number passed in is ignored; every run repeats the whole refresh.
    c.ours = [=](int) {
        Stopwatch sw;
        for (const store::Statement &s : refill)
            db->exec(s);
        // The summary statement is rebuilt and opened on every run.
        summary->open(sql::journalSummary());
        // Details load only when the period has a summary row. The day is taken from the first
        // row.
        if (summary->recordCount() > 0) {
            const QString day = summary->field(0).asString();
            spent->open(sql::journalDetails(store::EntryClass::Expenditure, day));
            earned->open(sql::journalDetails(store::EntryClass::Income, day));
        }
        // The summary's columns 1 and 2 go into the outcome, and the detail queries only add to
        // its row count. Both paths are then compared on the same figures.
        Timed t {sw.ms(), outcomeOf(*summary, 1, 2)};
        t.outcome.rows += spent->recordCount() + earned->recordCount();
        return t;
    };
    const std::vector<std::string> hand = c.handSql;
    const std::string a = iso(span.from), b = iso(span.to);
    store::Connection *raw = &cx.db;
    // Each lambda gets its own copy of the SQL texts and the ISO date strings, so nothing it uses
    // depends on this function's locals.
    c.hand = [=](int) {
        Stopwatch sw;
        rawExec(raw, hand[0]);
        // a and b bind ?1 and ?2 as ISO dates. BETWEEN includes both ends.
        rawExec(raw, hand[1], {a, b});
        rawExec(raw, hand[2], {a, b});
        const auto rows = rawSelect(raw, hand[3]);
        qint64 details = 0;
        if (!rows.empty()) {
            // Expenditure ('Z') first, then income ('S'), the same order as the ours path. Only
            // the row counts are kept.
            details += qint64(rawSelect(raw, hand[4], {rows[0][0].text, std::string("Z")}).size());
            details += qint64(rawSelect(raw, hand[4], {rows[0][0].text, std::string("S")}).size());
        }
        Timed t {sw.ms(), outcomeOf(rows, 1, 2)};
        t.outcome.rows += details;
        return t;
    };
    return c;
}

// Expenditure totals per top category and the breakdown of the first, within its class.
Case categoryTotals(const Context &cx, const Span &span)
{
    // Same shape as journal: name and limit now, the rest filled below.
    Case c {QStringLiteral("category page (%1)").arg(span.name), span.limitMs, {}, {}, {}, {}};
    c.statements
        = {sql::categoryTotals(span.from, span.to, store::EntryClass::Expenditure).text,
           sql::categoryBreakdown(span.from, span.to, {}, store::EntryClass::Expenditure).text};
    // The top query groups by top-category name. The breakdown narrows to one name, bound as ?3,
    // and stays within class 'Z'.
    c.handSql = {"SELECT p.f_name, total(e.s_jine)" + EntriesByCategory
                     + "WHERE e.s_date BETWEEN ?1 AND ?2 AND p.f_class = 'Z' GROUP BY p.f_name",
                 "SELECT c.f_name, total(e.s_jine)" + EntriesByCategory
                     + "WHERE e.s_date BETWEEN ?1 AND ?2 AND p.f_name = ?3 AND p.f_class = 'Z' "
                       "GROUP BY c.f_name"};
    auto top = makeQuery(cx.db), sub = makeQuery(cx.db);
    // The span is copied because the caller passes an element of the vector built in
    // reportPageCases. That vector is gone once the loop ends, while the lambda lives on.
    const Span s = span;
    c.ours = [=](int) {
        Stopwatch sw;
        top->open(sql::categoryTotals(s.from, s.to, store::EntryClass::Expenditure));
        // The breakdown follows the first row of the top totals, as opening a result on the page
        // does.
        if (top->recordCount() > 0)
            sub->open(sql::categoryBreakdown(s.from, s.to, top->field(0).asString(),
                                             store::EntryClass::Expenditure));
        Timed t {sw.ms(), outcomeOf(*top, 1)};
        const Outcome parts = outcomeOf(*sub, 1);
        t.outcome.rows += parts.rows;
        // second carries the breakdown's amount total instead of a second column of the top query.
        // The comparison then covers both statements.
        t.outcome.second = parts.first;
        return t;
    };
    const std::vector<std::string> hand = c.handSql;
    const std::string a = iso(span.from), b = iso(span.to);
    store::Connection *raw = &cx.db;
    c.hand = [=](int) {
        Stopwatch sw;
        const auto totals = rawSelect(raw, hand[0], {a, b});
        std::vector<RawRow> parts;
        if (!totals.empty())
            parts = rawSelect(raw, hand[1], {a, b, totals[0][0].text});
        Timed t {sw.ms(), outcomeOf(totals, 1)};
        const Outcome p = outcomeOf(parts, 1);
        t.outcome.rows += p.rows;
        t.outcome.second = p.first;
        return t;
    };
    return c;
}

// The month chart of one expenditure top category over the last 180 days.
Case monthChart(const Context &cx)
{
    // 180 days back from today. Both ends are included, so the span covers 181 days.
    const QDate from = cx.today.addDays(-180), to = cx.today;
    // A fixed top category. If the data has no expenditure category of this name, both paths
    // return no rows.
    const QString top = QStringLiteral("食品酒水");
    // This chart case allows 50 ms.
    Case c {QStringLiteral("category page chart (180 d)"), 50, {}, {}, {}, {}};
    const store::Statement statement
        = sql::monthlyOfTop(top, store::EntryClass::Expenditure, from, to);
    c.statements = {statement.text};
    // substr(s_date, 1, 7) cuts an ISO date to year and month, for example '2024-02-29' to
    // '2024-02', so rows group by month.
    c.handSql = {"SELECT substr(e.s_date, 1, 7) AS m, total(e.s_jine)" + EntriesByCategory
                 + "WHERE p.f_name = ?1 AND p.f_class = 'Z' AND e.s_date BETWEEN ?2 AND ?3 "
                   "GROUP BY m"};
    auto q = makeQuery(cx.db);
    c.ours = [=](int) {
        Stopwatch sw;
        q->open(statement);
        return Timed {sw.ms(), outcomeOf(*q, 1)};
    };
    const std::string hand = c.handSql[0];
    // ?1 is the category name, and ?2 and ?3 are the date range.
    const std::vector<RawBind> binds {top.toStdString(), iso(from), iso(to)};
    store::Connection *raw = &cx.db;
    c.hand = [=](int) {
        Stopwatch sw;
        const auto rows = rawSelect(raw, hand, binds);
        return Timed {sw.ms(), outcomeOf(rows, 1)};
    };
    return c;
}

// Refill of s_renls and the table of every member; the chart tab reads the same
// scratch table with one more grouped select.
Case members(const Context &cx, const Span &span)
{
    // Same shape as the other cases: name and limit now, the rest filled below.
    Case c {QStringLiteral("member page (%1)").arg(span.name), span.limitMs, {}, {}, {}, {}};
    const std::vector<store::Statement> refill
        = {sql::clearMembers(), sql::memberIncome(span.from, span.to),
           sql::memberExpenditure(span.from, span.to)};
    for (const store::Statement &s : refill)
        c.statements << s.text;
    c.statements << sql::memberTable().text << sql::memberChart().text;
    // One select serves both inserts. ?3 picks the class: 'S' for the s_s insert, 'Z' for the s_z
    // insert. It starts with a space because it is appended directly after the INSERT column list.
    const std::string select = " SELECT substr(e.s_date, 1, 7), u.sys_name, total(e.s_jine)"
        + Entries + "WHERE p.f_class = ?3 AND e.s_date BETWEEN ?1 AND ?2 "
        + "GROUP BY substr(e.s_date, 1, 7), u.sys_name";
    c.handSql = {"DELETE FROM s_renls", "INSERT INTO s_renls (sdate, sname, s_s)" + select,
                 "INSERT INTO s_renls (sdate, sname, s_z)" + select,
                 "SELECT sname, sdate, total(s_s), total(s_z) FROM s_renls GROUP BY sname, sdate",
                 "SELECT sdate, total(s_s), total(s_z) FROM s_renls GROUP BY sdate"};
    store::Connection *db = &cx.db;
    auto table = makeQuery(cx.db), chart = makeQuery(cx.db);
    c.ours = [=](int) {
        Stopwatch sw;
        // The refill runs before both reads, so the table and the chart read the same fresh
        // s_renls.
        for (const store::Statement &s : refill)
            db->exec(s);
        table->open(sql::memberTable());
        chart->open(sql::memberChart());
        // Columns 2 and 3 of the table are the income and expenditure totals. The chart only adds
        // its row count.
        Timed t {sw.ms(), outcomeOf(*table, 2, 3)};
        t.outcome.rows += chart->recordCount();
        return t;
    };
    const std::vector<std::string> hand = c.handSql;
    const std::string a = iso(span.from), b = iso(span.to);
    store::Connection *raw = &cx.db;
    c.hand = [=](int) {
        Stopwatch sw;
        rawExec(raw, hand[0]);
        // Income with 'S' into s_s, then expenditure with 'Z' into s_z, on the same span.
        rawExec(raw, hand[1], {a, b, std::string("S")});
        rawExec(raw, hand[2], {a, b, std::string("Z")});
        const auto rows = rawSelect(raw, hand[3]);
        const auto months = rawSelect(raw, hand[4]);
        Timed t {sw.ms(), outcomeOf(rows, 2, 3)};
        t.outcome.rows += qint64(months.size());
        return t;
    };
    return c;
}

} // namespace

// Three cases per span over two spans, then the month chart: seven cases in that order.
std::vector<Case> reportPageCases(const Context &context)
{
    std::vector<Case> cases;
    for (const Span &span : spans(context)) {
        cases.push_back(journal(context, span));
        cases.push_back(categoryTotals(context, span));
        cases.push_back(members(context, span));
    }
    cases.push_back(monthChart(context));
    return cases;
}

} // namespace bench
