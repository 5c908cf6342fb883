// The reports' sums on a server book are kept once per statement: after writes of many
// entries at once they hold exactly the figures a fresh count gives, and exactly what
// the row-by-row trigger of a version 6 book gave, and a version 6 book keeps its
// figures through the upgrade.
#include "server_cluster.h"
#include "store/connection.h"
#include "store/kept_sums.h"
#include "store/native_statement.h"
#include "store/schema.h"
#include "store/server_schema.h"
#include "store/transaction.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using testsupport::ServerCluster;

// Members 1 and 2, accounts 1 and 2; categories under an expenditure top (3, 4), an
// income top (5), a top of neither class (6), a missing top (7) and an income top
// whose class is in lower case (8). Entries also name member and account 99, which do
// not exist, and no category at all.
const QString Names
    = u"INSERT INTO s_user (id, sys_name, sys_pwd) VALUES (1, '甲', ''), (2, '乙', '');\n"
      u"INSERT INTO z_zhanghu (id, z_name, z_qcje) VALUES (1, '现金', 0), (2, '银行卡', 0);\n"
      u"INSERT INTO s_fenlei (id, f_id, f_class, f_name) VALUES (1, 0, 'Z', '餐饮'), "
      u"(2, 0, 'S', '工资'), (3, 1, 'Z', '早餐'), (4, 1, 'Z', '午餐'), (5, 2, 'S', '奖金'), "
      u"(10, 0, '', '其他'), (6, 10, '', '杂项'), (7, 77, 'Z', '无主'), (11, 0, 's', '理财'), "
      u"(8, 11, 's', '利息');\n"_s;

// `n` entries over about 400 days, every kind of key and amount among them.
QString entries(int n, int from = 1)
{
    return u"INSERT INTO s_shouru (f_fenleiid, s_jine, s_userid, s_zhanghuid, s_date, s_other) "
           u"SELECT (ARRAY[3, 4, 5, 6, 7, 8, NULL, 3, 5])[1 + i % 9], "
           u"CASE WHEN i % 13 = 0 THEN NULL WHEN i % 5 = 0 THEN (i % 700) / 8.0 "
           u"ELSE (i % 300) - 20 END, (ARRAY[1, 2, 99, NULL, 1])[1 + i % 5], "
           u"(ARRAY[1, 2, 99, NULL, 2, 1])[1 + i % 6], CASE WHEN i % 97 = 0 THEN NULL ELSE "
           u"to_char(date '2025-01-01' + (i * 7) % 400, 'YYYY-MM-DD') END, 'n' "
           u"FROM generate_series(%1, %2) AS i"_s.arg(from)
               .arg(from + n - 1);
}

struct Step
{
    const char *what;
    QString sql;
};

// Writes of many entries at once, as a wipe, a bill import or a restore makes them;
// `n` entries first, of which the half delete takes n / 2.
std::vector<Step> steps(int n)
{
    return {
        {"many entries added", entries(n)},
        {"entries moved between categories and classes",
         u"UPDATE s_shouru SET f_fenleiid = CASE f_fenleiid WHEN 3 THEN 5 WHEN 5 THEN 8 WHEN 8 "
         u"THEN 6 WHEN 6 THEN NULL ELSE 4 END WHERE id % 3 = 0"_s},
        {"entries moved between days and months",
         u"UPDATE s_shouru SET s_date = to_char(s_date::date + 20, 'YYYY-MM-DD') WHERE id % 5 "
         u"= 1"_s},
        {"entries moved between members and accounts",
         u"UPDATE s_shouru SET s_userid = CASE s_userid WHEN 1 THEN 2 WHEN 2 THEN 99 ELSE 1 END, "
         u"s_zhanghuid = CASE WHEN s_zhanghuid IS NULL THEN 2 WHEN id % 2 = 0 THEN 99 ELSE 1 "
         u"END WHERE id % 7 < 3"_s},
        {"amounts changed", u"UPDATE s_shouru SET s_jine = s_jine * 1.5 WHERE id % 4 = 0"_s},
        {"notes changed only", u"UPDATE s_shouru SET s_other = 'm'"_s},
        {"a member goes", u"DELETE FROM s_user WHERE id = 2"_s},
        {"entries moved while their member is gone",
         u"UPDATE s_shouru SET s_date = to_char(s_date::date - 31, 'YYYY-MM-DD'), s_jine = "
         u"s_jine + 0.25 WHERE s_userid = 2 AND id % 2 = 1"_s},
        {"the member comes back",
         u"INSERT INTO s_user (id, sys_name, sys_pwd) VALUES (2, '乙', '')"_s},
        {"several writes in one transaction",
         entries(n / 10, n + 1)
             + u";\nUPDATE s_shouru SET f_fenleiid = 3 WHERE id > %1;\n"
               u"DELETE FROM s_shouru WHERE id > %1 AND id % 2 = 1;\n"
               u"UPDATE s_shouru SET s_userid = 1 WHERE id > %1"_s.arg(n)},
        {"half of the entries deleted", u"DELETE FROM s_shouru WHERE id % 2 = 0"_s},
        {"a whole month deleted", u"DELETE FROM s_shouru WHERE s_date LIKE '2025-03-%'"_s},
        {"every entry deleted", u"DELETE FROM s_shouru"_s},
    };
}

