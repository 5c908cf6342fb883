#include "report_statements.h"

#include "store/kept_sums.h"

namespace reports::report_sql {

using namespace Qt::StringLiterals;

namespace {

QString day(const QDate &d)
{
    return d.toString(u"yyyy-MM-dd"_s);
}

store::Params range(const char *first, const char *second, const QDate &from, const QDate &to)
{
    return {{QString::fromLatin1(first), day(from)}, {QString::fromLatin1(second), day(to)}};
}

// The day sums of a class from the kept sums per day and class, instead of every
// entry of the range. Like every tuned form here, plain SQL that either engine runs.
QString journalNative(const char *column, QChar classLetter, const char *from, const char *to)
{
    return u"INSERT INTO s_ls (s_date, %1) SELECT k.d, %5 FROM k_day_class AS k WHERE k.cls = "
           u"'%4' AND k.d BETWEEN :%2 AND :%3"_s.arg(
               QString::fromLatin1(column), QString::fromLatin1(from), QString::fromLatin1(to),
               QString(classLetter), store::kept::amountOf(u"k"_s));
}

// A range :from to :to (day texts) read as whole months from kept month sums and as
// entries only at its ends. Its whole months are those after the month of :from (and
// that month too when :from is its first day) and before the month of :to; the
// entries of the month that holds :to are read one by one, as are those from :from to
// the end of its month when :from is not a first day ("-32" sorts after every day of
// a month and before the next month).
struct Range
{
    QString wholeMonths; // the condition on a month column `m` of a kept table
    QString entries;     // the condition on e.s_date of the entries at the ends
    QString tail;        // the same for the month of :to
};

// Where `perCategory`, the months' upper bound compares substr(k.m, 1, 7), the same
// text (a month is seven characters) that no index bounds: the server then plans a
// kept table's rows of each category from its category-and-month index, in place of
// every category's months of the range joined to the few it wants. The file still
// reads its month index from the lower bound.
// The kept months' bounds are subqueries, worked out once per run: a plan the server
// keeps for any values would otherwise cut the texts again at every kept row.
Range splitRange(const char *from, const char *to, bool perCategory = false)
{
    const QString f = u":"_s + QString::fromLatin1(from), t = u":"_s + QString::fromLatin1(to);
    const QString month = perCategory ? u"substr(k.m, 1, 7)"_s : u"k.m"_s;
    const QString firstDay = u"substr(%1, 9, 2) = '01'"_s.arg(f);
    const QString sameMonth = u"substr(%1, 1, 7) = substr(%2, 1, 7)"_s.arg(f, t);
    return {u"k.m >= (SELECT substr(%1, 1, 7)) AND %4 < (SELECT substr(%2, 1, 7)) AND (k.m > "
            u"(SELECT substr(%1, 1, 7)) OR (SELECT %3))"_s.arg(f, t, firstDay, month),
            u"e.s_date >= %1 AND e.s_date < substr(%1, 1, 7) || '-32' AND e.s_date <= %2 AND "
            u"NOT %3"_s.arg(f, t, firstDay),
            u"e.s_date >= substr(%2, 1, 7) || '-01' AND e.s_date <= %2 AND e.s_date >= %1 AND "
            u"(%3 OR NOT %4)"_s.arg(f, t, firstDay, sameMonth)};
}

// Rows (category, amount) of the range :t1 to :t2 of the categories `categories`
// picks: the kept months whole inside it, one row per category, and the entries of its
// ends.
QString categoryRows(const QString &categories)
{
    const Range r = splitRange("t1", "t2", true);
    const QString ends
        = u"SELECT e.f_fenleiid, e.s_jine FROM s_shouru AS e WHERE e.f_fenleiid IN (%1) AND "_s.arg(
            categories);
    return u"SELECT k.cat AS cat, %1 AS x FROM k_month_category AS k WHERE k.cat IN (%2) AND %3 "
           u"GROUP BY k.cat UNION ALL %4%5 UNION ALL %4%6"_s.arg(
               store::kept::totalOf(u"k"_s), categories, r.wholeMonths, ends, r.entries, r.tail);
}

// Sums per category of the categories `where` picks, grouped by `name` (p.f_name or
// c.f_name) as v_flbb joins them. One of two forms runs, chosen once per run by the
// size of the book: for a large book the kept months (each category's from the kept
// index in month order) summed per category before the joins, so that these run once
// per category; for a small one the range's entries read through the category-and-date
// index, as the plain statement does. The other form's condition is false before it
// reads a row.
QString categorySums(const QString &name, const QString &where)
{
    const QString large
        = u"coalesce((SELECT max(id) FROM s_shouru), 0) >= %1"_s.arg(KeptCategorySumsFrom);
    // Kept rows are read by category: a small book lists none.
    const QString categories = u"SELECT c.id FROM s_fenlei AS c JOIN s_fenlei AS p ON p.id = "
                               u"c.f_id WHERE %1 AND %2"_s.arg(large, where);
    const QString kept
        = u"SELECT %1 AS 项目, sum(g.x) AS 金额 FROM (SELECT r.cat AS cat, sum(r.x) AS x FROM "
          u"(%2) AS r GROUP BY r.cat) AS g JOIN s_fenlei AS c ON c.id = g.cat JOIN s_fenlei AS "
          u"p ON p.id = c.f_id WHERE %3 GROUP BY %1"_s.arg(name, categoryRows(categories), where);
    const QString entries
        = u"SELECT %1, sum(e.s_jine) FROM s_shouru AS e JOIN s_fenlei AS c ON c.id = "
          u"e.f_fenleiid JOIN s_fenlei AS p ON p.id = c.f_id WHERE NOT %2 AND %3 AND e.s_date "
          u"BETWEEN :t1 AND :t2 GROUP BY %1"_s.arg(name, large, where);
    // Neither form's best plan depends on the range (kept months and two ends; a small
    // book's entries through the date index): the server plans it once instead of at
    // each run, which cost more than the run, and the size test stays a one-time filter.
    return u"/* plan once */ %1 UNION ALL %2 ORDER BY 1"_s.arg(kept, entries);
}

// The month and member sums of a class: the kept sums per month, member and class of
// the whole months and the entries of the range's ends, as the entry view joins them.
// Partial sums add up exactly: the sum is the store's exact one.
QString membersNative(const char *column, QChar classLetter, const char *from, const char *to)
{
    const Range r = splitRange(from, to);
    const QString ends = u"SELECT substr(e.s_date, 1, 7), e.s_userid, e.s_jine FROM s_shouru AS "
                         u"e JOIN s_fenlei AS c ON c.id = e.f_fenleiid JOIN s_fenlei AS p ON p.id "
                         u"= c.f_id WHERE p.f_class = '%1' AND e.s_zhanghuid IN (SELECT id FROM "
                         u"z_zhanghu) AND "_s.arg(QString(classLetter));
    return u"INSERT INTO s_renls (sdate, sname, %1) SELECT g.m, u.sys_name, sum(g.x) FROM "
           u"(SELECT k.m AS m, k.uid AS uid, %2 AS x FROM k_month_member AS k WHERE k.cls = "
           u"'%3' AND %4 UNION ALL %5%6 UNION ALL %5%7) AS g JOIN s_user AS u ON u.id = g.uid "
           u"GROUP BY g.m, u.sys_name"_s.arg(QString::fromLatin1(column),
                                             store::kept::amountOf(u"k"_s), QString(classLetter),
                                             r.wholeMonths, ends, r.entries, r.tail);
}

// The sums per top category of a class (bound as :sorz), and per second-level category
// of one top category (:dfl) of the class.
QString categoryTotalsNative()
{
    return categorySums(u"p.f_name"_s, u"p.f_class = :sorz"_s);
}

QString categoryBreakdownNative()
{
    return categorySums(u"c.f_name"_s, u"p.f_name = :dfl AND p.f_class = :sorz"_s);
}

// The month sums of the range :t1 to :t2 of the entries that `where` picks from the
// entry view with both category levels. The plain statement's query, marked for the
// server to plan once: the best plan reads the category's entries through the
// category-and-date index whatever the range, and planning the view's joins at each
// run cost more than the run.
QString monthlySums(const QString &where)
{
    return u"/* plan once */ SELECT substr(s_date, 1, 7) AS aadate, sum(s_jine) AS YYY FROM "
           u"v_flbb WHERE %1 AND f_class = :cls AND s_date BETWEEN :t1 AND :t2 GROUP BY "
           u"substr(s_date, 1, 7) ORDER BY 1"_s.arg(where);
}

} // namespace

// -- daily journal ---------------------------------------------------------------------

store::Statement clearJournal()
{
    return {u"delete from s_ls"_s, {}};
}

store::Statement journalIncome(const QDate &from, const QDate &to)
{
    return {u"INSERT INTO s_ls (s_date,s_a) SELECT s_date, sum(s_z_all.s_jine) AS a FROM s_z_all "
            u"WHERE f_class='S' and s_date between :s1 and :s2 GROUP BY s_date;"_s,
            range("s1", "s2", from, to), journalNative("s_a", u'S', "s1", "s2")};
}

store::Statement journalExpenditure(const QDate &from, const QDate &to)
{
    return {u"INSERT INTO s_ls (s_date,s_b) SELECT s_date, sum(s_z_all.s_jine) AS a FROM s_z_all "
            u"WHERE f_class='Z' and s_date between :s3 and :s4 GROUP BY s_date;"_s,
            range("s3", "s4", from, to), journalNative("s_b", u'Z', "s3", "s4")};
}

store::Statement journalSummary()
{
    return {u"select s_date as x_d,sum(s_a) as a ,sum(s_b) as b from s_ls group by s_date order "
            u"by s_date desc"_s,
            {}};
}

store::Statement journalDetails(store::EntryClass entryClass, const QString &dayText)
{
    // The class picks one of two texts; only the day is a value.
    const QString text = entryClass == store::EntryClass::Income
        ? u"select f_name as 项目,sys_name as 收付款人,s_jine as 金额,z_name as 账户,s_other as "
          u"备注 from s_z_all where s_date=:s_date and f_class='S'"_s
        : u"select f_name as 项目,sys_name as 收付款人,s_jine as 金额,z_name as 账户,s_other as "
          u"备注 from s_z_all where s_date=:s_date and f_class='Z'"_s;
    return {text, {{u"s_date"_s, dayText}}};
}

// -- category report ----------------------------------------------------------------------
// Grouped rows come sorted by their group, as the file gives them; a server book
// returns groups in any order unless told.

store::Statement categoryTotals(const QDate &from, const QDate &to, store::EntryClass entryClass)
{
    store::Statement s {u"SELECT dfenlei AS 项目,Sum(s_jine) AS 金额\n"
                        u"FROM v_flbb\n"
                        u"WHERE (s_date Between :t1 And :t2) and( f_class=:sorz)\n"
                        u"GROUP BY dfenlei ORDER BY dfenlei"_s,
                        range("t1", "t2", from, to), categoryTotalsNative()};
    return s.with(u"sorz"_s, store::letter(entryClass));
}

// Within the class as well as by name: an income and an expenditure top category
// may share a name, and the breakdown must add up to its own top row.
store::Statement categoryBreakdown(const QDate &from, const QDate &to, const QString &topName,
                                   store::EntryClass entryClass)
{
    store::Statement s {u"SELECT xfenlei AS 项目,Sum(s_jine) AS 金额 FROM v_flbb\n"
                        u"WHERE (s_date Between :t1 And :t2) and( dfenlei=:dfl) and( "
                        u"f_class=:sorz)\n"
                        u"GROUP BY xfenlei ORDER BY xfenlei;"_s,
                        range("t1", "t2", from, to), categoryBreakdownNative()};
    return s.with(u"dfl"_s, topName).with(u"sorz"_s, store::letter(entryClass));
}

store::Statement topCategories(store::EntryClass entryClass)
{
    return {u"Select * from s_fenlei where f_id=0 and f_class=:cls"_s,
            {{u"cls"_s, store::letter(entryClass)}}};
}

store::Statement subCategories(const QString &topName, store::EntryClass entryClass)
{
    return {u"Select f_name from s_fenlei where f_id in (select id from s_fenlei where "
            u"f_name=:name and f_id=0 and f_class=:cls) order by id"_s,
            {{u"name"_s, topName}, {u"cls"_s, store::letter(entryClass)}}};
}

store::Statement monthlyOfTop(const QString &topName, store::EntryClass entryClass,
                              const QDate &from, const QDate &to)
{
    store::Statement s {u"select aadate,sum(s_jine) as YYY from (select format(s_date,'yyyy-mm') "
                        u"as aadate,s_jine  from v_flbb where dfenlei=:dfl and f_class=:cls and  "
                        u"s_date between :t1 and :t2) group by  aadate order by aadate"_s,
                        range("t1", "t2", from, to), monthlySums(u"dfenlei = :dfl"_s)};
    return s.with(u"dfl"_s, topName).with(u"cls"_s, store::letter(entryClass));
}

store::Statement monthlyOfSub(const QString &subName, store::EntryClass entryClass,
                              const QDate &from, const QDate &to)
{
    store::Statement s {u"select aadate,sum(s_jine) as YYY from (select format(s_date,'yyyy-mm') "
                        u"as aadate,s_jine  from v_flbb where xfenlei=:xfl and f_class=:cls and  "
                        u"s_date between :t1 and :t2) group by  aadate order by aadate"_s,
                        range("t1", "t2", from, to), monthlySums(u"xfenlei = :xfl"_s)};
    return s.with(u"xfl"_s, subName).with(u"cls"_s, store::letter(entryClass));
}

// -- member report ---------------------------------------------------------------------

store::Statement memberNames()
{
    return {u"select sys_name from s_user order by id"_s, {}};
}

store::Statement clearMembers()
{
    return {u"delete from s_renls"_s, {}};
}

store::Statement memberIncome(const QDate &from, const QDate &to)
{
    return {u"INSERT INTO s_renls ( sdate, sname, s_s )\n"
            u"SELECT format(s_date,'YYYY-MM') AS s_month, sys_name, sum(s_jine) AS s_Xjine\n"
            u"FROM s_z_all\n"
            u"WHERE f_class='S' and s_date between :t1 and :t2\n"
            u"GROUP BY format(s_date,'YYYY-MM'), sys_name;"_s,
            range("t1", "t2", from, to), membersNative("s_s", u'S', "t1", "t2")};
}

store::Statement memberExpenditure(const QDate &from, const QDate &to)
{
    return {u"INSERT INTO s_renls ( sdate, sname, s_z )\n"
            u"SELECT format(s_date,'YYYY-MM') AS s_month, sys_name, sum(s_jine) AS s_Xjine\n"
            u"FROM s_z_all\n"
            u"WHERE f_class='Z' and s_date between :t3 and :t4\n"
            u"GROUP BY format(s_date,'YYYY-MM'), sys_name;"_s,
            range("t3", "t4", from, to), membersNative("s_z", u'Z', "t3", "t4")};
}

store::Statement memberTable()
{
    return {u"SELECT sname,sdate,sum(s_s) as s_s,sum(s_z) as s_z from s_renls group by "
            u"sname,sdate order by sname,sdate"_s,
            {}};
}

store::Statement memberTableOf(const QString &member)
{
    return {u"SELECT sname,sdate,sum(s_s) as s_s,sum(s_z) as s_z from s_renls  where "
            u"sname=:sname group by sname,sdate order by sdate"_s,
            {{u"sname"_s, member}}};
}

store::Statement memberChart()
{
    return {
        u"SELECT sdate,sum(s_s) as s_s,sum(s_z) as s_z from s_renls group by sdate order by sdate"_s,
        {}};
}

store::Statement memberChartOf(const QString &member)
{
    return {u"SELECT sdate,sum(s_s) as s_s,sum(s_z) as s_z from  s_renls where sname=:sname "
            u"group by sdate order by sdate"_s,
            {{u"sname"_s, member}}};
}

} // namespace reports::report_sql
