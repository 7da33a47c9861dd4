// Web links: query separators, page specifications from the registry and the environment, the
// page openers, and what openURL hands on or refuses. A recording opener stands in for the
// desktop, so nothing is ever launched.
#include "fenlow/app/links.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/platform/registry.h"
#include "support/recording_opener.h"
#include "support/run_command.h"
#include "support/user_folders.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

using ORV::String;

namespace {

class LinksTest : public ::testing::Test {
protected:
    // The log lies in the test's own folder, where log() can read it back.
    void SetUp() override { GameApp::openLog(m_folders.path("links.log").c_str()); }
    void TearDown() override {
        // Page specifications are kept outside the fixture, so one set by a test would carry over
        // to the next test in the same process. The page opener test expects the built-in
        // addresses.
        setHighScorePageSpec(nullptr);
        setHomePageSpec(nullptr);
        GameApp::closeLog();
    }
    // Returns the whole log as text, or an empty string if the file can't be opened. Tests call it
    // while the log is still open, so they depend on lines reaching the file as they are written.
    std::string log() {
        std::string sText;
        FILE* pFile = std::fopen(m_folders.path("links.log").c_str(), "rb");
        char buf[4096];
        size_t n = 0;
        while (pFile != nullptr && (n = std::fread(buf, 1, sizeof(buf), pFile)) > 0) {
            sText.append(buf, n);
        }
        if (pFile != nullptr) {
            std::fclose(pFile);
        }
        return sText;
    }
    qoxtest::UserFolders m_folders;
    qoxtest::RecordingOpener m_opener;
    // Returns a reference, so a test can empty the recorder in place between two openings.
    std::vector<std::string>& opened() { return m_opener.m_opened; }
};

TEST_F(LinksTest, QuerySeparators) {
    EXPECT_STREQ("http://a.example/p?", appendQuerySeparator("http://a.example/p").c_str());
    // An address that already has a question mark gets an ampersand instead of a second one.
    EXPECT_STREQ("http://a.example/p?x=1&", appendQuerySeparator("http://a.example/p?x=1").c_str());
    EXPECT_STREQ("?", appendQuerySeparator(nullptr).c_str());
    // Only the first question mark starts the query; later ones become ampersands.
    EXPECT_STREQ("p?a=1&b=2&c=3", fixQuerySeparators("p?a=1?b=2?c=3").c_str());
    EXPECT_STREQ("no query", fixQuerySeparators("no query").c_str());
}

TEST_F(LinksTest, PageOpenersJoinTheExtraQuery) {
    // The built-in address already carries a query, so the extra part is joined with an ampersand,
    // and its own question mark is turned into another. An empty or null extra leaves no dangling
    // separator.
    openHighScorePage("name=Rovia?score=12");
    openHomePage("");
    openHomePage(nullptr);
    EXPECT_EQ(opened(),
              (std::vector<std::string>{
                  "https://www.zorbel.example/qox_highscore.php?f=fenlow&plat=linux&name=Rovia&score=12",
                  "https://www.zorbel.example/index.php?f=fenlow&plat=linux",
                  "https://www.zorbel.example/index.php?f=fenlow&plat=linux"}));
    EXPECT_NE(std::string::npos, log().find("U: >oHU\nU: <oHU\nU: >oVU\nU: <oVU\n"));
}

TEST_F(LinksTest, SpecificationsFromTheEnvironmentAndTheRegistry) {
    m_folders.setEnv("QOX_SCORES_URL", "https://env.example/scores");
    setHighScorePageSpec("ENV::QOX_SCORES_URL");
    openHighScorePage("a=1");

    ASSERT_TRUE(createRegistryKey(HKEY_CURRENT_USER, "Software\\Zorbel\\Qox"));
    ASSERT_TRUE(
        writeRegistryString(HKEY_CURRENT_USER, "Software\\Zorbel\\Qox", "HomeURL", "https://reg.example/"));
    // A null value name writes the key's default value, which a specification ending in a
    // backslash reads back below.
    ASSERT_TRUE(
        writeRegistryString(HKEY_CURRENT_USER, "Software\\Zorbel\\Qox", nullptr, "https://default.example/"));
    // The part after the last backslash is the value name and what stands before it is the key
    // path, here HomeURL under the key made above.
    setHomePageSpec("KEY::Software\\Zorbel\\Qox\\HomeURL");
    openHomePage("");
    EXPECT_STREQ("https://default.example/", resolveRegistryURL("KEY::Software\\Zorbel\\Qox\\").c_str());
    EXPECT_STREQ("", resolveRegistryURL("KEY::Software\\Zorbel\\Qox\\Missing").c_str());
    // Only a prefix at the very start counts.
    EXPECT_STREQ("x ENV::QOX_SCORES_URL", resolveURLSpec("x ENV::QOX_SCORES_URL").c_str());

    // An unset variable resolves to nothing, which is not opened.
    setHighScorePageSpec("ENV::QOX_NOT_SET_ANYWHERE");
    openHighScorePage("");
    // Still two entries, so the unset variable opened nothing. The first shows the question mark
    // put in before a=1.
    EXPECT_EQ(opened(), (std::vector<std::string>{"https://env.example/scores?a=1", "https://reg.example/"}));
    EXPECT_NE(std::string::npos, log().find("U: Not opened : \n"));
}

TEST_F(LinksTest, OpenURLHandsOnOnlyWebAddressesAndExistingFiles) {
    std::string sDoc = m_folders.path("readme.html");
    ASSERT_TRUE(qoxtest::writeFileBytes(sDoc, "<p>hi</p>"));
    std::string sLink = m_folders.path("play.URL");
    // The address has to come from the [InternetShortcut] section, so the one under [Other] must
    // lose. Indentation, a lower-case key, the upper-case file extension and the trailing space
    // and carriage return are all tolerated.
    ASSERT_TRUE(qoxtest::writeFileBytes(sLink, "[Other]\nURL=https://wrong.example/\r\n[InternetShortcut]\r\n"
                                               "  url=https://play.example/qox?f=1 \r\n"));
    std::string sBadLink = m_folders.path("bad.url");
    ASSERT_TRUE(qoxtest::writeFileBytes(sBadLink, "[InternetShortcut]\nURL=file:///etc/passwd\n"));
    std::string sNoSection = m_folders.path("none.url");
    // The same key outside any section does not count.
    ASSERT_TRUE(qoxtest::writeFileBytes(sNoSection, "URL=https://loose.example/\n"));
    // Link files in a game folder naming pages beside them: only a regular file in the link
    // file's folder or below it is opened, as an absolute path.
    std::string sGame = m_folders.path("game");
    ASSERT_EQ(0, mkdir(sGame.c_str(), 0700));
    ASSERT_EQ(0, mkdir((sGame + "/about").c_str(), 0700));
    ASSERT_TRUE(qoxtest::writeFileBytes(sGame + "/about/index.html", "<p>about</p>"));
    // Writes a link file and returns its path, so it can be called inside the case table. It uses
    // EXPECT because ASSERT can't be used in a function that returns a value.
    auto link = [&](const std::string& sName, const std::string& sUrl) {
        std::string sPath = sGame + "/" + sName;
        EXPECT_TRUE(qoxtest::writeFileBytes(sPath, "[InternetShortcut]\r\nURL=" + sUrl + "\r\n"));
        return sPath;
    };

    struct Case {
        std::string sTarget;
        std::string sOpened; // "" when refused
    };
    // Building the table also writes the link files, so they all exist before the loop starts.
    // up.url and absolute.url name a page that does exist and opens when given directly; they are
    // refused for where it lies. dot.url shows the path tidied, with "./" and the doubled slash
    // gone.
    const Case cases[] = {
        {"https://a.example/x?y=1", "https://a.example/x?y=1"},
        {"HTTP://A.example/", "HTTP://A.example/"},
        {sDoc, sDoc},
        {sLink, "https://play.example/qox?f=1"},
        {sBadLink, ""},
        {sNoSection, ""},
        {link("page.url", "about/index.html"), sGame + "/about/index.html"},
        {link("dot.url", "./about//index.html"), sGame + "/about/index.html"},
        {link("up.url", "../readme.html"), ""},
        {link("upinside.url", "about/../../readme.html"), ""},
        {link("absolute.url", sDoc), ""},
        {link("scheme.url", "file:about/index.html"), ""},
        {link("folder.url", "about"), ""},
        {link("missing.url", "about/missing.html"), ""},
        {link("empty.url", ""), ""},
        {m_folders.path("missing.html"), ""},
        {m_folders.root(), ""}, // a folder
        {"", ""},
        {"ftp://files.example/", ""},
        {"javascript:alert(1)", ""},
        {"-h", ""},
        {"https://a.example/\nsecond line", ""},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the comparison sees only what this target opened.
        opened().clear();
        bool bOpened = openURL(c.sTarget.c_str());
        // The return value and the recorder have to agree: a refusal is false with nothing handed
        // on.
        EXPECT_EQ(bOpened, !c.sOpened.empty()) << c.sTarget;
        EXPECT_EQ(opened(),
                  c.sOpened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sOpened})
            << c.sTarget;
    }
    opened().clear();
    EXPECT_FALSE(openURL(nullptr));
    EXPECT_TRUE(opened().empty());
    EXPECT_NE(std::string::npos, log().find("U: Not opened : (null)\n"));

