// Start-up through the data module: opening, the settings row and the view rebuild.
#include "store/data_module.h"
#include "store/query.h"
#include "store/store_error.h"
#include "temp_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <gtest/gtest.h>
#include <memory>

using store::DataModule;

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

int schemaVersion(store::Connection &db)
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
    const int before = schemaVersion(t.reopen());
    t.close();
    {
        DataModule data(t.path(), Password);
        EXPECT_TRUE(data.viewsRebuilt());
        EXPECT_FALSE(data.viewsChanged());
    }
    EXPECT_EQ(schemaVersion(t.reopen()), before);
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
