#pragma once

#include "server_address.h"
#include "statement.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_result;

namespace store {

class Connection;
class ServerSession;
struct ServerSql;
enum class ServerDecoding : char;

// One prepared statement, parameters bound, ready to step. Holds the engine's
// statement while it lives; the connection keeps prepared statements for reuse.
class PreparedStatement
{
public:
    PreparedStatement(Connection &connection, const QString &statement, const Params &params);
    // A statement with a tuned engine form runs that form as it stands.
    PreparedStatement(Connection &connection, const Statement &statement);
    // Several statements, as one after the other would give them; a server book runs
    // them in one round trip where they allow it (see ServerSession::runTogether).
    static std::vector<std::unique_ptr<PreparedStatement>>
    runTogether(Connection &connection, const std::vector<Statement> &statements);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;

    // Advances to the next row; false when there is none.
    bool step();
    int columnCount() const;
    QString columnName(int i) const;
    QString declaredType(int i) const; // "MONEY", "DATE", ... or empty for expressions
    QString baseTable(int i) const;    // the table a plain column comes from, else empty
    QString baseColumn(int i) const;
    // The value in the current row: NULL as an invalid QVariant, text as QString,
    // DATE columns as QDate (QDateTime when a time is kept), MONEY as double.
    QVariant value(int i) const;
    // The bytes of a plain text value (not a date), for callers that share repeated
    // texts; empty optional for every other kind of value.
    std::optional<std::string_view> plainText(int i) const;

private:
    friend class Connection;
    enum class Decoding : char { Plain, Money, Date };

    // Holds a server result that ran elsewhere (holdServerResult).
    explicit PreparedStatement(Connection &connection);
    // Prepares the engine SQL `sql` (already translated) and binds the values.
    void prepare(const QString &sql, const Params &params);
    // On a server book: runs the statement (its tuned form where the server takes it)
    // and holds the whole result.
    void runOnServer(const QString &text, const QString &native, const Params &params);
    void holdServerResult(pg_result *result);

    Connection &m_connection;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_key;
    std::vector<Decoding> m_decoding;
    // A server book's result: every row, read one after the other.
    struct ServerRows;
    std::unique_ptr<ServerRows> m_server;
};

// The one connection to the encrypted database file. Statements are texts of the
// pages' dialect; their translation is cached, as are the prepared statements.
class Connection
{
public:
    // ReadOnly: the engine refuses every write, and the file and its folder need not
    // be writable; nothing about the file is changed by opening it.
    enum class OpenMode { ReadWrite, ReadOnly };

    // Opens an existing file and puts it in rollback-journal mode (a file left in WAL
    // mode is folded back into the one file). Throws StoreError with one message
    // that says what is wrong: MissingFile, NotADatabase, WrongPassword (or a damaged
    // first page, which cannot be told apart), ReadOnlyFile, FolderNotWritable,
    // Damaged, Locked (after a wait of at most 2 s), DiskFull or IoError.
    static std::unique_ptr<Connection> open(const QString &path, const QString &password,
                                            OpenMode mode = OpenMode::ReadWrite);
    // Makes a new, empty encrypted file; refuses to overwrite one.
    static std::unique_ptr<Connection> create(const QString &path, const QString &password);
    // Opens a book on a family server (PostgreSQL). Throws StoreError: ServerUnreachable
    // when the server cannot be reached, WrongPassword when it refuses the login.
    static std::unique_ptr<Connection> openServer(const ServerAddress &address);

    // Which engine holds the book: the encrypted file or a family server.
    enum class Engine { File, Server };
    Engine engine() const { return m_server ? Engine::Server : Engine::File; }
    bool onServer() const { return m_server != nullptr; }

