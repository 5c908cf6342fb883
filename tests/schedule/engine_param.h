// The book's engine as the parameter of a test that runs without widgets: the file
// and a server book (a database of this process's test server).
#pragma once

#include "temp_database.h"

#include <gtest/gtest.h>
#include <string>

namespace enginetest {

using Engine = store::Connection::Engine;

inline auto bothEngines()
{
    return ::testing::Values(Engine::File, Engine::Server);
}

inline std::string nameOf(Engine engine)
{
    return engine == Engine::Server ? "Server" : "File";
}

inline std::string engineTestName(const ::testing::TestParamInfo<Engine> &info)
{
    return nameOf(info.param);
}

} // namespace enginetest
