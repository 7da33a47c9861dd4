/*
 * Exercises String from orv2/str.h with gtest, comparing the bytes it produces and, where the
 * buffer matters, its capacity. Most checks walk a table of inputs and expected results, and pass
 * the String through bytesOf so that contents are compared rather than pointers. The slicing,
 * UTF-8 encoding and digit grouping checks take their expected values from a Python script
 * instead: askPython runs it and splits its output into words, and byte strings travel as hex. The
 * tests share no state, so they can run in any order.
 */
#include "orv2/str.h"

#include "orv2/list_impl.h"
#include "orv2/memstream.h"

#include "support/byte_streams.h"
#include "support/list_items.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace ORV;
using qoxtest::fromHex;
using qoxtest::texts;

namespace {

// Reads up to the first NUL, so the result is the text as a C string shows it, without any spare
// capacity behind it.
std::string bytesOf(const String& s) {
    return std::string(s.c_str());
}

// Python's answer as lines of blank-separated words; fails the test when Python fails.
std::vector<std::vector<std::string>> askPython(const std::string& sScript) {
    qoxtest::PythonResult result = qoxtest::runPython(sScript);
    // EXPECT rather than ASSERT, because gtest's fatal checks work only in functions returning
    // void. The code therefore runs on after a failure, and callers check the number of rows
    // before they index into them.
    EXPECT_EQ(result.nExitCode, 0) << "python3 failed";
    std::vector<std::vector<std::string>> rows;
    for (const std::string& sLine : qoxtest::splitLines(result.sOutput)) {
        std::istringstream in(sLine);
        std::vector<std::string> words;
        // Extraction skips runs of blanks, so an empty field would vanish and shift the later
        // words. Scripts must print a placeholder for empty values.
        for (std::string sWord; in >> sWord;) {
            words.push_back(sWord);
        }
        rows.push_back(words);
    }
    return rows;
}

} // namespace

TEST(StringAlloc, CapacityFollowsTheAllocationRule) {
    String s;
    // The same size that reserve(32) gives: 32 + 1 rounded up to a multiple of four.
    EXPECT_EQ(s.getCapacity(), 36);
    EXPECT_EQ(bytesOf(s), "");

    String sHello("hello");
    sHello.reserve(32);
    EXPECT_EQ(sHello.getCapacity(), 36);
    // Puts a text back, so that the next reserve has something to clear.
    sHello = "hello";
    sHello.reserve(10); // keeps the buffer but never the text
    EXPECT_EQ(sHello.getCapacity(), 36);
    EXPECT_EQ(bytesOf(sHello), "");
    sHello.reserve(40);
    EXPECT_EQ(sHello.getCapacity(), 44);

    // A new buffer has the request plus one, rounded up to a multiple of four: 7 + 1 stays 8,
    // while 8 + 1 = 9 becomes 12.
    struct {
        int nRequest, nSize;
    } const rounding[] = {{5, 8}, {7, 8}, {8, 12}, {32, 36}, {33, 36}, {35, 36}, {36, 40}};
    for (const auto& c : rounding) {
        // Each row starts from a fresh 4-byte buffer. reserve keeps a buffer that is already large
        // enough, so a larger one would hide the size chosen for the small requests.
        String r(static_cast<const char*>(nullptr), 0); // room for 1: a 4-byte buffer
        ASSERT_EQ(r.getCapacity(), 4);
        r.reserve(c.nRequest);
        EXPECT_EQ(r.getCapacity(), c.nSize) << c.nRequest;
    }
}

TEST(StringAlloc, AppendRecordsExactlyTheNeededRoom) {
    String s("abc"); // room for 4 -> 8 bytes
    EXPECT_EQ(s.getCapacity(), 8);
    s.append("de"); // 6 bytes fit
    EXPECT_EQ(s.getCapacity(), 8);
    // Five old characters, five new ones and the terminator make 11. Growth by append records that
    // number as it is, where reserve would round it.
    s.append("fghij"); // needs 11
    EXPECT_EQ(s.getCapacity(), 11);
    EXPECT_EQ(bytesOf(s), "abcdefghij");
    s += 'k'; // needs 12 > 11: grows again by exactly one
    EXPECT_EQ(s.getCapacity(), 12);
    // Neither a NUL character nor a null pointer adds to the text.
    s += '\0';
    s.append(nullptr);
    EXPECT_EQ(bytesOf(s), "abcdefghijk");
}

