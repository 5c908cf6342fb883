#pragma once

#include "store/connection.h"
#include "store/server_address.h"

#include <QTemporaryDir>
#include <memory>

namespace testsupport {

// A fresh starter book made by the same code as pelora-initdb, and a connection to
// it: a file in a temporary folder, or a database of this process's test server
// (ServerCluster) filled with the same starter data. The folder goes away with the
// object; a server database stays until the cluster stops.
class TempDatabase
{
public:
    using Engine = store::Connection::Engine;
    static constexpr const char *Password = "test-password";

    explicit TempDatabase(Engine engine = Engine::File);
    store::Connection &db() { return *m_connection; }
    Engine engine() const { return m_engine; }
    // The file, or the server book's URI.
    QString path() const;
    QString dir() const { return m_dir.path(); }
    // The server book's address (empty on a file).
    const store::ServerAddress &serverAddress() const { return m_server; }
    // Another connection to the same book, as a second program would open it.
    std::unique_ptr<store::Connection> openAnother() const;
    // Opens the book again (closing the current connection first).
    store::Connection &reopen();
    // Closes the connection, so that the book can be changed from outside.
    void close() { m_connection.reset(); }

private:
    Engine m_engine;
    QTemporaryDir m_dir;
    store::ServerAddress m_server;
    std::unique_ptr<store::Connection> m_connection;
};

// A readable name of an engine for test names and messages: "file" or "server".
const char *engineName(store::Connection::Engine engine);

// The folder of the reference data copied into the project (tests/data).
QString testDataPath(const QString &file);

} // namespace testsupport
