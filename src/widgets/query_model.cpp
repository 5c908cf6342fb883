/*
 * Presents a store::Query as a Qt table model, with per-column display settings keyed by
 * lower-cased field name. The constructor pairs each of the query's about-to signals with the
 * matching begin call and each done signal with the end call. m_changing is true between the two,
 * and fetchMore waits while it is set. Footer sums live in m_sums, which is updated row by row on
 * inserts, removals and value changes and rebuilt whenever it is invalid. A user's edit reaches
 * the query through setData, which turns the edit text into a field value with toFieldValue and
 * reports text it cannot use through the message service.
 */
#include "query_model.h"

#include "formats.h"
#include "guard.h"

using store::FieldKind;
using store::Money;

namespace widgets {
namespace {

// An empty string does not count as empty here; only invalid or null values do.
bool isEmptyValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Only values that already have a numeric or Money type count; a string of digits does not.
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return v.userType() == qMetaTypeId<Money>();
    }
}

} // namespace

QueryModel::QueryModel(store::Query &query, MessageService &messages, QObject *parent)
    : QAbstractTableModel(parent), m_query(&query), m_messages(&messages)
{
    // A query that goes is no longer asked anything: from here on the model is empty.
    connect(&query, &QObject::destroyed, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // Totals set through setFooterTotal belong to the rows being replaced, so the reset drops
    // them.
    connect(&query, &store::Query::aboutToReset, this, [this] {
        m_changing = true;
        beginResetModel();
        m_givenTotals.clear();
    });
    connect(&query, &store::Query::readFailed, this,
            [this](const QString &message) { m_messages->generalError(message); });
    // Sums are only marked stale here; footerSum recomputes them when it is next asked.
    connect(&query, &store::Query::resetDone, this, [this] {
        endResetModel();
        m_changing = false;
        invalidateFooter();
    });
    connect(&query, &store::Query::rowsAboutToBeInserted, this, [this](int first, int last) {
        m_changing = true;
        beginInsertRows({}, first, last);
    });
    connect(&query, &store::Query::rowsInserted, this, [this](int first, int last) {
        endInsertRows();
        m_changing = false;
        // New rows are added to the running sums one at a time, read through valueAt, so no full
        // pass is needed.
        m_sums.inserted(first, last, [this](int r, int c) { return valueAt(r, c); });
        Q_EMIT footerChanged();
    });
    connect(&query, &store::Query::rowsAboutToBeRemoved, this, [this](int first, int last) {
        m_changing = true;
        beginRemoveRows({}, first, last);
    });
    connect(&query, &store::Query::rowsRemoved, this, [this](int first, int last) {
        endRemoveRows();
        m_changing = false;
        // Removed rows leave the running sums without a full pass.
        m_sums.removed(first, last);
        Q_EMIT footerChanged();
    });
    connect(&query, &store::Query::valueChanged, this, [this](int row, int column) {
        const QModelIndex changed = index(row, column);
        Q_EMIT dataChanged(changed, changed);
        // Only the changed cell is reported, and the sums adjust for that cell's new value.
        m_sums.changed(row, column, valueAt(row, column));
        Q_EMIT footerChanged();
    });
}

// Rows are bounded by loadedCount, not recordCount, so rows the query has not read yet are not
// cells. An index from another model is rejected too.
bool QueryModel::isCell(const QModelIndex &index) const
{
    return m_query && index.isValid() && index.model() == this
        && index.row() < m_query->loadedCount() && index.column() < m_query->fieldCount();
}

// operator[] creates a default entry for a field not seen before. Lower-casing makes "Amount" and
// "amount" the same column.
ColumnSettings &QueryModel::settings(const QString &field)
{
    return m_settings[field.toLower()];
}

// Never inserts anything. Columns out of range or without settings share one static default.
const ColumnSettings &QueryModel::settings(int column) const
{
    static const ColumnSettings defaults;
    if (!m_query || column < 0 || column >= m_query->fieldCount())
        return defaults;
    const auto found = m_settings.constFind(m_query->fieldInfo(column).name.toLower());
    return found == m_settings.cend() ? defaults : *found;
}

void QueryModel::addLookupField(const QString &name, const QString &keyField,
                                const store::Query *source, const QString &sourceKey,
                                const QString &sourceResult)
{
    // The query announces the new column as a reload.
    m_query->addLookupField(name, keyField, source, sourceKey, sourceResult);
    // Recording the source and list field lets flags make the column editable and lets
    // toFieldValue match typed names against it.
    ColumnSettings &s = settings(name);
    s.lookupSource = source;
    s.lookupListField = sourceResult;
    invalidateFooter();
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_query ? 0 : m_query->loadedCount();
}

bool QueryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_query && m_query->canFetchMore();
}

