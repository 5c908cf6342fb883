#pragma once

#include <QtGlobal>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace store {
class Connection;
class NativeStatement;
} // namespace store

namespace bench {

// Plain engine SQL, run as it stands through the store's native statements, with no
// translation and no query object: the yardstick the store's own path is measured
// against.

using RawBind = std::variant<std::monostate, qint64, double, std::string>;

// The kind of a value as the engine holds it.
enum RawType : int { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

struct RawValue
{
    int type = Null;
    qint64 integer = 0;
    double real = 0;
    std::string text;
};
using RawRow = std::vector<RawValue>;

// One prepared statement; finalized when it goes.
class RawStatement
{
public:
    RawStatement(store::Connection *db, const std::string &sql);
    ~RawStatement();
    RawStatement(const RawStatement &) = delete;
    RawStatement &operator=(const RawStatement &) = delete;

    void reset();
    void bind(int index, const RawBind &value); // 1-based
    void bindAll(const std::vector<RawBind> &values);
    bool step(); // false when done; throws on an error
    int columnCount() const;
    RawValue value(int column) const;

private:
    std::unique_ptr<store::NativeStatement> m_statement;
};

// Prepares, binds, steps and reads every value of every row.
std::vector<RawRow> rawSelect(store::Connection *db, const std::string &sql,
                              const std::vector<RawBind> &binds = {});
// Runs a statement that returns no rows; the number of rows it changed.
int rawExec(store::Connection *db, const std::string &sql, const std::vector<RawBind> &binds = {});

} // namespace bench
