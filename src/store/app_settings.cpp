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
    s.databasePassword = ini.value(QStringLiteral("dbpwd"), s.databasePassword).toString();
    s.distributionTag = ini.value(QStringLiteral("qd"), s.distributionTag).toString();
    s.webHost = ini.value(QStringLiteral("webhost"), s.webHost).toString();
    s.autoBackup = ini.value(QStringLiteral("autobackup"), s.autoBackup ? 1 : 0).toInt() != 0;
    bool ok = false;
    const int keep = ini.value(QStringLiteral("backupkeep"), s.backupKeep).toInt(&ok);
    if (ok && keep > 0)
        s.backupKeep = keep;
    return s;
}

QString AppSettings::defaultPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sys_set.ini"));
}

} // namespace store