// The three tables in full, in a set order, one line per row.
QStringList reportSums(store::Connection &db)
{
    QStringList lines;
    for (const QString &sql :
         {u"SELECT 'day', d, cls, units, amounts, reals, items FROM k_day_class ORDER BY d, cls"_s,
          u"SELECT 'member', m, uid, cls, units, amounts, reals, items FROM k_month_member "
          u"ORDER BY m, uid, cls"_s,
          u"SELECT 'category', m, cat, units, amounts, reals, items FROM k_month_category "
          u"ORDER BY m, cat"_s}) {
        for (const QVariantList &row : store::selectNative(db, sql)) {
            QStringList fields;
            for (const QVariant &value : row)
                fields << (value.isNull() ? u"NULL"_s : value.toString());
            lines << fields.join(u'|');
        }
    }
    return lines;
}

qint64 number(store::Connection &db, const QString &sql)
{
    return store::selectNative(db, sql).at(0).at(0).toLongLong();
}

// What is wrong with the kept sums: differences from a fresh count, and rows left
// behind that count no entry.
QStringList faults(store::Connection &db)
{
    QStringList lines = store::kept::differences(db);
    const qint64 empty = number(
        db,
        u"SELECT (SELECT count(*) FROM k_day_class WHERE items = 0) + (SELECT count(*) FROM "
        u"k_month_member WHERE items = 0) + (SELECT count(*) FROM k_month_category WHERE "
        u"items = 0)"_s);
    if (empty != 0)
        lines << u"%1 kept rows count no entry"_s.arg(empty);
    return lines;
}

// The row-level triggers on the entries among the kept sums' ones.
QStringList rowTriggersOnEntries(store::Connection &db)
{
    QStringList names;
    for (const QVariantList &row :
         store::selectNative(db,
                             u"SELECT tgname FROM pg_trigger WHERE tgrelid = "
                             u"'s_shouru'::regclass AND tgname LIKE 'k\\_%' AND "
                             u"(tgtype & 1) = 1 ORDER BY tgname"_s))
        names << row.at(0).toString();
    return names;
}

std::unique_ptr<store::Connection> currentBook()
{
    auto db = store::Connection::openServer(ServerCluster::instance().newDatabase(u"report"_s));
    store::createSchema(*db);
    db->execNative(Names);
    return db;
}

// A book as version 6 made it: the schema's files before the trash, whose entries'
// report sums a row trigger keeps.
std::unique_ptr<store::Connection> versionSixBook()
{
    auto db = store::Connection::openServer(ServerCluster::instance().newDatabase(u"report6"_s));
    store::Transaction made(*db);
    for (const QString &name :
         QDir(u":/server_schema"_s).entryList({u"*.sql"_s}, QDir::Files, QDir::Name)) {
        if (name < u"70"_s)
            store::runServerScript(*db, name);
    }
    store::recordServerSchemaVersion(*db, 6);
    made.commit();
    db->execNative(Names);
    return db;
}

TEST(ServerReportSums, EqualAFreshCountAfterWritesOfManyEntries)
{
    auto db = currentBook();
    EXPECT_TRUE(rowTriggersOnEntries(*db).isEmpty())
        << rowTriggersOnEntries(*db).join(u' ').toStdString();
    for (const Step &step : steps(40000)) {
        db->execNative(step.sql);
        const QStringList lines = faults(*db);
        ASSERT_TRUE(lines.isEmpty()) << step.what << ":\n" << lines.join(u'\n').toStdString();
    }
    EXPECT_TRUE(reportSums(*db).isEmpty());
}

// The same writes on a book of version 6 and on a new one give the same rows, to the
// last unit and count.
TEST(ServerReportSums, HoldWhatTheRowTriggerOfVersionSixHeld)
{
    auto old = versionSixBook();
    ASSERT_EQ(rowTriggersOnEntries(*old), QStringList {u"k_report_entry"_s});
    auto fresh = currentBook();
    for (const Step &step : steps(3000)) {
        old->execNative(step.sql);
        fresh->execNative(step.sql);
        ASSERT_EQ(reportSums(*fresh), reportSums(*old)) << step.what;
    }
}

TEST(ServerReportSums, AVersionSixBookKeepsItsFiguresThroughTheUpgrade)
{
    auto db = versionSixBook();
    const std::vector<Step> writes = steps(3000);
    for (std::size_t i = 0; i < 5; ++i)
        db->execNative(writes[i].sql);
    const QStringList before = reportSums(*db);
    ASSERT_FALSE(before.isEmpty());

    EXPECT_TRUE(store::upgradeSchema(*db));
    EXPECT_EQ(store::schemaVersion(*db), store::SchemaVersion);
    EXPECT_TRUE(rowTriggersOnEntries(*db).isEmpty())
        << rowTriggersOnEntries(*db).join(u' ').toStdString();
    EXPECT_EQ(reportSums(*db), before);

    for (std::size_t i = 5; i < writes.size(); ++i) {
        db->execNative(writes[i].sql);
        const QStringList lines = faults(*db);
        ASSERT_TRUE(lines.isEmpty()) << writes[i].what << ":\n" << lines.join(u'\n').toStdString();
    }
}

} // namespace
