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

// What failed, for the log (sError) and, when asked for, for a person (*pRefusal).
struct Failure {
    String& sError;
    String* pRefusal;
};

FileReplace fail(FileReplace result, Failure failure, const String& sPath, const char* pStep, int nErrno) {
    failure.sError = String::format("%s : %s failed (%s)", sPath.c_str(), pStep, std::strerror(nErrno));
    if (failure.pRefusal != nullptr) {
        *failure.pRefusal =
            String::format("%s (%s)", getParentFolder(sPath.c_str()).c_str(), std::strerror(nErrno));
    }
    return result;
}

FileReplace notRegular(Failure failure, const String& sPath) {
    failure.sError = String::format("%s : not a regular file", sPath.c_str());
    if (failure.pRefusal != nullptr) {
        *failure.pRefusal = String::format("%s (not a regular file)", sPath.c_str());
    }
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

FileReplace replaceFileContents(const char* pPath, const void* pData, int nSize, String& sError,
                                String* pRefusal) {
    ORV_TRACE("replaceFileContents");
    Failure failure{sError, pRefusal};
    ORV::setTraceArg(pPath);
    String sPath(pPath);
    if (sPath.length() == 0 || nSize < 0) {
        return fail(FileReplace::kNotCreated, failure, sPath, "open", ENOENT);
    }
    const char* pBytes = static_cast<const char*>(pData);
    const char* pStep = "";
    int nErrno = 0;

    struct stat info;
    if (stat(pPath, &info) == 0 && !S_ISREG(info.st_mode)) {
        return notRegular(failure, sPath);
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
            return notRegular(failure, sTemp);
        }
        return fail(isDiskFull(nErrno) ? FileReplace::kNotWritten : FileReplace::kNotCreated, failure, sTemp,
                    "open", nErrno);
    }
    if (!writeAllAndClose(disk, fd, pBytes, nSize, pStep, nErrno)) {
        unlink(sTemp.c_str());
        return fail(FileReplace::kNotWritten, failure, sTemp, pStep, nErrno);
    }
    if (std::rename(sTemp.c_str(), sPath.c_str()) != 0) {
        nErrno = errno;
        unlink(sTemp.c_str());
        return fail(FileReplace::kNotWritten, failure, sPath, "rename", nErrno);
    }
    // The rename itself reaches the disk with the folder.
    int fdFolder = open(sFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdFolder >= 0) {
        fsync(fdFolder);
        close(fdFolder);
    }
    return FileReplace::kDone;
}
