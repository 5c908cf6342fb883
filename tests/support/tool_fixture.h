#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testsupport {

struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// A command-line tool of the program run on a starter book in a temporary folder,
// keyed with the password the tool reads from the settings beside it.
class ToolFixture : public testing::Test
{
protected:
    explicit ToolFixture(const QString &toolPath);

    // Runs the tool and waits for it (one minute at most).
    ToolRun run(const QStringList &arguments) const;
    QString path(const QString &name) const;

    const QString tool;
    const QString password;
    QTemporaryDir dir;
    const QString book;
};

} // namespace testsupport
