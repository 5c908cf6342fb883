/*
 * Keeps the rows of one statement in memory, lets views walk and edit them, and writes the edits
 * back to one table of the result. open() puts a PreparedStatement into a Pending record, and
 * openOn() takes the field list and either every row or, on a file book with a window set, the
 * first m_window rows. The rest of a windowed list is read by an idle timer through readMore(),
 * and any write through the connection since the statement started makes it read the whole list
 * again. Every edit first reads all rows. In Immediate mode each change is written at once. In
 * Batch mode the row states and m_deleted wait for updateBatch(), which writes them in one
 * transaction, or for cancelBatch(), which goes back to m_saved. Field reads one column at the
 * query's current row.
 */
#include "query.h"

#include "transaction.h"

#include "engine.h"
#include "store_error.h"

#include <QDateTime>
#include <string_view>
#include <unordered_map>

namespace store {
namespace {

// Exact names are tested first, then parts of the name, so "BIGINT" gives Integer, "VARCHAR(40)"
// gives Text and "REAL" or "DECIMAL" gives Number.
FieldKind kindOf(const QString &declared)
{
    if (declared.isEmpty())
        return FieldKind::Unknown;
    if (declared == u"MONEY")
        return FieldKind::Money;
    if (declared == u"DATE" || declared == u"DATETIME")
        return FieldKind::Date;
    if (declared.contains(u"INT"))
        return FieldKind::Integer;
    if (declared.contains(u"CHAR") || declared.contains(u"TEXT") || declared.contains(u"MEMO"))
        return FieldKind::Text;
    return FieldKind::Number;
}

// A name with a quote in it keeps it doubled inside the quotes: ab"c becomes "ab""c".
QString quoteName(const QString &name)
{
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

// Change test: a null matches only a null, two texts compare exactly and case-sensitively, and
// anything else uses QVariant equality.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() != b.isNull())
        return false;
    if (a.isNull())
        return true;
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return a == b;
}

// Key match for locate and lookups: a null never matches, not even another null, and when either
// side is text both compare as text ignoring case, so 5 matches "5" and "abc" matches "ABC".
bool equalKeys(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return false;
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
    return a == b;
}

// A value typed into a grid cell, made the type of its column: amounts and whole
// numbers typed as text become numbers, dates typed as text become ISO dates.
// Anything that does not convert is passed on as typed, and the store refuses it.
QVariant forColumn(FieldKind kind, const QVariant &value)
{
    // Only text is converted; a value that already has a type is taken as the column's.
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString().trimmed();
    switch (kind) {
    case FieldKind::Money:
        if (const auto money = Money::parse(text))
            return QVariant::fromValue(*money);
        break;
    // Plain numbers go through the same parser as amounts, so both accept the same decimal text.
    case FieldKind::Number:
        if (const auto money = Money::parse(text))
            return money->toDouble();
        break;
    case FieldKind::Integer: {
        bool ok = false;
        // "42" becomes 42, while "4.2" does not convert and is passed on as typed.
        const qint64 n = text.toLongLong(&ok);
        if (ok)
            return n;
        break;
    }
    case FieldKind::Date: {
        // Month and day may be written with one digit or two.
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-M-d"));
        if (date.isValid())
            return date;
        break;
    }
    default:
        break;
    }
    return value;
}

// Rows a windowed list reads in one slice of idle time (a few milliseconds).
constexpr int IdleSlice = 10000;

// Shown when a guarded update or delete on a server changes no row.
QString conflictMessage()
{
    return QStringLiteral("这条记录已被其他家庭成员修改或删除，请重新读取后再保存。");
}

// Shares the QString of every distinct text of one result column, up to a few
// hundred of them; a column of mostly different texts stops being cached.
class TextCache
{
public:
    // Once full, the cache is no longer searched and every text gets its own QString, even one
    // that was stored before.
    QVariant get(std::string_view raw)
    {
        if (m_full)
            return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        const auto found = m_texts.find(raw);
        if (found != m_texts.end())
            return found->second;
        QVariant text = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        // The 513th distinct text sets m_full and is not stored.
        if (m_texts.size() >= 512)
            m_full = true;
        else
            m_texts.emplace(std::string(raw), text);
        return text;
    }

private:
    // The transparent hash, together with std::equal_to<>, lets find() take a string_view without
    // building a std::string for each cell.
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
    };
    std::unordered_map<std::string, QVariant, Hash, std::equal_to<>> m_texts;
    bool m_full = false;
};

} // namespace

