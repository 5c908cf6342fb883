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
    s.databasePassword
        = ini.value(QStringLiteral("dbpwd"), QStringLiteral("qz7k4w9r2t8m")).toString();
    s.distributionTag = ini.value(QStringLiteral("qd"), QStringLiteral("gw")).toString();
    s.webHost
        = ini.value(QStringLiteral("webhost"), QStringLiteral("https://www.pelora.cn")).toString();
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
