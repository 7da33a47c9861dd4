// The loading dialog and the day statistics on the generated content, as the game runs them:
// the game's application started from its folder with the real archives, theme and string
// tables, on the virtual clock, drawn by the real renderer on SDL's dummy video driver. A play
// screen of the bar loads under the loading dialog (its frame is written), a story day opens
// with its week card (written too); then a timed, a story and a free-play day are ended and
// their statistics counted up and written as pictures.
#include "qox/app/qoxapp.h"
#include "qox/screens/gamestatsmode.h"
#include "qox/screens/loadingdialog.h"
#include "qox/screens/weekgoals.h"
#include "qox/sim/mug.h"
#include "qox/sim/playmode.h"

#include "support/recording_opener.h"
#include "support/ui_screen.h"
#include "support/virtual_game.h"
#include "support/virtual_platform.h"

#include "orv2/error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class ScreensRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.ok()) << m_folder.error();
        // The game's application on the virtual platform, with no first screens.
        m_pApp.reset(new qoxtest::VirtualQOXApp(false));
        try {
            m_pApp->init();
        } catch (const ORV::Exception& e) {
            FAIL() << qoxtest::startFailure(e, m_user);
        }
        m_pScreen.reset(new qoxtest::DummyScreen(640, 480));
    }
    void TearDown() override {
        m_pScreen.reset();
        m_pApp.reset();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            m_pApp->update(1.0f / 60.0f);
        }
    }
    // A play screen of the bar in the play mode, ready and on top. A story day opens with its
    // week card, which is closed with Enter as a player starts the day.
    PlayMode* startPlay(int nPlayMode, bool bShootLoading = false, bool bShootCard = false) {
        PlayMode* pPlay = new PlayMode("bar", nPlayMode, 1, nullptr, 3);
        m_pApp->startMode(pPlay);
        frames(1);
        if (bShootLoading) {
            m_pScreen->render();
            EXPECT_TRUE(m_pScreen->save("loading_dialog"));
        }
        int nCards = 0;
        for (int i = 0; i < 300 && (!pPlay->isReady() || m_pApp->getTopMode() != pPlay); ++i) {
            if (dynamic_cast<WeekGoalDialog*>(m_pApp->getTopMode()) != nullptr) {
                ++nCards;
                if (bShootCard) {
                    frames(1);
                    m_pScreen->render();
                    EXPECT_TRUE(m_pScreen->save("week_card"));
                }
                m_pApp->onKeyDown(WeekGoalDialog::kKeyEnter, 0);
                m_pApp->onKeyUp(WeekGoalDialog::kKeyEnter, 0);
            }
            frames(1);
        }
        EXPECT_TRUE(pPlay->isReady());
        EXPECT_EQ(m_pApp->getTopMode(), pPlay);
        EXPECT_EQ(nCards, nPlayMode == 0 ? 1 : 0);
        return pPlay;
    }
    // Ends the day with these figures and counts the statistics up; the statistics dialog.
    GameStatsMode* endDay(PlayMode* pPlay, int nSales, int nDirtyMugs) {
        PlayState& state = *pPlay->getPlayState();
        int i = 0;
        for (auto* p = state.m_lMugs.getHeadNode(); p && i < nDirtyMugs; p = p->next, ++i) {
            p->value->setContents(1);
        }
        state.m_nSales = nSales;
        pPlay->updateMoneyDisplay();
        if (state.m_nPlayMode == 2) {
            state.m_fElapsed = 754.4f;
            pPlay->callback(1, 0);
        } else {
            state.m_fElapsed = state.m_fDayLength;
        }
        // The clean-up waits up to 10 seconds for dirty mugs.
        for (int n = 0; n < 700 && dynamic_cast<GameStatsMode*>(m_pApp->getTopMode()) == nullptr; ++n) {
            frames(1);
        }
        GameStatsMode* pStats = dynamic_cast<GameStatsMode*>(m_pApp->getTopMode());
        EXPECT_NE(pStats, nullptr);
        for (int n = 0; pStats != nullptr && n < 600 && pStats->getStage() < 4 && !pStats->isBlinking();
             ++n) {
            frames(1);
        }
        return pStats;
    }

    qoxtest::TempUser m_user;
    qoxtest::RecordingOpener m_opener;
    qoxtest::GameFolder m_folder;
    std::unique_ptr<qoxtest::VirtualQOXApp> m_pApp;
    std::unique_ptr<qoxtest::DummyScreen> m_pScreen;
};

TEST_F(ScreensRenderTest, LoadingDialogThenTimedDayStatistics) {
    PlayMode* pPlay = startPlay(1, true);
    GameStatsMode* pStats = endDay(pPlay, 1234, 2);
    ASSERT_NE(pStats, nullptr);
    EXPECT_EQ(pStats->getEarnDigits()->getValue(), 1234 + 20 * (pStats->getCleanCount()));
    m_pScreen->render();
    EXPECT_TRUE(m_pScreen->save("gamestats_timed"));
}

TEST_F(ScreensRenderTest, StoryDayStatistics) {
    PlayMode* pPlay = startPlay(0, false, true);
    pPlay->getPlayState()->m_nSalesGoal = 800;
    pPlay->getPlayState()->m_nWorkplaceMoney = 2500;
    GameStatsMode* pStats = endDay(pPlay, 960, 1);
    ASSERT_NE(pStats, nullptr);
    EXPECT_FALSE(pStats->isBlinking());
    m_pScreen->render();
    EXPECT_TRUE(m_pScreen->save("gamestats_story"));
}

TEST_F(ScreensRenderTest, StoryDayBelowItsGoal) {
    PlayMode* pPlay = startPlay(0);
    pPlay->getPlayState()->m_nSalesGoal = 800;
    GameStatsMode* pStats = endDay(pPlay, 420, 0);
    ASSERT_NE(pStats, nullptr);
    EXPECT_TRUE(pStats->isBlinking());
    // The goal in red (the first quarter second of the blink).
    frames(1);
    m_pScreen->render();
    EXPECT_TRUE(m_pScreen->save("gamestats_story_missed"));
}

TEST_F(ScreensRenderTest, FreePlayStatistics) {
    PlayMode* pPlay = startPlay(2);
    GameStatsMode* pStats = endDay(pPlay, 315, 0);
    ASSERT_NE(pStats, nullptr);
    m_pScreen->render();
    EXPECT_TRUE(m_pScreen->save("gamestats_freeplay"));
}

} // namespace
