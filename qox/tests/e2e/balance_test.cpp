// The balance of a working day as people play it: the scripted player works eight seeded
// three-minute days in each workplace, on each difficulty, at three paces (instantly, at a
// person's pace and at a slow one; the paces live in the player), and the days' sales are held
// against the story's daily goals. A person's pace meets the Medium goal on at least seven of
// eight days and the Hard goal on at least four, the slow pace the Easy goal on every day, and the
// instant player the Hard goal on every day. The table of goals met and median sales is printed
// (the release run of scripts/test.sh shows it at its end).
#include "support/scripted_player.h"

#include "qox/app/helpers.h"
#include "qox/sim/playmode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Sanitized builds run many times slower: there one day at a person's pace shows that the
// paced player plays a day through; the optimised build (CI's release run) plays the table.
const bool kWholeTable = !qoxtest::kSanitizedBuild;

using Pace = qoxtest::ScriptedPlayer::Pace;

const char* const kScenes[] = {"bar", "disco", "restaurant", "playa"};
const char* const kDifficulties[] = {"easy", "medium", "hard"};
// The story's daily sales goals of a three-minute day, by difficulty.
const int kGoals[] = {2000, 2500, 3000};
const int kDays = 8;
// Frames a three-minute day may take with its closing, statistics and the menus around it.
const int kDayFrames = 60 * 60 * 8;

struct PaceRow {
    Pace ePace;
    const char* pName;
};
const PaceRow kPaces[] = {{Pace::kInstant, "instant"}, {Pace::kHuman, "human"}, {Pace::kSlow, "slow"}};

// Goals met and the median sales of one workplace, pace and difficulty.
struct Cell {
    int nMet = 0;
    int nMedian = 0;
};

// Plays nDays timed days in a row; each day's customers come from the seed 101 + its index,
// set as the day opens. The sales of each day, in order.
std::vector<int> playDays(qoxtest::ScriptedPlayer& player, int nScene, int nDifficulty, int nDays) {
    std::vector<int> vSales;
    for (int i = 0; i < nDays; ++i) {
        const unsigned nSeed = 101 + static_cast<unsigned>(i);
        player.setDayWatcher([nSeed](PlayMode&, int nDayFrame) {
            if (nDayFrame == 0) {
                setGameSeed(nSeed);
            }
        });
        qoxtest::GameChoice choice;
        choice.nKind = qoxtest::GameChoice::kTimed;
        choice.nScene = nScene;
        choice.nMinutes = 3;
        choice.nDifficulty = nDifficulty;
        const size_t nBefore = player.days().size();
        EXPECT_TRUE(player.playGame(choice, kDayFrames)) << kScenes[nScene] << " day " << i;
        if (!player.faults().empty() || player.days().size() != nBefore + 1) {
            ADD_FAILURE() << kScenes[nScene] << " day " << i << ": "
                          << (player.faults().empty() ? "" : player.faults().front()) << "\n"
                          << player.dayLog();
            break;
        }
        EXPECT_TRUE(player.days().back().bStatistics);
        vSales.push_back(player.days().back().nSales);
    }
    return vSales;
}

Cell cellOf(std::vector<int> vSales, int nGoal) {
    Cell cell;
    for (int n : vSales) {
        cell.nMet += n >= nGoal ? 1 : 0;
    }
    if (!vSales.empty()) {
        std::sort(vSales.begin(), vSales.end());
        const size_t nHalf = vSales.size() / 2;
        cell.nMedian = vSales.size() % 2 ? vSales[nHalf] : (vSales[nHalf - 1] + vSales[nHalf]) / 2;
    }
    return cell;
}

// One line of the table: "balance <workplace> <pace> <difficulty> <met>/<days> <median>".
void printRow(int nScene, const char* pPace, int nDifficulty, const Cell& cell, int nDays) {
    char aLine[120];
    std::snprintf(aLine, sizeof(aLine), "balance  %-10s %-8s %-6s %2d/%d %7d\n", kScenes[nScene], pPace,
                  kDifficulties[nDifficulty], cell.nMet, nDays, cell.nMedian);
    std::cout << aLine;
}

class BalanceTest : public ::testing::TestWithParam<int> {};

TEST_P(BalanceTest, ADayIsWonAtAPersonsPace) {
    const int nScene = GetParam();
    qoxtest::ScriptedPlayer player("Noa");
    ASSERT_TRUE(player.isStarted()) << player.startError();
    if (!kWholeTable) {
        if (nScene != 0) {
            GTEST_SKIP() << "the whole table runs in the optimised build";
        }
        player.setPace(Pace::kHuman);
        std::vector<int> vSales = playDays(player, nScene, 1, 1);
        ASSERT_EQ(vSales.size(), 1u);
        printRow(nScene, "human", 1, cellOf(vSales, kGoals[1]), 1);
        return;
    }
    // The time the table takes is written down, never checked.
    auto start = std::chrono::steady_clock::now();
    Cell aCells[3][3];
    for (int nPace = 0; nPace < 3; ++nPace) {
        player.setPace(kPaces[nPace].ePace);
        for (int nDifficulty = 0; nDifficulty < 3; ++nDifficulty) {
            std::vector<int> vSales = playDays(player, nScene, nDifficulty, kDays);
            ASSERT_EQ(vSales.size(), static_cast<size_t>(kDays));
            aCells[nPace][nDifficulty] = cellOf(vSales, kGoals[nDifficulty]);
            printRow(nScene, kPaces[nPace].pName, nDifficulty, aCells[nPace][nDifficulty], kDays);
        }
    }
    std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::cout << "balance  " << kScenes[nScene] << " took " << seconds.count() << " s\n";
    const Cell& instantHard = aCells[0][2];
    const Cell& humanMedium = aCells[1][1];
    const Cell& humanHard = aCells[1][2];
    const Cell& slowEasy = aCells[2][0];
    EXPECT_EQ(instantHard.nMet, kDays) << "the instant player meets the Hard goal every day";
    EXPECT_GE(humanMedium.nMet, 7) << "a person's pace meets the Medium goal";
    EXPECT_GE(humanHard.nMet, 4) << "a person's pace meets the Hard goal on half the days";
    EXPECT_EQ(slowEasy.nMet, kDays) << "the slow pace meets the Easy goal every day";
}

INSTANTIATE_TEST_SUITE_P(Workplaces, BalanceTest, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(kScenes[param.param]);
                         });

} // namespace
