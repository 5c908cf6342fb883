/*
 * Lets deletes be copied into the trash, by one of two mechanisms. For a data file, each engine
 * handle gets a TrashState that four SQL functions read; the connection's temporary triggers call
 * those functions, and commit and rollback hooks move the state's transaction number on. For a
 * server book, a ServerTrashState for each Connection mirrors session settings written with
 * set_config, which the book's own triggers read. An expired life token marks a server entry as
 * stale. startTrashing does nothing on a file handle that registerTrashContext never saw.
 */
#include "trash_context.h"

#include "clock.h"
#include "connection.h"
#include "engine.h"
#include "store_error.h"
#include "transaction.h"
#include "trash_engine.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <memory>

namespace store {
namespace {

// What a connection's trash triggers ask through the functions below.
struct TrashState
{
    // Set by startTrashing and stopTrashing; triggers copy only while it is true and paused is 0.
    bool trashing = false;
    // Counts the live TrashPause objects; with one alive, pelora_trash_on gives 0 even while
    // trashing.
    int paused = 0;
    // Kept as UTF-8 bytes so that trashMember can hand them to the engine directly.
    QByteArray member;
    // Null until startTrashing; trashTime then falls back to the system clock.
    const Clock *clock = nullptr;
    qint64 transaction = 0; // moves on at every commit and rollback
};

// Connections of other threads (the automatic backup) have their own states. Never
// destroyed: a connection may close after the program's statics are gone.
QMutex &registryMutex()
{
    static auto *mutex = new QMutex;
    return *mutex;
}

// Keyed by raw handle; the states are owned by the engine through forget, not by this hash.
QHash<sqlite3 *, TrashState *> &registry()
{
    static auto *states = new QHash<sqlite3 *, TrashState *>;
    return *states;
}

TrashState *stateOf(Connection &connection)
{
    QMutexLocker lock(&registryMutex());
    // Null for a handle that was never registered.
    return registry().value(EngineAccess::handle(connection));
}

TrashState *stateOf(sqlite3_context *ctx)
{
    // The user data is the state given at registration, so the SQL functions never take the
    // registry lock.
    return static_cast<TrashState *>(sqlite3_user_data(ctx));
}

void trashingNow(sqlite3_context *ctx, int, sqlite3_value **)
{
    const TrashState *state = stateOf(ctx);
    sqlite3_result_int(ctx, state->trashing && state->paused == 0 ? 1 : 0);
}

void trashMember(sqlite3_context *ctx, int, sqlite3_value **)
{
    const TrashState *state = stateOf(ctx);
    // SQLITE_TRANSIENT makes the engine copy the bytes, so a later change of member does not alter
    // a result already returned.
    sqlite3_result_text(ctx, state->member.constData(), int(state->member.size()),
                        SQLITE_TRANSIENT);
}

void trashTime(sqlite3_context *ctx, int, sqlite3_value **)
{
    const TrashState *state = stateOf(ctx);
    const QDateTime now = state->clock ? state->clock->now() : QDateTime::currentDateTime();
    // Local time to the second, with no zone, as trash_batch.t_when stores it.
    const QByteArray text = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void trashTransaction(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_int64(ctx, stateOf(ctx)->transaction);
}

int transactionEnded(void *state)
{
    // The number moves on before the next transaction starts, so that transaction's first delete
    // finds no trash_current row with its number and opens a new batch.
    ++static_cast<TrashState *>(state)->transaction;
    return 0; // the commit goes ahead
}

void rolledBack(void *state)
{
    // Moved on as well, although the rolled-back trash_current row is gone with the rest of the
    // transaction.
    ++static_cast<TrashState *>(state)->transaction;
}

// Called by the engine as the destructor of pelora_trash_tx when the handle closes; only the state
// pointer is given, so the registry is searched by value.
void forget(void *p)
{
    auto *state = static_cast<TrashState *>(p);
    {
        QMutexLocker lock(&registryMutex());
        for (auto it = registry().begin(); it != registry().end(); ++it) {
            if (it.value() == state) {
                registry().erase(it);
                break;
            }
        }
    }
    delete state;
}

// A server book's trash: its triggers (70_trash.sql) read the session's settings,
// which these mirror. The entry of a connection that has closed is stale.
struct ServerTrashState
{
    // Expires when the Connection at this address closes, so that a later Connection at the same
    // address starts from a fresh state.
    std::weak_ptr<const void> life;
    bool trashing = false;
    int paused = 0;
    QString member;
    const Clock *clock = nullptr;
};

QHash<const Connection *, ServerTrashState> &serverStates()
{
    static auto *states = new QHash<const Connection *, ServerTrashState>;
    return *states;
}

ServerTrashState serverStateOf(const Connection &connection)
{
    QMutexLocker lock(&registryMutex());
    // operator[] inserts a default entry whose token is already expired, so a first lookup also
    // resets it and records the token.
    ServerTrashState &state = serverStates()[&connection];
    if (state.life.expired()) {
        state = ServerTrashState {};
        state.life = connection.lifeToken();
    }
    // A copy: changes last only once keepServerState stores them.
    return state;
}

void keepServerState(const Connection &connection, const ServerTrashState &state)
{
    QMutexLocker lock(&registryMutex());
    serverStates().insert(&connection, state);
}

QVariant firstValue(Connection &connection, const QString &sql, const Params &params = {})
{
    PreparedStatement statement(connection, Statement {{}, params, sql});
    // The first column of the first row, or a null QVariant when there is no row.
    return statement.step() ? statement.value(0) : QVariant();
}

QString onText(const ServerTrashState &state)
{
    // "1" only while trashing and not paused: trashing under one pause gives "0".
    return state.trashing && state.paused == 0 ? QStringLiteral("1") : QStringLiteral("0");
}

void setServerTrashing(Connection &connection, const ServerTrashState &state)
{
    // The false third argument makes the setting last for the session rather than end with the
    // current transaction.
    firstValue(connection, QStringLiteral("SELECT set_config('pelora.trash_on', :on, false)"),
               {{QStringLiteral("on"), onText(state)}});
}

// Everything the session's trash triggers read: the member, the program's clock now
// beside the server's (they count on from there) and whether to trash.
void setServerSession(Connection &connection, const ServerTrashState &state)
{
    // The server's epoch time is taken in the same statement as the program's clock reading (kept
    // to milliseconds). Callers must make sure state.clock is set.
    firstValue(connection,
               QStringLiteral("SELECT set_config('pelora.trash_member', :member, false), "
                              "set_config('pelora.trash_clock', :clock, false), "
                              "set_config('pelora.trash_synced', extract(epoch FROM "
                              "clock_timestamp())::text, false), "
                              "set_config('pelora.trash_on', :on, false)"),
               {{QStringLiteral("member"), state.member},
                {QStringLiteral("clock"),
                 state.clock->now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))},
                {QStringLiteral("on"), onText(state)}});
}

QStringList columnsOf(Connection &connection, const QString &table)
{
    // attnum > 0 skips system columns; for a missing table to_regclass gives NULL, so the list is
    // empty.
    if (connection.onServer()) {
        PreparedStatement info(
            connection,
            Statement {{},
                       {{QStringLiteral("t"), table}},
                       QStringLiteral("SELECT attname::text FROM pg_catalog.pg_attribute WHERE "
                                      "attrelid = to_regclass(:t) AND attnum > 0 AND NOT "
                                      "attisdropped ORDER BY attnum")});
        QStringList columns;
        while (info.step())
            columns << info.value(0).toString();
        return columns;
    }
    PreparedStatement info(
        connection, Statement {{}, {}, QStringLiteral("PRAGMA main.table_info(%1)").arg(table)});
    QStringList columns;
    while (info.step())
        columns << info.value(1).toString();
    return columns;
}

// The connection's temporary trigger that keeps the rows `table` loses. The first
// row deleted in a transaction opens its batch; trash_current remembers it for the
// rest of the transaction (and is rolled back with it).
QString keepTrigger(const QString &table, const QStringList &columns)
{
    QStringList old;
    for (const QString &column : columns)
        old << QStringLiteral("old.") + column;
    // True only for the transaction's first delete through a trashed table: no trash_current row
    // yet carries this transaction's number.
    const QString opened
        = QStringLiteral("NOT EXISTS (SELECT 1 FROM trash_current WHERE tx = pelora_trash_tx())");
    // The trigger is dropped first so that a later startTrashing rebuilds it with the current
    // columns. Take two deletes in one transaction: the first adds a trash_batch row, and k = 1
    // keeps one trash_current row pointing at max(id), the batch just added. The second finds that
    // row and skips both inserts, so both rows go to that same batch.
    return QStringLiteral(
               "DROP TRIGGER IF EXISTS temp.trash_keep_%1;\n"
               "CREATE TEMP TRIGGER trash_keep_%1 AFTER DELETE ON main.%1 "
               "WHEN pelora_trash_on() BEGIN\n"
               "  INSERT INTO trash_batch (t_when, t_member) SELECT pelora_trash_now(), "
               "pelora_trash_member() WHERE %2;\n"
               "  INSERT OR REPLACE INTO trash_current (k, tx, batch) SELECT 1, pelora_trash_tx(), "
               "(SELECT max(id) FROM trash_batch) WHERE %2;\n"
               "  INSERT INTO %3 (t_batch, %4) SELECT batch, %5 FROM trash_current;\n"
               "END;\n")
        .arg(table, opened, trashTableOf(table), columns.join(QStringLiteral(", ")),
             old.join(QStringLiteral(", ")));
}

} // namespace

