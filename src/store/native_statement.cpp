/*
 * Runs engine SQL either as a prepared SQLite statement or, when the connection has a server
 * session, as server SQL whose values are gathered and sent on the first step or column query.
 * Each NativeStatement holds exactly one of the two: m_stmt for the file engine, m_server for a
 * server book. On the server path the whole result arrives at once and step only moves a row index
 * over it; reset drops that result, so the next step runs the statement again with the values
 * bound by then. selectNative, selectNativeTogether and execNative build on it to return every row
 * or the count of changed rows.
 */
#include "native_statement.h"

#include "engine.h"
#include "server_session.h"
#include "store_error.h"

#include <QDate>
#include <QDateTime>

namespace store {

// On a server book the SQL is the server's; values are sent when the first row is asked.
struct NativeStatement::Server
{
    ServerSession &session;
    ServerSql sql;
    QVector<QVariant> values;
    mutable ServerResult result;
    mutable int row = -1;
};

namespace {

// A value of a server result as the engine's own SQL reads it: dates stay text.
QVariant rawServerValue(const PGresult *r, int row, int column)
{
    return serverValue(r, row, column, decodingOf(PQftype(r, column), ValueReading::Raw));
}

} // namespace

void NativeStatement::runOnServer() const
{
    // Returns at once while a result is held, so step and columnCount may both call it any number
    // of times.
    if (m_server->result)
        return;
    QVector<QVariant> values = m_server->values;
    // The values are padded or cut to the number of parameter names numberParameters found, so
    // unbound positions go as invalid QVariants.
    values.resize(m_server->sql.names.size());
    m_server->result = m_server->session.runPositional(m_server->sql, values);
    m_server->row = -1;
}

NativeStatement::NativeStatement(Connection &connection, const QString &sql)
    : m_connection(connection)
{
    // A server book gets no SQLite statement: m_stmt stays null and every method takes the
    // m_server branch.
    if (ServerSession *session = EngineAccess::server(connection)) {
        m_server.reset(new Server {*session, numberParameters(sql), {}, {}, -1});
        return;
    }
    const QByteArray bytes = sql.toUtf8();
    if (sqlite3_prepare_v2(EngineAccess::handle(connection), bytes.constData(), int(bytes.size()),
                           &m_stmt, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        connection.raise(sql);
    }
    // sqlite3_prepare_v2 succeeds with a null statement when the SQL holds no statement at all
    // (empty or only comments), which is refused here.
    if (!m_stmt)
        throw StoreError(StoreError::Kind::Syntax, QStringLiteral("语句是空的"));
}

NativeStatement::~NativeStatement()
{
    sqlite3_finalize(m_stmt);
}

void NativeStatement::reset()
{
    if (m_server) {
        m_server->result.reset();
        m_server->row = -1;
        return;
    }
    sqlite3_reset(m_stmt);
}

void NativeStatement::bind(int index, const QVariant &value)
{
    if (m_server) {
        // Grows the list to the highest index bound so far; indexes count from 1, so bind(3, v)
        // writes values[2] and leaves any gap invalid.
        if (m_server->values.size() < index)
            m_server->values.resize(index);
        m_server->values[index - 1] = value;
        return;
    }
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(m_stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QByteArray bytes = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, needed because bytes is freed at the end of
        // this block.
        sqlite3_bind_text(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(m_stmt, index, value.toDouble());
        return;
    default:
        // Whole numbers, dates, money and blobs as the pages' statements bind them.
        bindValue(m_stmt, index, value);
    }
}

void NativeStatement::bindAll(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

bool NativeStatement::step()
{
    if (m_server) {
        runOnServer();
        // The row index starts at -1, so the first step reaches row 0; false once it passes the
        // last row.
        return ++m_server->row < PQntuples(m_server->result.get());
    }
    return stepStatement(m_connection, m_stmt);
}

int NativeStatement::columnCount() const
{
    if (m_server) {
        runOnServer();
        return PQnfields(m_server->result.get());
    }
    return sqlite3_column_count(m_stmt);
}

QVariant NativeStatement::value(int column) const
{
    // Reads the row step last reached, dates kept as text as rawServerValue reads them.
    if (m_server)
        return rawServerValue(m_server->result.get(), m_server->row, column);
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_BLOB:
        // The bytes are copied because SQLite's blob pointer lasts only until the next step or
        // reset.
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, column)),
                          sqlite3_column_bytes(m_stmt, column));
    default:
        // SQLITE_TEXT, decoded from UTF-8 with its byte length.
        return QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)),
            sqlite3_column_bytes(m_stmt, column));
    }
}

std::vector<QVariantList> selectNative(Connection &connection, const QString &sql,
                                       const QVariantList &values)
{
    NativeStatement statement(connection, sql);
    statement.bindAll(values);
    std::vector<QVariantList> rows;
    // Taken before the first step; on a server book this call already sends the statement.
    const int columns = statement.columnCount();
    while (statement.step()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.push_back(statement.value(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::vector<QVariantList>> selectNativeTogether(Connection &connection,
                                                            const std::vector<NativeCall> &calls)
{
    std::vector<std::vector<QVariantList>> all;
    ServerSession *session = EngineAccess::server(connection);
    if (!session) {
        // Without a server each call runs on its own, exactly as selectNative.
        for (const NativeCall &call : calls)
            all.push_back(selectNative(connection, call.sql, call.values));
        return all;
    }
    std::vector<ServerSql> forms;
    // Reserved to the full count so push_back never reallocates, keeping the &forms.back()
    // pointers stored in sent valid.
    forms.reserve(calls.size());
    std::vector<ServerSession::Call> sent;
    for (const NativeCall &call : calls) {
        forms.push_back(numberParameters(call.sql));
        std::vector<QVariant> values(call.values.begin(), call.values.end());
        values.resize(size_t(forms.back().names.size()));
        sent.push_back({&forms.back(), std::move(values)});
    }
    // Each result becomes one entry of all, in the order runTogether returns them.
    for (const ServerResult &result : session->runTogether(sent)) {
        std::vector<QVariantList> rows;
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            QVariantList values;
            for (int column = 0; column < PQnfields(result.get()); ++column)
                values.push_back(rawServerValue(result.get(), row, column));
            rows.push_back(std::move(values));
        }
        all.push_back(std::move(rows));
    }
    return all;
}

int execNative(Connection &connection, const QString &sql, const QVariantList &values)
{
    NativeStatement statement(connection, sql);
    statement.bindAll(values);
    // Steps through every row so the statement runs to its end; on a server book the first step is
    // what sends it.
    while (statement.step()) { }
    if (statement.m_server)
        return QByteArray(PQcmdTuples(statement.m_server->result.get())).toInt();
    return sqlite3_changes(EngineAccess::handle(connection));
}

} // namespace store
