#include "fenlow/app/links.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/platform/launch.h"
#include "fenlow/platform/platform.h"
#include "fenlow/platform/registry.h"
#include "fenlow/platform/sysutil.h"
#include "orv2/error.h"

#include <cstdio>
#include <sys/stat.h>

using ORV::String;

namespace {

const char* const kDefaultHighScoreSpec = "https://www.zorbel.example/qox_highscore.php?f=fenlow&plat=linux";
const char* const kDefaultHomeSpec = "https://www.zorbel.example/index.php?f=fenlow&plat=linux";
// A link file larger than this is not a link file.
constexpr long kMaxLinkFileSize = 64 * 1024;
// Bytes of a registry value holding a URL, terminator included.
constexpr int kRegistryBufferSize = 1024;

// How long the desktop's handler may take to fail before it counts as started.
constexpr int kDefaultOpenerWaitMs = 4000;

URLOpener s_pOpener = nullptr;
int s_nOpenerWaitMs = kDefaultOpenerWaitMs;
String s_sHighScoreSpec = kDefaultHighScoreSpec;
String s_sHomeSpec = kDefaultHomeSpec;

// The application's platform opens it when there is one; else xdg-open is started directly.
bool openWithDesktop(const char* pTarget) {
    GameApp* pApp = GameApp::get();
    if (pApp != nullptr && pApp->getPlatform() != nullptr) {
        return pApp->getPlatform()->openURL(pTarget);
    }
    return launchDesktopOpener(pTarget);
}

bool startsWithNoCase(const String& s, const char* pPrefix) {
    String sPrefix(pPrefix);
    return s.left(sPrefix.length()).toLower() == sPrefix.toLower().c_str();
}

bool isWebURL(const String& sUrl) {
    return startsWithNoCase(sUrl, "http://") || startsWithNoCase(sUrl, "https://");
}

bool hasControlCharacter(const String& s) {
    for (int i = 0; i < s.length(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

bool isRegularFile(const char* pPath) {
    struct stat info;
    return stat(pPath, &info) == 0 && S_ISREG(info.st_mode);
}

// The URL of the "URL=" line in the "[InternetShortcut]" section of a link file; "" when the
// file cannot be read, is too large or has no such line.
String readLinkFile(const char* pPath) {
    FILE* pFile = std::fopen(pPath, "rb");
    if (pFile == nullptr) {
        return String();
    }
    String sText;
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof(buf), pFile)) > 0 && sText.length() <= kMaxLinkFileSize) {
        sText += String(buf, static_cast<int>(n));
    }
    std::fclose(pFile);
    if (sText.length() > kMaxLinkFileSize) {
        return String();
    }
    ORV::List<String> lLines = sText.split("\r\n");
    bool bInSection = false;
    for (int i = 0; i < lLines.getLength(); ++i) {
        String sLine = lLines[i].trim();
        if (sLine.left(1) == "[") {
            bInSection = sLine.toLower() == "[internetshortcut]";
        } else if (bInSection && startsWithNoCase(sLine, "URL=")) {
            return sLine.startingAt(4).trim();
        }
    }
    return String();
}

// The file a link file's relative link names, as an absolute path: the link is read against the
// folder of the link file and must stay inside it (no absolute path, no ".." level, no scheme or
// other ":", no backslash) and name a regular file; "" otherwise. A page shipped beside the game
// is linked this way, so opening it needs no network.
String linkedLocalFile(const char* pLinkPath, const String& sLinked) {
    if (sLinked.length() == 0 || sLinked[0] == '/' || sLinked.findChar(':') >= 0 ||
        sLinked.findChar('\\') >= 0 || hasControlCharacter(sLinked)) {
        return String();
    }
    ORV::List<String> lLevels = sLinked.split("/");
    for (int i = 0; i < lLevels.getLength(); ++i) {
        if (lLevels[i] == "..") {
            return String();
        }
    }
    String sLinkFile = getFullPath(pLinkPath);
    int nSlash = sLinkFile.findLastChar('/');
    if (nSlash < 0) {
        return String();
    }
    String sTarget = getFullPath((sLinkFile.left(nSlash + 1) + sLinked).c_str());
    return sTarget.length() > 0 && isRegularFile(sTarget.c_str()) ? sTarget : String();
}

// What openURL hands on for the target; "" when it is refused.
String checkedTarget(const char* pUrl) {
    String sUrl(pUrl);
    if (sUrl.length() == 0 || hasControlCharacter(sUrl)) {
        return String();
    }
    if (isWebURL(sUrl)) {
        return sUrl;
    }
    if (!isRegularFile(pUrl)) {
        return String();
    }
    if (sUrl.right(4).toLower() == ".url") {
        String sLinked = readLinkFile(pUrl);
        if (isWebURL(sLinked)) {
            return hasControlCharacter(sLinked) ? String() : sLinked;
        }
        return linkedLocalFile(pUrl, sLinked);
    }
    return getFullPath(pUrl);
}

void openPage(const String& sSpec, const char* pExtraQuery) {
    String sUrl = resolveURLSpec(sSpec.c_str());
    if (pExtraQuery != nullptr && pExtraQuery[0] != 0) {
        sUrl = appendQuerySeparator(sUrl.c_str()) + pExtraQuery;
    }
    openURL(fixQuerySeparators(sUrl).c_str());
}

} // namespace