// ---- Field -------------------------------------------------------------------

const QString &Field::name() const
{
    // Reads the name from the query's field list each time, so it follows a reopened query.
    return m_query->fieldInfo(m_column).name;
}

QVariant Field::value() const
{
    // With no current row the value is an invalid QVariant, which the as... readers below turn
    // into empty results.
    const int row = m_query->currentRow();
    if (row < 0)
        return {};
    return m_query->value(row, m_column);
}

bool Field::isNull() const
{
    const QVariant v = value();
    // An invalid value counts as null as well.
    return !v.isValid() || v.isNull();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::Double:
        // Fifteen significant digits, so 0.1 shows as "0.1" and not as its long binary expansion.
        return QString::number(v.toDouble(), 'g', 15);
    default:
        if (v.userType() == qMetaTypeId<Money>())
            return v.value<Money>().toPlainString();
        return v.toString();
    }
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.userType() == qMetaTypeId<Money>())
        return v.value<Money>().toDouble();
    return v.toDouble();
}

qint64 Field::asInteger() const
{
    // Gives 0 for anything toLongLong cannot convert.
    return value().toLongLong();
}

Money Field::asMoney() const
{
    // A value that is not an amount gives an empty Money.
    return Money::fromVariant(value()).value_or(Money());
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // A text timestamp keeps its first ten characters, its date part; any other text gives an
    // invalid QDate.
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// ---- Query: statement ------------------------------------------------------------

Query::Query(Connection &connection, QObject *parent) : QObject(parent), m_connection(connection)
{
    // An interval of zero fires whenever the event loop is idle, so a windowed list fills in
    // slices between user events.
    m_idleReader.setInterval(0);
    connect(&m_idleReader, &QTimer::timeout, this, [this] {
        // An exception must not leave a slot, so it is reported as readFailed; readMore has
        // already closed the query before rethrowing.
        try {
            readMore(IdleSlice);
        } catch (const StoreError &e) {
            Q_EMIT readFailed(e.message());
        }
    });
}

Query::~Query()
{
    // Goes through dropPending, so a statement whose connection has closed is not destroyed.
    dropPending();
}

// Parameters set earlier stay in m_params, while the native flag is cleared.
void Query::setSql(const QString &statement)
{
    close();
    m_sql = statement;
    m_native.clear();
}

// The statement's parameters replace all earlier ones.
void Query::prepare(const Statement &statement)
{
    close();
    m_sql = statement.text;
    m_params = statement.params;
    m_native = statement.native;
}

void Query::open(const Statement &statement)
{
    prepare(statement);
    open();
}

void Query::setParameter(const QString &name, const QVariant &value)
{
    // A name that is already set is overwritten; the value is used at the next open().
    m_params.insert(name, value);
}

// A statement that still has rows to give, kept between slices of a windowed read.
struct Query::Pending
{
    std::unique_ptr<PreparedStatement> statement;
    // Names repeat from row to row (categories, members, accounts): each distinct
    // text of a column is made once and shared.
    std::vector<TextCache> texts;
    Connection::ChangeMark mark; // where the file stood when the statement started
    // Taken from the connection's lifeToken; it expires once the connection is gone.
    std::weak_ptr<const void> connectionAlive;
};

// Reads at most limit rows, or all of them when limit is negative. It returns true when it stopped
// at the limit, so more rows may follow, and false when the statement ran out. With a limit of 0
// it steps nothing and returns true.
bool Query::stepRows(Pending &pending, int columns, int limit, QVector<Row> &rows)
{
    PreparedStatement &st = *pending.statement;
    for (int n = 0; limit < 0 || n < limit; ++n) {
        if (!st.step())
            return false;
        Row row;
        row.values.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            const std::optional<std::string_view> raw = st.plainText(i);
            // Text cells come from plainText and are shared through the column's cache; other
            // cells are read as values.
            row.values.push_back(raw ? pending.texts[size_t(i)].get(*raw) : st.value(i));
        }
        // original is the baseline that writeUpdate compares against and that a refused write
        // falls back to.
        row.original = row.values;
        rows.push_back(std::move(row));
    }
    return true;
}

