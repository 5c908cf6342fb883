#pragma once

#include <QString>
#include <functional>

namespace store {

// Re-encrypting a book under another key, so that a crash at any moment leaves either
// the old file (old key) or the new one (new key) under the book's name:
//  1. writeRekeyedCopy: a byte copy of the book, taken under a read lock, is keyed anew
//     in a part file beside it and checked (opens with the new key, quick check);
//  2. putInPlace: the part file, synced, is renamed over the book and the folder synced.
// The book's own connection may stay open for step 1 (it is only read) and must be
// closed for step 2.

// Percent done, 0 to 100; called on the thread that does the work.
using RekeyProgress = std::function<void(int percent)>;

// The part file beside the book; removed at start when a run left one.
QString rekeyPartPath(const QString &bookPath);

// Writes `part` as a copy of `source` (opened with `sourceKey`, only read) keyed with
// `targetKey`, and checks it. A part file left from before is replaced. Throws
// StoreError saying why; nothing is left at `part` then.
void writeRekeyedCopy(const QString &source, const QString &sourceKey, const QString &part,
                      const QString &targetKey, const RekeyProgress &progress = {});

// Puts the checked part file in the book's place in one rename (the book's stale
// journal goes first: it belongs to the old file). Throws StoreError.
void putInPlace(const QString &part, const QString &bookPath);

// Both steps, for a book that no connection of this process has open.
void rekeyBook(const QString &bookPath, const QString &oldKey, const QString &newKey,
               const RekeyProgress &progress = {});

} // namespace store