String appendQuerySeparator(const char* pUrl) {
    String sUrl(pUrl);
    return sUrl + (sUrl.findChar('?') < 0 ? "?" : "&");
}

String fixQuerySeparators(const String& sUrl) {
    int nFirst = sUrl.findChar('?');
    if (nFirst < 0) {
        return sUrl;
    }
    return sUrl.left(nFirst + 1) + sUrl.startingAt(nFirst + 1).replaceAll("?", "&");
}

String encodeURLComponent(const char* pText) {
    static const char kHex[] = "0123456789ABCDEF";
    String sOut;
    for (const char* p = pText != nullptr ? pText : ""; *p != '\0'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        bool bKeep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (bKeep) {
            sOut += static_cast<char>(c);
        } else {
            sOut += '%';
            sOut += kHex[c >> 4];
            sOut += kHex[c & 0xF];
        }
    }
    return sOut;
}

String resolveRegistryURL(const char* pSpec) {
    ORV_TRACE("resolveRegistryURL");
    String sRest = String(pSpec).startingAt(5);
    int nSlash = sRest.findLastChar('\\');
    String sKey = nSlash < 0 ? sRest : sRest.left(nSlash);
    String sValue = nSlash < 0 ? String() : sRest.startingAt(nSlash + 1);
    char buf[kRegistryBufferSize];
    if (readRegistryValue(HKEY_CURRENT_USER, sKey.c_str(), sValue.c_str(), buf, sizeof(buf)) <= 0) {
        return String();
    }
    return String(buf);
}

String resolveEnvURL(const char* pSpec) {
    ORV_TRACE("resolveEnvURL");
    return GameApp::getEnvironmentVariable(String(pSpec).startingAt(5).c_str());
}

String resolveURLSpec(const char* pSpec) {
    String sSpec(pSpec);
    if (sSpec.left(5) == "KEY::") {
        return resolveRegistryURL(pSpec);
    }
    if (sSpec.left(5) == "ENV::") {
        return resolveEnvURL(pSpec);
    }
    return sSpec;
}

bool launchDesktopOpener(const char* pTarget) {
    ORV_TRACE("launchDesktopOpener");
    // The handler's complaints (xdg-open lists the browsers it could not find) belong in the
    // log, not on the player's terminal.
    String sLog = GameApp::getLogFile() != nullptr ? GameApp::getLogFilePath() : String();
    if (launchDetached("xdg-open", pTarget, sLog.length() > 0 ? sLog.c_str() : nullptr, s_nOpenerWaitMs)) {
        return true;
    }
    GameApp::log("U: Opener failed : %s\n", pTarget);
    return false;
}

void setDesktopOpenerWait(int nMilliseconds) {
    s_nOpenerWaitMs = nMilliseconds < 0 ? 0 : nMilliseconds;
}

int getDesktopOpenerWait() {
    return s_nOpenerWaitMs;
}

void setURLOpener(URLOpener pOpener) {
    s_pOpener = pOpener;
}

bool openURL(const char* pUrl) {
    ORV_TRACE("openURL");
    ORV::setTraceArg(pUrl);
    String sTarget = checkedTarget(pUrl);
    if (sTarget.length() == 0) {
        GameApp::log("U: Not opened : %s\n", pUrl != nullptr ? pUrl : "(null)");
        return false;
    }
    return (s_pOpener != nullptr ? s_pOpener : openWithDesktop)(sTarget.c_str());
}

void setHighScorePageSpec(const char* pSpec) {
    s_sHighScoreSpec = pSpec != nullptr ? pSpec : kDefaultHighScoreSpec;
}

String getHighScorePageSpec() {
    return s_sHighScoreSpec;
}

void setHomePageSpec(const char* pSpec) {
    s_sHomeSpec = pSpec != nullptr ? pSpec : kDefaultHomeSpec;
}

String getHomePageSpec() {
    return s_sHomeSpec;
}

void openHighScorePage(const char* pExtraQuery) {
    ORV_TRACE("openHighScorePage");
    GameApp::log("U: >oHU\n");
    openPage(s_sHighScoreSpec, pExtraQuery);
    GameApp::log("U: <oHU\n");
}

void openHomePage(const char* pExtraQuery) {
    ORV_TRACE("openHomePage");
    GameApp::log("U: >oVU\n");
    openPage(s_sHomeSpec, pExtraQuery);
    GameApp::log("U: <oVU\n");
}
