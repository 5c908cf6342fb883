/*
 * Builds the statement that reads one month's notes for the diary page, with year and month passed
 * as named parameters instead of being spliced into the text.
 */
#include "diary_statements.h"

namespace diary::statements {

store::Statement notesOfMonth(int year, int month)
{
    return {QStringLiteral("select id,n_date as 日期,n_info from notebook where Year(n_date)=:y "
                           "and month(n_date)=:m order by n_date desc"),
            {{QStringLiteral("y"), QString::number(year)},
             {QStringLiteral("m"), QString::number(month)}}};
}

} // namespace diary::statements