TEST(StringConstruct, FromPointersCountsAndChars) {
    // The count limits the copy, but the text's own terminator ends it earlier. Capacity follows
    // the count and not the text: "ab" with 5 needs room for 6, and 6 + 1 rounds up to 8. A
    // negative count acts as zero.
    struct {
        const char* pText;
        int n;
        const char* pExpected;
        int nCapacity;
    } const cases[] = {
        {"abcdef", 3, "abc", 8}, {"ab", 5, "ab", 8}, {nullptr, 5, "", 8},
        {"abc", 0, "", 4},       {"abc", -2, "", 4},
    };
    for (const auto& c : cases) {
        String s(c.pText, c.n);
        EXPECT_EQ(bytesOf(s), c.pExpected) << (c.pText ? c.pText : "null") << " " << c.n;
        EXPECT_EQ(s.getCapacity(), c.nCapacity) << (c.pText ? c.pText : "null") << " " << c.n;
    }
    EXPECT_EQ(bytesOf(String(static_cast<const char*>(nullptr))), "");
    // Without a count, null gives the default buffer of 36, unlike null with a count in the table
    // above.
    EXPECT_EQ(String(static_cast<const char*>(nullptr)).getCapacity(), 36);
    EXPECT_EQ(bytesOf(String('x')), "x");
    EXPECT_EQ(bytesOf(String('\0')), "");

    String s;
    s.assign("abcdef", 2);
    EXPECT_EQ(bytesOf(s), "ab");
    // A null source empties the text even when the count is positive.
    s.assign(nullptr, 3);
    EXPECT_EQ(bytesOf(s), "");
    s = 'q';
    EXPECT_EQ(bytesOf(s), "q");

    String sCopy(s);
    sCopy[0] = 'r'; // copies are deep
    EXPECT_EQ(bytesOf(s), "q");
    EXPECT_EQ(bytesOf(sCopy), "r");
}

TEST(StringConstruct, AssignAndAppendFromOwnBuffer) {
    String s("abcdef");
    // Source and destination overlap, with the source two bytes further on. The bytes have to be
    // moved to the front before anything clears or overwrites them.
    s.assign(s.c_str() + 2);
    EXPECT_EQ(bytesOf(s), "cdef");
    s = s.c_str();
    EXPECT_EQ(bytesOf(s), "cdef");
    const String& self = s; // assignment to itself, through a reference the compiler does not flag
    s = self;
    EXPECT_EQ(bytesOf(s), "cdef");
    // Room for 41 is wanted, and 41 + 1 rounds up to 44. The old buffer must live until "def" has
    // been copied out of it, as the source points into it.
    s.assign(s.c_str() + 1, 40); // asks for more room than the buffer has: moves to a new one
    EXPECT_EQ(bytesOf(s), "def");
    EXPECT_EQ(s.getCapacity(), 44);
    // The first byte written replaces the terminator that also ends the source. A copy running
    // until it meets a NUL would chase its own output, so the length has to be taken beforehand.
    s.append(s.c_str()); // fits in place
    EXPECT_EQ(bytesOf(s), "defdef");
    String t("xyz");
    t.append(t.c_str()); // outgrows the buffer it reads from
    EXPECT_EQ(bytesOf(t), "xyzxyz");
    // Twelve characters and the terminator need 13 bytes, more than the 8 a three-letter text
    // starts with, so the buffer grows while it is also the source.
    t += t;
    EXPECT_EQ(bytesOf(t), "xyzxyzxyzxyz");
    // Needs 16 bytes against the 13 recorded before. The source pointer aims into the middle of
    // the buffer being replaced, so that buffer may be released only after the copy.
    t.append(t.c_str() + 9);
    EXPECT_EQ(bytesOf(t), "xyzxyzxyzxyzxyz");
}

TEST(StringAccess, IndexAndConcatenation) {
    String s("hello");
    EXPECT_EQ(s.length(), 5);
    EXPECT_EQ(s[0], 'h');
    // Negative indexes count back from the end: -1 is the last byte, and -5 in a text of five is
    // the first.
    EXPECT_EQ(s[-1], 'o');
    EXPECT_EQ(s[-5], 'h');
    // The non-const operator returns a reference, so a negative index can be written through as
    // well.
    s[-1] = '!';
    EXPECT_EQ(bytesOf(s), "hell!");
    const String cs("xy");
    EXPECT_EQ(cs[-2], 'x');

    EXPECT_EQ(bytesOf(String("ab") + String("cd")), "abcd");
    EXPECT_EQ(bytesOf(String("ab") + "cd"), "abcd");
    EXPECT_EQ(bytesOf("ab" + String("cd")), "abcd");
    // The cast selects the char pointer overload; a null operand counts as empty text.
    EXPECT_EQ(bytesOf(String("ab") + static_cast<const char*>(nullptr)), "ab");
    String sSum("a");
    sSum += String("b");
    sSum += "c";
    sSum += 'd';
    EXPECT_EQ(bytesOf(sSum), "abcd");
}

