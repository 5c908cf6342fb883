#pragma once

#include "class_letter.h"
#include "kept_sums.h"
#include "statement.h"

#include <QDate>
#include <QString>

// Statements sent by more than one part of the program, in the pages' dialect.
namespace store::statements {

inline QString selectSettingsRow()
{
    return QStringLiteral("Select * from sys_sys where id=1");
}

inline QString dropCategoryView()
{
    return QStringLiteral("drop view v_fenlei");
}

inline QString createCategoryView()
{
    return QStringLiteral(
        "Create View v_fenlei as SELECT s_fenlei_x.f_class, s_fenlei.id, s_fenlei.f_id, "
        "s_fenlei.f_name, s_fenlei.f_pinyin, s_fenlei.f_other, s_fenlei_x.f_name AS ff_name "
        "FROM s_fenlei INNER JOIN s_fenlei as s_fenlei_x ON s_fenlei.f_id = s_fenlei_x.id");
}

inline QString dropEntryView()
{
    return QStringLiteral("drop view s_z_all");
}

// Two lines, the second beginning with a blank.
inline QString createEntryView()
{
    return QStringLiteral(
               "Create View s_z_all as SELECT v_fenlei.f_name, s_user.Sys_name, "
               "z_zhanghu.z_name, s_shouru.id, s_shouru.s_jine, s_shouru.s_userid, "
               "s_shouru.s_other, s_shouru.s_date, s_shouru.s_zhanghuid, v_fenlei.f_class")
        + u'\n'
        + QStringLiteral(
               " FROM ((s_shouru INNER JOIN v_fenlei ON s_shouru.f_fenleiid = v_fenlei.id) "
               "INNER JOIN s_user ON s_shouru.s_userid = s_user.id) INNER JOIN z_zhanghu ON "
               "s_shouru.s_zhanghuid = z_zhanghu.id");
}

} // namespace store::statements

// -- figures that several pages show ------------------------------------------------------
namespace store::statements {

// Income or expenditure booked from :d1 to :d2, both included. The tuned form adds up
// the kept day sums of the class (the entry view's days, at most one row a day) instead
// of the range's entries: the same exact sum, NULL where only empty amounts or nothing
// was booked. A kept day count past the end of the whole numbers (on the file: amounts
// written beyond what the pages accept) is no longer exact, so a range with a day near
// it reads the entries instead, whose sum the program then refuses to show as beyond
// its range. Marked for the server to plan once: its plan does not depend on the range.
inline Statement classSum(EntryClass entryClass, const QDate &from, const QDate &to)
{
    const Statement plain {
        QStringLiteral("Select sum(s_jine) as a from s_z_all where f_class=:cls and  s_date "
                       "between :d1  and :d2"),
        {{QStringLiteral("cls"), letter(entryClass)},
         {QStringLiteral("d1"), from},
         {QStringLiteral("d2"), to}}};
    return plain.withNative(
        QStringLiteral("/* plan once */ SELECT CASE WHEN coalesce(max(abs(k.units)), 0) < "
                       "900000000000000000 THEN %1 ELSE (SELECT sum(s_jine) FROM s_z_all WHERE "
                       "f_class = :cls AND s_date BETWEEN :d1 AND :d2) END AS a FROM k_day_class "
                       "AS k WHERE k.cls = :cls AND k.d BETWEEN :d1 AND :d2")
            .arg(kept::totalOf(QStringLiteral("k"))));
}

// The monthly budget of an expenditure top category.
inline Statement budgetOf(qint64 topId)
{
    return {QStringLiteral("Select y_money from s_yushuan where f_id=:id"),
            {{QStringLiteral("id"), topId}}};
}

// What was spent under a top category (any of its second-level categories) from :d1 to :d2.
inline Statement spendingOf(qint64 topId, const QDate &from, const QDate &to)
{
    return {
        QStringLiteral("Select sum(s_jine) as a from v_flbb where  f_id= :id and  s_date "
                       "between :d1   and  :d2"),
        {{QStringLiteral("id"), topId}, {QStringLiteral("d1"), from}, {QStringLiteral("d2"), to}}};
}

// One row per top category with a budget row and spending in the month (:xyear, :xmonth
// as decimal text): name, the month's spending, the budget and its remark. The tuned
// form adds up the kept month sums of the categories (the month bound as :ym, "yyyy-MM",
// beside the year and month) instead of the month's entries, the same rows and exact
// sums: a kept row sums every entry of its category and month, and holds NULL where only
// empty amounts were booked. Marked for the server to plan once: its plan does not
// depend on the month.
inline Statement budgetComparison(int year, int month)
{
    const Statement plain {
        QStringLiteral("SELECT s_ys_2.f_name, s_ys_2.xxmoney, s_yushuan.y_money, "
                       "s_yushuan.y_x\n"
                       "FROM s_yushuan INNER JOIN (SELECT s_ys.xid, s_ys.f_name, "
                       "Sum(s_ys.s_jine) AS xxmoney\n"
                       "FROM s_ys where year(s_date)=:xyear and month(s_date)=:xmonth\n"
                       "GROUP BY s_ys.xid, s_ys.f_name\n"
                       ") s_ys_2 ON s_yushuan.f_id = s_ys_2.xid;"),
        {{QStringLiteral("xyear"), QString::number(year)},
         {QStringLiteral("xmonth"), QString::number(month)},
         {QStringLiteral("ym"), QDate(year, month, 1).toString(QStringLiteral("yyyy-MM"))}}};
    return plain.withNative(
        QStringLiteral(
            "/* plan once */ SELECT s_ys_2.f_name, s_ys_2.xxmoney, s_yushuan.y_money, "
            "s_yushuan.y_x FROM s_yushuan INNER JOIN (SELECT p.id AS xid, p.f_name AS f_name, "
            "sum(%1) AS xxmoney FROM k_month_category AS k JOIN s_fenlei AS c ON c.id = k.cat "
            "JOIN s_fenlei AS p ON p.id = c.f_id WHERE k.m = :ym AND p.f_class = 'Z' GROUP BY "
            "p.id, p.f_name) AS s_ys_2 ON s_yushuan.f_id = s_ys_2.xid")
            .arg(kept::amountOf(QStringLiteral("k"))));
}

// Borrowed, lent and balance summed over every account (the totals as last rebuilt).
inline Statement accountSums()
{
    return {
        QStringLiteral(
            "select sum(z_jieru) as 借入,sum(z_jiechu) as 借出,sum(z_yue) as 余额 from z_zhanghu"),
        {}};
}

} // namespace store::statements
