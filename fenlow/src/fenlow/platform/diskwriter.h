// DiskWriter: the system calls with which the program puts a file's bytes on the disk (open,
// write, flush to the disk, close), behind one object, so that a test can make the disk fail (a
// full disk, an I/O error) at any step on a machine where it cannot fill a real one.
//
// One writer is in use at a time: the system's own, unless a test installed another with
// DiskWriter::use. Each call behaves as the system call of its name (results and errno). Main
// thread only, except that the crash record (fenlow/app/internet.h) writes through the writer
// in use from a signal handler too.
#pragma once

#include <cstddef>

class DiskWriter {
public:
    virtual ~DiskWriter() {}

    // open(2) with the flags and mode.
    virtual int open(const char* pPath, int nFlags, int nMode);
    // write(2).
    virtual long write(int fd, const void* pData, size_t nSize);
    // fsync(2).
    virtual int sync(int fd);
    // close(2).
    virtual int close(int fd);

    // The writer in use.
    static DiskWriter& current();
    // pWriter (borrowed; it must outlive its use) is used from now on; null goes back to the
    // system's own. Returns the one used before (null for the system's).
    static DiskWriter* use(DiskWriter* pWriter);
};
