#include "book_copy.h"

#include "connection.h"
#include "engine.h"
#include "file_modes.h"
#include "kept_sums.h"
#include "money.h"
#include "native_statement.h"
#include "schema.h"
#include "server_session.h"
#include "store_error.h"
#include "transaction.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <memory>
#include <optional>

namespace store {

using namespace Qt::StringLiterals;

namespace {

// Sums of a million amounts in 1/10 000 stay far inside this.
__extension__ typedef __int128 Wide;

QString wideText(Wide value)
{
    if (value == 0)
        return u"0"_s;
    const bool negative = value < 0;
    QString digits;
    while (value != 0) {
        const int digit = int(value % 10);
        digits.prepend(QChar(u'0' + (negative ? -digit : digit)));
        value /= 10;
    }
    return negative ? u"-"_s + digits : digits;
}

// A decimal as the server writes it ("-12.3400", "42") in units of 10^-scale.
std::optional<Wide> parseDecimal(QByteArrayView text, int scale)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == '-';
    if (negative)
        ++i;
    Wide value = 0;
    int decimals = -1;
    bool digits = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        digits = true;
        if (decimals >= 0 && ++decimals > scale) {
            if (c != '0')
                return std::nullopt; // more decimals than a column of the kind holds
            continue;
        }
        value = value * 10 + (c - '0');
    }
    if (!digits)
        return std::nullopt;
    for (int d = std::max(decimals, 0); d < scale; ++d)
        value *= 10;
    return negative ? -value : value;
}

// How a column's values travel: whole numbers, money (exact to 1/10 000 on the server,
// a number in the file) or text (dates included: ISO text on both engines).
enum class Kind { Integer, Money, Text };

struct Column
{
    QString name;
    Kind kind;
};

struct Table
{
    QString name;
    QList<Column> columns;
    bool hasId = false;
    bool summed(int c) const { return columns[c].kind != Kind::Text; }
};