// Every relation between a and b agrees with the sign n of strcmp.
template <class A, class B>
void expectRelations(const A& a, const B& b, int n, const std::string& sWhat) {
    EXPECT_EQ(a == b, n == 0) << sWhat;
    EXPECT_EQ(a != b, n != 0) << sWhat;
    EXPECT_EQ(a < b, n < 0) << sWhat;
    EXPECT_EQ(a > b, n > 0) << sWhat;
    EXPECT_EQ(a <= b, n <= 0) << sWhat;
    EXPECT_EQ(a >= b, n >= 0) << sWhat;
}

TEST(StringCompare, ByteOrderWithNullAsEmpty) {
    // Null and "" must compare equal. The last two entries pin down unsigned byte order: 0xC3
    // sorts after 0x7F, whereas a comparison of signed chars would put it first.
    const char* const texts[] = {nullptr, "", "a", "abc", "abd", "ab", "B", "\xC3\xA9", "\x7F"};
    for (const char* a : texts) {
        for (const char* b : texts) {
            int n = std::strcmp(a ? a : "", b ? b : "");
            // strcmp promises only the sign of its result, so this reduces it to -1, 0 or 1.
            n = (n > 0) - (n < 0);
            String sa(a), sb(b);
            std::string sWhat = std::string(a ? a : "null") + " vs " + (b ? b : "null");
            expectRelations(sa, b, n, sWhat + " (String, char*)");
            expectRelations(sa, sb, n, sWhat + " (String, String)");
            // With the pointer on the left the free operators are used, and n keeps its sign
            // because the operands keep their order.
            expectRelations(a, sb, n, sWhat + " (char*, String)");
        }
    }
    // A typed null pointer makes these comparisons use the same const char* operators as the
    // table.
    const char* pNull = nullptr;
    EXPECT_FALSE(String("abc") == pNull);
    EXPECT_TRUE(String("") == pNull);
    EXPECT_TRUE(String("abc") >= pNull);
    EXPECT_FALSE("abc" > String("abc"));
    EXPECT_FALSE("abc" < String("abc"));
}

TEST(StringSearch, Table) {
    const String s("abcabc.x,y");
    EXPECT_EQ(s.find("bc"), 1);
    // The second argument is where the search starts, but the result still counts from the
    // beginning of the text.
    EXPECT_EQ(s.find("bc", 2), 4);
    EXPECT_EQ(s.find("bc", 5), -1);
    EXPECT_EQ(s.find("zz"), -1);
    EXPECT_EQ(s.find(""), 0);
    // The start may equal the length, 10 here: an empty pattern matches even at the terminator.
    EXPECT_EQ(s.find("", 10), 10);
    EXPECT_EQ(s.findChar('c'), 2);
    EXPECT_EQ(s.findChar('c', 3), 5);
    EXPECT_EQ(s.findChar('q'), -1);
    EXPECT_EQ(s.findLastChar('a'), 3);
    EXPECT_EQ(s.findLastChar('q'), -1);
    // The earliest position in the text wins, not the order of the set: '.' at 6 comes before ','
    // at 8.
    EXPECT_EQ(s.findFirstOf(",."), 6);
    EXPECT_EQ(s.findFirstOf(",.", 7), 8);
    EXPECT_EQ(s.findFirstOf("yx"), 7);
    EXPECT_EQ(s.findFirstOf("qz"), -1);
    // An empty set matches no byte, whereas an empty pattern given to find matches at once.
    EXPECT_EQ(s.findFirstOf(""), -1);
}

