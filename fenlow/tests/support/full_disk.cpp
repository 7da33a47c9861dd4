/*
 * Makes disk writes fail on demand, in two ways. One mounts a small tmpfs and fills it with a file
 * until the system itself refuses more; the other replaces the current DiskWriter and fails a
 * chosen step with a chosen errno. In both, fill starts the trouble, free ends it, and refusal
 * gives the expected error text.
 */
#include "support/full_disk.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qoxtest {

namespace {

std::string stepFailed(const char* pStep, int nErrno) {
    return std::string(pStep) + " failed (" + std::strerror(nErrno) + ")";
}

} // namespace

TmpfsDisk::TmpfsDisk(const std::string& sFolder, int nKilobytes) : m_sFolder(sFolder) {
    mkdir(sFolder.c_str(), 0700);
    // In a mount namespace of the test's own where it can have one, so that the mount goes with
    // the process even when the test crashes; else in the machine's, unmounted by the destructor.
    if (unshare(CLONE_NEWNS) == 0) {
        // A new namespace can inherit shared mount propagation; making everything private keeps
        // the tmpfs mount from spreading back to the machine's.
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    }
    std::string sOptions = "size=" + std::to_string(nKilobytes) + "k,mode=0700";
    if (mount("qoxtest", sFolder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, sOptions.c_str()) != 0) {
        m_sReason = "a tmpfs cannot be mounted here (" + std::string(std::strerror(errno)) + ")";
        return;
    }
    m_bMounted = true;
}

TmpfsDisk::~TmpfsDisk() {
    if (m_bMounted) {
        // Lazily, so that nothing still open in it keeps it.
        umount2(m_sFolder.c_str(), MNT_DETACH);
    }
}

void TmpfsDisk::fill() {
    int fd = ::open((m_sFolder + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    std::vector<char> block(4096, 'f');
    // The block size is halved after each refused write, 4096, 2048 and so on down to 1, and the
    // loop ends when even a single byte is refused.
    for (size_t nSize = block.size(); nSize > 0;) {
        if (::write(fd, block.data(), nSize) <= 0) {
            nSize /= 2; // the last pages, down to the last byte
        }
    }
    ::close(fd);
}

void TmpfsDisk::free() {
    unlink((m_sFolder + "/filler").c_str());
}

std::string TmpfsDisk::refusal() const {
    return stepFailed("write", ENOSPC);
}

FailingDiskWriter::FailingDiskWriter(Step step, int nErrno, int nBytesBefore)
    : m_step(step), m_nErrno(nErrno), m_nBytesBefore(nBytesBefore) {}

FailingDiskWriter::~FailingDiskWriter() {
    free();
}

void FailingDiskWriter::fill() {
    // A second fill would otherwise save this object as its own predecessor, and free could not
    // restore the earlier writer.
    if (!m_bFull) {
        m_pBefore = DiskWriter::use(this);
        m_bFull = true;
    }
}

void FailingDiskWriter::free() {
    if (m_bFull) {
        DiskWriter::use(m_pBefore);
        m_bFull = false;
    }
}

std::string FailingDiskWriter::refusal() const {
    // Indexed by m_step, so the order must match the values of Step.
    static const char* const apSteps[] = {"open", "write", "fsync", "close"};
    return stepFailed(apSteps[m_step], m_nErrno);
}

int FailingDiskWriter::open(const char* pPath, int nFlags, int nMode) {
    // The allowance counts from the latest open, so each newly opened file gets m_nBytesBefore
    // bytes again.
    m_nWritten = 0;
    if (m_bFull && m_step == kOpen) {
        errno = m_nErrno;
        return -1;
    }
    return DiskWriter::open(pPath, nFlags, nMode);
}

long FailingDiskWriter::write(int fd, const void* pData, size_t nSize) {
    if (m_bFull && m_step == kWrite) {
        // With 10 bytes allowed, a write of 8 passes, the next 8 are cut to 2 as a short write,
        // and the one after fails.
        long nRoom = m_nBytesBefore - m_nWritten;
        if (nRoom <= 0) {
            errno = m_nErrno;
            return -1;
        }
        nSize = nSize < static_cast<size_t>(nRoom) ? nSize : static_cast<size_t>(nRoom);
    }
    long n = DiskWriter::write(fd, pData, nSize);
    m_nWritten += n > 0 ? n : 0;
    return n;
}

int FailingDiskWriter::sync(int fd) {
    if (m_bFull && m_step == kSync) {
        errno = m_nErrno;
        return -1;
    }
    return DiskWriter::sync(fd);
}

int FailingDiskWriter::close(int fd) {
    // The descriptor is really closed even when failure is reported, so the simulated error leaks
    // nothing.
    int nResult = DiskWriter::close(fd);
    if (m_bFull && m_step == kClose) {
        errno = m_nErrno;
        return -1;
    }
    return nResult;
}

} // namespace qoxtest