void Query::open()
{
    // Part of a list goes before it is read again: should this opening fail, no
    // half-read list is left to pass for the whole one.
    if (m_pending)
        close();
    // A server book sends its whole result at once: there is nothing to save by waiting.
    const bool windowed = m_window > 0 && m_connection.engine() == Connection::Engine::File;
    auto pending = std::make_unique<Pending>();
    if (windowed)
        pending->mark = m_connection.changeMark();
    pending->statement
        = std::make_unique<PreparedStatement>(m_connection, Statement {m_sql, m_params, m_native});
    openOn(std::move(pending), windowed);
}

// On a file book each query simply opens in turn. On a server every statement is sent together
// through runTogether, and no result is windowed.
void Query::openTogether(const std::vector<std::pair<Query *, Statement>> &queries)
{
    if (queries.empty())
        return;
    Connection &connection = queries.front().first->m_connection;
    if (connection.engine() == Connection::Engine::File) {
        for (const auto &[query, statement] : queries)
            query->open(statement);
        return;
    }
    std::vector<Statement> statements;
    for (const auto &[query, statement] : queries) {
        // All the queries must share one connection, since they run as one batch on it.
        Q_ASSERT(&query->m_connection == &connection);
        query->prepare(statement);
        if (query->m_pending)
            query->close();
        statements.push_back({query->m_sql, query->m_params, query->m_native});
    }
    std::vector<std::unique_ptr<PreparedStatement>> run
        = PreparedStatement::runTogether(connection, statements);
    for (size_t i = 0; i < queries.size(); ++i) {
        auto pending = std::make_unique<Pending>();
        pending->statement = std::move(run[i]);
        queries[i].first->openOn(std::move(pending), false);
    }
}

void Query::openOn(std::unique_ptr<Pending> pending, bool windowed)
{
    // The field list and the rows are built before any member changes, so a throw from stepRows
    // leaves the query as it was.
    const PreparedStatement &st = *pending->statement;
    const int columns = st.columnCount();
    QVector<FieldInfo> fields;
    fields.reserve(columns + m_extras.size());
    for (int i = 0; i < columns; ++i) {
        fields.push_back(
            {st.columnName(i), st.baseTable(i), st.baseColumn(i), kindOf(st.declaredType(i))});
    }
    pending->texts.resize(static_cast<size_t>(columns));
    QVector<Row> rows;
    const bool more = stepRows(*pending, columns, windowed ? m_window : -1, rows);
    // Calculated and lookup fields keep their place after the columns of the statement.
    for (int e = 0; e < m_extras.size(); ++e)
        fields.push_back(m_fields.value(m_physicalCount + e));
    Q_EMIT aboutToReset();
    m_physicalCount = columns;
    m_fields = std::move(fields);
    m_open = true;
    // A finished statement is not kept: the Pending is destroyed when this function returns.
    if (more) {
        pending->connectionAlive = m_connection.lifeToken();
        m_pending = std::move(pending);
    }
    // aboutToReset has already been sent above, so resetRows is told not to send it again.
    resetRows(std::move(rows), false);
    if (m_pending)
        m_idleReader.start();
}

int Query::recordCount() const
{
    // The rest is read first, so the count is exact.
    if (m_pending)
        const_cast<Query *>(this)->fetchAll();
    return int(m_rows.size());
}

void Query::fetchMore(int rows)
{
    // At least one row is read, even for a count of zero or less.
    readMore(std::max(rows, 1));
}

void Query::fetchAll()
{
    // A loop, because readMore may read the list again and leave a new Pending in place.
    while (m_pending)
        readMore(-1);
}

void Query::ensureRow(int row)
{
    // With 10 rows held, asking for row 25 reads 16 more rows.
    while (m_pending && row >= m_rows.size())
        readMore(row + 1 - int(m_rows.size()));
}

void Query::readMore(int count)
{
    if (!m_pending)
        return;
    QVector<Row> rows;
    bool more = false;
    try {
        // A write since the statement started (through this connection: no other
        // program commits while it reads) may show in the rows still to come.
        if (m_connection.changeMark() != m_pending->mark) {
            // Reading again replaces the whole list, so nothing is appended here.
            readWholeAgain();
            return;
        }
        more = stepRows(*m_pending, m_physicalCount, count, rows);
    } catch (...) {
        // No part of a list may pass for the whole of it.
        close();
        throw;
    }
    if (!more)
        dropPending();
    if (rows.isEmpty())
        return;
    const int first = int(m_rows.size());
    const int last = first + int(rows.size()) - 1;
    Q_EMIT rowsAboutToBeInserted(first, last);
    // Every edit reads the rest first, so the rows held are still those of the file.
    m_saved.append(rows);
    m_rows.append(std::move(rows));
    Q_EMIT rowsInserted(first, last);
}

