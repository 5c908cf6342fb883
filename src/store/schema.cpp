#include "schema.h"

#include "connection.h"
#include "kept_report_sums.h"
#include "kept_sums_schema.h"
#include "schedule_schema.h"
#include "server_schema.h"
#include "statements.h"
#include "store_error.h"
#include "transaction.h"
#include "trash_schema.h"

#include <QHash>
#include <QStringList>
#include <QVector>
#include <iterator>

namespace store {
namespace {

// Column builders: each carries the rule the old file enforced for its type, under
// a constraint name that reads well in the engine's refusal message.
QString counter()
{
    return QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString integer(const QString &name, const QString &extra = {})
{
    return QStringLiteral("%1 INTEGER%2 CONSTRAINT \"%1 is not a number\" CHECK (typeof(%1) IN "
                          "('integer','null'))")
        .arg(name, extra);
}

QString money(const QString &name, const QString &extra = {})
{
    return QStringLiteral("%1 MONEY%2 CONSTRAINT \"%1 is not a number\" CHECK (typeof(%1) IN "
                          "('integer','real','null'))")
        .arg(name, extra);
}

QString text(const QString &name, int length = 0, const QString &extra = {})
{
    QString column = QStringLiteral("%1 TEXT%2 COLLATE NOCASE").arg(name, extra);
    if (length > 0)
        column += QStringLiteral(" CONSTRAINT \"%1 is longer than %2 characters\" CHECK "
                                 "(length(%1) <= %2)")
                      .arg(name)
                      .arg(length);
    return column;
}

QString memo(const QString &name)
{
    return QStringLiteral("%1 MEMO COLLATE NOCASE").arg(name);
}

// Calendar dates as yyyy-MM-dd, or with a time as yyyy-MM-dd hh:mm:ss.
QString date(const QString &name, const QString &extra = {})
{
    return QStringLiteral("%1 DATE%2 CONSTRAINT \"%1 is not a date\" CHECK (%1 IS NULL OR "
                          "(typeof(%1) = 'text' AND IFNULL(%1 = date(%1, '+0 days') OR "
                          "%1 = datetime(%1, '+0 days'), 0)))")
        .arg(name, extra);
}

QString table(const QString &name, const QStringList &columns)
{
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n);\n")
        .arg(name, columns.join(QStringLiteral(",\n  ")));
}

QString scratch(const QString &name)
{
    return table(name, {money(QStringLiteral("xmoney")), integer(QStringLiteral("xid"))});
}

struct IndexDefinition
{
    QString name;
    QString create;
};

// What the pages filter, join and group by. Covering indexes: lists, date-range sums
// (the journal) and whole-history sums read only the index.
QVector<IndexDefinition> indexes()
{
    return {
        {QStringLiteral("s_shouru_date"),
         QStringLiteral("CREATE INDEX s_shouru_date ON s_shouru (s_date, f_fenleiid, s_userid, "
                        "s_zhanghuid, s_jine)")},
        {QStringLiteral("s_shouru_fenlei_date"),
         QStringLiteral("CREATE INDEX s_shouru_fenlei_date ON s_shouru (f_fenleiid, s_date, "
                        "s_userid, s_zhanghuid, s_jine, s_other)")},
        {QStringLiteral("s_shouru_user"),
         QStringLiteral("CREATE INDEX s_shouru_user ON s_shouru (s_userid)")},
        {QStringLiteral("s_shouru_account_cover"),
         QStringLiteral("CREATE INDEX s_shouru_account_cover ON s_shouru (s_zhanghuid, "
                        "f_fenleiid, s_userid, s_jine)")},
        {QStringLiteral("s_fenlei_parent"),
         QStringLiteral("CREATE INDEX s_fenlei_parent ON s_fenlei (f_id, f_class)")},
        {QStringLiteral("s_jie_class_date"),
         QStringLiteral("CREATE INDEX s_jie_class_date ON s_jie (j_class, j_date)")},
        {QStringLiteral("s_jie_account"),
         QStringLiteral("CREATE INDEX s_jie_account ON s_jie (z_id)")},
        {QStringLiteral("s_zhanghistory_date"),
         QStringLiteral("CREATE INDEX s_zhanghistory_date ON s_zhanghistory (zdate)")},
        {QStringLiteral("s_yushuan_fenlei"),
         QStringLiteral("CREATE INDEX s_yushuan_fenlei ON s_yushuan (f_id)")},
        {QStringLiteral("notebook_date"),
         QStringLiteral("CREATE INDEX notebook_date ON notebook (n_date)")},
    };
}

// The member report's order: category, month, member, then what its joins need. The
// sums per month and member of a class are read per category in index order instead of
// sorting every entry of the range.
QString monthIndex()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS s_shouru_fenlei_month ON s_shouru "
                          "(f_fenleiid, substr(s_date, 1, 7), s_userid, s_zhanghuid, s_date, "
                          "s_jine);\n"
                          "DELETE FROM sqlite_stat1 WHERE idx = 's_shouru_fenlei_month';\n"
                          "INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES "
                          "('s_shouru', 's_shouru_fenlei_month', '1000000 21740 181 45 9 1 1');\n");
}

