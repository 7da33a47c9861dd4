// What the fuzz targets of every layer share (the fuzz build, and the test build that replays
// their seeds, put this folder on their include path).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qoxfuzz {

// Ends the run when an invariant does not hold: libFuzzer reports the abort as a crash and
// keeps the input that caused it.
inline void check(bool bOk) {
    if (!bOk) {
        std::abort();
    }
}

namespace detail {

inline int removeEntry(const char* pPath, const struct stat*, int, struct FTW*) {
    return std::remove(pPath);
}

inline std::string& scratchFolderPath() {
    static std::string s_sPath;
    return s_sPath;
}

inline void removeScratchFolder() {
    nftw(scratchFolderPath().c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace detail

// This process's scratch folder, made on first use under TMPDIR (else /tmp) and removed with
// everything in it at exit. The name says which target made it.
inline const std::string& scratchFolder(const char* pTarget) {
    std::string& sPath = detail::scratchFolderPath();
    if (sPath.empty()) {
        const char* pTmp = std::getenv("TMPDIR");
        std::string sTemplate =
            std::string(pTmp != nullptr && *pTmp != '\0' ? pTmp : "/tmp") + "/" + pTarget + "-XXXXXX";
        check(mkdtemp(&sTemplate[0]) != nullptr);
        sPath = sTemplate;
        std::atexit(detail::removeScratchFolder);
    }
    return sPath;
}

// Writes the bytes to the file sName of the scratch folder (replacing it) and gives its path.
inline std::string writeScratchFile(const char* pTarget, const char* pName, const uint8_t* pData,
                                    size_t nSize) {
    std::string sPath = scratchFolder(pTarget) + "/" + pName;
    FILE* pFile = std::fopen(sPath.c_str(), "wb");
    check(pFile != nullptr);
    bool bWritten = nSize == 0 || std::fwrite(pData, 1, nSize, pFile) == nSize;
    check(std::fclose(pFile) == 0 && bWritten);
    return sPath;
}

// The bytes of a file ("" when it cannot be read).
inline std::string readFileBytes(const std::string& sPath) {
    std::string sBytes;
    FILE* pFile = std::fopen(sPath.c_str(), "rb");
    if (pFile == nullptr) {
        return sBytes;
    }
    char buffer[4096];
    size_t nRead = 0;
    while ((nRead = std::fread(buffer, 1, sizeof(buffer), pFile)) > 0) {
        sBytes.append(buffer, nRead);
    }
    std::fclose(pFile);
    return sBytes;
}

} // namespace qoxfuzz
