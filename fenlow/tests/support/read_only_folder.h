// Folders that refuse new files for a while, refused by the kernel itself, for the tests of
// what the program does when its folder cannot be written:
// - kModes: the folder's mode becomes 0555, or the mode given ("Permission denied"). Root,
//   whom modes do not stop, has the calling thread lower CAP_DAC_OVERRIDE and
//   CAP_DAC_READ_SEARCH from its effective capabilities while the folder is locked, so that
//   the modes hold for it too (what it owns stays open to it as to any owner);
// - kReadOnlyMount: a tmpfs mounted over the folder (TmpfsDisk) for the object's lifetime,
//   remounted read-only while locked ("Read-only file system"); it needs the right to mount,
//   else it is not ready and says why.
// Main thread only: capabilities and the mount namespace belong to the calling thread.
#pragma once

#include "support/full_disk.h"

#include <memory>
#include <string>

namespace qoxtest {

class ReadOnlyFolder {
public:
    enum Way { kModes, kReadOnlyMount };
    ReadOnlyFolder(const std::string& sFolder, Way way, unsigned nLockedMode = 0555);
    // Unlocked (and unmounted) again, also after a failed test.
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // The folder can be locked; else why not (reason).
    bool ready() const { return m_sReason.empty(); }
    const std::string& reason() const { return m_sReason; }
    // From now on no file can be made in the folder. False, unlocked again and with the
    // reason, when the kernel still lets a probe file be made.
    bool lock();
    void unlock();
    // What a refused save reports: "open failed (Permission denied)" or "open failed
    // (Read-only file system)".
    std::string refusal() const;

private:
    std::string m_sFolder;               // the folder
    Way m_way;                           // how it is locked
    unsigned m_nLockedMode;              // the folder's mode while locked (kModes)
    unsigned m_nOldMode = 0700;          // its mode before
    std::unique_ptr<TmpfsDisk> m_pDisk;  // the mount, for kReadOnlyMount
    std::string m_sReason;               // why it cannot be locked; "" when it can
    bool m_bLocked = false;              // locked now
    bool m_bLoweredCapabilities = false; // the two capabilities lowered by lock
};

} // namespace qoxtest