// Byte substrings on a UTF-8 text checked against Python's bytes slicing, and character
// substrings checked against its str slicing, for every index around the text.
TEST(StringSubstr, MatchPythonSlicing) {
    // Each row holds an operation, two numbers and the expected bytes in hex, with "-" for empty
    // so that the row keeps four words. The end index of mid is inclusive, hence to + 1 in the
    // slices. The ranges leave out right(0) and negative starts, where String departs from Python:
    // b[-0:] is the whole text, while right(0) gives the last byte.
    auto rows = askPython(R"PY(
t = "a\u00e9\u20ac\U0001F600b\u03a9z"
b = t.encode()
h = lambda x: (x.encode() if isinstance(x, str) else x).hex() or "-"
print("text", h(t))
for n in range(-len(b) - 2, len(b) + 3):
    print("left", n, 0, h(b[:n]))
for n in range(1, len(b) + 3):
    print("right", n, 0, h(b[-n:]))
for i in range(0, len(b) + 2):
    print("startingAt", i, 0, h(b[i:]))
for f in range(0, len(b) + 2):
    for to in range(-1, len(b) + 3):
        print("mid", f, to, h(b[f:to + 1]))
for n in range(-len(t) - 2, len(t) + 3):
    print("utf8Left", n, 0, h(t[:n]))
for n in range(1, len(t) + 3):
    print("utf8Right", n, 0, h(t[-n:]))
for i in range(0, len(t) + 2):
    print("utf8StartingAt", i, 0, h(t[i:]))
for f in range(0, len(t) + 2):
    for to in range(-1, len(t) + 3):
        print("utf8Mid", f, to, h(t[f:to + 1]))
print("utf8Length", len(t), 0, "-")
)PY");
    ASSERT_GT(rows.size(), 100u);
    ASSERT_EQ(rows[0][0], "text");
    // The text comes from Python's own row, so both sides slice the same bytes. It has characters
    // of one to four bytes, which makes byte and character indexes drift apart.
    const String sText(fromHex(rows[0][1]).c_str());
    for (size_t i = 1; i < rows.size(); ++i) {
        const auto& row = rows[i];
        ASSERT_EQ(row.size(), 4u);
        const std::string& sOp = row[0];
        int a = std::stoi(row[1]);
        // Only mid and utf8Mid use the second number; the other rows carry 0 there.
        int b = std::stoi(row[2]);
        String sGot;
        if (sOp == "left") {
            sGot = sText.left(a);
        } else if (sOp == "right") {
            sGot = sText.right(a);
        } else if (sOp == "startingAt") {
            sGot = sText.startingAt(a);
        } else if (sOp == "mid") {
            sGot = sText.mid(a, b);
        } else if (sOp == "utf8Left") {
            sGot = sText.utf8Left(a);
        } else if (sOp == "utf8Right") {
            sGot = sText.utf8Right(a);
        } else if (sOp == "utf8StartingAt") {
            sGot = sText.utf8StartingAt(a);
        } else if (sOp == "utf8Mid") {
            sGot = sText.utf8Mid(a, b);
        } else if (sOp == "utf8Length") {
            EXPECT_EQ(sText.utf8Length(), a);
            // This row carries a count and no text, so it must skip the comparison below the
            // chain.
            continue;
        } else {
            // An operation added to the script without a branch here fails instead of passing
            // unnoticed.
            FAIL() << "unknown row " << sOp;
        }
        EXPECT_EQ(bytesOf(sGot), fromHex(row[3])) << sOp << "(" << a << ", " << b << ")";
    }
}

TEST(StringSubstr, CountsAtOrBelowZeroAndEmptyTexts) {
    const String sAbc("abc");
    // A count below one is raised to one, so right of a text that is not empty returns at least
    // its last byte.
    EXPECT_EQ(bytesOf(sAbc.right(0)), "c");
    EXPECT_EQ(bytesOf(sAbc.right(-4)), "c");
    // INT_MIN has no positive counterpart in int, so the count has to be raised before any
    // negation.
    EXPECT_EQ(bytesOf(sAbc.right(INT_MIN)), "c");
    EXPECT_EQ(bytesOf(sAbc.startingAt(-3)), "abc");
    // A start before the text moves to 0, and the inclusive end 0 then keeps one byte.
    EXPECT_EQ(bytesOf(sAbc.mid(-2, 0)), "a");
    // The inclusive end has no successor in int, so it must be cut to the text before one is
    // added.
    EXPECT_EQ(bytesOf(sAbc.mid(1, INT_MAX)), "bc");
    const String sEuro("\xE2\x82\xAC"
                       "x\xC3\xA9");
    // The minimum of one counts characters here, so both bytes of the last character come back.
    EXPECT_EQ(bytesOf(sEuro.utf8Right(0)), "\xC3\xA9");
    EXPECT_EQ(bytesOf(sEuro.utf8Right(INT_MIN)), "\xC3\xA9");
    EXPECT_EQ(bytesOf(sEuro.utf8StartingAt(-1)), bytesOf(sEuro));
    EXPECT_EQ(bytesOf(sEuro.utf8Mid(1, INT_MAX)), "x\xC3\xA9");
    // With no text the minimum count of one has nothing to return, so the result stays empty for
    // every index.
    const String sEmpty;
    for (int n : {-1, 0, 1, 5}) {
        EXPECT_EQ(bytesOf(sEmpty.left(n)), "") << n;
        EXPECT_EQ(bytesOf(sEmpty.right(n)), "") << n;
        EXPECT_EQ(bytesOf(sEmpty.startingAt(n)), "") << n;
        EXPECT_EQ(bytesOf(sEmpty.mid(n, n + 1)), "") << n;
        EXPECT_EQ(bytesOf(sEmpty.utf8Left(n)), "") << n;
        EXPECT_EQ(bytesOf(sEmpty.utf8Right(n)), "") << n;
        EXPECT_EQ(bytesOf(sEmpty.utf8StartingAt(n)), "") << n;
        EXPECT_EQ(bytesOf(sEmpty.utf8Mid(n, n + 1)), "") << n;
    }
}