// The bill import's memory: the orders already booked and the learnt rules.
QString importTables()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS s_import (\n"
                          "  i_order TEXT NOT NULL PRIMARY KEY,\n"
                          "  i_source TEXT,\n"
                          "  i_entry INTEGER\n"
                          ");\n"
                          "CREATE TABLE IF NOT EXISTS s_importrule (\n"
                          "  r_kind TEXT NOT NULL,\n"
                          "  r_class TEXT NOT NULL,\n"
                          "  r_key TEXT NOT NULL,\n"
                          "  r_value INTEGER NOT NULL,\n"
                          "  PRIMARY KEY (r_kind, r_class, r_key)\n"
                          ");\n");
}

// Statistics of a household's file after some years, so that the planner picks the
// indexes from the first day on.
QString statistics()
{
    return QStringLiteral("ANALYZE sqlite_master;\n"
                          "DELETE FROM sqlite_stat1;\n"
                          "INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES "
                          "('s_shouru', 's_shouru_fenlei_date', '1000000 21740 7 3 2 2 1'), "
                          "('s_shouru', 's_shouru_account_cover', '1000000 200000 4348 1087 2'), "
                          "('s_shouru', 's_shouru_date', '1000000 274 6 2 1 1'), "
                          "('s_shouru', 's_shouru_user', '1000000 250000'), "
                          "('s_fenlei', 's_fenlei_parent', '58 5 5'), "
                          "('s_fenlei', 'sqlite_autoindex_s_fenlei_1', '58 1'), "
                          "('s_user', NULL, '4'), ('z_zhanghu', NULL, '5');\n");
}

// Every row of engine SQL, each value as the engine decodes it.
QVector<QVariantList> nativeRows(Connection &connection, const QString &sql)
{
    PreparedStatement statement(connection, Statement {{}, {}, sql});
    QVector<QVariantList> rows;
    while (statement.step()) {
        QVariantList row;
        for (int c = 0; c < statement.columnCount(); ++c)
            row << statement.value(c);
        rows << row;
    }
    return rows;
}

// An index statement as the engine keeps it, blanks and case folded.
QString comparableIndex(const QString &sql)
{
    return sql.simplified().toLower();
}

// Version 1: the date index covers what date-range sums read, and the bill import's
// tables are part of the schema, so the import never changes the schema itself.
// Any index that differs from the program's is made again, with its statistics.
void addCoveringIndexesAndImportTables(Connection &connection)
{
    QHash<QString, QString> stored;
    for (const QVariantList &row :
         nativeRows(connection,
                    QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                                   "AND sql IS NOT NULL")))
        stored.insert(row.value(0).toString(), row.value(1).toString());
    QString ddl;
    for (const IndexDefinition &index : indexes()) {
        const auto found = stored.constFind(index.name);
        if (found != stored.cend() && comparableIndex(*found) == comparableIndex(index.create))
            continue;
        if (found != stored.cend())
            ddl += QStringLiteral("DROP INDEX %1;\n").arg(index.name);
        ddl += index.create + QStringLiteral(";\n");
    }
    ddl += importTables();
    ddl += statistics();
    connection.execNative(ddl);
}

// Version 7: the category report reads the kept month sums of one class's categories,
// each in month order, from an index that holds the sums. A server book also gets its
// trash and undo log (the file has had its trash since version 5 and keeps its undo log
// in temporary tables), the inlined date rule, its tuning and its report sums kept once
// per statement.
void addCategoryMonthIndex(Connection &connection)
{
    connection.execNative(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS k_month_category_by_category ON k_month_category (cat, m, "
        "amounts, reals, units)"));
}

void upgradeServerToVersion7(Connection &connection)
{
    runServerScript(connection, QStringLiteral("15_date_rule.sql"));
    runServerScript(connection, QStringLiteral("70_trash.sql"));
    runServerScript(connection, QStringLiteral("75_kept_category_index.sql"));
    runServerScript(connection, QStringLiteral("76_server_tuning.sql"));
    runServerScript(connection, QStringLiteral("77_kept_report_sums_by_statement.sql"));
    runServerScript(connection, QStringLiteral("80_undo.sql"));
}

// Version 2: the month index of the member report.
void addMonthIndex(Connection &connection)
{
    connection.execNative(monthIndex());
}

