#include "native_statement.h"

#include "engine.h"
#include "store_error.h"

#include <QDate>
#include <QDateTime>

namespace store {

NativeStatement::NativeStatement(Connection &connection, const QString &sql)
    : m_connection(connection)
{
    const QByteArray bytes = sql.toUtf8();
    if (sqlite3_prepare_v2(EngineAccess::handle(connection), bytes.constData(), int(bytes.size()),
                           &m_stmt, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        connection.raise(sql);
    }
    if (!m_stmt)
        throw StoreError(StoreError::Kind::Syntax, QStringLiteral("语句是空的"));
}

NativeStatement::~NativeStatement()
{
    sqlite3_finalize(m_stmt);
}

void NativeStatement::reset()
{
    sqlite3_reset(m_stmt);
}

void NativeStatement::bind(int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(m_stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QByteArray bytes = value.toString().toUtf8();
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
    return stepStatement(m_connection, m_stmt);
}

int NativeStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QVariant NativeStatement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, column)),
                          sqlite3_column_bytes(m_stmt, column));
    default:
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

int execNative(Connection &connection, const QString &sql, const QVariantList &values)
{
    NativeStatement statement(connection, sql);
    statement.bindAll(values);
    while (statement.step()) { }
    return sqlite3_changes(EngineAccess::handle(connection));
}

} // namespace store
