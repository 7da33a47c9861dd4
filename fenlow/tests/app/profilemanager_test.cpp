// Player profiles: blobs written by an independent Python writer (both byte orders, 0, 1 and
// 100 profiles) load and are written back byte for byte; damaged blobs leave the manager empty
// and the stored blob untouched; stored names are read under the rules of typed ones; blobs
// not taken over whole are kept, the newest few; names compare by their trimmed lower-case key
// everywhere, the current player's setting included; no more than 100 profiles are made.
#include "fenlow/app/profilemanager.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"
#include "orv2/stream.h"
#include "support/app_harness.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ORV::String;

using qoxtest::fromHex;

namespace {

// The game-like record of these tests: the name, then a score and a level.
class TestRecord : public ProfileData {
public:
    void save(ORV::ObjectStreamer& os) override {
        ProfileData::save(os);
        os.writeInt(m_nScore);
        os.writeByte(m_nLevel);
    }
    void load(ORV::ObjectStreamer& os) override {
        ProfileData::load(os);
        os.readInt(m_nScore);
        os.readByte(m_nLevel);
    }
    int m_nScore = 0;
    unsigned char m_nLevel = 0;
};

class TestManager : public ProfileManager {
public:
    ProfileData* createProfileData() override { return new TestRecord(); }
    TestRecord* record(const char* pName) { return static_cast<TestRecord*>(getProfile(pName)); }
};

// The settings text of the Python writer's blob.
std::string pythonBlob(int nCount, const char* pOrder, bool bDuplicate = false) {
    std::string sArgs = "blob " + std::to_string(nCount) + " " + pOrder + (bDuplicate ? " dup" : "");
    return fromHex(qoxtest::runPython("fenlow/tests/support/profile_blobs.py", sArgs));
}

// The name the Python writer gives profile i.
std::string pythonName(int i) {
    return "Player " + std::to_string(i) + (i % 2 != 0 ? "\x01\x7f" : "");
}

// The blob bytes of a settings text (0x01 0x01 is 0x00, 0x01 0x02 is 0x01).
std::string unescape(const std::string& sText) {
    std::string sOut;
    for (size_t i = 0; i < sText.size(); ++i) {
        if (sText[i] == '\x01' && i + 1 < sText.size()) {
            sOut += static_cast<char>(sText[++i] - 1);
        } else {
            sOut += sText[i];
        }
    }
    return sOut;
}

std::string escaped(const std::string& sBytes) {
    return String::escapeBinary(sBytes.data(), static_cast<int>(sBytes.size())).c_str();
}

class ProfileManagerTest : public ::testing::Test {
protected:
    qoxtest::AppHarness m_harness;
    GameApp& app() { return m_harness.app(); }
    std::string stored() { return app().getSetting(ProfileManager::kDataKey); }
};

TEST_F(ProfileManagerTest, PythonBlobsLoadInBothOrdersAndSaveBackExactly) {
    for (int nCount : {0, 1, 100}) {
        const std::string sLittle = pythonBlob(nCount, "little");
        for (const char* pOrder : {"little", "big"}) {
            SCOPED_TRACE(std::to_string(nCount) + " " + pOrder);
            const std::string sText = pythonBlob(nCount, pOrder);
            ASSERT_FALSE(sText.empty());
            app().setSetting(ProfileManager::kDataKey, sText.c_str());
            TestManager manager;
            manager.loadProfiles();
            ASSERT_EQ(nCount, manager.getProfileCount());
            EXPECT_FALSE(manager.hasUnreadData());
            for (int i = 0; i < nCount; ++i) {
                TestRecord* pRecord = manager.record(pythonName(i).c_str());
                EXPECT_EQ(pythonName(i), pRecord->getName().c_str());
                EXPECT_EQ(i * 65536 + 1, pRecord->m_nScore);
                EXPECT_EQ(i % 256, pRecord->m_nLevel);
            }
            if (nCount > 0) {
                EXPECT_EQ("player 0", std::string(manager.getProfileNames()[0].c_str()));
            }
            // Written back in the writer's own order: the little-endian blob, byte for byte.
            manager.saveProfiles();
            EXPECT_EQ(sLittle, stored());
            EXPECT_EQ(std::string::npos, stored().find('\0'));
        }
    }
}

TEST_F(ProfileManagerTest, DamagedBlobsLeaveTheStoredOneUntouched) {
    const std::string sGood = unescape(pythonBlob(3, "little"));
    std::string sBadHeader = sGood;
    sBadHeader[0] = 7;
    std::string sBadTag = sGood;
    sBadTag[5] = 0x22; // the first name's string tag
    std::string sTooManyLittle = sGood;
    sTooManyLittle[1] = 101;
    std::string sTooManyBig = sGood;
    sTooManyBig.replace(1, 4, std::string("\x00\x00\x00\x65", 4));
    std::vector<std::string> damaged = {sBadHeader, sBadTag, sTooManyLittle, sTooManyBig};
    for (size_t n = 1; n < sGood.size(); ++n) {
        damaged.push_back(sGood.substr(0, n)); // every cut
    }
    for (const std::string& sBlob : damaged) {
        SCOPED_TRACE(sBlob.size());
        const std::string sText = escaped(sBlob);
        app().setSetting(ProfileManager::kDataKey, sText.c_str());
        {
            TestManager manager;
            manager.createProfile("Held before");
            manager.loadProfiles();
            EXPECT_EQ(0, manager.getProfileCount());
            EXPECT_TRUE(manager.hasUnreadData());
            manager.saveProfiles();
            EXPECT_EQ(sText, stored());
        } // the destructor saves too
        EXPECT_EQ(sText, stored());
    }
    EXPECT_NE(std::string::npos,
              m_harness.readLog().find("P: Profiles could not be read (profile count 101), "
                                       "kept for the next start\n"));
}

TEST_F(ProfileManagerTest, NewProfilesAfterAnUnreadBlobMoveItAside) {
    const std::string sText = escaped(std::string("\x05\x02\x00\x00", 4));
    app().setSetting(ProfileManager::kDataKey, sText.c_str());
    TestManager manager;
    manager.loadProfiles();
    manager.createProfile("Rovia");
    manager.saveProfiles();
    EXPECT_EQ(sText, app().getSetting(ProfileManager::kBadDataKey));
    TestManager reread;
    reread.loadProfiles();
    EXPECT_EQ(1, reread.getProfileCount());
    EXPECT_TRUE(reread.hasProfile("rovia"));
}

// Stored names are read as typed ones are: shortened to the limit of typing (whole UTF-8
// characters), a record without a name or with a name taken already left out while the others
// load with their data; the current player's setting follows the shortening. The blob as it
// was is kept at the first save.
TEST_F(ProfileManagerTest, StoredNamesAreReadUnderTheRulesOfTypedOnes) {
    const std::string sLong(1000, 'R');
    std::string sWide;
    for (int i = 0; i < 30; ++i) {
        sWide += "\xc3\xa9"; // e acute, two bytes
    }
    const std::string sText = fromHex(qoxtest::runPython(
        "fenlow/tests/support/profile_blobs.py",
        "names little " + qoxtest::toHex(sLong) + " - " + qoxtest::toHex("   ") + " " +
            qoxtest::toHex("Ann") + " " + qoxtest::toHex(" ANN") + " " + qoxtest::toHex(sWide)));
    ASSERT_FALSE(sText.empty());
    struct Case {
        const char* pLimit; // the string "CPD_MaxNameLength"; null for none
        int nLength;        // the names' length after reading
    } cases[] = {{nullptr, 20}, {"16", 16}, {"0", 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pLimit != nullptr ? c.pLimit : "no limit");
        if (c.pLimit != nullptr) {
            m_harness.mount({{"limit.txt", std::string("CPD_MaxNameLength ") + c.pLimit + "\n"}}, true);
            app().loadStringTable("limit.txt");
        }
        app().setSetting(ProfileManager::kDataKey, sText.c_str());
        app().setSetting(ProfileManager::kBadDataKey, "");
        ProfileManager::setCurrentPlayerName(sLong.c_str());
        std::string sLogBefore = m_harness.readLog();
        TestManager manager;
        manager.loadProfiles();
        EXPECT_EQ(c.nLength, ProfileManager::getMaxNameLength());
        ASSERT_EQ(3, manager.getProfileCount());
        EXPECT_FALSE(manager.hasUnreadData());
        EXPECT_TRUE(manager.hasRefusedRecords());
        const std::string sShort(c.nLength, 'R');
        TestRecord* pLong = manager.record(sShort.c_str());
        EXPECT_EQ(sShort, pLong->getName().c_str());
        EXPECT_EQ(1, pLong->m_nScore);
        EXPECT_EQ(3 * 65536 + 1, manager.record("ann")->m_nScore);
        EXPECT_EQ(sWide.substr(0, 2 * c.nLength), manager.getProfileNames()[2].c_str());
        EXPECT_EQ(
            5 * 65536 + 1,
            static_cast<TestRecord*>(manager.getProfile(sWide.substr(0, 2 * c.nLength).c_str()))->m_nScore);
        EXPECT_EQ(pLong, manager.getCurrentProfile());
        EXPECT_EQ(sShort, app().getSetting(ProfileManager::kCurrentPlayerKey));
        std::string sLog = m_harness.readLog().substr(sLogBefore.size());
        for (const std::string& sLine :
             {"P: Profile 1 : a name of 1000 characters shortened to \"" + sShort + "\"\n",
              std::string("P: Profile 2 refused (no name)"), std::string("P: Profile 3 refused (no name)"),
              std::string("P: Profile 5 refused (a name used before)")}) {
            EXPECT_NE(std::string::npos, sLog.find(sLine)) << sLine << "\n" << sLog;
        }
        manager.saveProfiles();
        EXPECT_EQ(sText, app().getSetting(ProfileManager::kBadDataKey));
        TestManager reread;
        reread.loadProfiles();
        EXPECT_EQ(3, reread.getProfileCount());
        EXPECT_FALSE(reread.hasRefusedRecords());
    }
}

// Blobs that could not be taken over whole, one after another: the newest few are kept.
TEST_F(ProfileManagerTest, BlobsNotTakenOverAreKeptNumberedTheNewestFirst) {
    std::vector<std::string> texts;
    for (int i = 1; i <= ProfileManager::kKeptBadCopies + 1; ++i) {
        SCOPED_TRACE(i);
        texts.push_back(escaped(std::string("\x05\x02\x00\x00", 4) + std::to_string(i)));
        app().setSetting(ProfileManager::kDataKey, texts.back().c_str());
        TestManager manager;
        manager.loadProfiles();
        ASSERT_TRUE(manager.hasUnreadData());
        manager.createProfile("Rovia");
        manager.saveProfiles();
        for (int nCopy = 0; nCopy < ProfileManager::kKeptBadCopies && nCopy < i; ++nCopy) {
            EXPECT_EQ(texts[i - 1 - nCopy], app().getSetting(ProfileManager::badDataKey(nCopy).c_str()))
                << nCopy;
        }
    }
    EXPECT_EQ("PLAYER_MANAGER_PLAYER_PROFILE_DATA_BAD_4", std::string(ProfileManager::badDataKey(4).c_str()));
    EXPECT_FALSE(app().hasSetting(ProfileManager::badDataKey(ProfileManager::kKeptBadCopies).c_str()));
}

TEST_F(ProfileManagerTest, NamesCompareByTrimmedLowerCaseKey) {
    TestManager manager;
    ProfileData* pProfile = manager.createProfile(" Rovia Quill\t");
    EXPECT_TRUE(manager.hasProfile("rovia quill"));
    EXPECT_EQ(pProfile, manager.getProfile("  ROVIA QUILL "));
    EXPECT_STREQ(" Rovia Quill\t", pProfile->getName().c_str());
    EXPECT_STREQ("rovia quill", manager.getProfileNames()[0].c_str());
    EXPECT_EQ("Assertion failed : !hasProfile(pName)", qoxtest::thrownMessage<ORV::AssertFailException>(
                                                           [&] { manager.createProfile("ROVIA QUILL"); }));

    // The current player's setting is matched the same way.
    EXPECT_EQ(nullptr, manager.getCurrentProfile());
    ProfileManager::setCurrentPlayerName("rovia QUILL ");
    EXPECT_EQ(pProfile, manager.getCurrentProfile());
    ProfileManager::setCurrentPlayerName("Someone else");
    EXPECT_EQ(nullptr, manager.getCurrentProfile());

    manager.deleteProfile("Rovia quill");
    EXPECT_FALSE(manager.hasProfile("rovia quill"));
    EXPECT_EQ(0, manager.getProfileNames().getLength());
    EXPECT_EQ("Hash key not found : \"ghost\"",
              qoxtest::thrownMessage<ORV::FatalErrorException>([&] { manager.deleteProfile(" Ghost"); }));
}

TEST_F(ProfileManagerTest, AHundredProfilesAtMost) {
    {
        TestManager manager;
        for (int i = 0; i < ProfileManager::kMaxProfiles; ++i) {
            manager.createProfile(("P" + std::to_string(i)).c_str());
        }
        EXPECT_FALSE(manager.canCreateProfile());
        EXPECT_EQ("Assertion failed : canCreateProfile()", qoxtest::thrownMessage<ORV::AssertFailException>(
                                                               [&] { manager.createProfile("One more"); }));
        EXPECT_EQ(100, manager.getProfileCount());
    }
    TestManager reread; // saved by the destructor
    reread.loadProfiles();
    EXPECT_EQ(100, reread.getProfileCount());
    EXPECT_STREQ("P99", reread.getProfile("p99")->getName().c_str());
}

TEST_F(ProfileManagerTest, AMissingKeyChangesNothing) {
    TestManager manager;
    manager.createProfile("Kept");
    manager.loadProfiles();
    EXPECT_TRUE(manager.hasProfile("kept"));
    EXPECT_FALSE(manager.hasUnreadData());
}

TEST(ProfileManagerWithoutApp, SavingNeedsTheApplication) {
    TestManager* pManager = new TestManager();
    EXPECT_EQ("Assertion failed : pApp",
              qoxtest::thrownMessage<ORV::AssertFailException>([&] { pManager->saveProfiles(); }));
    EXPECT_EQ("Assertion failed : pApp",
              qoxtest::thrownMessage<ORV::AssertFailException>([&] { pManager->loadProfiles(); }));
    delete pManager; // logs nothing and throws nothing without a log or an application
}

} // namespace