// A name the copy may put into engine SQL: the book's names are plain identifiers, and
// a file whose schema says otherwise is not one this program made.
const QString &plainName(const QString &name)
{
    static const QRegularExpression plain(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    if (!plain.match(name).hasMatch())
        throw StoreError(StoreError::Kind::NotADatabase,
                         u"账本中有名称不规范的表或列（%1），无法复制。"_s.arg(name));
    return name;
}

Kind kindOf(const QString &declared)
{
    const QString type = declared.toUpper();
    if (type == u"MONEY")
        return Kind::Money;
    if (type.contains(u"INT"))
        return Kind::Integer;
    return Kind::Text;
}

// The book's tables as the file holds them. k_state only says whether the file's own
// triggers are paused: it is the engine's state, not the book's.
QList<Table> fileTables(Connection &file)
{
    QList<Table> tables;
    for (const QVariantList &row :
         selectNative(file,
                      u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                      u"LIKE 'sqlite\\_%' ESCAPE '\\' AND name <> 'k_state' ORDER BY name"_s)) {
        Table table {plainName(row.value(0).toString()), {}, false};
        for (const QVariantList &column :
             selectNative(file, u"PRAGMA main.table_info(%1)"_s.arg(table.name))) {
            const QString name = plainName(column.value(1).toString());
            table.columns.push_back({name, kindOf(column.value(2).toString())});
            if (name.compare(u"id", Qt::CaseInsensitive) == 0 && column.value(5).toInt() == 1)
                table.hasId = true;
        }
        tables.push_back(table);
    }
    return tables;
}

QString columnList(const Table &table)
{
    QStringList names;
    for (const Column &c : table.columns)
        names << c.name;
    return names.join(u", "_s);
}

// Rows and per number column the exact sum: money in 1/10 000, whole numbers as they are.
struct Figures
{
    qint64 rows = 0;
    QList<Wide> sums;
};

// One row on its way: NULL as an invalid QVariant, whole numbers as qint64, money as its
// units (qint64), text as QString.
using Row = QVariantList;

Wide unitsOf(const QVariant &value, Kind kind)
{
    if (!value.isValid())
        return 0;
    if (kind == Kind::Money && value.typeId() == QMetaType::Double)
        return Money::fromDouble(value.toDouble()).units();
    if (kind == Kind::Money && value.typeId() != QMetaType::LongLong)
        return Money::fromSum(value).units();
    const qint64 whole = value.toLongLong();
    return kind == Kind::Money ? Wide(whole) * Money::Scale : Wide(whole);
}

void count(Figures &figures, const Table &table, const Row &row)
{
    ++figures.rows;
    if (figures.sums.isEmpty())
        figures.sums.resize(table.columns.size());
    // Money travels as its units already.
    for (int c = 0; c < table.columns.size(); ++c)
        if (table.summed(c) && row[c].isValid())
            figures.sums[c] += row[c].toLongLong();
}

// ---- The file -------------------------------------------------------------------

// A row of the file as it travels: money as units, so that the server gets the exact
// amount the file's figures count.
Row fileRow(const NativeStatement &select, const Table &table)
{
    Row row;
    row.reserve(table.columns.size());
    for (int c = 0; c < table.columns.size(); ++c) {
        QVariant value = select.value(c);
        if (value.isValid() && table.columns[c].kind == Kind::Money)
            value = qint64(unitsOf(value, Kind::Money));
        row.push_back(value);
    }
    return row;
}

template<typename Each> Figures readFileTable(Connection &file, const Table &table, Each &&each)
{
    NativeStatement select(file, u"SELECT %1 FROM %2"_s.arg(columnList(table), table.name));
    Figures figures;
    while (select.step()) {
        const Row row = fileRow(select, table);
        count(figures, table, row);
        each(row);
    }
    if (figures.sums.isEmpty())
        figures.sums.resize(table.columns.size());
    return figures;
}

// The double nearest an amount of `units` 1/10 000, as the program stores one. Below 2^53
// both parts are exact and the division rounds once; above, the decimal text is read.
double amountOf(qint64 units)
{
    constexpr qint64 Exact = qint64(1) << 53;
    if (units > -Exact && units < Exact)
        return double(units) / double(Money::Scale);
    return Money::fromUnits(units).toFixed(4).toDouble();
}

// A big table's indexes on the file, with the planner's statistics for them, set aside
// while its rows go in and made again after: one sort instead of a million inserts into
// each index.
class FileIndexesAside
{
public:
    FileIndexesAside(Connection &file, const QString &table) : m_file(file), m_table(table)
    {
        for (const QVariantList &row : selectNative(
                 file,
                 u"SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 "
                 u"AND sql IS NOT NULL"_s,
                 {table})) {
            m_names << plainName(row.value(0).toString());
            m_create << row.value(1).toString();
        }
        m_hasStatistics = !selectNative(file,
                                        u"SELECT 1 FROM sqlite_master WHERE name = "
                                        u"'sqlite_stat1'"_s)
                               .empty();
        if (m_hasStatistics)
            m_statistics = selectNative(
                file, u"SELECT tbl, idx, stat FROM sqlite_stat1 WHERE tbl = ?1"_s, {table});
        for (const QString &name : m_names)
            file.execNative(u"DROP INDEX %1"_s.arg(name));
    }
    void restore()
    {
        for (const QString &sql : m_create)
            m_file.execNative(sql);
        if (!m_hasStatistics)
            return;
        execNative(m_file, u"DELETE FROM sqlite_stat1 WHERE tbl = ?1"_s, {m_table});
        for (const QVariantList &row : m_statistics)
            execNative(m_file, u"INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES (?1, ?2, ?3)"_s,
                       row);
    }

private:
    Connection &m_file;
    QString m_table;
    QStringList m_names;
    QStringList m_create;
    bool m_hasStatistics = false;
    std::vector<QVariantList> m_statistics;
};

class FileWriter
{
public:
    FileWriter(Connection &file, const Table &table) : m_table(table)
    {
        QStringList marks;
        for (int c = 1; c <= table.columns.size(); ++c)
            marks << u"?%1"_s.arg(c);
        m_insert = std::make_unique<NativeStatement>(
            file,
            u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(table.name, columnList(table),
                                                     marks.join(u", "_s)));
    }
    void write(const Row &row)
    {
        m_insert->reset();
        for (int c = 0; c < row.size(); ++c) {
            const QVariant &value = row[c];
            // An amount goes in as a number; the file keeps a whole one as an integer.
            if (value.isValid() && m_table.columns[c].kind == Kind::Money)
                m_insert->bind(c + 1, amountOf(value.toLongLong()));
            else
                m_insert->bind(c + 1, value);
        }
        while (m_insert->step()) { }
    }

private:
    const Table &m_table;
    std::unique_ptr<NativeStatement> m_insert;
};

bool fileTableEmpty(Connection &file, const Table &table)
{
    return selectNative(file, u"SELECT EXISTS (SELECT 1 FROM %1)"_s.arg(table.name))
               .at(0)
               .at(0)
               .toLongLong()
        == 0;
}

qint64 fileRows(Connection &file, const Table &table)
{
    return selectNative(file, u"SELECT count(*) FROM %1"_s.arg(table.name))
        .at(0)
        .at(0)
        .toLongLong();
}

// The largest id the file ever gave in a table (it never gives one twice).
qint64 fileSequence(Connection &file, const Table &table)
{
    const auto rows
        = selectNative(file, u"SELECT seq FROM sqlite_sequence WHERE name = ?1"_s, {table.name});
    return rows.empty() ? 0 : rows.front().value(0).toLongLong();
}

// ---- The server -----------------------------------------------------------------

// The libpq handle of a server connection, made again first if it was lost while no
// transaction was open; null on a file.
PGconn *serverHandle(Connection &connection)
{
    ServerSession *session = EngineAccess::server(connection);
    if (!session)
        return nullptr;
    if (!connection.inTransaction())
        session->ensureConnected();
    return session->handle();
}

// The server connection's own libpq handle, for what the statement path cannot do
// fast: COPY in and out, and a read-only snapshot.
class ServerLink
{
public:
    explicit ServerLink(Connection &connection) : m_conn(serverHandle(connection))
    {
        if (!m_conn)
            throw StoreError(StoreError::Kind::Usage, u"这不是家庭服务器上的账本。"_s);
    }

    [[noreturn]] void fail(const QString &what) const
    {
        const QString details = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        if (PQstatus(m_conn) == CONNECTION_BAD)
            throw StoreError(StoreError::Kind::ServerUnreachable,
                             u"与家庭服务器的连接断开了，复制没有完成。"_s, details);
        throw StoreError(StoreError::Kind::Statement, details.isEmpty() ? what : details, what);
    }

    // The first row of a statement's result, as the server writes its values (NULL empty).
    QList<QByteArray> row(const QString &sql, const QList<QByteArray> &params = {})
    {
        std::vector<const char *> values;
        for (const QByteArray &p : params)
            values.push_back(p.constData());
        const QByteArray text = sql.toUtf8();
        Result result(PQexecParams(m_conn, text.constData(), int(values.size()), nullptr,
                                   values.data(), nullptr, nullptr, 0));
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            fail(sql);
        QList<QByteArray> cells;
        if (status == PGRES_TUPLES_OK && PQntuples(result.get()) > 0)
            for (int c = 0; c < PQnfields(result.get()); ++c)
                cells << QByteArray(PQgetvalue(result.get(), 0, c),
                                    PQgetlength(result.get(), 0, c));
        return cells;
    }

    void exec(const QString &sql) { row(sql); }

    bool hasTable(const QString &name)
    {
        return row(u"SELECT to_regclass($1) IS NOT NULL"_s, {name.toUtf8()}).value(0) == "t";
    }
    bool isEmpty(const QString &table)
    {
        return row(u"SELECT NOT EXISTS (SELECT 1 FROM %1)"_s.arg(table)).value(0) == "t";
    }
    qint64 rows(const QString &table)
    {
        return row(u"SELECT count(*) FROM %1"_s.arg(table)).value(0).toLongLong();
    }
    // The table's id sequence past its largest id and past `floor` (the largest id the
    // file ever gave): a new row never takes an id the book has used.
    void setIdSequence(const QString &table, qint64 floor)
    {
        row(u"SELECT setval(pg_get_serial_sequence($1, 'id'), greatest(m, 1), m > 0) FROM "
            u"(SELECT greatest(coalesce(max(id), 0), $2::bigint) AS m FROM %1) AS t"_s.arg(table),
            {table.toUtf8(), QByteArray::number(floor)});
    }

    // Whether this login owns every one of the tables (may switch their triggers off and
    // make their indexes again).
    bool ownsAll(const QList<Table> &tables)
    {
        QStringList names;
        for (const Table &t : tables)
            names << t.name;
        return row(u"SELECT coalesce(bool_and(pg_has_role(relowner, 'USAGE')), true) FROM "
                   u"pg_class WHERE oid = ANY (string_to_array($1, ',')::regclass[])"_s,
                   {names.join(u',').toUtf8()})
                   .value(0)
            == "t";
    }

    // The table's indexes that no constraint needs: their names and the statements that
    // make them again.
    QList<std::pair<QString, QString>> secondaryIndexes(const QString &table)
    {
        const QByteArray text = QByteArrayLiteral(
            "SELECT x.indexrelid::regclass::text, pg_get_indexdef(x.indexrelid) FROM pg_index AS "
            "x WHERE x.indrelid = $1::regclass AND NOT EXISTS (SELECT 1 FROM pg_constraint AS c "
            "WHERE c.conindid = x.indexrelid) ORDER BY x.indexrelid");
        const QByteArray name = table.toUtf8();
        const char *values[] = {name.constData()};
        Result result(
            PQexecParams(m_conn, text.constData(), 1, nullptr, values, nullptr, nullptr, 0));
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
            fail(QString::fromUtf8(text));
        QList<std::pair<QString, QString>> indexes;
        for (int r = 0; r < PQntuples(result.get()); ++r)
            indexes.push_back({QString::fromUtf8(PQgetvalue(result.get(), r, 0)),
                               QString::fromUtf8(PQgetvalue(result.get(), r, 1))});
        return indexes;
    }

    // Rows into a table through COPY … FROM STDIN, in text form.
    class CopyIn
    {
    public:
        CopyIn(ServerLink &link, const QString &sql) : m_link(link)
        {
            Result result(PQexec(link.m_conn, sql.toUtf8().constData()));
            if (PQresultStatus(result.get()) != PGRES_COPY_IN)
                link.fail(sql);
        }
        ~CopyIn()
        {
            if (!m_done) {
                PQputCopyEnd(m_link.m_conn, "copy abandoned");
                while (PGresult *r = PQgetResult(m_link.m_conn))
                    PQclear(r);
            }
        }
        void send(const QByteArray &bytes)
        {
            if (!bytes.isEmpty()
                && PQputCopyData(m_link.m_conn, bytes.constData(), int(bytes.size())) != 1)
                m_link.fail(u"COPY"_s);
        }
        void finish()
        {
            m_done = true;
            if (PQputCopyEnd(m_link.m_conn, nullptr) != 1)
                m_link.fail(u"COPY"_s);
            bool failed = false;
            QString message;
            while (PGresult *r = PQgetResult(m_link.m_conn)) {
                if (PQresultStatus(r) != PGRES_COMMAND_OK && !failed) {
                    failed = true;
                    message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
                }
                PQclear(r);
            }
            if (failed)
                throw StoreError(StoreError::Kind::Statement, message);
        }

    private:
        ServerLink &m_link;
        bool m_done = false;
    };

    // Every line of COPY … TO STDOUT (without its line end) to `each`.
    template<typename Each> void copyOut(const QString &sql, Each &&each)
    {
        Result result(PQexec(m_conn, sql.toUtf8().constData()));
        if (PQresultStatus(result.get()) != PGRES_COPY_OUT)
            fail(sql);
        for (;;) {
            char *buffer = nullptr;
            const int size = PQgetCopyData(m_conn, &buffer, 0);
            if (size == -1)
                break;
            if (size < 0)
                fail(sql);
            const std::unique_ptr<char, void (*)(void *)> held(buffer, PQfreemem);
            QByteArrayView line(buffer, size);
            if (line.endsWith('\n'))
                line.chop(1);
            each(line);
        }
        bool failed = false;
        QString message;
        while (PGresult *r = PQgetResult(m_conn)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK && !failed) {
                failed = true;
                message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            }
            PQclear(r);
        }
        if (failed)
            throw StoreError(StoreError::Kind::Statement, message);
    }

    // One read-only snapshot for as long as it lives (inside a transaction already open,
    // that transaction's view stands).
    class Snapshot
    {
    public:
        explicit Snapshot(ServerLink &link) : m_link(link)
        {
            m_own = PQtransactionStatus(link.m_conn) == PQTRANS_IDLE;
            if (m_own)
                link.exec(u"BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"_s);
        }
        ~Snapshot()
        {
            if (m_own)
                PQclear(PQexec(m_link.m_conn, "ROLLBACK"));
        }

    private:
        ServerLink &m_link;
        bool m_own = false;
    };

private:
    struct Clear
    {
        void operator()(PGresult *r) const { PQclear(r); }
    };
    using Result = std::unique_ptr<PGresult, Clear>;

    PGconn *m_conn;
};

