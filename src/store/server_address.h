#pragma once

#include <QString>

namespace store {

// Where a server book lives: a libpq connection string or postgresql:// URI, and the
// server user's password kept apart from it, so it never shows in a message or a log.
struct ServerAddress
{
    QString uri;      // without the password
    QString password; // empty: libpq's own sources (PGPASSWORD, ~/.pgpass)
};

// Whether `text` names a server book rather than a data file.
inline bool isServerUri(const QString &text)
{
    return text.startsWith(QLatin1String("postgresql://"))
        || text.startsWith(QLatin1String("postgres://"));
}

} // namespace store
