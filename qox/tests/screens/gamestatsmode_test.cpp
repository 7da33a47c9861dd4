// The day statistics over a play screen with stand-in art and the toolkit tests' theme: the
// count-up of each play mode against amounts worked out by hand (sales, 20 per clean and empty
// mug, the story's total), its timing and register sounds, the missed goal that blinks and
// closes the dialog, "ok" early, days below 0, and the end of a day that brings the statistics
// and then leaves the play screen. A frame of each kind of statistics on the generated content,
// drawn by the real renderer, is in gamestats_render_test.
#include "qox/screens/gamestatsmode.h"

#include "qox/sim/mug.h"
#include "qox/sim/playmode.h"

#include "support/play_fixture.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ORV::SmartPtr;
using qoxtest::ReadyPlay;

const char* const kStrings = "StatTimePlayed %d min %02d s\nCleanGlassCount %d of %d\n";

// A play screen of the mode whose day ended with these sales and mugs (clean and empty ones
// first, then dirty ones), and the statistics started over it.
struct StatsDay {
    StatsDay(int nPlayMode, int nSales, int nCleanMugs, int nDirtyMugs, int nGoal = 0, int nBefore = 0)
        : play("bar", nPlayMode, qoxtest::customerFiles({})) {
        play.harness().mount({{"stats_strings.txt", kStrings}});
        play.harness().app().loadStringTable("stats_strings.txt");
        PlayState& state = play.state();
        state.m_lMugs.clear();
        for (int i = 0; i < nCleanMugs + nDirtyMugs; ++i) {
            SmartPtr<Mug> pMug(new Mug(&play.mode(), i % 2));
            if (i >= nCleanMugs) {
                pMug->setContents(1);
            }
            state.m_lMugs.append(pMug);
        }
        state.m_nSales = nSales;
        state.m_nSalesGoal = nGoal;
        state.m_nWorkplaceMoney = nBefore;
        state.m_fElapsed = 125.7f;
        pStats = new GameStatsMode(&state, nullptr);
        app().startMode(pStats);
    }
    GameApp& app() { return play.harness().app(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            app().update(1.0f / 60.0f);
        }
    }
    size_t registers() {
        const std::vector<std::string>& v = play.harness().audio()->m_played;
        return static_cast<size_t>(std::count(v.begin(), v.end(), "snd_register"));
    }
    bool open() { return app().getTopMode() == pStats; }
    // Frames until the count-up reaches the stage (at most 300).
    int untilStage(int nStage) {
        int n = 0;
        while (pStats->getStage() < nStage && !pStats->isBlinking() && n < 300) {
            frames(1);
            ++n;
        }
        return n;
    }
    void clickOk() {
        Rect r = pStats->getOkButton()->getScreenRect();
        play.harness().clickAt(r);
    }
    ReadyPlay play;
    GameStatsMode* pStats; // owned by the application
};

