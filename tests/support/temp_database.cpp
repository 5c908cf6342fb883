#include "temp_database.h"

#include "server_cluster.h"
#include "starter/starter_database.h"
#include "store/book_copy.h"

#include <QDir>

namespace testsupport {

TempDatabase::TempDatabase(Engine engine) : m_engine(engine)
{
    if (engine == Engine::File) {
        starter::createStarterDatabase(path(), QString::fromLatin1(Password));
        m_connection = store::Connection::open(path(), QString::fromLatin1(Password));
        return;
    }
    // As pelora-initdb makes a server book: the starter file, uploaded whole.
    const QString starterFile = QDir(m_dir.path()).filePath(QStringLiteral("starter.dll"));
    starter::createStarterDatabase(starterFile, QString::fromLatin1(Password));
    m_server = ServerCluster::instance().newDatabase();
    m_connection = store::Connection::openServer(m_server);
    {
        const auto file = store::Connection::open(starterFile, QString::fromLatin1(Password),
                                                  store::Connection::OpenMode::ReadOnly);
        store::uploadBook(*file, *m_connection);
    }
    QFile::remove(starterFile);
}

QString TempDatabase::path() const
{
    if (m_engine == Engine::Server)
        return m_server.uri;
    return QDir(m_dir.path()).filePath(QStringLiteral("fmy.dll"));
}

std::unique_ptr<store::Connection> TempDatabase::openAnother() const
{
    if (m_engine == Engine::Server)
        return store::Connection::openServer(m_server);
    return store::Connection::open(path(), QString::fromLatin1(Password));
}

store::Connection &TempDatabase::reopen()
{
    m_connection.reset();
    m_connection = openAnother();
    return *m_connection;
}

const char *engineName(store::Connection::Engine engine)
{
    return engine == store::Connection::Engine::Server ? "server" : "file";
}

QString testDataPath(const QString &file)
{
    // The folder is built in, so a test finds its data wherever it is started from;
    // PELORA_TEST_DATA points elsewhere when set.
    QString dir = qEnvironmentVariable("PELORA_TEST_DATA");
    if (dir.isEmpty())
        dir = QString::fromUtf8(PELORA_TEST_DATA_DIR);
    return QDir(dir).filePath(file);
}

} // namespace testsupport
