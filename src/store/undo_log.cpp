#include "undo_log.h"

#include "connection.h"
#include "engine.h"
#include "native_statement.h"
#include "store_error.h"
#include "transaction.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace store {
namespace {

// The log's own temporary tables. undo_state holds the open step (NULL when none)
// and the next step's number; undo_tables numbers the logged tables; each logged
// table T has its images in temp."undo$T" (seq, old rowid, new rowid, old columns,
// new columns) and three triggers "undo$T$insert", "$update", "$delete".
const QString LogTables = QStringLiteral(
    "CREATE TEMP TABLE undo_meta (schema_version INTEGER);\n"
    "CREATE TEMP TABLE undo_state (step INTEGER, next INTEGER NOT NULL);\n"
    "INSERT INTO temp.undo_state (step, next) VALUES (NULL, 1);\n"
    "CREATE TEMP TABLE undo_tables (id INTEGER PRIMARY KEY, name TEXT NOT NULL);\n"
    "CREATE TEMP TABLE undo_steps (id INTEGER PRIMARY KEY, page TEXT NOT NULL, label TEXT, "
    "undone INTEGER NOT NULL DEFAULT 0);\n"
    "CREATE TEMP TABLE undo_changes (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
    "step INTEGER NOT NULL, tbl INTEGER NOT NULL, op INTEGER NOT NULL);\n"
    "CREATE INDEX temp.undo_changes_step ON undo_changes (step);\n");

enum Op { Insert = 1, Update = 2, Delete = 3 };

// Tables whose rows are worked out from others (kept sums), the program's scratch
// tables, its settings row and the bill import's memory are not part of a step.
bool isLogged(const QString &table)
{
    const QString name = table.toLower();
    static const QSet<QString> scratch
        = {QStringLiteral("s_ls"), QStringLiteral("s_renls"), QStringLiteral("sys_sys")};
    for (const char *prefix : {"sqlite_", "k_", "x_", "s_import", "undo"}) {
        if (name.startsWith(QLatin1String(prefix)))
            return false;
    }
    return !scratch.contains(name);
}

// Columns that the account totals keep: they follow the entries, never an undo.
bool isKeptColumn(const QString &table, const QString &column)
{
    static const QSet<QString> kept
        = {QStringLiteral("z_shouru"), QStringLiteral("z_zhichu"),  QStringLiteral("z_jieru"),
           QStringLiteral("z_jiechu"), QStringLiteral("z_zhuanru"), QStringLiteral("z_zhuanchu"),
           QStringLiteral("z_yue")};
    return table.compare(QLatin1String("z_zhanghu"), Qt::CaseInsensitive) == 0
        && kept.contains(column.toLower());
}

QString quoted(const QString &identifier)
{
    QString text = identifier;
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

QVariant single(Connection &connection, const QString &sql, const QVariantList &values = {})
{
    const auto rows = selectNative(connection, sql, values);
    return rows.empty() || rows.front().isEmpty() ? QVariant() : rows.front().front();
}

struct TableInfo
{
    QString name;
    QStringList columns;
    std::vector<bool> tracked; // compared and written back by an update
    bool rowidAlias = false;   // an INTEGER PRIMARY KEY column holds the rowid
};

TableInfo tableInfo(Connection &connection, const QString &table)
{
    TableInfo info;
    info.name = table;
    int keys = 0;
    QString keyType;
    for (const QVariantList &row : selectNative(
             connection, QStringLiteral("PRAGMA main.table_info(%1)").arg(quoted(table)))) {
        // cid, name, type, notnull, dflt_value, pk
        const QString column = row.value(1).toString();
        info.columns << column;
        info.tracked.push_back(!isKeptColumn(table, column));
        if (row.value(5).toInt() > 0) {
            ++keys;
            keyType = row.value(2).toString();
        }
    }
    info.rowidAlias
        = keys == 1 && keyType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    return info;
}

bool hasRowid(Connection &connection, const QString &table)
{
    try {
        NativeStatement probe(
            connection, QStringLiteral("SELECT rowid FROM main.%1 LIMIT 0").arg(quoted(table)));
        return true;
    } catch (const StoreError &) {
        return false; // a table WITHOUT ROWID
    }
}

// Logs one table: its image table and the triggers that fill it while a step is open.
void logTable(Connection &connection, qint64 id, const TableInfo &info)
{
    const QString images = quoted(QStringLiteral("undo$") + info.name);
    const QString target = QStringLiteral("main.") + quoted(info.name);
    QStringList imageColumns, oldValues, newValues, nullValues, trackedColumns;
    for (int i = 0; i < info.columns.size(); ++i) {
        imageColumns << QStringLiteral("o%1").arg(i);
        oldValues << QStringLiteral("OLD.") + quoted(info.columns[i]);
        newValues << QStringLiteral("NEW.") + quoted(info.columns[i]);
        nullValues << QStringLiteral("NULL");
        if (info.tracked[size_t(i)])
            trackedColumns << quoted(info.columns[i]);
    }
    for (int i = 0; i < info.columns.size(); ++i)
        imageColumns << QStringLiteral("n%1").arg(i);
    const bool allTracked = trackedColumns.size() == info.columns.size();

    QString ddl
        = QStringLiteral("CREATE TEMP TABLE %1 (seq INTEGER PRIMARY KEY, orid, nrid, %2);\n")
              .arg(images, imageColumns.join(QStringLiteral(", ")));
    const auto trigger = [&](const QString &kind, const QString &event, Op op,
                             const QString &oldRowid, const QString &newRowid,
                             const QStringList &olds, const QStringList &news) {
        ddl += QStringLiteral("CREATE TEMP TRIGGER %1 AFTER %2 ON %3 "
                              "WHEN (SELECT step FROM temp.undo_state) IS NOT NULL BEGIN "
                              "INSERT INTO undo_changes (step, tbl, op) "
                              "SELECT step, %4, %5 FROM temp.undo_state; "
                              "INSERT INTO %6 VALUES (last_insert_rowid(), %7, %8, %9, %10); "
                              "END;\n")
                   .arg(quoted(QStringLiteral("undo$") + info.name + u'$' + kind), event, target)
                   .arg(id)
                   .arg(int(op))
                   .arg(images, oldRowid, newRowid, olds.join(QStringLiteral(", ")),
                        news.join(QStringLiteral(", ")));
    };
    trigger(QStringLiteral("insert"), QStringLiteral("INSERT"), Insert, QStringLiteral("NULL"),
            QStringLiteral("NEW.rowid"), nullValues, newValues);
    trigger(QStringLiteral("update"),
            allTracked ? QStringLiteral("UPDATE")
                       : QStringLiteral("UPDATE OF ") + trackedColumns.join(QStringLiteral(", ")),
            Update, QStringLiteral("OLD.rowid"), QStringLiteral("NEW.rowid"), oldValues, newValues);
    trigger(QStringLiteral("delete"), QStringLiteral("DELETE"), Delete, QStringLiteral("OLD.rowid"),
            QStringLiteral("NULL"), oldValues, nullValues);
    connection.execNative(ddl);
    execNative(connection,
               QStringLiteral("INSERT INTO temp.undo_tables (id, name) VALUES (?1, ?2)"),
               {id, info.name});
}

// On the file the log is the connection's temporary tables and triggers; on a server
// book the book's own triggers log into the session's temporary tables while the
// session setting pelora.undo_step names an open step.
QString stepsTable(const Connection &connection)
{
    return connection.onServer() ? QStringLiteral("pg_temp.pelora_undo_steps")
                                 : QStringLiteral("temp.undo_steps");
}

QString changesTable(const Connection &connection)
{
    return connection.onServer() ? QStringLiteral("pg_temp.pelora_undo_changes")
                                 : QStringLiteral("temp.undo_changes");
}

bool logExists(Connection &connection)
{
    if (connection.onServer())
        return single(connection,
                      QStringLiteral("SELECT to_regclass('pg_temp.pelora_undo_changes') "
                                     "IS NOT NULL"))
                   .toLongLong()
            != 0;
    return single(connection,
                  QStringLiteral("SELECT count(*) FROM sqlite_temp_master "
                                 "WHERE type = 'table' AND name = 'undo_meta'"))
               .toInt()
        > 0;
}

void dropLog(Connection &connection)
{
    QString ddl;
    for (const QVariantList &row :
         selectNative(connection,
                      QStringLiteral("SELECT type, name FROM sqlite_temp_master WHERE type IN "
                                     "('trigger', 'table') AND (name LIKE 'undo$%' OR name IN "
                                     "('undo_meta', 'undo_state', 'undo_tables', "
                                     "'undo_steps', 'undo_changes')) ORDER BY type DESC")))
        ddl += QStringLiteral("DROP %1 IF EXISTS temp.%2;\n")
                   .arg(row.value(0).toString().toUpper(), quoted(row.value(1).toString()));
    if (!ddl.isEmpty())
        connection.execNative(ddl);
}

qint64 mainSchemaVersion(Connection &connection)
{
    return single(connection, QStringLiteral("PRAGMA main.schema_version")).toLongLong();
}

// Sets the log up on this connection, or anew when the book's tables changed since
// (the images no longer fit them, so the steps logged before are forgotten).
void ensureLog(Connection &connection)
{
    if (connection.onServer()) {
        // After a reconnect the session is new and so is its log.
        selectNative(connection, QStringLiteral("SELECT pelora_undo_open_log()"));
        return;
    }
    const qint64 version = mainSchemaVersion(connection);
    if (logExists(connection)) {
        if (single(connection, QStringLiteral("SELECT schema_version FROM temp.undo_meta"))
                .toLongLong()
            == version)
            return;
        dropLog(connection);
    }
    connection.execNative(LogTables);
    qint64 id = 0;
    for (const QVariantList &row :
         selectNative(connection,
                      QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                     "ORDER BY name"))) {
        const QString table = row.value(0).toString();
        if (isLogged(table) && hasRowid(connection, table))
            logTable(connection, ++id, tableInfo(connection, table));
    }
    execNative(connection, QStringLiteral("INSERT INTO temp.undo_meta VALUES (?1)"),
               {mainSchemaVersion(connection)});
}

qint64 openStep(Connection &connection)
{
    if (connection.onServer())
        return single(connection,
                      QStringLiteral("SELECT coalesce(nullif(current_setting('pelora.undo_step', "
                                     "true), ''), '0')::bigint"))
            .toLongLong();
    return single(connection, QStringLiteral("SELECT ifnull(step, 0) FROM temp.undo_state"))
        .toLongLong();
}

// Starts logging under a new step number; returns it.
qint64 startLogging(Connection &connection)
{
    if (connection.onServer()) {
        // Kept for the session, and gone with a transaction that is rolled back.
        return single(connection,
                      QStringLiteral("SELECT set_config('pelora.undo_step', "
                                     "nextval('pg_temp.pelora_undo_step_ids')::text, false)"))
            .toLongLong();
    }
    execNative(connection,
               QStringLiteral("UPDATE temp.undo_state SET step = next, next = next + 1"), {});
    return openStep(connection);
}

void stopLogging(Connection &connection)
{
    if (connection.onServer()) {
        selectNative(connection,
                     QStringLiteral("SELECT set_config('pelora.undo_step', '', false)"));
        return;
    }
    execNative(connection, QStringLiteral("UPDATE temp.undo_state SET step = NULL"), {});
}

void forgetChanges(Connection &connection, const QString &stepFilter, const QVariantList &values)
{
    if (connection.onServer()) {
        execNative(connection,
                   QStringLiteral("DELETE FROM pg_temp.pelora_undo_changes WHERE step IN (%1)")
                       .arg(stepFilter),
                   values);
        return;
    }
    for (const QVariantList &row :
         selectNative(connection, QStringLiteral("SELECT name FROM temp.undo_tables")))
        execNative(connection,
                   QStringLiteral("DELETE FROM temp.%1 WHERE seq IN (SELECT seq FROM "
                                  "temp.undo_changes WHERE step IN (%2))")
                       .arg(quoted(QStringLiteral("undo$") + row.value(0).toString()), stepFilter),
                   values);
    execNative(connection,
               QStringLiteral("DELETE FROM temp.undo_changes WHERE step IN (%1)").arg(stepFilter),
               values);
}

// Forgets the page's steps that `filter` picks (their images with them).
void forgetSteps(Connection &connection, const QString &page, const QString &filter,
                 QVariantList values = {})
{
    const QString steps
        = QStringLiteral("SELECT id FROM %1 WHERE page = :page").arg(stepsTable(connection))
        + filter;
    values.prepend(page);
    if (connection.onServer()) {
        // The steps and their images in one statement: one round trip to the server.
        execNative(connection,
                   QStringLiteral("WITH gone AS (DELETE FROM %1 WHERE id IN (%2) RETURNING id) "
                                  "DELETE FROM %3 WHERE step IN (SELECT id FROM gone)")
                       .arg(stepsTable(connection), steps, changesTable(connection)),
                   values);
        return;
    }
    forgetChanges(connection, steps, values);
    execNative(connection,
               QStringLiteral("DELETE FROM %1 WHERE id IN (%2)").arg(stepsTable(connection), steps),
               values);
}

// On a server book every statement costs a round trip to the server, so a step is
// opened in one and finished in two, instead of four and six.

// Opens a step: sets the log up (a session that had to connect again is new and so is
// its log) and, unless a step is open already (a step opened inside it is part of it),
// numbers the new step and writes it. Its number, or 0 when part of the open step.
qint64 openStepOnServer(Connection &connection, const QString &page, const QString &label)
{
    const auto rows = selectNativeTogether(
        connection,
        {{QStringLiteral("SELECT pelora_undo_open_log()"), {}},
         {QStringLiteral("INSERT INTO pg_temp.pelora_undo_steps (id, page, label, undone) "
                         "SELECT set_config('pelora.undo_step', "
                         "nextval('pg_temp.pelora_undo_step_ids')::text, false)::bigint, :page, "
                         ":label, -1 WHERE coalesce(current_setting('pelora.undo_step', true), "
                         "'') = '' RETURNING id"),
          {page, label}}});
    return rows[1].empty() ? 0 : rows[1].front().value(0).toLongLong();
}

// Finishes the step `step` of `page`: stops logging and, unless the log went with a
// rolled back transaction, forgets a step that wrote nothing, or keeps one that did
// under its label, forgetting what could be redone and the page's steps past the limit.
void finishStepOnServer(Connection &connection, qint64 step, const QString &page,
                        const QString &label)
{
    const auto state
        = selectNative(connection,
                       QStringLiteral("SELECT set_config('pelora.undo_step', '', false), "
                                      "to_regclass('pg_temp.pelora_undo_changes') IS NOT NULL"));
    if (state.empty() || state.front().value(1).toLongLong() == 0)
        return;
    const QString steps = stepsTable(connection), changes = changesTable(connection);
    const QString written
        = QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE step = :step)").arg(changes);
    // The steps of the page that `filter` picks, and their images, where the step wrote.
    const auto forget = [&](const QString &filter) {
        return QStringLiteral("WITH gone AS (DELETE FROM %1 WHERE id IN (SELECT id FROM %1 WHERE "
                              "page = :page%2) AND %3 RETURNING id) DELETE FROM %4 WHERE step "
                              "IN (SELECT id FROM gone)")
            .arg(steps, filter, written, changes);
    };
    selectNativeTogether(
        connection,
        {{QStringLiteral("DELETE FROM %1 WHERE id = :step AND NOT %2").arg(steps, written), {step}},
         {forget(QStringLiteral(" AND undone = 1")), {page, step}},
         {QStringLiteral("UPDATE %1 SET label = :label, undone = 0 WHERE id = :step AND %2")
              .arg(steps, written),
          {label, step}},
         {forget(QStringLiteral(" AND undone = 0 AND id NOT IN (SELECT id FROM %1 WHERE page = "
                                ":page AND undone = 0 ORDER BY id DESC LIMIT :keep)")
                     .arg(steps)),
          {page, UndoLog::MaxSteps, step}}});
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    const auto number = [](const QVariant &v) {
        return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
    };
    if (number(a) && number(b)) {
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong)
            return a.toLongLong() == b.toLongLong();
        return a.toDouble() == b.toDouble();
    }
    return a.typeId() == b.typeId() && a == b;
}