TEST(GameStatsTest, ATimedDayCountsSalesThenCleanMugsThenEarnings) {
    // 250 sales; 2 of 3 mugs clean and empty: a bonus of 40; earnings 290.
    StatsDay day(1, 250, 2, 1);
    GameStatsMode& s = *day.pStats;
    EXPECT_EQ(s.getCleanLabel()->getText(), "2 of 3");
    EXPECT_EQ(s.getGoalLabel().get(), nullptr);
    EXPECT_EQ(s.getTotalDigits().get(), nullptr);
    EXPECT_TRUE(s.getOkButton()->isEnabled());
    // Each counter takes 1.5 s (90 frames, one more for rounding), the register at its end.
    day.frames(45);
    EXPECT_NEAR(s.getBeerDigits()->getValue(), 125, 2);
    EXPECT_EQ(day.registers(), 0u);
    int n = day.untilStage(1);
    EXPECT_TRUE(n == 45 || n == 46) << n;
    EXPECT_EQ(s.getBeerDigits()->getValue(), 250);
    EXPECT_EQ(day.registers(), 1u);
    n = day.untilStage(2);
    EXPECT_TRUE(n == 90 || n == 91) << n;
    EXPECT_EQ(s.getBonusDigits()->getValue(), 40);
    EXPECT_EQ(day.registers(), 2u);
    n = day.untilStage(3);
    EXPECT_TRUE(n == 90 || n == 91) << n;
    EXPECT_EQ(s.getEarnDigits()->getValue(), 290);
    EXPECT_EQ(day.registers(), 3u);
    EXPECT_EQ(day.play.state().m_nDayEarnings, 0);
    // No total: the earnings counter completes once more on the next frame, then it is over.
    EXPECT_EQ(day.untilStage(4), 1);
    EXPECT_EQ(day.registers(), 4u);
    EXPECT_EQ(day.play.state().m_nDayEarnings, 290);
    day.frames(30);
    EXPECT_EQ(day.registers(), 4u);
    day.clickOk();
    day.frames(1);
    EXPECT_FALSE(day.open());
}

TEST(GameStatsTest, AStoryDayAtItsGoalCountsOnToTheTotal) {
    // Sales exactly at the goal: no blink. 1 clean mug: 20. Total 1000 + 320.
    StatsDay day(0, 300, 1, 2, 300, 1000);
    GameStatsMode& s = *day.pStats;
    EXPECT_EQ(s.getGoalLabel()->getText(), "$300");
    EXPECT_EQ(s.getTotalDigits()->getValue(), 1000);
    EXPECT_FALSE(s.getOkButton()->isEnabled());
    day.clickOk();
    day.frames(1);
    EXPECT_TRUE(day.open());
    day.untilStage(3);
    EXPECT_FALSE(s.isBlinking());
    EXPECT_EQ(s.getEarnDigits()->getValue(), 320);
    EXPECT_FALSE(s.getOkButton()->isEnabled());
    // The total counts at the rate of its whole amount, 1320 in 1.5 s: its 320 take 22 frames.
    int n = day.untilStage(4);
    EXPECT_TRUE(n == 22 || n == 23) << n;
    EXPECT_EQ(s.getTotalDigits()->getValue(), 1320);
    EXPECT_TRUE(s.getOkButton()->isEnabled());
    EXPECT_EQ(day.play.state().m_nDayEarnings, 320);
    EXPECT_EQ(day.registers(), 4u);
    day.clickOk();
    day.frames(1);
    EXPECT_FALSE(day.open());
}

TEST(GameStatsTest, AMissedGoalBlinksRedAndBlackForThreeSecondsThenCloses) {
    StatsDay day(0, 299, 3, 0, 300, 500);
    GameStatsMode& s = *day.pStats;
    day.untilStage(1);
    EXPECT_EQ(s.getBeerDigits()->getValue(), 299);
    EXPECT_TRUE(s.isBlinking());
    EXPECT_EQ(s.getStage(), 0);
    // Nothing more is counted.
    EXPECT_EQ(s.getBonusDigits()->getValue(), 0);
    EXPECT_EQ(day.registers(), 1u);
    // A colour per quarter second, red first (2.98 s left: 11, odd), for 3 seconds.
    day.frames(1);
    std::string sColours;
    for (int i = 0; i < 12; ++i) {
        Color c = s.getGoalLabel()->getFont()->getColor();
        sColours += c == Color(255, 0, 0, 255) ? 'r' : c == Color(0, 0, 0, 255) ? 'b' : '?';
        if (i < 11) {
            day.frames(15);
        }
    }
    EXPECT_EQ(sColours, "rbrbrbrbrbrb");
    EXPECT_TRUE(day.open());
    day.frames(15);
    EXPECT_FALSE(day.open());
    EXPECT_EQ(day.registers(), 1u);
    EXPECT_EQ(day.play.state().m_nDayEarnings, 0);
}

