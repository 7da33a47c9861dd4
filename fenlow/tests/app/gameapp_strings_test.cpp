// String tables: the text form (comments and escaped "#", keys and values, the four escapes,
// continuation lines, a byte-order mark) against hand-written files, the spreadsheet form
// against a document written and read by Python's xml tools, lookups through the application
// and the mode, and format texts checked before they are used.
#include "fenlow/app/gameapp.h"

#include "fenlow/app/gamemode.h"
#include "support/app_harness.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

using ORV::Hash;
using ORV::String;

using qoxtest::fromHex;

namespace {

using Table = std::map<std::string, std::string>;

Table toMap(Hash<String, String>& table) {
    Table result;
    ORV::List<String> lKeys = table.getKeys();
    for (int i = 0; i < lKeys.getLength(); ++i) {
        result[lKeys[i].c_str()] = table.get(lKeys[i]).c_str();
    }
    return result;
}

Table readText(const std::string& sText) {
    Hash<String, String> table(97);
    loadStringTableText(sText.c_str(), table);
    return toMap(table);
}

TEST(StringTableText, LinesGiveKeysAndValues) {
    struct Case {
        const char* pText;
        Table expected;
    };
    const Case cases[] = {
        // Key up to the first blank, upper-cased; trailing blanks before a comment stay.
        {"Hello_World   Good day  # greeting\n", {{"HELLO_WORLD", "Good day  "}}},
        // Leading blanks of the line and of the value go; a tab separates too.
        {"   key\t\t value with\ttab", {{"KEY", "value with\ttab"}}},
        // A key alone has the empty value; blank and comment lines are skipped.
        {"# header\n\n   \t\nLonely\n#Other value", {{"LONELY", ""}}},
        // An escaped "#" is kept without its backslash, and every one of the line is, however
        // many there are; the first plain "#" still starts the comment.
        {"Score \\#1 of \\#2 \\## note", {{"SCORE", "#1 of #2 #"}}},
        // CR, LF and CR LF all end lines.
        {"a 1\rb 2\r\nc 3\n\nd 4", {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}}},
        // The escapes, replaced in order: "\\n" gives a backslash and a line feed, "\\t" a
        // backslash and a tab, "\\x" one backslash before x.
        {"esc a\\nb\\rc\\td \\\\n \\\\t \\\\x", {{"ESC", "a\nb\rc\td \\\n \\\t \\x"}}},
        // A "." line appends to the previous key, also across blank and comment lines.
        {"Story Once upon\n# aside\n. \\na time\n.  , the end", {{"STORY", "Once upon\na time, the end"}}},
        // A later line replaces an earlier value; the values are UTF-8 as written.
        {"dup one\nDUP two \xC3\xA9t\xC3\xA9", {{"DUP", "two \xC3\xA9t\xC3\xA9"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readText(c.pText), c.expected) << c.pText;
    }
}

TEST(StringTableText, ByteOrderMarkIsDroppedAndContinuationNeedsAKey) {
    const std::string sText = "First one\nsecond two # c\n";
    EXPECT_EQ(readText("\xEF\xBB\xBF" + sText), readText(sText));
    // Only a whole mark at the very start is dropped.
    EXPECT_EQ(readText("\xEF\xBB key v"), (Table{{"\xEF\xBB", "key v"}}));

    Hash<String, String> table(97);
    EXPECT_EQ("Hash key not found : \"\"", qoxtest::thrownMessage<ORV::FatalErrorException>(
                                               [&] { loadStringTableText(". orphan\n", table); }));
}

TEST(StringTableXml, SpreadsheetWrittenByPythonGivesItsPairs) {
    qoxtest::AppHarness harness; // a temporary folder
    std::string sPath = harness.dir() + "/texts.xml";
    std::string sExpected =
        qoxtest::runPython("fenlow/tests/support/string_tables.py", "spreadsheet " + sPath);
    ASSERT_NE("", sExpected);
    Table expected;
    std::istringstream lines(sExpected);
    std::string sKey, sValue;
    while (lines >> sKey >> sValue) {
        expected[fromHex(sKey)] = fromHex(sValue);
    }
    Hash<String, String> table(97);
    loadStringTableXml(qoxtest::readFileBytes(sPath).c_str(), table);
    EXPECT_EQ(toMap(table), expected);
    EXPECT_EQ(expected["THREE"], "first"); // the oracle pairs across rows too
}

TEST(StringTableXml, ReadingStopsAtASyntaxError) {
    Hash<String, String> table(97);
    loadStringTableXml("<Row><Cell><Data>a</Data></Cell><Cell><Data>1</Data></Cell></Row>"
                       "<ROW><cell><DATA>b</DATA></cell><cell><DATA>2</DATA></cell></ROW>"
                       "<Row><Cell><Data>c</Data></Cell></Wrong><Cell><Data>3</Data></Cell></Row>",
                       table);
    EXPECT_EQ(toMap(table), (Table{{"A", "1"}, {"B", "2"}}));
}

TEST(FormatMatches, ConversionsCountByTheirArguments) {
    struct Case {
        const char* pFormat;
        const char* pConversions;
        bool bMatch;
    };
    const Case cases[] = {
        {"Welcome back, %s!", "%s", true},
        {"%d of %d left (100%%)", "%d%d", true},
        {"%-5.2lf [%+08.3f]", "%f%f", true},
        {"%x %c %u %i", "%d%d%d%d", true},
        {"%ld and %lld %zu", "%ld%lld%lld", true},
        {"no placeholders", "", true},
        {"%s", "%d", false},      // a number where a text is read
        {"%d %d", "%d", false},   // more than passed
        {"%d", "%d%d", false},    // fewer than passed
        {"%s %d", "%d%s", false}, // order matters
        {"%n", "%d", false},      // never safe
        {"%p", "%p", false},      // not checked
        {"%*d", "%d%d", false},   // widths from arguments are not checked
        {"%1$s", "%s", false},    // nor positions
        {"100%", "", false},      // a lone "%" at the end
        {"%ls", "%s", false},     // wide texts are never passed
        {"%ld", "%d", false},     // long is not int
        {"%Lf", "%f", false},     // long double is not double
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatMatches(c.pFormat, c.pConversions), c.bMatch) << c.pFormat << " / " << c.pConversions;
    }
    EXPECT_FALSE(formatMatches(nullptr, "%s"));
}

class GameAppStringsTest : public ::testing::Test {
protected:
    qoxtest::AppHarness m_harness;
    GameApp& app() { return m_harness.app(); }
};

TEST_F(GameAppStringsTest, TablesLoadInOrderAndLookupsIgnoreCase) {
    m_harness.mount(
        {{"base.txt", "Title Base title\nOnly_Base here\n"},
         {"over.XML", "<Row><Cell><Data>title</Data></Cell><Cell><Data> Over</Data></Cell></Row>"}});
    app().loadStringTable("base.txt");
    app().loadStringTable("over.XML");
    EXPECT_STREQ("Over", app().getString("Title"));
    EXPECT_STREQ("here", app().getString("only_base"));
    EXPECT_TRUE(app().hasString("ONLY_BASE"));
    const char* pMissing = "No_Such_Key";
    EXPECT_EQ(pMissing, app().getString(pMissing)); // the very pointer passed
    EXPECT_FALSE(app().hasString(pMissing));
    EXPECT_EQ(nullptr, app().getString(nullptr));
    EXPECT_FALSE(app().hasString(nullptr));
    EXPECT_EQ(2, app().getStringNames().getLength());

    EXPECT_EQ("GameApp::getResource() : Resource 'gone.txt' not found",
              qoxtest::thrownMessage<ORV::ResourceException>([&] { app().loadStringTable("gone.txt"); }));
}

TEST_F(GameAppStringsTest, ModesLookUpThroughTheApplication) {
    m_harness.mount({{"t.txt", "Caption Play"}});
    app().loadStringTable("t.txt");
    GameMode mode;
    EXPECT_STREQ("Play", mode.getString("caption"));
    EXPECT_STREQ("caption2", mode.getString("caption2"));
}

TEST_F(GameAppStringsTest, FormatStringChecksTheTableText) {
    m_harness.mount({{"t.txt", "WelcomeFmt Welcome back, %s!\nILLeft%d %d left\nBadFmt %s wins %n\n"}});
    app().loadStringTable("t.txt");
    EXPECT_STREQ("Welcome back, Rovia!", app().formatString("WelcomeFmt", "%s", "Rovia").c_str());
    EXPECT_STREQ("3 left", app().formatString("ILLeft%d", "%d", 3).c_str());
    // A text that would read other arguments than those passed falls back to its key.
    EXPECT_STREQ("WelcomeFmt", app().formatString("WelcomeFmt", "%d", 7).c_str());
    EXPECT_STREQ("BadFmt", app().formatString("BadFmt", "%s", "x").c_str());
    EXPECT_STREQ("Missing", app().formatString("Missing", "%s", "x").c_str());
    EXPECT_NE(std::string::npos, m_harness.readLog().find("G: String WelcomeFmt does not take %d\n"));
}

TEST_F(GameAppStringsTest, DumpStringNamesLogsEveryKey) {
    m_harness.mount({{"t.txt", "only%s one"}});
    app().loadStringTable("t.txt");
    app().dumpStringNames();
    EXPECT_NE(std::string::npos, m_harness.readLog().find("U: ----- String names -----\nU: ONLY%S\n"
                                                          "U: ------------------------\n"));
}

} // namespace
