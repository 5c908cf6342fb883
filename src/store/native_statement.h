#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace store {

class Connection;

// Engine SQL as it stands, prepared once and run many times with values bound by
// position: for tools that load a big file or measure the engine's own speed, and for
// tests that read what the file really holds. Pages never use it.
class NativeStatement
{
public:
    // Throws StoreError with the engine's message when the SQL does not prepare.
    NativeStatement(Connection &connection, const QString &sql);
    ~NativeStatement();
    NativeStatement(const NativeStatement &) = delete;
    NativeStatement &operator=(const NativeStatement &) = delete;

    void reset(); // back to the start; bound values stay
    // Binds a value by position (from 1) as it is: text stays text, whole numbers are
    // integers, doubles reals, dates ISO text, an invalid QVariant NULL.
    void bind(int index, const QVariant &value);
    void bindAll(const QVariantList &values);
    bool step(); // the next row; false when done. Throws StoreError
    int columnCount() const;
    // A value of the current row as the engine holds it: integers as qint64, reals as
    // double, text as QString, blobs as QByteArray, NULL as an invalid QVariant.
    QVariant value(int column) const;

private:
    struct Server;
    friend int execNative(Connection &, const QString &, const QVariantList &);
    void runOnServer() const; // sends the statement and its values once

    Connection &m_connection;
    sqlite3_stmt *m_stmt = nullptr;
    std::unique_ptr<Server> m_server; // on a server book: the SQL, values and result
};

// Every row of engine SQL, its values as NativeStatement::value gives them.
std::vector<QVariantList> selectNative(Connection &connection, const QString &sql,
                                       const QVariantList &values = {});
// Runs engine SQL that returns no rows; the number of rows it changed.
int execNative(Connection &connection, const QString &sql, const QVariantList &values);

// Engine SQL with its values by position.
struct NativeCall
{
    QString sql;
    QVariantList values;
};
// Runs the statements in order and gives the rows of each, as selectNative one after
// the other would; a server book runs them in one round trip where they allow it (see
// ServerSession::runTogether).
std::vector<std::vector<QVariantList>> selectNativeTogether(Connection &connection,
                                                            const std::vector<NativeCall> &calls);

} // namespace store
