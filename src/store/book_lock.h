#pragma once

#include "store_error.h"

#include <QDateTime>
#include <QString>
#include <memory>

class QLockFile;

namespace store {

// The lock file beside a book that marks it as open: one process of this program
// (or one of its tools that write) per book. A lock whose process is gone on this
// computer, or that names nobody, is cleared and taken; a lock written on another
// computer is reported with that computer's name and the time it was taken, and is
// taken over only when the caller says so.
class BookLock
{
public:
    enum class Status {
        Held,          // the lock is ours
        AlreadyOpen,   // a live process holds it
        HeldElsewhere, // another computer wrote it
        NoLockFile,    // the lock file cannot be made
    };

    // Who wrote the lock file and when (the file's time of last change).
    struct Holder
    {
        QString host;
        QString program;
        qint64 pid = 0;
        QDateTime since;
    };

    // Tries once, without waiting.
    explicit BookLock(const QString &databasePath);
    ~BookLock();
    BookLock(const BookLock &) = delete;
    BookLock &operator=(const BookLock &) = delete;

    Status status() const { return m_status; }
    bool held() const { return m_status == Status::Held; }
    const Holder &holder() const { return m_holder; }
    // Why the book is not locked, in the program's words; empty while held.
    const QString &message() const { return m_message; }
    // The kind of store error the failure is: AlreadyOpen, LockedElsewhere, NoLockFile,
    // or FolderNotWritable when the folder refuses every file.
    StoreError::Kind errorKind() const { return m_kind; }
    // The system's own words for a lock file that could not be made.
    const QString &details() const { return m_details; }

    // Removes another computer's lock file and takes the lock. False (and status
    // AlreadyOpen) when a process still holds the file.
    bool takeOver();

    // The lock file: beside the data file.
    static QString path(const QString &databasePath);
    static QString alreadyOpenMessage(const QString &databasePath);

private:
    void tryTake();
    void takenHere();
    void explainHeld();
    void explainNoLockFile();

    QString m_databasePath;
    std::unique_ptr<QLockFile> m_lock;
    Status m_status = Status::NoLockFile;
    StoreError::Kind m_kind = StoreError::Kind::NoLockFile;
    Holder m_holder;
    QString m_message;
    QString m_details;
};

} // namespace store
