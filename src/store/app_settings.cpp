#include "app_settings.h"

#include <QCoreApplication>
#include <QDir>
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
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sys_set.ini"));
}

} // namespace store
