/*
 * Builds the statements the two loan registers send: the list is a fixed column list, whose
 * Chinese aliases become the grid's titles, followed by a where clause that the filter picks. The
 * class letter and both dates always go in as named parameters. Of the other statements, only
 * deleteLoan takes a parameter; the rest are fixed texts that touch every row.
 */
#include "loans_statements.h"

namespace loans::sql {
namespace {

const QString ListColumns
    = QStringLiteral("select id,j_class,j_date as 日期,z_id,j_chuMoney as 借出金额,j_ruMoney as "
                     "已还金额,j_shoudate as 预计回收期,j_jiege as 借给,j_jiekuanren as "
                     "借款人,j_other as 备注 from s_jie where ");

// The outstanding amount is j_yuMoney, kept as j_chuMoney-j_ruMoney; where that is
// empty (a loan stored without an amount, or never repaid), an empty amount counts as
// 0, so such a loan is listed under 未还清 or 已还清 like any other.
QString condition(Filter filter)
{
    // SQL's and binds tighter than or, so each test reads j_yuMoney=0, or else j_yuMoney is null
    // and the amounts decide. For example, a null j_yuMoney with j_chuMoney 500 and j_ruMoney 500
    // is settled. A null j_yuMoney with a null j_chuMoney and a j_ruMoney of 200 is outstanding.
    switch (filter) {
    case Filter::Settled:
        return QStringLiteral(
            "j_class=:j_ZorS and  (j_yuMoney=0 or j_yuMoney is null and (j_chuMoney=j_ruMoney "
            "or (j_chuMoney is null or j_chuMoney=0) and (j_ruMoney is null or j_ruMoney=0))) "
            "and j_date between :t1 and :t2");
    case Filter::Outstanding:
        return QStringLiteral(
            "j_class=:j_ZorS and  (j_yuMoney<>0 or j_yuMoney is null and (j_chuMoney<>j_ruMoney "
            "or j_chuMoney is null and j_ruMoney<>0 or j_ruMoney is null and j_chuMoney<>0)) "
            "and j_date between :t1 and :t2");
    case Filter::All:
        break;
    }
    // Filter::All tests only the class and the date range.
    return QStringLiteral("j_class=:j_ZorS and j_date between :t1 and :t2");
}

} // namespace

store::Statement loanList(Filter filter, store::LoanClass loanClass, const QDate &from,
                          const QDate &to)
{
    // The dates are bound as yyyy-MM-dd texts, and between includes both ends.
    return {ListColumns + condition(filter),
            {{QStringLiteral("j_ZorS"), store::letter(loanClass)},
             {QStringLiteral("t1"), from.toString(QStringLiteral("yyyy-MM-dd"))},
             {QStringLiteral("t2"), to.toString(QStringLiteral("yyyy-MM-dd"))}}};
}

store::Statement accountList()
{
    return {QStringLiteral("select id,z_name as 账户 from z_zhanghu order by id"), {}};
}

store::Statement refreshOutstanding()
{
    // There is no where clause: the rows of both classes are recomputed at once.
    return {QStringLiteral("update s_jie set  j_yuMoney=j_chuMoney-j_ruMoney"), {}};
}

store::Statement deleteLoan(const QVariant &id)
{
    return {QStringLiteral("delete from s_jie where id=:id"), {{QStringLiteral("id"), id}}};
}

store::Statement zeroLentTotals()
{
    return {QStringLiteral("UPDATE z_zhanghu  SET z_zhanghu.z_jiechu=0"), {}};
}

store::Statement zeroBorrowedTotals()
{
    return {QStringLiteral("UPDATE z_zhanghu SET z_zhanghu.z_jieru=0"), {}};
}

} // namespace loans::sql