void Query::readWholeAgain()
{
    const int current = m_current;
    dropPending();
    // A window of 0 makes open() read every row in one go; the old window comes back afterwards,
    // on failure as well.
    const int window = std::exchange(m_window, 0);
    try {
        open();
    } catch (...) {
        m_window = window;
        throw;
    }
    m_window = window;
    // moveTo clamps, so a list that is now shorter puts the cursor on its last row; row 0 is
    // already current after the reset.
    if (current > 0)
        moveTo(current, false);
}

void Query::dropPending()
{
    m_idleReader.stop();
    // The Pending is destroyed when this function returns, which finishes its statement.
    std::unique_ptr<Pending> pending = std::move(m_pending);
    // A connection that closed took its statements with it: nothing of it is touched.
    if (pending && pending->connectionAlive.expired())
        static_cast<void>(pending->statement.release());
}

void Query::close()
{
    dropPending();
    // An already closed, empty query sends no reset signals.
    if (!m_open && m_rows.isEmpty())
        return;
    m_open = false;
    resetRows({});
}

int Query::execSql()
{
    close();
    // Any open list is closed first, then the statement runs with the current parameters and the
    // connection's result is returned.
    return m_connection.exec(Statement {m_sql, m_params, m_native});
}

void Query::resetRows(QVector<Row> rows, bool announce)
{
    if (announce)
        Q_EMIT aboutToReset();
    m_rows = std::move(rows);
    // m_saved is the baseline that cancelBatch goes back to, and m_deleted is emptied with it.
    m_saved = m_rows;
    m_deleted.clear();
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    Q_EMIT resetDone();
    Q_EMIT afterScroll();
}

// ---- Query: navigation ------------------------------------------------------------

void Query::moveTo(int row, bool forceSignal)
{
    // An empty list leaves the cursor at -1, with both ends reached.
    if (m_rows.isEmpty()) {
        m_current = -1;
        m_bof = m_eof = true;
        return;
    }
    // Out-of-range rows are clamped: asking for row 99 of 5 rows gives row 4.
    row = std::clamp(row, 0, int(m_rows.size()) - 1);
    const bool moved = row != m_current;
    // In Immediate mode, leaving a newly appended row writes it first. If that write throws, the
    // cursor stays where it was.
    if (moved && m_mode == UpdateMode::Immediate && m_current >= 0
        && m_rows[m_current].state == Row::State::Inserted)
        post();
    m_current = row;
    m_bof = m_eof = false;
    // forceSignal sends afterScroll even when the row number has not changed.
    if (moved || forceSignal)
        Q_EMIT afterScroll();
}

void Query::setCurrentRow(int row)
{
    // Reads the list as far as the wanted row before moving.
    ensureRow(row);
    moveTo(row, false);
}

