#include "fenlow/platform/registry.h"

#include "fenlow/platform/sysutil.h"
#include "orv2/error.h"
#include "orv2/file.h"
#include "orv2/list_impl.h"
#include "orv2/str.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using ORV::List;
using ORV::String;

struct RegistryKey {
    String sPath;   // levels below the root joined by "\"; "" for the root itself
    bool bWritable; // opened to set values
    bool bRoot;     // a root, which is never freed
};

namespace {

RegistryKey s_currentUser{String(), true, true};

// Folder of the registry file below the user's settings folder.
const char kFolderName[] = "fenlow/";
// File name of the registry.
const char kFileName[] = "registry";
// First line of the file; lines starting with "#" are comments.
const char kHeader[] =
    "# fenlow registry: K<tab>key or V<tab>key<tab>name<tab>text, bytes below 32, 127 and % "
    "written as %XX\n";

struct RegistryValue {
    String sKey;  // path of the key holding the value
    String sName; // value name, "" for the default value
    String sText; // the stored text
};

// The whole registry in memory.
struct RegistryStore {
    std::vector<String> keys;          // every key but the root, parents before children
    std::vector<RegistryValue> values; // every value, in the order first stored
};

bool sameName(const String& a, const String& b) {
    return a.toLower() == b.toLower();
}

// The folder holding the registry file, with a trailing "/"; "" when unknown.
String registryFolder() {
    String sConfig = getUserConfigFolder();
    return sConfig.length() > 0 ? sConfig + kFolderName : String();
}

// The path of subKey below the key pBase, levels joined by "\".
String keyPath(const RegistryKey* pBase, const char* subKey) {
    List<String> lLevels = String(pBase->sPath).split("\\");
    lLevels.appendAll(String(subKey).split("\\"));
    return lLevels.join("\\");
}

String escapeField(const String& sText) {
    String sOut;
    for (const char* p = sText.c_str(); *p != 0; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F || c == '%') {
            sOut += String::format("%%%02X", c);
        } else {
            sOut += static_cast<char>(c);
        }
    }
    return sOut;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The reverse of escapeField; a "%" not followed by two hex digits stays as it is, and an
// escaped zero byte is dropped (a text cannot hold it).
String unescapeField(const char* pBegin, const char* pEnd) {
    String sOut;
    for (const char* p = pBegin; p < pEnd; ++p) {
        if (*p == '%' && pEnd - p >= 3 && hexDigit(p[1]) >= 0 && hexDigit(p[2]) >= 0) {
            sOut += static_cast<char>(hexDigit(p[1]) * 16 + hexDigit(p[2]));
            p += 2;
        } else {
            sOut += *p;
        }
    }
    return sOut;
}

// The tab-separated fields of one line, empty fields kept.
std::vector<String> splitFields(const char* pBegin, const char* pEnd) {
    std::vector<String> fields;
    const char* pField = pBegin;
    for (const char* p = pBegin;; ++p) {
        if (p == pEnd || *p == '\t') {
            fields.push_back(unescapeField(pField, p));
            if (p == pEnd) {
                break;
            }
            pField = p + 1;
        }
    }
    return fields;
}

bool hasKey(const RegistryStore& store, const String& sPath) {
    if (sPath.length() == 0) {
        return true;
    }
    for (const String& sKey : store.keys) {
        if (sameName(sKey, sPath)) {
            return true;
        }
    }
    return false;
}

RegistryValue* findValue(RegistryStore& store, const String& sKey, const String& sName) {
    for (RegistryValue& value : store.values) {
        if (sameName(value.sKey, sKey) && sameName(value.sName, sName)) {
            return &value;
        }
    }
    return nullptr;
}

// Reads the registry file into store; a missing file is an empty registry. False when the
// settings folder is unknown or the file cannot be read.
bool loadStore(RegistryStore& store) {
    String sFolder = registryFolder();
    if (sFolder.length() == 0) {
        return false;
    }
    String sPath = sFolder + kFileName;
    struct stat st;
    if (stat(sPath.c_str(), &st) != 0) {
        return true;
    }
    String sText;
    try {
        ORV::File file(sPath.c_str(), 1);
        file.readAllInto(sText);
    } catch (const ORV::Exception&) {
        return false;
    }
    const char* p = sText.c_str();
    while (*p != 0) {
        const char* pEnd = std::strchr(p, '\n');
        if (pEnd == nullptr) {
            pEnd = p + std::strlen(p);
        }
        if (*p != '#') {
            std::vector<String> fields = splitFields(p, pEnd);
            if (fields.size() == 2 && fields[0] == "K" && !hasKey(store, fields[1])) {
                store.keys.push_back(fields[1]);
            } else if (fields.size() == 4 && fields[0] == "V") {
                RegistryValue* pValue = findValue(store, fields[1], fields[2]);
                if (pValue != nullptr) {
                    pValue->sText = fields[3];
                } else {
                    store.values.push_back(RegistryValue{fields[1], fields[2], fields[3]});
                }
            }
        }
        p = *pEnd != 0 ? pEnd + 1 : pEnd;
    }
    return true;
}

bool writeAll(int fd, const String& sText) {
    const char* p = sText.c_str();
    size_t nLeft = static_cast<size_t>(sText.length());
    while (nLeft > 0) {
        ssize_t n = write(fd, p, nLeft);
        if (n <= 0) {
            return false;
        }
        p += n;
        nLeft -= static_cast<size_t>(n);
    }
    return true;
}

// Writes store as the new registry file: a temporary file beside it, flushed to the disk and
// renamed over the old one.
bool saveStore(const RegistryStore& store) {
    String sFolder = registryFolder();
    if (sFolder.length() == 0 || !createFolderPath(sFolder.c_str())) {
        return false;
    }
    String sText = kHeader;
    for (const String& sKey : store.keys) {
        sText += "K\t" + escapeField(sKey) + "\n";
    }
    for (const RegistryValue& value : store.values) {
        sText += "V\t" + escapeField(value.sKey) + "\t" + escapeField(value.sName) + "\t" +
                 escapeField(value.sText) + "\n";
    }
    String sTemp = sFolder + kFileName + ".XXXXXX";
    std::vector<char> tempName(sTemp.c_str(), sTemp.c_str() + sTemp.length() + 1);
    int fd = mkstemp(tempName.data()); // made with mode 0600
    if (fd < 0) {
        return false;
    }
    bool bOk = writeAll(fd, sText) && fsync(fd) == 0;
    bOk = close(fd) == 0 && bOk;
    String sPath = sFolder + kFileName;
    if (!bOk || rename(tempName.data(), sPath.c_str()) != 0) {
        unlink(tempName.data());
        return false;
    }
    return true;
}

} // namespace