TEST(StringUtf8, EncodingsMatchPython) {
    // The code points sit on both sides of each change in encoded length: 0x7F and 0x80, 0x7FF and
    // 0x800, 0xFFFF and 0x10000. 0xD7FF and 0xE000 enclose the surrogates, which Python refuses to
    // encode.
    auto rows = askPython(R"PY(
for cp in [0x1, 0x24, 0x7F, 0x80, 0xA2, 0xE9, 0x7FF, 0x800, 0x20AC, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF,
           0x10000, 0x1F600, 0x10FFFF]:
    print(cp, chr(cp).encode().hex())
)PY");
    ASSERT_EQ(rows.size(), 16u);
    for (const auto& row : rows) {
        unsigned cp = static_cast<unsigned>(std::stoul(row[0]));
        String s = String::fromCodepoint(cp);
        EXPECT_EQ(bytesOf(s), fromHex(row[1])) << std::hex << cp;
        EXPECT_EQ(s.utf8Length(), 1) << std::hex << cp;
        // One step must cross the whole encoding and land exactly on the terminator.
        EXPECT_EQ(s.utf8Ptr(1), s.c_str() + s.length()) << std::hex << cp;
    }
    // Kept out of the table because its single byte would be the terminator itself, which leaves
    // an empty text.
    EXPECT_EQ(bytesOf(String::fromCodepoint(0)), "");
}

TEST(StringUtf8, MalformedBytesNeverPassTheTerminator) {
    // A lead byte takes its continuation bytes along, but only as far as the text goes: in 61 E2
    // 82 the 'a' counts one and the cut-off pair counts one. The literal with "a" is split because
    // a hex escape swallows every hex digit after it, and 'a' is one.
    struct {
        const char* pText;
        int nLength;
    } const cases[] = {
        {"\x80\xBF", 2}, // stray continuation bytes count one each
        {"\xF8\xFF"
         "a",
         3},              // bytes that lead nothing count one each
        {"a\xE2\x82", 2}, // a three-byte lead cut short by the terminator
        {"\xF0", 1},      // a four-byte lead alone
        {"\xC3\xA9\xF0\x9F\x98\x80", 2},
    };
    for (const auto& c : cases) {
        String s(c.pText);
        const char* pEnd = s.c_str() + s.length();
        EXPECT_EQ(s.utf8Length(), c.nLength) << c.pText;
        EXPECT_EQ(s.utf8Ptr(c.nLength), pEnd) << c.pText;
        // Asking for more characters than there are stops at the terminator, and a negative index
        // stays at the start.
        EXPECT_EQ(s.utf8Ptr(c.nLength + 3), pEnd) << c.pText;
        EXPECT_EQ(s.utf8Ptr(-1), s.c_str()) << c.pText;
        EXPECT_EQ(bytesOf(s.utf8Left(c.nLength + 1)), c.pText);
    }
    // On a String that is not const the pointer is writable. Index 1 skips the two bytes of the
    // first character and reaches the 'x'.
    String s("\xC3\xA9x");
    *s.utf8Ptr(1) = 'y';
    EXPECT_EQ(bytesOf(s), "\xC3\xA9y");
}

