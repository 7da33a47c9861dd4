/*
 * Implements a byte string held as NUL-terminated text in a heap buffer the object owns, with
 * search, slicing, replacement, formatting, UTF-8, escaping, tokenizing and number parsing built
 * on top. No length is stored: each operation measures the text up to its terminator, so a NUL
 * byte ends the text. Assignments go through setText, which copes with a source inside the
 * string's own buffer, and reserve replaces the buffer and drops its text. Slices and
 * transformations return new strings, while assign, append and sprintf change the object itself.
 * Position arithmetic for the byte and the UTF-8 slices is shared in rightStart and clampRange.
 */
#include "orv2/str.h"

#include "orv2/error.h"
#include "orv2/list_impl.h"
#include "orv2/memstream.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <locale.h>

namespace ORV {

namespace {

// Bytes unescapeBinary hands to its stream at a time.
constexpr int kUnescapeChunk = 509;

// Room of the formatting buffer, terminator included.
constexpr int kFormatBufSize = 4096;
// Room a default or emptied String reserves.
constexpr int kDefaultRoom = 32;

// One buffer per thread, so threads can format at the same time without a lock. Its content is
// overwritten by the next format call on that thread, which is why formatV copies it into a String
// at once.
thread_local char t_formatBuf[kFormatBufSize];

// Null counts as empty text, so a null pointer equals "" and sorts before any non-empty text.
// strcmp orders by unsigned byte value: 'Z' comes before 'a', and bytes from 0x80 up follow all
// ASCII.
int compareTexts(const char* a, const char* b) {
    return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "");
}

// The terminator is not blank, which is what stops the scan in trimLeft at the end of an all-blank
// text.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int clampToInt(long long n) {
    if (n > INT_MAX) {
        return INT_MAX;
    }
    if (n < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(n);
}

// Bytes of the UTF-8 sequence a lead byte announces; stray continuation bytes and invalid
// leads count as one-byte characters.
int utf8SequenceLength(unsigned char c) {
    if (c >= 0xC0 && c <= 0xDF) {
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF7) {
        return 4;
    }
    return 1;
}

// The character after the one at p (which is not the terminator); never passes the terminator.
const char* utf8Next(const char* p) {
    int n = utf8SequenceLength(static_cast<unsigned char>(*p));
    ++p;
    for (int i = 1; i < n && *p != 0; ++i) {
        // The bytes after the lead are skipped unchecked, on the lead byte's word: 0xE2 followed
        // by "ab" is passed as one character of three bytes. Only the terminator cuts a sequence
        // short.
        ++p;
    }
    return p;
}

// Index of a search hit within pText, -1 for no hit.
int hitIndex(const char* pText, const char* pHit) {
    return pHit != nullptr ? static_cast<int>(pHit - pText) : -1;
}

// Allocation size for a request of n bytes: the next multiple of 4 strictly above n.
int roundedSize(int n) {
    // The result exceeds n by 1 to 4: 32 gives 36, 33 gives 36, 35 gives 36 and 36 gives 40.
    return n + 4 - (n % 4);
}

// Moves every byte of p in [cFirst, cLast] by nDelta: the "C" locale's case mapping.
void shiftLetters(char* p, char cFirst, char cLast, int nDelta) {
    for (; *p != 0; ++p) {
        // Bytes of a multi-byte UTF-8 character lie outside both letter ranges whether char is
        // signed or not, so non-ASCII text passes through unchanged.
        if (*p >= cFirst && *p <= cLast) {
            *p = static_cast<char>(*p + nDelta);
        }
    }
}

// Where the last n of nCount items start: every item for n >= nCount, only the last one for
// n <= 0 (0 when there are no items).
long long rightStart(long long nCount, int n) {
    // With 5 items, n = 2 starts at 3, n = 9 gives -4 and is raised to 0, and n = 0 gives 5 and is
    // pulled back to 4. The subtraction is done in long long because a strongly negative n would
    // overflow an int.
    long long nStart = nCount - n;
    if (nStart >= nCount) {
        nStart = nCount - 1;
    }
    if (nStart < 0) {
        nStart = 0;
    }
    return nStart;
}

// Clamps the range [from, to] to items 0 .. nCount - 1; false when nothing of it lies there (a
// range that starts past the end must not slide back into the items).
bool clampRange(int& from, int& to, int nCount) {
    if (from < 0) {
        from = 0;
    }
    // This test follows the clamping of from, so a range wholly before the items fails too: -5 to
    // -2 becomes 0 to -2 and is refused. With 5 items, 3 to 9 passes and becomes 3 to 4; with no
    // items every range is refused.
    if (from >= nCount || to < from) {
        return false;
    }
    if (to >= nCount) {
        to = nCount - 1;
    }
    return true;
}

// Created on first use and kept for the life of the process; the initialisation of a local static
// runs once even when several threads arrive together.
locale_t cLocale() {
    static locale_t s_cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return s_cLocale;
}

} // namespace

