/*
 * Keeps per-month, per-account, per-day and per-account-total sums of the entries, loans and
 * transfers up to date through triggers. It then writes the totals into the account rows. The
 * detail pieces build SQL text that the report sums share. keepRow makes the insert, update and
 * delete for one sum row, and trigger() wraps a body so it fires only while k_state.suspended is
 * 0. create drops, creates, fills and refreshes the accounts. rebuild repeats the fill, the report
 * sums and the refresh inside one transaction; on a server book it calls the server's own
 * functions instead. differences lists every kept row that a fresh grouping lacks, and the
 * reverse. Suspension raises and lowers the counter that turns all triggers off.
 */
#include "kept_sums.h"
#include "kept_report_sums.h"

#include "connection.h"
#include "native_statement.h"
#include "transaction.h"

#include <QVariantList>

namespace store::kept {

using namespace Qt::StringLiterals;

namespace detail {

// An amount as an integer count of 1/10 000 yuan, exactly as the store's sum() takes
// it: whole numbers scaled, others scaled and rounded half away from zero (the
// difference to the truncated value is exact in binary floating point).
QString units(const QString &x)
{
    // Example: a scaled value of 123.5 truncates to 123, lies 0.5 above it, and becomes 124. A
    // value of -123.5 becomes -124, while 123.4 stays 123. NULL, text and blobs give 0.
    const QString scaled = u"(%1 * 10000.0)"_s.arg(x);
    const QString truncated = u"CAST(%1 AS INTEGER)"_s.arg(scaled);
    return u"(CASE typeof(%1) WHEN 'integer' THEN %1 * 10000 WHEN 'real' THEN %2 + CASE WHEN "
           u"%3 - %2 >= 0.5 THEN 1 WHEN %3 - %2 <= -0.5 THEN -1 ELSE 0 END ELSE 0 END)"_s.arg(
               x, truncated, scaled);
}

// Counted by sum() as a value (NULL is not) and as one that is not a whole number.
QString isAmount(const QString &x)
{
    return u"(%1 IS NOT NULL)"_s.arg(x);
}

QString isFraction(const QString &x)
{
    // Text counts as well, because sum() returns a real as soon as it has seen text.
    return u"(typeof(%1) IN ('real', 'text'))"_s.arg(x);
}

// Adds (sign 1) or takes away (sign -1) one amount in a row of `table` found by `key`
// (NULL-safe); a row is made when missing and, where `dropEmpty`, goes when it counts
// no entry. Nothing is kept where `condition` does not hold.
QString keepRow(const QString &table, const QStringList &columns, const QStringList &values,
                const QString &amount, int sign, bool withFractions, bool dropEmpty,
                const QString &condition)
{
    // columns and values are paired by index, so both lists must have the same length. IS makes a
    // NULL key match a NULL column.
    QStringList key;
    for (qsizetype i = 0; i < columns.size(); ++i)
        key << u"%1 IS %2"_s.arg(columns[i], values[i]);
    const QString where = key.join(u" AND "_s);
    const QString counts = withFractions ? u"amounts, reals, items"_s : u"amounts, items"_s;
    const QString zeros = withFractions ? u"0, 0, 0, 0"_s : u"0, 0, 0"_s;
    const QString op = sign > 0 ? u"+"_s : u"-"_s;
    const QString fractions
        = withFractions ? u"reals = reals %1 %2, "_s.arg(op, isFraction(amount)) : QString();
    // A zero row is inserted only when the key is absent and the condition holds. The update below
    // then adds to it, so the insert and the update must run in this order.
    QString sql
        = u"INSERT INTO %1 (%2, units, %3) SELECT %4, %5 WHERE (%6) AND NOT EXISTS "
          u"(SELECT 1 FROM %1 WHERE %7);\n"_s.arg(table, columns.join(u", "_s), counts,
                                                  values.join(u", "_s), zeros, condition, where);
    // The condition is repeated here: where it fails, the insert made nothing and the update must
    // not touch a row either. Example: taking away the only entry of a row brings items from 1 to
    // 0.
    sql += u"UPDATE %1 SET units = units %2 %3, amounts = amounts %2 %4, %5items = items %2 1 "
           u"WHERE %6 AND (%7);\n"_s.arg(table, op, units(amount), isAmount(amount), fractions,
                                         where, condition);
    // Only taking an amount away can empty a row. A row whose items drop to 0 is then deleted, so
    // kept tables hold no rows that count no entry.
    if (sign < 0 && dropEmpty)
        sql += u"DELETE FROM %1 WHERE %2 AND items = 0;\n"_s.arg(table, where);
    return sql;
}

// Tests for 0, not for false, so nested Suspension objects keep the triggers off until the last
// one ends.
const QString Active = u"(SELECT suspended FROM k_state) = 0"_s;

QString trigger(const QString &name, const QString &event, const QString &body, const QString &when)
{
    // The arguments fill %1 to %5 in order, so `when` lands in the WHEN clause and `body` between
    // BEGIN and END.
    return u"CREATE TRIGGER %1 AFTER %2 FOR EACH ROW WHEN %3 AND (%5) BEGIN\n%4END;\n"_s.arg(
        name, event, Active, body, when);
}

// The rows of `a` that `b` lacks, one line each, headed by `what`.
QStringList missing(Connection &connection, const QString &what, const QString &a, const QString &b)
{
    // EXCEPT also folds duplicate rows, so each missing row is listed once.
    QStringList lines;
    // Run as it stands on either engine (the server wants its subqueries named).
    PreparedStatement rows(
        connection,
        Statement {{}, {}, u"SELECT * FROM (%1) AS a EXCEPT SELECT * FROM (%2) AS b"_s.arg(a, b)});
    while (rows.step()) {
        QStringList cells;
        for (int c = 0; c < rows.columnCount(); ++c)
            cells << (rows.value(c).isNull() ? u"NULL"_s : rows.value(c).toString());
        lines << what + u": "_s + cells.join(u'|');
    }
    return lines;
}

} // namespace detail

QString amountOf(const QString &row)
{
    // Example: units 12345 with no reals gives 1.2345; units 20000 gives the integer 2; with
    // amounts 0 the result is NULL.
    return u"CASE WHEN %1.amounts = 0 THEN NULL WHEN %1.reals = 0 AND %1.units % 10000 = 0 "
           u"THEN %1.units / 10000 ELSE %1.units / 10000.0 END"_s.arg(row);
}

QString totalOf(const QString &row)
{
    // Works like amountOf, but over a group, so the sums of the counts decide whether the total is
    // NULL, whole or real.
    return u"CASE WHEN sum(%1.amounts) = 0 THEN NULL WHEN sum(%1.reals) = 0 AND sum(%1.units) "
           u"% 10000 = 0 THEN sum(%1.units) / 10000 ELSE sum(%1.units) / 10000.0 END"_s.arg(row);
}

namespace {

using namespace detail;

// The kind an entry's amount counts under in the account totals: by its category's top
// category, as the entry view joins them, when its member exists; NULL when it counts
// nowhere.
QString entryKind(const QString &row)
{
    // Gives 1 for income and 2 for expenditure. The class is matched without regard to case. The
    // result is NULL when the category, its parent or the member is missing.
    return u"(SELECT CASE WHEN p.f_class = 'S' COLLATE NOCASE THEN 1 WHEN p.f_class = 'Z' "
           u"COLLATE NOCASE THEN 2 END FROM s_fenlei AS c JOIN s_fenlei AS p ON p.id = c.f_id "
           u"WHERE c.id = %1.f_fenleiid AND EXISTS (SELECT 1 FROM s_user AS u WHERE u.id = "
           u"%1.s_userid))"_s.arg(row);
}

QString keepTotal(const QString &account, const QString &kind, const QString &amount, int sign)
{
    // Nothing is kept without an account and a kind. k_total has no reals column, so fractions are
    // not tracked.
    return keepRow(u"k_total"_s, {u"acc"_s, u"kind"_s}, {account, kind}, amount, sign, false, true,
                   u"%1 IS NOT NULL AND %2 IS NOT NULL"_s.arg(account, kind));
}

QString entry(const QString &row, int sign)
{
    const QString r = row + u'.';
    // k_month and k_account count every entry. k_day counts only entries whose member and account
    // exist. The total counts only where entryKind gives a kind.
    return keepRow(u"k_month"_s, {u"m"_s, u"cat"_s, u"uid"_s, u"acc"_s},
                   {u"substr(%1s_date, 1, 7)"_s.arg(r), r + u"f_fenleiid"_s, r + u"s_userid"_s,
                    r + u"s_zhanghuid"_s},
                   r + u"s_jine"_s, sign, true, true)
        + keepRow(u"k_account"_s, {u"acc"_s, u"cat"_s, u"uid"_s},
                  {r + u"s_zhanghuid"_s, r + u"f_fenleiid"_s, r + u"s_userid"_s}, r + u"s_jine"_s,
                  sign, true, true)
        + keepRow(u"k_day"_s, {u"d"_s, u"cat"_s}, {r + u"s_date"_s, r + u"f_fenleiid"_s},
                  r + u"s_jine"_s, sign, true, true,
                  u"EXISTS (SELECT 1 FROM s_user WHERE id = %1s_userid) AND EXISTS (SELECT 1 "
                  u"FROM z_zhanghu WHERE id = %1s_zhanghuid)"_s.arg(r))
        + keepTotal(r + u"s_zhanghuid"_s, entryKind(row), r + u"s_jine"_s, sign);
}

QString loan(const QString &row, int sign)
{
    // Loans count as kind 3 or 4 by their class; any other class gives NULL and counts nowhere.
    const QString kind = u"(CASE WHEN %1.j_class = 'S' COLLATE NOCASE THEN 3 WHEN %1.j_class = "
                         u"'Z' COLLATE NOCASE THEN 4 END)"_s.arg(row);
    return keepTotal(row + u".z_id"_s, kind, row + u".j_yuMoney"_s, sign);
}

QString transfer(const QString &row, int sign)
{
    // The same amount goes to zh2 as kind 5, the z_zhuanru column, and to zh1 as kind 6, the
    // z_zhuanchu column.
    return keepTotal(row + u".zh2"_s, u"5"_s, row + u".zXmoney"_s, sign)
        + keepTotal(row + u".zh1"_s, u"6"_s, row + u".zXmoney"_s, sign);
}

// Income and expenditure per account again from k_account: after a change of the
// categories or members, which decide where (and whether) an entry counts.
QString recountEntryKinds()
{
    // Only kinds 1 and 2 are rebuilt; loans and transfers keep their rows. ELSE 2 is enough
    // because the WHERE clause keeps only S and Z.
    return u"DELETE FROM k_total WHERE kind IN (1, 2);\n"
           u"INSERT INTO k_total (acc, kind, units, amounts, items) SELECT a.acc, CASE WHEN "
           u"p.f_class = 'S' COLLATE NOCASE THEN 1 ELSE 2 END AS kind, sum(a.units), "
           u"sum(a.amounts), sum(a.items) FROM k_account AS a JOIN s_fenlei AS c ON c.id = a.cat "
           u"JOIN s_fenlei AS p ON p.id = c.f_id WHERE a.acc IS NOT NULL AND p.f_class COLLATE "
           u"NOCASE IN ('S', 'Z') AND a.uid IN (SELECT id FROM s_user) GROUP BY a.acc, kind;\n"_s;
}

// The day sums again, after a member or an account that entries name came or went.
QString freshDays()
{
    // INDEXED BY makes the statement fail to prepare if the index s_shouru_date does not exist.
    return u"SELECT s_date, f_fenleiid, sum(%1), sum(%2), sum(%3), count(*) FROM s_shouru INDEXED "
           u"BY s_shouru_date WHERE s_userid IN (SELECT id FROM s_user) AND s_zhanghuid IN (SELECT "
           u"id FROM z_zhanghu) "
           u"GROUP BY s_date, f_fenleiid"_s.arg(units(u"s_jine"_s), isAmount(u"s_jine"_s),
                                                isFraction(u"s_jine"_s));
}

QString refillDays()
{
    return u"DELETE FROM k_day;\nINSERT INTO k_day (d, cat, units, amounts, reals, items) %1;\n"_s
        .arg(freshDays());
}

// A kept figure as the full rebuild stores it: 0 without rows, NULL when no amount was
// given, else the exact sum (whole numbers as integers).
QString figure(int kind)
{
    // (acc, kind) is the primary key, so max() reads the one matching row. Example: units 15000,
    // amounts 2, items 2 gives 1.5; no row gives 0.
    return u"(SELECT CASE WHEN count(*) = 0 OR max(t.items) = 0 THEN 0 WHEN max(t.amounts) = 0 "
           u"THEN NULL WHEN typeof(max(t.units)) = 'integer' AND max(t.units) % 10000 = 0 THEN "
           u"max(t.units) / 10000 ELSE max(t.units) / 10000.0 END FROM k_total AS t WHERE t.acc "
           u"= z_zhanghu.id AND t.kind = %1)"_s.arg(kind);
}

const char *const TotalColumns[]
    = {"z_shouru", "z_zhichu", "z_jieru", "z_jiechu", "z_zhuanru", "z_zhuanchu"};

QString refresh(const QString &where)
{
    QStringList sets;
    // The kind k fills the column TotalColumns[k - 1], so the order of that array must follow the
    // kind numbers.
    for (int kind = 1; kind <= 6; ++kind)
        sets << u"%1 = %2"_s.arg(QString::fromLatin1(TotalColumns[kind - 1]), figure(kind));
    // The balance is set by a second statement so that it reads the six figures just written. A
    // `where` of "1" updates every account.
    return u"UPDATE z_zhanghu SET %1 WHERE %2;\n"
           u"UPDATE z_zhanghu SET z_yue = "
           u"z_qcje+z_shouru+z_jieru+z_zhuanru-z_zhichu-z_jiechu-z_zhuanchu WHERE %2;\n"_s.arg(
               sets.join(u", "_s), where);
}

// The day sums count an entry while its member and account exist: when one that entries
// name comes or goes, they are counted again (only then; a new member or account
// normally has no entries yet).
QString dayTriggers(const QString &prefix, const QString &table, const QString &column)
{
    // Fires the refill only when an entry names the row, before or after the change.
    const auto named = [&](const QString &row) {
        return u"EXISTS (SELECT 1 FROM s_shouru WHERE %1 = %2.id)"_s.arg(column, row);
    };
    return trigger(prefix + u"_insert"_s, u"INSERT ON "_s + table, refillDays(), named(u"NEW"_s))
        + trigger(prefix + u"_delete"_s, u"DELETE ON "_s + table, refillDays(), named(u"OLD"_s))
        + trigger(prefix + u"_update"_s, u"UPDATE OF id ON "_s + table, refillDays(),
                  named(u"OLD"_s) + u" OR "_s + named(u"NEW"_s));
}

// What an earlier run of the step may have left (a file whose version was set back).
QString dropAll()
{
    QString sql;
    // The list must name every trigger that triggers() and dayTriggers() create, or a trigger left
    // over from a set-back file would survive alongside the new one.
    for (const char *name :
         {"k_entry_insert",       "k_entry_delete",       "k_entry_update",
          "k_loan_insert",        "k_loan_delete",        "k_loan_update",
          "k_transfer_insert",    "k_transfer_delete",    "k_transfer_update",
          "k_category_insert",    "k_category_delete",    "k_category_update",
          "k_member_insert",      "k_member_delete",      "k_member_update",
          "k_day_member_insert",  "k_day_member_delete",  "k_day_member_update",
          "k_day_account_insert", "k_day_account_delete", "k_day_account_update"})
        sql += u"DROP TRIGGER IF EXISTS %1;\n"_s.arg(QString::fromLatin1(name));
    for (const char *name : {"k_state", "k_month", "k_account", "k_total", "k_day"})
        sql += u"DROP TABLE IF EXISTS %1;\n"_s.arg(QString::fromLatin1(name));
    return sql;
}

QString tables()
{
    // k_state holds one row, starting at 0: no suspension.
    return u"CREATE TABLE k_state (suspended INTEGER NOT NULL);\n"
           u"INSERT INTO k_state (suspended) VALUES (0);\n"
           u"CREATE TABLE k_month (m TEXT, cat INTEGER, uid INTEGER, acc INTEGER, units INTEGER "
           u"NOT NULL, amounts INTEGER NOT NULL, reals INTEGER NOT NULL, items INTEGER NOT NULL);\n"
           u"CREATE INDEX k_month_key ON k_month (m, cat, uid, acc);\n"
           u"CREATE TABLE k_account (acc INTEGER, cat INTEGER, uid INTEGER, units INTEGER NOT "
           u"NULL, amounts INTEGER NOT NULL, reals INTEGER NOT NULL, items INTEGER NOT NULL);\n"
           u"CREATE INDEX k_account_key ON k_account (acc, cat, uid);\n"
           u"CREATE TABLE k_day (d TEXT, cat INTEGER, units INTEGER NOT NULL, amounts INTEGER "
           u"NOT NULL, reals INTEGER NOT NULL, items INTEGER NOT NULL);\n"
           u"CREATE INDEX k_day_key ON k_day (d, cat);\n"
           u"CREATE TABLE k_total (acc INTEGER NOT NULL, kind INTEGER NOT NULL, units INTEGER NOT "
           u"NULL, amounts INTEGER NOT NULL, items INTEGER NOT NULL, PRIMARY KEY (acc, kind));\n"_s;
}

QString triggers()
{
    const QString entryColumns = u"f_fenleiid, s_jine, s_userid, s_zhanghuid, s_date"_s;
    // The category and member triggers have no WHEN condition of their own, so every change
    // recounts kinds 1 and 2 from k_account.
    return trigger(u"k_entry_insert"_s, u"INSERT ON s_shouru"_s, entry(u"NEW"_s, 1))
        + trigger(u"k_entry_delete"_s, u"DELETE ON s_shouru"_s, entry(u"OLD"_s, -1))
        + trigger(u"k_entry_update"_s, u"UPDATE OF %1 ON s_shouru"_s.arg(entryColumns),
                  entry(u"OLD"_s, -1) + entry(u"NEW"_s, 1))
        + trigger(u"k_loan_insert"_s, u"INSERT ON s_jie"_s, loan(u"NEW"_s, 1))
        + trigger(u"k_loan_delete"_s, u"DELETE ON s_jie"_s, loan(u"OLD"_s, -1))
        + trigger(u"k_loan_update"_s, u"UPDATE OF j_class, z_id, j_yuMoney ON s_jie"_s,
                  loan(u"OLD"_s, -1) + loan(u"NEW"_s, 1))
        + trigger(u"k_transfer_insert"_s, u"INSERT ON s_zhanghistory"_s, transfer(u"NEW"_s, 1))
        + trigger(u"k_transfer_delete"_s, u"DELETE ON s_zhanghistory"_s, transfer(u"OLD"_s, -1))
        + trigger(u"k_transfer_update"_s, u"UPDATE OF zh1, zh2, zXmoney ON s_zhanghistory"_s,
                  transfer(u"OLD"_s, -1) + transfer(u"NEW"_s, 1))
        + trigger(u"k_category_insert"_s, u"INSERT ON s_fenlei"_s, recountEntryKinds())
        + trigger(u"k_category_delete"_s, u"DELETE ON s_fenlei"_s, recountEntryKinds())
        + trigger(u"k_category_update"_s, u"UPDATE OF id, f_id, f_class ON s_fenlei"_s,
                  recountEntryKinds())
        + trigger(u"k_member_insert"_s, u"INSERT ON s_user"_s, recountEntryKinds())
        + trigger(u"k_member_delete"_s, u"DELETE ON s_user"_s, recountEntryKinds())
        + trigger(u"k_member_update"_s, u"UPDATE OF id ON s_user"_s, recountEntryKinds())
        + dayTriggers(u"k_day_member"_s, u"s_user"_s, u"s_userid"_s)
        + dayTriggers(u"k_day_account"_s, u"z_zhanghu"_s, u"s_zhanghuid"_s);
}

// Fresh groupings of the rows, in the kept tables' columns.
QString freshMonths()
{
    // Groups by category before month, in the order the named index follows. The output columns
    // follow k_month's column order.
    return u"SELECT substr(s_date, 1, 7), f_fenleiid, s_userid, s_zhanghuid, sum(%1), sum(%2), "
           u"sum(%3), count(*) FROM s_shouru INDEXED BY s_shouru_fenlei_month GROUP BY "
           u"f_fenleiid, substr(s_date, 1, 7), "
           u"s_userid, s_zhanghuid"_s.arg(units(u"s_jine"_s), isAmount(u"s_jine"_s),
                                          isFraction(u"s_jine"_s));
}

QString freshAccounts()
{
    return u"SELECT s_zhanghuid, f_fenleiid, s_userid, sum(%1), sum(%2), sum(%3), count(*) FROM "
           u"s_shouru GROUP BY s_zhanghuid, f_fenleiid, s_userid"_s.arg(
               units(u"s_jine"_s), isAmount(u"s_jine"_s), isFraction(u"s_jine"_s));
}

QString freshTotals()
{
    const auto part = [](const QString &acc, const QString &kind, const QString &amount,
                         const QString &from) {
        // Each part keeps only rows with both an account and a kind. Kinds 1 to 6 are joined with
        // UNION ALL, so they can be compared with k_total as a whole.
        return u"SELECT %1 AS acc, %2 AS kind, sum(%3), sum(%4), count(*) FROM %5 WHERE %1 IS "
               u"NOT NULL AND %2 IS NOT NULL GROUP BY acc, kind"_s.arg(acc, kind, units(amount),
                                                                       isAmount(amount), from);
    };
    return part(u"e.s_zhanghuid"_s, entryKind(u"e"_s), u"e.s_jine"_s, u"s_shouru AS e"_s)
        + u" UNION ALL "_s
        + part(u"z_id"_s,
               u"(CASE WHEN j_class = 'S' COLLATE NOCASE THEN 3 WHEN j_class = 'Z' COLLATE "
               u"NOCASE THEN 4 END)"_s,
               u"j_yuMoney"_s, u"s_jie"_s)
        + u" UNION ALL "_s + part(u"zh2"_s, u"5"_s, u"zXmoney"_s, u"s_zhanghistory"_s)
        + u" UNION ALL "_s + part(u"zh1"_s, u"6"_s, u"zXmoney"_s, u"s_zhanghistory"_s);
}

void fill(Connection &connection)
{
    // The order matters: k_account is summed from the fresh k_month, and recountEntryKinds reads
    // k_account. Only kinds 3 to 6 are taken from freshTotals; kinds 1 and 2 come from the
    // recount.
    connection.execNative(
        u"DELETE FROM k_month;\nDELETE FROM k_account;\nDELETE FROM k_total;\n"
        u"INSERT INTO k_month (m, cat, uid, acc, units, amounts, reals, items) %1;\n"
        u"INSERT INTO k_account (acc, cat, uid, units, amounts, reals, items) SELECT acc, cat, "
        u"uid, sum(units), sum(amounts), sum(reals), sum(items) FROM k_month GROUP BY acc, cat, "
        u"uid;\n"
        u"INSERT INTO k_total (acc, kind, units, amounts, items) SELECT * FROM (%2) WHERE kind "
        u">= 3;\n"_s.arg(freshMonths(), freshTotals())
        + recountEntryKinds() + refillDays());
}

// A server book keeps the same tables by its own triggers and functions (the server
// schema's 30_kept_sums.sql).
QStringList serverDifferences(Connection &connection)
{
    PreparedStatement lines(connection,
                            Statement {{}, {}, u"SELECT line FROM k_differences() AS line"_s});
    QStringList result;
    while (lines.step())
        result << lines.value(0).toString();
    return result;
}

} // namespace

void create(Connection &connection)
{
    // The accounts are refreshed last, so their columns show the sums just filled.
    connection.execNative(dropAll() + tables() + triggers());
    fill(connection);
    refreshAccounts(connection);
}

void rebuild(Connection &connection)
{
    // Kept sums are filled before the report sums, which are grouped from k_day and k_month, and
    // the accounts are refreshed after both.
    Transaction transaction(connection);
    if (connection.onServer())
        connection.execNative(u"SELECT k_fill()"_s); // the server's own form of the fill
    else
        fill(connection);
    fillReportSums(connection);
    refreshAccounts(connection);
    transaction.commit();
}

void refreshAccounts(Connection &connection)
{
    if (connection.onServer())
        connection.execNative(u"SELECT k_refresh_accounts()"_s);
    else
        connection.execNative(refresh(u"1"_s));
}

QStringList differences(Connection &connection)
{
    // A server book checks its own tables through k_differences(); only the report sums are
    // compared here.
    if (connection.onServer())
        return serverDifferences(connection) + reportSumDifferences(connection);
    const QString keptMonths
        = u"SELECT m, cat, uid, acc, units, amounts, reals, items FROM k_month WHERE items <> 0"_s;
    const QString keptAccounts = u"SELECT acc, cat, uid, units, amounts, reals, items FROM "
                                 u"k_account WHERE items <> 0"_s;
    const QString keptDays
        = u"SELECT d, cat, units, amounts, reals, items FROM k_day WHERE items <> 0"_s;
    const QString keptTotals
        = u"SELECT acc, kind, units, amounts, items FROM k_total WHERE items <> 0"_s;
    return missing(connection, u"kept month sum not in the entries"_s, keptMonths, freshMonths())
        + missing(connection, u"month sum of the entries not kept"_s, freshMonths(), keptMonths)
        + missing(connection, u"kept account sum not in the entries"_s, keptAccounts,
                  freshAccounts())
        + missing(connection, u"account sum of the entries not kept"_s, freshAccounts(),
                  keptAccounts)
        + missing(connection, u"kept total not in the rows"_s, keptTotals, freshTotals())
        + missing(connection, u"total of the rows not kept"_s, freshTotals(), keptTotals)
        + missing(connection, u"kept day sum not in the entries"_s, keptDays, freshDays())
        + missing(connection, u"day sum of the entries not kept"_s, freshDays(), keptDays)
        + reportSumDifferences(connection);
}

Suspension::Suspension(Connection &connection) : m_connection(connection)
{
    // The counter nests: each Suspension adds one, and triggers stay off until every one has
    // ended.
    m_connection.execNative(u"UPDATE k_state SET suspended = suspended + 1"_s);
}

Suspension::~Suspension()
{
    try {
        // Errors are caught because a destructor that throws during stack unwinding ends the
        // program.
        m_connection.execNative(u"UPDATE k_state SET suspended = suspended - 1"_s);
    } catch (...) {
        // The transaction it lives in is rolled back with the count.
    }
}

} // namespace store::kept
