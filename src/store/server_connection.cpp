#include "connection.h"
#include "server_session.h"

#include "money.h"
#include "server_schema.h"
#include "store_error.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>

namespace store {
namespace {

// Every write transaction holds this transaction-level advisory lock, so writes of
// all members run one after the other and kept sums never race.
constexpr const char *WriteLock = "SELECT pg_advisory_xact_lock(7310858746451437)";
constexpr const char *NoticeChannel = "pelora_changes";

// Type ids of the server's built-in types (fixed in its catalog).
constexpr Oid BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, TextOid = 25,
              OidOid = 26, Float4Oid = 700, Float8Oid = 701, DateOid = 1082, TimestampOid = 1114,
              NumericOid = 1700;

QString lostMessage()
{
    return QStringLiteral("与家庭共享服务器的连接已断开，刚才的操作没有保存。"
                          "请检查网络；服务器恢复后程序会自动重新连接。");
}

QString trimmed(const char *text)
{
    return QString::fromUtf8(text ? text : "").trimmed();
}

// user@host:port/database, from the connection string's own parts: never the password.
QString displayOf(const QString &uri)
{
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(uri.toUtf8().constData(), &error);
    if (!options) {
        PQfreemem(error);
        return QStringLiteral("(地址无法识别)");
    }
    QHash<QString, QString> parts;
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        if (o->val)
            parts.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    }
    PQconninfoFree(options);
    QString text = QStringLiteral("postgresql://");
    if (parts.contains(QStringLiteral("user")))
        text += parts.value(QStringLiteral("user")) + u'@';
    text += parts.value(QStringLiteral("host"), QStringLiteral("localhost"));
    if (parts.contains(QStringLiteral("port")))
        text += u':' + parts.value(QStringLiteral("port"));
    text += u'/' + parts.value(QStringLiteral("dbname"));
    return text;
}

void ignoreNotice(void *, const char *) { }

// A value as the server reads it: text, and the type to read it as (0: the server
// infers it from where the value stands, as it does for a quoted literal).
struct Value
{
    QByteArray text;
    Oid type = 0;
    bool null = false;
};

QString shortest(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

Value valueOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {{}, 0, true};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return {value.toBool() ? "1" : "0", Int4Oid};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        // integer where it fits: it widens to bigint and numeric where they are wanted,
        // and functions of integer take it.
        const qint64 n = value.toLongLong();
        return {QByteArray::number(n), n >= INT32_MIN && n <= INT32_MAX ? Int4Oid : Int8Oid};
    }
    case QMetaType::ULongLong:
        return {QByteArray::number(value.toULongLong()), NumericOid};
    case QMetaType::Double:
    case QMetaType::Float:
        return {shortest(value.toDouble()).toLatin1(), NumericOid};
    case QMetaType::QDate:
        return {value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1()};
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return {(dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                          : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                    .toLatin1()};
    }
    case QMetaType::QByteArray:
        return {"\\x" + value.toByteArray().toHex(), ByteaOid};
    case QMetaType::QString:
        return {value.toString().toUtf8()};
    default:
        if (value.userType() == qMetaTypeId<Money>())
            return {value.value<Money>().toPlainString().toLatin1(), NumericOid};
        return {value.toString().toUtf8()};
    }
}

// Values as libpq takes them, each with the type the server reads it as. The texts
// point into the converted values: not copied or moved.
struct BoundValues
{
    std::vector<Value> converted;
    std::vector<Oid> types;
    std::vector<const char *> texts;
    std::vector<int> lengths, formats;

    // `textTypes`: a value whose type the server would infer is sent as text.
    BoundValues(const std::vector<QVariant> &values, bool textTypes)
    {
        converted.reserve(values.size());
        for (const QVariant &v : values) {
            converted.push_back(valueOf(v));
            const Value &c = converted.back();
            types.push_back(textTypes && c.type == 0 ? TextOid : c.type);
            texts.push_back(c.null ? nullptr : c.text.constData());
            lengths.push_back(int(c.text.size()));
            formats.push_back(0);
        }
    }
    BoundValues(const BoundValues &) = delete;
    BoundValues &operator=(const BoundValues &) = delete;

    // The value types are part of what is prepared: a null sent untyped and a number
    // are two statements, as the server reads each afresh.
    QByteArray preparedKey(const QByteArray &text) const
    {
        QByteArray key = text;
        key.append('\0');
        key.append(reinterpret_cast<const char *>(types.data()),
                   qsizetype(types.size() * sizeof(Oid)));
        return key;
    }
};

