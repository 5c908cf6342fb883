/*
 * Creates and versions the book's schema on a PostgreSQL server, and rewords server constraint
 * errors the way the file engine words them. The schema scripts are built in as Qt resources;
 * createServerSchema runs all of them in file-name order, then creates the two views, then records
 * SchemaVersion, and commits only after every step has run. The version is kept as a single row in
 * pelora_meta and is read back through firstNumber. refusalInFileWords turns a SQLSTATE and its
 * diagnostic fields into CHECK, NOT NULL or UNIQUE wording, and gives an empty string for anything
 * else.
 */
#include "server_schema.h"

#include "connection.h"
#include "schema.h"
#include "statements.h"
#include "store_error.h"
#include "transaction.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <libpq-fe.h>

namespace store {
namespace {

const QString ScriptFolder = QStringLiteral(":/server_schema");

// A script missing from the resources throws Usage; the file is read as UTF-8.
QString script(const QString &name)
{
    QFile file(ScriptFolder + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(StoreError::Kind::Usage,
                         QStringLiteral("服务器账本的结构文件 %1 不在程序中。").arg(name));
    return QString::fromUtf8(file.readAll());
}

// Gives the first column of the first row as a whole number, or 0 when there is no row.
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
    // COALESCE turns an empty pelora_meta into version 0.
    return int(firstNumber(connection,
                           QStringLiteral("SELECT COALESCE(max(schema_version), 0) FROM "
                                          "pelora_meta")));
}

void recordServerSchemaVersion(Connection &connection, int version)
{
    // Deleting before inserting keeps exactly one version row.
    connection.execNative(
        QStringLiteral("DELETE FROM pelora_meta;\nINSERT INTO pelora_meta (schema_version) "
                       "VALUES (%1);\n")
            .arg(version));
}

QString refusalInFileWords(const QString &state, const QString &table, const QString &column,
                           const QString &constraint, const QString &detail)
{
    // 23514, 23502 and 23505 are PostgreSQL's check, not-null and unique violation codes.
    if (state == QLatin1String("23514") && !constraint.isEmpty())
        return QStringLiteral("CHECK constraint failed: ") + constraint;
    if (state == QLatin1String("23502") && !column.isEmpty())
        return QStringLiteral("NOT NULL constraint failed: %1.%2").arg(table, column);
    if (state == QLatin1String("23505")) {
        // A rule named "<column> is taken", else the key's columns from the detail
        // ("Key (r_kind, r_class)=(…) already exists.", in English only).
        static const QRegularExpression taken(QStringLiteral("^(\\w+) is taken$"));
        static const QRegularExpression key(QStringLiteral("^Key \\(([^)]*)\\)="));
        QStringList names;
        // For table "s_fenlei", the constraint "f_name is taken" gives "UNIQUE constraint failed:
        // s_fenlei.f_name". A detail of "Key (r_kind, r_class)=…" instead gives "s_fenlei.r_kind,
        // s_fenlei.r_class" once the names are trimmed.
        if (const QRegularExpressionMatch m = taken.match(constraint); m.hasMatch())
            names << m.captured(1);
        else if (const QRegularExpressionMatch k = key.match(detail); k.hasMatch())
            names = k.captured(1).split(QLatin1Char(','));
        // When neither form matches, the result is empty and the server's own words are used.
        if (names.isEmpty())
            return {};
        QStringList columns;
        for (const QString &name : names)
            columns << table + u'.' + name.trimmed();
        return QStringLiteral("UNIQUE constraint failed: ") + columns.join(QStringLiteral(", "));
    }
    return {};
}

QString refusalInFileWords(const pg_result *result)
{
    if (!result)
        return {};
    // PQresultErrorField returns null for an absent field, which QString::fromUtf8 turns into an
    // empty string.
    const auto field
        = [result](int code) { return QString::fromUtf8(PQresultErrorField(result, code)); };
    return refusalInFileWords(field(PG_DIAG_SQLSTATE), field(PG_DIAG_TABLE_NAME),
                              field(PG_DIAG_COLUMN_NAME), field(PG_DIAG_CONSTRAINT_NAME),
                              field(PG_DIAG_MESSAGE_DETAIL));
}

} // namespace store
