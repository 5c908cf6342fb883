// Start-up through the data module: opening, the settings row and the view rebuild.
#include "full_disk.h"
#include "store/data_module.h"
#include "store/native_statement.h"
#include "store/query.h"
#include "store/schema.h"
#include "store/store_error.h"
#include "temp_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <gtest/gtest.h>
#include <memory>

using store::DataModule;
using namespace Qt::StringLiterals;

namespace {

const QString Password = QString::fromLatin1(testsupport::TempDatabase::Password);

TEST(DataModule, OpensReadsTheStartPageAndRebuildsTheViews)
{
    testsupport::TempDatabase t;
    t.db().exec(QStringLiteral("update sys_sys set skinx='3'"));
    // An outdated view is replaced by the program's own definition.
    t.db().exec(QStringLiteral("drop view s_z_all"));
    t.db().exec(QStringLiteral("create view s_z_all as select 1 as old"));

    DataModule data(t.path(), Password);
    EXPECT_FALSE(data.startupFailed());
    EXPECT_EQ(data.startPageCode(), QStringLiteral("3"));
    EXPECT_TRUE(data.viewsRebuilt());
    store::Query q(data.connection());
    q.setSql(QStringLiteral("select f_name, Sys_name, z_name, s_jine from s_z_all"));
    EXPECT_NO_THROW(q.open());
}

TEST(DataModule, MissingFileOrWrongPasswordFailsOpeningAndSkipsTheViews)
{
    testsupport::TempDatabase t;
    const QString missing = QDir(t.dir()).filePath(QStringLiteral("absent.dll"));
    for (const auto &[path, password] :
         {std::pair {missing, Password}, std::pair {t.path(), QStringLiteral("wrong")}}) {
        DataModule data(path, password);
        EXPECT_TRUE(data.startupFailed());
        EXPECT_TRUE(data.startPageCode().isEmpty());
        EXPECT_FALSE(data.viewsRebuilt());
        EXPECT_THROW(data.connection(), store::StoreError);
    }
    EXPECT_EQ(DataModule::startupFailureMessage(),
              QStringLiteral("系统性错误：系统组件缺失或文件损坏！"));
}

// The engine's count of schema changes, which any schema write moves on.
int schemaCookie(store::Connection &db)
{
    store::Query q(db);
    q.setSql(QStringLiteral("PRAGMA schema_version"));
    q.open();
    return int(q.field(0).asInteger());
}

// A file that lost a view (a crash or a full disk between a drop and a create) gets
// it back at the next start, and a start on current views writes nothing.
TEST(DataModule, LostViewsAreRepairedAndCurrentOnesLeftAlone)
{
    testsupport::TempDatabase t;
    t.db().exec(QStringLiteral("drop view s_z_all"));
    t.db().exec(QStringLiteral("drop view v_fenlei"));
    t.close();
    {
        DataModule data(t.path(), Password);
        EXPECT_FALSE(data.startupFailed());
        EXPECT_TRUE(data.viewsRebuilt());
        EXPECT_TRUE(data.viewsChanged());
        EXPECT_NO_THROW(data.connection().exec(QStringLiteral("select * from v_fenlei")));
        EXPECT_NO_THROW(data.connection().exec(QStringLiteral("select * from s_z_all")));
    }
    const int before = schemaCookie(t.reopen());
    t.close();
    {
        DataModule data(t.path(), Password);
        EXPECT_TRUE(data.viewsRebuilt());
        EXPECT_FALSE(data.viewsChanged());
    }
    EXPECT_EQ(schemaCookie(t.reopen()), before);
}

// What an upgrade must bring: the recorded version, the covering date index with its
// statistics and the bill import's tables.
struct SchemaFacts
{
    int version = -1;
    QString dateIndex;
    QString dateStatistics;
    QStringList importTables;
};

SchemaFacts schemaFacts(store::Connection &db)
{
    auto text = [&db](const QString &sql) {
        const auto rows = store::selectNative(db, sql);
        return rows.empty() ? QString() : rows.front().value(0).toString();
    };
    SchemaFacts facts;
    facts.version = store::schemaVersion(db);
    facts.dateIndex = text(u"select sql from sqlite_master where name = 's_shouru_date'"_s);
    facts.dateStatistics = text(u"select stat from sqlite_stat1 where idx = 's_shouru_date'"_s);
    for (const QVariantList &row :
         store::selectNative(db,
                             u"select name from sqlite_master where type = 'table' and "
                             u"name in ('s_import', 's_importrule') order by name"_s))
        facts.importTables << row.value(0).toString();
    return facts;
}

// A file as the previous release left it: no recorded version and the date index on
// the date alone. Its import tables exist only when the bill import has run.
void makePreviousReleaseFile(store::Connection &db, bool imported)
{
    db.execNative(u"DROP INDEX s_shouru_date;\n"
                  u"CREATE INDEX s_shouru_date ON s_shouru (s_date);\n"
                  u"UPDATE sqlite_stat1 SET stat = '1000000 274' WHERE idx = 's_shouru_date';\n"
                  u"PRAGMA user_version = 0;"_s);
    if (imported)
        db.exec(u"insert into s_import (i_order, i_source, i_entry) values ('A1', 'alipay', 1)"_s);
    else
        db.execNative(u"DROP TABLE s_import; DROP TABLE s_importrule;"_s);
}

TEST(DataModule, NewFileIsMadeAtTheCurrentSchemaVersion)
{
    testsupport::TempDatabase t;
    const SchemaFacts facts = schemaFacts(t.db());
    EXPECT_EQ(facts.version, store::SchemaVersion);
    EXPECT_TRUE(facts.dateIndex.contains(u"s_jine"_s)) << facts.dateIndex.toStdString();
    EXPECT_EQ(facts.importTables, QStringList({u"s_import"_s, u"s_importrule"_s}));
}

// A file of the previous release is brought up to date once, in the start-up
// transaction, with its data intact; the next start finds nothing to do.
TEST(DataModule, FileOfThePreviousReleaseIsUpgradedOnce)
{
    for (const bool imported : {false, true}) {
        SCOPED_TRACE(imported ? "the bill import had run" : "never imported");
        testsupport::TempDatabase t;
        t.db().exec(u"insert into s_shouru (f_fenleiid, s_jine, s_userid, s_zhanghuid, s_date, "
                    u"f_class) values (2, 12.5, 1, 1, '2012-03-05', 'Z')"_s);
        makePreviousReleaseFile(t.db(), imported);
        ASSERT_EQ(schemaFacts(t.db()).version, 0);
        t.close();
        {
            DataModule data(t.path(), Password);
            ASSERT_FALSE(data.startupFailed()) << data.startupError().toStdString();
            EXPECT_TRUE(data.schemaUpgraded());
            EXPECT_FALSE(data.viewsChanged());
        }
        const SchemaFacts facts = schemaFacts(t.reopen());
        EXPECT_EQ(facts.version, store::SchemaVersion);
        EXPECT_EQ(facts.dateIndex.simplified(),
                  u"CREATE INDEX s_shouru_date ON s_shouru (s_date, f_fenleiid, s_userid, "
                  u"s_zhanghuid, s_jine)"_s);
        EXPECT_EQ(facts.dateStatistics, u"1000000 274 6 2 1 1"_s);
        EXPECT_EQ(facts.importTables, QStringList({u"s_import"_s, u"s_importrule"_s}));
        store::Query entries(t.db());
        entries.setSql(u"select s_jine from s_z_all where s_date = #2012-03-05#"_s);
        entries.open();
        ASSERT_EQ(entries.recordCount(), 1);
        EXPECT_EQ(entries.field(0).asMoney().toFixed(2), u"12.50"_s);
        EXPECT_EQ(store::selectNative(t.db(), u"select count(*) from s_import"_s)
                      .front()
                      .value(0)
                      .toInt(),
                  imported ? 1 : 0);

        const int before = schemaCookie(t.db());
        t.close();
        {
            DataModule again(t.path(), Password);
            ASSERT_FALSE(again.startupFailed());
            EXPECT_FALSE(again.schemaUpgraded());
            EXPECT_FALSE(again.viewsChanged());
        }
        EXPECT_EQ(schemaCookie(t.reopen()), before);
    }
}

// An old file whose upgrade cannot be written is refused with the reason, instead of
// opening without the tables the pages need; once the disk has room it is upgraded.
TEST(DataModule, UpgradeThatCannotBeWrittenIsRefused)
{
    testsupport::TempDatabase t;
    makePreviousReleaseFile(t.db(), false);
    t.close();
    {
        testsupport::FullDisk disk;
        disk.fill();
        DataModule data(t.path(), Password);
        EXPECT_TRUE(data.startupFailed());
        EXPECT_EQ(data.startupErrorKind(), store::StoreError::Kind::DiskFull);
        EXPECT_TRUE(data.startupError().contains(u"升级"_s)) << data.startupError().toStdString();
        EXPECT_FALSE(data.isConnected());
    }
    EXPECT_EQ(store::schemaVersion(t.reopen()), 0);
    t.close();
    {
        DataModule data(t.path(), Password);
        ASSERT_FALSE(data.startupFailed()) << data.startupError().toStdString();
        EXPECT_TRUE(data.schemaUpgraded());
    }
    EXPECT_EQ(store::schemaVersion(t.reopen()), store::SchemaVersion);
}

// A file from a newer program is refused before anything of it is read or written.
TEST(DataModule, FileOfANewerVersionIsRefused)
{
    testsupport::TempDatabase t;
    t.db().execNative(u"PRAGMA user_version = %1"_s.arg(store::SchemaVersion + 1));
    const int before = schemaCookie(t.db());
    t.close();
    {
        DataModule data(t.path(), Password);
        EXPECT_TRUE(data.startupFailed());
        EXPECT_EQ(data.startupErrorKind(), store::StoreError::Kind::NewerSchema);
        EXPECT_TRUE(data.startupError().contains(u"新版本"_s)) << data.startupError().toStdString();
        EXPECT_FALSE(data.isConnected());
        EXPECT_FALSE(data.schemaUpgraded());
    }
    EXPECT_EQ(schemaCookie(t.reopen()), before);
    EXPECT_EQ(store::schemaVersion(t.db()), store::SchemaVersion + 1);
}

// A second start on the same book is told so and leaves the first one's file alone;
// once the first one ends, the book opens again.
TEST(DataModule, SecondStartOnTheSameBookIsRefused)
{
    testsupport::TempDatabase t;
    t.close();
    auto first = std::make_unique<DataModule>(t.path(), Password);
    ASSERT_FALSE(first->startupFailed());
    {
        DataModule second(t.path(), Password);
        EXPECT_TRUE(second.alreadyOpen());
        EXPECT_EQ(second.startupError(), DataModule::alreadyOpenMessage(t.path()));
        EXPECT_FALSE(second.isConnected());
    }
    EXPECT_NO_THROW(first->connection().exec(QStringLiteral("select * from s_z_all")));
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(DataModule::lockPath(t.path())));
    DataModule again(t.path(), Password);
    EXPECT_FALSE(again.startupFailed());
}