bool isWriteCommand(const QString &sql)
{
    static const char16_t *const words[]
        = {u"insert", u"update", u"delete", u"create", u"drop", u"alter", u"truncate"};
    const QString start = sql.trimmed().section(u' ', 0, 0);
    for (const char16_t *w : words) {
        if (start.compare(QStringView(w), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A write to one of the session's own temporary tables (the undo log's, in pg_temp):
// no other member sees those rows, so it takes neither the book's write lock nor a
// transaction of its own (a statement is one anyway), and costs one round trip, not
// three, nor a wait for another member's save.
bool writesSessionTable(const QString &sql)
{
    static const QRegularExpression target(
        QStringLiteral("^\\s*(insert\\s+into|update|delete\\s+from)\\s+pg_temp\\."),
        QRegularExpression::CaseInsensitiveOption);
    return target.match(sql).hasMatch();
}

bool isDefinition(const QByteArray &sql)
{
    static const char *const words[] = {"create", "drop", "alter", "truncate"};
    const QByteArray start = sql.trimmed().split(' ').value(0).toLower();
    for (const char *w : words) {
        if (start == w)
            return true;
    }
    return false;
}

// A script or statement that may change what a prepared statement's tables hold as
// columns: a statement prepared before it would refuse to run on.
bool changesTables(const QByteArray &sql)
{
    static const QRegularExpression words(QStringLiteral(R"(\b(create|drop|alter)\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return QString::fromUtf8(sql).contains(words);
}

// Whether SQL (outside its quotes) compares by order or pattern: a range or a pattern
// that a value fills in may pick few rows or most, and the plan should know which.
bool comparesRange(QString code)
{
    static const QRegularExpression words(QStringLiteral(R"(\b(between|like|ilike|similar)\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    code.replace(QStringLiteral("<>"), QStringLiteral(" "));
    return code.contains(u'<') || code.contains(u'>') || code.contains(words);
}

// The parts of a list that commas split outside parentheses and quotes.
QStringList topLevelParts(const QString &list)
{
    QStringList parts;
    int depth = 0;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            parts << list.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    parts << list.mid(start).trimmed();
    return parts;
}

QString unquoted(QString name)
{
    name = name.trimmed();
    if (name.size() > 1 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name;
}

// The column that value $number is written to by an INSERT ... VALUES or in the SET of an
// UPDATE; empty when it is not written to a column as it stands.
QString columnWrittenBy(const QByteArray &sql, int number)
{
    static const QRegularExpression insert(
        QStringLiteral(R"(^\s*insert\s+into\s+[^(]+\(([^)]*)\)\s*values\s*\((.*)\))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression update(
        QStringLiteral(R"(^\s*update\s+\S+\s+set\s+(.*?)(?:\s+where\s|\s+returning\s|$))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QString text = QString::fromUtf8(sql);
    const QString value = u'$' + QString::number(number);
    if (const QRegularExpressionMatch m = insert.match(text); m.hasMatch()) {
        const QStringList columns = topLevelParts(m.captured(1));
        const QStringList values = topLevelParts(m.captured(2));
        const qsizetype at = values.indexOf(value);
        return at >= 0 && at < columns.size() ? unquoted(columns[at]) : QString();
    }
    if (const QRegularExpressionMatch m = update.match(text); m.hasMatch()) {
        for (const QString &set : topLevelParts(m.captured(1))) {
            const qsizetype equals = set.indexOf(u'=');
            if (equals > 0 && set.mid(equals + 1).trimmed() == value)
                return unquoted(set.left(equals));
        }
    }
    return {};
}

// Text written into a number column: the server refuses it as it reads the value (it
// never gets to the column's rule), the file by the column's rule. Worded as the file
// words it; empty for any other refusal.
QString notANumberInFileWords(const QByteArray &sql, const PGresult *result)
{
    if (qstrcmp(PQresultErrorField(result, PG_DIAG_SQLSTATE), "22P02") != 0)
        return {};
    // "unnamed portal parameter $3 = '...'" (its words may be the server's language).
    static const QRegularExpression parameter(QStringLiteral(R"(\$(\d+)\b)"));
    const QRegularExpressionMatch m
        = parameter.match(QString::fromUtf8(PQresultErrorField(result, PG_DIAG_CONTEXT)));
    if (!m.hasMatch())
        return {};
    const QString column = columnWrittenBy(sql, m.captured(1).toInt());
    return column.isEmpty()
        ? QString()
        : QStringLiteral("CHECK constraint failed: %1 is not a number").arg(column);
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c.unicode() >= 0x80;
}

// "12.3400" as units of 1/10 000; nothing when it has more decimals or is too big.
std::optional<qint64> unitsOf(const char *text, int length)
{
    int i = 0;
    const bool negative = length > 0 && text[0] == '-';
    if (negative)
        ++i;
    __extension__ typedef __int128 Wide;
    Wide units = 0;
    int decimals = -1;
    for (; i < length; ++i) {
        const char c = text[i];
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        if (decimals >= 0 && ++decimals > 4) {
            if (c != '0')
                return std::nullopt;
            continue;
        }
        units = units * 10 + (c - '0');
        if (units > Wide(INT64_MAX))
            return std::nullopt;
    }
    for (int d = std::max(decimals, 0); d < 4; ++d)
        units *= 10;
    if (units > Wide(INT64_MAX))
        return std::nullopt;
    return negative ? -qint64(units) : qint64(units);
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

// ---- numbering and reading values ------------------------------------------------

ServerSql numberParameters(const QString &marked)
{
    ServerSql out;
    // The mark is for this side only: the server gets the statement without it.
    const QString mark = QString::fromLatin1(PlanOnceMark);
    const bool once = marked.trimmed().startsWith(mark);
    const QString sql = once ? marked.trimmed().mid(mark.size()) : marked;
    QString text;
    text.reserve(sql.size() + 8);
    QHash<QString, int> numbers;
    QString code; // the text outside quotes and comments
    qsizetype i = 0;
    int positional = 0;
    const auto number = [&](const QString &name) {
        auto found = numbers.constFind(name);
        if (found == numbers.cend()) {
            out.names << name;
            found = numbers.insert(name, int(out.names.size()));
        }
        text += u'$' + QString::number(*found);
        code += u' ';
    };
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype start = i++;
            while (i < sql.size()) {
                if (sql[i] == c) {
                    if (i + 1 < sql.size() && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
            text += QStringView(sql).mid(start, i - start);
        } else if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? sql.size() : end;
            text += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == u':' && i + 1 < sql.size() && sql[i + 1] == u':') {
            text += QStringLiteral("::");
            i += 2;
        } else if (c == u':' && i + 1 < sql.size() && isWordChar(sql[i + 1])
                   && !sql[i + 1].isDigit()) {
            const qsizetype start = ++i;
            while (i < sql.size() && isWordChar(sql[i]))
                ++i;
            number(sql.mid(start, i - start).toLower());
        } else if (c == u'?') {
            number(QString::number(++positional));
            ++i;
        } else {
            text += c;
            code += c;
            ++i;
        }
    }
    out.text = text.toUtf8();
    out.write = isWriteCommand(sql) && !writesSessionTable(sql);
    out.planOnce = once || !comparesRange(code);
    return out;
}

ServerDecoding decodingOf(Oid type, ValueReading reading)
{
    const bool pages = reading == ValueReading::Pages;
    switch (type) {
    case Int8Oid:
    case Int2Oid:
    case Int4Oid:
        return ServerDecoding::Integer;
    case OidOid:
        return pages ? ServerDecoding::Integer : ServerDecoding::Text;
    case NumericOid:
        return ServerDecoding::Number;
    case Float4Oid:
    case Float8Oid:
        return ServerDecoding::Float;
    case BoolOid:
        return ServerDecoding::Bool;
    case ByteaOid:
        return ServerDecoding::Bytes;
    case DateOid:
    case TimestampOid:
        return pages ? ServerDecoding::Date : ServerDecoding::Text;
    default:
        return ServerDecoding::Text;
    }
}

QVariant serverValue(const PGresult *result, int row, int column, ServerDecoding decoding)
{
    if (PQgetisnull(result, row, column))
        return {};
    const char *text = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
    switch (decoding) {
    case ServerDecoding::Integer:
        return QByteArray::fromRawData(text, length).toLongLong();
    case ServerDecoding::Bool:
        return qlonglong(text[0] == 't' ? 1 : 0);
    case ServerDecoding::Float:
        return QByteArray::fromRawData(text, length).toDouble();
    case ServerDecoding::Money:
        if (const auto units = unitsOf(text, length))
            return QVariant::fromValue(Money::fromUnits(*units));
        return QByteArray::fromRawData(text, length).toDouble();
    case ServerDecoding::Number: {
        // As the file gives a sum: a whole number as an integer, else a double.
        const auto units = unitsOf(text, length);
        if (units && *units % Money::Scale == 0)
            return qlonglong(*units / Money::Scale);
        return QByteArray::fromRawData(text, length).toDouble();
    }
    case ServerDecoding::Date:
        return dateValue(text, length);
    case ServerDecoding::Bytes: {
        const QByteArray hex = QByteArray::fromRawData(text, length);
        return hex.startsWith("\\x") ? QByteArray::fromHex(hex.mid(2)) : QByteArray(text, length);
    }
    case ServerDecoding::Text:
        break;
    }
    return QString::fromUtf8(text, length);
}

// ---- the session ---------------------------------------------------------------------

namespace {

// The options every connection to the book is made with; the password only when given.
// Over the network, a server whose computer went off or out of reach answers nothing:
// a statement sent then would wait for the system's retries, a quarter of an hour,
// with the window frozen. Unanswered data and an unanswered check of a quiet
// connection end it after about ten seconds instead, and the loss is handled as any
// other. The address's own values come after these and win.
struct ConnectOptions
{
    explicit ConnectOptions(const std::string &uri, const std::string *password = nullptr)
    {
        values[UriAt] = uri.c_str();
        if (password && !password->empty()) {
            keywords.push_back("password");
            values.push_back(password->c_str());
        }
        keywords.push_back(nullptr);
        values.push_back(nullptr);
    }
    static constexpr size_t UriAt = 5;
    std::vector<const char *> keywords {
        "connect_timeout",  "tcp_user_timeout", "keepalives_idle", "keepalives_interval",
        "keepalives_count", "dbname",           "client_encoding", "application_name"};
    std::vector<const char *> values {"5", "10000", "5", "2", "3", nullptr, "UTF8", "pelora"};
};

} // namespace

ServerSession::ServerSession(const ServerAddress &address)
    : m_display(displayOf(address.uri)), m_uri(address.uri.toStdString())
{
    const std::string password = address.password.toStdString();
    const ConnectOptions options(m_uri, &password);
    m_conn = PQconnectdbParams(options.keywords.data(), options.values.data(), 1);
    if (!m_conn)
        throw StoreError(StoreError::Kind::ServerUnreachable,
                         QStringLiteral("无法连接家庭共享服务器 %1：内存不足。").arg(m_display));
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString details = trimmed(PQerrorMessage(m_conn));
        // The server asked for a password and then refused the login.
        const bool refused = PQconnectionNeedsPassword(m_conn)
            || (PQconnectionUsedPassword(m_conn)
                && (details.contains(u"authentication") || details.contains(u"认证失败")));
        PQfinish(m_conn);
        m_conn = nullptr;
        if (refused)
            throw StoreError(
                StoreError::Kind::WrongPassword,
                QStringLiteral("家庭共享服务器 %1 拒绝了登录：服务器用户名或密码不正确。")
                    .arg(m_display),
                details);
        throw StoreError(StoreError::Kind::ServerUnreachable,
                         QStringLiteral("无法连接家庭共享服务器 %1。请检查服务器地址、端口和网络，"
                                        "以及服务器是否已经启动。")
                             .arg(m_display),
                         details);
    }
    PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
    try {
        setUp();
    } catch (...) {
        PQfinish(m_conn);
        m_conn = nullptr;
        throw;
    }
}

ServerSession::~ServerSession()
{
    if (m_conn)
        PQfinish(m_conn);
}

void ServerSession::setUp()
{
    m_backend = PQbackendPID(m_conn);
    // Texts in the translated SQL are plain SQL strings: a backslash is just a character.
    // A prepared statement is planned for its values each time: a plan made once for
    // any values guesses how many days a range holds, and guesses badly.
    const QByteArray setup = QByteArrayLiteral("SET standard_conforming_strings = on; "
                                               "SET plan_cache_mode = force_custom_plan; LISTEN ")
        + NoticeChannel;
    ServerResult r(PQexec(m_conn, setup.constData()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        raise(r.get());
    m_planMode = PlanMode::Custom;
}

// The result of the next command of a pipeline (null when none came), past the null
// that ends it.
static ServerResult nextPipelineResult(PGconn *conn)
{
    ServerResult r(PQgetResult(conn));
    if (r)
        while (PGresult *more = PQgetResult(conn))
            PQclear(more);
    return r;
}

// Reads up to the pipeline's sync, which ends it; the first refusal on the way there
// (an implicit transaction's commit refused at the sync), null when none came.
static ServerResult awaitPipelineSync(PGconn *conn)
{
    ServerResult refusal;
    for (int nulls = 0; nulls < 2 && PQstatus(conn) == CONNECTION_OK;) {
        PGresult *r = PQgetResult(conn);
        if (!r) {
            ++nulls;
            continue;
        }
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        if (status == PGRES_FATAL_ERROR && !refusal)
            refusal.reset(r);
        else
            PQclear(r);
    }
    return refusal;
}

const char *ServerSession::planModeSetting(PlanMode mode)
{
    return mode == PlanMode::Generic ? "SET plan_cache_mode = force_generic_plan"
                                     : "SET plan_cache_mode = force_custom_plan";
}

ServerResult ServerSession::runPrepared(const ServerSql &sql, const QByteArray &name,
                                        const std::vector<const char *> &texts,
                                        const std::vector<int> &lengths,
                                        const std::vector<int> &formats,
                                        const Preparation &preparation)
{
    const int count = int(texts.size());
    const auto run = [&] {
        return ServerResult(PQexecPrepared(m_conn, name.constData(), count, texts.data(),
                                           lengths.data(), formats.data(), 0));
    };
    // A statement without values has one plan anyway; a spoilt transaction refuses the
    // statement anyway.
    const PlanMode wanted = sql.planOnce ? PlanMode::Generic : PlanMode::Custom;
    const bool changeMode
        = count > 0 && wanted != m_planMode && PQtransactionStatus(m_conn) != PQTRANS_INERROR;
    const char *setting = planModeSetting(wanted);
    // What goes before the statement: the transaction's start, the plan mode.
    std::vector<const char *> lead = startCommands();
    if (changeMode) {
        lead.push_back(setting);
        ++m_planModeChanges;
        m_planMode = PlanMode::Unknown; // until the server has taken it
    }
    const bool prepare = preparation.key != nullptr;
    // Prepared on the server, and so known here, only where the server took it.
    const auto prepared = [&](const PGresult *result) {
        const bool taken = PQresultStatus(result) == PGRES_COMMAND_OK;
        if (taken)
            m_prepared.insert(*preparation.key, name);
        return taken;
    };
    if (lead.empty() && !prepare)
        return run();
    if (PQenterPipelineMode(m_conn) != 1) {
        // A refusal inside a transaction spoils it, as any statement's does.
        sendPendingBegin();
        if (prepare) {
            ServerResult r(PQprepare(m_conn, name.constData(), sql.text.constData(),
                                     int(preparation.types->size()), preparation.types->data()));
            if (!prepared(r.get()))
                return r;
        }
        if (changeMode) {
            ServerResult r(PQexec(m_conn, setting));
            if (PQresultStatus(r.get()) == PGRES_COMMAND_OK)
                m_planMode = wanted;
        }
        return run();
    }
    // All in one round trip. Outside a transaction the setting and the statement make
    // one of their own, so a refused statement takes the setting back with it.
    m_beginPending = false;
    m_lockPending = false;
    std::vector<ServerResult> leads(lead.size());
    ServerResult preparing, result;
    bool sent = true;
    for (const char *command : lead)
        sent = sent
            && PQsendQueryParams(m_conn, command, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    sent = sent
        && (!prepare
            || PQsendPrepare(m_conn, name.constData(), sql.text.constData(),
                             int(preparation.types->size()), preparation.types->data())
                == 1);
    const bool statementSent = sent
        && PQsendQueryPrepared(m_conn, name.constData(), count, texts.data(), lengths.data(),
                               formats.data(), 0)
            == 1;
    // Results are read only where everything went out (a send fails only with the
    // connection); what did is passed over up to the sync.
    if (PQpipelineSync(m_conn) == 1) {
        if (statementSent) {
            for (ServerResult &r : leads)
                r = nextPipelineResult(m_conn);
            if (prepare)
                preparing = nextPipelineResult(m_conn);
            result = nextPipelineResult(m_conn);
        }
        // Outside a transaction the sync commits: a statement whose commit is refused
        // saved nothing, and its refusal is that one.
        ServerResult late = awaitPipelineSync(m_conn);
        const ExecStatusType ran = PQresultStatus(result.get());
        if (late && result && (ran == PGRES_COMMAND_OK || ran == PGRES_TUPLES_OK))
            result = std::move(late);
    }
    PQexitPipelineMode(m_conn);
    // A refused lead or preparation leaves the statement unrun: the refusal is theirs.
    for (ServerResult &r : leads) {
        const ExecStatusType status = PQresultStatus(r.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            return r ? std::move(r) : ServerResult(PQmakeEmptyPGresult(m_conn, PGRES_FATAL_ERROR));
    }
    if (prepare && !prepared(preparing.get()))
        return preparing ? std::move(preparing)
                         : ServerResult(PQmakeEmptyPGresult(m_conn, PGRES_FATAL_ERROR));
    const ExecStatusType status = PQresultStatus(result.get());
    if (changeMode && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK))
        m_planMode = wanted;
    if (!result)
        result.reset(PQmakeEmptyPGresult(m_conn, PGRES_FATAL_ERROR));
    return result;
}

void ServerSession::sendPendingBegin()
{
    // A write of its own that cannot go in a pipeline gets a transaction that its
    // caller commits.
    if (std::exchange(m_lockPending, false))
        m_beginPending = true;
    if (!std::exchange(m_beginPending, false))
        return;
    plain(beginScript().constData());
}

std::vector<const char *> ServerSession::startCommands() const
{
    if (m_beginPending)
        return {"BEGIN", WriteLock};
    if (m_lockPending)
        return {WriteLock};
    return {};
}

QByteArray ServerSession::beginScript()
{
    return QByteArrayLiteral("BEGIN; ") + WriteLock;
}

std::vector<ServerResult> ServerSession::runTogether(const std::vector<Call> &calls)
{
    ensureConnected();
    const bool own = !inTransaction();
    const bool together
        = calls.size() > 1 && std::none_of(calls.begin(), calls.end(), [own](const Call &call) {
              return isDefinition(call.sql->text) || (call.sql->write && own);
          });
    std::vector<ServerResult> results;
    if (together)
        results = pipeline(calls);
    if (results.size() == calls.size())
        return results;
    results.clear();
    for (const Call &call : calls)
        results.push_back(exec(*call.sql, call.values));
    return results;
}

std::vector<ServerResult> ServerSession::pipeline(const std::vector<Call> &calls)
{
    const size_t count = calls.size();
    std::vector<std::unique_ptr<BoundValues>> bound;
    std::vector<QByteArray> keys, names;
    // A statement not yet prepared on this backend is prepared in the same round trip.
    std::vector<bool> prepareBefore(count, false);
    for (const Call &call : calls) {
        bound.push_back(
            std::make_unique<BoundValues>(call.values, m_untyped.contains(call.sql->text)));
        keys.push_back(bound.back()->preparedKey(call.sql->text));
        const size_t i = keys.size() - 1;
        const auto found = m_prepared.constFind(keys[i]);
        const auto earlier = std::find(keys.begin(), keys.end() - 1, keys[i]);
        prepareBefore[i] = found == m_prepared.cend() && earlier == keys.end() - 1;
        names.push_back(found != m_prepared.cend() ? *found
                            : prepareBefore[i]     ? newPreparedName()
                                                   : names[size_t(earlier - keys.begin())]);
    }
    if (PQenterPipelineMode(m_conn) != 1) {
        sendPendingBegin();
        return {};
    }
    // The transaction's start, when it waits for its first statement.
    const std::vector<const char *> start = startCommands();
    m_beginPending = false;
    bool sent = true;
    for (const char *command : start)
        sent = sent
            && PQsendQueryParams(m_conn, command, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    // Each statement with the plan mode it asks for; a change goes just before it.
    PlanMode mode = m_planMode;
    std::vector<bool> settingBefore(count, false);
    for (size_t i = 0; i < count && sent; ++i) {
        const BoundValues &b = *bound[i];
        if (prepareBefore[i])
            sent = PQsendPrepare(m_conn, names[i].constData(), calls[i].sql->text.constData(),
                                 int(b.types.size()), b.types.data())
                == 1;
        const PlanMode wanted = calls[i].sql->planOnce ? PlanMode::Generic : PlanMode::Custom;
        if (!b.texts.empty() && wanted != mode) {
            const char *setting = planModeSetting(wanted);
            sent = sent
                && PQsendQueryParams(m_conn, setting, 0, nullptr, nullptr, nullptr, nullptr, 0)
                    == 1;
            settingBefore[i] = true;
            mode = wanted;
            ++m_planModeChanges;
        }
        sent = sent
            && PQsendQueryPrepared(m_conn, names[i].constData(), int(b.texts.size()),
                                   b.texts.data(), b.lengths.data(), b.formats.data(), 0)
                == 1;
    }
    std::vector<ServerResult> results(count), settings(count), preparations(count),
        begun(start.size());
    // As in runPrepared: results are read only where everything went out.
    if (PQpipelineSync(m_conn) == 1) {
        if (sent)
            for (ServerResult &r : begun)
                r = nextPipelineResult(m_conn);
        for (size_t i = 0; i < count && sent; ++i) {
            if (prepareBefore[i])
                preparations[i] = nextPipelineResult(m_conn);
            if (settingBefore[i])
                settings[i] = nextPipelineResult(m_conn);
            results[i] = nextPipelineResult(m_conn);
        }
        awaitPipelineSync(m_conn);
    }
    PQexitPipelineMode(m_conn);
    pollNotices();
    for (const ServerResult &r : begun) {
        const ExecStatusType status = PQresultStatus(r.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            m_planMode = PlanMode::Unknown;
            raise(r.get());
        }
    }
    // A statement prepared stays so, whatever came after it (the server skips what
    // follows a refusal).
    for (size_t i = 0; i < count; ++i) {
        if (prepareBefore[i] && PQresultStatus(preparations[i].get()) == PGRES_COMMAND_OK)
            m_prepared.insert(keys[i], names[i]);
    }
    for (size_t i = 0; i < count; ++i) {
        const ExecStatusType status = PQresultStatus(results[i].get());
        const bool preparedHere
            = !prepareBefore[i] || PQresultStatus(preparations[i].get()) == PGRES_COMMAND_OK;
        const bool settingTaken
            = !settingBefore[i] || PQresultStatus(settings[i].get()) == PGRES_COMMAND_OK;
        if (preparedHere && settingTaken
            && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK))
            continue;
        m_planMode = PlanMode::Unknown;
        const PGresult *refusal = !preparedHere ? preparations[i].get()
            : !settingTaken                     ? settings[i].get()
                                                : results[i].get();
        // What a second run mends is learnt as exec() learns it.
        const auto failedWith = [refusal](const char *state) {
            return PQresultStatus(refusal) == PGRES_FATAL_ERROR
                && qstrcmp(PQresultErrorField(refusal, PG_DIAG_SQLSTATE), state) == 0;
        };
        if (failedWith("42P18"))
            m_untyped.insert(calls[i].sql->text);
        if (failedWith("0A000") || failedWith("26000"))
            forgetPrepared(keys[i]);
        if (!inTransaction() || PQstatus(m_conn) != CONNECTION_OK)
            return {};
        raise(refusal, {}, calls[i].sql->text);
    }
    m_planMode = mode;
    for (const ServerResult &r : results)
        account(r.get());
    return results;
}

bool ServerSession::inTransaction() const
{
    if (m_transactionOpen)
        return true;
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

void ServerSession::ensureConnected()
{
    if (PQstatus(m_conn) == CONNECTION_OK)
        return;
    // A connect to a server that is away waits for its whole timeout. Where someone
    // listens for the loss (the main window, which probes), it is tried only once a
    // probe has said since the loss that the server answers; without one (the login, a
    // tool) the next statement tries it, as nobody else would.
    const bool probed = bool(afterLoss);
    if (m_transactionOpen || (probed && (!m_lossNoted || !(m_reach->load() & 1))))
        raiseLost(trimmed(PQerrorMessage(m_conn)));
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        noteLost();
        raiseLost(trimmed(PQerrorMessage(m_conn)));
    }
    m_lossNoted = false;
    PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
    // A new backend: what the catalog said still holds, the statement forms too, but
    // nothing is prepared on it yet.
    m_prepared.clear();
    m_dropPending = false;
    setUp();
    if (afterReconnect)
        afterReconnect();
}

std::function<bool()> ServerSession::probe() const
{
    // Its own copy of the address, no password: a ping needs no login.
    return [uri = m_uri, reach = m_reach] {
        quint64 before = reach->load();
        const ConnectOptions options(uri);
        const bool answers
            = PQpingParams(options.keywords.data(), options.values.data(), 1) == PQPING_OK;
        // Kept only when no loss came while it asked.
        reach->compare_exchange_strong(before, answers ? before | 1 : before & ~quint64(1));
        return answers;
    };
}

void ServerSession::noteLost() const
{
    // The next even number: one loss more, and not known to answer.
    quint64 reach = m_reach->load();
    while (!m_reach->compare_exchange_weak(reach, (reach | 1) + 1)) { }
    m_lossNoted = true;
    if (afterLoss)
        afterLoss();
}

void ServerSession::raiseLost(const QString &details) const
{
    if (!m_lossNoted && PQstatus(m_conn) != CONNECTION_OK)
        noteLost();
    throw StoreError(StoreError::Kind::ServerUnreachable, lostMessage(), details);
}

void ServerSession::raise(const PGresult *result, const QString &context,
                          const QByteArray &sql) const
{
    if (PQstatus(m_conn) == CONNECTION_BAD)
        raiseLost(trimmed(PQerrorMessage(m_conn)));
    QString message
        = result ? trimmed(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) : QString();
    if (message.isEmpty())
        message = result ? trimmed(PQresultErrorMessage(result)) : trimmed(PQerrorMessage(m_conn));
    // The book's rules are worded as on the file.
    QString words = refusalInFileWords(result);
    if (words.isEmpty() && result && !sql.isEmpty())
        words = notANumberInFileWords(sql, result);
    if (!words.isEmpty())
        message = words;
    if (!context.isEmpty())
        message = context + QStringLiteral("：") + message;
    const QByteArray state
        = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    if (state == "53100")
        throw StoreError::diskFull(message);
    // A value past the whole numbers the kept sums are counted in, or past the money
    // columns: the same words the pages give a sum beyond the range.
    if (state == "22003")
        throw MoneyOverflow();
    throw StoreError(StoreError::Kind::Statement, message);
}

ServerResult ServerSession::plain(const char *sql)
{
    ServerResult r(PQexec(m_conn, sql));
    pollNotices();
    const ExecStatusType status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        raise(r.get());
    return r;
}

void ServerSession::execScript(const QString &sql)
{
    ensureConnected();
    const QByteArray bytes = sql.toUtf8();
    if (changesTables(bytes))
        dropPrepared();
    if (bytes.contains("ROLLBACK") || bytes.contains("rollback"))
        rolledBack();
    // The transaction's start, when it waits for its first statement, goes in the
    // same message: a refusal after it spoils the transaction as any refusal does.
    if (std::exchange(m_beginPending, false))
        plain(QByteArray(beginScript() + "; " + bytes).constData());
    else
        plain(bytes.constData());
    if (isWriteCommand(sql))
        ++m_ownChanges;
}

void ServerSession::begin()
{
    ensureConnected();
    // Sent with the transaction's first statement: one round trip less.
    m_beginPending = true;
    m_transactionOpen = true;
}

void ServerSession::commit()
{
    m_transactionOpen = false;
    if (std::exchange(m_beginPending, false))
        return; // nothing was sent: nothing to commit
    if (PQstatus(m_conn) != CONNECTION_OK)
        raiseLost(trimmed(PQerrorMessage(m_conn)));
    if (PQtransactionStatus(m_conn) == PQTRANS_INERROR) {
        // The server has thrown the work away already; COMMIT would only say ROLLBACK.
        ServerResult r(PQexec(m_conn, "ROLLBACK"));
        rolledBack();
        throw StoreError(StoreError::Kind::Statement,
                         QStringLiteral("保存时有一步被服务器拒绝，这次的修改已全部撤销。"));
    }
    plain("COMMIT");
}

void ServerSession::rollback()
{
    m_transactionOpen = false;
    if (std::exchange(m_beginPending, false))
        return;
    if (PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
        rolledBack();
        plain("ROLLBACK");
    }
}

ServerResult ServerSession::send(const ServerSql &sql, const std::vector<QVariant> &values,
                                 bool textTypes)
{
    const BoundValues bound(values, textTypes);
    m_lastPrepared.clear();
    // Schema changes run once: not worth keeping prepared.
    if (isDefinition(sql.text)) {
        if (changesTables(sql.text))
            dropPrepared();
        sendPendingBegin();
        return ServerResult(PQexecParams(m_conn, sql.text.constData(), int(values.size()),
                                         bound.types.data(), bound.texts.data(),
                                         bound.lengths.data(), bound.formats.data(), 0));
    }
    const QByteArray key = bound.preparedKey(sql.text);
    m_lastPrepared = key;
    const auto found = m_prepared.constFind(key);
    if (found != m_prepared.cend())
        return runPrepared(sql, *found, bound.texts, bound.lengths, bound.formats, {});
    // Prepared in the same round trip as its first run.
    const QByteArray name = newPreparedName();
    return runPrepared(sql, name, bound.texts, bound.lengths, bound.formats,
                       Preparation {&key, &bound.types});
}

QByteArray ServerSession::newPreparedName()
{
    if (m_prepared.size() >= PreparedLimit)
        dropPrepared();
    if (m_dropPending && PQtransactionStatus(m_conn) != PQTRANS_INERROR) {
        ServerResult dropped(PQexec(m_conn, "DEALLOCATE ALL"));
        m_dropPending = PQresultStatus(dropped.get()) != PGRES_COMMAND_OK;
    }
    return "pelora_" + QByteArray::number(++m_preparedCount);
}

void ServerSession::dropPrepared()
{
    // The server's copies go with the next statement prepared (a failed transaction
    // refuses even that); their names are never used again meanwhile.
    m_prepared.clear();
    m_dropPending = true;
}

void ServerSession::forgetPrepared(const QByteArray &key)
{
    const QByteArray name = m_prepared.take(key);
    // A spoilt transaction refuses even this; the name is never used again anyway.
    if (!name.isEmpty() && PQstatus(m_conn) == CONNECTION_OK
        && PQtransactionStatus(m_conn) != PQTRANS_INERROR)
        ServerResult(PQexec(m_conn, QByteArray("DEALLOCATE " + name).constData()));
}

ServerResult ServerSession::exec(const ServerSql &sql, const std::vector<QVariant> &values)
{
    ensureConnected();
    // A write outside a transaction runs in one of its own: the write lock and the
    // statement in one round trip, committed by the server at the pipeline's end (a
    // statement that cannot go in a pipeline gets an explicit transaction instead).
    const bool own = sql.write && !inTransaction();
    m_lockPending = own;
    const auto ownEnds = qScopeGuard([&] {
        if (own)
            m_beginPending = m_lockPending = false;
    });
    // Takes back what a write of its own left open; the server took back an implicit
    // transaction itself, and a plan mode set in it with it.
    const auto rollbackOwn = [&] {
        m_beginPending = m_lockPending = false;
        if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            ServerResult(PQexec(m_conn, "ROLLBACK"));
        rolledBack();
    };
    // After a refusal that a second try mends: whether the statement may run again (in
    // a fresh transaction where it had one of its own). A caller's transaction is
    // spoilt by the refusal; the statement is right the next time.
    const auto mayRetry = [&] {
        if (own) {
            rollbackOwn();
            m_lockPending = true;
            return true;
        }
        return !inTransaction();
    };
    ServerResult r = send(sql, values, m_untyped.contains(sql.text));
    const auto failedWith = [&](const char *state) {
        return PQresultStatus(r.get()) == PGRES_FATAL_ERROR
            && qstrcmp(PQresultErrorField(r.get(), PG_DIAG_SQLSTATE), state) == 0;
    };
    // A value whose type nothing around it tells (select :x) is read as text.
    if (failedWith("42P18") && !m_untyped.contains(sql.text)) {
        m_untyped.insert(sql.text);
        if (mayRetry())
            r = send(sql, values, true);
    }
    // A prepared statement whose tables changed the types of its result, or that the
    // server no longer has: prepared afresh.
    if (!m_lastPrepared.isEmpty() && (failedWith("0A000") || failedWith("26000"))) {
        forgetPrepared(m_lastPrepared);
        if (mayRetry())
            r = send(sql, values, m_untyped.contains(sql.text));
    }
    pollNotices();
    const ExecStatusType status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        if (own && PQstatus(m_conn) == CONNECTION_OK)
            rollbackOwn();
        raise(r.get(), {}, sql.text);
    }
    account(r.get());
    if (own && PQtransactionStatus(m_conn) == PQTRANS_INTRANS)
        plain("COMMIT");
    return r;
}

void ServerSession::account(const PGresult *result)
{
    const char *status = PQcmdStatus(const_cast<PGresult *>(result));
    const bool changes = qstrncmp(status, "INSERT", 6) == 0 || qstrncmp(status, "UPDATE", 6) == 0
        || qstrncmp(status, "DELETE", 6) == 0 || qstrncmp(status, "MERGE", 5) == 0;
    if (changes)
        m_ownChanges += QByteArray(PQcmdTuples(const_cast<PGresult *>(result))).toLongLong();
    else if (qstrncmp(status, "CREATE", 6) == 0 || qstrncmp(status, "DROP", 4) == 0
             || qstrncmp(status, "ALTER", 5) == 0)
        ++m_ownChanges;
    if (qstrncmp(status, "INSERT", 6) == 0 && PQntuples(result) > 0 && PQnfields(result) > 0)
        m_lastInsertId = QByteArray(PQgetvalue(result, PQntuples(result) - 1, 0)).toLongLong();
}

std::vector<QVariant> ServerSession::valuesOf(const ServerSql &sql, const Params &params)
{
    std::vector<QVariant> values;
    values.reserve(size_t(sql.names.size()));
    if (!sql.names.isEmpty()) {
        QHash<QString, QVariant> byName;
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            QString name = it.key().toLower();
            if (name.startsWith(u':'))
                name.remove(0, 1);
            byName.insert(name, it.value());
        }
        for (const QString &name : sql.names) {
            const auto found = byName.constFind(name);
            if (found == byName.cend())
                throw StoreError(StoreError::Kind::Usage,
                                 QStringLiteral("参数 :%1 没有给出值").arg(name));
            values.push_back(*found);
        }
    }
    return values;
}

ServerResult ServerSession::run(const ServerSql &sql, const Params &params)
{
    return exec(sql, valuesOf(sql, params));
}

ServerResult ServerSession::runPositional(const ServerSql &sql, const QVector<QVariant> &values)
{
    return exec(sql, std::vector<QVariant>(values.begin(), values.end()));
}

void ServerSession::pollNotices()
{
    if (!m_conn)
        return;
    while (PGnotify *notice = PQnotifies(m_conn)) {
        // Our own writes come back too: the pages that made them know already.
        if (notice->be_pid != m_backend && qstrcmp(notice->relname, NoticeChannel) == 0) {
            ++m_otherChanges;
            const QString table = QString::fromUtf8(notice->extra);
            if (!m_changedTables.contains(table))
                m_changedTables << table;
        }
        PQfreemem(notice);
    }
}

void ServerSession::receive()
{
    if (PQstatus(m_conn) == CONNECTION_OK && !PQconsumeInput(m_conn)
        && PQstatus(m_conn) != CONNECTION_OK && !m_lossNoted)
        noteLost();
    pollNotices();
}

QStringList ServerSession::takeChangedTables()
{
    // The watcher learns of a lost server here, and a server that is back (as the probe
    // said) is reached again here (on a new socket) when no transaction went with it.
    ensureConnected();
    if (!PQconsumeInput(m_conn) && PQstatus(m_conn) != CONNECTION_OK)
        raiseLost(trimmed(PQerrorMessage(m_conn)));
    pollNotices();
    return std::exchange(m_changedTables, {});
}

// ---- the catalog ---------------------------------------------------------------------

void ServerSession::describe(const PGresult *result)
{
    QStringList wanted;
    QSet<Oid> seen;
    for (int c = 0; c < PQnfields(result); ++c) {
        const Oid table = PQftable(result, c);
        if (table != InvalidOid && !m_describedTables.contains(table) && !seen.contains(table)) {
            seen.insert(table);
            wanted << QString::number(table);
        }
    }
    if (wanted.isEmpty())
        return;
    ServerSql sql;
    sql.text = "SELECT a.attrelid, a.attnum, c.relname, a.attname, t.typname, t.typtype, "
               "coalesce(b.typname, t.typname) FROM pg_attribute a "
               "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_type t ON t.oid = a.atttypid "
               "LEFT JOIN pg_type b ON b.oid = t.typbasetype "
               "WHERE a.attrelid = ANY ($1::oid[]) AND a.attnum > 0 AND NOT a.attisdropped";
    sql.planOnce = true;
    const QString list = u'{' + wanted.join(u',') + u'}';
    ServerResult r = exec(sql, {list});
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        const quint64 key = (quint64(QByteArray(PQgetvalue(r.get(), row, 0)).toUInt()) << 16)
            | QByteArray(PQgetvalue(r.get(), row, 1)).toUInt();
        const QString type = QString::fromUtf8(PQgetvalue(r.get(), row, 4));
        const QString base = QString::fromUtf8(PQgetvalue(r.get(), row, 6));
        QString declared;
        if (type == u"jet_money")
            declared = QStringLiteral("MONEY");
        else if (type == u"jet_date")
            declared = QStringLiteral("DATE");
        else if (type == u"jet_memo")
            declared = QStringLiteral("MEMO");
        else if (base == u"int2" || base == u"int4" || base == u"int8")
            declared = QStringLiteral("INTEGER");
        else if (base == u"citext" || base == u"text" || base == u"varchar" || base == u"bpchar")
            declared = QStringLiteral("TEXT");
        else if (base == u"numeric")
            declared = QStringLiteral("NUMERIC");
        else if (base == u"float4" || base == u"float8")
            declared = QStringLiteral("REAL");
        else
            declared = base.toUpper();
        m_columns.insert_or_assign(key,
                                   ServerColumn {QString::fromUtf8(PQgetvalue(r.get(), row, 2)),
                                                 QString::fromUtf8(PQgetvalue(r.get(), row, 3)),
                                                 declared});
    }
    for (const Oid table : std::as_const(seen))
        m_describedTables.insert(table);
}

const ServerColumn *ServerSession::column(Oid table, int column)
{
    if (table == InvalidOid || column <= 0)
        return nullptr;
    const auto found = m_columns.find((quint64(table) << 16) | quint64(column));
    return found == m_columns.end() ? nullptr : &found->second;
}

bool ServerSession::hasIdColumn(const QString &table)
{
    const auto found = m_idColumns.constFind(table);
    if (found != m_idColumns.cend())
        return *found;
    ServerSql sql;
    sql.text = "SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass($1) "
               "AND attname = 'id' AND attnum > 0 AND NOT attisdropped";
    sql.planOnce = true;
    ServerResult r = exec(sql, {table});
    const bool has = PQntuples(r.get()) > 0;
    m_idColumns.insert(table, has);
    return has;
}

// ---- the connection's server side --------------------------------------------------

std::unique_ptr<Connection> Connection::openServer(const ServerAddress &address)
{
    auto session = std::make_unique<ServerSession>(address);
    const QString display = session->display();
    return std::unique_ptr<Connection>(new Connection(std::move(session), display));
}

void Connection::setReconnectListener(std::function<void()> listener)
{
    if (m_server)
        m_server->afterReconnect = std::move(listener);
}

void Connection::setLostListener(std::function<void()> listener)
{
    if (m_server)
        m_server->afterLoss = std::move(listener);
}

std::function<bool()> Connection::serverProbe() const
{
    return m_server ? m_server->probe() : std::function<bool()>();
}

int Connection::changeNoticeSocket() const
{
    return m_server ? PQsocket(m_server->handle()) : -1;
}

QStringList Connection::takeChangeNotices()
{
    return m_server ? m_server->takeChangedTables() : QStringList();
}

} // namespace store