// While m_changing is set, the query is between a begin and an end call. Starting an insert then
// would nest two changes, so the read is posted to the event loop and tried again. At least one
// row is read even when readWindow is 0.
void QueryModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    if (m_changing) {
        QMetaObject::invokeMethod(
            this, [this] { fetchMore({}); }, Qt::QueuedConnection);
        return;
    }
    runGuarded(*m_messages, [&] { m_query->fetchMore(std::max(m_query->readWindow(), 1)); });
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_query ? 0 : m_query->fieldCount();
}

// Auto chooses a format from the kind and type. Money becomes Currency, QDate and QDateTime become
// DateTime, other numeric types become General, and anything else becomes Text.
QString QueryModel::format(const QVariant &value, DisplayFormat fmt, FieldKind kind) const
{
    if (isEmptyValue(value))
        return {};
    if (fmt == DisplayFormat::Auto) {
        if (kind == FieldKind::Money)
            fmt = DisplayFormat::Currency;
        else if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
            fmt = DisplayFormat::DateTime;
        else if (isNumeric(value))
            fmt = DisplayFormat::General;
        else
            fmt = DisplayFormat::Text;
    }
    switch (fmt) {
    case DisplayFormat::Money:
        return formats::money(value);
    case DisplayFormat::Currency:
        return formats::currency(value);
    case DisplayFormat::General:
        return formats::general(value);
    case DisplayFormat::Date:
        if (value.typeId() == QMetaType::QDateTime)
            return formats::date(value.toDateTime().date());
        if (value.typeId() == QMetaType::QDate)
            return formats::date(value.toDate());
        // A non-date value under Date keeps its first ten characters, the length of yyyy-MM-dd.
        return value.toString().left(10);
    case DisplayFormat::DateTime:
        if (value.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = value.toDateTime();
            // A date-time at midnight shows as a date alone; any other time shows with the time.
            return dt.time() == QTime(0, 0) ? formats::date(dt.date()) : formats::dateTime(dt);
        }
        // A QDate under DateTime, which Auto chooses for dates, goes through formats::general.
        return formats::general(value);
    case DisplayFormat::Text:
    case DisplayFormat::Auto:
        break;
    }
    return value.toString();
}

