// The text type of every layer: an owned, NUL-terminated byte buffer holding ASCII or UTF-8.
//
// A String owns its buffer and is always copied deeply (no sharing, no reference count).
// Comparison is by unsigned bytes, case-sensitive, like strcmp; a null const char* compares
// as the empty text. Byte indexes address single bytes; the utf8* operations count UTF-8
// sequences instead. Case changes and number conversions follow the "C" locale only (ASCII).
// No operation throws by itself; memory exhaustion propagates from the allocator.
//
// format, formatV and sprintf share one 4096-byte buffer per thread: they are not
// re-entrant, but threads don't disturb each other.
#pragma once

#include <cstdarg>

namespace ORV {

template <class T>
class List;
class MemStream;

class String {
public:
    // Empty, with room for 32 bytes (a 36-byte buffer).
    String();
    // The one-character text c; NUL gives the empty text.
    String(char c);
    // A copy of s; a null s gives the empty text with room for 32 bytes.
    String(const char* s);
    // The first n bytes of s, or all of s when it is shorter; room for n + 1 bytes. A null s
    // gives the empty text with that room.
    String(const char* s, int n);
    String(const String& other);
    ~String();

    // Empties the text; when the capacity is below n, a new buffer of the next multiple of 4
    // strictly above n replaces the old one. The text never survives a reserve.
    void reserve(int n);

    // The text becomes a copy of s (room for its length + 1); a null s empties it with room
    // for 32 bytes. s may point into this string's own buffer.
    void assign(const char* s);
    // The first n bytes of s, or all of s when it is shorter, with room for n + 1 bytes; a
    // null s empties it with room for 32 bytes. s may point into this string's own buffer.
    void assign(const char* s, int n);
    String& operator=(const String& other);
    String& operator=(const char* s);
    String& operator=(char c);

    // Adds s at the end (a null s adds nothing). When the text outgrows the buffer, the new
    // capacity is exactly the length needed, so no spare room is kept. s may point into this
    // string's own buffer.
    void append(const char* s);
    String& operator+=(const char* s);
    String& operator+=(const String& s);
    // Appends c; NUL appends nothing.
    String& operator+=(char c);

    // Bytes before the NUL, counted on each call.
    int length() const;
    const char* c_str() const { return m_pData; }
    // Bytes the buffer may hold, terminator included (-1 before the first allocation).
    int getCapacity() const { return m_nCapacity; }
    // The byte at i; a negative i counts from the end (-1 is the last byte). i must lie in the
    // text: this is the caller's limit and is not checked.
    char& operator[](int i);
    char operator[](int i) const;

    // strcmp-style relations with a C text (null counts as the empty text).
    bool operator==(const char* s) const;
    bool operator!=(const char* s) const;
    bool operator>(const char* s) const;
    bool operator<(const char* s) const;
    bool operator>=(const char* s) const;
    bool operator<=(const char* s) const;

    // Byte index of the first occurrence of s at or after from, -1 when there is none. from
    // must lie within the text, terminator included.
    int find(const char* s, int from = 0) const;
    // Byte index of the first c at or after from, -1 when there is none; same limit on from.
    int findChar(char c, int from = 0) const;
    // Byte index of the last c, -1 when there is none.
    int findLastChar(char c) const;
    // Smallest index at or after from that holds any byte of chars, -1 when there is none.
    int findFirstOf(const char* chars, int from = 0) const;

    // The first n bytes; a negative n means all but the last -n bytes; clamped to the text.
    String left(int n) const;
    // The text from length - n on; the start is lowered to length - 1 and raised to 0, so
    // n >= length gives the whole text and n <= 0 gives the last byte.
    String right(int n) const;
    // Bytes from to to inclusive, fewer when the text ends first; from at or beyond the end,
    // or to < from, gives the empty text. A negative from counts as 0.
    String mid(int from, int to) const;
    // The text from byte i to the end; the empty text when i is at least the length.
    String startingAt(int i) const;

