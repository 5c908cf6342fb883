#pragma once

#include <QString>

// Statements sent by more than one part of the program, in the pages' dialect.
namespace store::statements {

inline QString selectSettingsRow()
{
    return QStringLiteral("Select * from sys_sys where id=1");
}

inline QString dropViewFenlei()
{
    return QStringLiteral("drop view v_fenlei");
}

inline QString createViewFenlei()
{
    return QStringLiteral(
        "Create View v_fenlei as SELECT s_fenlei_x.f_class, s_fenlei.id, s_fenlei.f_id, "
        "s_fenlei.f_name, s_fenlei.f_pinyin, s_fenlei.f_other, s_fenlei_x.f_name AS ff_name "
        "FROM s_fenlei INNER JOIN s_fenlei as s_fenlei_x ON s_fenlei.f_id = s_fenlei_x.id");
}

inline QString dropViewEntries()
{
    return QStringLiteral("drop view s_z_all");
}

// Two lines, the second beginning with a blank.
inline QString createViewEntries()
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
