/*
 * Makes an SQLite VFS that wraps the default one and passes every file call through unchanged,
 * except that while fill is in effect, writes and size hints fail with SQLITE_FULL. The
 * constructor registers the wrapper as the default VFS, so connections opened after that go
 * through it. The destructor clears the flag and makes the real VFS the default again. Each
 * wrapped file keeps the real file's state in the same block, right after its own fields.
 */
#include "full_disk.h"

#include "store/engine.h"

#include <atomic>
#include <cstring>

namespace testsupport {
namespace {

// Read on every write and size hint of every file opened through the wrapper.
std::atomic<bool> diskIsFull {false};
sqlite3_vfs *realVfs = nullptr;
sqlite3_vfs shimVfs;

// The file as the engine sees it, with the real file's state right behind it.
struct ShimFile
{
    // Must stay first, so the engine's sqlite3_file pointer can be cast to a ShimFile.
    sqlite3_file base;
    sqlite3_file *real;
};

sqlite3_file *real(sqlite3_file *f)
{
    return reinterpret_cast<ShimFile *>(f)->real;
}

int shimClose(sqlite3_file *f)
{
    return real(f)->pMethods->xClose(real(f));
}

int shimRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}

int shimWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    // Only writes are refused, so files can still be opened and read.
    if (diskIsFull)
        return SQLITE_FULL;
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}

int shimTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    return real(f)->pMethods->xTruncate(real(f), size);
}

int shimSync(sqlite3_file *f, int flags)
{
    return real(f)->pMethods->xSync(real(f), flags);
}

int shimFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}

int shimLock(sqlite3_file *f, int level)
{
    return real(f)->pMethods->xLock(real(f), level);
}

int shimUnlock(sqlite3_file *f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}

int shimCheckReservedLock(sqlite3_file *f, int *out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}

int shimFileControl(sqlite3_file *f, int op, void *arg)
{
    // Growing a file ahead of its writes needs room as well.
    if (diskIsFull && op == SQLITE_FCNTL_SIZE_HINT)
        return SQLITE_FULL;
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}

int shimSectorSize(sqlite3_file *f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}

int shimDeviceCharacteristics(sqlite3_file *f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}

// Version 1: no shared memory and no memory mapping, which a rollback journal
// without mmap never asks for.
const sqlite3_io_methods shimMethods = {
    1,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// szOsFile reserves room for a ShimFile plus the real file, so the real file starts right after
// it.
int shimOpen(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *file = reinterpret_cast<ShimFile *>(f);
    file->real = reinterpret_cast<sqlite3_file *>(file + 1);
    const int rc = realVfs->xOpen(realVfs, name, file->real, flags, outFlags);
    // If the real open left no methods, none are set here either, and the engine then does not
    // call close.
    file->base.pMethods = file->real->pMethods ? &shimMethods : nullptr;
    return rc;
}

} // namespace

FullDisk::FullDisk()
{
    realVfs = sqlite3_vfs_find(nullptr);
    // Copying keeps every other method of the real VFS.
    shimVfs = *realVfs;
    shimVfs.szOsFile = int(sizeof(ShimFile)) + realVfs->szOsFile;
    shimVfs.zName = "pelora-full-disk";
    shimVfs.pNext = nullptr;
    shimVfs.xOpen = shimOpen;
    // The second argument makes it the default VFS.
    sqlite3_vfs_register(&shimVfs, 1);
}

FullDisk::~FullDisk()
{
    diskIsFull = false;
    sqlite3_vfs_unregister(&shimVfs);
    // Makes the real VFS the default again.
    sqlite3_vfs_register(realVfs, 1);
}

void FullDisk::fill()
{
    diskIsFull = true;
}

void FullDisk::free()
{
    diskIsFull = false;
}

} // namespace testsupport