struct UpgradeStep
{
    int version;                         // the version the book has after the step
    void (*run)(Connection &connection); // on a file
    // On a server book: a step above ServerBaseVersion needs one (usually running the
    // server schema's new file with runServerScript), else a server book of an older
    // version is refused.
    void (*runOnServer)(Connection &connection) = nullptr;
};

// In order; a book of version n runs every step above n.
const UpgradeStep UpgradeSteps[] = {
    {1, addCoveringIndexesAndImportTables},
    {2, addMonthIndex},
    {3, addKeptSums},
    {4, addScheduleTables},
    {5, addTrashTables},
    {6, addReportSums, addReportSumsOnServer},
    {7, addCategoryMonthIndex, upgradeServerToVersion7},
};

// The version the fixed table layout of createSchema stands at; the steps above it
// bring a new file to the current version, so each later change is written once.
constexpr int BaseVersion = 2;

// The version the server schema's files were first written for: a server book is made
// whole by them, so it never stands below this version and the steps up to it have no
// server form.
constexpr int ServerBaseVersion = 5;

QString bookName(Connection &connection)
{
    return connection.onServer() ? QStringLiteral("服务器账本 %1").arg(connection.path())
                                 : QStringLiteral("数据库文件 %1").arg(connection.path());
}

void runStepsAbove(Connection &connection, int version)
{
    for (const UpgradeStep &step : UpgradeSteps) {
        if (step.version <= version)
            continue;
        if (!connection.onServer()) {
            step.run(connection);
        } else if (step.runOnServer) {
            step.runOnServer(connection);
        } else {
            throw StoreError(StoreError::Kind::NewerSchema,
                             QStringLiteral("%1 是数据格式第 %2 版，本程序无法把它升级到第 %3 "
                                            "版。请用建立它的版本的软件打开。")
                                 .arg(bookName(connection))
                                 .arg(version)
                                 .arg(SchemaVersion));
        }
    }
}
static_assert(std::size(UpgradeSteps) == SchemaVersion, "one step per version");
static_assert(ServerBaseVersion <= SchemaVersion);

void recordVersion(Connection &connection)
{
    if (connection.onServer())
        recordServerSchemaVersion(connection, SchemaVersion);
    else
        connection.execNative(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
}

QString newerVersionMessage(const QString &book, int version)
{
    return QStringLiteral("%1 是较新版本的Pelora家庭记账本保存的（数据格式第 %2 版，"
                          "本程序只认识到第 %3 版）。请安装新版本的软件后再打开，"
                          "以免账本数据受损。")
        .arg(book)
        .arg(version)
        .arg(SchemaVersion);
}

} // namespace