void Query::first()
{
    moveTo(0, false);
    // moveTo clears both flags, so the start flag is set again after it.
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

void Query::last()
{
    // The whole list is read, so that "last" really is the last row.
    fetchAll();
    moveTo(int(m_rows.size()) - 1, false);
    m_eof = m_rows.isEmpty();
}

void Query::next()
{
    ensureRow(m_current + 1);
    // At the last row the cursor stays where it is and only the end flag is set.
    if (m_current + 1 >= m_rows.size()) {
        m_eof = true;
        return;
    }
    moveTo(m_current + 1, false);
}

void Query::prior()
{
    // At the first row, or with no row, only the start flag is set.
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    moveTo(m_current - 1, false);
}

bool Query::locate(const QString &fieldName, const QVariant &wanted)
{
    // An unknown field finds nothing, without an error.
    const int column = fieldIndex(fieldName);
    if (column < 0)
        return false;
    // The whole list is read, and the cursor goes to the first row whose value matches under
    // equalKeys; a null that is wanted is never found.
    fetchAll();
    for (int r = 0; r < m_rows.size(); ++r) {
        if (equalKeys(value(r, column), wanted)) {
            moveTo(r, false);
            return true;
        }
    }
    return false;
}

// ---- Query: fields ----------------------------------------------------------------

int Query::fieldIndex(const QString &name) const
{
    // Matched ignoring case, calculated and lookup fields included; the first match wins.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Field Query::field(int column) const
{
    // The message counts fields from 1.
    if (column < 0 || column >= m_fields.size())
        throw StoreError(StoreError::Kind::Usage,
                         QStringLiteral("查询中没有第 %1 个字段").arg(column + 1));
    return Field(*this, column);
}

Field Query::fieldByName(const QString &name) const
{
    const int column = fieldIndex(name);
    if (column < 0)
        throw StoreError(StoreError::Kind::Usage, QStringLiteral("查询中没有字段 %1").arg(name));
    return Field(*this, column);
}

QVariant Query::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return {};
    // Columns of the statement come straight from the row; later columns are calculated or looked
    // up on each read.
    if (column < m_physicalCount)
        return m_rows[row].values.value(column);
    const Extra &extra = m_extras[column - m_physicalCount];
    if (extra.calculation)
        return extra.calculation(*this, row);
    if (extra.lookup && extra.lookup->source) {
        const Lookup &lk = *extra.lookup;
        // A lookup field keeps the name of its key field in baseColumn. A key field that does not
        // exist gives index -1, which value() answers with null, so nothing is found.
        const int keyColumn = fieldIndex(m_fields[column].baseColumn);
        const QVariant key = value(row, keyColumn);
        const Query &src = *lk.source;
        const int sk = src.fieldIndex(lk.sourceKey), sr = src.fieldIndex(lk.sourceResult);
        if (sk < 0 || sr < 0 || key.isNull())
            return {};
        // A linear search that reads the whole source list through recordCount; the first match
        // wins, and no match gives null.
        for (int r = 0; r < src.recordCount(); ++r) {
            if (equalKeys(src.value(r, sk), key))
                return src.value(r, sr);
        }
    }
    return {};
}

void Query::addCalculatedField(const QString &name, Calculation calculation)
{
    // A field added to an open query changes its columns: views are told.
    if (m_open)
        Q_EMIT aboutToReset();
    // Added after the last field, so its position lines up with its entry in m_extras and stays
    // after the statement's columns when the query is reopened.
    m_fields.insert(m_physicalCount + m_extras.size(), {name, {}, {}, FieldKind::Calculated});
    m_extras.push_back({std::move(calculation), std::nullopt});
    if (m_open)
        Q_EMIT resetDone();
}

void Query::addLookupField(const QString &name, const QString &keyOf, const Query *source,
                           const QString &sourceKey, const QString &sourceResult)
{
    // baseColumn of a lookup field names its key field in this query.
    if (m_open)
        Q_EMIT aboutToReset();
    // baseColumn holds keyOf, which is how value() and setValue find the key field.
    m_fields.insert(m_physicalCount + m_extras.size(), {name, {}, keyOf, FieldKind::Lookup});
    m_extras.push_back({{}, Lookup {source, sourceKey, sourceResult}});
    if (m_open)
        Q_EMIT resetDone();
}

// ---- Query: editing ---------------------------------------------------------------

void Query::setValue(int row, int column, const QVariant &newValue)
{
    // Edits and writes work on the whole list; no statement steps while one writes.
    fetchAll();
    // Checked only after every row has been read, so a row that is not held yet is still accepted.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        throw StoreError(StoreError::Kind::Usage, QStringLiteral("没有这一行或这一列"));
    if (column >= m_physicalCount) {
        const Extra &extra = m_extras[column - m_physicalCount];
        if (!extra.lookup || !extra.lookup->source)
            throw StoreError(
                StoreError::Kind::Usage,
                QStringLiteral("字段 %1 是计算出来的，不能修改").arg(m_fields[column].name));
        const Query &src = *extra.lookup->source;
        const int sk = src.fieldIndex(extra.lookup->sourceKey);
        const int sr = src.fieldIndex(extra.lookup->sourceResult);
        QVariant key;
        // Editing a lookup field searches the source for the row whose result matches the new
        // text, ignoring case, and stores that row's key in the key field. A null or unmatched
        // text stores a null key.
        for (int r = 0; r < src.recordCount() && !newValue.isNull(); ++r) {
            if (equalKeys(src.value(r, sr), newValue)) {
                key = src.value(r, sk);
                break;
            }
        }
        // A key field that is not in the query gives index -1, and this call then throws.
        setValue(row, fieldIndex(m_fields[column].baseColumn), key);
        Q_EMIT valueChanged(row, column);
        return;
    }
    Row &r = m_rows[row];
    // An equal value of another type still counts as a change: "5" written over 5 is stored.
    if (sameValue(r.values[column], newValue) && r.values[column].typeId() == newValue.typeId())
        return;
    r.values[column] = newValue;
    // An appended row stays Inserted, so it is written as an insert.
    if (r.state == Row::State::Unchanged)
        r.state = Row::State::Modified;
    Q_EMIT valueChanged(row, column);
    // Calculated and lookup fields may depend on any column, so every one of them is signalled.
    for (int e = 0; e < m_extras.size(); ++e)
        Q_EMIT valueChanged(row, m_physicalCount + e);
    if (m_mode == UpdateMode::Immediate && r.state == Row::State::Modified) {
        try {
            writeUpdate(writableTable(), r);
        } catch (...) {
            // Refused: the row shows again what the file holds.
            r.values = r.original;
            r.state = Row::State::Unchanged;
            Q_EMIT valueChanged(row, column);
            throw;
        }
        applyWrittenRow(r);
    }
}

void Query::setFieldValue(const QString &fieldName, const QVariant &newValue)
{
    if (m_current < 0)
        throw StoreError(StoreError::Kind::Usage, QStringLiteral("没有当前记录"));
    setValue(m_current, fieldByName(fieldName).index(), newValue);
}

int Query::append()
{
    if (!m_open)
        throw StoreError(StoreError::Kind::Usage, QStringLiteral("查询没有打开"));
    // The whole list is read first, so the new row really is the last one.
    fetchAll();
    if (m_mode == UpdateMode::Immediate && m_current >= 0
        && m_rows[m_current].state == Row::State::Inserted)
        post();
    const int index = int(m_rows.size());
    Row row;
    // Every column starts null, and writeInsert leaves null columns to the table's defaults.
    row.values.resize(m_physicalCount);
    row.state = Row::State::Inserted;
    Q_EMIT rowsAboutToBeInserted(index, index);
    m_rows.push_back(row);
    Q_EMIT rowsInserted(index, index);
    moveTo(index, true);
    return index;
}

void Query::post()
{
    // In Batch mode appended rows wait for updateBatch.
    if (m_mode != UpdateMode::Immediate)
        return;
    fetchAll();
    // Every appended row is written, not only the current one. If one insert throws, the rows
    // written before it are already marked as saved.
    for (int i = 0; i < m_rows.size(); ++i) {
        Row &r = m_rows[i];
        if (r.state != Row::State::Inserted)
            continue;
        writeInsert(writableTable(), r);
        applyWrittenRow(r);
    }
}

void Query::deleteRow(int row)
{
    fetchAll();
    if (row < 0 || row >= m_rows.size())
        throw StoreError(StoreError::Kind::Usage, QStringLiteral("没有可以删除的记录"));
    const Row removed = m_rows[row];
    // In Immediate mode the delete is written before the row leaves the list, so a refused delete
    // leaves the row in place.
    if (m_mode == UpdateMode::Immediate && removed.state != Row::State::Inserted)
        writeDelete(writableTable(), removed);
    Q_EMIT rowsAboutToBeRemoved(row, row);
    m_rows.removeAt(row);
    Q_EMIT rowsRemoved(row, row);
    // A row that was never written needs no delete and is simply dropped.
    if (m_mode == UpdateMode::Batch && removed.state != Row::State::Inserted)
        m_deleted.push_back(removed);
    // Deleting row 4 of 5 puts the cursor on row 3; deleting the only row gives -1, which moveTo
    // treats as an empty list.
    const int target = std::min(row, int(m_rows.size()) - 1);
    m_current = -2; // force the notification: the row under the cursor is another one
    moveTo(target, true);
}

bool Query::hasPendingChanges() const
{
    if (!m_deleted.isEmpty())
        return true;
    for (const Row &r : m_rows) {
        if (r.state != Row::State::Unchanged)
            return true;
    }
    return false;
}

bool Query::isRowModified(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row].state != Row::State::Unchanged;
}

