// The command-line tools on a book named by a postgresql:// URI: pelora-initdb makes
// one (or uploads a file book) in an empty database and refuses a database that holds
// one, pelora-sql, pelora-export and pelora-import work on it, and a password on the
// command line is refused.
#include "server_cluster.h"
#include "tool_fixture.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using testsupport::ServerCluster;
using testsupport::ToolRun;

ToolRun runTool(const char *tool, const QStringList &arguments)
{
    QProcess process;
    // No terminal: a tool that needs a password says so instead of asking.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QString::fromUtf8(tool), arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << tool;
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

class ServerTools : public testsupport::ToolFixture
{
protected:
    ServerTools() : ToolFixture(QStringLiteral(INITDB_TOOL)) { }

    QString newBook() { return ServerCluster::instance().newDatabase(QStringLiteral("tools")).uri; }
    ToolRun sql(const QString &uri, const QString &statement)
    {
        return runTool(SQL_TOOL, {uri, statement});
    }
};

TEST_F(ServerTools, InitdbMakesAStarterBookOnceAndTheOtherToolsWorkOnIt)
{
    const QString uri = newBook();
    const ToolRun made = runTool(INITDB_TOOL, {uri});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    // The same starter data as a new file.
    const ToolRun fileCounts = runTool(SQL_TOOL,
                                       {book,
                                        QStringLiteral("select count(*) as n "
                                                       "from s_fenlei")});
    const ToolRun serverCounts = sql(uri, QStringLiteral("select count(*) as n from s_fenlei"));
    ASSERT_EQ(serverCounts.exitCode, 0) << serverCounts.err.toStdString();
    EXPECT_EQ(serverCounts.out, fileCounts.out);

    const ToolRun again = runTool(INITDB_TOOL, {uri});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("已经有账本"))) << again.err.toStdString();

    // A statement of the program's dialect with a bound value.
    const ToolRun member = runTool(SQL_TOOL,
                                   {uri,
                                    QStringLiteral("select sys_name from s_user "
                                                   "where id=:id"),
                                    QStringLiteral("id=1")});
    EXPECT_EQ(member.out, QStringLiteral("sys_name\n管理员\n")) << member.err.toStdString();

    const ToolRun imported = runTool(IMPORT_TOOL, {uri, QStringLiteral(PELORA_BILL)});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    const ToolRun entries = sql(uri, QStringLiteral("select count(*) as n from s_shouru"));
    EXPECT_NE(entries.out, QStringLiteral("n\n0\n")) << entries.err.toStdString();

    const QString sheet = path(QStringLiteral("out.csv"));
    const ToolRun exported = runTool(EXPORT_TOOL,
                                     {uri, QStringLiteral("2000-01-01"),
                                      QStringLiteral("2035-12-31"), QStringLiteral("支出"), sheet});
    EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_TRUE(QFile::exists(sheet));
}

TEST_F(ServerTools, InitdbUploadsAFileBook)
{
    ASSERT_EQ(runTool(SQL_TOOL,
                      {book,
                       QStringLiteral("insert into notebook (n_date, n_info) "
                                      "values (#2024-02-03#, '上传')")})
                  .exitCode,
              0);
    const QString uri = newBook();
    const ToolRun uploaded = runTool(INITDB_TOOL, {uri, QStringLiteral("--from"), book});
    ASSERT_EQ(uploaded.exitCode, 0) << uploaded.err.toStdString();
    EXPECT_TRUE(uploaded.out.contains(QStringLiteral("notebook\t1\t1")))
        << uploaded.out.toStdString();
    EXPECT_EQ(sql(uri, QStringLiteral("select n_info from notebook")).out,
              QStringLiteral("n_info\n上传\n"));
}

TEST_F(ServerTools, PasswordOnTheCommandLineIsRefused)
{
    const QString uri = newBook();
    // The same database with a password written into the URI, both ways libpq takes one.
    QString withUser = uri;
    withUser.replace(QStringLiteral("postgresql:///"),
                     QStringLiteral("postgresql://%1:secret@/").arg(ServerCluster::superuser()));
    for (const QString &given : QStringList {withUser, uri + QStringLiteral("&password=secret")}) {
        const ToolRun run = sql(given, QStringLiteral("select 1 as x"));
        EXPECT_EQ(run.exitCode, 1) << given.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("PGPASSWORD"))) << run.err.toStdString();
        EXPECT_FALSE(run.out.contains(u'x'));
    }
}

} // namespace
