/*
 * Checks the text encoding of bytes and the helpers that find, make and test folders, resolve
 * paths and name the user. Encodings and password database entries are compared with what a Python
 * program prints, so the expected values do not come from the code under test. Tests that depend
 * on the user's folders make a UserFolders object before calling a helper, because it sets the
 * environment variables the helpers follow. Where a WorkingFolder is used too, it is declared
 * later and so destroyed first, which restores the working folder before the temporary folders'
 * object goes.
 */
#include "fenlow/platform/sysutil.h"

#include "orv2/memstream.h"
#include "orv2/random.h"
#include "support/python_oracle.h"
#include "support/read_only_folder.h"
#include "support/user_folders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using qoxtest::listFolder;
using qoxtest::UserFolders;

namespace {

// Each byte gives two digits with the leading zero kept, so 10 becomes "0a"; Python's
// bytes.fromhex needs such whole pairs.
std::string toHex(const std::vector<unsigned char>& bytes) {
    std::string sHex;
    char aBuf[3];
    for (unsigned char b : bytes) {
        std::snprintf(aBuf, sizeof(aBuf), "%02x", b);
        sHex += aBuf;
    }
    return sHex;
}

// Standard output of a Python program run with the arguments, without its last line feed,
// after the expectation that it ended well.
std::string pythonOutput(const std::string& sProgram, const std::vector<std::string>& args = {}) {
    qoxtest::PythonResult result = qoxtest::runPython(sProgram, args);
    // A fatal assertion cannot be used in a function that returns a value, so a failed run is
    // reported here and the output is still handed back.
    EXPECT_EQ(0, result.nExitCode) << sProgram;
    std::string sOut = result.sOutput;
    // Python's print ends its output with one line feed, and just that one is removed.
    if (!sOut.empty() && sOut.back() == '\n') {
        sOut.pop_back();
    }
    return sOut;
}

// pMode is written only on success, so a caller that starts it at 0 still has 0 when the folder is
// missing.
bool isFolder(const std::string& sPath, mode_t* pMode = nullptr) {
    struct stat st;
    if (stat(sPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
    }
    if (pMode != nullptr) {
        *pMode = st.st_mode & 07777;
    }
    return true;
}

// Makes the working folder sPath until the object goes.
class WorkingFolder {
public:
    // If the current folder cannot be read, "/" is remembered instead, so the destructor has
    // somewhere to return to.
    explicit WorkingFolder(const std::string& sPath) {
        char aBuf[4096];
        m_sOld = getcwd(aBuf, sizeof(aBuf)) != nullptr ? aBuf : "/";
        EXPECT_EQ(chdir(sPath.c_str()), 0);
    }
    // Being a destructor, this also restores the folder when a fatal assertion leaves the test
    // early.
    ~WorkingFolder() { EXPECT_EQ(chdir(m_sOld.c_str()), 0); }

private:
    std::string m_sOld; // the working folder before
};

} // namespace

TEST(EncodeBytes, LengthsAndSymbolsMatchUrlSafeBase64OfZeroFilledGroups) {
    // Python's URL-safe base64 over the bytes followed by the zero bytes that fill the last
    // group is the same encoding: same alphabet, same bit order, and zero bits instead of "=".
    ORV::Random random;
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    random.seed(20240611);
    // The lengths cover no bytes at all, each remainder of a division by 3, and inputs of many
    // groups.
    for (int nLength : {0, 1, 2, 3, 4, 5, 6, 7, 31, 255}) {
        std::vector<unsigned char> bytes(nLength);
        for (auto& b : bytes) {
            b = static_cast<unsigned char>(random.nextInt(0, 255));
        }
        ORV::String sText = encodeBytes(bytes.data(), nLength);
        // Each started group of three bytes takes four symbols: 4 bytes make (4 + 2) / 3 = 2
        // groups and so 8 symbols.
        EXPECT_EQ(sText.length(), 4 * ((nLength + 2) / 3)) << nLength;
        // In Python -len(d) % 3 is never negative: for 4 bytes it is 2, which fills up to 6 bytes,
        // so the encoder has no reason to add "=".
        std::string sExpected =
            pythonOutput("import base64,sys; d=bytes.fromhex(sys.argv[1]); "
                         "print(base64.urlsafe_b64encode(d + bytes(-len(d) % 3)).decode())",
                         {toHex(bytes)});
        EXPECT_EQ(std::string(sText.c_str()), sExpected) << nLength;
    }
}

TEST(EncodeBytes, SmallCases) {
    const unsigned char aZero[1] = {0};
    const unsigned char aAll[3] = {0xFF, 0xFF, 0xFF};
    const unsigned char aBits[3] = {0xFB, 0xFF, 0xBF}; // the 6-bit values 62, 63, 62, 63
    // A single byte still fills a whole group: 24 zero bits are four times the value 0, written
    // "A".
    EXPECT_STREQ(encodeBytes(aZero, 1).c_str(), "AAAA");
    EXPECT_STREQ(encodeBytes(aAll, 3).c_str(), "____");
    // The URL-safe alphabet writes 62 as "-" and 63 as "_", where plain base64 has "+" and "/".
    EXPECT_STREQ(encodeBytes(aBits, 3).c_str(), "-_-_");
    EXPECT_STREQ(encodeBytes(aAll, 0).c_str(), "");
    // A negative length and a null pointer both give an empty text; the null case is asked with
    // length 3, so the pointer itself has to be checked.
    EXPECT_STREQ(encodeBytes(aAll, -3).c_str(), "");
    EXPECT_STREQ(encodeBytes(nullptr, 3).c_str(), "");
}

TEST(DecodeBytes, RoundTripAddsTheZeroFillOfTheLastGroup) {
    ORV::Random random;
    random.seed(7);
    for (int nLength : {0, 1, 2, 3, 4, 5, 6, 100}) {
        std::vector<unsigned char> bytes(nLength);
        for (auto& b : bytes) {
            b = static_cast<unsigned char>(random.nextInt(0, 255));
        }
        ORV::String sText = encodeBytes(bytes.data(), nLength);
        // The caller owns the stream that decodeBytes returns, hence the unique_ptr.
        std::unique_ptr<ORV::MemStream> pStream(decodeBytes(sText.c_str()));
        std::vector<unsigned char> expected = bytes;
        // The text does not carry the original length: 4 bytes come back as 6, the last two zero.
        // Code that needs the exact length has to keep it separately.
        expected.resize(static_cast<size_t>((nLength + 2) / 3 * 3), 0);
        ASSERT_EQ(pStream->size(), static_cast<int>(expected.size())) << nLength;
        std::vector<unsigned char> decoded(pStream->getData(), pStream->getData() + pStream->size());
        EXPECT_EQ(decoded, expected) << nLength;
    }
}

TEST(DecodeBytes, ForeignTextNeverReadsPastItsEnd) {
    struct Case {
        const char* pText;
        std::vector<unsigned char> expected;
    };
    // "_" is 63, six set bits; followed by three "A" the 24 bits are 111111 and eighteen zeros,
    // which is FC 00 00. Five of them make one full group, FF FF FF, and then that same short one.
    const Case cases[] = {
        {nullptr, {}},
        {"", {}},
        {"_", {0xFC, 0x00, 0x00}}, // a short group: missing symbols count as "A"
        {"_____", {0xFF, 0xFF, 0xFF, 0xFC, 0x00, 0x00}},
        {"*?/=", {0x00, 0x00, 0x00}}, // symbols outside the alphabet count as "A"
        {"AAA=", {0x00, 0x00, 0x00}}, // padding of other encoders is foreign too
    };
    for (const Case& c : cases) {
        // Null and empty text still give a stream, one of size 0, so the result is used without a
        // null check.
        std::unique_ptr<ORV::MemStream> pStream(decodeBytes(c.pText));
        std::vector<unsigned char> decoded(pStream->getData(), pStream->getData() + pStream->size());
        EXPECT_EQ(decoded, c.expected) << (c.pText != nullptr ? c.pText : "(null)");
    }
}

TEST(IsFolderWritable, ProbesWithoutLeavingOrTouchingFiles) {
    UserFolders folders;
    // The slash at the end matches the form in which the folder functions return their answers.
    std::string sHome = folders.path("home") + "/";
    EXPECT_TRUE(qoxtest::writeFileBytes(sHome + "plain", "x"));
    EXPECT_TRUE(isFolderWritable(sHome.c_str()));
    // Only the file made by the test is listed, so the probe has removed its own.
    EXPECT_EQ(listFolder(sHome), std::vector<std::string>{"plain"});
    // A folder below a regular file and a missing folder cannot take a file.
    EXPECT_FALSE(isFolderWritable((sHome + "plain/sub/").c_str()));
    EXPECT_FALSE(isFolderWritable((sHome + "missing/").c_str()));
    // "" is the working folder.
    {
        WorkingFolder cwd(sHome);
        EXPECT_TRUE(isFolderWritable(""));
    }
    EXPECT_EQ(listFolder(sHome), std::vector<std::string>{"plain"});
}

TEST(IsFolderWritable, AProbeNameThatExistsIsDrawnAgain) {
    // Generators made in the same second draw the same numbers, so the first probe name can be
    // taken beforehand; the probe must pass it by and leave its content alone.
    UserFolders folders;
    std::string sFolder = folders.path("home") + "/";
    // An attempt proves the point only if the clock's second did not turn between the two
    // generators; otherwise another is made, up to five.
    for (int nTry = 0; nTry < 5; ++nTry) {
        time_t nBefore = time(nullptr);
        ORV::Random random;
        // The two halves are drawn in separate statements because the order in which function
        // arguments are evaluated is not fixed, and swapped halves would give another name.
        unsigned nHigh = random.nextU32();
        unsigned nLow = random.nextU32();
        char aName[32];
        // Both numbers are padded to eight digits, so the name always has 16 characters; 0x1A as
        // the high half gives "0000001A".
        std::snprintf(aName, sizeof(aName), "%08X%08X", nHigh, nLow);
        EXPECT_TRUE(qoxtest::writeFileBytes(sFolder + aName, "keep"));
        bool bWritable = isFolderWritable(sFolder.c_str());
        bool bSameSecond = time(nullptr) == nBefore;
        EXPECT_TRUE(bWritable);
        EXPECT_EQ(qoxtest::readFileBytes(sFolder + aName), "keep");
        EXPECT_EQ(listFolder(sFolder), std::vector<std::string>{aName});
        // The file goes before the next attempt, whose listing again expects a single name.
        unlink((sFolder + aName).c_str());
        if (bSameSecond) {
            return;
        }
    }
    FAIL() << "the clock's second turned during every attempt";
}

TEST(GetAppDataFolder, CreatesTheSubPathOrFallsBack) {
    struct Case {
        const char* pName;
        std::function<void(UserFolders&)> setUp;
        const char* pSubPath;
        const char* pExpected; // below the temporary root; "" for the empty answer
    };
    const Case cases[] = {
        {"two levels with a backslash", [](UserFolders&) {}, "Maker\\Game", "data/Maker/Game/"},
        {"separators of both kinds, repeated", [](UserFolders&) {}, "\\Maker//Game\\", "data/Maker/Game/"},
        {"no sub-path", [](UserFolders&) {}, nullptr, "data/"},
        {"empty sub-path", [](UserFolders&) {}, "", "data/"},
        {"data folder from the home folder", [](UserFolders& f) { f.setEnv("XDG_DATA_HOME", nullptr); },
         "Maker\\Game", "home/.local/share/Maker/Game/"},
        {"a relative data folder is ignored", [](UserFolders& f) { f.setEnv("XDG_DATA_HOME", "rel/data"); },
         "Maker", "home/.local/share/Maker/"},
        {"first level blocked by a file",
         [](UserFolders& f) {
             // The data folder has to exist before a file can take the name Maker inside it.
             mkdir(f.path("data").c_str(), 0700);
             EXPECT_TRUE(qoxtest::writeFileBytes(f.path("data/Maker"), ""));
         },
         "Maker\\Game", "home/"},
        {"data folder below a file",
         [](UserFolders& f) {
             // A folder below a regular file can be made by nobody, so this holds whatever rights
             // the test runs with.
             EXPECT_TRUE(qoxtest::writeFileBytes(f.path("file"), ""));
             f.setEnv("XDG_DATA_HOME", f.path("file/data").c_str());
         },
         "Maker\\Game", "home/"},
        {"data and home folders below a file",
         [](UserFolders& f) {
             EXPECT_TRUE(qoxtest::writeFileBytes(f.path("file"), ""));
             f.setEnv("XDG_DATA_HOME", f.path("file/data").c_str());
             // With the home folder blocked as well there is nothing left to fall back to, and the
             // answer is empty.
             f.setEnv("HOME", f.path("file/home").c_str());
         },
         "Maker\\Game", ""},
    };
    for (const Case& c : cases) {
        // Each case gets its own folders, so levels made or blocked in one are not found by the
        // next.
        UserFolders folders;
        c.setUp(folders);
        ORV::String sFolder = getAppDataFolder(c.pSubPath);
        // The empty answer is kept apart because folders.path would turn "" into a path under the
        // temporary root.
        std::string sExpected = c.pExpected[0] != 0 ? folders.path(c.pExpected) : "";
        EXPECT_EQ(std::string(sFolder.c_str()), sExpected) << c.pName;
        mode_t nMode = 0;
        if (!sExpected.empty()) {
            EXPECT_TRUE(isFolder(sExpected, &nMode)) << c.pName;
        }
        // The mode matters only where the call made the last level itself; after a fallback the
        // answer is the home folder, which it did not make.
        if (std::string(c.pExpected).find("Game/") != std::string::npos) {
            EXPECT_EQ(nMode, 0700u) << c.pName;
        }
    }
}

TEST(GetAppDataFolder, CreatedLevelsArePrivateAndExistingOnesStay) {
    UserFolders folders;
    // The levels made beforehand are open to others, so a call that tightened existing folders to
    // 0700 would show at Maker. The check needs a umask that leaves these bits, such as 022.
    mkdir(folders.path("data").c_str(), 0755);
    mkdir(folders.path("data/Maker").c_str(), 0755);
    ORV::String sFolder = getAppDataFolder("Maker\\Game");
    EXPECT_EQ(std::string(sFolder.c_str()), folders.path("data/Maker/Game/"));
    mode_t nMode = 0;
    ASSERT_TRUE(isFolder(folders.path("data/Maker"), &nMode));
    EXPECT_EQ(nMode, 0755u);
    ASSERT_TRUE(isFolder(folders.path("data/Maker/Game"), &nMode));
    EXPECT_EQ(nMode, 0700u);
    // Asking again finds the same folder.
    EXPECT_EQ(std::string(getAppDataFolder("Maker/Game").c_str()), folders.path("data/Maker/Game/"));
}

// A folder that is there holds what the program kept: it is the answer even when it (or the
// data folder above it) cannot be written, never a second, empty one in the home folder. Only a
// folder that would have to be made where nothing can be made falls back.
TEST(GetAppDataFolder, AFolderThatIsThereIsTheAnswerEvenWhenItCannotBeWritten) {
    UserFolders folders;
    const std::string sGame = folders.path("data/Maker/Game/");
    // This first call makes the folder while everything can still be written; the locked rounds
    // below depend on it being there.
    ASSERT_EQ(std::string(getAppDataFolder("Maker\\Game").c_str()), sGame);
    for (const char* pLocked : {"data/Maker/Game", "data"}) {
        SCOPED_TRACE(pLocked);
        qoxtest::ReadOnlyFolder locked(folders.path(pLocked), qoxtest::ReadOnlyFolder::kModes);
        ASSERT_TRUE(locked.lock()) << locked.reason();
        EXPECT_EQ(std::string(getAppDataFolder("Maker\\Game").c_str()), sGame);
        if (std::string(pLocked) == "data") {
            // "Other" does not exist yet and would have to be made inside the locked data folder,
            // so this request does fall back.
            EXPECT_EQ(std::string(getAppDataFolder("Other").c_str()), folders.path("home/"));
        }
    }
    // The fallback returns the home folder itself and makes no "Other" in it.
    EXPECT_EQ(listFolder(folders.path("home")), std::vector<std::string>{});
}

TEST(CreateFolderPath, MakesEveryLevelOrReportsTheFileInTheWay) {
    UserFolders folders;
    EXPECT_TRUE(createFolderPath(folders.path("a/b/c/").c_str()));
    EXPECT_TRUE(isFolder(folders.path("a/b/c")));
    // A path that is already there counts as success, with or without the slash at its end.
    EXPECT_TRUE(createFolderPath(folders.path("a/b").c_str()));
    EXPECT_TRUE(qoxtest::writeFileBytes(folders.path("a/file"), ""));
    EXPECT_FALSE(createFolderPath(folders.path("a/file/d").c_str()));
    // A regular file as the last level is a failure too: the name exists, but not as a folder.
    EXPECT_FALSE(createFolderPath(folders.path("a/file").c_str()));
    EXPECT_FALSE(createFolderPath(""));
    EXPECT_FALSE(createFolderPath(nullptr));
}

TEST(UserFolderPaths, FollowTheEnvironment) {
    UserFolders folders;
    EXPECT_EQ(std::string(getHomeFolder().c_str()), folders.path("home/"));
    EXPECT_EQ(std::string(getUserDataFolder().c_str()), folders.path("data/"));
    EXPECT_EQ(std::string(getUserConfigFolder().c_str()), folders.path("config/"));
    // A variable that is set but empty counts like one that is not set, so both defaults below the
    // home folder apply.
    folders.setEnv("XDG_CONFIG_HOME", "");
    folders.setEnv("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(std::string(getUserConfigFolder().c_str()), folders.path("home/.config/"));
    EXPECT_EQ(std::string(getUserDataFolder().c_str()), folders.path("home/.local/share/"));
    // Without HOME, the password database gives the home folder.
    folders.setEnv("HOME", nullptr);
    std::string sHome = pythonOutput("import os,pwd; print(pwd.getpwuid(os.geteuid()).pw_dir)");
    // getHomeFolder ends its answer in a slash, while a password entry usually has none; an entry
    // of "/" must not become "//".
    if (sHome.empty() || sHome.back() != '/') {
        sHome += "/";
    }
    EXPECT_EQ(std::string(getHomeFolder().c_str()), sHome);
}

TEST(GetCurrentFolder, EndsInASlash) {
    UserFolders folders;
    WorkingFolder cwd(folders.root());
    EXPECT_EQ(std::string(getCurrentFolder().c_str()), folders.root() + "/");
}

TEST(GetFullPath, ResolvesWithoutTheDisk) {
    UserFolders folders;
    WorkingFolder cwd(folders.root());
    const std::string sCwd = folders.root();
    // At 5001 characters this exceeds the 4096 Linux allows for a path; the expected answer is
    // empty rather than a shortened path.
    const std::string sTooLong = "/" + std::string(5000, 'x');
    struct Case {
        const char* pPath;
        std::string sExpected;
    };
    // Resolution works on the text alone, so names that do not exist are accepted. ".." removes
    // the level before it and stops at the root, a slash at the end is kept, and relative, empty
    // and null paths start from the working folder.
    const Case cases[] = {
        {"/a/b/../c", "/a/c"},
        {"/a/./b//c/", "/a/b/c/"},
        {"/../../x", "/x"},
        {"/", "/"},
        {"//", "/"},
        {"movie.swf", sCwd + "/movie.swf"},
        {"./sub/../movie.swf", sCwd + "/movie.swf"},
        {"missing/dir/", sCwd + "/missing/dir/"},
        {"..", sCwd.substr(0, sCwd.rfind('/'))},
        {"", sCwd},
        {nullptr, sCwd},
        {sTooLong.c_str(), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(getFullPath(c.pPath).c_str()), c.sExpected) << (c.pPath ? c.pPath : "(null)");
    }
}

TEST(GetUserName, MatchesThePasswordDatabase) {
    // The expected name is looked up by effective user id, so the test does not depend on
    // variables such as USER.
    EXPECT_EQ(std::string(getUserName().c_str()),
              pythonOutput("import os,pwd; print(pwd.getpwuid(os.geteuid()).pw_name)"));
    EXPECT_STREQ(getFolderPrefix().c_str(), "");
}
