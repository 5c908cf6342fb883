#include "desktop_statements.h"

namespace reports::desktop_sql {

store::Statement selectSignature()
{
    return {QStringLiteral("select daytxt from sys_sys"), {}};
}

store::Statement topExpenditure()
{
    return {QStringLiteral("select top 5  f_name as xxname,sum(s_jine) as jine  from s_z_all "
                           "where f_class='Z' group  by f_name order by sum(s_jine) desc"),
            {}};
}

store::Statement topIncome()
{
    return {QStringLiteral("select top 5  f_name as xxname,sum(s_jine) as jine  from s_z_all "
                           "where f_class='S' group  by f_name  order by sum(s_jine) desc"),
            {}};
}

store::Statement updateSignature(const QString &text)
{
    // An empty edit stores an empty text, not NULL.
    return {QStringLiteral("update sys_sys set daytxt=:daytxt"),
            {{QStringLiteral("daytxt"), text.isNull() ? QStringLiteral("") : text}}};
}

} // namespace reports::desktop_sql
