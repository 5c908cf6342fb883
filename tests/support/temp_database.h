#pragma once

#include "store/connection.h"

#include <QTemporaryDir>
#include <memory>

namespace testsupport {

// A fresh starter database in a temporary folder, made by the same code as
// pelora-initdb, and a connection to it. The folder goes away with the object.
class TempDatabase
{
public:
    static constexpr const char *Password = "test-password";

    TempDatabase();
    store::Connection &db() { return *m_connection; }
    QString path() const;
    QString dir() const { return m_dir.path(); }
    // Opens the file again (closing the current connection first).
    store::Connection &reopen();
    // Closes the connection, so that the file can be changed from outside.
    void close() { m_connection.reset(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<store::Connection> m_connection;
};

// The folder of the reference data copied into the project (tests/data).
QString testDataPath(const QString &file);

} // namespace testsupport
