#pragma once

namespace testsupport {

// Plays a full disk under the engine: while it is on, every write and every growth of
// any file the engine writes (data file, journal, backup copy) fails as a write to a
// full disk does (SQLITE_FULL); reads go on. It stands in front of the engine's
// default file layer for as long as it lives; one at a time.
class FullDisk
{
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    void fill();
    void free();
};

} // namespace testsupport
