#pragma once

#include <QByteArray>
#include <functional>

namespace store {
class Connection;
}

namespace testsupport {

// How many round trips `work` takes on a server book's connection: the server ends each
// with one ReadyForQuery. `messages`, when given, receives the libpq trace of what went
// to and fro, to show with a failure. -1 when the trace could not be made.
int roundTripsOf(store::Connection &db, const std::function<void()> &work,
                 QByteArray *messages = nullptr);

} // namespace testsupport