void Query::applyWrittenRow(Row &row)
{
    row.state = Row::State::Unchanged;
    // The written values become the baseline for the next update and its server check.
    row.original = row.values;
}

void Query::updateBatch()
{
    fetchAll();
    if (!hasPendingChanges())
        return;
    const QString table = writableTable();
    Transaction transaction(m_connection);

    // What appended rows were given (their ids, a server's defaults) is kept aside
    // until everything is written.
    QVector<QPair<int, QVector<QVariant>>> appended;
    // The order is deletes, then updates, then inserts, all inside one transaction.
    const int key = keyColumn(table);
    for (const Row &r : std::as_const(m_deleted))
        writeDelete(table, r);
    for (const Row &r : std::as_const(m_rows)) {
        if (r.state == Row::State::Modified)
            writeUpdate(table, r);
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].state != Row::State::Inserted)
            continue;
        // Inserts are written on copies, so a failure before commit leaves m_rows and their states
        // as they were and the batch can be sent again.
        Row copy = m_rows[i];
        writeInsert(table, copy);
        appended.push_back({i, copy.values});
    }
    transaction.commit();
    for (const auto &[row, values] : appended) {
        for (int column = 0; column < values.size(); ++column) {
            // The key column is always copied in and signalled; other columns only where the
            // insert changed them, such as defaults read back from a server.
            if (column == key || !sameValue(m_rows[row].values[column], values[column])) {
                m_rows[row].values[column] = values[column];
                Q_EMIT valueChanged(row, column);
            }
        }
    }
    for (Row &r : m_rows)
        applyWrittenRow(r);
    m_deleted.clear();
    // After a save, the saved rows are the new baseline for cancelBatch.
    m_saved = m_rows;
}

