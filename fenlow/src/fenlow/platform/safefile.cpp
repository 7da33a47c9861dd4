#include "fenlow/platform/safefile.h"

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

bool fail(String& sError, const String& sPath, const char* pStep, int nErrno) {
    sError = String::format("%s : %s failed (%s)", sPath.c_str(), pStep, std::strerror(nErrno));
    return false;
}

// Writes all bytes to fd, flushes them to the disk (unless bSync is false) and closes fd;
// each step checked. False with the failed step and errno.
bool writeAllAndClose(int fd, const char* pData, int nSize, bool bSync, const char*& pStep, int& nErrno) {
    int nDone = 0;
    while (nDone < nSize) {
        ssize_t n = write(fd, pData + nDone, static_cast<size_t>(nSize - nDone));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            pStep = "write";
            nErrno = n < 0 ? errno : ENOSPC;
            close(fd);
            return false;
        }
        nDone += static_cast<int>(n);
    }
    if (bSync && fsync(fd) != 0) {
        pStep = "fsync";
        nErrno = errno;
        close(fd);
        return false;
    }
    if (close(fd) != 0) {
        pStep = "close";
        nErrno = errno;
        return false;
    }
    return true;
}

} // namespace

bool replaceFileContents(const char* pPath, const void* pData, int nSize, String& sError) {
    ORV_TRACE("replaceFileContents");
    ORV::setTraceArg(pPath);
    String sPath(pPath);
    if (sPath.length() == 0 || nSize < 0) {
        return fail(sError, sPath, "open", ENOENT);
    }
    const char* pBytes = static_cast<const char*>(pData);
    const char* pStep = "";
    int nErrno = 0;

    struct stat info;
    if (stat(pPath, &info) == 0 && !S_ISREG(info.st_mode)) {
        // Not a file to replace: written in place.
        int fd = open(pPath, O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) {
            return fail(sError, sPath, "open", errno);
        }
        if (!writeAllAndClose(fd, pBytes, nSize, false, pStep, nErrno)) {
            return fail(sError, sPath, pStep, nErrno);
        }
        return true;
    }
    // A link is followed, so that the file it names gets the new content.
    char szReal[PATH_MAX];
    if (realpath(pPath, szReal) != nullptr) {
        sPath = szReal;
    }
    int nSlash = sPath.findLastChar('/');
    String sFolder = nSlash < 0 ? String(".") : (nSlash == 0 ? String("/") : sPath.left(nSlash));
    String sTemp = sPath + ".tmp";

    int fd = open(sTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return fail(sError, sTemp, "open", errno);
    }
    if (!writeAllAndClose(fd, pBytes, nSize, true, pStep, nErrno)) {
        unlink(sTemp.c_str());
        return fail(sError, sTemp, pStep, nErrno);
    }
    if (std::rename(sTemp.c_str(), sPath.c_str()) != 0) {
        nErrno = errno;
        unlink(sTemp.c_str());
        return fail(sError, sPath, "rename", nErrno);
    }
    // The rename itself reaches the disk with the folder.
    int fdFolder = open(sFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdFolder >= 0) {
        fsync(fdFolder);
        close(fdFolder);
    }
    return true;
}