void registerTrashContext(sqlite3 *db)
{
    // Owned from here on by the engine, which frees it through forget.
    auto *state = new TrashState;
    {
        QMutexLocker lock(&registryMutex());
        registry().insert(db, state);
    }
    const int flags = SQLITE_UTF8; // none is deterministic: each reads the state now
    sqlite3_create_function_v2(db, "pelora_trash_on", 0, flags, state, trashingNow, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "pelora_trash_member", 0, flags, state, trashMember, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "pelora_trash_now", 0, flags, state, trashTime, nullptr, nullptr,
                               nullptr);
    // The last one owns the state: the engine drops it when the handle closes.
    sqlite3_create_function_v2(db, "pelora_trash_tx", 0, flags, state, trashTransaction, nullptr,
                               nullptr, forget);
    // The hooks share the state, so every commit and rollback moves pelora_trash_tx on.
    sqlite3_commit_hook(db, transactionEnded, state);
    sqlite3_rollback_hook(db, rolledBack, state);
}

const QStringList &trashedTables()
{
    static const QStringList tables {QStringLiteral("s_user"),         QStringLiteral("s_fenlei"),
                                     QStringLiteral("s_yushuan"),      QStringLiteral("s_shouru"),
                                     QStringLiteral("s_zhanghistory"), QStringLiteral("s_jie"),
                                     QStringLiteral("notebook")};
    return tables;
}