using Image = std::optional<QVariantList>; // empty: no row

// A logged table's statements for reading and writing one row by its rowid.
class TableRows
{
public:
    TableRows(Connection &connection, TableInfo info)
        : m_connection(connection), m_info(std::move(info))
    {
    }

    const TableInfo &info() const { return m_info; }

    Image read(qint64 rowid)
    {
        QStringList columns;
        for (const QString &c : m_info.columns)
            columns << quoted(c);
        NativeStatement &st
            = statement(m_select,
                        QStringLiteral("SELECT %1 FROM main.%2 WHERE "
                                       "rowid = ?1")
                            .arg(columns.join(QStringLiteral(", ")), quoted(m_info.name)));
        st.bind(1, rowid);
        if (!st.step())
            return std::nullopt;
        QVariantList row;
        for (int i = 0; i < m_info.columns.size(); ++i)
            row << st.value(i);
        while (st.step()) { }
        return row;
    }

    // Whether two images hold the same tracked values (both no row counts as same).
    bool same(const Image &a, const Image &b) const
    {
        if (!a || !b)
            return a.has_value() == b.has_value();
        for (int i = 0; i < m_info.columns.size(); ++i) {
            if (m_info.tracked[size_t(i)] && !sameValue(a->value(i), b->value(i)))
                return false;
        }
        return true;
    }

