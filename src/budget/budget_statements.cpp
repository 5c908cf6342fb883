/*
 * Gives the budget page's three statements as fixed SQL with no bound values: every s_yushuan row,
 * the s_fenlei names with f_id 0 and class 'Z' under the alias 项目名称 used by the grid's lookup, and
 * zeroing null amounts.
 */
#include "budget_statements.h"

namespace budget::statements {

store::Statement budgetList()
{
    return {QStringLiteral("select * from s_yushuan"), {}};
}

store::Statement categoryNames()
{
    return {
        QStringLiteral("select id,f_name as 项目名称 from s_fenlei where f_id=0 and f_class='Z'"),
        {}};
}

store::Statement zeroMissingAmounts()
{
    return {QStringLiteral("update s_yushuan set y_money=0 where y_money is null"), {}};
}

} // namespace budget::statements
