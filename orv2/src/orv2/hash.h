// Key functions of the hash table (Hash<K,V> in orv2/hash_impl.h): how a key hashes and how it
// is shown in the "Hash key not found : " message.
//
// Hash<K,V> calls hashKey(key) and keyToString(key) unqualified, so a key type of another layer
// takes part by declaring both functions beside itself (found by argument-dependent lookup),
// together with its operator==.
//
// Pointer-sized keys are folded to 32 bits (the high half XORed into the low half), so values
// below 2^32 hash to themselves; their text keeps the full value.
#pragma once

#include "orv2/refcount.h"
#include "orv2/str.h"

#include <type_traits>

namespace ORV {

// The text hash: h = h * 31 + c over every byte c, taken as a signed 8-bit value, the
// terminating NUL included, in wrapping 32-bit arithmetic. A null text hashes as "".
int hashKey(const char* pText);
int hashKey(const String& sText);
// Integers hash to themselves (32-bit ones exactly, wider ones folded to 32 bits).
int hashKey(int nValue);
int hashKey(unsigned int nValue);
int hashKey(long nValue);
int hashKey(unsigned long nValue);
int hashKey(long long nValue);
int hashKey(unsigned long long nValue);
// A pointer hashes to its address folded to 32 bits.
int hashKey(const void* pValue);

template <class T>
inline int hashKey(const SmartPtr<T>& p) {
    return hashKey(static_cast<const void*>(p.get()));
}

template <class E, std::enable_if_t<std::is_enum<E>::value, int> = 0>
inline int hashKey(E eValue) {
    return hashKey(static_cast<std::underlying_type_t<E>>(eValue));
}

// The text between double quotes.
String keyToString(const char* pText);
String keyToString(const String& sText);
// Integers in decimal as 32-bit signed numbers ("%d": an unsigned value above 2147483647 shows
// negative); a wider value that does not fit in 32 bits shows in full.
String keyToString(int nValue);
String keyToString(unsigned int nValue);
String keyToString(long nValue);
String keyToString(unsigned long nValue);
String keyToString(long long nValue);
String keyToString(unsigned long long nValue);
// "0x" and the address in upper-case hexadecimal, at least eight digits.
String keyToString(const void* pValue);

template <class T>
inline String keyToString(const SmartPtr<T>& p) {
    return keyToString(static_cast<const void*>(p.get()));
}

template <class E, std::enable_if_t<std::is_enum<E>::value, int> = 0>
inline String keyToString(E eValue) {
    return keyToString(static_cast<std::underlying_type_t<E>>(eValue));
}

// The first of the table sizes 5, 11, 23, 47, 97, 197, 397, 797, 1597, 3203, 6421 that is not
// below n (compared as signed numbers); 6421 for anything larger.
int hashTableSize(int n);

} // namespace ORV