QString QueryModel::displayText(int row, int column) const
{
    const ColumnSettings &s = settings(column);
    // A row-number column ignores the stored value and shows the 1-based position, so row 0 shows
    // "1".
    if (s.rowNumbers)
        return QString::number(row + 1);
    return format(m_query->value(row, column), s.format, m_query->fieldInfo(column).kind);
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!isCell(index))
        return {};
    const int row = index.row(), column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row, column);
    case Qt::EditRole: {
        const QVariant v = m_query->value(row, column);
        const FieldKind kind = m_query->fieldInfo(column).kind;
        // An empty Date field gives an invalid QDate so that a date editor opens; any other empty
        // field gives an empty string.
        if (isEmptyValue(v))
            return kind == FieldKind::Date ? QVariant(QDate()) : QVariant(QString());
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            return v.toDate();
        if (kind == FieldKind::Money)
            return formats::general(Money::fromVariant(v).value_or(Money()));
        return formats::general(v);
    }
    case Qt::TextAlignmentRole: {
        const ColumnSettings &s = settings(column);
        if (s.rowNumbers)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        const FieldKind kind = m_query->fieldInfo(column).kind;
        // A column is right-aligned when its kind is numeric or when this cell's value has a
        // numeric type.
        const bool number = kind == FieldKind::Money || kind == FieldKind::Number
            || kind == FieldKind::Integer || isNumeric(m_query->value(row, column));
        return QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole: {
        const QColor &c = settings(column).background;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case ValueRole:
        // ValueRole gives the stored value untouched, for code that needs more than the text.
        return m_query->value(row, column);
    case FieldKindRole:
        return int(m_query->fieldInfo(column).kind);
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal headers have text; the settings title wins over the field name.
    if (!m_query || orientation != Qt::Horizontal || section < 0
        || section >= m_query->fieldCount())
        return {};
    if (role == Qt::DisplayRole) {
        const QString &title = settings(section).title;
        return title.isEmpty() ? m_query->fieldInfo(section).name : title;
    }
    return {};
}

Qt::ItemFlags QueryModel::flags(const QModelIndex &index) const
{
    if (!isCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const ColumnSettings &s = settings(index.column());
    const FieldKind kind = m_query->fieldInfo(index.column()).kind;
    // A cell is editable unless the model or the column is read-only, the column shows row
    // numbers, the field is calculated, or it is a lookup without a source list.
    const bool editable = !m_readOnly && !s.readOnly && !s.rowNumbers
        && kind != FieldKind::Calculated && (kind != FieldKind::Lookup || s.lookupSource);
    if (editable)
        f |= Qt::ItemIsEditable;
    return f;
}

// std::nullopt means the text was rejected, while an empty QVariant clears the field. An invalid
// date from a date editor clears the field as well.
std::optional<QVariant> QueryModel::toFieldValue(int column, const QVariant &input) const
{
    const FieldKind kind = m_query->fieldInfo(column).kind;
    if (input.typeId() == QMetaType::QDate || input.typeId() == QMetaType::QDateTime) {
        const QDate d = input.toDate();
        return d.isValid() ? QVariant(d) : QVariant();
    }
    const QString text = input.toString().trimmed();
    // Blank text clears any non-text field. In a Text field, whitespace alone passes both tests
    // and is stored as typed, untrimmed.
    if (text.isEmpty() && kind != FieldKind::Text && kind != FieldKind::Unknown)
        return QVariant();
    if (input.toString().isEmpty())
        return QVariant(); // an emptied cell holds no value
    switch (kind) {
    case FieldKind::Money: {
        // Kept exact: the store binds it as the engine's number when it writes.
        const auto amount = formats::parseAmount(text);
        if (!amount)
            return std::nullopt;
        return QVariant::fromValue(*amount);
    }
    case FieldKind::Integer: {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        // Integer parsing is strict: "12.5" is rejected.
        return ok ? std::optional<QVariant>(QVariant(n)) : std::nullopt;
    }
    case FieldKind::Number: {
        bool ok = false;
        const double d = text.toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    case FieldKind::Date: {
        const QDate d = formats::parseDate(text);
        return d.isValid() ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    case FieldKind::Lookup: {
        // Only a name of the drop-down list is a value; it is taken as the list spells it.
        const ColumnSettings &s = settings(column);
        const store::Query *source = s.lookupSource;
        const int field = source ? source->fieldIndex(s.lookupListField) : -1;
        // The match ignores case, and the list's own spelling is stored, so typing "food" stores
        // "Food". A missing source or list field rejects every name.
        for (int r = 0; field >= 0 && r < source->recordCount(); ++r) {
            const QVariant name = source->value(r, field);
            if (name.toString().compare(text, Qt::CaseInsensitive) == 0)
                return name;
        }
        return std::nullopt;
    }
    default:
        return QVariant(input.toString());
    }
}

bool QueryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only EditRole writes to editable cells; everything else returns false without a message.
    if (role != Qt::EditRole || !isCell(index) || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const auto converted = toFieldValue(index.column(), value);
    if (!converted) {
        // The message names the typed text and the column's header title.
        m_messages->generalError(
            QStringLiteral("“%1”不是%2的有效值。")
                .arg(value.toString(), headerData(index.column(), Qt::Horizontal).toString()));
        return false;
    }
    // The write runs under runGuarded with the model's message service, and its result is
    // returned.
    return runGuarded(*m_messages,
                      [&] { m_query->setValue(index.row(), index.column(), *converted); });
}

void QueryModel::setFooterTotal(int column, const Money &total)
{
    // A given total is used only while the query still has rows to read. A reset clears it.
    m_givenTotals.insert(column, total);
    Q_EMIT footerChanged();
}

void QueryModel::invalidateFooter()
{
    m_sums.invalidate();
    Q_EMIT footerChanged();
}

void QueryModel::refreshFooter() const
{
    // Only Sum-footer columns are summed, over the loaded rows alone.
    QVector<int> columns;
    for (int c = 0; m_query && c < m_query->fieldCount(); ++c) {
        if (settings(c).footer == FooterKind::Sum)
            columns << c;
    }
    m_sums.rebuild(columns, m_query ? m_query->loadedCount() : 0,
                   [this](int r, int c) { return valueAt(r, c); });
}

std::optional<Money> QueryModel::footerSum(int column) const
{
    if (settings(column).footer != FooterKind::Sum)
        return std::nullopt;
    // A given total stands in for the loaded-row sum only while more rows remain unread. Once
    // every row is loaded, the model's own sum is used.
    if (m_query && m_query->canFetchMore()) {
        const auto given = m_givenTotals.constFind(column);
        if (given != m_givenTotals.cend())
            return *given;
    }
    // A sum footer set up since the last pass is counted in a new one.
    if (!m_sums.isValid() || !m_sums.covers(column))
        refreshFooter();
    return m_sums.total(column);
}

QString QueryModel::footerText(int column) const
{
    const ColumnSettings &s = settings(column);
    switch (s.footer) {
    case FooterKind::None:
        return {};
    case FooterKind::Text:
        return s.footerText;
    case FooterKind::Sum:
        break;
    }
    const auto sum = footerSum(column);
    if (!sum)
        return {};
    // footerFormat falls back to the column's format. Text, date or Auto formats cannot show a
    // sum, so they become Currency for Money fields and General otherwise; a Number column set to
    // Date shows its sum as General.
    DisplayFormat fmt = s.footerFormat == DisplayFormat::Auto ? s.format : s.footerFormat;
    if (fmt == DisplayFormat::Auto || fmt == DisplayFormat::Text || fmt == DisplayFormat::Date
        || fmt == DisplayFormat::DateTime)
        fmt = m_query->fieldInfo(column).kind == FieldKind::Money ? DisplayFormat::Currency
                                                                  : DisplayFormat::General;
    // By now fmt is never Auto, so the Money kind passed here does not change the choice.
    return format(QVariant::fromValue(*sum), fmt, FieldKind::Money);
}

} // namespace widgets
