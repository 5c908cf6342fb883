#pragma once

#include <QtGlobal>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

// Plain engine SQL on the raw handle, with no translation and no query object:
// the yardstick the store's own path is measured against.

using RawBind = std::variant<std::monostate, qint64, double, std::string>;

struct RawValue
{
    int type = 5; // the engine's type code; 5 is NULL
    qint64 integer = 0;
    double real = 0;
    std::string text;
};
using RawRow = std::vector<RawValue>;

// One prepared statement; finalized when it goes.
class RawStatement
{
public:
    RawStatement(sqlite3 *db, const std::string &sql);
    ~RawStatement();
    RawStatement(const RawStatement &) = delete;
    RawStatement &operator=(const RawStatement &) = delete;

    void reset();
    void bind(int index, const RawBind &value); // 1-based
    void bindAll(const std::vector<RawBind> &values);
    bool step(); // false when done; throws on an error
    int columnCount() const;
    RawValue value(int column) const;
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Prepares, binds, steps and reads every value of every row.
std::vector<RawRow> rawSelect(sqlite3 *db, const std::string &sql,
                              const std::vector<RawBind> &binds = {});
// Runs a statement that returns no rows; the number of rows it changed.
int rawExec(sqlite3 *db, const std::string &sql, const std::vector<RawBind> &binds = {});

} // namespace bench
