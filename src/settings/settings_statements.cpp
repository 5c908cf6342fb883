/*
 * Builds each statement the settings page sends as SQL text paired with its named parameters, so
 * ids and the start-page code are bound rather than spliced into the text; the functions keep no
 * state and each call returns a fresh statement.
 */
#include "settings_statements.h"

namespace settings::statements {

using namespace Qt::StringLiterals;

store::Statement memberGrid()
{
    // The aliases give the grid its column headings, and ordering by id keeps the rows in a stable
    // order.
    return {u"select id,sys_name as 用户名 ,sys_pwd as 密码 from s_user order by id"_s, {}};
}

store::Statement deleteMember(qint64 id)
{
    return {u"delete from s_user where id=:id"_s, {{u"id"_s, id}}};
}

// Only the member's entries go, matched by s_userid; the member row is removed by deleteMember.
store::Statement deleteMemberEntries(qint64 id)
{
    return {u"delete from s_shouru where s_userid=:id"_s, {{u"id"_s, id}}};
}

store::Statement saveStartPage(const QString &code)
{
    // With no where clause, every row of sys_sys takes the code.
    return {u"update sys_sys set skinx=:skinx"_s, {{u"skinx"_s, code}}};
}

QVector<store::Statement> wipeBooks()
{
    return {{u"delete from s_shouru"_s, {}},
            {u"delete from s_jie"_s, {}},
            {u"delete from s_zhanghistory"_s, {}},
            {u"UPDATE z_zhanghu SET z_qcje=0,z_shouru=0,z_zhichu=0,z_jiechu=0,z_jieru=0,"
             u"z_zhuanchu=0,z_yue=0"_s,
             {}},
            // The bills' order numbers go with their entries, so the same bill can be
            // imported again; the learned rules stay.
            {u"delete from s_import"_s, {}}};
}

store::Statement programTables()
{
    // Each listed name occurs once in sqlite_master, so the count is 7 only when all seven tables
    // exist; a file missing any gives less.
    return {u"select count(*) from sqlite_master where type='table' and name in ('s_user', "
            u"'s_shouru', 's_fenlei', 'z_zhanghu', 'sys_sys', 's_jie', 's_zhanghistory')"_s,
            {}};
}

store::Statement duplicateMemberNames()
{
    // Each name found in two or more rows comes back once.
    return {u"select sys_name from s_user group by sys_name having count(*) > 1"_s, {}};
}

} // namespace settings::statements
