/*
 * Wraps the store's native statement so benchmark code can pass std::string SQL and plain bind
 * values and get engine-typed values back. toVariant turns binds into QVariants, and an empty bind
 * (monostate) becomes an empty QVariant. RawStatement::value maps the other way, from the
 * QVariant's type onto RawType. rawSelect prepares one statement, binds by position from 1 and
 * copies every column of every row. rawExec converts the binds and hands them to the store's
 * execNative.
 */
#include "raw_sql.h"

#include "store/native_statement.h"

#include <QString>
#include <QVariant>

namespace bench {
namespace {

QString qtext(const std::string &sql)
{
    return QString::fromStdString(sql);
}

QVariant toVariant(const RawBind &value)
{
    if (const auto *i = std::get_if<qint64>(&value))
        return *i;
    if (const auto *d = std::get_if<double>(&value))
        return *d;
    if (const auto *s = std::get_if<std::string>(&value))
        return QString::fromStdString(*s);
    return {};
}

} // namespace

RawStatement::RawStatement(store::Connection *db, const std::string &sql)
    : m_statement(std::make_unique<store::NativeStatement>(*db, qtext(sql)))
{
}

RawStatement::~RawStatement() = default;

void RawStatement::reset()
{
    m_statement->reset();
}

void RawStatement::bind(int index, const RawBind &value)
{
    m_statement->bind(index, toVariant(value));
}

void RawStatement::bindAll(const std::vector<RawBind> &values)
{
    for (size_t i = 0; i < values.size(); ++i)
        bind(int(i) + 1, values[i]);
}

bool RawStatement::step()
{
    return m_statement->step();
}

int RawStatement::columnCount() const
{
    return m_statement->columnCount();
}

RawValue RawStatement::value(int column) const
{
    const QVariant v = m_statement->value(column);
    RawValue out;
    // Any other type, including null, keeps the defaults: type Null, zero numbers and empty text.
    switch (v.typeId()) {
    case QMetaType::LongLong:
        out.type = Integer;
        out.integer = v.toLongLong();
        break;
    case QMetaType::Double:
        out.type = Float;
        out.real = v.toDouble();
        break;
    case QMetaType::QString:
        out.type = Text;
        out.text = v.toString().toStdString();
        break;
    case QMetaType::QByteArray:
        out.type = Blob;
        // A blob's bytes are carried in the text field.
        out.text = v.toByteArray().toStdString();
        break;
    default:
        break;
    }
    return out;
}

std::vector<RawRow> rawSelect(store::Connection *db, const std::string &sql,
                              const std::vector<RawBind> &binds)
{
    RawStatement st(db, sql);
    st.bindAll(binds);
    // The column count is read once before stepping, and each row reserves room for exactly that
    // many values.
    const int columns = st.columnCount();
    std::vector<RawRow> rows;
    while (st.step()) {
        RawRow row;
        row.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(st.value(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

int rawExec(store::Connection *db, const std::string &sql, const std::vector<RawBind> &binds)
{
    QVariantList values;
    for (const RawBind &b : binds)
        values.push_back(toVariant(b));
    return store::execNative(*db, qtext(sql), values);
}

} // namespace bench
