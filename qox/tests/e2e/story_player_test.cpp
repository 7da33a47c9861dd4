// The whole story played by the scripted player as a person plays it: from the name entry and
// the options (easiest difficulty) through the main menu's career with three-minute days, the
// welcome, the cutscenes, the week cards, every day at every workplace, the statistics and the
// boards between days, to the ending and back at the menu; a second player misses a day's goal
// on purpose and is fired. The log of days is printed at the end.
#include "support/scripted_player.h"

#include "qox/app/qoxplayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>

namespace {

// The whole story is a long run: the optimised build (CI's release run) plays it; a sanitized
// build, many times slower, plays only the firing.
const bool kWholeStory = !qoxtest::kSanitizedBuild;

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

// A cutscene came after the statistics of the last day.
bool cutsceneAfterTheLastDay(const qoxtest::ScriptedPlayer& player) {
    const std::vector<std::string>& screens = player.screens();
    auto itStats = std::find(screens.rbegin(), screens.rend(), "GameStatsMode");
    return itStats != screens.rend() && std::find(screens.rbegin(), itStats, "SlideshowMode") != itStats;
}

TEST(StoryPlayerTest, TheWholeStoryOnEasyReachesTheEnding) {
    if (!kWholeStory) {
        GTEST_SKIP() << "the whole story runs in the optimised build";
    }
    qoxtest::ScriptedPlayer player("Marta");
    ASSERT_TRUE(player.isStarted()) << player.startError();
    // The time the run takes is written down with the log, never checked.
    auto start = std::chrono::steady_clock::now();
    bool bBack = player.playGame(easyStory(), 60 * 60 * 60 * 12);
    std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::cout << player.dayLog() << "frames " << player.framesRun() << " in " << seconds.count() << " s\n";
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
    // After the last day's statistics: the ending's cutscene, then the menu; the album now
    // holds every cutscene.
    EXPECT_TRUE(cutsceneAfterTheLastDay(player));
    EXPECT_STREQ(player.app().getSetting("LastCutscene"), "4");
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
    // The first day is played well; on the second she stands still.
    player.setLoseDay(1);
    bool bBack = player.playGame(easyStory(), 60 * 60 * 30);
    std::cout << player.dayLog() << "frames " << player.framesRun() << "\n";
    ASSERT_EQ(player.faults(), std::vector<std::string>());
    EXPECT_TRUE(bBack) << "the firing ends at the menu";
    ASSERT_EQ(player.days().size(), 2u);
    const qoxtest::PlayedDay& good = player.days()[0];
    const qoxtest::PlayedDay& lost = player.days()[1];
    EXPECT_EQ(good.nGoal, 2000);
    EXPECT_GE(good.nSales, good.nGoal);
    EXPECT_GE(good.nEarnings, good.nSales);
    EXPECT_EQ(lost.sScene, "bar");
    EXPECT_EQ(lost.nDay, 1);
    EXPECT_LT(lost.nSales, lost.nGoal);
    EXPECT_GT(lost.nLost, 0) << "customers left unserved";
    EXPECT_TRUE(lost.bStatistics);
    EXPECT_EQ(lost.nEarnings, 0) << "the statistics closed themselves before the count-up ended";
    // After the statistics of the lost day: the firing's cutscene, then the menu.
    EXPECT_TRUE(cutsceneAfterTheLastDay(player));
    EXPECT_TRUE(saw(player, "InterLevelMode")) << "the board between the two days";
    // The story stays in progress at the bar with the first day's money and one day counted.
    QOXPlayer* pRecord = player.record();
    ASSERT_NE(pRecord, nullptr);
    EXPECT_TRUE(pRecord->m_bStoryInProgress);
    EXPECT_EQ(pRecord->m_nStoryWorkplace, 0);
    EXPECT_EQ(pRecord->m_nStoryDays, 1);
    EXPECT_EQ(pRecord->m_nStoryMoney, good.nEarnings);
}

} // namespace
