#include "fenlow/platform/sysutil.h"

#include "orv2/error.h"
#include "orv2/list_impl.h"
#include "orv2/memstream.h"
#include "orv2/random.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

using ORV::List;
using ORV::MemStream;
using ORV::String;

namespace {

// The symbols of the byte encoding; a symbol's position is its 6-bit value.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// Probe names drawn before isFolderWritable gives up on a folder full of taken names.
constexpr int kProbeAttempts = 64;
// Room of the working-folder buffer.
constexpr int kCwdBufSize = 4096;
// Mode of the folders this code creates: private to the user.
constexpr mode_t kFolderMode = 0700;

// text with "/" appended unless it is "" or already ends in one.
String withSlash(const String& sText) {
    if (sText.length() > 0 && sText[-1] != '/') {
        return sText + "/";
    }
    return sText;
}

// An absolute folder from the variable sVar when it holds one, else the home folder followed by
// pFallback; "" when neither is known.
String xdgFolder(const char* pVar, const char* pFallback) {
    const char* pValue = std::getenv(pVar);
    if (pValue != nullptr && pValue[0] == '/') {
        return withSlash(pValue);
    }
    String sHome = getHomeFolder();
    if (sHome.length() == 0) {
        return "";
    }
    return sHome + pFallback;
}

// The password-database entry of the effective user, copied into sHome and sName; false when
// there is none.
bool lookUpUser(String* pHome, String* pName) {
    long nSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(nSize > 0 ? static_cast<size_t>(nSize) : 16384);
    struct passwd pw;
    struct passwd* pResult = nullptr;
    int nErr;
    while ((nErr = getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &pResult)) == ERANGE &&
           buf.size() < (1u << 20)) {
        buf.resize(buf.size() * 2);
    }
    if (nErr != 0 || pResult == nullptr) {
        return false;
    }
    if (pHome != nullptr) {
        *pHome = pw.pw_dir != nullptr ? pw.pw_dir : "";
    }
    if (pName != nullptr) {
        *pName = pw.pw_name != nullptr ? pw.pw_name : "";
    }
    return true;
}

// The 6-bit value of symbol c; symbols outside the alphabet count as the first one.
int symbolValue(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '-') {
        return 62;
    }
    if (c == '_') {
        return 63;
    }
    return 0;
}

} // namespace

String getHomeFolder() {
    ORV_TRACE("getHomeFolder");
    const char* pHome = std::getenv("HOME");
    if (pHome != nullptr && pHome[0] != 0) {
        return withSlash(pHome);
    }
    String sHome;
    if (!lookUpUser(&sHome, nullptr)) {
        return "";
    }
    return withSlash(sHome);
}

String getUserDataFolder() {
    ORV_TRACE("getUserDataFolder");
    return xdgFolder("XDG_DATA_HOME", ".local/share/");
}

String getUserConfigFolder() {
    ORV_TRACE("getUserConfigFolder");
    return xdgFolder("XDG_CONFIG_HOME", ".config/");
}

bool createFolderPath(const char* path) {
    ORV_TRACE("createFolderPath");
    if (path == nullptr || path[0] == 0) {
        return false;
    }
    String sPath(path);
    int nLength = sPath.length();
    // Each level from the outermost; a level that exists (or cannot be made) is left to the
    // final check, so a regular file in the way fails there.
    for (int i = 1; i <= nLength; ++i) {
        if (i == nLength || sPath[i] == '/') {
            String sLevel = sPath.left(i);
            if (sLevel[-1] != '/') {
                mkdir(sLevel.c_str(), kFolderMode);
            }
        }
    }
    return folderExists(path);
}