    // Makes the row at `rowid` what `target` says.
    void write(qint64 rowid, const Image &target)
    {
        const Image current = read(rowid);
        if (same(current, target))
            return;
        QStringList columns;
        for (const QString &c : m_info.columns)
            columns << quoted(c);
        if (!target) {
            NativeStatement &st = statement(
                m_delete,
                QStringLiteral("DELETE FROM main.%1 WHERE rowid = ?1").arg(quoted(m_info.name)));
            st.bind(1, rowid);
            while (st.step()) { }
        } else if (!current) {
            QStringList marks;
            for (int i = 0; i < columns.size() + (m_info.rowidAlias ? 0 : 1); ++i)
                marks << QStringLiteral("?%1").arg(i + 1);
            if (!m_info.rowidAlias)
                columns.prepend(QStringLiteral("rowid"));
            NativeStatement &st
                = statement(m_insert,
                            QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)")
                                .arg(quoted(m_info.name), columns.join(QStringLiteral(", ")),
                                     marks.join(QStringLiteral(", "))));
            QVariantList values = *target;
            if (!m_info.rowidAlias)
                values.prepend(rowid);
            st.bindAll(values);
            while (st.step()) { }
        } else {
            QStringList sets;
            QVariantList values;
            for (int i = 0; i < columns.size(); ++i) {
                if (m_info.tracked[size_t(i)]) {
                    values << target->value(i);
                    sets << QStringLiteral("%1 = ?%2").arg(columns[i]).arg(values.size());
                }
            }
            values << rowid;
            NativeStatement &st
                = statement(m_update,
                            QStringLiteral("UPDATE main.%1 SET %2 WHERE rowid = ?%3")
                                .arg(quoted(m_info.name), sets.join(QStringLiteral(", ")))
                                .arg(values.size()));
            st.bindAll(values);
            while (st.step()) { }
        }
    }

