// The command-line import, run as a user runs it: a dry run only reads the book, a
// book of an older version is left alone by a dry run and brought up to date by an
// import.
#include "store/connection.h"
#include "store/query.h"
#include "store/schema.h"
#include "temp_database.h"
#include "tool_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString dataFile(const QString &name)
{
    return QDir(QStringLiteral(BILL_TEST_DATA)).filePath(name);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using testsupport::ToolRun;

class ImportTool : public testsupport::ToolFixture
{
protected:
    ImportTool() : ToolFixture(QStringLiteral(IMPORT_TOOL)) { }

    qint64 count(const QString &sql)
    {
        auto db = store::Connection::open(book, password);
        store::Query query(*db);
        query.open(store::Statement {sql, {}});
        return query.field(0).asInteger();
    }
    // What the folder holds and when each file last changed: a dry run must leave it all.
    QStringList folderState()
    {
        QStringList state;
        for (const QFileInfo &file : QDir(dir.path()).entryInfoList(QDir::Files, QDir::Name))
            state << file.fileName() + u' ' + file.lastModified().toString(Qt::ISODateWithMs);
        return state;
    }
};

// pelora-import asks nothing and creates no account: in a book without the app's account
// it books to the first account and says so on stderr; with it, it says nothing.
TEST_F(ImportTool, SaysWhereTradesWentWithoutTheAppsAccount)
{
    const auto stderrOf = [&](const QString &bill) {
        const ToolRun r = run({book, dataFile(bill)});
        EXPECT_EQ(r.exitCode, 0);
        return r.err;
    };
    const QString wechat = stderrOf(u"wechat.csv"_s);
    EXPECT_TRUE(wechat.contains(u"“微信”"_s) && wechat.contains(u"“现金”"_s))
        << wechat.toStdString();
    EXPECT_EQ(stderrOf(u"alipay.csv"_s), QString());

    auto opened = store::Connection::open(book, password);
    store::Query query(*opened);
    query.open(store::Statement {u"select z_name || '=' || z_yue from z_zhanghu where "
                                 u"z_name in ('现金', '支付宝') order by id"_s,
                                 {}});
    ASSERT_EQ(query.recordCount(), 2);
    query.setCurrentRow(0);
    EXPECT_EQ(query.field(0).asString(), u"现金=-9200.71"_s); // 1969.10 - 11169.81
    query.setCurrentRow(1);
    EXPECT_EQ(query.field(0).asString(), u"支付宝=-44658.88"_s);
}

} // namespace

// A server book named by its address: a dry run writes nothing, an import books the
// bill once.
TEST_F(ImportTool, BooksIntoAServerBookOnce)
{
    testsupport::TempDatabase server(store::Connection::Engine::Server);
    const auto entries = [&] {
        store::Query query(server.db());
        query.open(store::Statement {u"select count(*) from s_shouru"_s, {}});
        return query.field(0).asInteger();
    };
    const qint64 before = entries();
    const ToolRun dry = run({server.path(), dataFile(u"alipay.csv"_s), u"--dry-run"_s});
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.endsWith(u"\n60\t5\t4479.79\t45\t49138.67\n"_s)) << dry.out.toStdString();
    EXPECT_EQ(entries(), before);

    for (const QString &says :
         {u"导入 50 笔：收入 5 笔 ￥4479.79，支出 45 笔 ￥49138.67；跳过 10 笔\n"_s,
          u"导入 0 笔：收入 0 笔 ￥0.00，支出 0 笔 ￥0.00；跳过 60 笔\n"_s}) {
        const ToolRun booked = run({server.path(), dataFile(u"alipay.csv"_s)});
        ASSERT_EQ(booked.exitCode, 0) << booked.err.toStdString();
        EXPECT_EQ(booked.out, says);
    }
    EXPECT_EQ(entries(), before + 50);
}