// The capacity of -1 marks "no buffer yet": it is below any non-negative request, so the first
// reserve allocates even for a room of 0. The constructors all start from this state and leave
// with a terminated buffer, which lets the other methods read m_pData without a null check.
String::String() : m_pData(nullptr), m_nCapacity(-1) {
    ORV_TRACE("String::String");
    reserve(kDefaultRoom);
}

// A NUL character gives empty text, not a text of length one.
String::String(char c) : m_pData(nullptr), m_nCapacity(-1) {
    ORV_TRACE("String::String");
    setText(&c, c != 0 ? 1 : 0, 2);
}

String::String(const char* s) : m_pData(nullptr), m_nCapacity(-1) {
    ORV_TRACE("String::String");
    assign(s);
}

// A null source with a count makes an empty string with room for n characters. With a real source
// the copy stops at n bytes or at the terminator, whichever comes first; a negative count is taken
// as 0.
String::String(const char* s, int n) : m_pData(nullptr), m_nCapacity(-1) {
    ORV_TRACE("String::String");
    if (n < 0) {
        n = 0;
    }
    if (s == nullptr) {
        reserve(n < INT_MAX ? n + 1 : n);
        return;
    }
    assign(s, n);
}

String::String(const String& other) : m_pData(nullptr), m_nCapacity(-1) {
    ORV_TRACE("String::String");
    assign(other.m_pData);
}

String::~String() {
    delete[] m_pData;
    m_pData = nullptr;
}

// Guarantees room for n bytes, terminator included, but does not keep the text: the string is
// empty afterwards even when the buffer was already large enough. Pointers into the old buffer are
// invalid once it has been replaced.
void String::reserve(int n) {
    ORV_TRACE("String::reserve");
    if (m_nCapacity < n) {
        delete[] m_pData;
        int nSize = roundedSize(n);
        m_pData = new char[nSize];
        m_nCapacity = nSize;
    }
    m_pData[0] = 0;
}

// Copies n bytes of s into a buffer of at least nRoom bytes and terminates them. nRoom must exceed
// n, as the terminator is written at index n. The three branches exist because s may point into
// this string's own buffer, which reserve would free or at least overwrite at its first byte.
void String::setText(const char* s, int n, int nRoom) {
    // std::less gives a total order even for pointers into unrelated arrays, where the built-in <
    // promises none.
    std::less<const char*> before;
    bool bInside = m_pData != nullptr && !before(s, m_pData) && before(s, m_pData + m_nCapacity);
    if (!bInside) {
        reserve(nRoom);
        std::memcpy(m_pData, s, n);
    } else if (m_nCapacity < nRoom) {
        // The source lives in the buffer about to be replaced: copy before freeing it.
        char* pOld = m_pData;
        // Forgetting the buffer makes reserve allocate a new one with nothing to delete. This is
        // reached when the requested room exceeds the capacity although the source is inside:
        // assign(own text + 2, 100) on 36 bytes asks for 101 and gets 104.
        m_pData = nullptr;
        m_nCapacity = -1;
        reserve(nRoom);
        std::memcpy(m_pData, s, n);
        delete[] pOld;
    } else {
        // The ranges may overlap, for example when a string is assigned its own tail, so memcpy
        // would not do.
        std::memmove(m_pData, s, n);
    }
    m_pData[n] = 0;
}

void String::assign(const char* s) {
    ORV_TRACE("String::assign");
    if (s == nullptr) {
        reserve(kDefaultRoom);
        return;
    }
    int n = static_cast<int>(std::strlen(s));
    setText(s, n, n + 1);
}

