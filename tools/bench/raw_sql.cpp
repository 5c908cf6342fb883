#include "raw_sql.h"

#include "store/engine.h"

#include <stdexcept>

namespace bench {

static_assert(SQLITE_NULL == 5, "RawValue's default type is the engine's NULL");

RawStatement::RawStatement(sqlite3 *db, const std::string &sql) : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in: " + sql);
    }
}

RawStatement::~RawStatement()
{
    sqlite3_finalize(m_stmt);
}

void RawStatement::reset()
{
    sqlite3_reset(m_stmt);
}

void RawStatement::bind(int index, const RawBind &value)
{
    if (const auto *i = std::get_if<qint64>(&value))
        sqlite3_bind_int64(m_stmt, index, *i);
    else if (const auto *d = std::get_if<double>(&value))
        sqlite3_bind_double(m_stmt, index, *d);
    else if (const auto *s = std::get_if<std::string>(&value))
        sqlite3_bind_text(m_stmt, index, s->data(), int(s->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(m_stmt, index);
}

void RawStatement::bindAll(const std::vector<RawBind> &values)
{
    for (size_t i = 0; i < values.size(); ++i)
        bind(int(i) + 1, values[i]);
}

bool RawStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt);
    throw std::runtime_error(sqlite3_errmsg(m_db));
}

int RawStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

RawValue RawStatement::value(int column) const
{
    RawValue v;
    v.type = sqlite3_column_type(m_stmt, column);
    switch (v.type) {
    case SQLITE_INTEGER:
        v.integer = sqlite3_column_int64(m_stmt, column);
        break;
    case SQLITE_FLOAT:
        v.real = sqlite3_column_double(m_stmt, column);
        break;
    case SQLITE_NULL:
        break;
    default: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        v.text.assign(p, size_t(sqlite3_column_bytes(m_stmt, column)));
    }
    }
    return v;
}

std::vector<RawRow> rawSelect(sqlite3 *db, const std::string &sql,
                              const std::vector<RawBind> &binds)
{
    RawStatement st(db, sql);
    st.bindAll(binds);
    const int columns = st.columnCount();
    std::vector<RawRow> rows;
    while (st.step()) {
        RawRow row;
        row.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(st.value(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

int rawExec(sqlite3 *db, const std::string &sql, const std::vector<RawBind> &binds)
{
    RawStatement st(db, sql);
    st.bindAll(binds);
    while (st.step()) { }
    return sqlite3_changes(db);
}

} // namespace bench
