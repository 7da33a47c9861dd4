#include "orv2/tokenfilereader.h"

#include "orv2/stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using namespace ORV;

namespace {

// Every remaining line as "number:line", joined with " | ".
std::string drain(TokenFileReader& reader) {
    std::string sOut;
    while (!reader.isEmpty()) {
        reader.nextLine();
        if (!sOut.empty()) {
            sOut += " | ";
        }
        sOut += std::to_string(reader.getLineNumber()) + ":" + reader.getLine().c_str();
    }
    return sOut;
}

struct LineCase {
    const char* sText;  // the file's text
    const char* sLines; // the lines kept, in drain's form
};

const LineCase kLineCases[] = {
    // An empty line is not counted; lines of blanks or comments are counted and dropped.
    {"a b\r\n\r\n  # comment\r\nc\td  # comment", "0:a b | 2:c\td"},
    {"x\n \t \ny", "0:x | 2:y"},
    {"#\n# whole line\nz", "2:z"},
    {"a#b", "0:a"},
    // "\#" is a literal '#'; the first '#' without a backslash starts the comment.
    {"key\\#1 value", "0:key#1 value"},
    {"x \\# y \\# z # c", "0:x # y # z"},
    // LF, CR LF and CR alone all end lines; the last line needs no line end.
    {"a\nb\r\nc\rd", "0:a | 1:b | 2:c | 3:d"},
    {"\n\n  lead\n", "0:lead"},
    {"", ""},
    {"   \n#", ""},
};

TEST(TokenFileReaderTest, KeepsCleanedLinesWithTheirNumbers) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.sText);
        TokenFileReader reader(c.sText);
        EXPECT_EQ(0, reader.getLineNumber());
        EXPECT_STREQ("", reader.getLine().c_str());
        EXPECT_EQ(c.sLines, drain(reader));
    }
}

TEST(TokenFileReaderTest, SplitsLinesIntoTokensAndJoinsThem) {
    TokenFileReader reader("  set\t a   b \n single");
    reader.nextLine();
    List<String>& lTokens = reader.getTokens();
    ASSERT_EQ(3, lTokens.getLength());
    EXPECT_STREQ("set", lTokens[0].c_str());
    EXPECT_STREQ("a", lTokens[1].c_str());
    EXPECT_STREQ("b", lTokens[2].c_str());
    EXPECT_STREQ("set\t a   b", reader.getLine().c_str());
    EXPECT_STREQ("a b", reader.joinTokens(1).c_str());
    EXPECT_STREQ("set a b", reader.joinTokens(0).c_str());
    EXPECT_STREQ("", reader.joinTokens(3).c_str());
    EXPECT_STREQ("", reader.joinTokens(9).c_str());

    reader.nextLine();
    EXPECT_EQ(1, reader.getLineNumber());
    ASSERT_EQ(1, reader.getTokens().getLength());
    EXPECT_THROW(reader.getTokens()[1], FatalErrorException);
    EXPECT_TRUE(reader.isEmpty());
}

TEST(TokenFileReaderTest, ReadingPastTheLastLineThrowsTheListError) {
    TokenFileReader reader("only");
    reader.nextLine();
    try {
        reader.nextLine();
        FAIL() << "no exception";
    } catch (const FatalErrorException& e) {
        EXPECT_STREQ("List index out of range : 0 (have 0)", e.getMessage());
    }
    // The current line stays as it was.
    EXPECT_STREQ("only", reader.getLine().c_str());
}

TEST(TokenFileReaderTest, ReadAsHashMapsFirstTokenToSecond) {
    TokenFileReader distinct("key one\nKEY two three");
    Hash<String, String> table = distinct.readAsHash();
    EXPECT_EQ(2, table.getKeys().getLength());
    EXPECT_STREQ("one", table.get("key").c_str());
    EXPECT_STREQ("two", table.get("KEY").c_str());
    EXPECT_TRUE(distinct.isEmpty());

    TokenFileReader repeated("key one\n# note\nkey two");
    Hash<String, String> replaced = repeated.readAsHash();
    EXPECT_EQ(1, replaced.getKeys().getLength());
    EXPECT_STREQ("two", replaced.get("key").c_str());

    TokenFileReader single("a b\nkey");
    try {
        single.readAsHash();
        FAIL() << "no exception";
    } catch (const FatalErrorException& e) {
        EXPECT_STREQ("List index out of range : 1 (have 1)", e.getMessage());
    }
}

// A read-only stream over fixed bytes that hands out at most nChunk bytes per read, as a
// failing device might.
class ShortReadStream : public Stream {
public:
    ShortReadStream(const std::string& sBytes, int nChunk) : m_sBytes(sBytes), m_nPos(0), m_nChunk(nChunk) {}
    int read(int nCount, void* pBuffer) override {
        int n = std::min({nCount, m_nChunk, static_cast<int>(m_sBytes.size()) - m_nPos});
        std::memcpy(pBuffer, m_sBytes.data() + m_nPos, static_cast<size_t>(n));
        m_nPos += n;
        return n;
    }
    int write(int, const void*) override { return 0; }
    int tell() override { return m_nPos; }
    void seek(int nPosition) override { m_nPos = nPosition; }
    int size() override { return static_cast<int>(m_sBytes.size()); }
    bool hasMode(int nMode) override { return nMode == kModeRead; }

private:
    std::string m_sBytes; // the whole content
    int m_nPos;           // next byte to read
    int m_nChunk;         // most bytes one read hands out
};

TEST(TokenFileReaderTest, ReadsFromAStreamOnlyTheBytesThatArrive) {
    const std::string sText = "alpha 1\nbeta 2 # c\n";
    ShortReadStream whole(sText, 1000);
    TokenFileReader fromStart(&whole);
    EXPECT_EQ("0:alpha 1 | 1:beta 2", drain(fromStart));

    // From the current position: fewer bytes than the stream's size arrive.
    ShortReadStream later(sText, 1000);
    later.seek(8);
    TokenFileReader fromMiddle(&later);
    EXPECT_EQ("0:beta 2", drain(fromMiddle));

    ShortReadStream failing(sText, 5);
    TokenFileReader fromShortRead(&failing);
    EXPECT_EQ("0:alpha", drain(fromShortRead));
}

TEST(TokenFileReaderTest, NullInputFailsTheAssertion) {
    try {
        TokenFileReader reader(static_cast<const char*>(nullptr));
        FAIL() << "no exception";
    } catch (const AssertFailException& e) {
        EXPECT_STREQ("Assertion failed : sChunk", e.getMessage());
    }
    try {
        TokenFileReader reader(static_cast<Stream*>(nullptr));
        FAIL() << "no exception";
    } catch (const AssertFailException& e) {
        EXPECT_STREQ("Assertion failed : pFile", e.getMessage());
    }
}

} // namespace
