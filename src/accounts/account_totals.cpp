#include "account_totals.h"

#include "accounts_statements.h"

#include "store/connection.h"
#include "store/kept_sums.h"
#include "store/money.h"
#include "store/native_statement.h"
#include "store/query.h"
#include "store/transaction.h"

#include <QVector>

namespace accounts {
namespace {

using namespace Qt::StringLiterals;

// Every account's totals with their stored types, by id. The file keeps a type per
// value (a whole sum may be stored as an integer); the server's column has one type.
std::vector<QVariantList> storedTotals(store::Connection &db)
{
    const QString typeOf = db.engine() == store::Connection::Engine::Server
        ? u"pg_typeof(%1)::text"_s
        : u"typeof(%1)"_s;
    QStringList columns {u"id"_s};
    for (const char *name :
         {"z_shouru", "z_zhichu", "z_jieru", "z_jiechu", "z_zhuanru", "z_zhuanchu", "z_yue"})
        columns << QString::fromLatin1(name) << typeOf.arg(QString::fromLatin1(name));
    return store::selectNative(
        db, u"SELECT "_s + columns.join(u", "_s) + u" FROM z_zhanghu ORDER BY id"_s);
}

QString cell(const QVariant &value)
{
    return value.isNull() ? u"NULL"_s : value.toString();
}

} // namespace

QStringList accountTotalsStatements()
{
    QStringList texts;
    for (const store::Statement &statement : sql::accountTotals())
        texts << statement.text;
    return texts;
}

void rebuildAccountTotals(store::Query &query)
{
    // One transaction: a refused total leaves the totals of the last rebuild.
    store::Transaction transaction(query.connection());
    store::kept::refreshAccounts(query.connection());
    // What a full rebuild left there is out of date from now on.
    const QVector<store::Statement> clears = sql::clearScratchTables();
    query.connection().execTogether({clears.cbegin(), clears.cend()});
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

QStringList accountTotalsDifferences(store::Connection &db)
{
    static const char *const names[]
        = {"z_shouru", "z_zhichu", "z_jieru", "z_jiechu", "z_zhuanru", "z_zhuanchu", "z_yue"};
    // Both sets are made inside a transaction that is rolled back.
    store::Transaction transaction(db);
    store::kept::refreshAccounts(db);
    const std::vector<QVariantList> kept = storedTotals(db);
    for (const store::Statement &statement : sql::accountTotals())
        db.exec(statement);
    const std::vector<QVariantList> rebuilt = storedTotals(db);
    QStringList lines;
    for (size_t row = 0; row < kept.size() && row < rebuilt.size(); ++row) {
        for (int c = 0; c < 7; ++c) {
            const int at = 1 + 2 * c;
            if (kept[row][at] == rebuilt[row][at] && kept[row][at + 1] == rebuilt[row][at + 1]
                && kept[row][at].isNull() == rebuilt[row][at].isNull())
                continue;
            lines << u"account %1 %2: kept %3 (%4), rebuilt %5 (%6)"_s.arg(
                cell(kept[row][0]), QString::fromLatin1(names[c]), cell(kept[row][at]),
                cell(kept[row][at + 1]), cell(rebuilt[row][at]), cell(rebuilt[row][at + 1]));
        }
    }
    return lines;
}

} // namespace accounts
