#pragma once

#include <QString>

namespace store {

// The book, its lock, backups and their part files are readable by their owner only,
// whatever the umask says; so are the folders the program makes for them.
constexpr unsigned PrivateFileMode = 0600;
constexpr unsigned PrivateFolderMode = 0700;

// Makes an empty file with the owner-only mode; false when it exists or cannot be made.
bool createPrivateFile(const QString &path);
// Sets the owner-only mode on a file (before anything is written into it, where the
// caller can). False when the system refuses.
bool makeFilePrivate(const QString &path);
// Makes the folder (and its missing parents) with the owner-only mode. A folder that
// already exists is left as it is. False when it cannot be made.
bool makePrivateFolder(const QString &path);
// Takes away what group and others may do with an existing file. True when it had to
// change the mode (and did).
bool tightenFile(const QString &path);

} // namespace store
