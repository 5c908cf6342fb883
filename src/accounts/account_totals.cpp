#include "account_totals.h"

#include "store/connection.h"
#include "store/query.h"

namespace accounts {

const QStringList &accountTotalsStatements()
{
    static const QStringList statements = {
        QStringLiteral("UPDATE z_zhanghu   SET z_zhuanru=0,z_zhuanchu=0"),
        QStringLiteral("delete from x_shou"),
        QStringLiteral("delete from x_zhi"),
        QStringLiteral("delete from x_jie"),
        QStringLiteral("delete from x_chu"),
        QStringLiteral("delete from x_zc"),
        QStringLiteral("delete from x_zr"),
        QStringLiteral("UPDATE z_zhanghu SET z_shouru=0 , z_zhichu=0,z_jiechu=0,z_jieru=0,"
                       "z_zhuanchu=0"),
        QStringLiteral("INSERT INTO x_chu (xmoney,xid) select sum(j_yuMoney) as xmoney ,z_id "
                       "as xid from s_jie where j_class='S' group by z_id"),
        QStringLiteral("INSERT INTO x_jie (xmoney,xid) select sum(j_yuMoney) as xmoney ,z_id "
                       "as xid from s_jie where j_class='Z' group by z_id"),
        QStringLiteral("INSERT INTO x_shou (xmoney,xid) select sum(s_jine) as xmoney "
                       ",s_zhanghuid as xid from s_z_all where f_class='S' group by "
                       "s_zhanghuid"),
        QStringLiteral("INSERT INTO x_zhi (xmoney,xid) select sum(s_jine) as xmoney "
                       ",s_zhanghuid as xid from s_z_all where f_class='Z' group by "
                       "s_zhanghuid"),
        QStringLiteral("INSERT INTO x_zr (xmoney,xid) select sum(zXmoney) as xmoney ,zh2 as "
                       "xid from s_zhanghistory  group by zh2"),
        QStringLiteral("INSERT INTO x_zc (xmoney,xid) select sum(zXmoney) as xmoney ,zh1 as "
                       "xid from s_zhanghistory group by zh1"),
        QStringLiteral("UPDATE z_zhanghu INNER JOIN x_shou ON x_shou.xid= z_zhanghu.id SET "
                       "z_zhanghu.z_shouru=x_shou.Xmoney"),
        QStringLiteral("UPDATE z_zhanghu INNER JOIN x_zhi ON x_zhi.xid= z_zhanghu.id SET "
                       "z_zhanghu.z_zhichu=x_zhi.Xmoney"),
        QStringLiteral("UPDATE z_zhanghu INNER JOIN x_jie ON x_jie.xid= z_zhanghu.id SET "
                       "z_zhanghu.z_jiechu=x_jie.Xmoney"),
        QStringLiteral("UPDATE z_zhanghu INNER JOIN x_chu ON x_chu.xid= z_zhanghu.id SET "
                       "z_zhanghu.z_jieru=x_chu.Xmoney"),
        QStringLiteral("UPDATE z_zhanghu INNER JOIN x_zr ON x_zr.xid= z_zhanghu.id SET "
                       "z_zhanghu.z_zhuanru=x_zr.Xmoney"),
        QStringLiteral("UPDATE z_zhanghu INNER JOIN x_zc ON x_zc.xid= z_zhanghu.id SET "
                       "z_zhanghu.z_zhuanchu=x_zc.Xmoney"),
        QStringLiteral("UPDATE z_zhanghu  SET "
                       "z_yue=z_qcje+z_shouru+z_jieru+z_zhuanru-z_zhichu-z_jiechu-z_zhuanchu"),
    };
    return statements;
}

void RebuildAccountTotals(store::Query &query)
{
    // One transaction: one write to the disk instead of one per statement, and a
    // failing statement leaves the totals of the last rebuild instead of half-zeroed ones.
    store::Connection &db = query.connection();
    const bool own = !db.inTransaction();
    if (own)
        db.beginTransaction();
    try {
        for (const QString &statement : accountTotalsStatements()) {
            query.setSql(statement);
            query.execSql();
        }
        if (own)
            db.commit();
    } catch (...) {
        if (own && db.inTransaction())
            db.rollback();
        throw;
    }
}

} // namespace accounts
