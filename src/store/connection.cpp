/*
 * Gives one book connection the same calls whether it runs on the encrypted file engine or on a
 * server session. On the file, a PreparedStatement borrows a compiled statement from the
 * connection's idle cache and binds named values, and it runs on step(). On the server, it runs at
 * once and holds the whole result. Values are read back with money columns as exact Money and date
 * columns as QDate or QDateTime, chosen from each column's declared type. open() checks the file
 * and the key in stages, and raise() maps later engine errors, so that each failure becomes a
 * StoreError of its own kind.
 */
#include "connection.h"
#include "server_session.h"

#include "backup.h"
#include "dialect.h"
#include "engine.h"
#include "money.h"
#include "store_error.h"
#include "trash_engine.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace store {
namespace {

// Pages of the encrypted file; set before the first read on every open.
constexpr const char *CipherSetup = "PRAGMA cipher_page_size = 4096;";
// open() uses this page size to tell a file of this program keyed with another password from a
// file of another kind.
constexpr qint64 CipherPageSize = 4096;
// How long a statement waits for another program's lock before it gives up.
constexpr int BusyWaitMs = 2000;

QString engineMessage(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Whether text is an integer in the form the engine prints, so that binding it as a number loses
// nothing: an optional '-', no leading zeros, and at most 18 characters so that it fits a qint64.
// For example, "42" and "-7" qualify, while "007", "-0", "+5" and " 1" do not.
bool isCanonicalInteger(const QString &s)
{
    if (s.isEmpty() || s.size() > 18)
        return false;
    qsizetype i = s[0] == u'-' ? 1 : 0;
    if (i == s.size())
        return false;
    if (s[i] == u'0')
        return s.size() == i + 1 && i == 0; // "0" but not "-0" or "007"
    for (; i < s.size(); ++i) {
        if (s[i] < u'0' || s[i] > u'9')
            return false;
    }
    return true;
}

void bindText(sqlite3_stmt *stmt, int index, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT makes the engine copy the bytes, because the UTF-8 buffer is freed when
    // this function returns.
    sqlite3_bind_text(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

// Reads exactly n ASCII digits and gives -1 on any other character. A non-digit in a month, day or
// time field then makes the QDate or QTime invalid, and the text is kept.
int digits(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss" as stored; anything else stays text.
QVariant dateValue(const char *text, int length)
{
    // Text of length 10 becomes a QDate, and text of length 19 with a space at index 10 becomes a
    // QDateTime. Any other shape stays text, such as a 'T' separator or fractional seconds. The
    // length test keeps indexes 4 and 7 in range.
    if (length >= 10 && text[4] == '-' && text[7] == '-') {
        const QDate date(digits(text, 4), digits(text + 5, 2), digits(text + 8, 2));
        if (date.isValid()) {
            if (length == 10)
                return date;
            if (length == 19 && text[10] == ' ') {
                const QTime time(digits(text + 11, 2), digits(text + 14, 2), digits(text + 17, 2));
                if (time.isValid())
                    return QDateTime(date, time);
            }
        }
    }
    return QString::fromUtf8(text, length);
}

} // namespace

void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    // Both an invalid QVariant and a null one bind SQL NULL.
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    // Every integral type, bool included, binds as a 64-bit integer.
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::QDate:
        // Dates are stored as text in the shape that dateValue reads back.
        bindText(stmt, index, value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        return;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A QDateTime at midnight is stored as a plain date, so it reads back as a QDate rather
        // than a QDateTime.
        bindText(stmt, index,
                 dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                          : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        // Text in canonical integer form binds as an integer, so an id passed as a string matches
        // an integer column. "007" and other text bind as text and keep their characters.
        if (isCanonicalInteger(text))
            sqlite3_bind_int64(stmt, index, text.toLongLong());
        else
            bindText(stmt, index, text);
        return;
    }
    default:
        // Money binds as the nearest double. value() makes exact Money of it again through the
        // MONEY column's decoding.
        if (value.userType() == qMetaTypeId<Money>()) {
            sqlite3_bind_double(stmt, index, value.value<Money>().toDouble());
            return;
        }
        // Any other type binds as its string form.
        bindText(stmt, index, value.toString());
    }
}

// ---- PreparedStatement -------------------------------------------------------------

struct PreparedStatement::ServerRows
{
    // Owns the server's whole result; rows are read from it by index.
    ServerResult result;
    // The current row, starting at -1 so that the first step() moves to row 0.
    int row = -1;
    // The rows step() can visit: zero for an insert, whose returned ids are not shown as rows.
    int rows = 0;
    // These are kept per result column: how values decode, and the base table column, which is
    // null for a computed column.
    std::vector<ServerDecoding> decoding;
    std::vector<const ServerColumn *> columns;
};

PreparedStatement::PreparedStatement(Connection &connection, const QString &statement,
                                     const Params &params)
    : m_connection(connection)
{
    // A server statement runs here, in the constructor. A file statement is only prepared and
    // bound here, and it runs on step().
    if (connection.m_server)
        runOnServer(statement, {}, params);
    else
        prepare(connection.translate(statement), params);
}

PreparedStatement::PreparedStatement(Connection &connection, const Statement &statement)
    : m_connection(connection)
{
    if (connection.m_server)
        runOnServer(statement.text, statement.native, statement.params);
    else
        prepare(statement.native.isEmpty() ? connection.translate(statement.text)
                                           : statement.native,
                statement.params);
}

// An empty statement that holdServerResult fills with a result that runOnServer did not produce,
// as runTogether does.
PreparedStatement::PreparedStatement(Connection &connection) : m_connection(connection) { }

void PreparedStatement::runOnServer(const QString &text, const QString &native,
                                    const Params &params)
{
    ServerSession &session = *m_connection.m_server;
    // A form already settled is run directly: the dialect text, or a native form known to work.
    if (const std::optional<ServerSql> sql = m_connection.knownServerForm(text, native)) {
        holdServerResult(session.run(*sql, params).release());
        return;
    }
    // A tuned form is written for the file engine; it runs here as it stands when the
    // server takes it. Whether it does is tried once (inside a savepoint when a
    // transaction is open, so that a refusal spoils nothing) and remembered.
    const ServerSql tuned = session.numbered.value(native);
    // A failed statement spoils an open server transaction. The attempt therefore runs inside a
    // savepoint, which can be rolled back without losing the transaction's earlier work.
    const bool guarded = session.inTransaction();
    if (guarded)
        session.execScript(QStringLiteral("SAVEPOINT pelora_native"));
    try {
        ServerResult result = session.run(tuned, params);
        if (guarded)
            session.execScript(QStringLiteral("RELEASE pelora_native"));
        session.nativeWorks.insert(native, true);
        holdServerResult(result.release());
        return;
    } catch (const StoreError &e) {
        // Only a statement error counts as the server refusing the tuned form; other failures,
        // such as a lost connection, propagate.
        if (e.kind() != StoreError::Kind::Statement)
            throw;
        if (guarded)
            session.execScript(QStringLiteral("ROLLBACK TO pelora_native; RELEASE pelora_native"));
        // A form marked as refused is skipped later, and the translated dialect text runs straight
        // away.
        session.nativeWorks.insert(native, false);
    }
    holdServerResult(session.run(m_connection.serverSql(text), params).release());
}

// Runs several statements through one runTogether call of the session when a refusal there can do
// no harm. Otherwise each runs alone, through the constructor. Results come back in the
// statements' order.
std::vector<std::unique_ptr<PreparedStatement>>
PreparedStatement::runTogether(Connection &connection, const std::vector<Statement> &statements)
{
    std::vector<std::unique_ptr<PreparedStatement>> prepared;
    // This path is also the fallback after a refused batch: any results are dropped, and each
    // untried tuned form gets its own try and fallback.
    const auto oneByOne = [&] {
        prepared.clear();
        for (const Statement &s : statements)
            prepared.push_back(std::make_unique<PreparedStatement>(connection, s));
        return std::move(prepared);
    };
    // The file engine gains nothing from batching, and neither does a single statement.
    if (!connection.m_server || statements.size() < 2)
        return oneByOne();
    ServerSession &session = *connection.m_server;
    // A tuned form not yet tried runs with the others where a refusal spoils nothing:
    // outside a transaction, among statements that only read (so that running them
    // again one by one, each tuned form tried alone, is harmless).
    std::vector<ServerSql> forms;
    QStringList untried;
    for (const Statement &s : statements) {
        std::optional<ServerSql> form = connection.knownServerForm(s.text, s.native);
        if (!form) {
            untried << s.native;
            form = session.numbered.value(s.native);
        }
        forms.push_back(std::move(*form));
    }
    // A statement counts as reading only when its server text starts with SELECT, ignoring case
    // and leading space.
    const auto reads = [](const ServerSql &form) {
        return form.text.trimmed().left(6).compare("select", Qt::CaseInsensitive) == 0;
    };
    // With an untried form among them, the batch runs only outside a transaction and only when
    // every statement reads. Running them again one by one then repeats no write.
    if (!untried.isEmpty()
        && (session.inTransaction() || !std::all_of(forms.cbegin(), forms.cend(), reads)))
        return oneByOne();
    std::vector<ServerSession::Call> calls;
    for (size_t i = 0; i < statements.size(); ++i)
        calls.push_back({&forms[i], ServerSession::valuesOf(forms[i], statements[i].params)});
    std::vector<ServerResult> results;
    try {
        results = session.runTogether(calls);
    } catch (const StoreError &e) {
        // With no untried form, a failure is a real error; only a batch holding untried forms is
        // retried.
        if (untried.isEmpty() || e.kind() != StoreError::Kind::Statement)
            throw;
        return oneByOne();
    }
    // The whole batch ran, so each untried tuned form is remembered as working.
    for (const QString &native : std::as_const(untried))
        session.nativeWorks.insert(native, true);
    for (ServerResult &result : results) {
        prepared.push_back(std::unique_ptr<PreparedStatement>(new PreparedStatement(connection)));
        prepared.back()->holdServerResult(result.release());
    }
    return prepared;
}

// Takes ownership of a raw server result, counts the rows step() may visit, and picks each
// column's decoding.
void PreparedStatement::holdServerResult(pg_result *result)
{
    ServerSession &session = *m_connection.m_server;
    m_server = std::make_unique<ServerRows>();
    m_server->result.reset(result);
    // An insert's ids are read back, not shown as rows.
    const bool insert = qstrncmp(PQcmdStatus(result), "INSERT", 6) == 0;
    m_server->rows = insert ? 0 : PQntuples(result);
    // The session is shown the result before its columns are looked up by table oid and column
    // number.
    session.describe(result);
    const int columns = PQnfields(result);
    m_server->decoding.resize(size_t(columns));
    m_server->columns.resize(size_t(columns));
    for (int c = 0; c < columns; ++c) {
        const ServerColumn *base = session.column(PQftable(result, c), PQftablecol(result, c));
        m_server->columns[size_t(c)] = base;
        ServerDecoding decoding = decodingOf(PQftype(result, c), ValueReading::Pages);
        // A base column declared MONEY or DATE overrides the decoding of the wire type, so that
        // server values read like the file's.
        if (base && base->declared == u"MONEY")
            decoding = ServerDecoding::Money;
        else if (base && base->declared == u"DATE")
            decoding = ServerDecoding::Date;
        m_server->decoding[size_t(c)] = decoding;
    }
}

// Borrows a compiled statement for this SQL, works out each column's decoding and binds every
// parameter by name.
void PreparedStatement::prepare(const QString &sql, const Params &params)
{
    m_key = sql;
    m_stmt = m_connection.acquire(m_key);
    // How each column's values are read, from its declared type, once.
    m_decoding.resize(size_t(sqlite3_column_count(m_stmt)), Decoding::Plain);
    for (size_t c = 0; c < m_decoding.size(); ++c) {
        const char *decl = sqlite3_column_decltype(m_stmt, int(c));
        if (!decl)
            continue;
        // DATE and DATETIME both read through dateValue; case is ignored.
        if (qstricmp(decl, "MONEY") == 0)
            m_decoding[c] = Decoding::Money;
        else if (qstricmp(decl, "DATE") == 0 || qstricmp(decl, "DATETIME") == 0)
            m_decoding[c] = Decoding::Date;
    }
    const int count = sqlite3_bind_parameter_count(m_stmt);
    if (count == 0)
        return;
    // Names match without case and without a leading ':', so ':Id', 'id' and ':ID' all take the
    // same value.
    QHash<QString, QVariant> byName;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QString name = it.key().toLower();
        if (name.startsWith(u':'))
            name.remove(0, 1);
        byName.insert(name, it.value());
    }
    for (int i = 1; i <= count; ++i) {
        // A plain "?" of engine SQL takes the value named by its position.
        const char *raw = sqlite3_bind_parameter_name(m_stmt, i);
        // The engine's name keeps its prefix character, which raw + 1 drops. A plain "?" has no
        // name and takes the value keyed by its position: in "a = ? AND b = ?", the values named
        // "1" and "2".
        const QString name = raw ? QString::fromUtf8(raw + 1).toLower() : QString::number(i);
        const auto found = byName.constFind(name);
        if (found == byName.cend()) {
            // The statement goes back to the cache before the throw, because no destructor runs
            // for a constructor that throws.
            m_connection.release(m_key, m_stmt);
            m_stmt = nullptr;
            throw StoreError(StoreError::Kind::Usage,
                             QStringLiteral("参数 :%1 没有给出值").arg(name));
        }
        bindValue(m_stmt, i, *found);
    }
}

PreparedStatement::~PreparedStatement()
{
    // A server statement's result goes away with m_server. A file statement returns to the idle
    // cache, reset and unbound.
    if (m_server)
        return;
    if (m_stmt)
        m_connection.release(m_key, m_stmt);
}

// True for a row and false at the end. On any other code, the statement is reset and raise()
// throws with the detailed message.
bool stepStatement(const Connection &connection, sqlite3_stmt *stmt)
{
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(stmt); // makes the detailed message available
    connection.raise();
}

bool PreparedStatement::step()
{
    // Server rows are already held, so step() only moves the index.
    if (m_server)
        return ++m_server->row < m_server->rows;
    return stepStatement(m_connection, m_stmt);
}

int PreparedStatement::columnCount() const
{
    if (m_server)
        return PQnfields(m_server->result.get());
    return sqlite3_column_count(m_stmt);
}

QString PreparedStatement::columnName(int i) const
{
    if (m_server)
        return QString::fromUtf8(PQfname(m_server->result.get(), i));
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

QString PreparedStatement::declaredType(int i) const
{
    if (m_server) {
        const ServerColumn *c = m_server->columns.at(size_t(i));
        return c ? c->declared : QString();
    }
    const char *t = sqlite3_column_decltype(m_stmt, i);
    return t ? QString::fromUtf8(t).toUpper() : QString();
}

QString PreparedStatement::baseTable(int i) const
{
    if (m_server) {
        const ServerColumn *c = m_server->columns.at(size_t(i));
        return c ? c->table : QString();
    }
    const char *t = sqlite3_column_table_name(m_stmt, i);
    return t ? QString::fromUtf8(t) : QString();
}

QString PreparedStatement::baseColumn(int i) const
{
    if (m_server) {
        const ServerColumn *c = m_server->columns.at(size_t(i));
        return c ? c->column : QString();
    }
    const char *t = sqlite3_column_origin_name(m_stmt, i);
    return t ? QString::fromUtf8(t) : QString();
}

// Gives column i of the current row in the shapes pages use: NULL as an empty QVariant, money
// columns as Money, date columns as QDate or QDateTime, and other text as QString.
QVariant PreparedStatement::value(int i) const
{
    if (m_server)
        return serverValue(m_server->result.get(), m_server->row, i,
                           m_server->decoding.at(size_t(i)));
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(m_stmt, i);
        // A whole amount too large for Money stays a plain number: readers that need
        // Money refuse it (Money::fromSum) instead of seeing a wrapped value.
        qint64 units = 0;
        // A whole amount n in a MONEY column becomes Money of n × Money::Scale units. When that
        // product overflows qint64, the plain qint64 is returned instead.
        if (m_decoding[size_t(i)] == Decoding::Money
            && !__builtin_mul_overflow(v, Money::Scale, &units))
            return QVariant::fromValue(Money::fromUnits(units));
        return v;
    }
    case SQLITE_FLOAT:
        // A money column holds the nearest double of a four-decimal amount: read back
        // exact, so that what a page adds up or edits never drifts.
        if (m_decoding[size_t(i)] == Decoding::Money) {
            const double v = sqlite3_column_double(m_stmt, i);
            // When fromVariant gives no amount, the raw double is returned.
            if (const auto amount = Money::fromVariant(v))
                return QVariant::fromValue(*amount);
            return v;
        }
        return sqlite3_column_double(m_stmt, i);
    case SQLITE_BLOB: {
        const void *p = sqlite3_column_blob(m_stmt, i);
        return QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(m_stmt, i));
    }
    default: {
        // SQLITE_TEXT lands here. Only date columns are parsed, and text of another shape stays a
        // string.
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
        const int length = sqlite3_column_bytes(m_stmt, i);
        if (m_decoding[size_t(i)] == Decoding::Date)
            return dateValue(text, length);
        return QString::fromUtf8(text, length);
    }
    }
}

