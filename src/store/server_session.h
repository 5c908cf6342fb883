#pragma once

#include "server_address.h"
#include "statement.h"

#include <libpq-fe.h>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace store {

// A result of the server, freed when it goes.
struct ResultDeleter
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using ServerResult = std::unique_ptr<PGresult, ResultDeleter>;

// A statement in the server's SQL with its parameters numbered $1, $2, ...: the names
// of the values to bind, in that order (the same name twice shares its number).
struct ServerSql
{
    QByteArray text;
    QStringList names;
    bool write = false;     // changes rows or the schema: runs under the write lock
    bool returnsId = false; // an insert that hands back the ids it made
    // Its plan is good for any values: planned once and kept (a generic plan), instead
    // of afresh at every run for the values it has. So is a statement that compares its
    // values only for equality, or one that begins with the comment PlanOnceMark.
    bool planOnce = false;
};

// Marks engine SQL whose plan does not depend on its values (a range that reads kept
// sums, say): the server plans it once.
inline constexpr char PlanOnceMark[] = "/* plan once */";

// How the values of a result column are read.
enum class ServerDecoding : char { Text, Integer, Number, Float, Bool, Money, Date, Bytes };

// What the catalog says about a table's column.
struct ServerColumn
{
    QString table;
    QString column;
    QString declared; // "MONEY", "DATE", "MEMO", "INTEGER", "TEXT" or the type's name
};

// The family server's side of a connection (libpq). For the store's own sources.
class ServerSession
{
public:
    // Connects; throws StoreError ServerUnreachable or WrongPassword.
    explicit ServerSession(const ServerAddress &address);
    ~ServerSession();
    ServerSession(const ServerSession &) = delete;
    ServerSession &operator=(const ServerSession &) = delete;

    // The address as it may be shown: no password.
    const QString &display() const { return m_display; }
    PGconn *handle() const { return m_conn; }
    bool inTransaction() const;

    // Before a command: a lost connection is made again when no transaction was open
    // on it and, where afterLoss listens, the probe said since the loss that the server
    // answers; otherwise ServerUnreachable at once, without waiting for a connect that
    // may time out.
    void ensureConnected();
    // Whether the server answers now, asked on a connection of its own (see
    // Connection::serverProbe()). Its answer, unless a newer loss came meanwhile,
    // decides whether ensureConnected() may connect again.
    std::function<bool()> probe() const;

    // Runs a numbered statement with the values named by `params`; a write outside a
    // transaction takes the write lock in a transaction of its own.
    ServerResult run(const ServerSql &sql, const Params &params);
    // Runs a numbered statement with values by position (rows written back by queries).
    ServerResult runPositional(const ServerSql &sql, const QVector<QVariant> &values);
    // The values of `params` in the order of the statement's numbers.
    static std::vector<QVariant> valuesOf(const ServerSql &sql, const Params &params);

    // A statement with its values by position, to run together with others.
    struct Call
    {
        const ServerSql *sql = nullptr;
        std::vector<QVariant> values;
    };
    // Runs statements one after the other and gives their results, as run() would one
    // by one, but in one round trip (a libpq pipeline) where none needs a transaction
    // of its own or changes the schema. A refusal is raised as run() raises it; outside
    // a transaction the statements are then run again one by one, since the pipeline
    // ran them as one transaction, which the refusal took back whole.
    std::vector<ServerResult> runTogether(const std::vector<Call> &calls);
    // Runs server SQL as it stands (may be several commands); no values.
    void execScript(const QString &sql);

    // Starts a write transaction: BEGIN and the write lock.
    void begin();
    // Commits; a transaction that a failed command already spoiled is rolled back
    // and refused.
    void commit();
    // Rolls back what is open; nothing to do when the connection was lost with it.
    void rollback();

    // Reads what waits on the socket and counts other connections' change notices.
    void pollNotices();
    // Reads what the server sent meanwhile (notices of other members' commits).
    void receive();
    QStringList takeChangedTables();
    qint64 otherChanges() const { return m_otherChanges; }
    qint64 ownChanges() const { return m_ownChanges; }
    qint64 lastInsertId() const { return m_lastInsertId; }

    // Raises the failure of `result` (or of the connection): ServerUnreachable when the
    // connection is gone, DiskFull, else Statement with the server's own words, or the
    // file's where the book's rules were broken (`sql`, the statement refused, names the
    // column a value was written to).
    [[noreturn]] void raise(const PGresult *result, const QString &context = {},
                            const QByteArray &sql = {}) const;
    [[noreturn]] void raiseLost(const QString &details) const;

    // The table and column behind a result column, from the catalog (cached).
    const ServerColumn *column(Oid table, int column);
    // Loads the columns of the tables behind a result at once.
    void describe(const PGresult *result);
    // Whether the table named as in an INSERT has an id column (cached).
    bool hasIdColumn(const QString &table);

    // Called when a lost connection has been made again: the server session is new and
    // holds none of the settings this program gave the old one.
    std::function<void()> afterReconnect;
    // Called once when the connection is found lost (and again when connecting anew
    // fails), on the thread of the statement that found it.
    std::function<void()> afterLoss;