QString trashTableOf(const QString &table)
{
    return QStringLiteral("trash_") + table;
}

bool hasTrashTables(Connection &connection)
{
    if (connection.onServer())
        return firstValue(connection,
                          QStringLiteral("SELECT to_regclass('trash_batch') IS NOT NULL"))
            .toBool();
    PreparedStatement found(connection,
                            Statement {{},
                                       {},
                                       QStringLiteral("SELECT count(*) FROM main.sqlite_master "
                                                      "WHERE type = 'table' AND name = "
                                                      "'trash_batch'")});
    // More than zero matching rows means trash_batch exists.
    return found.step() && found.value(0).toInt() > 0;
}

QStringList trashedColumns(Connection &connection, const QString &table)
{
    QStringList columns = columnsOf(connection, trashTableOf(table));
    // Without the batch column the list names the trashed table's own columns, matching
    // keepTrigger's old.<column> values one for one.
    columns.removeAll(QStringLiteral("t_batch"));
    return columns;
}

void startTrashing(Connection &connection, const QString &member, const Clock &clock)
{
    if (connection.onServer()) {
        if (!hasTrashTables(connection))
            return;
        // A copy: if sending the settings throws, the stored state stays as it was.
        ServerTrashState state = serverStateOf(connection);
        state.trashing = true;
        state.member = member;
        state.clock = &clock;
        setServerSession(connection, state);
        keepServerState(connection, state);
        // A session made again after the server was lost trashes as this one did.
        connection.setReconnectListener([&connection] { renewServerTrashing(connection); });
        return;
    }
    TrashState *state = stateOf(connection);
    if (!state || !hasTrashTables(connection))
        return;
    // IF NOT EXISTS keeps an open transaction's batch row when trashing is started again.
    QString ddl = QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS trash_current (k INTEGER "
                                 "PRIMARY KEY, tx INTEGER, batch INTEGER);\n");
    for (const QString &table : trashedTables()) {
        ddl += keepTrigger(table, trashedColumns(connection, table));
    }
    // Runs before the flags change, so a failure here leaves the connection not trashing.
    connection.execNative(ddl);
    state->member = member.toUtf8();
    state->clock = &clock;
    state->trashing = true;
}

