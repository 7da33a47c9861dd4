/*
 * Makes a uniquely named folder with mkdtemp, deletes trees with nftw, and moves whole files
 * through stdio in binary mode. A failed mkdtemp leaves the path empty, so the destructor removes
 * nothing.
 */
#include "support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qoxtest {

namespace {

int removeEntry(const char* pPath, const struct stat*, int, struct FTW*) {
    ::remove(pPath);
    // Zero keeps nftw walking past an entry that could not be removed.
    return 0;
}

} // namespace

TempDir::TempDir(const char* pTag) {
    const char* pTmp = std::getenv("TMPDIR");
    std::string sBase = pTmp != nullptr && *pTmp != '\0' ? pTmp : "/tmp";
    std::string sTemplate = sBase + "/" + pTag + "-XXXXXX";
    std::vector<char> buf(sTemplate.begin(), sTemplate.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) != nullptr) {
        m_sPath = buf.data();
    }
}

TempDir::~TempDir() {
    if (!m_sPath.empty()) {
        removeTree(m_sPath);
    }
}

void removeTree(const std::string& sPath) {
    // Depth first empties a folder before removing it; FTW_PHYS keeps the walk from following
    // symbolic links out of the tree.
    nftw(sPath.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool writeFileBytes(const std::string& sPath, const std::string& sBytes) {
    FILE* pFile = fopen(sPath.c_str(), "wb");
    if (pFile == nullptr) {
        return false;
    }
    bool bOk = fwrite(sBytes.data(), 1, sBytes.size(), pFile) == sBytes.size();
    // fclose runs even after a short write, and its final flush can fail too.
    return fclose(pFile) == 0 && bOk;
}

std::string readFileBytes(const std::string& sPath) {
    std::string sBytes;
    FILE* pFile = fopen(sPath.c_str(), "rb");
    if (pFile == nullptr) {
        return sBytes;
    }
    char aBuf[4096];
    size_t n;
    while ((n = fread(aBuf, 1, sizeof(aBuf), pFile)) > 0) {
        sBytes.append(aBuf, n);
    }
    fclose(pFile);
    return sBytes;
}

} // namespace qoxtest
