#include "accounts_statements.h"

namespace accounts::sql {

QString accountGrid()
{
    return QStringLiteral(
               "select id as 编号,z_name as 账户名称,z_qcje as 起始金额,z_shouru as 收入")
        + QChar(0x3000)
        + QStringLiteral(",z_zhichu as 支出,z_jieru as 借入,z_jiechu as 借出,z_zhuanru as 转入,"
                         "z_zhuanchu as 转出,z_yue as 余额,z_other as 备注 from z_zhanghu");
}

QString zeroMissingOpeningBalances()
{
    return QStringLiteral("update z_zhanghu set z_qcje=0 where z_qcje is null");
}

QString entriesOfAccount()
{
    return QStringLiteral("select * from s_z_all where s_zhanghuid=:id");
}

QString deleteAccount()
{
    return QStringLiteral("delete from z_zhanghu where id=:id");
}

store::Params accountId(const QString &id)
{
    return {{QStringLiteral("id"), id}};
}

QString accountCharts()
{
    return QStringLiteral("select z_name as 账户名称,z_yue as 余额,z_shouru as 收入 ,z_zhichu as "
                          "支出 from z_zhanghu");
}

QString accountNames()
{
    return QStringLiteral("select id,z_name as 账户 from z_zhanghu");
}

QString transferList()
{
    return QStringLiteral("select id,zh1,zh2,zdate as 转账时间,zXmoney as 转账金额,other as 备注 "
                          "from s_zhanghistory where zdate between :t1 and :t2");
}

store::Params transferRange(const QDate &from, const QDate &to)
{
    return {{QStringLiteral("t1"), from.toString(QStringLiteral("yyyy-MM-dd"))},
            {QStringLiteral("t2"), to.toString(QStringLiteral("yyyy-MM-dd"))}};
}

QString deleteTransfer()
{
    return QStringLiteral("delete from s_zhanghistory where id=:id");
}

store::Params transferId(const QString &id)
{
    return {{QStringLiteral("id"), id}};
}

QString zeroTransfersIn()
{
    return QStringLiteral("UPDATE z_zhanghu   SET z_zhanghu.z_zhuanru=0");
}

QString zeroTransfersOut()
{
    return QStringLiteral("UPDATE z_zhanghu   SET z_zhanghu.z_zhuanchu=0");
}

} // namespace accounts::sql
