// Reads the input as the registry's file (lines "K<tab>key" and "V<tab>key<tab>name<tab>text"
// with %XX escapes) and works on it through the registry's functions, which never throw.
// Invariants: a value stored under a key made now reads back as it was stored, text with tabs,
// line breaks and "%" included; and the rewritten file reads back to the same values.
//
// Seeds (corpus/registry_fuzz/): make_registry_seeds.py.
#include "fenlow/platform/registry.h"

#include "fuzz_app.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The default value of the key and the value "Name" of its sub-key "Sub", as read ("" when
// missing), joined by a NUL.
std::string readPair(const char* pKey) {
    char buffer[512];
    std::string s;
    int n = readRegistryValue(HKEY_CURRENT_USER, pKey, nullptr, buffer, sizeof(buffer));
    qoxfuzz::check(n >= 0 && n <= static_cast<int>(sizeof(buffer)) && (n == 0 || buffer[n - 1] == '\0'));
    s += n > 0 ? buffer : "";
    s += '\0';
    std::string sSub = std::string(pKey) + "\\Sub";
    n = readRegistryValue(HKEY_CURRENT_USER, sSub.c_str(), "Name", buffer, sizeof(buffer));
    qoxfuzz::check(n >= 0 && n <= static_cast<int>(sizeof(buffer)) && (n == 0 || buffer[n - 1] == '\0'));
    s += n > 0 ? buffer : "";
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 8192) {
        return 0;
    }
    qoxfuzz::fuzzApp("registry_fuzz");
    const std::string sFolder = qoxfuzz::scratchFolder("registry_fuzz") + "/config/fenlow";
    const std::string sMkdir = qoxfuzz::scratchFolder("registry_fuzz") + "/config";
    mkdir(sMkdir.c_str(), 0700);
    mkdir(sFolder.c_str(), 0700);
    const std::string sPath = sFolder + "/registry";
    FILE* pFile = std::fopen(sPath.c_str(), "wb");
    qoxfuzz::check(pFile != nullptr);
    qoxfuzz::check((nSize == 0 || std::fwrite(pData, 1, nSize, pFile) == nSize) && std::fclose(pFile) == 0);

    // What the file holds for a few keys, before and after a rewrite.
    const char* pKeys[] = {"Software", "Software\\Fenlow", "A", "k"};
    std::string sBefore;
    for (const char* pKey : pKeys) {
        sBefore += readPair(pKey) + '\1';
    }
    const char* pText = "tab\there, line\nbreak, 100% %41 done";
    qoxfuzz::check(createRegistryKey(HKEY_CURRENT_USER, "Fuzz\\Made\\Now"));
    qoxfuzz::check(writeRegistryString(HKEY_CURRENT_USER, "Fuzz\\Made\\Now", "Value", pText));
    char buffer[128];
    int n = readRegistryValue(HKEY_CURRENT_USER, "fuzz\\made\\now", "VALUE", buffer, sizeof(buffer));
    qoxfuzz::check(n == static_cast<int>(std::strlen(pText)) + 1 && std::strcmp(buffer, pText) == 0);
    std::string sAfter;
    for (const char* pKey : pKeys) {
        sAfter += readPair(pKey) + '\1';
    }
    qoxfuzz::check(sBefore == sAfter);

    HKEY key = openRegistryKey(HKEY_CURRENT_USER, "Fuzz\\Made", false);
    qoxfuzz::check(key != nullptr);
    closeRegistryKey(key);
    return 0;
}
