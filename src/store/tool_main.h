#pragma once

#include "connection.h"

#include <QString>
#include <cstdio>
#include <exception>
#include <memory>

namespace store {

// Runs the body of a command-line tool: any failure ends it with one line on stderr,
// "name: message", and exit code 1, never with an unhandled exception.
template<typename Body> int runTool(const char *name, Body &&body)
{
    try {
        return body();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 1;
    }
}

// Opens the book on a family server that a tool names by a postgresql:// URI. The
// server password comes from libpq's own sources (PGPASSWORD, ~/.pgpass) or, when the
// server asks for one and stdin is a terminal, from a prompt without echo; never from
// the command line: a URI that carries a password is refused (StoreError Usage).
// Throws StoreError as Connection::openServer does.
std::unique_ptr<Connection> openToolServer(const QString &uri);

// The book a tool names: a server book by its URI, else the data file at `target`,
// keyed as toolBookKey says.
std::unique_ptr<Connection>
openToolBook(const QString &target, const QString &defaultKey, const QString &passwordFile,
             Connection::OpenMode mode = Connection::OpenMode::ReadWrite);

} // namespace store
