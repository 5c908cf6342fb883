#include "connection.h"

#include "dialect.h"
#include "engine.h"
#include "money.h"
#include "store_error.h"
#include "tuned_statements.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace store {
namespace {

// Pages of the encrypted file; set before the first read on every open.
constexpr const char *CipherSetup = "PRAGMA cipher_page_size = 4096;";
constexpr qint64 CipherPageSize = 4096;

QString engineMessage(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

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
    sqlite3_bind_text(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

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
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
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
        bindText(stmt, index, value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        return;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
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
        if (isCanonicalInteger(text))
            sqlite3_bind_int64(stmt, index, text.toLongLong());
        else
            bindText(stmt, index, text);
        return;
    }
    default:
        if (value.userType() == qMetaTypeId<Money>()) {
            sqlite3_bind_double(stmt, index, value.value<Money>().toDouble());
            return;
        }
        bindText(stmt, index, value.toString());
    }
}

// ---- PreparedStatement -------------------------------------------------------------

PreparedStatement::PreparedStatement(Connection &connection, const QString &statement, const Params &params)
    : m_connection(connection), m_key(connection.translate(statement))
{
    m_stmt = connection.acquire(m_key);
    // How each column's values are read, from its declared type, once.
    m_decoding.resize(size_t(sqlite3_column_count(m_stmt)), Decoding::Plain);
    for (size_t c = 0; c < m_decoding.size(); ++c) {
        const char *decl = sqlite3_column_decltype(m_stmt, int(c));
        if (!decl)
            continue;
        if (qstricmp(decl, "MONEY") == 0)
            m_decoding[c] = Decoding::Money;
        else if (qstricmp(decl, "DATE") == 0 || qstricmp(decl, "DATETIME") == 0)
            m_decoding[c] = Decoding::Date;
    }
    const int count = sqlite3_bind_parameter_count(m_stmt);
    if (count == 0)
        return;
    QHash<QString, QVariant> byName;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QString name = it.key().toLower();
        if (name.startsWith(u':'))
            name.remove(0, 1);
        byName.insert(name, it.value());
    }
    for (int i = 1; i <= count; ++i) {
        const char *raw = sqlite3_bind_parameter_name(m_stmt, i);
        const QString name = raw ? QString::fromUtf8(raw + 1).toLower() : QString();
        const auto found = byName.constFind(name);
        if (found == byName.cend()) {
            connection.release(m_key, m_stmt);
            m_stmt = nullptr;
            throw StoreError(StoreError::Kind::Usage,
                             QStringLiteral("参数 :%1 没有给出值").arg(name));
        }
        bindValue(m_stmt, i, *found);
    }
}

PreparedStatement::~PreparedStatement()
{
    if (m_stmt)
        m_connection.release(m_key, m_stmt);
}

bool PreparedStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt); // makes the detailed message available
    m_connection.raise();
}

int PreparedStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString PreparedStatement::columnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

QString PreparedStatement::declaredType(int i) const
{
    const char *t = sqlite3_column_decltype(m_stmt, i);
    return t ? QString::fromUtf8(t).toUpper() : QString();
}

QString PreparedStatement::baseTable(int i) const
{
    const char *t = sqlite3_column_table_name(m_stmt, i);
    return t ? QString::fromUtf8(t) : QString();
}

QString PreparedStatement::baseColumn(int i) const
{
    const char *t = sqlite3_column_origin_name(m_stmt, i);
    return t ? QString::fromUtf8(t) : QString();
}

QVariant PreparedStatement::value(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(m_stmt, i);
        if (m_decoding[size_t(i)] == Decoding::Money)
            return double(v);
        return v;
    }
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, i);
    case SQLITE_BLOB: {
        const void *p = sqlite3_column_blob(m_stmt, i);
        return QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(m_stmt, i));
    }
    default: {
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
        const int length = sqlite3_column_bytes(m_stmt, i);
        if (m_decoding[size_t(i)] == Decoding::Date)
            return dateValue(text, length);
        return QString::fromUtf8(text, length);
    }
    }
}

std::optional<std::string_view> PreparedStatement::plainText(int i) const
{
    if (sqlite3_column_type(m_stmt, i) != SQLITE_TEXT || m_decoding[size_t(i)] != Decoding::Plain)
        return std::nullopt;
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    return std::string_view(text, size_t(sqlite3_column_bytes(m_stmt, i)));
}

