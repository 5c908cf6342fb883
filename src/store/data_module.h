#pragma once

#include "book_lock.h"
#include "connection.h"
#include "query.h"
#include "store_error.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace store {

// The shared data module: the one connection of the process and what start-up
// reads through it. Creating it takes the book's lock file (one process per data
// file), opens the database file (refusing one of a newer schema version), reads the
// start-page code from the settings row and brings the schema and the two views up
// to date. A lock written on another computer, or a lock file that cannot be made,
// stops the opening until the caller, having asked the user, calls openAnyway().
class DataModule : public QObject
{
    Q_OBJECT
public:
    // AtOnce: the constructor opens the book. InBackground: the constructor takes the
    // lock and opens the book on a worker thread (the key derivation is most of a start),
    // so the caller goes on building windows; waitUntilOpened() or opened() says when
    // the results below hold.
    enum class Opening { AtOnce, InBackground };

    // databasePath is normally the bare "fmy.dll", looked for in the working directory.
    DataModule(const QString &databasePath, const QString &password, QObject *parent = nullptr);
    DataModule(const QString &databasePath, const QString &password, Opening opening,
               QObject *parent = nullptr);
    // A book on a family server: no lock file (the server serialises its writers), no
    // book password (the server has its own login); the schema is checked and brought
    // up to date as a file's is.
    DataModule(const ServerAddress &server, Opening opening, QObject *parent = nullptr);
    ~DataModule() override;

    // Whether the book is on a family server rather than in a file.
    bool isServerBook() const { return m_server.has_value(); }

    // Whether a background opening is still to be taken in.
    bool isOpening() const { return m_worker != nullptr; }
    // Waits for a background opening and takes its result in; returns at once when none
    // runs. Must be called on the module's thread.
    void waitUntilOpened();

    // The open connection; throws StoreError when the file could not be opened.
    Connection &connection() const;
    bool isConnected() const { return m_connection != nullptr; }
    // Closes the connection before another file is put in the data file's place;
    // the book stays locked until the program ends.
    void closeConnection();

    // Text of sys_sys.skinx; empty when start-up could not read it.
    const QString &startPageCode() const { return m_startPageCode; }
    void setStartPageCode(const QString &code) { m_startPageCode = code; }

    // The error that stopped the opening steps (lock, file, settings row), if any,
    // in one message that says what is wrong.
    bool startupFailed() const { return !m_startupError.isEmpty(); }
    const QString &startupError() const { return m_startupError; }
    StoreError::Kind startupErrorKind() const { return m_startupKind; }
    // Another process of this program holds the book.
    bool alreadyOpen() const
    {
        return startupFailed() && m_startupKind == StoreError::Kind::AlreadyOpen;
    }
    // Only the lock stands in the way (LockedElsewhere or NoLockFile): the user may
    // choose to open the book all the same.
    bool mayOpenAnyway() const;
    // Who holds the book when it is locked (AlreadyOpen, LockedElsewhere).
    const BookLock::Holder &lockHolder() const;
    // Takes over another computer's lock, or goes on without a lock file, and opens
    // the book. The startup error afterwards says how that went (AlreadyOpen when
    // a program on the other computer still holds the lock).
    void openAnyway();
    // The book did not open with the key it was given: it has its own password (or
    // its first page is damaged, which looks the same).
    bool needsBookPassword() const
    {
        return !m_server && !m_connection && m_startupKind == StoreError::Kind::WrongPassword;
    }
    // Opens the book again with another key (the book's own password), the lock kept;
    // the startup error afterwards says how that went.
    void openWithKey(const QString &key);
    // The key the book is opened with: backups and copies of it use the same.
    const QString &key() const { return m_password; }
    // The data file's path; a server book's URI (without its password).
    const QString &databasePath() const { return m_databasePath; }
    // Whether both views hold the program's definitions after start-up; they are
    // written, in one transaction, only when one is missing or differs.
    bool viewsRebuilt() const { return m_viewsRebuilt; }
    // Whether this start had to write them.
    bool viewsChanged() const { return m_viewsChanged; }
    // Whether this start brought a file of an older schema version up to date (in the
    // same transaction as the views). A file of a newer version is refused on opening.
    bool schemaUpgraded() const { return m_schemaUpgraded; }

    // Shown by the program when the opening steps fail.
    static QString startupFailureMessage();
    static QString alreadyOpenMessage(const QString &databasePath);
    // The lock file that marks a book as open: beside the data file.
    static QString lockPath(const QString &databasePath);

Q_SIGNALS:
    // A background opening ended, either way, and its result is taken in (sent on the
    // module's thread; not sent when waitUntilOpened() took it first).
    void opened();

private:
    // What opening the file gives. Made on any thread; nothing in it belongs to one.
    struct Opened
    {
        std::unique_ptr<Connection> connection;
        QString startPageCode;
        std::optional<StoreError> error; // what stopped the opening
        bool viewsRebuilt = false;
        bool viewsChanged = false;
        bool schemaUpgraded = false;
    };
    static Opened openFile(const QString &path, const QString &password);
    static Opened openServerBook(const ServerAddress &server);
    static Opened connectAndRead(const std::function<std::unique_ptr<Connection>()> &connect);
    static void bringServerSchemaUpToDate(Opened &book);
    static void readSettings(Opened &book);
    static void bringSchemaUpToDate(Opened &book);
    static void refuseUnfinishedUpgrade(Opened &book, const StoreError &failure);

    bool lockBook();
    void open();
    void openInBackground();
    void takeIn(Opened book);

    QString m_databasePath;
    QString m_password;
    std::optional<ServerAddress> m_server;
    std::unique_ptr<BookLock> m_lock;
    std::unique_ptr<Connection> m_connection;
    QThread *m_worker = nullptr;            // the background opening, while it runs
    std::shared_ptr<Opened> m_workerResult; // written by the worker before it ends
    QString m_startPageCode;
    QString m_startupError;
    StoreError::Kind m_startupKind = StoreError::Kind::MissingFile;
    bool m_viewsRebuilt = false;
    bool m_viewsChanged = false;
    bool m_schemaUpgraded = false;
};

} // namespace store
