#include "account_totals.h"

#include "accounts_statements.h"

#include "store/money.h"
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
    // A total too large for money would read back as another figure on every page:
    // refused, and the totals of the last rebuild stay.
    store::Query extremes(query.connection());
    extremes.open(sql::accountTotalsExtremes());
    for (int column = 0; column < extremes.fieldCount(); ++column) {
        if (store::Money::isBeyondRange(extremes.value(0, column)))
            throw store::MoneyOverflow();
    }
    transaction.commit();
}

} // namespace accounts
