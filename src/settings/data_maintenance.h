#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace store {
class Connection;
}

// Copies of the data file: backups made while the file is open, checked restores,
// the safety copies taken before anything replaces or wipes the books, and the
// daily automatic backups.
namespace settings {

// A copy or a check that did not work; the message says why in the user's words, the
// details (possibly empty) carry the engine's or the system's own text.
class MaintenanceError : public std::runtime_error
{
public:
    explicit MaintenanceError(const QString &message, const QString &details = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_details(details)
    {
    }
    const QString &message() const { return m_message; }
    const QString &details() const { return m_details; }

private:
    QString m_message;
    QString m_details;
};

// Copies the open database to `target` with the engine's online backup, so the copy
// is consistent while the program works on the file. The copy is written beside
// the target first, opened with the password and checked; only a good copy takes
// the target's name. Throws MaintenanceError; no half file is left under the name.
void backupDatabase(store::Connection &db, const QString &password, const QString &target);

// How closely a file is checked: Quick for a copy the engine has just written
// (every page decrypts, every b-tree is sound), Full for a file from outside, whose
// indexes are also checked against their tables.
enum class Check { Quick, Full };

// Checks that a file opens with the password as a database of this program and
// passes the engine's integrity check. Throws MaintenanceError saying what is wrong.
void verifyDatabaseFile(const QString &path, const QString &password, Check check = Check::Full);
// The same, naming `shownAs` in the messages: a copy checked for the file it came from.
void verifyDatabaseFile(const QString &path, const QString &password, Check check,
                        const QString &shownAs);

// The folder of safety and automatic copies: "backups" beside the data file.
QString backupFolder(const QString &databasePath);

// A dated copy of the open database in the backups folder, taken before a restore or
// a wipe; `reason` ends the file name. Returns the copy's path.
QString safetyCopy(store::Connection &db, const QString &password, const QString &reason,
                   const QDateTime &now);

// A restore in two steps. stageReplacement copies `source` beside the database file
// and checks the copy (the source itself is only read); nothing is replaced yet. putInPlace then
// renames the staged copy over the database file, so the file is either the old one
// or the whole new one. Both throw MaintenanceError.
QString stageReplacement(const QString &source, const QString &databasePath,
                         const QString &password);
// The same for a backup made under another password (`sourcePassword`): the staged
// copy is keyed with `password`, the book's current key.
QString stageReplacement(const QString &source, const QString &databasePath,
                         const QString &password, const QString &sourcePassword);
// Whether `password` opens the file; true as well when something else is wrong with
// it (the checks of the restore say what). False: it was made under another password.
bool opensWithPassword(const QString &path, const QString &password);
void putInPlace(const QString &staged, const QString &databasePath);
void discardStaged(const QString &staged);

// Empties the books in one transaction: entries, loans, transfers, and every account's
// amounts to 0, and empties the trash; nothing of it goes to the trash. Members,
// categories, budgets, account names and diary notes stay.
void wipeBooks(store::Connection &db);

// -- automatic backups -----------------------------------------------------------------

// Removes the part files (and their journals) a copy ended midway may have left beside
// the data file and in the backups folder: the book's own restore copy and every
// "*.bak.part". Other files are left alone.
void removeLeftoverParts(const QString &databasePath);

// The automatic backup of a day: backups/fmy-auto-YYYY-MM-DD.bak.
QString autoBackupName(const QDate &day);
// Whether the day still needs its automatic backup.
bool autoBackupDue(const QString &databasePath, const QDate &day);
// Makes the day's automatic backup of the file (its own connection), then keeps only
// the newest `keep` automatic backups. Throws MaintenanceError.
void runAutoBackup(const QString &databasePath, const QString &password, const QDate &day,
                   int keep);

} // namespace settings
