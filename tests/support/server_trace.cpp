/*
 * Counts a server connection's round trips by having libpq trace its messages into a temporary
 * file while work runs. It then counts the ReadyForQuery lines in that file.
 */
#include "server_trace.h"

#include "store/engine.h"
#include "store/server_session.h"

#include <QFile>
#include <QTemporaryFile>
#include <cstdio>
#include <libpq-fe.h>
#include <unistd.h>

namespace testsupport {

int roundTripsOf(store::Connection &db, const std::function<void()> &work, QByteArray *messages)
{
    PGconn *conn = store::EngineAccess::server(db)->handle();
    QTemporaryFile trace;
    if (!trace.open())
        return -1;
    // A duplicate descriptor, so fclose closes only this copy and the QTemporaryFile's own handle
    // stays valid.
    FILE *out = ::fdopen(::dup(trace.handle()), "w");
    if (!out)
        return -1;
    PQtrace(conn, out);
    PQsetTraceFlags(conn, PQTRACE_SUPPRESS_TIMESTAMPS);
    // Untraces before closing the stream, so libpq never writes to a closed FILE, also when work
    // throws.
    const auto stop = [&] {
        PQuntrace(conn);
        ::fclose(out);
    };
    try {
        work();
    } catch (...) {
        stop();
        throw;
    }
    stop();
    QFile written(trace.fileName());
    if (!written.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray all = written.readAll();
    if (messages)
        *messages = all;
    return int(all.count("ReadyForQuery"));
}

} // namespace testsupport
