#include "server_schema.h"

#include "connection.h"
#include "schema.h"
#include "statements.h"
#include "store_error.h"
#include "transaction.h"

#include <QDir>
#include <QFile>

namespace store {
namespace {

const QString ScriptFolder = QStringLiteral(":/server_schema");

QString script(const QString &name)
{
    QFile file(ScriptFolder + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(StoreError::Kind::Usage,
                         QStringLiteral("服务器账本的结构文件 %1 不在程序中。").arg(name));
    return QString::fromUtf8(file.readAll());
}

qint64 firstNumber(Connection &connection, const QString &sql)
{
    PreparedStatement statement(connection, Statement {{}, {}, sql});
    return statement.step() ? statement.value(0).toLongLong() : 0;
}

} // namespace

void runServerScript(Connection &connection, const QString &name)
{
    connection.execNative(script(name));
}

void createServerSchema(Connection &connection)
{
    Transaction transaction(connection);
    // In name order: functions, tables, kept sums, change notices, later additions.
    const QStringList names
        = QDir(ScriptFolder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString &name : names)
        runServerScript(connection, name);
    connection.exec(statements::createCategoryView());
    connection.exec(statements::createEntryView());
    recordServerSchemaVersion(connection, SchemaVersion);
    transaction.commit();
}

int serverSchemaVersion(Connection &connection)
{
    // The book's own tables are in the login's first schema; a database without
    // pelora_meta holds no book yet.
    if (firstNumber(connection,
                    QStringLiteral("SELECT count(*) FROM pg_catalog.pg_class WHERE oid = "
                                   "to_regclass('pelora_meta')"))
        == 0)
        return 0;
    return int(firstNumber(connection,
                           QStringLiteral("SELECT COALESCE(max(schema_version), 0) FROM "
                                          "pelora_meta")));
}

void recordServerSchemaVersion(Connection &connection, int version)
{
    connection.execNative(
        QStringLiteral("DELETE FROM pelora_meta;\nINSERT INTO pelora_meta (schema_version) "
                       "VALUES (%1);\n")
            .arg(version));
}

} // namespace store