TEST(StringChange, CaseTrimAndReplace) {
    struct {
        const char* pText;
        const char* pUpper;
        const char* pLower;
    } const cases[] = {
        {"Hello, World 9", "HELLO, WORLD 9", "hello, world 9"},
        {"\xC3\xA9t\xC3\x89", "\xC3\xA9T\xC3\x89", "\xC3\xA9t\xC3\x89"}, // non-ASCII bytes stay
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bytesOf(String(c.pText).toUpper()), c.pUpper);
        EXPECT_EQ(bytesOf(String(c.pText).toLower()), c.pLower);
    }

    // Blanks, tabs, carriage returns and line feeds are trimmed in any mixture, but only at the
    // ends: the blank inside " a b " stays.
    struct {
        const char* pText;
        const char* pLeft;
        const char* pRight;
        const char* pBoth;
    } const trims[] = {
        {"  \t", "", "", ""},
        {" a b ", "a b ", " a b", "a b"},
        {"\r\n\tx\n\r", "x\n\r", "\r\n\tx", "x"},
        {"x", "x", "x", "x"},
        {"", "", "", ""},
    };
    for (const auto& c : trims) {
        EXPECT_EQ(bytesOf(String(c.pText).trimLeft()), c.pLeft);
        EXPECT_EQ(bytesOf(String(c.pText).trimRight()), c.pRight);
        EXPECT_EQ(bytesOf(String(c.pText).trim()), c.pBoth);
    }

    // The search goes on behind the inserted text, so replacing "a" by "aa" in "aaa" ends with six
    // letters. Matches do not overlap: "xaaay" loses the "aa" at 1, and the "ay" left over holds
    // no other. An empty pattern inserts once at the front with replaceFirst and changes nothing
    // with replaceAll.
    struct {
        const char* pText;
        const char* pWhat;
        const char* pWith;
        const char* pFirst;
        const char* pAll;
    } const replaces[] = {
        {"aaa", "a", "aa", "aaaa", "aaaaaa"},
        {"a.b.c", ".", "::", "a::b.c", "a::b::c"},
        {"abab", "ab", "", "ab", ""},
        {"abc", "x", "y", "abc", "abc"},
        {"abc", "", "<", "<abc", "abc"},
        {"xaaay", "aa", "b", "xbay", "xbay"},
        {"", "a", "b", "", ""},
    };
    for (const auto& c : replaces) {
        String s(c.pText);
        EXPECT_EQ(bytesOf(s.replaceFirst(c.pWhat, c.pWith)), c.pFirst) << c.pText << " " << c.pWhat;
        EXPECT_EQ(bytesOf(s.replaceAll(c.pWhat, c.pWith)), c.pAll) << c.pText << " " << c.pWhat;
        // Both calls return a new String, so the second one still works on the original text.
        EXPECT_EQ(bytesOf(s), c.pText);
    }
}

TEST(StringFormat, PrintfRulesAndTheCut) {
    EXPECT_EQ(bytesOf(String::format("%d-%s-%05.1f-%x", -12, "ab", 3.14159, 255)), "-12-ab-003.1-ff");
    EXPECT_EQ(bytesOf(String::format("%s", "")), "");

    std::string sLong(5000, 'x');
    // Every seventh character gets a letter that depends on its position, so a cut that kept the
    // wrong stretch would not compare equal.
    for (size_t i = 0; i < sLong.size(); i += 7) {
        sLong[i] = static_cast<char>('a' + i % 26);
    }
    String sCut = String::format("%s", sLong.c_str());
    EXPECT_EQ(sCut.length(), 4095);
    EXPECT_EQ(bytesOf(sCut), sLong.substr(0, 4095));
    // The padding alone fills 4095 characters, so the bar after it is the part cut off.
    EXPECT_EQ(String::format("%4095s|", "").length(), 4095);

    String s("old");
    // The old text is an argument of its own replacement, so formatting has to finish before the
    // buffer is overwritten. The return value is the new length.
    EXPECT_EQ(s.sprintf("%s+%s", s.c_str(), "new"), 7);
    EXPECT_EQ(bytesOf(s), "old+new");
}

TEST(StringFormat, GroupThousandsMatchesPython) {
    // 999 and 1000 lie on either side of the first separator, and -999 and -123456 must not get
    // one right after the sign. The digits of INT_MIN cannot be had by negating it as an int.
    const std::vector<int> values = {0,        1,         -1,      12,      999,        -999,
                                     1000,     -1000,     9999,    123456,  -123456,    1234567,
                                     -1234567, 100000000, INT_MAX, INT_MIN, INT_MIN + 1};
    std::string sList;
    for (int n : values) {
        sList += std::to_string(n) + ",";
    }
    auto rows = askPython("for n in [" + sList + "]:\n    print(n, f'{n:,}', f'{n:,}'.replace(',', '<>'))\n");
    ASSERT_EQ(rows.size(), values.size());
    for (const auto& row : rows) {
        int n = std::stoi(row[0]);
        EXPECT_EQ(bytesOf(String::groupThousands(n, ",")), row[1]);
        EXPECT_EQ(bytesOf(String::groupThousands(n, "<>")), row[2]);
        // An empty or null separator leaves the plain digits, which are the first word of the row.
        EXPECT_EQ(bytesOf(String::groupThousands(n, "")), row[0]);
        EXPECT_EQ(bytesOf(String::groupThousands(n, nullptr)), row[0]);
    }
}