    // Copies with every ASCII letter changed; other bytes stay.
    String toUpper() const;
    String toLower() const;
    // Copies without leading / trailing / both runs of space, tab, CR and LF.
    String trimLeft() const;
    String trimRight() const;
    String trim() const;
    // A copy with the first occurrence of what replaced by with (an empty what puts with in
    // front); the unchanged copy when there is none.
    String replaceFirst(const char* what, const char* with) const;
    // A copy with every occurrence of what replaced; the search resumes after each inserted
    // replacement, so replacements are never searched. An empty what changes nothing.
    String replaceAll(const char* what, const char* with) const;

    // printf-style formatting; output beyond 4095 characters is cut.
    static String format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static String formatV(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));
    // This string becomes format(fmt, ...); returns its new length.
    int sprintf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // The "%d" text of value with separator between groups of three digits from the right
    // (1234567 -> "1,234,567"); a null or empty separator gives the plain text.
    static String groupThousands(int value, const char* separator);

    // Number of UTF-8 characters. Lead bytes 0xC0-0xDF, 0xE0-0xEF and 0xF0-0xF7 start
    // sequences of 2, 3 and 4 bytes; any other byte counts as one character. A sequence cut by
    // the terminator ends there.
    int utf8Length() const;
    // Pointer to character n: the start for n <= 0, the terminator past the last character.
    char* utf8Ptr(int n);
    const char* utf8Ptr(int n) const;
    // The first n characters; a negative n means all but the last -n characters.
    String utf8Left(int n) const;
    // Like right() with characters: n <= 0 gives the last character.
    String utf8Right(int n) const;
    // Characters from to to inclusive, fewer when the text ends first; from at or beyond the
    // end, or to < from, gives the empty text. A negative from counts as 0.
    String utf8Mid(int from, int to) const;
    // The text from character i on; the empty text when i is at least the character count.
    String utf8StartingAt(int i) const;
    // The UTF-8 encoding of cp (1 to 4 bytes); cp 0 gives the empty text.
    static String fromCodepoint(unsigned cp);

    // NUL-free text of len bytes of data: 0x00 becomes 0x01 0x01, 0x01 becomes 0x01 0x02,
    // other bytes stay.
    static String escapeBinary(const char* data, int len);
    // The reverse of escapeBinary: a new write-mode memory stream (reference count 0) holding
    // the decoded bytes; the caller owns it. 0x01 followed by any byte but 0x01 gives 0x01 and
    // consumes that byte; a 0x01 just before the terminator gives 0x01.
    static MemStream* unescapeBinary(const char* text);

    // The runs of bytes between separator bytes (any byte of separators; null means " ");
    // no empty pieces.
    List<String> split(const char* separators = " ") const;
    // Runs of bytes of one class: class j holds the bytes of groups[j] (the first group that
    // holds a byte decides), every other byte forms one further class; a byte of breaks is
    // always a token of its own. Tokens are never empty and cover the whole text.
    List<String> tokenize(const List<String>& groups, const char* breaks) const;
    // The longest prefix shared by all elements, ignoring case, taken with its own case from
    // the first element that is smallest in lower case; "" for an empty list.
    static String commonPrefix(const List<String>& list);

private:
    // Copies n bytes of s (which may lie in this buffer) as the new text, with room for at
    // least nRoom bytes.
    void setText(const char* s, int n, int nRoom);

    char* m_pData;   // owned text, NUL-terminated; null only before allocation and after destruction
    int m_nCapacity; // bytes the buffer may hold, terminator included; -1 before allocation
};

String operator+(const String& a, const String& b);
String operator+(const String& a, const char* b);
String operator+(const char* a, const String& b);

bool operator==(const String& a, const String& b);
bool operator!=(const String& a, const String& b);
bool operator>(const String& a, const String& b);
bool operator<(const String& a, const String& b);
bool operator>=(const String& a, const String& b);
bool operator<=(const String& a, const String& b);

bool operator==(const char* a, const String& b);
bool operator!=(const char* a, const String& b);
bool operator>(const char* a, const String& b);
bool operator<(const char* a, const String& b);
bool operator>=(const char* a, const String& b);
bool operator<=(const char* a, const String& b);

// atoi in the "C" locale; 0 for a null or empty s; values beyond int are clamped.
int toInt(const char* s);
// atof in the "C" locale narrowed to float; 0 for a null or empty s.
float toFloat(const char* s);

} // namespace ORV