RegistryKey* const HKEY_CURRENT_USER = &s_currentUser;

bool createRegistryKey(HKEY root, const char* subKey) {
    ORV_TRACE("createRegistryKey");
    RegistryStore store;
    if (root == nullptr || !loadStore(store)) {
        return false;
    }
    String sPath = keyPath(root, subKey);
    List<String> lLevels = sPath.split("\\");
    String sLevel;
    bool bChanged = false;
    for (auto* pNode = lLevels.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        if (sLevel.length() > 0) {
            sLevel += "\\";
        }
        sLevel += pNode->value;
        if (!hasKey(store, sLevel)) {
            store.keys.push_back(sLevel);
            bChanged = true;
        }
    }
    return !bChanged || saveStore(store);
}

HKEY openRegistryKey(HKEY root, const char* subKey, bool forWriting) {
    ORV_TRACE("openRegistryKey");
    RegistryStore store;
    if (root == nullptr || !loadStore(store)) {
        return nullptr;
    }
    String sPath = keyPath(root, subKey);
    if (!hasKey(store, sPath)) {
        return nullptr;
    }
    return new RegistryKey{sPath, forWriting, false};
}

void closeRegistryKey(HKEY key) {
    ORV_TRACE("closeRegistryKey");
    if (key != nullptr && !key->bRoot) {
        delete key;
    }
}

bool writeRegistryString(HKEY root, const char* subKey, const char* valueName, const char* text) {
    ORV_TRACE("writeRegistryString");
    if (text == nullptr) {
        return false;
    }
    HKEY key = openRegistryKey(root, subKey, true);
    if (key == nullptr) {
        return false;
    }
    RegistryStore store;
    bool bOk = key->bWritable && loadStore(store);
    if (bOk) {
        RegistryValue* pValue = findValue(store, key->sPath, valueName);
        if (pValue != nullptr) {
            pValue->sText = text;
        } else {
            store.values.push_back(RegistryValue{key->sPath, valueName, text});
        }
        bOk = saveStore(store);
    }
    closeRegistryKey(key);
    return bOk;
}

int readRegistryValue(HKEY root, const char* subKey, const char* valueName, void* buffer, int bufferSize) {
    ORV_TRACE("readRegistryValue");
    HKEY key = openRegistryKey(root, subKey, false);
    if (key == nullptr) {
        return 0;
    }
    RegistryStore store;
    int nStored = 0;
    if (loadStore(store)) {
        const RegistryValue* pValue = findValue(store, key->sPath, valueName);
        int nSize = pValue != nullptr ? pValue->sText.length() + 1 : 0;
        if (pValue != nullptr && buffer != nullptr && bufferSize >= nSize) {
            std::memcpy(buffer, pValue->sText.c_str(), static_cast<size_t>(nSize));
            nStored = nSize;
        }
    }
    closeRegistryKey(key);
    return nStored;
}
