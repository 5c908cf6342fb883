/*
 * Reads the program's settings from the Main_set group of an INI file, keeping each default when a
 * key is absent, and finds program files beside the executable or in an installed share directory.
 */
#include "app_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace store {

AppSettings AppSettings::load(const QString &iniPath)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Main_set"));
    AppSettings s;
    s.databasePassword = ini.value(QStringLiteral("dbpwd"), s.databasePassword).toString();
    s.distributionTag = ini.value(QStringLiteral("qd"), s.distributionTag).toString();
    s.webHost = ini.value(QStringLiteral("webhost"), s.webHost).toString();
    // Stored as a number: any nonzero value turns it on, and a missing key falls back to the
    // default written as 1 or 0.
    s.autoBackup = ini.value(QStringLiteral("autobackup"), s.autoBackup ? 1 : 0).toInt() != 0;
    bool ok = false;
    const int keep = ini.value(QStringLiteral("backupkeep"), s.backupKeep).toInt(&ok);
    // A value that is not a whole number, or is zero or negative, keeps the default; for example,
    // backupkeep=0 leaves backupKeep unchanged.
    if (ok && keep > 0)
        s.backupKeep = keep;
    const int trashDays = ini.value(QStringLiteral("trashkeepdays"), s.trashKeepDays).toInt(&ok);
    if (ok && trashDays > 0)
        s.trashKeepDays = trashDays;
    return s;
}

QString AppSettings::defaultPath()
{
    return programFilePath(QStringLiteral("sys_set.ini"));
}

QString programFilePath(const QString &fileName)
{
    return programFilePath(fileName, QCoreApplication::applicationDirPath());
}

// A file beside the program wins; otherwise the share directory one level up is tried, so a
// program in /opt/x/bin looks in /opt/x/share. When neither file exists, the beside path is
// returned anyway, so the result may name a missing file.
QString programFilePath(const QString &fileName, const QString &programDir)
{
    const QDir dir(programDir);
    const QString beside = dir.filePath(fileName);
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed
        = QDir::cleanPath(dir.filePath(QStringLiteral("../share/pelora/") + fileName));
    return QFileInfo::exists(installed) ? installed : beside;
}

} // namespace store
