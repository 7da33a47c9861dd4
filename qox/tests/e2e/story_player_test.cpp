// The story played by the scripted player as a person plays it: from the name entry and the
// options (easiest difficulty) through the main menu's career with three-minute days. A player
// who misses a day's goal on purpose is fired and back at the menu. The log of days is printed
// at the end.
#include "support/scripted_player.h"

#include "qox/app/qoxplayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

// The whole story is a long run: the optimised build (CI's release run) plays it; a sanitized
// build, many times slower, plays only the firing.
#if defined(__SANITIZE_ADDRESS__)
const bool kWholeStory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const bool kWholeStory = false;
#else
const bool kWholeStory = true;
#endif
#else
const bool kWholeStory = true;
#endif

qoxtest::GameChoice easyStory() {
    qoxtest::GameChoice choice;
    choice.nKind = qoxtest::GameChoice::kStory;
    choice.nMinutes = 3;
    choice.nDifficulty = 0;
    return choice;
}

bool saw(const qoxtest::ScriptedPlayer& player, const char* pScreen) {
    return std::find(player.screens().begin(), player.screens().end(), pScreen) != player.screens().end();
}

TEST(StoryPlayerTest, TheWholeStoryOnEasyReachesTheEnding) {
    if (!kWholeStory) {
        GTEST_SKIP() << "the whole story runs in the optimised build";
    }
    qoxtest::ScriptedPlayer player("Marta");
    ASSERT_TRUE(player.isStarted()) << player.startError();
    bool bBack = player.playGame(easyStory(), 60 * 60 * 60 * 12);
    std::cout << player.dayLog() << "frames " << player.framesRun() << "\n";
    ASSERT_EQ(player.faults(), std::vector<std::string>());
    EXPECT_TRUE(bBack) << "the story ends at the menu";
    QOXPlayer* pRecord = player.record();
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->m_nStoryWorkplace, 4) << "the story reached its ending";
    ASSERT_FALSE(player.days().empty());
    for (const qoxtest::PlayedDay& day : player.days()) {
        EXPECT_GE(day.nSales, day.nGoal) << "day " << day.nDay + 1 << " at " << day.sScene;
    }
    EXPECT_EQ(player.days().back().sScene, "playa");
    // The story's own screens came on the way: the welcome of a first start, the cutscenes, the
    // week card of every day and the board between days.
    for (const char* pScreen :
         {"WelcomeDialog", "SlideshowMode", "WeekGoalDialog", "GameStatsMode", "InterLevelMode"}) {
        EXPECT_TRUE(saw(player, pScreen)) << pScreen;
    }
}

TEST(StoryPlayerTest, AMissedGoalGetsTheWaitressFired) {
    qoxtest::ScriptedPlayer player("Pau");
    ASSERT_TRUE(player.isStarted()) << player.startError();
    // On the first day she stands still.
    player.setLoseDay(0);
    bool bBack = player.playGame(easyStory(), 60 * 60 * 20);
    std::cout << player.dayLog() << "frames " << player.framesRun() << "\n";
    ASSERT_EQ(player.faults(), std::vector<std::string>());
    EXPECT_TRUE(bBack) << "the firing ends at the menu";
    ASSERT_EQ(player.days().size(), 1u);
    const qoxtest::PlayedDay& day = player.days()[0];
    EXPECT_EQ(day.sScene, "bar");
    EXPECT_EQ(day.nGoal, 2000);
    EXPECT_LT(day.nSales, day.nGoal);
    EXPECT_GT(day.nLost, 0) << "customers left unserved";
    EXPECT_TRUE(day.bStatistics);
    EXPECT_TRUE(saw(player, "GameStatsMode"));
    EXPECT_EQ(day.nEarnings, 0) << "the statistics closed themselves before the count-up ended";
    // The story stays where it was: in progress at the bar, nothing earned, no day counted.
    QOXPlayer* pRecord = player.record();
    ASSERT_NE(pRecord, nullptr);
    EXPECT_TRUE(pRecord->m_bStoryInProgress);
    EXPECT_EQ(pRecord->m_nStoryWorkplace, 0);
    EXPECT_EQ(pRecord->m_nStoryDays, 0);
    EXPECT_EQ(pRecord->m_nStoryMoney, 0);
}

} // namespace
