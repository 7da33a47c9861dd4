// Disks that fill up, for the tests of what the program does when its files cannot be written,
// both behind one interface so that a test runs on each:
// - TmpfsDisk: a real filesystem (a small tmpfs mounted over a folder) filled with a filler
//   file; it needs the right to mount (root), else it is not ready and says why;
// - FailingDiskWriter: the program's disk writer (DiskWriter) replaced by one that fails the
//   chosen step (open, write, fsync or close) with the chosen error while the disk is full;
//   it works everywhere.
#pragma once

#include "fenlow/platform/diskwriter.h"

#include <string>

namespace qoxtest {

class FullDisk {
public:
    virtual ~FullDisk() {}
    // The disk can be used; else why not (reason).
    virtual bool ready() const { return true; }
    virtual std::string reason() const { return ""; }
    // From now on the disk refuses new bytes, until free.
    virtual void fill() = 0;
    virtual void free() = 0;
    // What a refused save reports: the step and the system's message, "write failed (No
    // space left on device)".
    virtual std::string refusal() const = 0;
};

// A tmpfs of nKilobytes mounted over sFolder (made when missing) for the object's lifetime;
// unmounted when it goes, also after a failed test. Where it may, the calling thread first
// moves to a mount namespace of its own (private), so that a crash leaves no mount behind.
class TmpfsDisk : public FullDisk {
public:
    TmpfsDisk(const std::string& sFolder, int nKilobytes = 512);
    ~TmpfsDisk() override;
    bool ready() const override { return m_bMounted; }
    std::string reason() const override { return m_sReason; }
    // Writes a filler file until the filesystem refuses another byte.
    void fill() override;
    // Deletes the filler.
    void free() override;
    std::string refusal() const override;

private:
    std::string m_sFolder; // where the tmpfs is mounted
    std::string m_sReason; // why it is not mounted
    bool m_bMounted = false;
};

// The program's disk writer from fill to free (or to the object's end).
class FailingDiskWriter : public FullDisk, public DiskWriter {
public:
    enum Step { kOpen, kWrite, kSync, kClose };
    // While full, the step fails with nErrno; a failing write first lets nBytesBefore bytes of
    // a file through (a disk that fills up in the middle of the file).
    explicit FailingDiskWriter(Step step = kWrite, int nErrno = 28 /* ENOSPC */, int nBytesBefore = 16);
    ~FailingDiskWriter() override;
    // Installed as the program's disk writer (DiskWriter::use) until free.
    void fill() override;
    void free() override;
    std::string refusal() const override;

    int open(const char* pPath, int nFlags, int nMode) override;
    long write(int fd, const void* pData, size_t nSize) override;
    int sync(int fd) override;
    int close(int fd) override;

private:
    Step m_step;
    int m_nErrno;
    int m_nBytesBefore;
    long m_nWritten = 0;             // bytes let through since the last open
    bool m_bFull = false;            // installed and failing
    DiskWriter* m_pBefore = nullptr; // the writer in use before
};

} // namespace qoxtest
