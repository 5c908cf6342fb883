// Copying a whole book between the file and a family server: the round trip keeps
// every row and value, the server hands out ids past the copied ones, and a copy that
// is refused or fails leaves its target as it was.
#include "server_cluster.h"
#include "temp_database.h"

#include "store/book_copy.h"
#include "store/connection.h"
#include "store/kept_sums.h"
#include "store/native_statement.h"
#include "store/schema.h"
#include "store/store_error.h"
#include "store/transaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using store::Connection;
using store::StoreError;
using testsupport::ServerCluster;
using testsupport::TempDatabase;

const QString Password = QString::fromLatin1(TempDatabase::Password);

// Fills every table of a starter book: entries of both classes with whole, fractional,
// negative, missing and huge amounts, texts with the characters a COPY must escape,
// dates with and without a time, transfers, loans, budget, diary, schedule, members,
// the bill import's memory, the trash and the report scratch tables; the kept sums
// follow by the file's triggers. Some entries are deleted in the middle and at the end,
// so ids have gaps and the file's counter stands past the largest id.
void fillBook(Connection &db, int entries)
{
    store::Transaction transaction(db);
    const auto run = [&](const char *sql, const QVariantList &values = {}) {
        store::execNative(db, QString::fromUtf8(sql), values);
    };
    run("INSERT INTO s_user (sys_name, sys_pwd) VALUES ('妈妈', 'x'), ('爸爸', NULL), ('Tab\tme', "
        "'')");
    run("INSERT INTO z_zhanghu (z_name, z_qcje, z_shouru, z_zhichu, z_jieru, z_jiechu, z_zhuanru, "
        "z_zhuanchu, z_yue, z_other) VALUES ('信用卡', -1234.5678, 0, 0, 0, 0, 0, 0, 0, 'a\\b'), "
        "('房产', 999999999999.9999, 0, 0, 0, 0, 0, 0, 0, NULL)");
    std::vector<qint64> categories;
    for (const QVariantList &row : store::selectNative(
             db, QStringLiteral("SELECT id FROM s_fenlei WHERE f_id <> 0 ORDER BY id")))
        categories.push_back(row[0].toLongLong());
    const QVariant notes[] = {QStringLiteral("早餐"),
                              QVariant(),
                              QString(),
                              QStringLiteral("tab\there"),
                              QStringLiteral("line\nbreak\r\nend"),
                              QStringLiteral("back\\slash \\N 'quote' \"double\""),
                              QStringLiteral("😀 emoji")};
    store::NativeStatement insert(
        db,
        QStringLiteral("INSERT INTO s_shouru (f_fenleiid, s_jine, s_userid, s_other, "
                       "s_zhanghuid, s_date, f_class) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    for (int i = 0; i < entries; ++i) {
        // Amounts as the program stores them: the double nearest a count of 1/10 000.
        QVariant amount;
        switch (i % 6) {
        case 0:
            amount = qint64(i % 500);
            break;
        case 1:
            amount = qint64(i) * 37 / 10000.0;
            break;
        case 2:
            amount = 12.3456;
            break;
        case 3:
            amount = -7.5;
            break;
        case 4:
            amount = i % 50 == 4 ? QVariant() : QVariant(qint64(100));
            break;
        default:
            amount = i % 600 == 5 ? 99999999999.9999 : 0.0001;
            break;
        }
        const QDate day = QDate(2015, 1, 1).addDays(i % 3650);
        insert.reset();
        insert.bindAll({categories[size_t(i) % categories.size()], amount, qint64(1 + i % 5),
                        notes[i % 7], qint64(1 + i % 4), day.toString(Qt::ISODate),
                        i % 3 == 0 ? QStringLiteral("S") : QStringLiteral("Z")});
        while (insert.step()) { }
    }
    run("DELETE FROM s_shouru WHERE id % 97 = 0 OR id > ?1", {qint64(entries - 3)});
    for (int i = 0; i < 40; ++i)
        run("INSERT INTO s_zhanghistory (zh1, zh2, zdate, zXmoney, other) VALUES (?1, ?2, ?3, ?4, "
            "?5)",
            {qint64(1 + i % 3), qint64(2 + i % 3),
             QStringLiteral("2020-03-%1 08:15:30").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
             150.25 + i, i % 2 ? QVariant() : QVariant(QStringLiteral("转账"))});
    for (int i = 0; i < 30; ++i)
        run("INSERT INTO s_jie (j_class, j_date, z_id, j_chuMoney, j_ruMoney, j_yuMoney, "
            "j_shoudate, j_jiege, j_jiekuanren, j_other) VALUES (?1, '2021-05-06', ?2, ?3, 0, ?3, "
            "?4, '3%', '张三', NULL)",
            {i % 2 ? QStringLiteral("S") : QStringLiteral("Z"), qint64(1 + i % 4), 1000.5 * i,
             i % 3 ? QVariant() : QVariant(QStringLiteral("2022-01-01"))});
    run("UPDATE s_yushuan SET y_money = id * 10.5, y_x = 'x'");
    for (int i = 0; i < 20; ++i)
        run("INSERT INTO notebook (n_date, n_info) VALUES (?1, ?2)",
            {QStringLiteral("2019-07-%1").arg(1 + i, 2, 10, QLatin1Char('0')),
             QStringLiteral("第%1篇日记\n多行\t文本\\").arg(i).repeated(20)});
    run("INSERT INTO s_schedule (f_class, f_fenleiid, s_userid, s_zhanghuid, s_jine, s_other, "
        "q_unit, q_day, q_month, q_start, q_end, q_count, q_index, q_next, q_due) VALUES "
        "('Z', ?1, 1, 1, 3500, '房租', 'M', 5, 0, '2024-01-05', NULL, NULL, 3, '2024-04-05', "
        "'2024-04-05'), ('S', ?1, 2, 2, 8000.75, NULL, 'Y', 1, 2, '2023-02-01', '2030-01-01', 7, "
        "0, NULL, NULL)",
        {categories.front()});
    run("INSERT INTO s_schedule_done (q_id, q_date, q_how, s_id) VALUES (1, '2024-01-05', 'B', "
        "5), (1, '2024-02-05', 'S', NULL)");
    run("INSERT INTO s_import (i_order, i_source, i_entry) VALUES ('2024010122001', 'alipay', 8)");
    run("INSERT INTO s_importrule (r_kind, r_class, r_key, r_value) VALUES ('cat', 'Z', '美团', "
        "?1)",
        {categories.back()});
    run("INSERT INTO trash_batch (t_when, t_member) VALUES ('2024-03-01 10:00:00', '管理员')");
    run("INSERT INTO trash_s_shouru (t_batch, id, f_fenleiid, s_jine, s_userid, s_other, "
        "s_zhanghuid, s_date, f_class) VALUES (1, 97, ?1, 5.5, 1, '删了', 1, '2015-04-07', 'Z')",
        {categories.front()});
    run("INSERT INTO s_ls (s_date, s_a, s_b) VALUES ('2024-01-01', 1.5, NULL)");
    run("INSERT INTO s_renls (sdate, sname, s_s, s_z) VALUES ('2024-01', '妈妈', 10, 20.25)");
    run("INSERT INTO x_shou (xmoney, xid) VALUES (33.3333, 1)");
    transaction.commit();
}

QStringList tablesOf(Connection &file)
{
    QStringList names;
    for (const QVariantList &row :
         store::selectNative(file,
                             QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                            "'table' AND name NOT LIKE 'sqlite%' ORDER BY "
                                            "name")))
        names << row[0].toString();
    return names;
}