void Query::cancelBatch()
{
    if (!hasPendingChanges())
        return;
    const int current = m_current;
    // Goes back to the rows as last read or saved, and puts the cursor back on its row number,
    // clamped.
    resetRows(m_saved);
    if (current > 0)
        moveTo(current, false);
}

// ---- Query: writing rows back ----------------------------------------------------

QString Query::writableTable() const
{
    // The table of an id column wins. Without one, the first column that has a base table decides,
    // and with none the result cannot be saved.
    for (int i = 0; i < m_physicalCount; ++i) {
        if (m_fields[i].baseColumn.compare(u"id", Qt::CaseInsensitive) == 0
            && !m_fields[i].baseTable.isEmpty())
            return m_fields[i].baseTable;
    }
    for (int i = 0; i < m_physicalCount; ++i) {
        if (!m_fields[i].baseTable.isEmpty())
            return m_fields[i].baseTable;
    }
    throw StoreError(StoreError::Kind::Usage, QStringLiteral("这个查询的结果不能保存回表中"));
}

int Query::keyColumn(const QString &table) const
{
    // -1 when no id column of this table is in the result.
    for (int i = 0; i < m_physicalCount; ++i) {
        if (m_fields[i].baseColumn.compare(u"id", Qt::CaseInsensitive) == 0
            && m_fields[i].baseTable.compare(table, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void Query::writeInsert(const QString &table, Row &row)
{
    const int key = keyColumn(table);
    QStringList names;
    QVector<QVariant> values;
    QVector<int> defaulted;
    for (int i = 0; i < m_physicalCount; ++i) {
        const FieldInfo &f = m_fields[i];
        // The key and the columns of other tables in a join are left out.
        if (i == key || f.baseTable.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        if (row.values[i].isNull()) {
            defaulted << i; // the column's default applies
            continue;
        }
        names << quoteName(f.baseColumn);
        values << forColumn(f.kind, row.values[i]);
    }
    QString sql = QStringLiteral("INSERT INTO ") + quoteName(table);
    if (names.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        // Three columns give "?,?,?," with its last comma removed: "?,?,?".
        sql += QStringLiteral(" (") + names.join(u',') + QStringLiteral(") VALUES (")
            + QStringLiteral("?,").repeated(names.size()).chopped(1) + u')';
    }
    const bool server = m_connection.engine() == Connection::Engine::Server;
    // On a server the statement asks for the new id back when the result has a key column.
    m_connection.execPositional(key >= 0 && server ? sql + QStringLiteral(" RETURNING id") : sql,
                                values);
    if (key >= 0)
        row.values[key] = m_connection.lastInsertId();
    // On a family server a later save of the row is checked against what the row holds:
    // it takes what the defaults put in the columns left empty.
    if (server && key >= 0 && !defaulted.isEmpty())
        readDefaults(table, row, defaulted);
}

// Reads the defaulted columns of the new row by its id. If the row is not found, they stay null.
void Query::readDefaults(const QString &table, Row &row, const QVector<int> &columns)
{
    QStringList names;
    for (const int i : columns)
        names << m_fields[i].baseColumn;
    PreparedStatement stored(m_connection,
                             QStringLiteral("select %1 from %2 where id=:id")
                                 .arg(names.join(QStringLiteral(", ")), table),
                             {{QStringLiteral("id"), row.values[keyColumn(table)]}});
    if (!stored.step())
        return;
    for (int j = 0; j < columns.size(); ++j)
        row.values[columns[j]] = stored.value(j);
}

// Only changed columns of this table are set, and the row is found by the id it was read with, so
// a changed key is written to the row that held the old one.
void Query::writeUpdate(const QString &table, const Row &row)
{
    const int key = keyColumn(table);
    if (key < 0)
        throw StoreError(StoreError::Kind::Usage, QStringLiteral("结果中没有编号列，不能保存修改"));
    QStringList sets;
    QVector<QVariant> values;
    for (int i = 0; i < m_physicalCount; ++i) {
        const FieldInfo &f = m_fields[i];
        if (i == key || f.baseTable.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        if (sameValue(row.values[i], row.original.value(i)))
            continue;
        sets << quoteName(f.baseColumn) + QStringLiteral("=?");
        values << forColumn(f.kind, row.values[i]);
    }
    // A row whose columns all match their baseline writes nothing.
    if (sets.isEmpty())
        return;
    values << row.original.value(key);
    QString sql = QStringLiteral("UPDATE ") + quoteName(table) + QStringLiteral(" SET ")
        + sets.join(u',') + QStringLiteral(" WHERE id=?");
    // On a family server another member may have saved the row since it was read: it
    // is written only while it still holds what this query read.
    if (m_connection.engine() == Connection::Engine::Server) {
        // Each changed column must still hold its old value; IS NOT DISTINCT FROM lets a null
        // match a null. For an amount changed from 10 to 12 the statement ends with WHERE id=? AND
        // "amount" IS NOT DISTINCT FROM ?, with values 12, the id and 10.
        for (int i = 0; i < m_physicalCount; ++i) {
            const FieldInfo &f = m_fields[i];
            if (i == key || f.baseTable.compare(table, Qt::CaseInsensitive) != 0
                || sameValue(row.values[i], row.original.value(i)))
                continue;
            sql += QStringLiteral(" AND ") + quoteName(f.baseColumn)
                + QStringLiteral(" IS NOT DISTINCT FROM ?");
            values << row.original.value(i);
        }
        // No row changed means another member saved or deleted it first.
        if (m_connection.execPositional(sql, values) == 0) {
            m_connection.noteConflict();
            throw StoreError(StoreError::Kind::Conflict, conflictMessage());
        }
        return;
    }
    m_connection.execPositional(sql, values);
}

void Query::writeDelete(const QString &table, const Row &row)
{
    const int key = keyColumn(table);
    if (key < 0)
        throw StoreError(StoreError::Kind::Usage, QStringLiteral("结果中没有编号列，不能删除"));
    QString sql = QStringLiteral("DELETE FROM ") + quoteName(table) + QStringLiteral(" WHERE id=?");
    QVector<QVariant> values {row.original.value(key)};
    // On a family server the row goes only while it still holds what this query read.
    if (m_connection.engine() == Connection::Engine::Server) {
        // Unlike an update, every column of this table is checked against what was read, not only
        // changed ones.
        for (int i = 0; i < m_physicalCount; ++i) {
            const FieldInfo &f = m_fields[i];
            if (i == key || f.baseTable.compare(table, Qt::CaseInsensitive) != 0)
                continue;
            sql += QStringLiteral(" AND ") + quoteName(f.baseColumn)
                + QStringLiteral(" IS NOT DISTINCT FROM ?");
            values << row.original.value(i);
        }
        if (m_connection.execPositional(sql, values) == 0) {
            m_connection.noteConflict();
            throw StoreError(StoreError::Kind::Conflict, conflictMessage());
        }
        return;
    }
    m_connection.execPositional(sql, values);
}

} // namespace store
