// Opening files and the engine's refusals, each with its own clear error.
#include "store/connection.h"
#include "store/query.h"
#include "store/store_error.h"
#include "temp_database.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using store::Connection;
using store::StoreError;

namespace {

StoreError::Kind openError(const QString &path, const QString &password)
{
    try {
        Connection::open(path, password);
    } catch (const StoreError &e) {
        EXPECT_FALSE(e.message().isEmpty());
        return e.kind();
    }
    ADD_FAILURE() << "opened " << path.toStdString();
    return StoreError::Kind::Usage;
}

TEST(Connection, TellsWhyAFileDoesNotOpen)
{
    testsupport::TempDatabase t;
    const QString pw = QString::fromLatin1(testsupport::TempDatabase::Password);
    const QString dir = t.dir();

    EXPECT_EQ(openError(QDir(dir).filePath(QStringLiteral("none.dll")), pw),
              StoreError::Kind::MissingFile);
    EXPECT_EQ(openError(t.path(), QStringLiteral("another")), StoreError::Kind::WrongPassword);

    const QString text = QDir(dir).filePath(QStringLiteral("text.dll"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database\n");
    f.close();
    EXPECT_EQ(openError(text, pw), StoreError::Kind::NotADatabase);

    const QString empty = QDir(dir).filePath(QStringLiteral("empty.dll"));
    QFile e(empty);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    e.close();
    EXPECT_EQ(openError(empty, pw), StoreError::Kind::NotADatabase);
}

TEST(Connection, CreateNeverOverwrites)
{
    testsupport::TempDatabase t;
    EXPECT_THROW(Connection::create(t.path(), QStringLiteral("x")), StoreError);
    EXPECT_NO_THROW(t.reopen().exec(QStringLiteral("select count(*) from s_user")));
}

// Each refusal carries the engine's message, so the user learns what was wrong.
TEST(Connection, RefusedStatementsCarryTheEngineMessage)
{
    testsupport::TempDatabase t;
    struct Case
    {
        const char *statement;
        const char *message;
    };
    const Case cases[] = {
        {"selec * from s_user", "syntax error"},
        {"select * from no_such_table", "no such table"},
        {"insert into s_fenlei (f_name) values ('早午晚餐')", "f_name"},
        {"insert into s_fenlei (f_name) values ('')", "f_name is empty"},
        {"insert into s_fenlei (f_id) values (0)", "NOT NULL"},
        {"insert into s_fenlei (f_name) values ('"
         "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四"
         "五六七八九十一')",
         "f_name is longer than 50"},
        {"insert into s_shouru (s_jine) values ('abc')", "s_jine is not a number"},
        {"insert into s_shouru (s_date) values ('2012-02-30')", "s_date is not a date"},
        {"insert into s_shouru (s_date) values ('yesterday')", "s_date is not a date"},
        {"insert into s_zhanghistory (zh1, zh2, zXmoney) values (1, 2, 5)", "NOT NULL"},
    };
    for (const Case &c : cases) {
        try {
            t.db().exec(QString::fromUtf8(c.statement));
            ADD_FAILURE() << "accepted: " << c.statement;
        } catch (const StoreError &e) {
            EXPECT_EQ(e.kind(), StoreError::Kind::Statement) << c.statement;
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message)))
                << c.statement << " -> " << e.message().toStdString();
        }
    }
}

TEST(Connection, ColumnDefaultsAndDates)
{
    testsupport::TempDatabase t;
    auto &db = t.db();
    db.exec(QStringLiteral("insert into s_fenlei (f_name, f_class) values ('新大类', 'Z')"));
    db.exec(QStringLiteral("insert into s_jie (j_class, j_chuMoney) values ('S', 100)"));
    store::Query q(db);
    q.setSql(QStringLiteral("select f_id from s_fenlei where f_name='新大类'"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("f_id")).asInteger(), 0);
    q.setSql(QStringLiteral("select j_ruMoney from s_jie"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("j_ruMoney")).asMoney().units(), 0);
    EXPECT_FALSE(q.fieldByName(QStringLiteral("j_ruMoney")).isNull());
}

TEST(Connection, TransactionsRollBack)
{
    testsupport::TempDatabase t;
    auto &db = t.db();
    db.beginTransaction();
    db.exec(QStringLiteral("delete from s_user"));
    db.rollback();
    EXPECT_FALSE(db.inTransaction());
    store::Query q(db);
    q.setSql(QStringLiteral("select * from s_user"));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
}

TEST(Connection, MissingParameterIsAnError)
{
    testsupport::TempDatabase t;
    EXPECT_THROW(t.db().exec(QStringLiteral("select * from s_user where id=:id")), StoreError);
    EXPECT_NO_THROW(t.db().exec(QStringLiteral("select * from s_user where id=:ID"),
                                {{QStringLiteral("id"), 1}}));
}

} // namespace