// Copies up to n bytes but stops at a terminator, so s need not be terminated if n bytes are
// readable. Room is reserved for n + 1 bytes even when the text turns out shorter.
void String::assign(const char* s, int n) {
    ORV_TRACE("String::assign");
    if (s == nullptr) {
        reserve(kDefaultRoom);
        return;
    }
    if (n < 0) {
        n = 0;
    }
    int nLen = static_cast<int>(strnlen(s, static_cast<std::size_t>(n)));
    setText(s, nLen, n < INT_MAX ? n + 1 : n);
}

String& String::operator=(const String& other) {
    ORV_TRACE("String::operator=");
    // Two strings share a buffer address only when they are the same object, so this is the
    // self-assignment test.
    if (other.m_pData != m_pData) {
        assign(other.m_pData);
    }
    return *this;
}

String& String::operator=(const char* s) {
    ORV_TRACE("String::operator=");
    if (s != m_pData) {
        assign(s);
    }
    return *this;
}

String& String::operator=(char c) {
    ORV_TRACE("String::operator=");
    setText(&c, c != 0 ? 1 : 0, 2);
    return *this;
}

// Null appends nothing. Both lengths are measured before anything is written, so a string can be
// appended to itself: "ab" has nLen 2 and nAdd 2, needs 5 bytes and becomes "abab".
void String::append(const char* s) {
    ORV_TRACE("String::append");
    if (s == nullptr) {
        return;
    }
    int nLen = static_cast<int>(std::strlen(m_pData));
    int nAdd = static_cast<int>(std::strlen(s));
    int nNeed = nLen + nAdd + 1;
    if (nNeed > m_nCapacity) {
        // s may lie in the old buffer, which is freed only after the copy.
        char* pNew = new char[roundedSize(nNeed)];
        std::memcpy(pNew, m_pData, nLen);
        std::memcpy(pNew + nLen, s, nAdd);
        pNew[nNeed - 1] = 0;
        delete[] m_pData;
        m_pData = pNew;
        // The capacity records the bytes needed, not the slightly larger rounded allocation, so it
        // stays within what was really allocated.
        m_nCapacity = nNeed;
    } else {
        std::memmove(m_pData + nLen, s, nAdd);
        // The terminator is written by index because the copy leaves it out: when s is the
        // string's own text, its terminator has just been overwritten.
        m_pData[nNeed - 1] = 0;
    }
}

String& String::operator+=(const char* s) {
    ORV_TRACE("String::operator+=");
    append(s);
    return *this;
}

String& String::operator+=(const String& s) {
    ORV_TRACE("String::operator+=");
    append(s.m_pData);
    return *this;
}

String& String::operator+=(char c) {
    ORV_TRACE("String::operator+=");
    const char szOne[2] = {c, 0};
    append(szOne);
    return *this;
}

int String::length() const {
    ORV_TRACE("String::length");
    return static_cast<int>(std::strlen(m_pData));
}

// A negative index counts from the end: -1 on "abc" becomes 2, the 'c'. Nothing checks the range,
// so the caller must keep the index within the text. The reference points into the buffer and dies
// when the buffer is replaced.
char& String::operator[](int i) {
    if (i < 0) {
        i += static_cast<int>(std::strlen(m_pData));
    }
    return m_pData[i];
}

char String::operator[](int i) const {
    if (i < 0) {
        i += static_cast<int>(std::strlen(m_pData));
    }
    return m_pData[i];
}

bool String::operator==(const char* s) const {
    ORV_TRACE("String::operator==");
    return compareTexts(m_pData, s) == 0;
}

bool String::operator!=(const char* s) const {
    ORV_TRACE("String::operator!=");
    return compareTexts(m_pData, s) != 0;
}

bool String::operator>(const char* s) const {
    ORV_TRACE("String::operator>");
    return compareTexts(m_pData, s) > 0;
}

bool String::operator<(const char* s) const {
    ORV_TRACE("String::operator<");
    return compareTexts(m_pData, s) < 0;
}

bool String::operator>=(const char* s) const {
    ORV_TRACE("String::operator>=");
    return compareTexts(m_pData, s) >= 0;
}

bool String::operator<=(const char* s) const {
    ORV_TRACE("String::operator<=");
    return compareTexts(m_pData, s) <= 0;
}