QByteArray copyText(const Row &row, const Table &table)
{
    QByteArray line;
    for (int c = 0; c < row.size(); ++c) {
        if (c > 0)
            line += '\t';
        const QVariant &value = row[c];
        if (!value.isValid()) {
            line += "\\N";
            continue;
        }
        switch (table.columns[c].kind) {
        case Kind::Money: {
            const qint64 units = value.toLongLong();
            line += Money::fromUnits(units).toFixed(4).toLatin1();
            break;
        }
        case Kind::Integer:
            line += QByteArray::number(value.toLongLong());
            break;
        case Kind::Text:
            if (value.typeId() == QMetaType::QByteArray)
                throw StoreError(StoreError::Kind::Usage,
                                 u"表 %1 的列 %2 中有二进制数据，服务器上的账本无法保存。"_s.arg(
                                     table.name, table.columns[c].name));
            for (const char ch : value.toString().toUtf8()) {
                switch (ch) {
                case '\\':
                    line += "\\\\";
                    break;
                case '\t':
                    line += "\\t";
                    break;
                case '\n':
                    line += "\\n";
                    break;
                case '\r':
                    line += "\\r";
                    break;
                default:
                    line += ch;
                }
            }
            break;
        }
    }
    line += '\n';
    return line;
}

// A field of the server's COPY text: backslash escapes undone.
QByteArray unescape(QByteArrayView field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '\\' || i + 1 == field.size()) {
            out += c;
            continue;
        }
        const char e = field[++i];
        switch (e) {
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'v':
            out += '\v';
            break;
        default:
            out += e;
        }
    }
    return out;
}

