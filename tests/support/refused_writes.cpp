/*
 * Installs a trigger that aborts matching inserts or updates with a given message, on either
 * engine, and lift drops it again using the same stored Refusal. The SQL is built from the
 * Refusal's fields by quoting helpers: names in double quotes, texts in single quotes with inner
 * quotes doubled, numbers printed bare. The file engine raises directly in the trigger body; the
 * server engine needs a plpgsql function sharing the trigger's name.
 */
#include "refused_writes.h"

#include <QMetaType>
#include <stdexcept>
#include <utility>

namespace testsupport {

namespace {

using Engine = store::Connection::Engine;

// Throws on an empty name; a"b becomes "a""b".
QString identifier(const QString &name)
{
    if (name.isEmpty())
        throw std::invalid_argument("a refusal needs a trigger and a table name");
    QString quoted = name;
    return QLatin1Char('"') + quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""))
        + QLatin1Char('"');
}

QString textLiteral(const QString &text)
{
    QString quoted = text;
    return QLatin1Char('\'') + quoted.replace(QLatin1Char('\''), QStringLiteral("''"))
        + QLatin1Char('\'');
}

QString literal(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        // Seventeen significant digits let the compared value survive the round trip, so 0.1
        // prints as 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QString:
        return textLiteral(value.toString());
    default:
        // Any other type, a null value included, is refused.
        throw std::invalid_argument("a refusal compares with a number or a text only");
    }
}

// "BEFORE UPDATE OF "c" ON "t"" and the condition on the new row, the same on both engines.
QString event(const Refusal &r)
{
    QString sql = r.write == Refusal::Write::Insert ? QStringLiteral("BEFORE INSERT")
                                                    : QStringLiteral("BEFORE UPDATE");
    if (!r.updatedColumn.isEmpty())
        sql += QStringLiteral(" OF ") + identifier(r.updatedColumn);
    return sql + QStringLiteral(" ON ") + identifier(r.table);
}

QString condition(const Refusal &r)
{
    // An empty column leaves no WHEN clause, so every write matching the event is refused.
    if (r.column.isEmpty())
        return {};
    return QStringLiteral("NEW.%1 = %2").arg(identifier(r.column), literal(r.equals));
}

} // namespace

RefusedWrites::RefusedWrites(store::Connection &db, Refusal refusal)
    : m_db(db), m_refusal(std::move(refusal))
{
    const QString name = identifier(m_refusal.name);
    const QString when = condition(m_refusal);
    const QString message = textLiteral(m_refusal.message);
    if (m_db.engine() == Engine::File) {
        m_db.execNative(QStringLiteral("CREATE TRIGGER %1 %2 %3 BEGIN SELECT RAISE(ABORT, %4); END")
                            .arg(name, event(m_refusal),
                                 when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when,
                                 message));
        return;
    }
    // The body is a single-quoted literal itself, so the message's quotes are doubled
    // once more.
    const QString body
        = QStringLiteral("BEGIN RAISE EXCEPTION USING MESSAGE = %1; END").arg(message);
    m_db.execNative(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS %2; "
                                   "CREATE TRIGGER %1 %3 FOR EACH ROW %4 EXECUTE FUNCTION %1()")
                        .arg(name, textLiteral(body), event(m_refusal),
                             when.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(when)));
}

void RefusedWrites::lift()
{
    const QString name = identifier(m_refusal.name);
    if (m_db.engine() == Engine::File) {
        m_db.execNative(QStringLiteral("DROP TRIGGER ") + name);
        return;
    }
    // The trigger is dropped before the function it calls.
    m_db.execNative(QStringLiteral("DROP TRIGGER %1 ON %2; DROP FUNCTION %1()")
                        .arg(name, identifier(m_refusal.table)));
}

} // namespace testsupport
