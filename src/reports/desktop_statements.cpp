#include "desktop_statements.h"

#include "store/kept_sums.h"

namespace reports::desktop_sql {
namespace {

// The five categories of a class with the largest sums of all time, from the kept sums
// per account, category and member (store/kept_sums.h) with the joins of s_z_all as
// filters: a few rows per category instead of every entry.
QString topNative(QChar classLetter)
{
    const QString value = store::kept::amountOf(QStringLiteral("a"));
    return QStringLiteral("SELECT c.f_name AS xxname, sum(%1) AS jine FROM k_account AS a JOIN "
                          "s_fenlei AS c ON c.id = a.cat JOIN s_fenlei AS p ON p.id = c.f_id "
                          "WHERE p.f_class = '%2' AND a.uid IN (SELECT id FROM s_user) AND "
                          "a.acc IN (SELECT id FROM z_zhanghu) GROUP BY c.f_name ORDER BY "
                          "sum(%1) DESC LIMIT 5")
        .arg(value, QString(classLetter));
}

} // namespace

store::Statement selectSignature()
{
    return {QStringLiteral("select daytxt from sys_sys"), {}};
}

store::Statement topExpenditure()
{
    return {QStringLiteral("select top 5  f_name as xxname,sum(s_jine) as jine  from s_z_all "
                           "where f_class='Z' group  by f_name order by sum(s_jine) desc"),
            {},
            topNative(u'Z')};
}

store::Statement topIncome()
{
    return {QStringLiteral("select top 5  f_name as xxname,sum(s_jine) as jine  from s_z_all "
                           "where f_class='S' group  by f_name  order by sum(s_jine) desc"),
            {},
            topNative(u'S')};
}

store::Statement updateSignature(const QString &text)
{
    // An empty edit stores an empty text, not NULL.
    return {QStringLiteral("update sys_sys set daytxt=:daytxt"),
            {{QStringLiteral("daytxt"), text.isNull() ? QStringLiteral("") : text}}};
}

} // namespace reports::desktop_sql