Row serverRow(QByteArrayView line, const Table &table)
{
    Row row;
    row.reserve(table.columns.size());
    qsizetype start = 0;
    for (int c = 0; c < table.columns.size(); ++c) {
        qsizetype end = line.indexOf('\t', start);
        if (end < 0)
            end = line.size();
        const QByteArrayView field = line.sliced(start, end - start);
        start = end + 1;
        if (field == "\\N") {
            row.push_back(QVariant());
            continue;
        }
        switch (table.columns[c].kind) {
        case Kind::Money:
        case Kind::Integer: {
            const auto value = parseDecimal(field, table.columns[c].kind == Kind::Money ? 4 : 0);
            if (!value)
                throw StoreError(StoreError::Kind::Statement,
                                 u"服务器上表 %1 的列 %2 中有无法读取的数值：%3"_s.arg(
                                     table.name, table.columns[c].name, QString::fromUtf8(field)));
            row.push_back(qint64(*value));
            break;
        }
        case Kind::Text:
            row.push_back(QString::fromUtf8(unescape(field)));
            break;
        }
    }
    return row;
}

Figures serverFigures(ServerLink &server, const Table &table)
{
    QStringList parts {u"count(*)::text"_s};
    for (const Column &c : table.columns)
        if (c.kind != Kind::Text)
            parts << u"coalesce(sum(%1), 0)::text"_s.arg(c.name);
    const QList<QByteArray> values
        = server.row(u"SELECT %1 FROM %2"_s.arg(parts.join(u", "_s), table.name));
    Figures figures;
    figures.rows = values.value(0).toLongLong();
    figures.sums.resize(table.columns.size());
    int next = 1;
    for (int c = 0; c < table.columns.size(); ++c) {
        if (!table.summed(c))
            continue;
        const auto sum
            = parseDecimal(values.value(next++), table.columns[c].kind == Kind::Money ? 4 : 0);
        figures.sums[c] = sum.value_or(0);
    }
    return figures;
}

