// What the benchmarks share: scratch folders of their own, outside the source tree and the
// user's home.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qoxbench {

// A new folder under $TMPDIR (or /tmp) whose name starts with pPrefix; the run ends with a
// message when none can be made.
inline std::string makeTempDir(const char* pPrefix) {
    const char* pTmp = std::getenv("TMPDIR");
    std::string sTemplate =
        std::string(pTmp != nullptr && *pTmp != '\0' ? pTmp : "/tmp") + "/" + pPrefix + "-XXXXXX";
    if (mkdtemp(&sTemplate[0]) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return sTemplate;
}

// Points the per-user folders (XDG_DATA_HOME, XDG_CONFIG_HOME) at a new temporary folder, so
// that nothing a benchmark saves reaches the user's own settings.
inline void useTempUserFolders(const char* pPrefix) {
    const std::string sDir = makeTempDir(pPrefix);
    setenv("XDG_DATA_HOME", sDir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", sDir.c_str(), 1);
}

} // namespace qoxbench