private:
    NativeStatement &statement(std::unique_ptr<NativeStatement> &slot, const QString &sql)
    {
        if (!slot)
            slot = std::make_unique<NativeStatement>(m_connection, sql);
        else
            slot->reset();
        return *slot;
    }

    Connection &m_connection;
    TableInfo m_info;
    std::unique_ptr<NativeStatement> m_select, m_delete, m_insert, m_update;
};

// One row a step touched: as the step found it and as it left it.
struct RowChange
{
    qint64 table = 0;
    qint64 rowid = 0;
    Image before;
    Image after;
    qint64 lastSeq = 0;
};

// The logged tables and the net change a step made to each row.
class StepRows
{
public:
    explicit StepRows(Connection &connection) : m_connection(connection) { }

    TableRows &table(qint64 id)
    {
        auto found = m_tables.find(id);
        if (found == m_tables.end()) {
            const QString name
                = single(m_connection,
                         QStringLiteral("SELECT name FROM temp.undo_tables WHERE id = ?1"), {id})
                      .toString();
            found = m_tables
                        .emplace(id,
                                 std::make_unique<TableRows>(m_connection,
                                                             tableInfo(m_connection, name)))
                        .first;
        }
        return *found->second;
    }

    // The rows of step `step`, each with its first and last image, in the order of
    // their last change.
    std::vector<RowChange> load(qint64 step)
    {
        struct Logged
        {
            qint64 seq, table;
            int op;
            qint64 oldRowid, newRowid;
            QVariantList olds, news;
        };
        std::vector<Logged> logged;
        const auto tables = selectNative(
            m_connection,
            QStringLiteral("SELECT DISTINCT tbl FROM temp.undo_changes WHERE step = ?1"), {step});
        for (const QVariantList &t : tables) {
            const qint64 id = t.value(0).toLongLong();
            const TableInfo &info = table(id).info();
            const int n = int(info.columns.size());
            for (const QVariantList &row :
                 selectNative(m_connection,
                              QStringLiteral("SELECT c.seq, c.op, i.* FROM temp.undo_changes AS c "
                                             "JOIN temp.%1 AS i ON i.seq = c.seq WHERE c.step = ?1")
                                  .arg(quoted(QStringLiteral("undo$") + info.name)),
                              {step})) {
                // seq, op, then the image row: seq, orid, nrid, olds, news
                logged.push_back({row.value(0).toLongLong(), id, row.value(1).toInt(),
                                  row.value(3).toLongLong(), row.value(4).toLongLong(),
                                  row.mid(5, n), row.mid(5 + n, n)});
            }
        }
        std::sort(logged.begin(), logged.end(),
                  [](const Logged &a, const Logged &b) { return a.seq < b.seq; });

        std::map<std::pair<qint64, qint64>, RowChange> rows;
        const auto touch
            = [&](qint64 table, qint64 rowid, const Image &before, const Image &after, qint64 seq) {
                  auto [it, added] = rows.try_emplace({table, rowid});
                  if (added) {
                      it->second.table = table;
                      it->second.rowid = rowid;
                      it->second.before = before;
                  }
                  it->second.after = after;
                  it->second.lastSeq = seq;
              };
        for (const Logged &l : logged) {
            if (l.op == Update && l.oldRowid == l.newRowid) {
                touch(l.table, l.oldRowid, l.olds, l.news, l.seq);
                continue;
            }
            // A changed rowid is the old row gone and a new one made.
            if (l.op == Update || l.op == Delete)
                touch(l.table, l.oldRowid, l.olds, std::nullopt, l.seq);
            if (l.op == Update || l.op == Insert)
                touch(l.table, l.newRowid, std::nullopt, l.news, l.seq);
        }
        std::vector<RowChange> result;
        for (auto &[key, change] : rows)
            result.push_back(std::move(change));
        std::sort(result.begin(), result.end(),
                  [](const RowChange &a, const RowChange &b) { return a.lastSeq < b.lastSeq; });
        return result;
    }

private:
    Connection &m_connection;
    std::map<qint64, std::unique_ptr<TableRows>> m_tables;
};

} // namespace

