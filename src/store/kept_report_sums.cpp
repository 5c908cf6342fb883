/*
 * Builds the SQL that keeps the report sums: three tables, and triggers that adjust one row of
 * each on every write of an entry. When a category, member or account that entries name changes,
 * the triggers refill those tables as a whole instead. createReportSums drops anything left over,
 * creates the tables and triggers, then fills them. fillReportSums derives the day and member
 * groupings from k_day and k_month, so those tables must already be current. reportSumDifferences
 * compares the kept rows with fresh groupings in both directions. Every trigger goes through
 * detail::trigger, so none of them fires while k_state counts a suspension.
 */
#include "kept_report_sums.h"

#include "connection.h"
#include "server_schema.h"

namespace store {
namespace kept {

using namespace Qt::StringLiterals;
using namespace detail;

namespace {

// The class an entry counts under in the reports: its category's top category's, as
// the entry view joins them; NULL where it is neither income nor expenditure.
QString entryClass(const QString &row)
{
    // When the category or its parent is missing, the subquery finds no row and yields NULL, as it
    // does for any other class.
    return u"(SELECT CASE WHEN p.f_class = 'S' THEN 'S' WHEN p.f_class = 'Z' THEN 'Z' END "
           u"FROM s_fenlei AS c JOIN s_fenlei AS p ON p.id = c.f_id WHERE c.id = "
           u"%1.f_fenleiid)"_s.arg(row);
}

QString exists(const QString &table, const QString &id)
{
    return u"EXISTS (SELECT 1 FROM %1 WHERE id = %2)"_s.arg(table, id);
}

// Each entry touches three tables. A day row counts only with a class and an existing member and
// account, and a member-month row only with an existing account. A category-month row always
// counts. All three track fractions and drop rows that end up counting no entry.
QString entry(const QString &row, int sign)
{
    const QString r = row + u'.';
    const QString cls = entryClass(row);
    const QString account = exists(u"z_zhanghu"_s, r + u"s_zhanghuid"_s);
    return keepRow(u"k_day_class"_s, {u"d"_s, u"cls"_s}, {r + u"s_date"_s, cls}, r + u"s_jine"_s,
                   sign, true, true,
                   u"%1 IS NOT NULL AND %2 AND %3"_s.arg(
                       cls, exists(u"s_user"_s, r + u"s_userid"_s), account))
        + keepRow(u"k_month_member"_s, {u"m"_s, u"uid"_s, u"cls"_s},
                  {u"substr(%1s_date, 1, 7)"_s.arg(r), r + u"s_userid"_s, cls}, r + u"s_jine"_s,
                  sign, true, true, u"%1 IS NOT NULL AND %2"_s.arg(cls, account))
        + keepRow(u"k_month_category"_s, {u"m"_s, u"cat"_s},
                  {u"substr(%1s_date, 1, 7)"_s.arg(r), r + u"f_fenleiid"_s}, r + u"s_jine"_s, sign,
                  true, true);
}

// ELSE 'Z' is enough here because TopJoin already keeps only the classes S and Z.
const QString ClassOfTop = u"CASE WHEN p.f_class = 'S' THEN 'S' ELSE 'Z' END"_s;
// Ends in a WHERE clause so that freshMonthMembers can append its own condition with AND.
const QString TopJoin = u"JOIN s_fenlei AS c ON c.id = k.cat JOIN s_fenlei AS p ON p.id = "
                        u"c.f_id WHERE p.f_class IN ('S', 'Z')"_s;

// Fresh groupings in the tables' columns, from the day and month sums (which the
// other kept tables' check compares with the entries). Plain SQL either engine runs.
QString freshDayClasses()
{
    // k_day already leaves out entries whose member or account is missing, so no filter is needed.
    // The join drops any category that has no parent.
    return u"SELECT k.d AS d, %1 AS cls, sum(k.units) AS units, sum(k.amounts) AS amounts, "
           u"sum(k.reals) AS reals, sum(k.items) AS items FROM k_day AS k %2 GROUP BY k.d, %1"_s
               .arg(ClassOfTop, TopJoin);
}

QString freshMonthMembers()
{
    // Only the account is checked here: per the tables' rules, a missing member still counts in
    // this report.
    return u"SELECT k.m AS m, k.uid AS uid, %1 AS cls, sum(k.units) AS units, sum(k.amounts) AS "
           u"amounts, sum(k.reals) AS reals, sum(k.items) AS items FROM k_month AS k %2 AND "
           u"k.acc IN (SELECT id FROM z_zhanghu) GROUP BY k.m, k.uid, %1"_s.arg(ClassOfTop,
                                                                                TopJoin);
}

QString freshMonthCategories()
{
    // Covers every k_month row without any join, because this report keeps every entry.
    return u"SELECT k.m AS m, k.cat AS cat, sum(k.units) AS units, sum(k.amounts) AS amounts, "
           u"sum(k.reals) AS reals, sum(k.items) AS items FROM k_month AS k GROUP BY k.m, "
           u"k.cat"_s;
}

// The journal's rows straight from the entries: after a member or an account came or
// went, when the day sums are being counted again too (in no set order).
QString freshDayClassesFromEntries()
{
    // Reads s_shouru directly, because when a member or account trigger fires, k_day may not yet
    // have been refilled. GROUP BY 2 groups by the second output column, the class.
    return u"SELECT e.s_date, %1, sum(%2), sum(%3), sum(%4), count(*) FROM s_shouru AS e "
           u"JOIN s_fenlei AS c ON c.id = e.f_fenleiid JOIN s_fenlei AS p ON p.id = c.f_id "
           u"WHERE p.f_class IN ('S', 'Z') AND e.s_userid IN (SELECT id FROM s_user) AND "
           u"e.s_zhanghuid IN (SELECT id FROM z_zhanghu) GROUP BY e.s_date, 2"_s.arg(
               ClassOfTop, units(u"e.s_jine"_s), isAmount(u"e.s_jine"_s),
               isFraction(u"e.s_jine"_s));
}

// These column lists must follow the order of the fresh SELECTs, because INSERT … SELECT matches
// columns by position.
const QString DayColumns = u"d, cls, units, amounts, reals, items"_s;
const QString MonthColumns = u"m, uid, cls, units, amounts, reals, items"_s;
const QString CategoryColumns = u"m, cat, units, amounts, reals, items"_s;

QString refillDayClasses(const QString &from)
{
    // Empties the table before inserting, so the refill replaces every row rather than adding to
    // existing ones.
    return u"DELETE FROM k_day_class;\nINSERT INTO k_day_class (%1) %2;\n"_s.arg(DayColumns, from);
}

QString refillMonthMembers()
{
    return u"DELETE FROM k_month_member;\nINSERT INTO k_month_member (%1) %2;\n"_s.arg(
        MonthColumns, freshMonthMembers());
}

// Whether entries name the row (their category, or a top category's sub-categories);
// only then does a change of it change the reports.
QString namedCategory(const QString &row)
{
    // Looks in k_account rather than scanning the entries. The second test catches a top category
    // whose entries name only its sub-categories.
    return u"EXISTS (SELECT 1 FROM k_account WHERE cat = %1.id) OR EXISTS (SELECT 1 FROM "
           u"s_fenlei WHERE f_id = %1.id)"_s.arg(row);
}

QString namedBy(const QString &column, const QString &row)
{
    return u"EXISTS (SELECT 1 FROM s_shouru WHERE %1 = %2.id)"_s.arg(column, row);
}

QString either(const QString &old, const QString &fresh)
{
    return u"(%1) OR (%2)"_s.arg(old, fresh);
}

QString triggers()
{
    const QString entryColumns = u"f_fenleiid, s_jine, s_userid, s_zhanghuid, s_date"_s;
    // Each change is checked with IS NOT so that a NULL parent or class still compares. If only
    // other columns change, no refill happens.
    const QString categoryMoved = u"(OLD.id IS NOT NEW.id OR OLD.f_id IS NOT NEW.f_id OR "
                                  u"OLD.f_class IS NOT NEW.f_class) AND (%1)"_s.arg(
                                      either(namedCategory(u"OLD"_s), namedCategory(u"NEW"_s)));
    // k_month_category is not refilled here: its rows are keyed by the category id that the
    // entries carry, which a category change leaves as it is.
    const QString categories = refillDayClasses(freshDayClasses()) + refillMonthMembers();
    // A member's existence gates only the day classes, so only they are counted again, and from
    // the entries themselves.
    const QString members = refillDayClasses(freshDayClassesFromEntries());
    // An account's existence gates both the day and the member-month rows, so both are refilled.
    const QString accounts = members + refillMonthMembers();
    const QString member = u"s_userid"_s, account = u"s_zhanghuid"_s;
    // An update first takes the old row away and then adds the new one. A change only of the date
    // thus moves the amount from one day row to another.
    return trigger(u"k_report_entry_insert"_s, u"INSERT ON s_shouru"_s, entry(u"NEW"_s, 1))
        + trigger(u"k_report_entry_delete"_s, u"DELETE ON s_shouru"_s, entry(u"OLD"_s, -1))
        + trigger(u"k_report_entry_update"_s, u"UPDATE OF %1 ON s_shouru"_s.arg(entryColumns),
                  entry(u"OLD"_s, -1) + entry(u"NEW"_s, 1))
        + trigger(u"k_report_category_insert"_s, u"INSERT ON s_fenlei"_s, categories,
                  namedCategory(u"NEW"_s))
        + trigger(u"k_report_category_delete"_s, u"DELETE ON s_fenlei"_s, categories,
                  namedCategory(u"OLD"_s))
        + trigger(u"k_report_category_update"_s, u"UPDATE OF id, f_id, f_class ON s_fenlei"_s,
                  categories, categoryMoved)
        + trigger(u"k_report_member_insert"_s, u"INSERT ON s_user"_s, members,
                  namedBy(member, u"NEW"_s))
        + trigger(u"k_report_member_delete"_s, u"DELETE ON s_user"_s, members,
                  namedBy(member, u"OLD"_s))
        + trigger(u"k_report_member_update"_s, u"UPDATE OF id ON s_user"_s, members,
                  either(namedBy(member, u"OLD"_s), namedBy(member, u"NEW"_s)))
        + trigger(u"k_report_account_insert"_s, u"INSERT ON z_zhanghu"_s, accounts,
                  namedBy(account, u"NEW"_s))
        + trigger(u"k_report_account_delete"_s, u"DELETE ON z_zhanghu"_s, accounts,
                  namedBy(account, u"OLD"_s))
        + trigger(u"k_report_account_update"_s, u"UPDATE OF id ON z_zhanghu"_s, accounts,
                  either(namedBy(account, u"OLD"_s), namedBy(account, u"NEW"_s)));
}

QString tables()
{
    // No primary keys: keepRow finds rows by a NULL-safe IS match, so a NULL date, member or class
    // still gets a row of its own.
    return u"CREATE TABLE k_day_class (d TEXT, cls TEXT, units INTEGER NOT NULL, amounts "
           u"INTEGER NOT NULL, reals INTEGER NOT NULL, items INTEGER NOT NULL);\n"
           u"CREATE INDEX k_day_class_key ON k_day_class (cls, d);\n"
           u"CREATE TABLE k_month_member (m TEXT, uid INTEGER, cls TEXT, units INTEGER NOT "
           u"NULL, amounts INTEGER NOT NULL, reals INTEGER NOT NULL, items INTEGER NOT NULL);\n"
           u"CREATE INDEX k_month_member_key ON k_month_member (cls, m, uid);\n"
           u"CREATE TABLE k_month_category (m TEXT, cat INTEGER, units INTEGER NOT NULL, amounts "
           u"INTEGER NOT NULL, reals INTEGER NOT NULL, items INTEGER NOT NULL);\n"
           u"CREATE INDEX k_month_category_key ON k_month_category (m, cat);\n"_s;
}

// What an earlier run of the step may have left (a file whose version was set back).
QString dropAll()
{
    QString sql;
    // The four names times three events give exactly the twelve trigger names that triggers()
    // creates.
    for (const char *what : {"entry", "category", "member", "account"}) {
        for (const char *event : {"insert", "delete", "update"})
            sql += u"DROP TRIGGER IF EXISTS k_report_%1_%2;\n"_s.arg(QString::fromLatin1(what),
                                                                     QString::fromLatin1(event));
    }
    // The tables are dropped only after their triggers, which refer to them.
    return sql
        + u"DROP TABLE IF EXISTS k_day_class;\nDROP TABLE IF EXISTS k_month_member;\nDROP TABLE "
          u"IF EXISTS k_month_category;\n"_s;
}

} // namespace

void createReportSums(Connection &connection)
{
    // Runs as one script, so the triggers exist before the fill. Writes made during the fill are
    // therefore kept as well.
    connection.execNative(dropAll() + tables() + triggers());
    fillReportSums(connection);
}

void fillReportSums(Connection &connection)
{
    connection.execNative(refillDayClasses(freshDayClasses()) + refillMonthMembers()
                          + u"DELETE FROM k_month_category;\nINSERT INTO k_month_category (%1) "
                            u"%2;\n"_s.arg(CategoryColumns, freshMonthCategories()));
}

QStringList reportSumDifferences(Connection &connection)
{
    // Rows counting no entry are left out, so a zero row on either side is not reported as a
    // difference.
    const QString keptDays = u"SELECT %1 FROM k_day_class WHERE items <> 0"_s.arg(DayColumns);
    const QString keptMonths
        = u"SELECT %1 FROM k_month_member WHERE items <> 0"_s.arg(MonthColumns);
    const QString keptCategories
        = u"SELECT %1 FROM k_month_category WHERE items <> 0"_s.arg(CategoryColumns);
    // Each check runs in both directions. A row that differs in any column shows twice: once as
    // kept and missing from the fresh grouping, and once the other way round.
    return missing(connection, u"kept journal day not in the day sums"_s, keptDays,
                   freshDayClasses())
        + missing(connection, u"journal day of the day sums not kept"_s, freshDayClasses(),
                  keptDays)
        + missing(connection, u"kept member month not in the month sums"_s, keptMonths,
                  freshMonthMembers())
        + missing(connection, u"member month of the month sums not kept"_s, freshMonthMembers(),
                  keptMonths)
        + missing(connection, u"kept category month not in the month sums"_s, keptCategories,
                  freshMonthCategories())
        + missing(connection, u"category month of the month sums not kept"_s,
                  freshMonthCategories(), keptCategories);
}

} // namespace kept

// Runs inside the upgrade's transaction, after the other kept tables were made.
void addReportSums(Connection &connection)
{
    kept::createReportSums(connection);
}

void addReportSumsOnServer(Connection &connection)
{
    runServerScript(connection, QStringLiteral("60_kept_days.sql"));
}

} // namespace store
