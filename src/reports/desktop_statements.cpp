#include "desktop_statements.h"

namespace reports::desktop_sql {
namespace {

// The alias a month sum is read under: 收入 for income, 支出 for expenditure.
QString sumAlias(QChar fclass)
{
    return fclass == u'S' ? QStringLiteral("收入") : QStringLiteral("支出");
}

QString year(const QDate &d)
{
    return QString::number(d.year()).rightJustified(4, u'0');
}

QString month(const QDate &d)
{
    return QString::number(d.month()).rightJustified(2, u'0');
}

} // namespace

QString selectSignature()
{
    return QStringLiteral("select daytxt from sys_sys");
}

QString selectAccountSums()
{
    return QStringLiteral(
        "select sum(z_jieru) as 借入,sum(z_jiechu) as 借出,sum(z_yue) as 余额 from z_zhanghu");
}

// Year and month are digits of the page's own clock, written into the text as the
// store expects them (the previous month as "MM-1", evaluated by the store).
QString thisMonthSum(const QDate &today, QChar fclass)
{
    return QStringLiteral("select sum(s_jine) as ") + sumAlias(fclass)
        + QStringLiteral(" from s_z_all where year(s_date)=") + year(today)
        + QStringLiteral(" and month(s_date)=") + month(today) + QStringLiteral(" and f_class='")
        + fclass + u'\'';
}

QString lastMonthSum(const QDate &today, QChar fclass)
{
    const QString head = QStringLiteral("select sum(s_jine) as ") + sumAlias(fclass)
        + QStringLiteral(" from s_z_all where year(s_date)=") + year(today);
    if (today.month() != 1) {
        return head + QStringLiteral(" and month(s_date)=") + month(today)
            + QStringLiteral("-1 and f_class='") + fclass + u'\'';
    }
    // January: December of the year before.
    const QString gap = fclass == u'S' ? QStringLiteral("-1 ") : QStringLiteral("-1  ");
    return head + gap + QStringLiteral("and month(s_date)=12 and f_class='") + fclass + u'\'';
}

QString topExpenditure()
{
    return QStringLiteral("select top 5  f_name as xxname,sum(s_jine) as jine  from s_z_all where "
                          "f_class='Z' group  by f_name order by sum(s_jine) desc");
}

QString topIncome()
{
    return QStringLiteral("select top 5  f_name as xxname,sum(s_jine) as jine  from s_z_all where "
                          "f_class='S' group  by f_name  order by sum(s_jine) desc");
}

QString updateSignature()
{
    return QStringLiteral("update sys_sys set daytxt=:daytxt");
}

store::Params signatureParams(const QString &text)
{
    return {{QStringLiteral("daytxt"), text.isNull() ? QStringLiteral("") : text}};
}

} // namespace reports::desktop_sql
