#pragma once

#include <QString>
#include <cerrno>
#include <stdexcept>

namespace store {

// Every failure of the store: opening the file, translating or running a
// statement, reading a field that is not there. The message is shown to users
// as it stands, so it carries the engine's own text where there is one, or says it
// in the program's words and keeps the engine's or the system's text as details.
class StoreError : public std::runtime_error
{
public:
    enum class Kind {
        MissingFile,       // no database file at the path
        NotADatabase,      // the file is not a database of this program
        WrongPassword,     // an encrypted database, but the password does not open it
        ReadOnlyFile,      // the file may be read but not written
        FolderNotWritable, // the folder refuses the journal the engine writes beside the file
        Damaged,           // the password opens the file, but its pages do not read back whole
        Locked,            // another program holds the file's lock longer than we wait
        AlreadyOpen,       // this program already has the book open in another process
        LockedElsewhere,   // the book's lock file was written on another computer
        NoLockFile,        // the book's lock file cannot be made
        DiskFull,          // the disk (or the user's quota) has no room for what was written
        NewerSchema,       // the file was made by a newer version of this program
        IoError,           // the system failed to read or write the file
        Statement,         // the engine refused a statement
        Syntax,            // the dialect translator refused a statement
        Usage,             // a caller asked for something the object cannot do
        ServerUnreachable, // the family server cannot be reached (or was lost mid-work)
        Conflict,          // another member changed or deleted the row being saved
    };

    StoreError(Kind kind, const QString &message, const QString &details = QString())
        : std::runtime_error(message.toStdString())
        , m_kind(kind)
        , m_message(message)
        , m_details(details)
    {
    }

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    // The engine's or the system's own words, where the message puts it in the program's.
    const QString &details() const { return m_details; }

    // What a write that found no room says, wherever it was written; `details` is the
    // engine's or the system's text.
    static QString diskFullMessage()
    {
        return QStringLiteral("磁盘已满，无法保存。请腾出磁盘空间后再试。");
    }
    static StoreError diskFull(const QString &details)
    {
        return StoreError(Kind::DiskFull, diskFullMessage(), details);
    }
    // Whether a system error number (errno) means that the disk or the quota is full.
    static bool isNoSpace(int systemError)
    {
        return systemError == ENOSPC || systemError == EDQUOT;
    }

private:
    Kind m_kind;
    QString m_message;
    QString m_details;
};

} // namespace store
