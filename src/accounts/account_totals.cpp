#include "account_totals.h"

#include "accounts_statements.h"

#include "store/query.h"
#include "store/transaction.h"

namespace accounts {

QStringList accountTotalsStatements()
{
    QStringList texts;
    for (const store::Statement &statement : sql::accountTotals())
        texts << statement.text;
    return texts;
}

void rebuildAccountTotals(store::Query &query)
{
    // One transaction: one write to the disk instead of one per statement, and a
    // failing statement leaves the totals of the last rebuild instead of half-zeroed ones.
    store::Transaction transaction(query.connection());
    for (const store::Statement &statement : sql::accountTotals()) {
        query.prepare(statement);
        query.execSql();
    }
    transaction.commit();
}

} // namespace accounts