// ---- Both -------------------------------------------------------------------------

QStringList differences(const Table &table, const Figures &source, const Figures &target)
{
    QStringList lines;
    if (source.rows != target.rows)
        lines << u"%1：原账本 %2 行，复制后 %3 行"_s.arg(table.name)
                     .arg(source.rows)
                     .arg(target.rows);
    for (int c = 0; c < table.columns.size(); ++c) {
        if (!table.summed(c) || source.sums.value(c) == target.sums.value(c))
            continue;
        const bool money = table.columns[c].kind == Kind::Money;
        const auto shown = [money](Wide v) {
            return money ? Money::fromUnits(qint64(v)).toFixed(4) : wideText(v);
        };
        lines << u"%1.%2：原账本合计 %3，复制后 %4"_s.arg(table.name, table.columns[c].name,
                                                          shown(source.sums.value(c)),
                                                          shown(target.sums.value(c)));
    }
    return lines;
}

// The server's tables the copy needs, each present: the file's schema names them.
void requireServerTables(ServerLink &server, const QList<Table> &tables)
{
    QStringList missing;
    for (const Table &table : tables)
        if (!server.hasTable(table.name))
            missing << table.name;
    if (!missing.isEmpty())
        throw StoreError(StoreError::Kind::Usage,
                         u"服务器上的账本缺少这些表：%1。请确认服务器账本与本程序版本相同。"_s.arg(
                             missing.join(u"、"_s)));
}