TEST(StringBinary, EscapeBinaryIsNulFree) {
    // 00 becomes 01 01, 01 becomes 01 02, and other bytes pass unchanged: 00 01 41 turns into 01
    // 01 01 02 41. Data with a NUL needs an explicit length, because a std::string made from a
    // bare literal would end there.
    struct {
        std::string sData;
        std::string sEscaped;
    } const cases[] = {
        {std::string("\x00\x01\x41", 3), "\x01\x01\x01\x02\x41"},
        {std::string("\x00\x00", 2), "\x01\x01\x01\x01"},
        {"\x02\xFF"
         "ab",
         "\x02\xFF"
         "ab"},
        {"", ""},
    };
    for (const auto& c : cases) {
        String s = String::escapeBinary(c.sData.data(), static_cast<int>(c.sData.size()));
        EXPECT_EQ(bytesOf(s), c.sEscaped);
    }
    std::string sAll;
    for (int i = 0; i < 256; ++i) {
        sAll += static_cast<char>(i);
    }
    String sEsc = String::escapeBinary(sAll.data(), static_cast<int>(sAll.size()));
    EXPECT_EQ(sEsc.length(), 258); // only 0x00 and 0x01 double
    EXPECT_EQ(bytesOf(String::escapeBinary(nullptr, 4)), "");
}

TEST(StringNumbers, ToIntAndToFloat) {
    // Leading white space and a sign are accepted, then decimal digits up to the first other
    // character, so "0x1F" stops after its 0. Values out of range end at the nearest limit of int.
    struct {
        const char* pText;
        int nValue;
    } const ints[] = {
        {"42", 42},
        {"  -17abc", -17},
        {"+8", 8},
        {"\t\n 5", 5},
        {"abc", 0},
        {"", 0},
        {nullptr, 0},
        {"0x1F", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"99999999999999999999", INT_MAX},
        {"-99999999999999999999", INT_MIN},
    };
    for (const auto& c : ints) {
        EXPECT_EQ(toInt(c.pText), c.nValue) << (c.pText ? c.pText : "null");
    }

    // The decimal mark is a point, so "3,5" stops at 3. Exact comparison works because these
    // values have exact binary forms.
    struct {
        const char* pText;
        float fValue;
    } const floats[] = {
        {"1.5", 1.5f}, {" -2.25e2x", -225.0f}, {"3,5", 3.0f}, {"abc", 0.0f},
        {"", 0.0f},    {nullptr, 0.0f},        {".5", 0.5f},
    };
    for (const auto& c : floats) {
        EXPECT_EQ(toFloat(c.pText), c.fValue) << (c.pText ? c.pText : "null");
    }
    // 1e300 fits in a double but not in a float, so narrowing it gives infinity.
    EXPECT_TRUE(std::isinf(toFloat("1e300")));
    EXPECT_LT(toFloat("-1e300"), 0.0f);
}

namespace {

List<String> listOf(const std::vector<std::string>& items) {
    // Keeps the order of the items, which matters to the callers: tokenize prefers earlier groups,
    // and commonPrefix settles ties by position.
    List<String> l;
    for (const std::string& s : items) {
        l.append(String(s.c_str()));
    }
    return l;
}

} // namespace