void createSchema(Connection &connection)
{
    if (connection.onServer()) {
        createServerSchema(connection);
        return;
    }
    const QString notNull = QStringLiteral(" NOT NULL");
    QString ddl;
    ddl += table(QStringLiteral("s_shouru"),
                 {counter(), integer(QStringLiteral("f_fenleiid")), money(QStringLiteral("s_jine")),
                  integer(QStringLiteral("s_userid")), text(QStringLiteral("s_other"), 250),
                  integer(QStringLiteral("s_zhanghuid")), date(QStringLiteral("s_date")),
                  text(QStringLiteral("f_class"), 50)});
    ddl += table(QStringLiteral("s_fenlei"),
                 {counter(), integer(QStringLiteral("f_id"), QStringLiteral(" DEFAULT 0")),
                  text(QStringLiteral("f_class"), 50),
                  text(QStringLiteral("f_name"), 50, notNull)
                      + QStringLiteral(" CONSTRAINT \"f_name is empty\" CHECK (length(f_name) "
                                       "> 0) CONSTRAINT \"f_name is taken\" UNIQUE"),
                  text(QStringLiteral("f_pinyin"), 255), text(QStringLiteral("f_other"), 255)});
    ddl += table(
        QStringLiteral("s_user"),
        {counter(), text(QStringLiteral("sys_name"), 50), text(QStringLiteral("sys_pwd"))});
    ddl += table(QStringLiteral("z_zhanghu"),
                 {counter(), text(QStringLiteral("z_name"), 50), money(QStringLiteral("z_qcje")),
                  money(QStringLiteral("z_shouru")), money(QStringLiteral("z_zhichu")),
                  money(QStringLiteral("z_jieru")), money(QStringLiteral("z_jiechu")),
                  money(QStringLiteral("z_zhuanru")), money(QStringLiteral("z_zhuanchu")),
                  money(QStringLiteral("z_yue")), text(QStringLiteral("z_other"), 255)});
    ddl += table(QStringLiteral("s_jie"),
                 {counter(), text(QStringLiteral("j_class"), 50), date(QStringLiteral("j_date")),
                  integer(QStringLiteral("z_id")), money(QStringLiteral("j_chuMoney")),
                  money(QStringLiteral("j_ruMoney"), QStringLiteral(" DEFAULT 0")),
                  money(QStringLiteral("j_yuMoney")), date(QStringLiteral("j_shoudate")),
                  text(QStringLiteral("j_jiege"), 50), text(QStringLiteral("j_jiekuanren"), 50),
                  text(QStringLiteral("j_other"), 250)});
    ddl += table(QStringLiteral("s_zhanghistory"),
                 {counter(), integer(QStringLiteral("zh1"), notNull),
                  integer(QStringLiteral("zh2"), notNull), date(QStringLiteral("zdate"), notNull),
                  money(QStringLiteral("zXmoney"), notNull), text(QStringLiteral("other"), 250)});
    ddl += table(QStringLiteral("s_yushuan"),
                 {counter(), integer(QStringLiteral("f_id")), money(QStringLiteral("y_money")),
                  text(QStringLiteral("y_x"), 50)});
    ddl += table(QStringLiteral("notebook"),
                 {counter(), date(QStringLiteral("n_date")), memo(QStringLiteral("n_info"))});
    ddl += table(QStringLiteral("sys_sys"),
                 {QStringLiteral("id INTEGER PRIMARY KEY"), text(QStringLiteral("skinx"), 50),
                  text(QStringLiteral("daytxt"), 255), text(QStringLiteral("isuser"), 50),
                  text(QStringLiteral("ispwd"), 255), integer(QStringLiteral("isji"))});
    ddl += table(QStringLiteral("s_ls"),
                 {date(QStringLiteral("s_date")), money(QStringLiteral("s_a")),
                  money(QStringLiteral("s_b"))});
    ddl += table(QStringLiteral("s_renls"),
                 {text(QStringLiteral("sdate"), 50), text(QStringLiteral("sname"), 100),
                  money(QStringLiteral("s_s")), money(QStringLiteral("s_z"))});
    for (const char *name : {"x_shou", "x_zhi", "x_jie", "x_chu", "x_zr", "x_zc"})
        ddl += scratch(QString::fromLatin1(name));

    for (const IndexDefinition &index : indexes())
        ddl += index.create + QStringLiteral(";\n");
    ddl += importTables();

    // The two stored queries: entries with both category levels, and expenditure
    // per top category for the budget.
    ddl += QStringLiteral(
        "CREATE VIEW v_flbb AS SELECT parent.f_name AS dfenlei, sub.f_name AS xfenlei, "
        "sub.f_id AS f_id, parent.f_class AS f_class, e.s_jine AS s_jine, e.s_date AS s_date "
        "FROM s_shouru AS e INNER JOIN s_fenlei AS sub ON e.f_fenleiid = sub.id "
        "INNER JOIN s_fenlei AS parent ON sub.f_id = parent.id;\n"
        "CREATE VIEW s_ys AS SELECT parent.id AS xid, parent.f_name AS f_name, e.s_jine AS s_jine, "
        "e.s_date AS s_date FROM s_shouru AS e INNER JOIN s_fenlei AS sub ON "
        "e.f_fenleiid = sub.id INNER JOIN s_fenlei AS parent ON sub.f_id = parent.id "
        "WHERE parent.f_class = 'Z';\n");

    ddl += statistics();
    ddl += monthIndex();

    Transaction transaction(connection);
    connection.execNative(ddl);
    connection.exec(statements::createCategoryView());
    connection.exec(statements::createEntryView());
    runStepsAbove(connection, BaseVersion);
    recordVersion(connection);
    transaction.commit();
}

int schemaVersion(Connection &connection)
{
    if (connection.onServer())
        return serverSchemaVersion(connection);
    return nativeRows(connection, QStringLiteral("PRAGMA user_version")).value(0).value(0).toInt();
}

void checkSchemaVersion(Connection &connection)
{
    const int version = schemaVersion(connection);
    if (version > SchemaVersion)
        throw StoreError(StoreError::Kind::NewerSchema,
                         newerVersionMessage(bookName(connection), version));
}

bool upgradeSchema(Connection &connection)
{
    checkSchemaVersion(connection);
    const int version = schemaVersion(connection);
    if (version == SchemaVersion)
        return false;
    if (version == 0 && connection.onServer())
        throw StoreError(StoreError::Kind::NotADatabase,
                         QStringLiteral("%1 中还没有账本。请先在“家庭共享”中上传一个账本。")
                             .arg(bookName(connection)));
    runStepsAbove(connection, version);
    recordVersion(connection);
    return true;
}

} // namespace store
