#include "report_statements.h"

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

// A kept sum as a value the store's sum() adds exactly: NULL where only empty amounts
// were booked, a whole number where every amount was one, else the nearest double.
QString keptValue(const char *alias)
{
    return u"CASE WHEN %1.amounts = 0 THEN NULL WHEN %1.reals = 0 AND %1.units % 10000 = 0 "
           u"THEN %1.units / 10000 ELSE %1.units / 10000.0 END"_s.arg(QString::fromLatin1(alias));
}

// The day sums of a class from the kept sums per date and category (which count only
// entries whose member and account exist), instead of every entry of the range.
QString journalNative(const char *column, QChar classLetter, const char *from, const char *to)
{
    return u"INSERT INTO s_ls (s_date, %1) SELECT k.d, sum(%5) FROM k_day AS k WHERE k.d "
           u"BETWEEN :%2 AND :%3 AND k.cat IN (SELECT c.id FROM s_fenlei AS c JOIN s_fenlei AS "
           u"p ON c.f_id = p.id WHERE p.f_class = '%4') GROUP BY k.d"_s.arg(
               QString::fromLatin1(column), QString::fromLatin1(from), QString::fromLatin1(to),
               QString(classLetter), keptValue("k"));
}

// Engine SQL for a range :from to :to (day texts) read as whole months from the kept
// month sums (store/kept_sums.h) and as entries only at its ends: the first whole month
// starts at `wholeFrom`, the entries of the month that holds :to are read one by one.
QString wholeFrom(const char *from)
{
    return u"(CASE WHEN substr(:%1, 9, 2) = '01' THEN :%1 ELSE date(:%1, 'start of month', "
           u"'+1 month') END)"_s.arg(QString::fromLatin1(from));
}

QString wholeTo(const char *to)
{
    return u"(substr(:%1, 1, 7) || '-01')"_s.arg(QString::fromLatin1(to));
}

// Rows (category, member, account, month, amount) of the range: the kept months whole
// inside it and the entries of its ends, from the date index.
QString rangeRows(const char *from, const char *to)
{
    const QString f = QString::fromLatin1(from), t = QString::fromLatin1(to);
    const QString a = wholeFrom(from), b = wholeTo(to);
    return u"SELECT k.cat AS cat, k.uid AS uid, k.acc AS acc, k.m AS m, %5 AS x FROM k_month "
           u"AS k WHERE k.m >= substr(%3, 1, 7) AND k.m < substr(%4, 1, 7) "
           u"UNION ALL SELECT e.f_fenleiid, e.s_userid, e.s_zhanghuid, substr(e.s_date, 1, 7), "
           u"e.s_jine FROM s_shouru AS e INDEXED BY s_shouru_date WHERE e.s_date >= :%1 AND "
           u"e.s_date < %3 AND e.s_date <= :%2 "
           u"UNION ALL SELECT e.f_fenleiid, e.s_userid, e.s_zhanghuid, substr(e.s_date, 1, 7), "
           u"e.s_jine FROM s_shouru AS e INDEXED BY s_shouru_date WHERE e.s_date >= %4 AND "
           u"e.s_date >= %3 AND e.s_date <= :%2"_s.arg(f, t, a, b, keptValue("k"));
}

// The month and member sums of a class, from the kept month sums and the range's ends.
// Partial sums add up exactly: the sum is the store's exact one.
QString membersNative(const char *column, QChar classLetter, const char *from, const char *to)
{
    return u"INSERT INTO s_renls (sdate, sname, %1) SELECT g.m, u.sys_name, sum(g.x) FROM "
           u"(SELECT r.m AS m, r.uid AS uid, sum(r.x) AS x FROM (%2) AS r WHERE r.cat IN "
           u"(SELECT c.id FROM s_fenlei AS c JOIN s_fenlei AS p ON c.f_id = p.id WHERE "
           u"p.f_class = '%3') AND r.acc IN (SELECT id FROM z_zhanghu) GROUP BY r.m, r.uid) AS g "
           u"JOIN s_user AS u ON u.id = g.uid GROUP BY g.m, u.sys_name"_s.arg(
               QString::fromLatin1(column), rangeRows(from, to), QString(classLetter));
}

// The sums per top category of a class (bound as :sorz), as v_flbb joins them: summed
// per category first, so that the joins run once per category.
QString categoryTotalsNative()
{
    return u"SELECT p.f_name AS 项目, sum(g.x) AS 金额 FROM (SELECT r.cat AS cat, sum(r.x) AS x "
           u"FROM (%1) AS r GROUP BY r.cat) AS g JOIN s_fenlei AS c ON c.id = g.cat JOIN "
           u"s_fenlei AS p ON p.id = c.f_id WHERE p.f_class = :sorz GROUP BY p.f_name"_s.arg(
               rangeRows("t1", "t2"));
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

store::Statement categoryTotals(const QDate &from, const QDate &to, store::EntryClass entryClass)
{
    store::Statement s {u"SELECT dfenlei AS 项目,Sum(s_jine) AS 金额\n"
                        u"FROM v_flbb\n"
                        u"WHERE (s_date Between :t1 And :t2) and( f_class=:sorz)\n"
                        u"GROUP BY dfenlei"_s,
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
                        u"GROUP BY xfenlei;"_s,
                        range("t1", "t2", from, to)};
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
            u"f_name=:name and f_id=0 and f_class=:cls)"_s,
            {{u"name"_s, topName}, {u"cls"_s, store::letter(entryClass)}}};
}

store::Statement monthlyOfTop(const QString &topName, store::EntryClass entryClass,
                              const QDate &from, const QDate &to)
{
    store::Statement s {u"select aadate,sum(s_jine) as YYY from (select format(s_date,'yyyy-mm') "
                        u"as aadate,s_jine  from v_flbb where dfenlei=:dfl and f_class=:cls and  "
                        u"s_date between :t1 and :t2) group by  aadate"_s,
                        range("t1", "t2", from, to)};
    return s.with(u"dfl"_s, topName).with(u"cls"_s, store::letter(entryClass));
}

store::Statement monthlyOfSub(const QString &subName, store::EntryClass entryClass,
                              const QDate &from, const QDate &to)
{
    store::Statement s {u"select aadate,sum(s_jine) as YYY from (select format(s_date,'yyyy-mm') "
                        u"as aadate,s_jine  from v_flbb where xfenlei=:xfl and f_class=:cls and  "
                        u"s_date between :t1 and :t2) group by  aadate"_s,
                        range("t1", "t2", from, to)};
    return s.with(u"xfl"_s, subName).with(u"cls"_s, store::letter(entryClass));
}

// -- member report ---------------------------------------------------------------------

store::Statement memberNames()
{
    return {u"select sys_name from s_user"_s, {}};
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
            u"sname,sdate"_s,
            {}};
}

store::Statement memberTableOf(const QString &member)
{
    return {u"SELECT sname,sdate,sum(s_s) as s_s,sum(s_z) as s_z from s_renls  where "
            u"sname=:sname group by sname,sdate "_s,
            {{u"sname"_s, member}}};
}

store::Statement memberChart()
{
    return {u"SELECT sdate,sum(s_s) as s_s,sum(s_z) as s_z from s_renls group by sdate "_s, {}};
}

store::Statement memberChartOf(const QString &member)
{
    return {u"SELECT sdate,sum(s_s) as s_s,sum(s_z) as s_z from  s_renls where sname=:sname "
            u"group by sdate"_s,
            {{u"sname"_s, member}}};
}

} // namespace reports::report_sql