// Gives the bytes of a text value without building a QString, for use while the current row
// stands. It gives nullopt for NULL, for other value types and for money or date columns, which
// need value().
std::optional<std::string_view> PreparedStatement::plainText(int i) const
{
    if (m_server) {
        const PGresult *r = m_server->result.get();
        if (m_server->decoding.at(size_t(i)) != ServerDecoding::Text
            || PQgetisnull(r, m_server->row, i))
            return std::nullopt;
        return std::string_view(PQgetvalue(r, m_server->row, i),
                                size_t(PQgetlength(r, m_server->row, i)));
    }
    if (sqlite3_column_type(m_stmt, i) != SQLITE_TEXT || m_decoding[size_t(i)] != Decoding::Plain)
        return std::nullopt;
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    return std::string_view(text, size_t(sqlite3_column_bytes(m_stmt, i)));
}

// rc may be an extended code, so only its low byte is compared with the primary code.
bool isDiskFull(sqlite3 *db, int rc)
{
    // A quota that is used up shows as a failed write with the system's own number.
    return (rc & 0xff) == SQLITE_FULL
        || ((rc & 0xff) == SQLITE_IOERR && StoreError::isNoSpace(sqlite3_system_errno(db)));
}

// ---- Connection ------------------------------------------------------------

Connection::Connection(sqlite3 *db, const QString &path) : m_db(db), m_path(path)
{
    // SQL functions and the trash context are registered on every file handle before any statement
    // runs.
    registerFunctions(m_db);
    registerTrashContext(m_db);
}