TEST_F(ImportTool, DryRunCountsAndWritesNothing)
{
    const QByteArray bytes = fileBytes(book);
    const QStringList state = folderState();
    const ToolRun dry = run({book, dataFile(u"alipay.csv"_s), u"--dry-run"_s});
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_EQ(dry.out,
              u"rows\tincome_rows\tincome_sum\tspend_rows\tspend_sum\n"
              u"60\t5\t4479.79\t45\t49138.67\n"_s);
    EXPECT_EQ(fileBytes(book), bytes);
    EXPECT_EQ(folderState(), state);
}

TEST_F(ImportTool, OlderBookIsLeftAloneByADryRunAndUpgradedByAnImport)
{
    {
        auto db = store::Connection::open(book, password);
        db->execNative(u"DROP TABLE s_import; DROP TABLE s_importrule; PRAGMA user_version = 0;"_s);
    }
    const QByteArray bytes = fileBytes(book);
    const ToolRun dry = run({book, dataFile(u"wechat.csv"_s), u"--dry-run"_s});
    EXPECT_EQ(dry.exitCode, 1);
    EXPECT_FALSE(dry.err.isEmpty());
    EXPECT_EQ(fileBytes(book), bytes);

    const qint64 entries = count(u"select count(*) from s_shouru"_s);
    const ToolRun booked = run({book, dataFile(u"wechat.csv"_s)});
    ASSERT_EQ(booked.exitCode, 0) << booked.err.toStdString();
    EXPECT_EQ(booked.out,
              u"导入 50 笔：收入 7 笔 ￥1969.10，支出 43 笔 ￥11169.81；跳过 10 笔\n"_s);
    EXPECT_EQ(count(u"select count(*) from s_shouru"_s), entries + 50);
    EXPECT_EQ(count(u"select count(*) from s_import"_s), 50);
    auto db = store::Connection::open(book, password);
    EXPECT_EQ(store::schemaVersion(*db), store::SchemaVersion);
}

// A row the tool cannot read is listed with its reason, the rows after it are still
// booked, and the run ends with a failure code and the count of what was read.
TEST_F(ImportTool, UnreadRowsAreListedCountedAndFailTheRun)
{
    const QString bill = QDir(dir.path()).filePath(u"bill.csv"_s);
    QFile file(bill);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(u"交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,"
               u"交易单号,商户单号,备注\n"
               u"2024-03-01 10:00:00,商户消费,甲,/,支出,¥1.00,零钱,支付成功,4201,/,/\n"
               u"2024-03-01 11:00:00,商户消费,甲,\"饭团,支出,¥2.00,零钱,支付成功,4202,/,/\n"
               u"2024-03-01 12:00:00,商户消费,甲,/,支出,¥3.00,零钱,支付成功,4203,/,/\n"
               u"2024-03-01 13:00:00,商户消费,甲,/,支出,¥4.00,零钱,支付成功,4204,/,/\n"_s.toUtf8());
    file.close();

    const ToolRun dry = run({book, bill, u"--dry-run"_s});
    EXPECT_NE(dry.exitCode, 0);
    EXPECT_TRUE(dry.out.endsWith(u"\n3\t0\t0.00\t3\t8.00\n"_s)) << dry.out.toStdString();
    EXPECT_TRUE(dry.err.contains(u"line 3: "_s)) << dry.err.toStdString();
    EXPECT_TRUE(dry.err.contains(u"账单共 4 笔交易，读出 3 笔"_s)) << dry.err.toStdString();

    const ToolRun booked = run({book, bill});
    EXPECT_NE(booked.exitCode, 0);
    EXPECT_TRUE(booked.err.contains(u"line 3: "_s)) << booked.err.toStdString();
    EXPECT_TRUE(booked.err.contains(u"账单共 4 笔交易，读出 3 笔"_s)) << booked.err.toStdString();
    EXPECT_EQ(count(u"select count(*) from s_import"_s), 3);
}
