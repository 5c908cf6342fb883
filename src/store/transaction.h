#pragma once

#include <QString>

namespace store {

class Connection;

// A unit of work on the connection: commit() makes it last; leaving the scope any
// other way (an exception, an early return) rolls it back. Inside a transaction that
// is already open it is a savepoint, so a failed inner part undoes only itself.
class Transaction
{
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();   // throws the engine's refusal; the work is then rolled back
    void rollback(); // undoes now; nothing happens at scope end
    bool isNested() const { return !m_savepoint.isEmpty(); }

private:
    void undo() noexcept;

    Connection &m_connection;
    QString m_savepoint; // empty for the outermost transaction
    bool m_done = false;
};

} // namespace store
