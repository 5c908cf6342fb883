/*
 * Builds the statements the print and export page runs, as SQL text with named placeholders plus
 * the values bound to them. The entry statements read `s_z_all` and rename its columns with
 * aliases, which become the field names the page uses to set column widths and the footer.
 */
#include "printing_statements.h"

namespace printing::sql {

store::Statement memberNames()
{
    return {QStringLiteral("select sys_name from s_user order by id"), {}};
}

// `between :d1 and :d2` includes both ends, so passing the same `from` and `to` gives the entries
// of one day. The class is bound as the letter that store::letter returns for it.
store::Statement entriesOfAll(const QDate &from, const QDate &to, store::EntryClass entryClass)
{
    return {QStringLiteral("select s_date as 日期,f_name as 项目,sys_name as 用户,z_name as "
                           "账户,s_jine as 金额 from s_z_all where  s_date between :d1   and  :d2  "
                           "and  f_class=:cls order by s_date asc"),
            {{QStringLiteral("d1"), from},
             {QStringLiteral("d2"), to},
             {QStringLiteral("cls"), store::letter(entryClass)}}};
}

// Identical to entriesOfAll except for the extra `sys_name=:member` filter, so a name that matches
// no row gives an empty list rather than an error.
store::Statement entriesOfMember(const QDate &from, const QDate &to, store::EntryClass entryClass,
                                 const QString &member)
{
    return {QStringLiteral("select s_date as 日期,f_name as 项目,sys_name as 用户,z_name as "
                           "账户,s_jine as 金额 from s_z_all where  s_date between :d1   and  :d2  "
                           "and  f_class=:cls and sys_name=:member order by s_date asc"),
            {{QStringLiteral("d1"), from},
             {QStringLiteral("d2"), to},
             {QStringLiteral("cls"), store::letter(entryClass)},
             {QStringLiteral("member"), member}}};
}

} // namespace printing::sql