// The returned index counts from the start of the text, not from the starting position. That
// position must lie between 0 and the length, as it is added to the pointer unchecked. An empty
// search text is found at the starting position itself.
int String::find(const char* s, int from) const {
    ORV_TRACE("String::find");
    if (s == nullptr) {
        return -1;
    }
    return hitIndex(m_pData, std::strstr(m_pData + from, s));
}

// Searching for NUL finds the terminator and so returns the length, as strchr treats the
// terminator as part of the string; findLastChar does the same.
int String::findChar(char c, int from) const {
    ORV_TRACE("String::findChar");
    return hitIndex(m_pData, std::strchr(m_pData + from, c));
}

int String::findLastChar(char c) const {
    ORV_TRACE("String::findLastChar");
    return hitIndex(m_pData, std::strrchr(m_pData, c));
}

int String::findFirstOf(const char* chars, int from) const {
    ORV_TRACE("String::findFirstOf");
    if (chars == nullptr) {
        return -1;
    }
    return hitIndex(m_pData, std::strpbrk(m_pData + from, chars));
}

// A negative n drops that many bytes from the end: left(-2) of "hello" is "hel", and dropping more
// than there are gives empty text. right has no such form; for n of 0 or less it returns the last
// byte.
String String::left(int n) const {
    ORV_TRACE("String::left");
    int nLen = static_cast<int>(std::strlen(m_pData));
    if (n < 0) {
        n += nLen;
        if (n < 0) {
            return String();
        }
    }
    if (n > nLen) {
        n = nLen;
    }
    return String(m_pData, n);
}

String String::right(int n) const {
    ORV_TRACE("String::right");
    return String(m_pData + rightStart(static_cast<long long>(std::strlen(m_pData)), n));
}

// Both ends are inclusive, so mid(1, 3) of "hello" is "ell", three bytes.
String String::mid(int from, int to) const {
    ORV_TRACE("String::mid");
    if (!clampRange(from, to, static_cast<int>(std::strlen(m_pData)))) {
        return String();
    }
    return String(m_pData + from, to - from + 1);
}

String String::startingAt(int i) const {
    ORV_TRACE("String::startingAt");
    int nLen = static_cast<int>(std::strlen(m_pData));
    // Returning here is necessary because right(0) would yield the last byte instead of empty
    // text. A negative start means the whole text.
    if (i >= nLen) {
        return String();
    }
    return right(nLen - (i < 0 ? 0 : i));
}

String String::toUpper() const {
    ORV_TRACE("String::toUpper");
    String sResult(m_pData);
    shiftLetters(sResult.m_pData, 'a', 'z', 'A' - 'a');
    return sResult;
}

String String::toLower() const {
    ORV_TRACE("String::toLower");
    String sResult(m_pData);
    shiftLetters(sResult.m_pData, 'A', 'Z', 'a' - 'A');
    return sResult;
}

String String::trimLeft() const {
    ORV_TRACE("String::trimLeft");
    const char* p = m_pData;
    while (isBlank(*p)) {
        ++p;
    }
    return String(p);
}

String String::trimRight() const {
    ORV_TRACE("String::trimRight");
    int nEnd = static_cast<int>(std::strlen(m_pData));
    while (nEnd > 0 && isBlank(m_pData[nEnd - 1])) {
        --nEnd;
    }
    return String(m_pData, nEnd);
}

String String::trim() const {
    ORV_TRACE("String::trim");
    return trimLeft().trimRight();
}

// A null or empty search text matches at index 0, so the replacement is put in front. A null
// replacement deletes the hit, as append ignores null.
String String::replaceFirst(const char* what, const char* with) const {
    ORV_TRACE("String::replaceFirst");
    if (what == nullptr) {
        what = "";
    }
    int i = find(what);
    if (i < 0) {
        return *this;
    }
    String sResult = left(i);
    sResult.append(with);
    sResult.append(m_pData + i + std::strlen(what));
    return sResult;
}