// A lock file left by a start that was killed, at whatever moment, does not keep the
// book closed: neither one whose holder is gone nor one it had not finished writing.
// The start that clears it holds the book itself, so a second start is still refused.
TEST(DataModule, LockFileOfAKilledStartDoesNotBlock)
{
    const struct
    {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"empty: killed right after making it", QByteArray()},
        {"half written", QByteArray("4")},
        {"its process is gone",
         QByteArray("999999999\npelora\n") + QSysInfo::machineHostName().toUtf8() + "\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDatabase t;
        t.close();
        QFile lock(DataModule::lockPath(t.path()));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(c.content);
        lock.close();
        DataModule data(t.path(), Password);
        EXPECT_FALSE(data.startupFailed()) << data.startupError().toStdString();
        DataModule second(t.path(), Password);
        EXPECT_TRUE(second.alreadyOpen());
        EXPECT_EQ(second.startupError(), DataModule::alreadyOpenMessage(t.path()));
        EXPECT_FALSE(second.isConnected());
    }
}

// A damaged file is reported as damaged, not as a wrong password.
TEST(DataModule, StartupErrorSaysWhatIsWrong)
{
    testsupport::TempDatabase t;
    t.close();
    {
        QFile f(t.path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        for (qint64 page = 4096; page < f.size(); page += 4096) {
            f.seek(page + 100);
            f.write(QByteArray(64, '\x33'));
        }
    }
    DataModule data(t.path(), Password);
    EXPECT_TRUE(data.startupFailed());
    EXPECT_EQ(data.startupErrorKind(), store::StoreError::Kind::Damaged);
    EXPECT_TRUE(data.startupError().contains(QStringLiteral("损坏")))
        << data.startupError().toStdString();
}

} // namespace