void refuseFilled(const QStringList &filled)
{
    if (!filled.isEmpty())
        throw StoreError(
            StoreError::Kind::Usage,
            u"目标账本中已经有数据（%1），复制只能写入空账本。"_s.arg(filled.join(u"、"_s)));
}

// Tables of at least this many rows get their indexes made after the copy.
constexpr qint64 BulkRows = 4000;

// Calls back at most once per this many rows, and at each table's end.
constexpr qint64 ProgressStep = 20000;

class Progress
{
public:
    Progress(const CopyProgressCallback &callback, qint64 total)
        : m_callback(callback), m_total(total)
    {
    }
    void row(const QString &table)
    {
        if (++m_done % ProgressStep == 0)
            tell(table);
    }
    void tell(const QString &table) const
    {
        if (m_callback)
            m_callback({table, m_done, m_total});
    }

private:
    const CopyProgressCallback &m_callback;
    qint64 m_total;
    qint64 m_done = 0;
};

CopyReport fileToServer(Connection &file, Connection &to, const CopyProgressCallback &callback)
{
    ServerLink server(to);
    const QList<Table> tables = fileTables(file);
    requireServerTables(server, tables);
    // One snapshot of the file.
    Transaction reading(file);
    QStringList filled;
    qint64 total = 0;
    QHash<QString, qint64> sourceRows;
    for (const Table &table : tables) {
        if (!server.isEmpty(table.name))
            filled << table.name;
        sourceRows.insert(table.name, fileRows(file, table));
        total += sourceRows.value(table.name);
    }
    refuseFilled(filled);

    CopyReport report;
    Progress progress(callback, total);
    Transaction writing(to);
    // The kept sums are copied as they stand: no trigger keeps anything meanwhile. The
    // tables' owner (who uploads) switches the triggers off; another member (a restore)
    // pauses the kept sums as the program does.
    const bool owner = server.ownsAll(tables);
    for (const Table &table : tables)
        if (owner)
            server.exec(u"ALTER TABLE %1 DISABLE TRIGGER USER"_s.arg(table.name));
    if (!owner)
        server.exec(u"UPDATE k_state SET suspended = suspended + 1"_s);
    server.exec(u"SET LOCAL maintenance_work_mem = '256MB'"_s);
    QStringList problems;
    for (const Table &table : tables) {
        // A big table gets its indexes made afresh after the rows: sorting once is much
        // faster than growing each index row by row.
        QList<std::pair<QString, QString>> indexes;
        if (owner && sourceRows.value(table.name) >= BulkRows)
            indexes = server.secondaryIndexes(table.name);
        for (const auto &index : indexes)
            server.exec(u"DROP INDEX %1"_s.arg(index.first));
        ServerLink::CopyIn copy(server,
                                u"COPY %1 (%2) FROM STDIN"_s.arg(table.name, columnList(table)));
        QByteArray buffer;
        const Figures source = readFileTable(file, table, [&](const Row &row) {
            buffer += copyText(row, table);
            if (buffer.size() >= 1 << 20) {
                copy.send(buffer);
                buffer.clear();
            }
            progress.row(table.name);
        });
        copy.send(buffer);
        copy.finish();
        for (const auto &index : indexes)
            server.exec(index.second);
        // The planner knows the new rows from the first page on.
        server.exec(u"ANALYZE %1"_s.arg(table.name));
        progress.tell(table.name);
        if (table.hasId)
            server.setIdSequence(table.name, std::max(fileSequence(file, table), qint64(0)));
        const Figures target = serverFigures(server, table);
        const QStringList lines = differences(table, source, target);
        problems += lines;
        report.tables.push_back({table.name, source.rows, target.rows, lines});
        report.rows += target.rows;
    }
    for (const Table &table : tables)
        if (owner)
            server.exec(u"ALTER TABLE %1 ENABLE TRIGGER USER"_s.arg(table.name));
    if (!owner)
        server.exec(u"UPDATE k_state SET suspended = suspended - 1"_s);
    if (!problems.isEmpty())
        throw StoreError(StoreError::Kind::Statement,
                         u"复制后的行数或合计与原账本不符，服务器上的账本未作改动。"_s,
                         problems.join(u'\n'));
    writing.commit();
    reading.commit();
    return report;
}

