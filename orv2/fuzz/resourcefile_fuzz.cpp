// Opens arbitrary bytes as a resource archive and loads every entry it lists. The library's
// exceptions are the expected answer to damaged input; anything else (a crash, a sanitizer
// report, a huge allocation, a hang) is a fault.
#include "orv2/error.h"
#include "orv2/resourcefile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// One scratch file per process, rewritten for every input and removed at exit.
const std::string& scratchPath() {
    static const std::string s_sPath = [] {
        const char* pTmp = std::getenv("TMPDIR");
        std::string sTemplate =
            std::string(pTmp != nullptr && *pTmp != '\0' ? pTmp : "/tmp") + "/resourcefile_fuzz-XXXXXX";
        int nFd = mkstemp(&sTemplate[0]);
        if (nFd < 0) {
            std::abort();
        }
        close(nFd);
        return sTemplate;
    }();
    static const bool s_bCleanup = [] { return std::atexit([] { unlink(scratchPath().c_str()); }) == 0; }();
    (void)s_bCleanup;
    return s_sPath;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    const std::string& sPath = scratchPath();
    FILE* pFile = std::fopen(sPath.c_str(), "wb");
    if (pFile == nullptr || std::fwrite(pData, 1, nSize, pFile) != nSize || std::fclose(pFile) != 0) {
        std::abort();
    }
    try {
        ORV::ResourceFile archive(sPath.c_str());
        ORV::List<ORV::String> lNames = archive.list();
        for (int i = 0; i < lNames.getLength(); ++i) {
            try {
                ORV::SmartPtr<ORV::Resource> pRes(archive.load(lNames[i].c_str()));
                if (pRes->getSize() != archive.getSize(lNames[i].c_str())) {
                    std::abort();
                }
            } catch (const ORV::Exception&) {
                // A damaged entry; the others may still load.
            }
        }
    } catch (const ORV::Exception&) {
        // A damaged archive.
    }
    return 0;
}