// ---- Connection ------------------------------------------------------------

Connection::Connection(sqlite3 *db, const QString &path) : m_db(db), m_path(path)
{
    registerFunctions(m_db);
}

Connection::~Connection()
{
    for (sqlite3_stmt *stmt : std::as_const(m_idle))
        sqlite3_finalize(stmt);
    sqlite3_close_v2(m_db);
}

sqlite3 *Connection::openHandle(const QString &path, const QString &password, int flags)
{
    sqlite3 *db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (sqlite3_open_v2(file.constData(), &db, flags, nullptr) != SQLITE_OK) {
        const QString message = db ? engineMessage(db) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw StoreError(StoreError::Kind::NotADatabase,
                         QStringLiteral("无法打开数据库文件 %1：%2").arg(path, message));
    }
    const QByteArray key = password.toUtf8();
    sqlite3_key(db, key.constData(), int(key.size()));
    sqlite3_exec(db, CipherSetup, nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 5000);
    return db;
}

std::unique_ptr<Connection> Connection::open(const QString &path, const QString &password)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw StoreError(StoreError::Kind::MissingFile,
                         QStringLiteral("找不到数据库文件 %1").arg(path));
    if (!info.isFile() || info.size() == 0)
        throw StoreError(StoreError::Kind::NotADatabase,
                         QStringLiteral("%1 不是数据库文件").arg(path));

    sqlite3 *db = openHandle(path, password, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr)
        == SQLITE_OK) {
        sqlite3_exec(db,
                     "PRAGMA cache_size = -32768; PRAGMA temp_store = MEMORY; "
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;",
                     nullptr, nullptr, nullptr);
        return std::unique_ptr<Connection>(new Connection(db, path));
    }
    sqlite3_close_v2(db);

    // Tell a file of another kind from our encrypted file with another password:
    // a plain database announces itself; ours is whole pages of noise.
    QFile file(path);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly))
        head = file.read(16);
    if (head.startsWith("SQLite format 3"))
        throw StoreError(StoreError::Kind::NotADatabase,
                         QStringLiteral("%1 不是加密的家庭记账本数据库").arg(path));
    if (info.size() % CipherPageSize == 0)
        throw StoreError(StoreError::Kind::WrongPassword,
                         QStringLiteral("数据库 %1 的密码不正确").arg(path));
    throw StoreError(StoreError::Kind::NotADatabase, QStringLiteral("%1 不是数据库文件").arg(path));
}

std::unique_ptr<Connection> Connection::create(const QString &path, const QString &password)
{
    if (QFileInfo::exists(path))
        throw StoreError(StoreError::Kind::Usage,
                         QStringLiteral("文件 %1 已经存在，不会覆盖它").arg(path));
    sqlite3 *db = openHandle(path, password,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    return std::unique_ptr<Connection>(new Connection(db, path));
}

QString Connection::translate(const QString &statement)
{
    const auto found = m_translations.constFind(statement);
    if (found != m_translations.cend())
        return *found;
    const auto tuned = tunedStatement(statement);
    const QString sql = tuned ? *tuned : Dialect::translate(statement);
    if (m_translations.size() > 2000)
        m_translations.clear();
    m_translations.insert(statement, sql);
    return sql;
}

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
    if (!stmt)
        throw StoreError(StoreError::Kind::Syntax, QStringLiteral("语句是空的"));
    return stmt;
}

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
    while (st.step()) { }
    return sqlite3_changes(m_db);
}

void Connection::execNative(const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        throw StoreError(StoreError::Kind::Statement, message);
    }
}

void Connection::beginTransaction()
{
    execNative(QStringLiteral("BEGIN"));
}

void Connection::commit()
{
    execNative(QStringLiteral("COMMIT"));
}

void Connection::rollback()
{
    if (inTransaction())
        execNative(QStringLiteral("ROLLBACK"));
}

bool Connection::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

qint64 Connection::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

void Connection::raise(const QString &context) const
{
    QString message = engineMessage(m_db);
    if (!context.isEmpty())
        message = context + QStringLiteral("：") + message;
    throw StoreError(StoreError::Kind::Statement, message);
}

} // namespace store
