// A scripted player on the whole game, as a person plays it: it starts the program on its real
// content, types its name into the name entry, sets the easiest difficulty in the options,
// chooses a timed three-minute day at a workplace on the main menu and plays it through clicks
// alone (drinks drawn and served, empty mugs taken back and washed, money and power-ups picked
// up), then closes the day's statistics and is back at the menu, in each workplace.
#include "support/scripted_player.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Sanitized builds run many times slower: there the player works one day at the bar, the
// optimised build (CI's release run) plays all four workplaces.
const int kWorkplacesPlayed = qoxtest::kSanitizedBuild ? 1 : 4;

// Frames a three-minute day may take with its closing and statistics (16 ms each).
const int kDayFrames = 60 * 60 * 5;

TEST(DayPlayerTest, TimedDaysOnEasyAreServedByClicksInEveryWorkplace) {
    qoxtest::ScriptedPlayer player("Lena");
    ASSERT_TRUE(player.isStarted()) << player.startError();
    const char* const apScenes[] = {"bar", "disco", "restaurant", "playa"};
    for (int nScene = 0; nScene < kWorkplacesPlayed; ++nScene) {
        qoxtest::GameChoice choice;
        choice.nKind = qoxtest::GameChoice::kTimed;
        choice.nScene = nScene;
        choice.nMinutes = 3;
        choice.nDifficulty = 0;
        EXPECT_TRUE(player.playGame(choice, kDayFrames)) << apScenes[nScene];
        ASSERT_EQ(player.faults(), std::vector<std::string>()) << player.dayLog();
        ASSERT_EQ(player.days().size(), static_cast<size_t>(nScene + 1));
        const qoxtest::PlayedDay& day = player.days().back();
        EXPECT_EQ(day.sScene, apScenes[nScene]);
        EXPECT_EQ(day.nPlayMode, 1);
        EXPECT_TRUE(day.bStatistics) << apScenes[nScene];
        // Every drink a customer took was paid for, no customer waited in vain for long.
        EXPECT_GE(day.nServed, 12) << apScenes[nScene];
        EXPECT_LE(day.nLost, 3) << apScenes[nScene];
        EXPECT_GE(day.nSales, 100 * day.nServed) << apScenes[nScene];
        EXPECT_GE(day.nEarnings, day.nSales) << apScenes[nScene];
    }
    EXPECT_STREQ(player.app().getSetting("Difficulty"), "0");
    std::cout << player.dayLog() << "frames " << player.framesRun() << "\n";
}

} // namespace
