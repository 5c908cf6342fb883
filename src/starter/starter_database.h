#pragma once

#include <QString>

namespace starter {

// Makes a new encrypted database file with the whole schema and the data a new
// household starts with: the settings row, the default member (id 1, empty
// password, stored hashed), a category tree of both classes with quick codes,
// a budget row per expenditure top category and a few accounts.
// Refuses to overwrite an existing file (throws store::StoreError).
void createStarterDatabase(const QString &path, const QString &password);

} // namespace starter