    // Whether a tuned engine form runs on the server: unknown, yes or no.
    QHash<QString, bool> nativeWorks;
    QHash<QString, ServerSql> numbered;

private:
    void setUp();
    // The connection is gone: no connect is tried until a probe says the server answers.
    void noteLost() const;
    ServerResult exec(const ServerSql &sql, const std::vector<QVariant> &values);
    ServerResult send(const ServerSql &sql, const std::vector<QVariant> &values, bool textTypes);
    // A name for a statement about to be prepared; first makes room on the server when
    // it holds as many as it may.
    QByteArray newPreparedName();
    // Forgets a prepared statement the server no longer runs as it was prepared.
    void forgetPrepared(const QByteArray &key);
    // Forgets every prepared statement: after this session changed the tables.
    void dropPrepared();
    void account(const PGresult *result);
    ServerResult plain(const char *sql);
    // A statement to prepare before its run: its key among the prepared ones and the
    // types of its values. No key: prepared already.
    struct Preparation
    {
        const QByteArray *key = nullptr;
        const std::vector<Oid> *types = nullptr;
    };
    // Runs a prepared statement with the plan mode it asks for (prepared first where
    // `preparation` says so); the transaction's start where it waits, its preparation
    // and a change of the mode go to the server in the same round trip as the statement.
    ServerResult runPrepared(const ServerSql &sql, const QByteArray &name,
                             const std::vector<const char *> &texts,
                             const std::vector<int> &lengths, const std::vector<int> &formats,
                             const Preparation &preparation);
    // runTogether's pipeline; no results where it could not be sent or a statement in
    // it was refused outside a transaction.
    std::vector<ServerResult> pipeline(const std::vector<Call> &calls);
    // Sends the start of a transaction that waits for its first statement, on its own:
    // for what cannot go in the same round trip.
    static QByteArray beginScript(); // BEGIN and the book's write lock
    // The commands that go before the next statement in its pipeline: BEGIN and the
    // write lock where a transaction waits to start, the lock alone for a write of its
    // own, none otherwise.
    std::vector<const char *> startCommands() const;
    void sendPendingBegin();
    // A rollback takes back a plan mode set inside the transaction.
    void rolledBack() { m_planMode = PlanMode::Unknown; }

    PGconn *m_conn = nullptr;
    QString m_display;
    std::string m_uri; // without the password
    int m_backend = 0;
    // A transaction of ours is open: if the connection goes, it went with it, and no
    // later statement may run outside it as if nothing happened.
    bool m_transactionOpen = false;
    // The transaction's BEGIN and write lock wait to go with its first statement.
    bool m_beginPending = false;
    // A write of its own: the write lock goes just before it, and the two make the
    // pipeline's implicit transaction, which the server commits at the sync.
    bool m_lockPending = false;
    // Whether the server may be reached: bit 0 says it answered when last asked, the
    // other bits count the losses (a probe's answer about an older loss is not taken).
    // Shared with the probes, which run on other threads.
    std::shared_ptr<std::atomic<quint64>> m_reach = std::make_shared<std::atomic<quint64>>(1);
    mutable bool m_lossNoted = false; // the present loss has been told
    qint64 m_otherChanges = 0;
    qint64 m_ownChanges = 0;
    qint64 m_lastInsertId = 0;
    QStringList m_changedTables;
    // Statements keep pointers to these: a node map keeps them valid while later
    // results add columns (QHash moves its values as it grows).
    std::unordered_map<quint64, ServerColumn> m_columns;
    QSet<Oid> m_describedTables;
    QHash<QString, bool> m_idColumns;
    // Statements whose values nothing around them types (select :x): sent as text.
    QSet<QByteArray> m_untyped;
    // Statements prepared on the current backend, by text and value types: parsed and
    // planned once instead of at every run. Gone with the backend on a reconnect.
    QHash<QByteArray, QByteArray> m_prepared;
    quint64 m_preparedCount = 0;
    bool m_dropPending = false; // the server still holds statements forgotten here
    // The key of the prepared statement the last send() ran, if it ran one.
    QByteArray m_lastPrepared;
    // How the server plans prepared statements now: for each run's values (as set up),
    // once for all values, or not known after a rollback.
    enum class PlanMode : char { Custom, Generic, Unknown };
    PlanMode m_planMode = PlanMode::Custom;
    // The command that sets `mode` (Custom or Generic) on the server.
    static const char *planModeSetting(PlanMode mode);

public:
    // How many statements are prepared on the server at most: past it they are all
    // dropped and prepared again as they come.
    static constexpr int PreparedLimit = 400;
    // Statements prepared on this backend (tests).
    int preparedCount() const { return int(m_prepared.size()); }
    // How many times the plan mode was set on the server (tests).
    int planModeChanges() const { return m_planModeChanges; }

private:
    int m_planModeChanges = 0;
};

// Numbers the ":name" parameters (and plain "?") of server SQL as $1, $2, ...
ServerSql numberParameters(const QString &sql);

// How the values of a server type are read: whole numbers, numbers, reals, booleans and
// bytes in those types, anything else as text; for the pages (Pages) also dates as dates
// and object ids as whole numbers, for the engine's own SQL (Raw) those stay text.
enum class ValueReading : char { Pages, Raw };
ServerDecoding decodingOf(Oid type, ValueReading reading);

// Reads a value of a result in the program's types.
QVariant serverValue(const PGresult *result, int row, int column, ServerDecoding decoding);

} // namespace store