void renewServerTrashing(Connection &connection)
{
    if (!connection.onServer())
        return;
    const ServerTrashState state = serverStateOf(connection);
    // After stopTrashing the clock is null, so nothing is sent.
    if (state.trashing && state.clock)
        setServerSession(connection, state);
}

void stopTrashing(Connection &connection)
{
    if (connection.onServer()) {
        ServerTrashState state = serverStateOf(connection);
        // Already stopped: no round trip to the server.
        if (!state.trashing)
            return;
        state.trashing = false;
        state.clock = nullptr;
        keepServerState(connection, state);
        setServerTrashing(connection, state);
        return;
    }
    // The triggers stay in place, but pelora_trash_on now gives 0, so their WHEN clause stops
    // them.
    if (TrashState *state = stateOf(connection)) {
        state->trashing = false;
        state->clock = nullptr;
    }
}

bool isTrashing(Connection &connection)
{
    // The server's word: a session made again after the connection was lost has
    // none of the settings.
    if (connection.onServer())
        return firstValue(connection,
                          QStringLiteral("SELECT COALESCE(current_setting('pelora.trash_on', "
                                         "true), '') = '1'"))
            .toBool();
    const TrashState *state = stateOf(connection);
    return state && state->trashing && state->paused == 0;
}

TrashPause::TrashPause(Connection &connection) : m_connection(connection)
{
    if (m_connection.onServer()) {
        ServerTrashState state = serverStateOf(m_connection);
        // Counted even while not trashing, so a startTrashing during the pause still respects it.
        ++state.paused;
        keepServerState(m_connection, state);
        if (state.trashing)
            setServerTrashing(m_connection, state);
        return;
    }
    if (TrashState *state = stateOf(m_connection))
        ++state->paused;
}

TrashPause::~TrashPause()
{
    if (m_connection.onServer()) {
        ServerTrashState state = serverStateOf(m_connection);
        // The destructor must not throw, so only the server call below is guarded.
        --state.paused;
        keepServerState(m_connection, state);
        try {
            if (state.trashing)
                setServerTrashing(m_connection, state);
        } catch (...) {
            // The server is gone, and the session's settings with it.
        }
        return;
    }
    if (TrashState *state = stateOf(m_connection))
        --state->paused;
}

void emptyTrash(Connection &connection)
{
    if (!hasTrashTables(connection))
        return;
    // On a file, main. keeps the deletes off any temp table of the same name.
    const QString schema = connection.onServer() ? QString() : QStringLiteral("main.");
    // Nested inside an open transaction it is a savepoint, so a failure undoes only this emptying.
    Transaction transaction(connection);
    for (const QString &table : trashedTables())
        connection.execNative(QStringLiteral("DELETE FROM %1%2").arg(schema, trashTableOf(table)));
    // Done after the trash tables, whose rows refer to their batch.
    connection.execNative(QStringLiteral("DELETE FROM %1trash_batch").arg(schema));
    transaction.commit();
}

} // namespace store