// Every table of `a` against `b`, row for row in id order, each value with its kind
// (a whole amount stays an integer, a fraction a real); the indexes, triggers and views
// and the planner's statistics alike.
void expectSameBook(Connection &a, Connection &b)
{
    for (const char *sql : {"SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type <> "
                            "'table' ORDER BY name",
                            "SELECT tbl, idx, stat FROM sqlite_stat1 ORDER BY tbl, idx"}) {
        const QString text = QString::fromLatin1(sql);
        EXPECT_EQ(store::selectNative(a, text), store::selectNative(b, text)) << sql;
    }
    const QStringList tables = tablesOf(a);
    ASSERT_EQ(tables, tablesOf(b));
    for (const QString &table : tables) {
        const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table);
        const auto rowsA = store::selectNative(a, sql);
        const auto rowsB = store::selectNative(b, sql);
        ASSERT_EQ(rowsA.size(), rowsB.size()) << table.toStdString();
        for (size_t r = 0; r < rowsA.size(); ++r)
            for (int c = 0; c < rowsA[r].size(); ++c) {
                const QVariant &x = rowsA[r][c], &y = rowsB[r][c];
                ASSERT_TRUE(x.typeId() == y.typeId() && x == y)
                    << table.toStdString() << " row " << r << " column " << c << ": "
                    << x.toString().toStdString() << " (" << x.typeName() << ") became "
                    << y.toString().toStdString() << " (" << y.typeName() << ")";
            }
    }
}

