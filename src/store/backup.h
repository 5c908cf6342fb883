#pragma once

#include <QString>
#include <QStringList>

namespace store {

class Connection;

// Copies every page of the open database `source` into `target` with the engine's
// online backup, a step at a time, so the copy is consistent while the program works
// on the file and its own writes are not held up for the whole copy. Throws StoreError
// saying why.
void copyDatabase(Connection &source, Connection &target);
// The same into a new encrypted file made with `password` (an existing file is
// refused); the caller removes what is left at the path on failure.
void backupDatabase(Connection &source, const QString &targetPath, const QString &password);

// How closely a file is checked: Quick (every page decrypts, every b-tree is sound) or
// Full (indexes are also checked against their tables).
enum class IntegrityDepth { Quick, Full };

// The engine's check of the whole file: empty when it is sound, else the problems found.
QStringList integrityCheck(Connection &db, IntegrityDepth depth = IntegrityDepth::Full);

} // namespace store