CopyReport serverToFile(Connection &from, Connection &file, const CopyProgressCallback &callback)
{
    ServerLink server(from);
    const QList<Table> tables = fileTables(file);
    requireServerTables(server, tables);
    QStringList filled;
    for (const Table &table : tables)
        if (!fileTableEmpty(file, table))
            filled << table.name;
    refuseFilled(filled);

    // One snapshot of the server book, however its members write meanwhile.
    ServerLink::Snapshot snapshot(server);
    qint64 total = 0;
    QHash<QString, qint64> sourceRows;
    for (const Table &table : tables) {
        sourceRows.insert(table.name, server.rows(table.name));
        total += sourceRows.value(table.name);
    }

    CopyReport report;
    Progress progress(callback, total);
    Transaction writing(file);
    kept::Suspension quiet(file);
    QStringList problems;
    for (const Table &table : tables) {
        std::optional<FileIndexesAside> aside;
        if (sourceRows.value(table.name) >= BulkRows)
            aside.emplace(file, table.name);
        FileWriter writer(file, table);
        Figures source;
        server.copyOut(u"COPY (SELECT %1 FROM %2) TO STDOUT"_s.arg(columnList(table), table.name),
                       [&](QByteArrayView line) {
                           const Row row = serverRow(line, table);
                           count(source, table, row);
                           writer.write(row);
                           progress.row(table.name);
                       });
        if (source.sums.isEmpty())
            source.sums.resize(table.columns.size());
        if (aside)
            aside->restore();
        progress.tell(table.name);
        const Figures target = readFileTable(file, table, [](const Row &) {});
        const QStringList lines = differences(table, source, target);
        problems += lines;
        report.tables.push_back({table.name, source.rows, target.rows, lines});
        report.rows += target.rows;
    }
    if (!problems.isEmpty())
        throw StoreError(StoreError::Kind::Statement,
                         u"复制后的行数或合计与服务器上的账本不符，备份未完成。"_s,
                         problems.join(u'\n'));
    writing.commit();
    return report;
}

} // namespace

bool CopyReport::agrees() const
{
    for (const TableFigures &t : tables)
        if (!t.differences.isEmpty())
            return false;
    return true;
}

