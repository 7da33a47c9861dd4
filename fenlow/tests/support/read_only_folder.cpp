/*
 * Makes a folder refuse new files, through its mode or a read-only remount, and confirms the
 * refusal by trying to create a probe file. lock marks the folder as locked before probing, so
 * that unlock can undo the change when the probe succeeds; the destructor takes the same way back.
 * A recorded reason also makes ready false, so after a failure further lock calls return false
 * without trying again.
 */
#include "support/read_only_folder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qoxtest {

namespace {

// Raises (bOn) or lowers CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH in the calling thread's
// effective set (raised only as far as permitted). True when the set changed as asked.
bool setDacCapabilities(bool bOn) {
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct aData[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, aData) != 0) {
        return false;
    }
    for (int nCap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        // Version 3 spreads the capabilities over two 32-bit words, so both word and bit must be
        // picked. Raising is masked by the permitted set because the kernel rejects a capset that
        // exceeds it.
        __user_cap_data_struct& data = aData[CAP_TO_INDEX(nCap)];
        const unsigned nBit = CAP_TO_MASK(nCap);
        data.effective = bOn ? data.effective | (data.permitted & nBit) : data.effective & ~nBit;
    }
    return syscall(SYS_capset, &header, aData) == 0;
}

// A new file can be made in the folder (it is removed again).
bool takesFiles(const std::string& sFolder) {
    std::string sProbe = sFolder + "/.probe-read-only-folder";
    int fd = open(sProbe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    close(fd);
    unlink(sProbe.c_str());
    return true;
}

// Remounts the tmpfs at sFolder read-only or writable; true when it worked.
bool remount(const std::string& sFolder, bool bReadOnly) {
    // A remount sets these flags anew, so MS_NOSUID and MS_NODEV are passed both ways.
    unsigned long nFlags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (bReadOnly ? MS_RDONLY : 0);
    return mount("qoxtest", sFolder.c_str(), "tmpfs", nFlags, nullptr) == 0;
}

} // namespace

ReadOnlyFolder::ReadOnlyFolder(const std::string& sFolder, Way way, unsigned nLockedMode)
    : m_sFolder(sFolder), m_way(way), m_nLockedMode(nLockedMode) {
    if (way == kReadOnlyMount) {
        m_pDisk.reset(new TmpfsDisk(sFolder));
        m_sReason = m_pDisk->reason();
    }
}

ReadOnlyFolder::~ReadOnlyFolder() {
    unlock();
}

bool ReadOnlyFolder::lock() {
    if (m_bLocked || !ready()) {
        return m_bLocked;
    }
    if (m_way == kModes) {
        struct stat info;
        if (stat(m_sFolder.c_str(), &info) != 0 || chmod(m_sFolder.c_str(), m_nLockedMode) != 0) {
            m_sReason = "chmod failed (" + std::string(std::strerror(errno)) + ")";
            return false;
        }
        // Keeps the permission, set-id and sticky bits for unlock and drops the file type.
        m_nOldMode = info.st_mode & 07777;
        m_bLocked = true;
        if (geteuid() == 0) {
            m_bLoweredCapabilities = setDacCapabilities(false);
        }
    } else {
        if (!remount(m_sFolder, true)) {
            m_sReason = "the tmpfs cannot be remounted read-only (" + std::string(std::strerror(errno)) + ")";
            return false;
        }
        m_bLocked = true;
    }
    if (takesFiles(m_sFolder)) {
        unlock();
        m_sReason = "the kernel still lets files be made in the locked folder";
        return false;
    }
    return true;
}

void ReadOnlyFolder::unlock() {
    if (!m_bLocked) {
        return;
    }
    // Raised before the chmod, so the path is looked up with the same rights as when lock changed
    // the mode.
    if (m_bLoweredCapabilities) {
        setDacCapabilities(true);
        m_bLoweredCapabilities = false;
    }
    if (m_way == kModes) {
        chmod(m_sFolder.c_str(), m_nOldMode);
    } else {
        remount(m_sFolder, false);
    }
    m_bLocked = false;
}

std::string ReadOnlyFolder::refusal() const {
    // Derived from the way alone, so it can be asked before locking.
    return std::string("open failed (") + std::strerror(m_way == kModes ? EACCES : EROFS) + ")";
}

} // namespace qoxtest
