// The player record: its persisted form byte for byte (written out here by hand), reading back
// with and without a story, records of the older version, the seen flags, and the game-wide
// manager with and without an application.
#include "qox/app/qoxplayer.h"

#include "orv2/memstream.h"
#include "orv2/stream.h"
#include "support/app_harness.h"
#include "support/virtual_platform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The object-stream bytes of save (the header byte 5 first).
std::string saved(QOXPlayer& player) {
    ORV::MemStream stream;
    {
        ORV::ObjectStreamer os(&stream, false);
        player.save(os);
    }
    return std::string(stream.getData(), stream.size());
}

// A record read from the bytes (which begin with the header byte).
void loadFrom(QOXPlayer& player, const std::string& sBytes) {
    ORV::MemStream stream(sBytes.data(), static_cast<int>(sBytes.size()));
    ORV::ObjectStreamer os(&stream, false);
    player.load(os);
}

std::string tagged(const std::string& s) {
    return std::string("\x12", 1) + static_cast<char>(s.size()) + s;
}

std::string int32(int n) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) {
        s[i] = static_cast<char>((static_cast<unsigned>(n) >> (8 * i)) & 0xFF);
    }
    return s;
}

TEST(QOXPlayerTest, PersistedFormWithAndWithoutStory) {
    QOXPlayer player;
    player.setName("Ann");
    player.m_sPostName = "ann99";
    EXPECT_EQ(saved(player), std::string("\x05", 1) + tagged("Ann") + int32(2) + tagged("ann99") +
                                 std::string("\x00\x00\x14\x00", 4));

    player.m_bStoryInProgress = true;
    player.m_nStoryMinutes = 5;
    player.m_nStoryWorkplace = 2;
    player.m_nStoryDifficulty = 3;
    player.m_nStoryMoney = 1234;
    player.m_nStoryDays = 17;
    EXPECT_FALSE(player.testAndSetFlag(1));
    std::string sStory = std::string("\x05", 1) + tagged("Ann") + int32(2) + tagged("ann99") + "\x01" +
                         int32(5) + int32(2) + int32(3) + int32(1234) + int32(17) +
                         std::string("\x00\x14\x02\x00\x01", 5);
    EXPECT_EQ(saved(player), sStory);

    QOXPlayer back;
    loadFrom(back, sStory);
    EXPECT_EQ(std::string(back.getName().c_str()), "Ann");
    EXPECT_EQ(std::string(back.m_sPostName.c_str()), "ann99");
    EXPECT_TRUE(back.m_bStoryInProgress);
    EXPECT_EQ(back.m_nStoryMinutes, 5);
    EXPECT_EQ(back.m_nStoryWorkplace, 2);
    EXPECT_EQ(back.m_nStoryDifficulty, 3);
    EXPECT_EQ(back.m_nStoryMoney, 1234);
    EXPECT_EQ(back.m_nStoryDays, 17);
    EXPECT_EQ(saved(back), sStory);
    // Seen flags survive the round trip: index 1 answers true, index 0 is still new.
    EXPECT_TRUE(back.testAndSetFlag(1));
    EXPECT_FALSE(back.testAndSetFlag(0));

    // A record without a story leaves the integers the reader has untouched.
    QOXPlayer noStory;
    noStory.setName("Bo");
    QOXPlayer reader;
    reader.m_nStoryMoney = 77;
    reader.m_nStoryDays = 3;
    loadFrom(reader, saved(noStory));
    EXPECT_FALSE(reader.m_bStoryInProgress);
    EXPECT_EQ(reader.m_nStoryMoney, 77);
    EXPECT_EQ(reader.m_nStoryDays, 3);
}

TEST(QOXPlayerTest, VersionOneRecordsLoadWithoutFlagsAndSaveAsVersionTwo) {
    QOXPlayer player;
    EXPECT_FALSE(player.testAndSetFlag(2));
    std::string sOld = std::string("\x05", 1) + tagged("Cy") + int32(1) + tagged("") + "\x01" + int32(3) +
                       int32(1) + int32(0) + int32(50) + int32(4);
    loadFrom(player, sOld);
    EXPECT_EQ(player.getFlags().getLength(), 0);
    EXPECT_EQ(player.m_nStoryMoney, 50);
    std::string sNew = saved(player);
    EXPECT_EQ(sNew.substr(1 + tagged("Cy").size(), 4), int32(2));
    EXPECT_EQ(sNew.substr(sNew.size() - 3), std::string("\x00\x14\x00", 3));

    // A record cut short throws the stream's exception.
    QOXPlayer cut;
    EXPECT_THROW(loadFrom(cut, sOld.substr(0, sOld.size() - 2)), ORV::BadStreamFormatException);
}

TEST(QOXPlayerTest, FlagIndexIsClampedAndTheListGrowsOnDemand) {
    struct Case {
        int nIndex;
        int nFlag;   // the flag that answers
        int nLength; // list length afterwards
    } cases[] = {{-1, 0, 1}, {7, 3, 4}, {2, 2, 4}, {3, 3, 4}};
    QOXPlayer player;
    bool abSeen[4] = {false, false, false, false};
    for (const Case& c : cases) {
        EXPECT_EQ(player.testAndSetFlag(c.nIndex), abSeen[c.nFlag]) << c.nIndex;
        abSeen[c.nFlag] = true;
        EXPECT_EQ(player.getFlags().getLength(), c.nLength) << c.nIndex;
        EXPECT_TRUE(player.getFlags().get(c.nFlag));
    }
    EXPECT_FALSE(player.getFlags().get(1));
}

TEST(QOXPlayerTest, ProfileManagerWithoutApplicationIsEmptyAndLogs) {
    qoxtest::TempUser user; // the log goes to a temporary folder
    ProfileManagerImpl<QOXPlayer>* pManager = getProfileManager();
    ASSERT_NE(pManager, nullptr);
    EXPECT_EQ(pManager->getProfileCount(), 0);
    EXPECT_EQ(getProfileManager(), pManager);
    EXPECT_NE(user.log().find("P: Can't load player data, using an empty list\n"), std::string::npos);
    releaseProfileManager();
}

TEST(QOXPlayerTest, ProfileManagerKeepsPlayersInTheSettings) {
    qoxtest::AppHarness harness;
    {
        ProfileManagerImpl<QOXPlayer>* pManager = getProfileManager();
        QOXPlayer* pPlayer = static_cast<QOXPlayer*>(pManager->createProfile("Dee"));
        pPlayer->m_bStoryInProgress = true;
        pPlayer->m_nStoryWorkplace = 1;
        pPlayer->testAndSetFlag(3);
        releaseProfileManager();
    }
    EXPECT_TRUE(harness.app().hasSetting("PLAYER_MANAGER_PLAYER_PROFILE_DATA"));
    ProfileManagerImpl<QOXPlayer>* pManager = getProfileManager();
    ASSERT_TRUE(pManager->hasProfile("dee"));
    QOXPlayer* pPlayer = dynamic_cast<QOXPlayer*>(pManager->getProfile("Dee"));
    ASSERT_NE(pPlayer, nullptr);
    EXPECT_TRUE(pPlayer->m_bStoryInProgress);
    EXPECT_EQ(pPlayer->m_nStoryWorkplace, 1);
    EXPECT_TRUE(pPlayer->testAndSetFlag(3));
    releaseProfileManager();
}

} // namespace
