/*
 * Turns keys into 32-bit hashes and into text for messages, and picks bucket counts. The overloads
 * reduce to a few shared paths: wide integers and pointers go through fold, strings through the
 * char pointer versions. Nothing here keeps state between calls.
 */
#include "orv2/hash.h"

#include "orv2/error.h"

#include <cstdint>

namespace ORV {

namespace {

// The bucket counts a table moves between when its owner rehashes it.
const int s_nTableSizes[] = {5, 11, 23, 47, 97, 197, 397, 797, 1597, 3203, 6421};

// 0x0000000100000002 gives 1 ^ 2 = 3. A 64-bit -1 gives 0, as its halves cancel, while an int -1
// stays -1; equal numbers of different key types may therefore hash differently.
int fold(unsigned long long nValue) {
    return static_cast<int>(static_cast<std::uint32_t>(nValue ^ (nValue >> 32)));
}

String signedText(long long nValue) {
    if (nValue >= INT32_MIN && nValue <= INT32_MAX) {
        return String::format("%d", static_cast<int>(nValue));
    }
    return String::format("%lld", nValue);
}

// 4294967295 shows as "-1", but 4294967296 no longer fits and shows in full.
String unsignedText(unsigned long long nValue) {
    if (nValue <= UINT32_MAX) {
        // Shown as the 32-bit signed number it is as a key.
        return String::format("%d", static_cast<int>(static_cast<std::uint32_t>(nValue)));
    }
    return String::format("%llu", nValue);
}

} // namespace

int hashKey(const char* pText) {
    ORV_TRACE("hashKey");
    std::uint32_t h = 0;
    if (pText != nullptr) {
        for (; *pText != 0; ++pText) {
            // The casts make bytes above 127 negative on every platform, whether or not char is
            // signed: 0xE9 adds -23. "a" ends as 97 * 31 = 3007.
            h = h * 31u + static_cast<std::uint32_t>(static_cast<int>(static_cast<signed char>(*pText)));
        }
    }
    // The terminating NUL adds nothing but one more multiplication.
    return static_cast<int>(h * 31u);
}

int hashKey(const String& sText) {
    return hashKey(sText.c_str());
}

// Negative results are allowed, since Hash converts to unsigned before taking the remainder.
int hashKey(int nValue) {
    return nValue;
}

int hashKey(unsigned int nValue) {
    return static_cast<int>(nValue);
}

int hashKey(long nValue) {
    return fold(static_cast<unsigned long long>(nValue));
}

int hashKey(unsigned long nValue) {
    return fold(nValue);
}

int hashKey(long long nValue) {
    return fold(static_cast<unsigned long long>(nValue));
}

int hashKey(unsigned long long nValue) {
    return fold(nValue);
}

int hashKey(const void* pValue) {
    return fold(reinterpret_cast<std::uintptr_t>(pValue));
}

String keyToString(const char* pText) {
    ORV_TRACE("keyToString");
    String sResult("\"");
    // A null text prints as an empty one, matching hashKey, which gives both the hash 0.
    sResult += pText != nullptr ? pText : "";
    sResult += "\"";
    return sResult;
}

String keyToString(const String& sText) {
    return keyToString(sText.c_str());
}

String keyToString(int nValue) {
    ORV_TRACE("keyToString");
    return String::format("%d", nValue);
}

String keyToString(unsigned int nValue) {
    ORV_TRACE("keyToString");
    return String::format("%d", static_cast<int>(nValue));
}

String keyToString(long nValue) {
    ORV_TRACE("keyToString");
    return signedText(nValue);
}

String keyToString(unsigned long nValue) {
    ORV_TRACE("keyToString");
    return unsignedText(nValue);
}

String keyToString(long long nValue) {
    ORV_TRACE("keyToString");
    return signedText(nValue);
}

String keyToString(unsigned long long nValue) {
    ORV_TRACE("keyToString");
    return unsignedText(nValue);
}

String keyToString(const void* pValue) {
    ORV_TRACE("keyToString");
    return String::format("0x%08llX",
                          static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pValue)));
}

int hashTableSize(int n) {
    ORV_TRACE("Hash::tableSize");
    // The sizes must stay in ascending order, because the first one large enough wins: 0 gives 5,
    // 6 gives 11 and 7000 falls through to 6421. Hash also checks a stored bucket count by
    // expecting it back unchanged: 23 passes, 24 gives 47.
    for (int nSize : s_nTableSizes) {
        if (nSize >= n) {
            return nSize;
        }
    }
    return s_nTableSizes[sizeof(s_nTableSizes) / sizeof(s_nTableSizes[0]) - 1];
}

} // namespace ORV