bool isFolderWritable(const char* folder) {
    ORV_TRACE("isFolderWritable");
    String sFolder(folder);
    ORV::Random random;
    for (int nAttempt = 0; nAttempt < kProbeAttempts; ++nAttempt) {
        unsigned nHigh = random.nextU32();
        unsigned nLow = random.nextU32();
        String sProbe = sFolder + String::format("%08X%08X", nHigh, nLow);
        int fd = open(sProbe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            unlink(sProbe.c_str());
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

String getAppDataFolder(const char* subPath) {
    ORV_TRACE("getAppDataFolder");
    String sFolder = getUserDataFolder();
    if (sFolder.length() > 0) {
        if (subPath != nullptr) {
            List<String> lLevels = String(subPath).split("\\/");
            for (auto* pNode = lLevels.iterFirst(); pNode != nullptr; pNode = lLevels.iterNext()) {
                sFolder += pNode->value;
                sFolder += '/';
            }
        }
        // A folder that is there already holds what the program kept in it: it is the answer
        // even when it cannot be written now (the saves say so), so that what it holds is read
        // and no second, empty store begins elsewhere.
        if (folderExists(sFolder.c_str()) ||
            (createFolderPath(sFolder.c_str()) && isFolderWritable(sFolder.c_str()))) {
            return sFolder;
        }
    }
    String sHome = getHomeFolder();
    if (sHome.length() > 0 && isFolderWritable(sHome.c_str())) {
        return sHome;
    }
    return "";
}

bool folderExists(const char* path) {
    ORV_TRACE("folderExists");
    struct stat st;
    return path != nullptr && path[0] != 0 && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

String getParentFolder(const char* path) {
    ORV_TRACE("getParentFolder");
    String sPath(path);
    int nSlash = sPath.findLastChar('/');
    if (nSlash < 0) {
        return ".";
    }
    return nSlash == 0 ? String("/") : sPath.left(nSlash);
}

String getCurrentFolder() {
    ORV_TRACE("getCurrentFolder");
    char aBuf[kCwdBufSize];
    if (getcwd(aBuf, sizeof(aBuf)) == nullptr) {
        return "";
    }
    return withSlash(aBuf);
}

String getFullPath(const char* path) {
    ORV_TRACE("getFullPath");
    String sPath(path);
    String sJoined;
    if (sPath.length() > 0 && sPath[0] == '/') {
        sJoined = sPath;
    } else {
        String sCwd = getCurrentFolder();
        if (sCwd.length() == 0) {
            return "";
        }
        sJoined = sCwd + sPath;
    }
    List<String> lLevels;
    List<String> lParts = sJoined.split("/");
    for (auto* pNode = lParts.iterFirst(); pNode != nullptr; pNode = lParts.iterNext()) {
        if (pNode->value == ".") {
            continue;
        }
        if (pNode->value == "..") {
            if (!lLevels.isEmpty()) {
                lLevels.removeAt(lLevels.getLength() - 1);
            }
            continue;
        }
        lLevels.append(pNode->value);
    }
    String sFull = "/";
    sFull += lLevels.join("/");
    if (sPath.length() > 0 && sPath[-1] == '/') {
        sFull = withSlash(sFull);
    }
    if (sFull.length() >= PATH_MAX) {
        return "";
    }
    return sFull;
}

String getUserName() {
    ORV_TRACE("getUserName");
    String sName;
    if (!lookUpUser(nullptr, &sName)) {
        return "";
    }
    return sName;
}

String getFolderPrefix() {
    return "";
}

String encodeBytes(const unsigned char* data, int length) {
    ORV_TRACE("encodeBytes");
    if (data == nullptr || length < 1) {
        return "";
    }
    std::vector<char> text;
    text.reserve(static_cast<size_t>((length + 2) / 3) * 4 + 1);
    for (int i = 0; i < length; i += 3) {
        unsigned b0 = data[i];
        unsigned b1 = i + 1 < length ? data[i + 1] : 0;
        unsigned b2 = i + 2 < length ? data[i + 2] : 0;
        text.push_back(kAlphabet[b0 >> 2]);
        text.push_back(kAlphabet[((b0 << 4) & 0x3F) | (b1 >> 4)]);
        text.push_back(kAlphabet[((b1 << 2) & 0x3F) | (b2 >> 6)]);
        text.push_back(kAlphabet[b2 & 0x3F]);
    }
    return String(text.data(), static_cast<int>(text.size()));
}

MemStream* decodeBytes(const char* text) {
    ORV_TRACE("decodeBytes");
    MemStream* pStream = new MemStream();
    if (text == nullptr) {
        return pStream;
    }
    const char* p = text;
    while (*p != 0) {
        int aValue[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4 && *p != 0; ++k) {
            aValue[k] = symbolValue(*p++);
        }
        unsigned char aBytes[3] = {
            static_cast<unsigned char>((aValue[0] << 2) | ((aValue[1] >> 4) & 3)),
            static_cast<unsigned char>(((aValue[1] << 4) | ((aValue[2] >> 2) & 0xF)) & 0xFF),
            static_cast<unsigned char>(((aValue[2] << 6) | (aValue[3] & 0x3F)) & 0xFF),
        };
        pStream->write(3, aBytes);
    }
    return pStream;
}

String getOSText() {
    struct utsname info;
    if (uname(&info) != 0) {
        return "Unknown";
    }
    return String::format("%s %s [%s]", info.sysname, info.release, info.machine);
}

int getPhysicalMemoryMB(bool total) {
    struct sysinfo info;
    if (sysinfo(&info) != 0) {
        return 0;
    }
    unsigned long long bytes =
        static_cast<unsigned long long>(total ? info.totalram : info.freeram) * info.mem_unit;
    return static_cast<int>(bytes >> 20);
}
