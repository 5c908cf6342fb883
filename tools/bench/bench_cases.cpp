#include "bench_cases.h"

#include "bench_support.h"

#include "accounts/account_totals.h"
#include "store/connection.h"
#include "store/data_module.h"
#include "store/store_error.h"
#include "store/transaction.h"

#include <QFile>

namespace bench {
namespace {

const std::string ListColumns
    = "SELECT e.id, e.s_date, c.f_name, u.sys_name, e.s_jine, a.z_name, e.s_other";

const QString ListSelect
    = QStringLiteral("select id as 编号,s_date as 时间 ,f_name as 项目,sys_name as 收付款人,"
                     "s_jine as 金额,z_name as 账户,s_other as 备注 from s_z_all where ");

Case openCase(const Context &cx)
{
    Case c {QStringLiteral("open (key derivation)"), 150, {}, {}, {}, {}};
    const QString path = cx.path, password = cx.password;
    c.ours = [path, password](int) {
        Stopwatch sw;
        auto db = store::Connection::open(path, password);
        Timed t {sw.ms(), {}};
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

// The day list moves a day back on every run, as a user paging with 昨天 does,
// so each run meets a statement text it has not seen.
Case dayListCase(const Context &cx)
{
    Case c {QStringLiteral("entry day list (one day)"), 100, {}, {}, {}, {}};
    auto dayText = [](const QDate &day) -> QString {
        return ListSelect + QStringLiteral("f_class='Z' and s_date=#") + isoText(day)
            + QStringLiteral("#");
    };
    c.statements = {dayText(cx.today)};
    c.handSql = {ListColumns + Entries + "WHERE p.f_class = ?1 AND e.s_date = ?2"};
    const QDate today = cx.today;
    auto q = makeQuery(cx.db);
    c.ours = [q, today, dayText](int run) {
        Stopwatch sw;
        q->setSql(dayText(today.addDays(-run)));
        q->open();
        return Timed {sw.ms(), outcomeOf(*q, 4)};
    };
    store::Connection *db = &cx.db;
    const std::string sql = c.handSql[0];
    c.hand = [db, sql, today](int run) {
        Stopwatch sw;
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
    const QString insert
        = QStringLiteral("insert into s_shouru (f_fenleiid, s_jine, s_userid, s_other, "
                         "s_zhanghuid, s_date) values (:fenlei, :amount, 1, :note, 1, :day)");
    auto dayText = [](const QDate &day) -> QString {
        return ListSelect + QStringLiteral("s_date=#") + isoText(day) + QStringLiteral("#");
    };
    // Past the days earlier runs on a kept file have used.
    const QDate first
        = QDate(1901, 1, 1)
              .addDays(rawSelect(&cx.db, "SELECT count(*) FROM s_shouru WHERE s_other = 'bench'")
                           .at(0)
                           .at(0)
                           .integer);
    c.statements = {insert, dayText(first)};
    c.handSql = {"INSERT INTO s_shouru (f_fenleiid, s_jine, s_userid, s_other, s_zhanghuid, "
                 "s_date) VALUES (?1, ?2, 1, ?3, 1, ?4)",
                 ListColumns + Entries + "WHERE e.s_date = ?1"};
    // A second-level category, so that the entry shows in s_z_all.
    const qint64 categoryId
        = rawSelect(&cx.db, "SELECT id FROM s_fenlei WHERE f_id <> 0 ORDER BY id LIMIT 1")
              .at(0)
              .at(0)
              .integer;
    store::Connection *db = &cx.db;
    auto q = makeQuery(cx.db);
    c.ours = [db, q, insert, dayText, first, categoryId](int run) {
        const QDate day = first.addDays(2 * run);
        Stopwatch sw;
        store::Transaction tx(*db);
        db->exec(store::Statement {insert,
                                   {{QStringLiteral("fenlei"), categoryId},
                                    {QStringLiteral("amount"), 12.34},
                                    {QStringLiteral("note"), QStringLiteral("bench")},
                                    {QStringLiteral("day"), day}}});
        tx.commit();
        q->setSql(dayText(day));
        q->open();
        return Timed {sw.ms(), outcomeOf(*q, 4)};
    };
    store::Connection *raw = &cx.db;
    const std::vector<std::string> sql = c.handSql;
    c.hand = [raw, sql, first, categoryId](int run) {
        const std::string day = iso(first.addDays(2 * run + 1));
        Stopwatch sw;
        store::Transaction tx(*raw);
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
    c.ours = [path, password](int) {
        Stopwatch sw;
        store::DataModule data(path, password);
        if (data.startupFailed())
            throw store::StoreError(data.startupErrorKind(), data.startupError());
        store::Query q(data.connection());
        accounts::rebuildAccountTotals(q);
        return Timed {sw.ms(), {data.viewsRebuilt() ? 1 : 0, {}, {}}};
    };
    c.hand = [path, password](int) {
        Stopwatch sw;
        auto db = store::Connection::open(path, password);
        return Timed {sw.ms(), {1, {}, {}}};
    };
    return c;
}

// The search over the last year, with or without a text; the text is bound.
Case rangeCase(const Context &cx, bool withText)
{
    const QDate from = cx.today.addYears(-1).addDays(1), to = cx.today;
    Case c {withText ? QStringLiteral("search with text (a year)")
                     : QStringLiteral("range list, no text (a year)"),
            100,
            {},
            {},
            {},
            {}};
    const QString range = QStringLiteral("f_class='Z' and s_date between #") + isoText(from)
        + QStringLiteral("# and #") + isoText(to) + QStringLiteral("#");
    c.statements
        = {ListSelect + (withText ? QStringLiteral("f_name+s_other like :pattern and ") : QString())
           + range};
    c.handSql = {ListColumns + Entries + "WHERE "
                 + (withText ? "(c.f_name || e.s_other) LIKE ?3 AND " : "")
                 + "p.f_class = 'Z' AND e.s_date BETWEEN ?1 AND ?2"};
    const QString pattern = QStringLiteral("%超市%");
    auto q = makeQuery(cx.db, c.statements[0]);
    if (withText)
        q->setParameter(QStringLiteral("pattern"), pattern);
    c.ours = [q](int) {
        Stopwatch sw;
        q->open();
        return Timed {sw.ms(), outcomeOf(*q, 4)};
    };
    store::Connection *db = &cx.db;
    std::vector<RawBind> binds {iso(from), iso(to)};
    if (withText)
        binds.emplace_back(std::in_place_type<std::string>, pattern.toStdString());
    const std::string sql = c.handSql[0];
    c.hand = [db, sql, binds](int) {
        Stopwatch sw;
        const auto rows = rawSelect(db, sql, binds);
        return Timed {sw.ms(), outcomeOf(rows, 4)};
    };
    return c;
}

Case chartCase(const Context &cx)
{
    Case c {QStringLiteral("seven-day chart"), 100, {}, {}, {}, {}};
    c.statements = {QStringLiteral("select top 7 sum(s_jine) as aaa ,s_date from s_z_all where "
                                   "f_class =:fenlei group by s_date order by s_date desc")};
    c.handSql = {"SELECT total(e.s_jine) AS aaa, e.s_date" + Entries
                 + "WHERE p.f_class = ?1 GROUP BY e.s_date ORDER BY e.s_date DESC LIMIT 7"};
    auto q = makeQuery(cx.db, c.statements[0]);
    q->setParameter(QStringLiteral("fenlei"), QStringLiteral("Z"));
    c.ours = [q](int) {
        Stopwatch sw;
        q->open();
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
    const int y = cx.today.year(), m = cx.today.month();
    const QString yy = QString::number(y), mm = QString::number(m);
    for (const char *cls : {"S", "Z"}) {
        const QString head
            = QStringLiteral("select sum(s_jine) as %1 from s_z_all where year(s_date)=")
                  .arg(*cls == 'S' ? QStringLiteral("收入") : QStringLiteral("支出"));
        const QString tail
            = QStringLiteral(" and f_class='") + QLatin1StringView(cls) + QStringLiteral("'");
        c.statements << head + yy + QStringLiteral(" and month(s_date)=") + mm + tail;
        if (m > 1)
            c.statements << head + yy + QStringLiteral(" and month(s_date)=") + mm
                    + QStringLiteral("-1") + tail;
        else
            c.statements << head + yy + QStringLiteral("-1  and month(s_date)=12") + tail;
    }
    const QDate thisMonth(y, m, 1), lastMonth = thisMonth.addMonths(-1);
    c.handSql = {"SELECT total(e.s_jine)" + Entries
                 + "WHERE p.f_class = ?1 AND e.s_date >= ?2 AND e.s_date < ?3"};
    const std::vector<std::vector<RawBind>> binds
        = {{std::string("S"), iso(thisMonth), iso(thisMonth.addMonths(1))},
           {std::string("S"), iso(lastMonth), iso(thisMonth)},
           {std::string("Z"), iso(thisMonth), iso(thisMonth.addMonths(1))},
           {std::string("Z"), iso(lastMonth), iso(thisMonth)}};
    std::vector<QueryPtr> queries;
    for (const QString &s : std::as_const(c.statements))
        queries.push_back(makeQuery(cx.db, s));
    c.ours = [queries](int) {
        Stopwatch sw;
        for (const QueryPtr &q : queries)
            q->open();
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

Case topFiveCase(const Context &cx, bool income)
{
    const char *cls = income ? "S" : "Z";
    Case c {income ? QStringLiteral("top-5 income (all history)")
                   : QStringLiteral("top-5 expenditure (all history)"),
            500,
            {},
            {},
            {},
            {}};
    c.statements = {
        QStringLiteral("select top 5  f_name as xxname,sum(s_jine) as jine  from s_z_all "
                       "where f_class='")
        + QLatin1StringView(cls) + QStringLiteral("' group  by f_name order by sum(s_jine) desc")};
    c.handSql = {"SELECT c.f_name AS xxname, total(e.s_jine) AS jine" + Entries
                 + "WHERE p.f_class = '" + cls + "' GROUP BY c.f_name ORDER BY jine DESC LIMIT 5"};
    auto q = makeQuery(cx.db, c.statements[0]);
    c.ours = [q](int) {
        Stopwatch sw;
        q->open();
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

std::string iso(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

QString isoText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

store::Money moneyOf(const QVariant &value)
{
    return store::Money::fromVariant(value).value_or(store::Money());
}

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

Outcome &operator+=(Outcome &a, const Outcome &b)
{
    a.rows += b.rows;
    a.first += b.first;
    a.second += b.second;
    return a;
}

QueryPtr makeQuery(store::Connection &db, const QString &sql)
{
    auto q = std::make_shared<store::Query>(db);
    q->setSql(sql);
    return q;
}

bool sameOutcome(const Outcome &a, const Outcome &b)
{
    return a.rows == b.rows && a.first.toFixed(2) == b.first.toFixed(2)
        && a.second.toFixed(2) == b.second.toFixed(2);
}

std::vector<Case> makeCases(const Context &context)
{
    std::vector<Case> cases {openCase(context),           dayListCase(context),
                             rangeCase(context, true),    rangeCase(context, false),
                             chartCase(context),          monthSumsCase(context),
                             topFiveCase(context, false), topFiveCase(context, true),
                             saveCase(context),           startupCase(context)};
    for (Case &c : reportCases(context))
        cases.push_back(std::move(c));
    for (Case &c : reportPageCases(context))
        cases.push_back(std::move(c));
    return cases;
}

} // namespace bench