TEST(StringSplit, RunsBetweenSeparators) {
    // The separators form a set of bytes, and a run of them divides only once, so no token is ever
    // empty. Null falls back on separators that include the blank, while "" has none and returns
    // the text whole.
    struct {
        const char* pText;
        const char* pSeparators;
        std::vector<std::string> tokens;
    } const cases[] = {
        {" a  b ", " ", {"a", "b"}},
        {"", " ", {}},
        {"   ", " ", {}},
        {"a\r\nb\n\nc", "\r\n", {"a", "b", "c"}},
        {"x\ty z", " \t", {"x", "y", "z"}},
        {"dir\\sub\\file", "\\", {"dir", "sub", "file"}},
        {"a b", nullptr, {"a", "b"}},
        {"a b", "", {"a b"}},
        {"one", ",", {"one"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(texts(String(c.pText).split(c.pSeparators)), c.tokens)
            << c.pText << " / " << (c.pSeparators ? c.pSeparators : "null");
    }
    EXPECT_EQ(texts(String("p q").split()), (std::vector<std::string>{"p", "q"}));
}

TEST(StringSplit, TokenizeCoversTheTextInClassRuns) {
    // A token is a run of bytes that belong to the same group, and bytes in no group form a class
    // of their own. A break byte always stands alone, so two line feeds give two tokens. Nothing
    // is dropped: joining the tokens gives the text back.
    struct {
        const char* pText;
        std::vector<std::string> groups;
        const char* pBreaks;
        std::vector<std::string> tokens;
    } const cases[] = {
        {"ab  cd\ne", {" "}, "\n", {"ab", "  ", "cd", "\n", "e"}},
        {"\n\nx \n", {" "}, "\n", {"\n", "\n", "x", " ", "\n"}},
        {"ab12cd.", {"0123456789", "."}, "", {"ab", "12", "cd", "."}},
        {"a1b", {"1", "1b"}, nullptr, {"a", "1", "b"}}, // the first group holding a byte decides
        {"a b", {" "}, " ", {"a", " ", "b"}},           // a break wins over its group
        {"  ", {" "}, "\n", {"  "}},
        {"", {" "}, "\n", {}},
        {"abc", {}, "b", {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(texts(String(c.pText).tokenize(listOf(c.groups), c.pBreaks)), c.tokens) << c.pText;
    }
}

TEST(StringSplit, CommonPrefixIgnoresCaseButKeepsTheSmallestElementsCase) {
    // Ignoring case, "Alpha" is the smallest of the first row and shares three letters with the
    // others, so the prefix is its "Alp". The whole smallest element can be the prefix, as "file"
    // shows, and an empty list gives "".
    struct {
        std::vector<std::string> items;
        const char* pPrefix;
    } const cases[] = {
        {{"Alpha", "alpine", "ALPS"}, "Alp"},
        {{"x", "y"}, ""},
        {{}, ""},
        {{"OnlyOne"}, "OnlyOne"},
        {{"abc", "ABC", "Abcd"}, "abc"}, // ties: the first smallest
        {{"file.png", "FILE.PNG.bak", "file"}, "file"},
        {{"same", "same"}, "same"},
        {{"", "abc"}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(String::commonPrefix(listOf(c.items)).c_str(), std::string(c.pPrefix));
    }
}

TEST(StringBinary, UnescapeBinaryReversesEscapeBinary) {
    auto unescape = [](const std::string& sText) {
        // The smart pointer holds the returned stream until its bytes have been copied out.
        SmartPtr<MemStream> pStream(String::unescapeBinary(sText.c_str()));
        EXPECT_TRUE(pStream->hasMode(Stream::kModeWrite));
        // The size is passed along because the bytes may include NULs. A null data pointer is
        // swapped for "", since std::string must not be built from null.
        return std::string(pStream->getData() ? pStream->getData() : "", pStream->size());
    };
    // A pair starting with 01 collapses into one byte: 01 01 gives 00 and 01 02 gives 01. A 01 at
    // the very end has no partner and stays as it is.
    struct {
        std::string sText;
        std::string sBytes;
    } const cases[] = {
        {"\x01\x01\x01\x02\x41", std::string("\x00\x01\x41", 3)},
        {"\x41\x01", "\x41\x01"},
        {"\x01\x41\x42", "\x01\x42"}, // 01 with any other byte stands for 01 and eats that byte
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unescape(c.sText), c.sBytes);
    }
    // Null text still yields a stream, just an empty one.
    SmartPtr<MemStream> pNull(String::unescapeBinary(nullptr));
    EXPECT_EQ(pNull->size(), 0);

    // Long data, dense in 00 and 01, crosses the stream's write chunks at every phase.
    std::string sData;
    for (int i = 0; i < 3000; ++i) {
        // Every third byte is 00 and multiples of five among the rest are 01: the data starts 0,
        // 7, 14, 0, 28, 1. Each of these doubles when escaped, so pairs fall at shifting offsets.
        sData += static_cast<char>(i % 3 == 0 ? 0 : i % 5 == 0 ? 1 : i * 7);
    }
    // Lengths one byte apart move the end of the data across neighbouring positions, and the last
    // one takes all 3000 bytes.
    for (size_t nLen : {size_t(508), size_t(509), size_t(510), size_t(1018), sData.size()}) {
        std::string sPart = sData.substr(0, nLen);
        String sText = String::escapeBinary(sPart.data(), static_cast<int>(sPart.size()));
        // The escaped text can travel as a C string because escaping leaves no NUL in it, whatever
        // the data held.
        EXPECT_EQ(unescape(sText.c_str()), sPart) << nLen;
    }
}
