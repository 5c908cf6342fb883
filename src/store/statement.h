#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace store {

// Values for the ":name" parameters of a statement; names compare without case.
using Params = QVariantMap;

// A statement exactly as a page sends it, in the pages' dialect, with the values
// bound to its ":name" parameters. Every subsystem's *_statements file builds these;
// a query opens one (Query::open), the connection runs one (Connection::exec).
// Values never go into the text: the text of one statement is the same on every call,
// so its translation and its prepared form are made once.
//
// A builder may give a tuned form beside the text: engine SQL that the connection runs
// as it stands, in place of the text's translation, with the same bound values. It is
// for the rare statement whose plain translation the engine cannot run fast on a large
// file, and must give the same rows as the text.
struct Statement
{
    QString text;
    Params params;
    QString native = {}; // the tuned engine SQL; empty when the text's translation is run

    // The same statement with one more value bound.
    Statement with(const QString &name, const QVariant &value) const
    {
        Statement s = *this;
        s.params.insert(name, value);
        return s;
    }
    // The same statement with a tuned engine form.
    Statement withNative(const QString &sql) const
    {
        Statement s = *this;
        s.native = sql;
        return s;
    }
    bool operator==(const Statement &) const = default;
};

} // namespace store