UndoLog::UndoLog(Connection &connection, const QString &page)
    : m_connection(connection), m_connectionAlive(connection.lifeToken()), m_page(page)
{
}

UndoLog::~UndoLog()
{
    try {
        clear();
    } catch (...) {
        // The connection may be gone bad; its temporary log goes with it.
    }
}

void UndoLog::clear()
{
    // A closed connection took its temporary log with it.
    if (m_connectionAlive.expired() || !logExists(m_connection))
        return;
    forgetSteps(m_connection, m_page, {});
}

namespace {

QString nextStepQuery(const Connection &connection, bool back)
{
    return (back ? QStringLiteral("SELECT id, coalesce(label, '') FROM %1 WHERE page = :page AND "
                                  "undone = 0 ORDER BY id DESC LIMIT 1")
                 : QStringLiteral("SELECT id, coalesce(label, '') FROM %1 WHERE page = :page AND "
                                  "undone = 1 ORDER BY id LIMIT 1"))
        .arg(stepsTable(connection));
}

void markUndone(Connection &connection, qint64 step, bool undone)
{
    execNative(
        connection,
        QStringLiteral("UPDATE %1 SET undone = :undone WHERE id = :id").arg(stepsTable(connection)),
        {undone ? 1 : 0, step});
}

} // namespace

