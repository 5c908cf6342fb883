#include "temp_database.h"

#include "starter/starter_database.h"

#include <QDir>

namespace testsupport {

TempDatabase::TempDatabase()
{
    starter::createStarterDatabase(path(), QString::fromLatin1(Password));
    m_connection = store::Connection::open(path(), QString::fromLatin1(Password));
}

QString TempDatabase::path() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("fmy.dll"));
}

store::Connection &TempDatabase::reopen()
{
    m_connection.reset();
    m_connection = store::Connection::open(path(), QString::fromLatin1(Password));
    return *m_connection;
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
