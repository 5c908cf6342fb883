// The book's engine as a test's parameter: the file and a server book (a database of
// this process's test server). Needs no widgets, so suites without pages use it too.
#pragma once

#include "temp_database.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace testsupport {

using Engine = store::Connection::Engine;

inline auto bothEngines()
{
    return ::testing::Values(Engine::File, Engine::Server);
}

inline std::string engineTestName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::Server ? "Server" : "File";
}

} // namespace testsupport

namespace store {

// Names the engine in the test runner's messages.
inline void PrintTo(Connection::Engine engine, std::ostream *os)
{
    *os << testsupport::engineName(engine);
}

} // namespace store
