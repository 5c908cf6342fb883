#include "transaction.h"

#include "connection.h"

#include <atomic>

namespace store {

namespace {
std::atomic<unsigned> savepointCounter {0};
}

Transaction::Transaction(Connection &connection) : m_connection(connection)
{
    if (m_connection.inTransaction()) {
        m_savepoint = QStringLiteral("pelora_sp%1").arg(++savepointCounter);
        m_connection.execNative(QStringLiteral("SAVEPOINT ") + m_savepoint);
    } else {
        m_connection.beginTransaction();
    }
}

Transaction::~Transaction()
{
    if (!m_done)
        undo();
}

void Transaction::commit()
{
    if (m_done)
        return;
    try {
        if (isNested())
            m_connection.execNative(QStringLiteral("RELEASE ") + m_savepoint);
        else
            m_connection.commit();
    } catch (...) {
        undo();
        m_done = true;
        throw;
    }
    m_done = true;
}

void Transaction::rollback()
{
    if (m_done)
        return;
    undo();
    m_done = true;
}

void Transaction::undo() noexcept
{
    try {
        if (isNested()) {
            // The savepoint may be gone when the engine already rolled the whole
            // transaction back (a full disk, for one): nothing is left to undo then.
            if (m_connection.inTransaction()) {
                m_connection.execNative(QStringLiteral("ROLLBACK TO ") + m_savepoint);
                m_connection.execNative(QStringLiteral("RELEASE ") + m_savepoint);
            }
        } else {
            m_connection.rollback();
        }
    } catch (...) {
        // Rolling back only fails when the engine has already ended the transaction.
    }
}

} // namespace store