// Counts the hits first so that the result can be built in one allocation. Hits do not overlap:
// "aa" is found once in "aaa". A null replacement deletes every hit; an empty search text returns
// the string unchanged, since it would match without advancing.
String String::replaceAll(const char* what, const char* with) const {
    ORV_TRACE("String::replaceAll");
    if (what == nullptr || *what == 0) {
        return *this;
    }
    if (with == nullptr) {
        with = "";
    }
    const long long nWhat = static_cast<long long>(std::strlen(what));
    const long long nWith = static_cast<long long>(std::strlen(with));
    long long nHits = 0;
    for (const char* p = std::strstr(m_pData, what); p != nullptr; p = std::strstr(p + nWhat, what)) {
        ++nHits;
    }
    if (nHits == 0) {
        return *this;
    }
    // Replacements are never searched: scanning the source after each hit is the same as
    // resuming the search after the inserted text.
    long long nTotal = static_cast<long long>(std::strlen(m_pData)) + nHits * (nWith - nWhat);
    String sResult;
    // Replacing "." by "--" in "a.b.c" gives 5 + 2 * (2 - 1) = 7 bytes, plus one for the
    // terminator.
    sResult.reserve(clampToInt(nTotal + 1));
    char* pOut = sResult.m_pData;
    const char* pIn = m_pData;
    for (const char* p = std::strstr(pIn, what); p != nullptr; p = std::strstr(pIn, what)) {
        std::memcpy(pOut, pIn, p - pIn);
        pOut += p - pIn;
        std::memcpy(pOut, with, nWith);
        pOut += nWith;
        pIn = p + nWhat;
    }
    // Copies the rest after the last hit together with its terminator.
    std::strcpy(pOut, pIn);
    return sResult;
}

String String::format(const char* fmt, ...) {
    ORV_TRACE("String::format");
    va_list args;
    va_start(args, fmt);
    String sResult = formatV(fmt, args);
    va_end(args);
    return sResult;
}

// Output beyond 4095 bytes is cut off, and a formatting error gives empty text. The argument list
// is consumed here, so the caller must not read from it again, only end it.
String String::formatV(const char* fmt, va_list args) {
    ORV_TRACE("String::formatV");
    if (fmt == nullptr) {
        return String();
    }
    if (std::vsnprintf(t_formatBuf, sizeof(t_formatBuf), fmt, args) < 0) {
        t_formatBuf[0] = 0;
    }
    return String(t_formatBuf);
}

// The text is built in a separate string before this one is changed, so the arguments may point
// into this string's own text. Returns the length after any cut by formatV.
int String::sprintf(const char* fmt, ...) {
    ORV_TRACE("String::sprintf");
    va_list args;
    va_start(args, fmt);
    String sResult = formatV(fmt, args);
    va_end(args);
    *this = sResult;
    return length();
}

String String::groupThousands(int value, const char* separator) {
    ORV_TRACE("String::groupThousands");
    char szDigits[16];
    std::snprintf(szDigits, sizeof(szDigits), "%d", value);
    if (separator == nullptr || *separator == 0) {
        return String(szDigits);
    }
    const char* pDigits = szDigits;
    String sResult;
    if (*pDigits == '-') {
        sResult.append("-");
        ++pDigits;
    }
    int nDigits = static_cast<int>(std::strlen(pDigits));
    // The first group takes the odd digits so that the later ones are full: 1234567 has 7 digits,
    // so groups of 1, 3 and 3 give "1", "234", "567". The sign was split off beforehand, so
    // -123456 gets no separator after the minus.
    int nGroup = nDigits % 3 != 0 ? nDigits % 3 : 3;
    // The index must advance by the old group size before the size is set to 3; the comma operator
    // fixes that order.
    for (int i = 0; i < nDigits; i += nGroup, nGroup = 3) {
        if (i > 0) {
            sResult.append(separator);
        }
        char szGroup[4] = {0, 0, 0, 0};
        std::memcpy(szGroup, pDigits + i, nGroup);
        sResult.append(szGroup);
    }
    return sResult;
}

int String::utf8Length() const {
    ORV_TRACE("String::utf8Length");
    int nCount = 0;
    for (const char* p = m_pData; *p != 0; p = utf8Next(p)) {
        ++nCount;
    }
    return nCount;
}

char* String::utf8Ptr(int n) {
    ORV_TRACE("String::utf8Ptr");
    // The const reference selects the const overload; calling utf8Ptr directly would recurse
    // without end.
    const String& self = *this;
    return const_cast<char*>(self.utf8Ptr(n));
}

// Returns the start for n of 0 or less and the terminator when n exceeds the number of characters,
// so the result always points into the text.
const char* String::utf8Ptr(int n) const {
    ORV_TRACE("String::utf8Ptr");
    const char* p = m_pData;
    for (int i = 0; i < n && *p != 0; ++i) {
        p = utf8Next(p);
    }
    return p;
}

