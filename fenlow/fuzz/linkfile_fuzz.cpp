// Reads the input as a link file ("<name>.url") in a game folder that holds the page
// about/index.html, beside a page outside.html one level up, and opens it through openURL with a
// recording opener in place of the desktop. Invariants: at most one target is handed on, and
// only when openURL says so; a target is an http or https URL without control characters, or
// the absolute path of a regular file inside the game folder (never the page outside it).
//
// Seeds (corpus/linkfile_fuzz/): make_seeds.py.
#include "fenlow/app/gameapp.h"
#include "fenlow/app/links.h"

#include "fuzz_support.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::vector<std::string> s_opened; // targets handed on for the current input

bool record(const char* pTarget) {
    s_opened.push_back(pTarget);
    return true;
}

bool hasControlCharacter(const std::string& s) {
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

bool startsWithNoCase(const std::string& s, const std::string& sPrefix) {
    if (s.size() < sPrefix.size()) {
        return false;
    }
    for (size_t i = 0; i < sPrefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != sPrefix[i]) {
            return false;
        }
    }
    return true;
}

bool isRegularFile(const std::string& sPath) {
    struct stat info;
    return stat(sPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 8192) {
        return 0;
    }
    static std::string s_sGame;
    if (s_sGame.empty()) {
        GameApp::disableLogging();
        const std::string& sScratch = qoxfuzz::scratchFolder("linkfile_fuzz");
        s_sGame = sScratch + "/game";
        qoxfuzz::check(mkdir(s_sGame.c_str(), 0700) == 0 && mkdir((s_sGame + "/about").c_str(), 0700) == 0);
        const uint8_t page[] = "<p>page</p>";
        qoxfuzz::writeScratchFile("linkfile_fuzz", "game/about/index.html", page, sizeof(page) - 1);
        qoxfuzz::writeScratchFile("linkfile_fuzz", "outside.html", page, sizeof(page) - 1);
        setURLOpener(record);
    }
    std::string sLink = qoxfuzz::writeScratchFile("linkfile_fuzz", "game/play.url", pData, nSize);
    s_opened.clear();
    bool bOpened = openURL(sLink.c_str());
    qoxfuzz::check(s_opened.size() == (bOpened ? 1u : 0u));
    for (const std::string& sTarget : s_opened) {
        qoxfuzz::check(!hasControlCharacter(sTarget));
        bool bWeb = startsWithNoCase(sTarget, "http://") || startsWithNoCase(sTarget, "https://");
        bool bInside = sTarget.compare(0, s_sGame.size() + 1, s_sGame + "/") == 0 &&
                       sTarget.find("/../") == std::string::npos && isRegularFile(sTarget);
        qoxfuzz::check(bWeb || bInside);
    }
    return 0;
}
