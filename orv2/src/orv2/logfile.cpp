/*
 * Appends to a file by path, keeping only that path between calls: write and size each open the
 * file, do their work and close it again, so no position carries over. Reading, telling and
 * seeking throw instead.
 */
#include "orv2/logfile.h"

#include "orv2/error.h"
#include "orv2/file.h"

#include <cstdio>

namespace ORV {

LogFile::LogFile(const char* pPath) : m_sPath(pPath) {
    ORV_TRACE("LogFile::LogFile");
}

int LogFile::read(int, void*) {
    ORV_TRACE("LogFile::read");
    ORV_THROW(BadStateException, "ORV::LogFile::read : LogFiles can't be read");
}

int LogFile::write(int nCount, const void* pBuffer) {
    ORV_TRACE("LogFile::write");
    FILE* pFile = File::openFile(m_sPath.c_str(), "ab");
    if (pFile == nullptr) {
        return 0;
    }
    size_t nWritten = 0;
    if (nCount > 0 && pBuffer != nullptr) {
        nWritten = fwrite(pBuffer, 1, static_cast<size_t>(nCount), pFile);
    }
    // fclose flushes what fwrite left buffered, so a failure here overrides the fwrite count and
    // the caller gets 0.
    if (fclose(pFile) != 0) {
        return 0;
    }
    return static_cast<int>(nWritten);
}

int LogFile::tell() {
    ORV_TRACE("LogFile::tell");
    ORV_THROW(BadStateException, "ORV::LogFile::read : LogFiles can't be seeked");
}

void LogFile::seek(int) {
    ORV_TRACE("LogFile::seek");
    ORV_THROW(BadStateException, "ORV::LogFile::read : LogFiles can't be seeked");
}

int LogFile::size() {
    ORV_TRACE("LogFile::size");
    FILE* pFile = File::openFile(m_sPath.c_str(), "rb");
    if (pFile == nullptr) {
        return 0;
    }
    long nSize = -1;
    if (fseek(pFile, 0, SEEK_END) == 0) {
        nSize = ftell(pFile);
    }
    fclose(pFile);
    // A failed fseek or ftell leaves nSize negative, which is reported as 0.
    return nSize < 0 ? 0 : static_cast<int>(nSize);
}

bool LogFile::hasMode(int nMode) {
    ORV_TRACE("LogFile::hasMode");
    return nMode == kModeWrite;
}

} // namespace ORV