    // A server book's change notices: the socket to watch for them (-1 on a file, and
    // while the server is lost), and the tables that other connections changed since
    // the last call (empty on a file). takeChangeNotices() throws ServerUnreachable when
    // the server is lost, and connects again (on a new socket) once it is back.
    int changeNoticeSocket() const;
    QStringList takeChangeNotices();
    // Whether a server book's server answers now, without touching this connection:
    // asked on a connection of its own, which may wait up to the connect timeout. The
    // callable holds a copy of the address (no password) and may run on any thread.
    // While a lost listener is set, a lost connection is made again only after it said
    // yes. Empty on a file.
    std::function<bool()> serverProbe() const;
    // Told when a save is refused over another member's change (StoreError Conflict),
    // so that the window can show the page again with what the book now holds.
    void setConflictListener(std::function<void()> listener)
    {
        m_conflictListener = std::move(listener);
    }
    void noteConflict() const
    {
        if (m_conflictListener)
            m_conflictListener();
    }
    // Told when a server book's lost connection has been made again, before the
    // statement that found it lost runs: the new server session has none of the
    // settings given to the old one. Nothing on a file.
    void setReconnectListener(std::function<void()> listener);
    // Told when a server book's connection is found lost (by a statement, a read of
    // notices or a failed connect), on the thread that found it. While one listens,
    // statements fail at once with ServerUnreachable after a loss until the server probe
    // says it answers again (the listener sees that the probe runs); without one, the
    // next statement connects again, which may wait up to the connect timeout.
    void setLostListener(std::function<void()> listener);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Runs a statement that returns no rows; the number of rows it changed.
    int exec(const QString &statement, const Params &params = {});
    // Runs the statement's tuned engine form where it has one.
    int exec(const Statement &statement);
    // Runs statements as exec() one after the other would; the rows each changed. A
    // server book sends them in one round trip where they allow it (inside a
    // transaction, writes too: see ServerSession::runTogether).
    std::vector<int> execTogether(const std::vector<Statement> &statements);
    // Runs engine SQL as it stands (schema scripts, pragmas); no translation.
    void execNative(const QString &sql);

    // Transactions are begun, committed and rolled back through store::Transaction.
    bool inTransaction() const;

    qint64 lastInsertId() const;
    QString path() const { return m_path; }

    // Where the file stands for this connection. Two equal marks taken from the same
    // connection mean that nothing was written in between: no row through this
    // connection (committed or not), no schema change, and no commit by another
    // connection or program. A mark that moved may still mean no real change.
    struct ChangeMark
    {
        qint64 ownChanges = 0;    // rows this connection inserted, updated or deleted
        qint64 fileVersion = 0;   // moves when another connection commits to the file
        qint64 schemaVersion = 0; // moves with every change of the schema
        friend bool operator==(const ChangeMark &, const ChangeMark &) = default;
    };
    ChangeMark changeMark();

    // The engine's quick check of the whole file; empty when it is sound.
    QStringList quickCheck();

    // The engine's text for a statement of the dialect (cached).
    QString translate(const QString &statement);

    // Raises the engine's last error for this connection: a write that found no room
    // as DiskFull, in the program's words with the engine's text as details.
    [[noreturn]] void raise(const QString &context = {}) const;

    // Expires when the connection closes: what outlives it (a page's undo log at the
    // program's end after a restore) checks it before touching the engine.
    std::weak_ptr<const void> lifeToken() const { return m_alive; }

private:
    friend class PreparedStatement;
    friend class Transaction;
    friend class Query;         // writes rows back with engine SQL
    friend struct EngineAccess; // the store's own engine-level pieces (backup, checks)
    Connection(sqlite3 *db, const QString &path);
    Connection(std::unique_ptr<ServerSession> server, const QString &display);
    // The server's numbered form of a statement of the dialect (cached).
    const ServerSql &serverSql(const QString &statement);
    // The form a statement runs as on the server: its tuned form where the server is
    // known to take it, else the numbered dialect text; none while it is untried
    // whether the server takes the tuned form.
    std::optional<ServerSql> knownServerForm(const QString &text, const QString &native);
    // Runs engine SQL with values by position ("?"); rows changed. On a server book an
    // insert reads back the new id (lastInsertId).
    int execPositional(const QString &sql, const QVector<QVariant> &values);
    void beginTransaction();
    void commit();
    void rollback();
    int run(PreparedStatement &statement);
    static sqlite3 *openHandle(const QString &path, const QString &password, int flags);
    [[noreturn]] static void classifyOpenFailure(sqlite3 *db, int rc, const QString &path);
    static QString damagedMessage(const QString &path, const QString &detail);
    sqlite3_stmt *acquire(const QString &sql);
    void release(const QString &sql, sqlite3_stmt *stmt);

    sqlite3 *m_db = nullptr;
    std::unique_ptr<ServerSession> m_server; // set on a server book, m_db is then null
    std::function<void()> m_conflictListener;
    QString m_path;
    QHash<QString, QString> m_translations;
    QHash<QString, sqlite3_stmt *> m_idle; // prepared statements not in use
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace store
