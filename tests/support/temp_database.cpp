#include "temp_database.h"

#include "server_cluster.h"
#include "starter/starter_database.h"
#include "store/book_copy.h"

#include <QDir>

namespace testsupport {

namespace {

// The starter book as pelora-initdb makes it on a server (the starter file, uploaded
// whole), made once per process in a folder of its own; every server book copies it.
store::ServerAddress serverStarterBook(const QString &folder)
{
    const QString starterFile = QDir(folder).filePath(QStringLiteral("starter.dll"));
    starter::createStarterDatabase(starterFile, QString::fromLatin1(TempDatabase::Password));
    store::ServerAddress address = ServerCluster::instance().newDatabase(QStringLiteral("starter"));
    {
        const auto server = store::Connection::openServer(address);
        const auto file
            = store::Connection::open(starterFile, QString::fromLatin1(TempDatabase::Password),
                                      store::Connection::OpenMode::ReadOnly);
        store::uploadBook(*file, *server);
    }
    QFile::remove(starterFile);
    return address;
}

// A new server book copied from the starter book, which is far quicker than making
// and uploading a starter file for each.
store::ServerAddress copyOfServerStarterBook()
{
    static const QTemporaryDir folder;
    static const store::ServerAddress starter = serverStarterBook(folder.path());
    static int copies = 0;
    ServerCluster &cluster = ServerCluster::instance();
    const QString starterName = ServerCluster::databaseName(starter);
    const QString name = QStringLiteral("book_copy_%1").arg(++copies);
    cluster.psql(QStringLiteral("postgres"),
                 QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, starterName));
    store::ServerAddress address = starter;
    address.uri.replace(QStringLiteral(":///") + starterName + QLatin1Char('?'),
                        QStringLiteral(":///") + name + QLatin1Char('?'));
    return address;
}

} // namespace

TempDatabase::TempDatabase(Engine engine) : m_engine(engine)
{
    if (engine == Engine::File) {
        starter::createStarterDatabase(path(), QString::fromLatin1(Password));
        m_connection = store::Connection::open(path(), QString::fromLatin1(Password));
        return;
    }
    m_server = copyOfServerStarterBook();
    m_connection = store::Connection::openServer(m_server);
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