qint64 number(Connection &db, const QString &sql)
{
    store::PreparedStatement statement(db, store::Statement {{}, {}, sql});
    EXPECT_TRUE(statement.step());
    return statement.value(0).toLongLong();
}

class BookCopy : public testing::Test
{
protected:
    std::unique_ptr<Connection> emptyServer()
    {
        m_address = ServerCluster::instance().newDatabase(QStringLiteral("copy"));
        return Connection::openServer(m_address);
    }
    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

    TempDatabase m_file;
    QTemporaryDir m_dir;
    store::ServerAddress m_address;
};

TEST_F(BookCopy, RoundTripKeepsEveryRowAndValue)
{
    fillBook(m_file.db(), 100000);
    const qint64 counter = number(m_file.db(),
                                  QStringLiteral("SELECT seq FROM sqlite_sequence "
                                                 "WHERE name = 's_shouru'"));
    auto server = emptyServer();

    std::vector<store::CopyProgress> steps;
    store::CopyReport up;
    try {
        up = store::uploadBook(m_file.db(), *server,
                               [&](const store::CopyProgress &p) { steps.push_back(p); });
    } catch (const StoreError &e) {
        FAIL() << e.what() << '\n' << e.details().toStdString();
    }
    EXPECT_TRUE(up.agrees()) << up.summary().toStdString();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().rowsDone, steps.back().rowsTotal);
    EXPECT_EQ(steps.back().rowsTotal, up.rows);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end(), [](const auto &x, const auto &y) {
        return x.rowsDone < y.rowsDone;
    }));

    // The kept sums, copied as they stood, agree with the server's own fresh count.
    EXPECT_EQ(store::kept::differences(*server).join(u'\n').toStdString(), "");
    // The entries' pages are visible to all at once: index-only reads skip the table.
    EXPECT_EQ(ServerCluster::instance()
                  .psql(ServerCluster::databaseName(m_address),
                        QStringLiteral("SELECT relallvisible > 0 FROM pg_class WHERE relname = "
                                       "'s_shouru'"))
                  .trimmed()
                  .toStdString(),
              "t");

    // A new entry on the server takes an id the file never gave.
    {
        store::Transaction transaction(*server);
        server->exec(QStringLiteral("insert into s_shouru (f_fenleiid, s_jine, s_userid, "
                                    "s_zhanghuid, s_date, f_class) values (1, 1, 1, 1, "
                                    "'2024-01-01', 'Z')"));
        EXPECT_GT(server->lastInsertId(), counter);
        transaction.rollback();
    }

    // The server's indexes and triggers stand as a new server book has them.
    const auto serverSchema = [](const store::ServerAddress &address) {
        return ServerCluster::instance().psql(
            ServerCluster::databaseName(address),
            QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = 'public' ORDER "
                           "BY indexname; SELECT tgrelid::regclass, tgname, tgenabled FROM "
                           "pg_trigger WHERE NOT tgisinternal ORDER BY 1, 2"));
    };
    const store::ServerAddress uploaded = m_address;
    {
        auto fresh = emptyServer();
        store::createSchema(*fresh);
    }
    EXPECT_EQ(serverSchema(uploaded), serverSchema(m_address));

    const QString backup = path(QStringLiteral("back.bak"));
    const store::CopyReport down = store::backupServerBook(*server, backup, Password);
    EXPECT_TRUE(down.agrees()) << down.summary().toStdString();
    EXPECT_EQ(down.rows, up.rows);
    EXPECT_EQ(QFile::permissions(backup) & (QFile::ReadGroup | QFile::ReadOther), 0);
    const auto copy = Connection::open(backup, Password);
    expectSameBook(m_file.db(), *copy);
}

