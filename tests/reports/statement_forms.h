// What the tuned-form tests share: a statement as its plain text or its tuned form
// alone, and rows as text with each value's type.
#pragma once

#include "store/connection.h"
#include "store/native_statement.h"
#include "store/query.h"
#include "store/statement.h"

#include <QStringList>
#include <QVariant>

namespace formtest {

// A statement run as its plain text, without the tuned form.
inline store::Statement plain(store::Statement s)
{
    s.native.clear();
    return s;
}

// The tuned form alone: a server book runs it as it stands, without falling back to the
// plain text when the server does not take it.
inline store::Statement tuned(store::Statement s)
{
    s.text.clear();
    return s;
}

// A value as text with its type; names folded, since either spelling of a name that
// compares equal may stand for its group.
inline QString cellText(const QVariant &v)
{
    using namespace Qt::StringLiterals;
    return v.isNull() ? u"NULL"_s
                      : u"%1:%2"_s.arg(QString::fromLatin1(v.typeName()), v.toString().toUpper());
}

// The rows of a statement, in the order given or sorted.
inline QStringList rowsOf(store::Connection &db, const store::Statement &statement, bool sorted)
{
    store::Query q(db);
    q.open(statement);
    QStringList rows;
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < q.fieldCount(); ++c)
            cells << cellText(q.value(r, c));
        rows << cells.join(u'|');
    }
    if (sorted)
        rows.sort();
    return rows;
}

// The rows of engine SQL that the test gives as it stands.
inline QStringList tableRows(store::Connection &db, const QString &select)
{
    QStringList rows;
    for (const QVariantList &row : store::selectNative(db, select)) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << cellText(v);
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace formtest
