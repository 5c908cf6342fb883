#pragma once

#include <cstdio>
#include <exception>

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

} // namespace store
