#include "fenlow/platform/safefile.h"

#include "fenlow/platform/diskwriter.h"
#include "fenlow/platform/sysutil.h"
#include "orv2/error.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using ORV::String;

namespace {

FileReplace fail(FileReplace result, String& sError, const String& sPath, const char* pStep, int nErrno) {
    sError = String::format("%s : %s failed (%s)", sPath.c_str(), pStep, std::strerror(nErrno));
    return result;
}

FileReplace notRegular(String& sError, const String& sPath) {
    sError = String::format("%s : not a regular file", sPath.c_str());
    return FileReplace::kNotRegular;
}

// The disk itself refused: it is full or the user's quota is spent.
bool isDiskFull(int nErrno) {
    return nErrno == ENOSPC || nErrno == EDQUOT;
}

// Writes all bytes to fd, flushes them to the disk and closes fd; each step checked. False with
// the failed step and errno.
bool writeAllAndClose(DiskWriter& disk, int fd, const char* pData, int nSize, const char*& pStep,
                      int& nErrno) {
    int nDone = 0;
    while (nDone < nSize) {
        long n = disk.write(fd, pData + nDone, static_cast<size_t>(nSize - nDone));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            pStep = "write";
            nErrno = n < 0 ? errno : ENOSPC;
            disk.close(fd);
            return false;
        }
        nDone += static_cast<int>(n);
    }
    if (disk.sync(fd) != 0) {
        pStep = "fsync";
        nErrno = errno;
        disk.close(fd);
        return false;
    }
    if (disk.close(fd) != 0) {
        pStep = "close";
        nErrno = errno;
        return false;
    }
    return true;
}

} // namespace

int openReplacementFile(DiskWriter& disk, const char* pPath, bool& bNotRegular) {
    bNotRegular = false;
    // Never blocks: a pipe left at the name would wait for a reader.
    int fd = disk.open(pPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        // A pipe without a reader, a folder or a link.
        bNotRegular = errno == ENXIO || errno == EISDIR || errno == ELOOP;
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        disk.close(fd);
        bNotRegular = true;
        errno = ENXIO;
        return -1;
    }
    return fd;
}

FileReplace replaceFileContents(const char* pPath, const void* pData, int nSize, String& sError) {
    ORV_TRACE("replaceFileContents");
    ORV::setTraceArg(pPath);
    String sPath(pPath);
    if (sPath.length() == 0 || nSize < 0) {
        return fail(FileReplace::kNotCreated, sError, sPath, "open", ENOENT);
    }
    const char* pBytes = static_cast<const char*>(pData);
    const char* pStep = "";
    int nErrno = 0;

    struct stat info;
    if (stat(pPath, &info) == 0 && !S_ISREG(info.st_mode)) {
        return notRegular(sError, sPath);
    }
    // A link is followed, so that the file it names gets the new content.
    char szReal[PATH_MAX];
    if (realpath(pPath, szReal) != nullptr) {
        sPath = szReal;
    }
    String sFolder = getParentFolder(sPath.c_str());
    String sTemp = sPath + ".tmp";

    DiskWriter& disk = DiskWriter::current();
    bool bNotRegular = false;
    int fd = openReplacementFile(disk, sTemp.c_str(), bNotRegular);
    if (fd < 0) {
        nErrno = errno;
        // Whatever stands at the temporary name stays.
        if (bNotRegular) {
            return notRegular(sError, sTemp);
        }
        return fail(isDiskFull(nErrno) ? FileReplace::kNotWritten : FileReplace::kNotCreated, sError, sTemp,
                    "open", nErrno);
    }
    if (!writeAllAndClose(disk, fd, pBytes, nSize, pStep, nErrno)) {
        unlink(sTemp.c_str());
        return fail(FileReplace::kNotWritten, sError, sTemp, pStep, nErrno);
    }
    if (std::rename(sTemp.c_str(), sPath.c_str()) != 0) {
        nErrno = errno;
        unlink(sTemp.c_str());
        return fail(FileReplace::kNotWritten, sError, sPath, "rename", nErrno);
    }
    // The rename itself reaches the disk with the folder.
    int fdFolder = open(sFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdFolder >= 0) {
        fsync(fdFolder);
        close(fdFolder);
    }
    return FileReplace::kDone;
}
