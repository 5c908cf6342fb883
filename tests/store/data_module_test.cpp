// Start-up through the data module: opening, the settings row and the view rebuild.
#include "store/data_module.h"
#include "store/query.h"
#include "store/store_error.h"
#include "temp_database.h"

#include <QDir>
#include <gtest/gtest.h>

using store::Tx_Data;

namespace {

const QString Password = QString::fromLatin1(testsupport::TempDatabase::Password);

TEST(DataModule, OpensReadsTheStartPageAndRebuildsTheViews)
{
    testsupport::TempDatabase t;
    t.db().exec(QStringLiteral("update sys_sys set skinx='3'"));
    // An outdated view is replaced by the program's own definition.
    t.db().exec(QStringLiteral("drop view s_z_all"));
    t.db().exec(QStringLiteral("create view s_z_all as select 1 as old"));

    Tx_Data data(t.path(), Password);
    EXPECT_FALSE(data.startupFailed());
    EXPECT_EQ(data.startPageCode(), QStringLiteral("3"));
    EXPECT_TRUE(data.viewsRebuilt());
    store::Query q(data.ADOConnection1());
    q.setSql(QStringLiteral("select f_name, Sys_name, z_name, s_jine from s_z_all"));
    EXPECT_NO_THROW(q.open());
}

TEST(DataModule, MissingFileOrWrongPasswordFailsOpeningAndSkipsTheViews)
{
    testsupport::TempDatabase t;
    const QString missing = QDir(t.dir()).filePath(QStringLiteral("absent.dll"));
    for (const auto &[path, password] :
         {std::pair {missing, Password}, std::pair {t.path(), QStringLiteral("wrong")}}) {
        Tx_Data data(path, password);
        EXPECT_TRUE(data.startupFailed());
        EXPECT_TRUE(data.startPageCode().isEmpty());
        EXPECT_FALSE(data.viewsRebuilt());
        EXPECT_THROW(data.ADOConnection1(), store::StoreError);
    }
    EXPECT_EQ(Tx_Data::startupFailureMessage(),
              QStringLiteral("系统性错误：系统组件缺失或文件损坏！"));
}

// The rebuild stops silently at the first failing statement, so a file without
// the views never gains them.
TEST(DataModule, FileWithoutViewsStaysWithoutThem)
{
    testsupport::TempDatabase t;
    t.db().exec(QStringLiteral("drop view s_z_all"));
    t.db().exec(QStringLiteral("drop view v_fenlei"));
    Tx_Data data(t.path(), Password);
    EXPECT_FALSE(data.startupFailed());
    EXPECT_FALSE(data.viewsRebuilt());
    EXPECT_THROW(data.ADOConnection1().exec(QStringLiteral("select * from v_fenlei")),
                 store::StoreError);
}

} // namespace
