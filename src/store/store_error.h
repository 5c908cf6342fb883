#pragma once

#include <QString>
#include <stdexcept>

namespace store {

// Every failure of the store: opening the file, translating or running a
// statement, reading a field that is not there. The message is shown to users
// as it stands, so it carries the engine's own text where there is one.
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
        NewerSchema,       // the file was made by a newer version of this program
        IoError,           // the system failed to read or write the file
        Statement,         // the engine refused a statement
        Syntax,            // the dialect translator refused a statement
        Usage,             // a caller asked for something the object cannot do
    };

    StoreError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message)
    {
    }

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

} // namespace store
