// The report pages' refills and aggregates, the budget comparison and the
// account totals rebuild, each statement built as its page builds it.
#include "bench_support.h"

#include "accounts/account_totals.h"
#include "reports/report_statements.h"
#include "store/class_letter.h"
#include "store/connection.h"
#include "store/statements.h"
#include "store/transaction.h"

#include <array>
#include <map>

namespace bench {
namespace {

namespace report_sql = reports::report_sql;
using store::EntryClass;

// Queries prepared once with the statements, as a page keeps its datasets.
std::vector<QueryPtr> prepared(store::Connection &db, const std::vector<store::Statement> &all)
{
    // One query per statement, in the same order, so callers index the result the way they index
    // the statement list.
    std::vector<QueryPtr> queries;
    for (const store::Statement &s : all) {
        queries.push_back(makeQuery(db));
        // Preparing here keeps parse and planning time out of the timed calls.
        queries.back()->prepare(s);
    }
    return queries;
}

// Daily journal over the last year: empty s_ls, refill it with both classes,
// read the day summary back and load the newest day's details.
Case journalCase(const Context &cx)
{
    // A year ending today, both ends included. For a today of 2024-05-10 this is 2023-05-11 to
    // 2024-05-10, which is 366 days because 29 February falls inside.
    const QDate from = cx.today.addYears(-1).addDays(1), to = cx.today;
    // This case allows 100 ms.
    Case c {QStringLiteral("journal refill (a year)"), 100, {}, {}, {}, {}};
    // Positions in this list are the q indexes used below: 0 clear, 1 and 2 refill, 3 summary, 4
    // expenditure details, 5 income details.
    const std::vector<store::Statement> statements
        = {report_sql::clearJournal(),
           report_sql::journalIncome(from, to),
           report_sql::journalExpenditure(from, to),
           report_sql::journalSummary(),
           report_sql::journalDetails(EntryClass::Expenditure, {}),
           report_sql::journalDetails(EntryClass::Income, {})};
    for (const store::Statement &s : statements)
        c.statements << s.text;
    c.handSql = {"DELETE FROM s_ls",
                 "INSERT INTO s_ls (s_date, s_a) SELECT e.s_date, total(e.s_jine)" + Entries
                     + "WHERE p.f_class = 'S' AND e.s_date BETWEEN ?1 AND ?2 GROUP BY e.s_date",
                 "INSERT INTO s_ls (s_date, s_b) SELECT e.s_date, total(e.s_jine)" + Entries
                     + "WHERE p.f_class = 'Z' AND e.s_date BETWEEN ?1 AND ?2 GROUP BY e.s_date",
                 "SELECT s_date AS x_d, total(s_a) AS a, total(s_b) AS b FROM s_ls GROUP BY s_date "
                 "ORDER BY s_date DESC",
                 "SELECT c.f_name, u.sys_name, e.s_jine, a.z_name, e.s_other" + Entries
                     + "WHERE e.s_date = ?1 AND p.f_class = ?2"};

    const std::vector<QueryPtr> q = prepared(cx.db, statements);
    c.ours = [q](int) {
        Stopwatch sw;
        // execSql runs the three statements that change s_ls. open is used for the ones that
        // return rows.
        q[0]->execSql();
        q[1]->execSql();
        q[2]->execSql();
        q[3]->open();
        // Details load only if the period has a summary row.
        if (q[3]->recordCount() > 0) {
            const QString day = q[3]->field(0).asString();
            for (int d : {4, 5}) {
                // Both detail queries were prepared with an empty day. The day from the first
                // summary row is bound to their parameter named s_date before opening.
                q[d]->setParameter(QStringLiteral("s_date"), day);
                q[d]->open();
            }
        }
        // Summary columns 1 and 2 go into the outcome. The detail queries only add to its row
        // count.
        Timed t {sw.ms(), outcomeOf(*q[3], 1, 2)};
        t.outcome.rows += q[4]->recordCount() + q[5]->recordCount();
        return t;
    };
    store::Connection *db = &cx.db;
    const std::vector<std::string> sql = c.handSql;
    const std::string a = iso(from), b = iso(to);
    // Hand path: the same five steps written as plain SQL, with dates bound as ISO text.
    c.hand = [db, sql, a, b](int) {
        Stopwatch sw;
        rawExec(db, sql[0]);
        rawExec(db, sql[1], {a, b});
        rawExec(db, sql[2], {a, b});
        const auto summary = rawSelect(db, sql[3]);
        std::vector<RawRow> expenditure, income;
        if (!summary.empty()) {
            // The day of the first summary row binds ?1, and the class letter binds ?2.
            expenditure = rawSelect(db, sql[4], {summary[0][0].text, std::string("Z")});
            income = rawSelect(db, sql[4], {summary[0][0].text, std::string("S")});
        }
        Timed t {sw.ms(), outcomeOf(summary, 1, 2)};
        t.outcome.rows += qint64(expenditure.size() + income.size());
        return t;
    };
    return c;
}

// Member report from 1 January to today: refill s_renls, read the table and the
// chart series back.
Case memberCase(const Context &cx)
{
    // From 1 January of this year to today: for a today of 2024-02-29 that is 2024-01-01 to
    // 2024-02-29. On 1 January the span is a single day.
    const QDate from(cx.today.year(), 1, 1), to = cx.today;
    Case c {QStringLiteral("member refill (this year)"), 100, {}, {}, {}, {}};
    const std::vector<store::Statement> statements
        = {report_sql::clearMembers(), report_sql::memberIncome(from, to),
           report_sql::memberExpenditure(from, to), report_sql::memberTable(),
           report_sql::memberChart()};
    for (const store::Statement &s : statements)
        c.statements << s.text;
    // One select text serves both inserts, with ?3 choosing the class, as in the page benchmark.
    const std::string refill = " SELECT substr(e.s_date, 1, 7), u.sys_name, total(e.s_jine)"
        + Entries + "WHERE p.f_class = ?3 AND e.s_date BETWEEN ?1 AND ?2 "
        + "GROUP BY substr(e.s_date, 1, 7), u.sys_name";
    c.handSql = {"DELETE FROM s_renls", "INSERT INTO s_renls (sdate, sname, s_s)" + refill,
                 "INSERT INTO s_renls (sdate, sname, s_z)" + refill,
                 "SELECT sname, sdate, total(s_s), total(s_z) FROM s_renls GROUP BY sname, sdate",
                 "SELECT sdate, total(s_s), total(s_z) FROM s_renls GROUP BY sdate"};

    const std::vector<QueryPtr> q = prepared(cx.db, statements);
    c.ours = [q](int) {
        Stopwatch sw;
        // Clearing comes first; without it the inserts would add to rows left by the previous run.
        q[0]->execSql();
        q[1]->execSql();
        q[2]->execSql();
        q[3]->open();
        // The table and chart both read the s_renls just refilled.
        q[4]->open();
        Timed t {sw.ms(), outcomeOf(*q[3], 2, 3)};
        t.outcome.rows += q[4]->recordCount();
        return t;
    };
    store::Connection *db = &cx.db;
    const std::vector<std::string> sql = c.handSql;
    const std::string a = iso(from), b = iso(to);
    c.hand = [db, sql, a, b](int) {
        Stopwatch sw;
        rawExec(db, sql[0]);
        rawExec(db, sql[1], {a, b, std::string("S")});
        rawExec(db, sql[2], {a, b, std::string("Z")});
        const auto table = rawSelect(db, sql[3]);
        const auto chart = rawSelect(db, sql[4]);
        Timed t {sw.ms(), outcomeOf(table, 2, 3)};
        t.outcome.rows += qint64(chart.size());
        return t;
    };
    return c;
}

// Category report over the last year: totals per top category, then the
// breakdown of the first one, as opening the result does.
Case categoryTotalsCase(const Context &cx)
{
    const QDate from = cx.today.addYears(-1).addDays(1), to = cx.today;
    Case c {QStringLiteral("category totals (a year)"), 100, {}, {}, {}, {}};
    // Only the top-level statement is prepared ahead. The breakdown needs the first top category's
    // name, so it is built inside the timed call.
    const store::Statement byTop = report_sql::categoryTotals(from, to, EntryClass::Expenditure);
    c.statements
        = {byTop.text, report_sql::categoryBreakdown(from, to, {}, EntryClass::Expenditure).text};
    // The breakdown keeps to the class of its top category, as the page's does.
    c.handSql = {"SELECT p.f_name, total(e.s_jine)" + EntriesByCategory
                     + "WHERE e.s_date BETWEEN ?1 AND ?2 AND p.f_class = ?3 GROUP BY p.f_name",
                 "SELECT c.f_name, total(e.s_jine)" + EntriesByCategory
                     + "WHERE e.s_date BETWEEN ?1 AND ?2 AND p.f_name = ?3 AND p.f_class = ?4 "
                       "GROUP BY c.f_name"};
    auto top = makeQuery(cx.db), sub = makeQuery(cx.db);
    top->prepare(byTop);
    // The dates are captured by value because the breakdown is rebuilt from them on every run.
    c.ours = [top, sub, from, to](int) {
        Stopwatch sw;
        top->open();
        if (top->recordCount() > 0)
            sub->open(report_sql::categoryBreakdown(from, to, top->field(0).asString(),
                                                    EntryClass::Expenditure));
        Timed t {sw.ms(), outcomeOf(*top, 1)};
        const Outcome breakdown = outcomeOf(*sub, 1);
        t.outcome.rows += breakdown.rows;
        t.outcome.second = breakdown.first;
        return t;
    };
    store::Connection *db = &cx.db;
    const std::vector<std::string> sql = c.handSql;
    const std::string a = iso(from), b = iso(to);
    c.hand = [db, sql, a, b](int) {
        Stopwatch sw;
        // Here the class is bound as ?3 instead of written into the text.
        const auto totals = rawSelect(db, sql[0], {a, b, std::string("Z")});
        std::vector<RawRow> breakdown;
        if (!totals.empty())
            breakdown = rawSelect(db, sql[1], {a, b, totals[0][0].text, std::string("Z")});
        Timed t {sw.ms(), outcomeOf(totals, 1)};
        const Outcome parts = outcomeOf(breakdown, 1);
        t.outcome.rows += parts.rows;
        t.outcome.second = parts.first;
        return t;
    };
    return c;
}

// The monthly chart of one expenditure top category over the last 180 days; the
// category name is bound rather than pasted into the text.
Case monthChartCase(const Context &cx)
{
    const QDate from = cx.today.addDays(-180), to = cx.today;
    const QString category = QStringLiteral("食品酒水");
    // This case allows 100 ms.
    Case c {QStringLiteral("category month chart (180 d)"), 100, {}, {}, {}, {}};
    const store::Statement chart
        = report_sql::monthlyOfTop(category, EntryClass::Expenditure, from, to);
    c.statements = {chart.text};
    // ?1 is the category name, and ?2 and ?3 are the date range.
    c.handSql
        = {"SELECT substr(e.s_date, 1, 7) AS aadate, total(e.s_jine) AS YYY" + EntriesByCategory
           + "WHERE p.f_name = ?1 AND p.f_class = 'Z' AND e.s_date BETWEEN ?2 AND ?3 "
             "GROUP BY aadate"};
    auto q = makeQuery(cx.db);
    // The whole chart statement is prepared once, since none of its inputs change between runs.
    q->prepare(chart);
    c.ours = [q](int) {
        Stopwatch sw;
        q->open();
        return Timed {sw.ms(), outcomeOf(*q, 1)};
    };
    store::Connection *db = &cx.db;
    const std::string sql = c.handSql[0];
    // The name goes in as UTF-8 text through toStdString.
    const std::vector<RawBind> binds {category.toStdString(), iso(from), iso(to)};
    c.hand = [db, sql, binds](int) {
        Stopwatch sw;
        const auto rows = rawSelect(db, sql, binds);
        return Timed {sw.ms(), outcomeOf(rows, 1)};
    };
    return c;
}

// Budget comparison for the current calendar month, timed against a hand-written join.
Case budgetCase(const Context &cx)
{
    // The first day of the month containing today.
    const QDate month(cx.today.year(), cx.today.month(), 1);
    Case c {QStringLiteral("budget comparison (a month)"), 100, {}, {}, {}, {}};
    const store::Statement comparison
        = store::statements::budgetComparison(month.year(), month.month());
    c.statements = {comparison.text};
    // The inner select sums this month's expenditure per top category. The inner join keeps only
    // categories that have both spending and a row in s_yushuan.
    c.handSql = {"SELECT t.f_name, t.xxmoney, y.y_money, y.y_x FROM s_yushuan y JOIN (SELECT p.id "
                 "AS xid, p.f_name, total(e.s_jine) AS xxmoney"
                 + EntriesByCategory
                 + "WHERE p.f_class = 'Z' AND e.s_date >= ?1 AND e.s_date < ?2 "
                   "GROUP BY p.id, p.f_name) t ON y.f_id = t.xid"};
    auto q = makeQuery(cx.db);
    q->prepare(comparison);
    c.ours = [q](int) {
        Stopwatch sw;
        q->open();
        // Columns 1 and 2 are the spent amount and the budget amount.
        return Timed {sw.ms(), outcomeOf(*q, 1, 2)};
    };
    store::Connection *db = &cx.db;
    const std::string sql = c.handSql[0];
    // A half-open month. For February 2024, '2024-02-01' <= s_date < '2024-03-01', so 29 February
    // counts. In December, addMonths(1) gives 1 January of the next year.
    const std::vector<RawBind> binds {iso(month), iso(month.addMonths(1))};
    c.hand = [db, sql, binds](int) {
        Stopwatch sw;
        const auto rows = rawSelect(db, sql, binds);
        return Timed {sw.ms(), outcomeOf(rows, 1, 2)};
    };
    return c;
}

// Both paths leave their result in z_zhanghu; it is read the same way for both.
Outcome accountTotals(store::Connection *db)
{
    // rows counts accounts, first sums their balances, and second sums all six total columns over
    // every account.
    Outcome o;
    for (const RawRow &row : rawSelect(db,
                                       "SELECT z_yue, z_shouru, z_zhichu, z_jieru, z_jiechu, "
                                       "z_zhuanru, z_zhuanchu FROM z_zhanghu")) {
        ++o.rows;
        o.first += moneyOf(row[0]);
        for (size_t i = 1; i < row.size(); ++i)
            o.second += moneyOf(row[i]);
    }
    return o;
}

// The routine as the main window runs it, against one pass per source grouped by
// account and class, written back in one transaction.
Case rebuildCase(const Context &cx)
{
    Case c {QStringLiteral("RebuildAccountTotals"), 1000, {}, {}, {}, {}};
    c.statements = accounts::accountTotalsStatements();
    // The UPDATE reuses ?1 to ?6 in its z_yue formula, so the balance comes from the very values
    // written to the six columns.
    c.handSql = {"SELECT e.s_zhanghuid, p.f_class, total(e.s_jine)" + Entries
                     + "GROUP BY e.s_zhanghuid, p.f_class",
                 "SELECT z_id, j_class, total(j_yuMoney) FROM s_jie GROUP BY z_id, j_class",
                 "SELECT zh2, total(zXmoney) FROM s_zhanghistory GROUP BY zh2",
                 "SELECT zh1, total(zXmoney) FROM s_zhanghistory GROUP BY zh1",
                 "UPDATE z_zhanghu SET z_shouru = ?1, z_zhichu = ?2, z_jieru = ?3, z_jiechu = ?4, "
                 "z_zhuanru = ?5, z_zhuanchu = ?6, "
                 "z_yue = z_qcje + ?1 + ?3 + ?5 - ?2 - ?4 - ?6 WHERE id = ?7"};
    auto q = makeQuery(cx.db);
    store::Connection *db = &cx.db;
    c.ours = [q, db](int) {
        Stopwatch sw;
        // The rebuild runs through the query handle created above, and its effect is read back
        // from z_zhanghu.
        accounts::rebuildAccountTotals(*q);
        return Timed {sw.ms(), accountTotals(db)};
    };
    const std::vector<std::string> sql = c.handSql;
    c.hand = [db, sql](int) {
        Stopwatch sw;
        // Indexes into each account's six sums, in the order the UPDATE binds them.
        enum { In, Out, Borrowed, Lent, TransIn, TransOut };
        // operator[] value-initialises a new array to zeros. An account with no rows in a source
        // therefore gets 0 for it.
        std::map<qint64, std::array<double, 6>> sums;
        // All reads and writes run in one transaction. Commit is reached only when every step has
        // succeeded.
        store::Transaction transaction(*db);
        {
            for (const RawRow &r : rawSelect(db, sql[0]))
                sums[r[0].integer][r[1].text == "S" ? In : Out] += r[2].real;
            for (const RawRow &r : rawSelect(db, sql[1]))
                sums[r[0].integer][r[1].text == "S" ? Borrowed : Lent] += r[2].real;
            // Rows where the account is zh2 feed TransIn, and rows where it is zh1 feed TransOut.
            for (const RawRow &r : rawSelect(db, sql[2]))
                sums[r[0].integer][TransIn] += r[1].real;
            for (const RawRow &r : rawSelect(db, sql[3]))
                sums[r[0].integer][TransOut] += r[1].real;
            RawStatement update(db, sql[4]);
            // Every account is updated, including those with no source rows. They get zeros, so
            // earlier totals are overwritten.
            for (const RawRow &account : rawSelect(db, "SELECT id FROM z_zhanghu")) {
                // A copy is taken so a missing account gets a zero array from operator[].
                const std::array<double, 6> s = sums[account[0].integer];
                // Reset before rebinding, so the one prepared UPDATE can be stepped once per
                // account.
                update.reset();
                // The bind order follows ?1 to ?7, with the account id last for the WHERE.
                update.bindAll({s[In], s[Out], s[Borrowed], s[Lent], s[TransIn], s[TransOut],
                                account[0].integer});
                update.step();
            }
        }
        transaction.commit();
        // Read after the commit, through the same reader the ours path uses.
        return Timed {sw.ms(), accountTotals(db)};
    };
    return c;
}

} // namespace

// Six cases, each with one fixed limit, in the order they are pushed.
std::vector<Case> reportCases(const Context &context)
{
    std::vector<Case> cases;
    cases.push_back(journalCase(context));
    cases.push_back(memberCase(context));
    cases.push_back(categoryTotalsCase(context));
    cases.push_back(monthChartCase(context));
    cases.push_back(budgetCase(context));
    cases.push_back(rebuildCase(context));
    return cases;
}

} // namespace bench
