#pragma once

// The engine's header, with the encryption entry points declared.
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlite3.h>

namespace store {

// Adds what the dialect needs beyond the engine's own functions: an exact sum()
// for money and jet_format() for the rare format patterns not turned into substr().
void registerFunctions(sqlite3 *db);

} // namespace store
