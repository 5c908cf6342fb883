#include "trash_schema.h"

#include "connection.h"
#include "trash_context.h"

#include <QStringList>

namespace store {

// The batches (when, by which member) and, per trashed table, its deleted rows with
// every column under the same name and declared type, so that a restore puts back the
// very values. No constraint of the table is copied: the trash holds what the table
// held. A later step that adds a column to a trashed table adds it here too. A file
// whose recorded version is older than its tables keeps the trash it has.
void addTrashTables(Connection &connection)
{
    QString ddl
        = QStringLiteral("CREATE TABLE IF NOT EXISTS trash_batch (\n"
                         "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                         "  t_when DATE NOT NULL,\n"
                         "  t_member TEXT\n"
                         ");\n"
                         "CREATE INDEX IF NOT EXISTS trash_batch_when ON trash_batch (t_when);\n");
    for (const QString &table : trashedTables()) {
        QStringList columns {QStringLiteral("t_batch INTEGER NOT NULL")};
        PreparedStatement info(
            connection,
            Statement {{}, {}, QStringLiteral("PRAGMA main.table_info(%1)").arg(table)});
        while (info.step())
            columns << QStringLiteral("%1 %2").arg(info.value(1).toString(),
                                                   info.value(2).toString());
        const QString trash = trashTableOf(table);
        ddl += QStringLiteral(
                   "CREATE TABLE IF NOT EXISTS %1 (%2);\nCREATE INDEX IF NOT EXISTS %1_batch ON %1 "
                   "(t_batch);\n")
                   .arg(trash, columns.join(QStringLiteral(", ")));
    }
    connection.execNative(ddl);
}

} // namespace store
