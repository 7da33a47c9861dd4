/*
 * Forwards each call straight to its system call; one static pointer decides whether callers get
 * the built-in writer or an installed one.
 */
#include "fenlow/platform/diskwriter.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

DiskWriter s_system;
DiskWriter* s_pInstalled = nullptr;

} // namespace

int DiskWriter::open(const char* pPath, int nFlags, int nMode) {
    // Without the leading :: the name would find this member and recurse.
    return ::open(pPath, nFlags, static_cast<mode_t>(nMode));
}

long DiskWriter::write(int fd, const void* pData, size_t nSize) {
    return static_cast<long>(::write(fd, pData, nSize));
}

int DiskWriter::sync(int fd) {
    return ::fsync(fd);
}

int DiskWriter::close(int fd) {
    return ::close(fd);
}

DiskWriter& DiskWriter::current() {
    return s_pInstalled != nullptr ? *s_pInstalled : s_system;
}

DiskWriter* DiskWriter::use(DiskWriter* pWriter) {
    DiskWriter* pBefore = s_pInstalled;
    s_pInstalled = pWriter;
    // May be null; passing it back to use() restores the earlier state.
    return pBefore;
}
