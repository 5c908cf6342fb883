/*
 * Makes a starter book in a fresh temporary folder, keyed with the password from the sys_set.ini
 * beside the tool, then runs the tool as a child process and returns its exit code, output and
 * error text.
 */
#include "tool_fixture.h"

#include "starter/starter_database.h"
#include "store/app_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace testsupport {

// Members start in declaration order: dir must stay declared before book, whose path it gives.
ToolFixture::ToolFixture(const QString &toolPath)
    : tool(toolPath)
    , password(store::AppSettings::load(
                   QFileInfo(toolPath).dir().filePath(QStringLiteral("sys_set.ini")))
                   .databasePassword)
    , book(QDir(dir.path()).filePath(QStringLiteral("fmy.dll")))
{
    starter::createStarterDatabase(book, password);
}

ToolRun ToolFixture::run(const QStringList &arguments) const
{
    QProcess process;
    process.start(tool, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << tool.toStdString();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString ToolFixture::path(const QString &name) const
{
    return QDir(dir.path()).filePath(name);
}

} // namespace testsupport