std::optional<QString> UndoLog::nextLabel(bool back) const
{
    if (m_connectionAlive.expired() || !logExists(m_connection))
        return std::nullopt;
    const auto rows = selectNative(m_connection, nextStepQuery(m_connection, back), {m_page});
    if (rows.empty())
        return std::nullopt;
    return rows.front().value(1).toString();
}

UndoOutcome UndoLog::undo()
{
    return replay(true);
}

UndoOutcome UndoLog::redo()
{
    return replay(false);
}

UndoOutcome UndoLog::replay(bool back)
{
    UndoOutcome outcome;
    ensureLog(m_connection);
    const auto steps = selectNative(m_connection, nextStepQuery(m_connection, back), {m_page});
    if (steps.empty())
        return outcome;
    const qint64 step = steps.front().value(0).toLongLong();
    outcome.label = steps.front().value(1).toString();

    Transaction transaction(m_connection);
    if (m_connection.onServer()) {
        // The server checks and writes the rows itself: their images never leave it,
        // so that every value goes back exactly.
        if (single(m_connection, QStringLiteral("SELECT pelora_undo_replay(:step, :back = 1)"),
                   {step, back ? 1 : 0})
                .toLongLong()
            == 0) {
            transaction.rollback();
            forgetSteps(m_connection, m_page, QStringLiteral(" AND id = :id"), {step});
            outcome.result = UndoOutcome::Result::Conflict;
            return outcome;
        }
        markUndone(m_connection, step, back);
        transaction.commit();
        outcome.result = UndoOutcome::Result::Done;
        return outcome;
    }
    StepRows rows(m_connection);
    std::vector<RowChange> changes = rows.load(step);
    // Every row must still be as the step left it (as it found it, for a redo): a
    // change by another program or member since is never overwritten. Such a step can
    // never be taken again and is dropped, so that the steps before it stay in reach
    // (each checks its own rows).
    for (const RowChange &c : changes) {
        TableRows &t = rows.table(c.table);
        if (!t.same(t.read(c.rowid), back ? c.after : c.before)) {
            transaction.rollback();
            forgetSteps(m_connection, m_page, QStringLiteral(" AND id = :id"), {step});
            outcome.result = UndoOutcome::Result::Conflict;
            return outcome;
        }
    }
    if (back)
        std::reverse(changes.begin(), changes.end());

    // Other triggers (the trash, the kept sums) act on what is written here as on any
    // change. What they do to rows of the step is set right by a second pass; rows
    // outside the step that they touch in the logged tables are put back, so the book
    // ends as the step found it (or left it).
    const qint64 replayStep = startLogging(m_connection);
    for (const RowChange &c : changes)
        rows.table(c.table).write(c.rowid, back ? c.before : c.after);
    stopLogging(m_connection);
    QSet<QPair<qint64, qint64>> own;
    for (const RowChange &c : changes) {
        rows.table(c.table).write(c.rowid, back ? c.before : c.after);
        own.insert({c.table, c.rowid});
    }
    std::vector<RowChange> side = rows.load(replayStep);
    std::reverse(side.begin(), side.end());
    for (const RowChange &c : side) {
        if (!own.contains({c.table, c.rowid}))
            rows.table(c.table).write(c.rowid, c.before);
    }
    forgetChanges(m_connection, QStringLiteral(":step"), {replayStep});
    markUndone(m_connection, step, back);
    transaction.commit();
    outcome.result = UndoOutcome::Result::Done;
    return outcome;
}