TEST(GameStatsTest, ADayWithoutSalesCompletesACounterAFrame) {
    StatsDay day(2, 0, 0, 0);
    GameStatsMode& s = *day.pStats;
    std::vector<int> vStages;
    for (int i = 0; i < 5; ++i) {
        day.frames(1);
        vStages.push_back(s.getStage());
    }
    EXPECT_EQ(vStages, std::vector<int>({1, 2, 3, 4, 4}));
    EXPECT_EQ(day.registers(), 4u);
    EXPECT_EQ(s.getCleanLabel()->getText(), "0 of 0");
}

TEST(GameStatsTest, OkInATimedDayClosesBeforeTheEarningsAreWritten) {
    StatsDay day(1, 500, 0, 0);
    day.frames(10);
    day.clickOk();
    day.frames(1);
    EXPECT_FALSE(day.open());
    EXPECT_EQ(day.play.state().m_nDayEarnings, 0);
}

TEST(GameStatsTest, DaysBelowZeroCountDownAndFinish) {
    // A timed day of -150 with 2 clean mugs: earnings -110.
    StatsDay timed(1, -150, 2, 0);
    timed.frames(4 * 91);
    EXPECT_EQ(timed.pStats->getBeerDigits()->getValue(), -150);
    EXPECT_EQ(timed.pStats->getStage(), 4);
    EXPECT_EQ(timed.play.state().m_nDayEarnings, -110);
    // A story with money below 0 before the day: the total still arrives (-300 + 100).
    StatsDay story(0, 100, 0, 0, 50, -300);
    story.frames(4 * 91 + 30);
    EXPECT_EQ(story.pStats->getStage(), 4);
    EXPECT_EQ(story.pStats->getTotalDigits()->getValue(), -200);
    EXPECT_EQ(story.play.state().m_nDayEarnings, 100);
}

TEST(GameStatsTest, FreePlayShowsThePlayTime) {
    StatsDay day(2, 10, 0, 0);
    // 125.7 s played: 2 min 05 s. The time label is the only label with that text.
    bool bFound = false;
    ORV::List<SmartPtr<Sprite>> lSprites = day.pStats->getAllSprites();
    for (auto* p = lSprites.getHeadNode(); p; p = p->next) {
        if (Label* pLabel = dynamic_cast<Label*>(p->value.get())) {
            bFound = bFound || pLabel->getText() == "2 min 05 s";
        }
    }
    EXPECT_TRUE(bFound);
}

TEST(GameStatsTest, TheEndOfADayBringsTheStatisticsAndThenLeaves) {
    ReadyPlay play("bar", 1, qoxtest::customerFiles({}));
    GameApp& app = play.harness().app();
    PlayState& state = play.state();
    state.m_fElapsed = state.m_fDayLength;
    // Closing, no customers, and every mug clean and empty: the day ends at once.
    for (int i = 0; i < 3 && dynamic_cast<GameStatsMode*>(app.getTopMode()) == nullptr; ++i) {
        app.update(1.0f / 60.0f);
    }
    GameStatsMode* pStats = dynamic_cast<GameStatsMode*>(app.getTopMode());
    ASSERT_NE(pStats, nullptr);
    // The play screen is stopped below it.
    float fElapsed = state.m_fElapsed;
    app.update(1.0f / 60.0f);
    EXPECT_EQ(state.m_fElapsed, fElapsed);
    play.harness().clickAt(pStats->getOkButton()->getScreenRect());
    for (int i = 0; i < 3; ++i) {
        app.update(1.0f / 60.0f);
    }
    EXPECT_EQ(app.getModeCount(), 0);
    // Free play ends only when the player leaves, with its statistics.
    ReadyPlay free("bar", 2, qoxtest::customerFiles({}));
    free.mode().callback(1, 0);
    EXPECT_NE(dynamic_cast<GameStatsMode*>(free.harness().app().getTopMode()), nullptr);
}

} // namespace
