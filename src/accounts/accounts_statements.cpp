/*
 * Builds each statement the accounts pages and the totals rebuild send, as text plus named
 * parameters: fixed gives a statement with none, withId binds a single :id. accountTotals is the
 * full recomputation, kept in a static list built once and run in order, while clearScratchTables
 * and accountTotalsExtremes serve the rebuild from kept sums in account_totals.cpp.
 */
#include "accounts_statements.h"

namespace accounts::sql {
namespace {

store::Statement fixed(const QString &text)
{
    return {text, {}};
}

store::Statement withId(const QString &text, qint64 id)
{
    return {text, {{QStringLiteral("id"), id}}};
}

} // namespace

store::Statement accountGrid()
{
    // The aliases are the grid's column titles, which the page names when hiding, sizing and
    // summing columns; the income alias gets U+3000 appended so it equals IncomeTitle.
    return fixed(QStringLiteral("select id as 编号,z_name as 账户名称,z_qcje as 起始金额,z_shouru "
                                "as 收入")
                 + QChar(0x3000)
                 + QStringLiteral(",z_zhichu as 支出,z_jieru as 借入,z_jiechu as 借出,z_zhuanru "
                                  "as 转入,z_zhuanchu as 转出,z_yue as 余额,z_other as 备注 from "
                                  "z_zhanghu"));
}

store::Statement zeroMissingOpeningBalances()
{
    // Without this, a z_yue computed from a null z_qcje would itself be null in SQL.
    return fixed(QStringLiteral("update z_zhanghu set z_qcje=0 where z_qcje is null"));
}

store::Statement entriesOfAccount(qint64 accountId)
{
    return withId(QStringLiteral("select * from s_z_all where s_zhanghuid=:id"), accountId);
}

store::Statement deleteAccount(qint64 accountId)
{
    return withId(QStringLiteral("delete from z_zhanghu where id=:id"), accountId);
}

store::Statement accountCharts()
{
    // Ordered by id so that the slices keep the same order from one visit to the next.
    return fixed(QStringLiteral("select z_name as 账户名称,z_yue as 余额,z_shouru as 收入 "
                                ",z_zhichu as 支出 from z_zhanghu order by id"));
}

store::Statement accountNames()
{
    return fixed(QStringLiteral("select id,z_name as 账户 from z_zhanghu order by id"));
}

store::Statement transferList(const QDate &from, const QDate &to)
{
    // Both dates go in as parameters, and BETWEEN takes in each end.
    return {QStringLiteral("select id,zh1,zh2,zdate as 转账时间,zXmoney as 转账金额,other as 备注 "
                           "from s_zhanghistory where zdate between :t1 and :t2"),
            {{QStringLiteral("t1"), from}, {QStringLiteral("t2"), to}}};
}

store::Statement deleteTransfer(qint64 transferId)
{
    return withId(QStringLiteral("delete from s_zhanghistory where id=:id"), transferId);
}

store::Statement zeroTransfersIn()
{
    return fixed(QStringLiteral("UPDATE z_zhanghu   SET z_zhanghu.z_zhuanru=0"));
}

store::Statement zeroTransfersOut()
{
    return fixed(QStringLiteral("UPDATE z_zhanghu   SET z_zhanghu.z_zhuanchu=0"));
}

// x_chu, summed from s_jie rows of class 'S', is written to z_jieru, and x_jie, from class 'Z', to
// z_jiechu. Example of the last step: z_qcje 100, z_shouru 50, z_jieru 20, z_zhuanru 10, z_zhichu
// 30, z_jiechu 5, z_zhuanchu 15 give z_yue = 100+50+20+10-30-5-15 = 130.
const QVector<store::Statement> &accountTotals()
{
    // Order matters: every total is zeroed and the scratch tables emptied before anything is
    // summed, because each joined update below touches only accounts with a row in its scratch
    // table, so an account with no entries keeps 0. Each scratch table holds one summed row per
    // account id.
    static const QVector<store::Statement> statements = {
        fixed(QStringLiteral("UPDATE z_zhanghu   SET z_zhuanru=0,z_zhuanchu=0")),
        fixed(QStringLiteral("delete from x_shou")),
        fixed(QStringLiteral("delete from x_zhi")),
        fixed(QStringLiteral("delete from x_jie")),
        fixed(QStringLiteral("delete from x_chu")),
        fixed(QStringLiteral("delete from x_zc")),
        fixed(QStringLiteral("delete from x_zr")),
        fixed(QStringLiteral("UPDATE z_zhanghu SET z_shouru=0 , z_zhichu=0,z_jiechu=0,z_jieru=0,"
                             "z_zhuanchu=0")),
        fixed(QStringLiteral("INSERT INTO x_chu (xmoney,xid) select sum(j_yuMoney) as xmoney "
                             ",z_id as xid from s_jie where j_class='S' group by z_id")),
        fixed(QStringLiteral("INSERT INTO x_jie (xmoney,xid) select sum(j_yuMoney) as xmoney "
                             ",z_id as xid from s_jie where j_class='Z' group by z_id")),
        fixed(QStringLiteral("INSERT INTO x_shou (xmoney,xid) select sum(s_jine) as xmoney "
                             ",s_zhanghuid as xid from s_z_all where f_class='S' group by "
                             "s_zhanghuid")),
        fixed(QStringLiteral("INSERT INTO x_zhi (xmoney,xid) select sum(s_jine) as xmoney "
                             ",s_zhanghuid as xid from s_z_all where f_class='Z' group by "
                             "s_zhanghuid")),
        fixed(QStringLiteral("INSERT INTO x_zr (xmoney,xid) select sum(zXmoney) as xmoney ,zh2 "
                             "as xid from s_zhanghistory  group by zh2")),
        fixed(QStringLiteral("INSERT INTO x_zc (xmoney,xid) select sum(zXmoney) as xmoney ,zh1 "
                             "as xid from s_zhanghistory group by zh1")),
        fixed(QStringLiteral("UPDATE z_zhanghu INNER JOIN x_shou ON x_shou.xid= z_zhanghu.id SET "
                             "z_zhanghu.z_shouru=x_shou.Xmoney")),
        fixed(QStringLiteral("UPDATE z_zhanghu INNER JOIN x_zhi ON x_zhi.xid= z_zhanghu.id SET "
                             "z_zhanghu.z_zhichu=x_zhi.Xmoney")),
        fixed(QStringLiteral("UPDATE z_zhanghu INNER JOIN x_jie ON x_jie.xid= z_zhanghu.id SET "
                             "z_zhanghu.z_jiechu=x_jie.Xmoney")),
        fixed(QStringLiteral("UPDATE z_zhanghu INNER JOIN x_chu ON x_chu.xid= z_zhanghu.id SET "
                             "z_zhanghu.z_jieru=x_chu.Xmoney")),
        fixed(QStringLiteral("UPDATE z_zhanghu INNER JOIN x_zr ON x_zr.xid= z_zhanghu.id SET "
                             "z_zhanghu.z_zhuanru=x_zr.Xmoney")),
        fixed(QStringLiteral("UPDATE z_zhanghu INNER JOIN x_zc ON x_zc.xid= z_zhanghu.id SET "
                             "z_zhanghu.z_zhuanchu=x_zc.Xmoney")),
        fixed(QStringLiteral("UPDATE z_zhanghu  SET "
                             "z_yue=z_qcje+z_shouru+z_jieru+z_zhuanru-z_zhichu-z_jiechu-z_"
                             "zhuanchu")),
    };
    return statements;
}

QVector<store::Statement> clearScratchTables()
{
    QVector<store::Statement> statements;
    // The same six scratch tables the full recomputation empties and then fills.
    for (const char *table : {"x_shou", "x_zhi", "x_jie", "x_chu", "x_zc", "x_zr"})
        statements << fixed(QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
    return statements;
}

store::Statement accountTotalsExtremes()
{
    // Sixteen values, a minimum and a maximum for each of eight columns including the opening
    // balance, which rebuildAccountTotals tests one by one.
    return fixed(QStringLiteral(
        "select min(z_qcje),max(z_qcje),min(z_shouru),max(z_shouru),min(z_zhichu),"
        "max(z_zhichu),min(z_jieru),max(z_jieru),min(z_jiechu),max(z_jiechu),min(z_zhuanru),"
        "max(z_zhuanru),min(z_zhuanchu),max(z_zhuanchu),min(z_yue),max(z_yue) from z_zhanghu"));
}

} // namespace accounts::sql