String String::utf8Left(int n) const {
    ORV_TRACE("String::utf8Left");
    if (n < 0) {
        n += utf8Length();
        if (n < 0) {
            n = 0;
        }
    }
    // The pointer difference turns a count of characters into a count of bytes.
    return String(m_pData, static_cast<int>(utf8Ptr(n) - m_pData));
}

String String::utf8Right(int n) const {
    ORV_TRACE("String::utf8Right");
    return String(utf8Ptr(static_cast<int>(rightStart(utf8Length(), n))));
}

String String::utf8Mid(int from, int to) const {
    ORV_TRACE("String::utf8Mid");
    if (!clampRange(from, to, utf8Length())) {
        return String();
    }
    // clampRange has already cut the end to the last character, which keeps the two counts
    // consistent: with 6 characters, 2 to 9 becomes 2 to 5, the first 6 are taken and then the
    // last 4 of them.
    return utf8Left(to + 1).utf8Right(to - from + 1);
}

String String::utf8StartingAt(int i) const {
    ORV_TRACE("String::utf8StartingAt");
    int nCount = utf8Length();
    if (i >= nCount) {
        return String();
    }
    return utf8Right(nCount - (i < 0 ? 0 : i));
}

// Spreads the bits over a lead byte and continuation bytes of 6 bits each: 0xE9 becomes C3 A9 and
// 0x20AC becomes E2 82 AC. Code point 0 gives empty text, as its one byte is the terminator.
String String::fromCodepoint(unsigned cp) {
    ORV_TRACE("String::fromCodepoint");
    char szBytes[5] = {0, 0, 0, 0, 0};
    if (cp < 0x80) {
        szBytes[0] = static_cast<char>(cp);
    } else if (cp < 0x800) {
        szBytes[0] = static_cast<char>(0xC0 | (cp >> 6));
        szBytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0xFFFF) {
        szBytes[0] = static_cast<char>(0xE0 | (cp >> 12));
        szBytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        szBytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        szBytes[0] = static_cast<char>(0xF0 | (cp >> 18));
        szBytes[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        szBytes[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        szBytes[3] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return String(szBytes);
}

// Makes arbitrary bytes storable as terminated text by writing 00 as 01 01 and 01 as 01 02; the
// bytes 00 41 01 become 01 01 41 01 02. unescapeBinary reverses it.
String String::escapeBinary(const char* data, int len) {
    ORV_TRACE("String::escapeBinary");
    if (data == nullptr || len <= 0) {
        return String();
    }
    String sResult;
    // In the worst case every byte doubles; the sum is formed in long long so that a large length
    // does not overflow.
    sResult.reserve(clampToInt(2LL * len + 1));
    char* pOut = sResult.m_pData;
    for (int i = 0; i < len; ++i) {
        char c = data[i];
        if (c == 0 || c == 1) {
            *pOut++ = 1;
            *pOut++ = static_cast<char>(c + 1);
        } else {
            *pOut++ = c;
        }
    }
    *pOut = 0;
    return sResult;
}

// Returns a newly allocated stream that this class keeps no reference to; null text gives one with
// nothing written. Bytes are gathered in a small stack buffer to avoid a stream write for each
// one.
MemStream* String::unescapeBinary(const char* text) {
    ORV_TRACE("String::unescapeBinary");
    MemStream* pStream = new MemStream();
    if (text == nullptr) {
        return pStream;
    }
    char aChunk[kUnescapeChunk];
    int nUsed = 0;
    const char* p = text;
    while (*p != 0) {
        char c = *p++;
        if (c == 1) {
            // 01 01 is a NUL; 01 and anything else (its own escape is 01 02) is 01. A 01 cut by
            // the terminator still stands for itself.
            if (*p == 1) {
                c = 0;
            }
            if (*p != 0) {
                ++p;
            }
        }
        aChunk[nUsed++] = c;
        if (nUsed == kUnescapeChunk) {
            pStream->write(nUsed, aChunk);
            nUsed = 0;
        }
    }
    if (nUsed > 0) {
        pStream->write(nUsed, aChunk);
    }
    return pStream;
}

// Runs of separators count as one and no empty tokens arise: ",a,,b" split at "," gives "a" and
// "b". Null separators mean a space, while an empty set leaves the whole text as a single token.
List<String> String::split(const char* separators) const {
    ORV_TRACE("String::split");
    if (separators == nullptr) {
        separators = " ";
    }
    List<String> lTokens;
    const char* p = m_pData;
    while (*p != 0) {
        if (std::strchr(separators, *p) != nullptr) {
            ++p;
            continue;
        }
        const char* pEnd = p;
        // The terminator must be tested first, because strchr would find it in any separator set.
        while (*pEnd != 0 && std::strchr(separators, *pEnd) == nullptr) {
            ++pEnd;
        }
        lTokens.append(String(p, static_cast<int>(pEnd - p)));
        p = pEnd;
    }
    return lTokens;
}

// Cuts the text into runs of bytes of the same class, and makes each break byte a token of its
// own. With the groups "0123456789" and "abc" and the break ",", the text "12ab,," gives "12",
// "ab", "," and ",". Nothing is dropped: the tokens joined together are the text again.
List<String> String::tokenize(const List<String>& groups, const char* breaks) const {
    ORV_TRACE("String::tokenize");
    // Class of every byte value: the first group holding it, else one class for all the rest;
    // break bytes are marked apart, as they never join a run.
    constexpr int kBreak = -1;
    int aClass[256];
    for (int& nClass : aClass) {
        nClass = groups.getLength();
    }
    int j = groups.getLength() - 1;
    // Walking from the last group to the first lets earlier groups overwrite later ones, so the
    // first group holding a byte wins. The breaks are entered after that and override every group.
    for (const ListNode<String>* pNode = groups.getTailNode(); pNode != nullptr; pNode = pNode->prev, --j) {
        for (const char* p = pNode->value.c_str(); *p != 0; ++p) {
            aClass[static_cast<unsigned char>(*p)] = j;
        }
    }
    for (const char* p = breaks != nullptr ? breaks : ""; *p != 0; ++p) {
        aClass[static_cast<unsigned char>(*p)] = kBreak;
    }

    List<String> lTokens;
    const char* pRun = m_pData; // start of the run being collected
    int nRunClass = kBreak;     // its class; kBreak while there is none
    for (const char* p = m_pData;; ++p) {
        // Treating the terminator as a break flushes the last run before the loop ends.
        int nClass = *p != 0 ? aClass[static_cast<unsigned char>(*p)] : kBreak;
        if (p > pRun && (nClass != nRunClass || nClass == kBreak)) {
            lTokens.append(String(pRun, static_cast<int>(p - pRun)));
            pRun = p;
        }
        if (*p == 0) {
            break;
        }
        if (nClass == kBreak) {
            lTokens.append(String(*p));
            // The next run starts after the break, so p equals pRun on the next pass and no empty
            // token is added.
            pRun = p + 1;
        }
        nRunClass = nClass;
    }
    return lTokens;
}

// Compares without regard to ASCII case but returns the prefix as spelled in the smallest element:
// "Textures/a" and "textures/b" give "Textures/". The comparison is by bytes, so the prefix may
// end inside a multi-byte character.
String String::commonPrefix(const List<String>& list) {
    ORV_TRACE("String::commonPrefix");
    if (list.isEmpty()) {
        return String();
    }
    if (list.getLength() == 1) {
        return list.getFirst();
    }
    List<String> lLower;
    for (const ListNode<String>* pNode = list.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        lLower.append(pNode->value.toLower());
    }
    int nSmallest = 0;
    const String* pSmallest = nullptr;
    const String* pLargest = nullptr;
    int i = 0;
    for (const ListNode<String>* pNode = lLower.getHeadNode(); pNode != nullptr; pNode = pNode->next, ++i) {
        if (pSmallest == nullptr || pNode->value < *pSmallest) {
            pSmallest = &pNode->value;
            nSmallest = i;
        }
        if (pLargest == nullptr || pNode->value > *pLargest) {
            pLargest = &pNode->value;
        }
    }
    // The smallest and the largest share the prefix that all elements share; bisect its length.
    int nLow = 0;
    int nHigh = std::min(pSmallest->length(), pLargest->length());
    while (nLow < nHigh) {
        // Rounding up makes each pass shrink the range: with nLow 0 and nHigh 1 it tries 1,
        // whereas rounding down would try 0 forever. The first nLow bytes are known to match
        // throughout.
        int nTry = nLow + (nHigh - nLow + 1) / 2;
        if (std::strncmp(pSmallest->c_str(), pLargest->c_str(), nTry) == 0) {
            nLow = nTry;
        } else {
            nHigh = nTry - 1;
        }
    }
    // Lower-casing keeps the byte length, so a length found on the lower-cased copy fits the
    // original.
    return list.get(nSmallest).left(nLow);
}

String operator+(const String& a, const String& b) {
    ORV_TRACE("operator+");
    String sResult(a);
    sResult.append(b.c_str());
    return sResult;
}

String operator+(const String& a, const char* b) {
    ORV_TRACE("operator+");
    String sResult(a);
    sResult.append(b);
    return sResult;
}

// A null left operand counts as empty text, so the result is a copy of b.
String operator+(const char* a, const String& b) {
    ORV_TRACE("operator+");
    String sResult(a);
    sResult.append(b.c_str());
    return sResult;
}

bool operator==(const String& a, const String& b) {
    ORV_TRACE("operator==");
    return compareTexts(a.c_str(), b.c_str()) == 0;
}

bool operator!=(const String& a, const String& b) {
    ORV_TRACE("operator!=");
    return compareTexts(a.c_str(), b.c_str()) != 0;
}

bool operator>(const String& a, const String& b) {
    ORV_TRACE("operator>");
    return compareTexts(a.c_str(), b.c_str()) > 0;
}

bool operator<(const String& a, const String& b) {
    ORV_TRACE("operator<");
    return compareTexts(a.c_str(), b.c_str()) < 0;
}

bool operator>=(const String& a, const String& b) {
    ORV_TRACE("operator>=");
    return compareTexts(a.c_str(), b.c_str()) >= 0;
}

bool operator<=(const String& a, const String& b) {
    ORV_TRACE("operator<=");
    return compareTexts(a.c_str(), b.c_str()) <= 0;
}

bool operator==(const char* a, const String& b) {
    ORV_TRACE("operator==");
    return compareTexts(a, b.c_str()) == 0;
}

bool operator!=(const char* a, const String& b) {
    ORV_TRACE("operator!=");
    return compareTexts(a, b.c_str()) != 0;
}

bool operator>(const char* a, const String& b) {
    ORV_TRACE("operator>");
    return compareTexts(a, b.c_str()) > 0;
}

bool operator<(const char* a, const String& b) {
    ORV_TRACE("operator<");
    return compareTexts(a, b.c_str()) < 0;
}

bool operator>=(const char* a, const String& b) {
    ORV_TRACE("operator>=");
    return compareTexts(a, b.c_str()) >= 0;
}

bool operator<=(const char* a, const String& b) {
    ORV_TRACE("operator<=");
    return compareTexts(a, b.c_str()) <= 0;
}

// Parsing stops at the first non-digit, so "12abc" gives 12 and text without leading digits gives
// 0. Values out of range are clamped to the limits of int.
int toInt(const char* s) {
    ORV_TRACE("toInt");
    if (s == nullptr) {
        return 0;
    }
    // atoi's grammar in the "C" locale: blanks, an optional sign, decimal digits.
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) {
        ++s;
    }
    bool bNegative = *s == '-';
    if (*s == '-' || *s == '+') {
        ++s;
    }
    long long nValue = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        // Further digits are ignored once the value exceeds INT_MAX + 1, which keeps the long long
        // from overflowing. That bound still lets "-2147483648" come out exactly.
        if (nValue <= static_cast<long long>(INT_MAX) + 1) {
            nValue = nValue * 10 + (*s - '0');
        }
    }
    return clampToInt(bNegative ? -nValue : nValue);
}

// Uses the "C" locale so that the decimal point is '.' whatever locale the program has set.
float toFloat(const char* s) {
    ORV_TRACE("toFloat");
    if (s == nullptr || *s == 0) {
        return 0.0f;
    }
    double dValue = strtod_l(s, nullptr, cLocale());
    // Converting a double beyond float's range is undefined behaviour, so such values become
    // infinity explicitly: "1e39" gives HUGE_VALF. A NaN fails both tests and is converted as it
    // is.
    if (dValue > FLT_MAX) {
        return HUGE_VALF;
    }
    if (dValue < -FLT_MAX) {
        return -HUGE_VALF;
    }
    return static_cast<float>(dValue);
}

} // namespace ORV