UndoStep::UndoStep(UndoLog &log, const QString &label) : m_log(log), m_label(label)
{
    Connection &connection = m_log.connection();
    if (connection.onServer()) {
        m_id = openStepOnServer(connection, m_log.page(), m_label);
        return;
    }
    ensureLog(connection);
    if (openStep(connection) != 0)
        return; // part of the step that is open
    m_id = startLogging(connection);
    // Written now, not at the end: the page's last inserted id stays its own.
    execNative(connection,
               QStringLiteral("INSERT INTO %1 (id, page, label, undone) "
                              "VALUES (:id, :page, :label, -1)")
                   .arg(stepsTable(connection)),
               {m_id, m_log.page(), m_label});
}

UndoStep::~UndoStep()
{
    if (m_id == 0)
        return;
    Connection &connection = m_log.connection();
    try {
        if (connection.onServer()) {
            finishStepOnServer(connection, m_id, m_log.page(), m_label);
            return;
        }
        if (!logExists(connection))
            return; // rolled back with the transaction it was set up in
        stopLogging(connection);
        if (single(connection,
                   QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE step = :step "
                                  "LIMIT 1) AS written")
                       .arg(changesTable(connection)),
                   {m_id})
                .toInt()
            == 0) {
            execNative(connection,
                       QStringLiteral("DELETE FROM %1 WHERE id = :id").arg(stepsTable(connection)),
                       {m_id});
            return;
        }
        // A new step ends what could be redone.
        forgetSteps(connection, m_log.page(), QStringLiteral(" AND undone = 1"));
        execNative(connection,
                   QStringLiteral("UPDATE %1 SET label = :label, undone = 0 WHERE id = :id")
                       .arg(stepsTable(connection)),
                   {m_label, m_id});
        forgetSteps(connection, m_log.page(),
                    QStringLiteral(" AND undone = 0 AND id NOT IN (SELECT id FROM %1 WHERE page = "
                                   ":page AND undone = 0 ORDER BY id DESC LIMIT :keep)")
                        .arg(stepsTable(connection)),
                    {UndoLog::MaxSteps});
    } catch (...) {
        // A step that cannot be recorded is not offered for undo; the work stands.
        try {
            stopLogging(connection);
            forgetChanges(connection, QStringLiteral(":step"), {m_id});
            execNative(connection,
                       QStringLiteral("DELETE FROM %1 WHERE id = :id").arg(stepsTable(connection)),
                       {m_id});
        } catch (...) {
        }
    }
}

void UndoStep::setLabel(const QString &label)
{
    m_label = label;
}

} // namespace store