    // The opener's failure is the caller's answer.
    m_opener.m_bResult = false;
    EXPECT_FALSE(openURL("https://a.example/"));
}

} // namespace

namespace {

TEST(EncodeURLComponentTest, MatchesPythonsQuoteForEveryByte) {
    // Every byte but the terminator, a name that tries to add parameters of its own, and "".
    std::string sAll;
    // Starts at 1 because a zero byte would end the C string early. The counter is an int, as an
    // unsigned char could never reach 256.
    for (int c = 1; c < 256; ++c) {
        sAll += static_cast<char>(c);
    }
    const std::vector<std::string> aTexts = {sAll, "Rovia & Co?score=999999#top", ""};
    std::string sArgs;
    for (const std::string& sText : aTexts) {
        // Hex digits pass through the shell unchanged whatever bytes the text has. The quotes keep
        // the empty text as an argument of its own, so it still yields a line.
        sArgs += " '" + qoxtest::toHex(sText) + "'";
    }
    // One line per text, each quoted with nothing kept but letters, digits and "-._~".
    std::string sExpected = qoxtest::runCommand(
        std::string(QOX_PYTHON) +
        " -c 'import sys, urllib.parse; "
        "print(\"\\n\".join(urllib.parse.quote(bytes.fromhex(a), safe=\"\") for a in sys.argv[1:]))'" +
        sArgs);
    std::string sActual;
    for (const std::string& sText : aTexts) {
        // The newline after each text matches Python's join plus the one print adds at the end.
        // The newline byte inside the first text is percent-encoded, so it can't break a line.
        sActual += std::string(encodeURLComponent(sText.c_str()).c_str()) + "\n";
    }
    EXPECT_EQ(sActual, sExpected);
    EXPECT_STREQ(encodeURLComponent(nullptr).c_str(), "");
}

} // namespace
