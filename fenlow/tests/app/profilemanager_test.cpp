// Player profiles: blobs written by an independent Python writer (both byte orders, 0, 1 and
// 100 profiles) load and are written back byte for byte; damaged blobs leave the manager empty
// and the stored blob untouched; names compare by their trimmed lower-case key everywhere,
// the current player's setting included; no more than 100 profiles are made.
#include "fenlow/app/profilemanager.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"
#include "orv2/stream.h"
#include "support/app_harness.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <string>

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
    std::vector<std::string> damaged = {sBadHeader, sBadTag, sTooManyLittle, sTooManyBig,
                                        unescape(pythonBlob(3, "little", true))};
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