// A server connection has no file handle; display is what its messages name in place of a path.
Connection::Connection(std::unique_ptr<ServerSession> server, const QString &display)
    : m_server(std::move(server)), m_path(display)
{
}

Connection::~Connection()
{
    // Idle statements must be finalized before their handle closes.
    for (sqlite3_stmt *stmt : std::as_const(m_idle))
        sqlite3_finalize(stmt);
    sqlite3_close_v2(m_db);
}

// Opens a file handle, applies the key and the page size before anything reads the file, and sets
// the busy wait. The key is not checked here; open() finds out whether it works by reading.
sqlite3 *Connection::openHandle(const QString &path, const QString &password, int flags)
{
    sqlite3 *db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (sqlite3_open_v2(file.constData(), &db, flags, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 may give back a handle even when it fails, and that handle carries the
        // message and must still be closed.
        const QString message = db ? engineMessage(db) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw StoreError(StoreError::Kind::IoError,
                         QStringLiteral("无法打开数据库文件 %1：%2").arg(path, message));
    }
    const QByteArray key = password.toUtf8();
    sqlite3_key(db, key.constData(), int(key.size()));
    sqlite3_exec(db, CipherSetup, nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, BusyWaitMs);
    return db;
}

namespace {

// The text of a one-row pragma, or empty when the engine refuses it.
QByteArray pragmaText(sqlite3 *db, const char *sql, int *rc)
{
    sqlite3_stmt *stmt = nullptr;
    QByteArray text;
    *rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (*rc == SQLITE_OK) {
        *rc = sqlite3_step(stmt);
        if (*rc == SQLITE_ROW) {
            // The text is copied into the QByteArray before finalizing, which frees the engine's
            // copy.
            text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            *rc = SQLITE_OK;
        } else if (*rc == SQLITE_DONE) {
            *rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return text;
}

// Closes the handle before throwing, so that no refused open leaks one.
[[noreturn]] void refuseOpen(sqlite3 *db, StoreError::Kind kind, const QString &message,
                             const QString &details = QString())
{
    sqlite3_close_v2(db);
    throw StoreError(kind, message, details);
}

QString lockedMessage(const QString &path)
{
    return QStringLiteral("数据库文件 %1 正被另一个程序锁住，等了 %2 秒仍未释放。"
                          "请关闭正在使用这个文件的程序后再启动。")
        .arg(path)
        .arg(BusyWaitMs / 1000);
}

} // namespace

// Checks cheapest first, so that each failure has its own kind: a missing file, something that is
// not a file or is empty, an unreadable file, a read-only file, a read-only folder. Then it checks
// the key, the schema and the journal mode on the open handle.
std::unique_ptr<Connection> Connection::open(const QString &path, const QString &password,
                                             OpenMode mode)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw StoreError(StoreError::Kind::MissingFile,
                         QStringLiteral("找不到数据库文件 %1。").arg(path));
    // An empty file is refused here, since the engine would open it as a new, empty database.
    if (!info.isFile() || info.size() == 0)
        throw StoreError(StoreError::Kind::NotADatabase,
                         QStringLiteral("%1 不是本软件的数据库文件。").arg(path));
    if (!info.isReadable())
        throw StoreError(StoreError::Kind::IoError,
                         QStringLiteral("没有读取数据库文件 %1 的权限。").arg(path));
    // Marked read-only counts even for a user the system would let write anyway.
    const auto writable = [](const QFileInfo &i) {
        // Both the system's answer and the owner's write bit must allow writing.
        return i.isWritable() && (i.permissions() & QFileDevice::WriteOwner);
    };
    const bool readOnly = mode == OpenMode::ReadOnly;
    if (!readOnly && !writable(info))
        throw StoreError(StoreError::Kind::ReadOnlyFile,
                         QStringLiteral("数据库文件 %1 是只读的，记账数据无法保存。"
                                        "请去掉这个文件的只读属性后再启动。")
                             .arg(path));
    // Every commit writes a journal beside the file first.
    if (!readOnly && !writable(QFileInfo(info.absolutePath())))
        throw StoreError(StoreError::Kind::FolderNotWritable,
                         QStringLiteral("数据库文件所在的文件夹 %1 不允许写入，"
                                        "记账数据无法安全保存。请修改这个文件夹的权限，"
                                        "或者把数据库文件放到可以写入的文件夹。")
                             .arg(QDir::toNativeSeparators(info.absolutePath())));

    sqlite3 *db = openHandle(path, password,
                             (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE)
                                 | SQLITE_OPEN_NOMUTEX);
    // The first page alone holds the header: when it decrypts, the password is good,
    // and a later failure to read the schema is damage, not a wrong password.
    int rc = SQLITE_OK;
    // user_version is read from the header page, so this read succeeds when the key decrypts that
    // page.
    pragmaText(db, "PRAGMA user_version", &rc);
    if (rc == SQLITE_OK) {
        // Reading the schema touches more pages. NOTADB here is taken as damage, since the header
        // has already decrypted.
        pragmaText(db, "SELECT count(*) FROM sqlite_master", &rc);
        if (rc != SQLITE_OK)
            classifyOpenFailure(db, (rc & 0xff) == SQLITE_NOTADB ? SQLITE_CORRUPT : rc, path);
        // Every commit lands in the file itself: a file left in WAL mode is folded back
        // into one file here, which needs the file to ourselves. A reader changes nothing.
        if (!readOnly) {
            const QByteArray journal = pragmaText(db, "PRAGMA journal_mode = DELETE", &rc);
            // A mode other than "delete" after the request means the switch did not happen. It is
            // classified as BUSY, which becomes a Locked error.
            if (rc != SQLITE_OK || journal != "delete")
                classifyOpenFailure(db, rc == SQLITE_OK ? SQLITE_BUSY : rc, path);
        }
        // Sets full sync on every commit, a page cache of 32768 KiB (a negative size counts KiB)
        // and temporary tables in memory. Failures of these settings are not checked.
        sqlite3_exec(db,
                     "PRAGMA synchronous = FULL; PRAGMA cache_size = -32768; "
                     "PRAGMA temp_store = MEMORY;",
                     nullptr, nullptr, nullptr);
        return std::unique_ptr<Connection>(new Connection(db, path));
    }
    // Any code other than NOTADB on the header read is a lock, space or I/O problem and is
    // classified as one. NOTADB means the header did not decrypt.
    const int code = rc & 0xff;
    if (code != SQLITE_NOTADB)
        classifyOpenFailure(db, rc, path);
    sqlite3_close_v2(db);

    // Tell a file of another kind from our encrypted file with another password:
    // a plain database announces itself; ours is whole pages of noise.
    QFile file(path);
    QByteArray head;
    // Only the first 16 bytes are needed. A file that cannot be read leaves head empty and falls
    // through to the size test.
    if (file.open(QIODevice::ReadOnly))
        head = file.read(16);
    if (head.startsWith("SQLite format 3"))
        throw StoreError(
            StoreError::Kind::NotADatabase,
            QStringLiteral("%1 是一个没有加密的数据库，不是本软件的数据库文件。").arg(path));
    // A 40960-byte file is ten 4096-byte pages and is taken as this program's file with another
    // password. A 1000-byte file is taken as not a database of this program.
    if (info.size() % CipherPageSize == 0)
        throw StoreError(StoreError::Kind::WrongPassword,
                         QStringLiteral("设置的数据库密码打不开 %1：密码不正确，"
                                        "或者文件的开头已经损坏（这两种情况从文件上无法区分）。")
                             .arg(path));
    throw StoreError(StoreError::Kind::NotADatabase,
                     QStringLiteral("%1 不是本软件的数据库文件。").arg(path));
}

// Each branch closes db and throws. A full disk is tested first because it can show as an I/O
// error carrying the system's error number.
void Connection::classifyOpenFailure(sqlite3 *db, int rc, const QString &path)
{
    const QString detail = engineMessage(db);
    if (isDiskFull(db, rc))
        refuseOpen(db, StoreError::Kind::DiskFull, StoreError::diskFullMessage(), detail);
    switch (rc & 0xff) {
    // The cases need no break, since refuseOpen always throws.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        refuseOpen(db, StoreError::Kind::Locked, lockedMessage(path));
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        refuseOpen(db, StoreError::Kind::ReadOnlyFile,
                   QStringLiteral("数据库文件 %1 无法写入：%2").arg(path, detail));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        refuseOpen(db, StoreError::Kind::Damaged, damagedMessage(path, detail));
    default:
        refuseOpen(db, StoreError::Kind::IoError,
                   QStringLiteral("读写数据库文件 %1 时出错：%2").arg(path, detail));
    }
}

QString Connection::damagedMessage(const QString &path, const QString &detail)
{
    return QStringLiteral("数据库文件 %1 已经损坏：密码能打开文件，但有的内容读不出来（%2）。"
                          "请用备份的文件恢复。")
        .arg(path, detail);
}

QStringList Connection::quickCheck()
{
    if (m_server)
        return {}; // the server keeps its own pages sound
    return integrityCheck(*this, IntegrityDepth::Quick);
}

// Refuses an existing path instead of overwriting it. The new file gets the key, the page size and
// the rollback journal that open() insists on.
std::unique_ptr<Connection> Connection::create(const QString &path, const QString &password)
{
    if (QFileInfo::exists(path))
        throw StoreError(StoreError::Kind::Usage,
                         QStringLiteral("文件 %1 已经存在，不会覆盖它").arg(path));
    sqlite3 *db = openHandle(path, password,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    sqlite3_exec(db, "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL;", nullptr, nullptr,
                 nullptr);
    return std::unique_ptr<Connection>(new Connection(db, path));
}

// Translations are cached per statement text. The cache is emptied all at once when it passes 2000
// entries, which bounds its size without tracking use.
QString Connection::translate(const QString &statement)
{
    const auto found = m_translations.constFind(statement);
    if (found != m_translations.cend())
        return *found;
    const QString sql
        = Dialect::translate(statement, m_server ? Dialect::Target::Server : Dialect::Target::File);
    if (m_translations.size() > 2000)
        m_translations.clear();
    m_translations.insert(statement, sql);
    return sql;
}

// Picks the server text for a statement. With no native form, or one remembered as refused, it
// gives the translated dialect text. It gives the numbered native form when that form is known to
// work, or when there is no dialect text to fall back to. Otherwise it gives nullopt: the native
// form is untried, and the caller tries it with a fallback.
std::optional<ServerSql> Connection::knownServerForm(const QString &text, const QString &native)
{
    ServerSession &session = *m_server;
    // A native form never tried counts as working here, so it goes on to be numbered and tried.
    if (native.isEmpty() || !session.nativeWorks.value(native, true))
        return serverSql(text);
    auto found = session.numbered.constFind(native);
    if (found == session.numbered.cend())
        found = session.numbered.insert(native, numberParameters(native));
    // Engine SQL without a dialect text has nothing to fall back to.
    if (session.nativeWorks.contains(native) || text.isEmpty())
        return *found;
    return std::nullopt;
}

// Translates once, numbers the parameters and caches the result under the dialect text, in the
// same session map that holds numbered native forms.
const ServerSql &Connection::serverSql(const QString &statement)
{
    auto found = m_server->numbered.constFind(statement);
    if (found != m_server->numbered.cend())
        return *found;
    ServerSql sql = numberParameters(translate(statement));
    // An insert into a table with ids hands the new ids back (lastInsertId).
    static const QRegularExpression insertInto(
        QStringLiteral(R"(^\s*insert\s+into\s+("[^"]+"|[^\s(]+))"),
        QRegularExpression::CaseInsensitiveOption);
    // For "INSERT INTO t (...)" the capture is t. When the session says t has an id column, "
    // RETURNING id" is appended so that lastInsertId can answer.
    const auto m = insertInto.match(QString::fromUtf8(sql.text));
    if (m.hasMatch() && m_server->hasIdColumn(m.captured(1))) {
        sql.text += " RETURNING id";
        sql.returnsId = true;
    }
    if (m_server->numbered.size() > 2000)
        m_server->numbered.clear();
    return *m_server->numbered.insert(statement, sql);
}

// Runs engine SQL with values bound by position, without the statement cache. It gives the
// changed-row count.
int Connection::execPositional(const QString &sql, const QVector<QVariant> &values)
{
    if (m_server) {
        ServerSql numbered = numberParameters(sql);
        ServerResult r = m_server->runPositional(numbered, values);
        return QByteArray(PQcmdTuples(r.get())).toInt();
    }
    sqlite3_stmt *stmt = nullptr;
    // After a failed prepare the handle still holds the error, which raise() reports.
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        raise();
    }
    for (int i = 0; i < values.size(); ++i)
        bindValue(stmt, i + 1, values[i]);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        raise();
    return sqlite3_changes(m_db);
}

// take() removes the idle statement, so two live PreparedStatements never step the same compiled
// statement.
sqlite3_stmt *Connection::acquire(const QString &sql)
{
    if (sqlite3_stmt *idle = m_idle.take(sql))
        return idle;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray bytes = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, bytes.constData(), int(bytes.size()), &stmt, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(stmt);
        raise();
    }
    // Text that is only whitespace or comments compiles without error to a null statement.
    if (!stmt)
        throw StoreError(StoreError::Kind::Syntax, QStringLiteral("语句是空的"));
    return stmt;
}

// Keeps at most one idle statement per SQL text and at most 64 in all. A second copy, or one past
// the limit, is finalized.
void Connection::release(const QString &sql, sqlite3_stmt *stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (m_idle.contains(sql) || m_idle.size() >= 64) {
        sqlite3_finalize(stmt);
        return;
    }
    m_idle.insert(sql, stmt);
}

int Connection::exec(const QString &statement, const Params &params)
{
    PreparedStatement st(*this, statement, params);
    return run(st);
}

int Connection::exec(const Statement &statement)
{
    PreparedStatement st(*this, statement);
    return run(st);
}

std::vector<int> Connection::execTogether(const std::vector<Statement> &statements)
{
    std::vector<int> changed;
    // Gives one changed-row count per statement, in order.
    if (!m_server) {
        // The file runs each before the next is prepared, as exec() in turn does.
        for (const Statement &statement : statements)
            changed.push_back(exec(statement));
        return changed;
    }
    for (const std::unique_ptr<PreparedStatement> &statement :
         PreparedStatement::runTogether(*this, statements))
        changed.push_back(run(*statement));
    return changed;
}

// Runs a statement to its end and gives the rows it changed. On the server, that is the count from
// an INSERT, UPDATE or DELETE status, and 0 for anything else. On the file, it is 0 for a read or
// for DDL.
int Connection::run(PreparedStatement &statement)
{
    if (m_server) {
        const PGresult *r = statement.m_server->result.get();
        const char *status = PQcmdStatus(const_cast<PGresult *>(r));
        if (qstrncmp(status, "INSERT", 6) && qstrncmp(status, "UPDATE", 6)
            && qstrncmp(status, "DELETE", 6))
            return 0;
        return QByteArray(PQcmdTuples(const_cast<PGresult *>(r))).toInt();
    }
    const int before = sqlite3_total_changes(m_db);
    // A query's rows are stepped through and discarded.
    while (statement.step()) { }
    // sqlite3_changes() still holds the last write's count after DDL or a query.
    if (sqlite3_stmt_readonly(statement.m_stmt) || sqlite3_total_changes(m_db) == before)
        return 0;
    return sqlite3_changes(m_db);
}

// Runs SQL as it stands, with no translation or parameters; it may hold several statements.
void Connection::execNative(const QString &sql)
{
    if (m_server) {
        m_server->execScript(sql);
        return;
    }
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        // A commit is where a full disk shows most often.
        if (isDiskFull(m_db, rc))
            throw StoreError::diskFull(message);
        throw StoreError(StoreError::Kind::Statement, message);
    }
}

void Connection::beginTransaction()
{
    if (m_server) {
        m_server->begin();
        return;
    }
    execNative(QStringLiteral("BEGIN"));
}

void Connection::commit()
{
    if (m_server) {
        m_server->commit();
        return;
    }
    execNative(QStringLiteral("COMMIT"));
}

void Connection::rollback()
{
    if (m_server) {
        m_server->rollback();
        return;
    }
    // ROLLBACK with no open transaction is an engine error, so it runs only while one is open.
    if (inTransaction())
        execNative(QStringLiteral("ROLLBACK"));
}

bool Connection::inTransaction() const
{
    if (m_server)
        return m_server->inTransaction();
    // Autocommit is off exactly while a BEGIN is open.
    return sqlite3_get_autocommit(m_db) == 0;
}

// A mark to compare with a later one to see whether the book changed: through another program's
// commit, in its schema, or through this connection's own writes.
Connection::ChangeMark Connection::changeMark()
{
    // Reading a pragma starts a read of the file, which is where the engine notices
    // another program's commit.
    const auto pragma = [this](const QString &sql) {
        sqlite3_stmt *stmt = acquire(sql);
        if (sqlite3_step(stmt) != SQLITE_ROW) {
            sqlite3_reset(stmt); // keeps the error for raise()
            // The statement is finalized, not returned to the cache, once it has failed.
            sqlite3_finalize(stmt);
            raise();
        }
        const qint64 value = sqlite3_column_int64(stmt, 0);
        release(sql, stmt);
        return value;
    };
    ChangeMark mark;
    if (m_server) {
        // Another member's commit shows as a change notice; the schema's version stays.
        m_server->receive();
        mark.fileVersion = m_server->otherChanges();
        mark.ownChanges = m_server->ownChanges();
        return mark;
    }
    // data_version moves only when another connection commits, and total_changes counts only this
    // connection's own writes.
    mark.fileVersion = pragma(QStringLiteral("PRAGMA data_version"));
    mark.schemaVersion = pragma(QStringLiteral("PRAGMA schema_version"));
    mark.ownChanges = sqlite3_total_changes(m_db);
    return mark;
}

qint64 Connection::lastInsertId() const
{
    if (m_server)
        return m_server->lastInsertId();
    return sqlite3_last_insert_rowid(m_db);
}

// Throws the StoreError that matches the handle's last error, with context put before the engine's
// message when one is given.
void Connection::raise(const QString &context) const
{
    if (m_server)
        m_server->raise(nullptr, context);
    QString message = engineMessage(m_db);
    if (!context.isEmpty())
        message = context + QStringLiteral("：") + message;
    // A full disk is tested before the switch because it can hide under an I/O error.
    if (isDiskFull(m_db, sqlite3_errcode(m_db)))
        throw StoreError::diskFull(message);
    switch (sqlite3_errcode(m_db)) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw StoreError(StoreError::Kind::Damaged, damagedMessage(m_path, message));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw StoreError(StoreError::Kind::Locked, lockedMessage(m_path));
    case SQLITE_IOERR:
        throw StoreError(StoreError::Kind::IoError,
                         QStringLiteral("读写数据库文件 %1 时出错：%2").arg(m_path, message));
    default:
        throw StoreError(StoreError::Kind::Statement, message);
    }
}

} // namespace store