TEST_F(BookCopy, RefusesATargetThatHoldsABook)
{
    auto server = emptyServer();
    store::uploadBook(m_file.db(), *server);
    const qint64 members = number(*server, QStringLiteral("SELECT count(*) FROM s_user"));
    fillBook(m_file.db(), 10);

    const auto refused = [](const std::function<void()> &copy) {
        try {
            copy();
        } catch (const StoreError &e) {
            return e.kind() == StoreError::Kind::Usage;
        }
        return false;
    };
    EXPECT_TRUE(refused([&] { store::uploadBook(m_file.db(), *server); }));
    EXPECT_TRUE(refused([&] { store::copyBook(m_file.db(), *server); }));
    EXPECT_EQ(number(*server, QStringLiteral("SELECT count(*) FROM s_user")), members);

    // A backup never overwrites a file.
    const QString existing = path(QStringLiteral("kept.bak"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    EXPECT_THROW(store::backupServerBook(*server, existing, Password), StoreError);
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("mine"));

    // Between two files there is nothing to copy: the file has its own backup.
    TempDatabase other;
    EXPECT_TRUE(refused([&] { store::copyBook(m_file.db(), other.db()); }));
}

TEST_F(BookCopy, FailedUploadLeavesTheDatabaseEmpty)
{
    // A date the server's rule refuses (the file's rule was switched off to write it).
    store::execNative(m_file.db(), QStringLiteral("PRAGMA ignore_check_constraints = ON"), {});
    store::execNative(m_file.db(),
                      QStringLiteral("INSERT INTO notebook (n_date, n_info) VALUES "
                                     "('2023-02-30', 'x')"),
                      {});
    store::execNative(m_file.db(), QStringLiteral("PRAGMA ignore_check_constraints = OFF"), {});
    auto server = emptyServer();
    EXPECT_THROW(store::uploadBook(m_file.db(), *server), StoreError);
    EXPECT_FALSE(store::holdsBook(*server));

    store::execNative(m_file.db(), QStringLiteral("DELETE FROM notebook"), {});
    EXPECT_TRUE(store::uploadBook(m_file.db(), *server).agrees());
    EXPECT_TRUE(store::holdsBook(*server));
}

// A member who may write every table but owns none (the family's restore from a backup)
// copies with the kept sums paused instead of the triggers switched off.
TEST_F(BookCopy, MemberWhoOwnsNoTableCopiesIntoAnEmptiedBook)
{
    auto owner = emptyServer();
    store::uploadBook(m_file.db(), *owner);
    const QString database = ServerCluster::databaseName(m_address);
    ServerCluster::instance().psql(
        database,
        QStringLiteral("CREATE ROLE copy_member LOGIN; GRANT ALL ON ALL TABLES IN "
                       "SCHEMA public TO copy_member; GRANT ALL ON ALL SEQUENCES IN "
                       "SCHEMA public TO copy_member"));
    store::ServerAddress memberAddress = m_address;
    memberAddress.uri.replace(QStringLiteral("user=") + ServerCluster::superuser(),
                              QStringLiteral("user=copy_member"));
    auto member = Connection::openServer(memberAddress);
    fillBook(m_file.db(), 300);
    {
        store::Transaction transaction(*member);
        const auto tables = store::selectNative(
            m_file.db(),
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                           "name NOT LIKE 'sqlite%' AND name <> 'k_state'"));
        for (const QVariantList &table : tables)
            member->execNative(QStringLiteral("DELETE FROM %1").arg(table[0].toString()));
        EXPECT_TRUE(store::copyBook(m_file.db(), *member).agrees());
        transaction.commit();
    }
    EXPECT_EQ(number(*member, QStringLiteral("SELECT count(*) FROM s_shouru")),
              number(m_file.db(), QStringLiteral("SELECT count(*) FROM s_shouru")));
    EXPECT_EQ(store::kept::differences(*member).join(u'\n').toStdString(), "");
    EXPECT_EQ(number(*member, QStringLiteral("SELECT suspended FROM k_state")), 0);
}

TEST_F(BookCopy, FailedBackupLeavesNoFile)
{
    // A server book that lacks a table of this program's book cannot be backed up whole;
    // one of a newer version would lose what this program does not know.
    const char *const changes[]
        = {"DROP TABLE s_importrule", "UPDATE pelora_meta SET schema_version = 99"};
    for (const char *change : changes) {
        auto server = emptyServer();
        store::uploadBook(m_file.db(), *server);
        ServerCluster::instance().psql(ServerCluster::databaseName(m_address),
                                       QString::fromLatin1(change));
        const QString backup = path(QStringLiteral("partial.bak"));
        EXPECT_THROW(store::backupServerBook(*server, backup, Password), StoreError) << change;
        EXPECT_FALSE(QFile::exists(backup)) << change;
    }
}

} // namespace
