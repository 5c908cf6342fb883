/*
 * Checks where store::programFilePath finds a named program file, given the program's folder: a
 * file beside the program wins over one in the installed data folder, and when neither exists the
 * path beside the program is still returned. Each case builds a fresh temporary prefix and creates
 * empty files only where that case asks.
 */
#include "store/app_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void touch(const QString &path)
{
    // Creates the missing parent folders first, such as share/pelora, so the empty file can be
    // opened for writing.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// An installed tree: <prefix>/bin for the programs, <prefix>/share/pelora for their data.
TEST(ProgramFiles, BesideTheProgramFirstThenTheInstalledDataFolder)
{
    struct Case
    {
        const char *what;
        bool beside;
        bool installed;
        const char *expected; // relative to the prefix
    };
    const Case cases[] = {
        {"only beside the program", true, false, "bin/sys_set.ini"},
        {"only in the data folder", false, true, "share/pelora/sys_set.ini"},
        {"in both: beside wins", true, true, "bin/sys_set.ini"},
        {"in neither: beside, where a missing file means defaults", false, false,
         "bin/sys_set.ini"},
    };
    for (const Case &c : cases) {
        // A new temporary prefix each pass, removed at the end of the pass, so no case sees
        // another case's files.
        QTemporaryDir prefix;
        ASSERT_TRUE(prefix.isValid());
        const QDir root(prefix.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("bin")));
        if (c.beside)
            touch(root.filePath(QStringLiteral("bin/sys_set.ini")));
        if (c.installed)
            touch(root.filePath(QStringLiteral("share/pelora/sys_set.ini")));
        EXPECT_EQ(store::programFilePath(QStringLiteral("sys_set.ini"),
                                         root.filePath(QStringLiteral("bin"))),
                  root.filePath(QString::fromLatin1(c.expected)))
            << c.what;
    }
}

} // namespace