QString CopyReport::summary() const
{
    QStringList lines;
    for (const TableFigures &t : tables) {
        QString line = u"%1\t%2\t%3"_s.arg(t.table).arg(t.sourceRows).arg(t.targetRows);
        if (!t.differences.isEmpty())
            line += u"\t"_s + t.differences.join(u"; "_s);
        lines << line;
    }
    lines << u"共 %1 行，用时 %2 毫秒"_s.arg(rows).arg(milliseconds);
    return lines.join(u'\n');
}

CopyReport copyBook(Connection &from, Connection &to, const CopyProgressCallback &progress)
{
    QElapsedTimer clock;
    clock.start();
    CopyReport report;
    using E = Connection::Engine;
    if (from.engine() == E::File && to.engine() == E::Server)
        report = fileToServer(from, to, progress);
    else if (from.engine() == E::Server && to.engine() == E::File)
        report = serverToFile(from, to, progress);
    else
        throw StoreError(StoreError::Kind::Usage, u"账本只能在数据文件和家庭服务器之间复制。"_s);
    report.milliseconds = clock.elapsed();
    return report;
}

void settleServerTables(Connection &server, const CopyReport &report)
{
    if (server.engine() != Connection::Engine::Server || server.inTransaction())
        return;
    try {
        ServerLink link(server);
        for (const TableFigures &table : report.tables)
            if (table.targetRows >= BulkRows)
                link.exec(u"VACUUM %1"_s.arg(table.table));
    } catch (const StoreError &) {
    }
}

bool holdsBook(Connection &connection)
{
    if (connection.engine() == Connection::Engine::File)
        return !selectNative(connection,
                             u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = "
                             u"'s_shouru'"_s)
                    .empty();
    ServerLink server(connection);
    return server.hasTable(u"s_shouru"_s) || server.hasTable(u"pelora_meta"_s);
}

CopyReport uploadBook(Connection &file, Connection &server, const CopyProgressCallback &progress)
{
    if (server.engine() != Connection::Engine::Server || file.engine() != Connection::Engine::File)
        throw StoreError(StoreError::Kind::Usage, u"只能把数据文件上传到家庭服务器。"_s);
    checkSchemaVersion(file);
    if (schemaVersion(file) != SchemaVersion)
        throw StoreError(StoreError::Kind::Usage,
                         u"这个账本是旧版本的数据格式，请先用本程序打开它一次再上传。"_s);
    if (holdsBook(server))
        throw StoreError(StoreError::Kind::Usage,
                         u"服务器上的这个数据库里已经有账本，不能上传到这里。请新建一个空数据库，"
                         u"或者直接加入服务器上的账本。"_s);
    // The schema and the rows land together, or nothing does.
    Transaction transaction(server);
    createSchema(server);
    CopyReport report = copyBook(file, server, progress);
    transaction.commit();
    settleServerTables(server, report);
    return report;
}

CopyReport backupServerBook(Connection &server, const QString &targetPath, const QString &password,
                            const CopyProgressCallback &progress)
{
    if (server.engine() != Connection::Engine::Server)
        throw StoreError(StoreError::Kind::Usage, u"这不是家庭服务器上的账本。"_s);
    // The backup is a file of this program's version: a newer book's columns would be lost.
    checkSchemaVersion(server);
    if (schemaVersion(server) != SchemaVersion)
        throw StoreError(StoreError::Kind::Usage,
                         u"服务器上的账本是旧版本的数据格式，请先用本程序打开它一次再备份。"_s);
    auto file = Connection::create(targetPath, password);
    try {
        // Still empty: the owner-only mode is set before a page is written.
        if (!makeFilePrivate(targetPath))
            throw StoreError(StoreError::Kind::IoError, u"无法设置 %1 的权限"_s.arg(targetPath));
        createSchema(*file);
        // A big book's pages stay in memory until the one commit, instead of spilling.
        file->execNative(u"PRAGMA cache_size = -262144"_s);
        CopyReport report = copyBook(server, *file, progress);
        return report;
    } catch (...) {
        file.reset();
        QFile::remove(targetPath);
        QFile::remove(targetPath + u"-journal"_s);
        throw;
    }
}

} // namespace store
