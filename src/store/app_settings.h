#pragma once

#include <QString>

namespace store {

// The program's own settings file, sys_set.ini next to the executable, section
// Main_set. Read only; every key has a default, so the file may be missing.
struct AppSettings
{
    // key dbpwd: the key of every book without its own password
    QString databasePassword = QStringLiteral("qz7k4w9r2t8m");
    // The open book's own password, when it has one: typed at start or taken from the
    // desktop's secret store, never read from or written to this file.
    QString bookPassword;
    QString distributionTag = QStringLiteral("gw"); // key qd, sent with links to the vendor's pages
    QString webHost
        = QStringLiteral("https://www.pelora.cn"); // key webhost: help and feedback pages
    bool autoBackup = true; // key autobackup (1/0): a backup a day into backups/ beside the data
    int backupKeep = 10;    // key backupkeep: how many automatic backups are kept
    int trashKeepDays = 30; // key trashkeepdays (回收站保留天数): days a deleted batch stays

    // The key the open book is encrypted with.
    QString bookKey() const { return bookPassword.isEmpty() ? databasePassword : bookPassword; }

    static AppSettings load(const QString &iniPath);
    // sys_set.ini next to the running program, else in the installed data folder.
    static QString defaultPath();
};

// A file the program ships (settings, skin bundle): next to the running program
// first, else in the installed data folder ../share/pelora beside it. When neither
// holds it, the path next to the program.
QString programFilePath(const QString &fileName);
QString programFilePath(const QString &fileName, const QString &programDir);

} // namespace store
