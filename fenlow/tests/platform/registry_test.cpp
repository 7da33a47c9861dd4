/*
 * Checks a registry kept in a text file in the user's settings folder: keys addressed by backslash
 * paths, each holding named string values. Every test first makes a UserFolders object, which
 * points the settings folder at a temporary place, so it starts without any keys. A key has to be
 * created before a value can be written to it; values are then read back through a buffer
 * prefilled with '#', which tells a stored text from an untouched buffer.
 */
#include "fenlow/platform/registry.h"

#include "support/user_folders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

using qoxtest::listFolder;
using qoxtest::UserFolders;
using qoxtest::writeFileBytes;

namespace {

const char kKey[] = "Software\\Maker\\Game";

// The value as readRegistryValue leaves it in a buffer of nSize bytes first filled with '#':
// the result and the buffer's text (the buffer's first bytes when nothing was stored).
std::pair<int, std::string> readValue(HKEY root, const char* pKey, const char* pName, int nSize = 64) {
    // The extra last byte is a terminator of the helper's own, outside the nSize bytes offered, so
    // the buffer reads as a string even when nothing was stored. With nSize 0 that byte is all
    // there is and the text is empty.
    std::vector<char> buffer(static_cast<size_t>(nSize) + 1, '#');
    buffer.back() = 0;
    int nStored = readRegistryValue(root, pKey, pName, buffer.data(), nSize);
    return {nStored, std::string(buffer.data())};
}

// Gives 0 when stat fails, which equals neither of the modes expected below, so a missing file
// fails the comparison too.
mode_t modeOf(const std::string& sPath) {
    struct stat st;
    return stat(sPath.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

TEST(Registry, MissingKeysAndValuesReadAsNothing) {
    UserFolders folders;
    // A result of 0 with all 64 '#' left means the call did not even write a terminator.
    EXPECT_EQ(readValue(HKEY_CURRENT_USER, kKey, "url"), std::make_pair(0, std::string(64, '#')));
    EXPECT_EQ(openRegistryKey(HKEY_CURRENT_USER, kKey, false), nullptr);
    // Writing does not make the key on the way; it fails until createRegistryKey has run.
    EXPECT_FALSE(writeRegistryString(HKEY_CURRENT_USER, kKey, "url", "x"));
    ASSERT_TRUE(createRegistryKey(HKEY_CURRENT_USER, kKey));
    EXPECT_EQ(readValue(HKEY_CURRENT_USER, kKey, "url"), std::make_pair(0, std::string(64, '#')));
    EXPECT_EQ(readValue(HKEY_CURRENT_USER, kKey, nullptr), std::make_pair(0, std::string(64, '#')));
    EXPECT_EQ(readValue(nullptr, kKey, "url").first, 0);
    EXPECT_FALSE(createRegistryKey(nullptr, kKey));
}

TEST(Registry, CreatingMakesEveryLevelAndOpeningFindsThem) {
    UserFolders folders;
    ASSERT_TRUE(createRegistryKey(HKEY_CURRENT_USER, kKey));
    EXPECT_TRUE(createRegistryKey(HKEY_CURRENT_USER, kKey)); // existing keys are fine
    // Case, leading, doubled and trailing backslashes make no difference to a path, and both ""
    // and null name the root itself.
    const char* const aPaths[] = {"Software", "software\\MAKER", "\\Software\\\\Maker\\Game\\", "", nullptr};
    for (const char* pPath : aPaths) {
        HKEY key = openRegistryKey(HKEY_CURRENT_USER, pPath, false);
        EXPECT_NE(key, nullptr) << (pPath != nullptr ? pPath : "(null)");
        closeRegistryKey(key);
    }
    EXPECT_EQ(openRegistryKey(HKEY_CURRENT_USER, "Software\\Other", false), nullptr);

    // A key opened for writing serves as the root of further paths.
    HKEY maker = openRegistryKey(HKEY_CURRENT_USER, "Software\\Maker", true);
    ASSERT_NE(maker, nullptr);
    // The path is taken relative to the open key, so "Game" under Software\Maker is the same key
    // as kKey, which the read from the root below confirms.
    EXPECT_TRUE(writeRegistryString(maker, "Game", "url", "http://example.test/"));
    EXPECT_TRUE(createRegistryKey(maker, "Tools\\Editor"));
    closeRegistryKey(maker);
    // 21 counts the 20 characters of the text and its terminator.
    EXPECT_EQ(readValue(HKEY_CURRENT_USER, kKey, "url"),
              std::make_pair(21, std::string("http://example.test/")));
    HKEY editor = openRegistryKey(HKEY_CURRENT_USER, "Software\\Maker\\Tools\\Editor", false);
    EXPECT_NE(editor, nullptr);
    closeRegistryKey(editor);
    closeRegistryKey(HKEY_CURRENT_USER); // roots are never freed
    closeRegistryKey(nullptr);
}

TEST(Registry, ValuesRoundTripWithTheirTerminator) {
    UserFolders folders;
    ASSERT_TRUE(createRegistryKey(HKEY_CURRENT_USER, kKey));
    struct Case {
        const char* pName;
        const char* pText;
    };
    // Tabs and line ends separate fields and lines in the file and a percent sign starts an
    // escape, so these texts survive only if they are escaped on writing. "%41" has to come back
    // as those three characters, not as "A".
    const Case cases[] = {
        {"url", "http://example.test/page.php?f=1&plat=win"},
        {"", "the default value"},
        {"empty", ""},
        {"controls", "tab\there\nnew line\rand %41 percent \x7f end"},
        {"utf8 name \xc3\xa9", "caf\xc3\xa9 \xe2\x82\xac"},
        {"spaces and = signs", "  a = b  "},
    };
    // All values are written before the first is read, so each write also has to preserve the ones
    // before it.
    for (const Case& c : cases) {
        EXPECT_TRUE(writeRegistryString(HKEY_CURRENT_USER, kKey, c.pName, c.pText)) << c.pName;
    }
    for (const Case& c : cases) {
        // For the empty text nSize is 1, so a stored empty value answers 1 while a missing one
        // answers 0.
        int nSize = static_cast<int>(std::strlen(c.pText)) + 1;
        // Exactly the room needed: text and terminator, the bytes after them untouched.
        std::vector<char> buffer(static_cast<size_t>(nSize) + 4, '#');
        EXPECT_EQ(readRegistryValue(HKEY_CURRENT_USER, kKey, c.pName, buffer.data(), nSize), nSize)
            << c.pName;
        EXPECT_STREQ(buffer.data(), c.pText);
        EXPECT_EQ(std::string(buffer.data() + nSize, 4), "####") << c.pName;
        // One byte less: nothing is stored.
        EXPECT_EQ(readValue(HKEY_CURRENT_USER, kKey, c.pName, nSize - 1).first, 0) << c.pName;
    }
    // A null name reads the same default value that was stored under "".
    EXPECT_EQ(readValue(HKEY_CURRENT_USER, kKey, nullptr).second, "the default value");
}

TEST(Registry, NamesIgnoreCaseAndWritesReplace) {
    UserFolders folders;
    ASSERT_TRUE(createRegistryKey(HKEY_CURRENT_USER, kKey));
    EXPECT_TRUE(writeRegistryString(HKEY_CURRENT_USER, kKey, "Url", "one"));
    // Both the key path and the value name differ in case from the first write, yet the value is
    // replaced, not joined by a second one.
    EXPECT_TRUE(writeRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\maker\\game", "URL", "two"));
    EXPECT_EQ(readValue(HKEY_CURRENT_USER, kKey, "url"), std::make_pair(4, std::string("two")));
    // A null text is refused and does not delete or empty the value already there.
    EXPECT_FALSE(writeRegistryString(HKEY_CURRENT_USER, kKey, "url", nullptr));
    EXPECT_EQ(readValue(HKEY_CURRENT_USER, kKey, "url").second, "two");
    // Values belong to their key only.
    EXPECT_EQ(readValue(HKEY_CURRENT_USER, "Software\\Maker", "url").first, 0);
}

TEST(Registry, FileIsPrivateAndWrittenWhole) {
    UserFolders folders;
    ASSERT_TRUE(createRegistryKey(HKEY_CURRENT_USER, kKey));
    ASSERT_TRUE(writeRegistryString(HKEY_CURRENT_USER, kKey, "url", "value"));
    std::string sFolder = folders.path("config/fenlow");
    EXPECT_EQ(modeOf(sFolder), 0700u);
    EXPECT_EQ(modeOf(sFolder + "/registry"), 0600u);
    EXPECT_EQ(listFolder(sFolder), std::vector<std::string>{"registry"}); // no temporary left

    // Without XDG_CONFIG_HOME the registry lives under the home folder's .config.
    folders.setEnv("XDG_CONFIG_HOME", nullptr);
    // The location follows the environment within one process: with the variable gone another file
    // is consulted, and the value written above is not in it.
    EXPECT_EQ(readValue(HKEY_CURRENT_USER, kKey, "url").first, 0);
    ASSERT_TRUE(createRegistryKey(HKEY_CURRENT_USER, "Key"));
    EXPECT_EQ(listFolder(folders.path("home/.config/fenlow")), std::vector<std::string>{"registry"});
}

TEST(Registry, ASettingsFolderThatCannotBeMadeFailsEveryCall) {
    UserFolders folders;
    // No folder can be made below a regular file, whatever rights the user has, so this blocks the
    // settings folder even for root.
    ASSERT_TRUE(writeFileBytes(folders.path("file"), ""));
    folders.setEnv("XDG_CONFIG_HOME", folders.path("file/config").c_str());
    EXPECT_FALSE(createRegistryKey(HKEY_CURRENT_USER, kKey));
    // The path "" names the root, which needs no creating, so the failure comes from the storage
    // and not from a missing key.
    EXPECT_FALSE(writeRegistryString(HKEY_CURRENT_USER, "", "url", "x"));
    EXPECT_EQ(readValue(HKEY_CURRENT_USER, "", "url").first, 0);
    // The root itself always exists, so it opens even then.
    HKEY root = openRegistryKey(HKEY_CURRENT_USER, "", false);
    EXPECT_NE(root, nullptr);
    closeRegistryKey(root);
}

TEST(Registry, ForeignLinesInTheFileAreSkipped) {
    UserFolders folders;
    ASSERT_TRUE(createRegistryKey(HKEY_CURRENT_USER, kKey));
    std::string sPath = folders.path("config/fenlow/registry");
    // Appending keeps the line createRegistryKey wrote, so the key still exists when the foreign
    // lines are read.
    FILE* pFile = std::fopen(sPath.c_str(), "ab");
    ASSERT_NE(pFile, nullptr);
    // Only the third line is a complete value: V, key, name and text. In its text %25 becomes "%",
    // while %zz is no hex pair and stays as it is, which gives "100% %zz".
    std::fputs("garbage line\nV\tonly\ttwo\nV\tSoftware\\Maker\\Game\turl\t100%25 %zz\n\nK", pFile);
    std::fclose(pFile);
    EXPECT_EQ(readValue(HKEY_CURRENT_USER, kKey, "url").second, "100% %zz");
    // The next write keeps what was understood.
    EXPECT_TRUE(writeRegistryString(HKEY_CURRENT_USER, kKey, "other", "x"));
    // The rewrite has to escape the percent signs again, or this second read would differ from the
    // first.
    EXPECT_EQ(readValue(HKEY_CURRENT_USER, kKey, "url").second, "100% %zz");
}
