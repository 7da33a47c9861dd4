// The options dialog as the pause menu of a working day, on the game's real bar floor with the
// game's archives, theme and string tables, on the virtual clock with one seed. The player acts
// by keys and clicks through the platform: Escape opens the options and the day stands still
// under them; continue goes on with the day; leave ends a timed day at once and a free-play day
// with its statistics; the window losing the focus opens them over a ready day, and only there.
#include "qox/sim/playmode.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/ui/button.h"
#include "qox/app/qoxplayer.h"
#include "qox/screens/gameoptions.h"
#include "qox/screens/gamestatsmode.h"
#include "qox/screens/loadingdialog.h"
#include "support/game_session.h"
#include "support/ui_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using qoxtest::ScriptedEvent;

namespace {

constexpr int kKeyEscape = 27;
constexpr int kCreditsId = 3000; // the credits button of the options opened from the menu

// A day at the bar on a fresh start of the game.
class PlayOptionsTest : public ::testing::Test {
protected:
    // A fresh start of the game with a day of the play mode (1 timed, 2 free play) on the stack,
    // not yet loaded.
    void openDay(int nPlayMode) {
        // One application at a time: the last one goes first.
        m_pSession.reset();
        m_pSession.reset(new qoxtest::GameSession(QOX_GAME_DIR));
        ASSERT_TRUE(m_pSession->ok());
        m_pPlay = new PlayMode("bar", nPlayMode, 1, &m_player, 3);
        m_pSession->app().startMode(m_pPlay);
    }
    // The same, run until the day is ready and has gone for a second.
    void startDay(int nPlayMode) {
        ASSERT_NO_FATAL_FAILURE(openDay(nPlayMode));
        ASSERT_TRUE(m_pSession->runUntil([&] { return m_pPlay->isReady(); }, 600));
        m_pSession->frames(60);
    }

    qoxtest::GameSession& session() { return *m_pSession; }
    float elapsed() { return m_pPlay->getPlayState()->m_fElapsed; }
    QOXGameOptions* options() { return dynamic_cast<QOXGameOptions*>(session().top()); }
    bool onStack(GameMode* pMode) {
        for (int i = 0; i < session().app().getModeCount(); ++i) {
            if (session().app().getMode(i) == pMode) {
                return true;
            }
        }
        return false;
    }
    int optionsOnStack() {
        int n = 0;
        for (int i = 0; i < session().app().getModeCount(); ++i) {
            n += dynamic_cast<QOXGameOptions*>(session().app().getMode(i)) != nullptr ? 1 : 0;
        }
        return n;
    }
    // The options' button with the id; null when it has none.
    Button* button(int nId) {
        for (Button* pButton : qoxtest::spritesOf<Button>(*options())) {
            if (pButton->getId() == nId) {
                return pButton;
            }
        }
        return nullptr;
    }
    // A click in the middle of the options' button with the id.
    void press(int nId) {
        Button* pButton = button(nId);
        ASSERT_NE(pButton, nullptr) << "button " << nId;
        Rect rect = pButton->getScreenRect();
        session().click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        session().frames(2);
    }

    QOXPlayer m_player; // outlives the session
    std::unique_ptr<qoxtest::GameSession> m_pSession;
    PlayMode* m_pPlay = nullptr; // owned by the application
};

TEST_F(PlayOptionsTest, EscapePausesTheDayUnderTheOptionsAndContinueGoesOn) {
    ASSERT_NO_FATAL_FAILURE(startDay(1));
    EXPECT_GT(elapsed(), 0.5f);
    session().key(kKeyEscape);
    ASSERT_NE(options(), nullptr);
    // The pause menu's buttons: continue and leave, no credits and no difficulty.
    EXPECT_NE(button(GameOptionsDialog::kIdContinue), nullptr);
    EXPECT_NE(button(GameOptionsDialog::kIdExit), nullptr);
    EXPECT_EQ(button(kCreditsId), nullptr);
    EXPECT_EQ(options()->getDifficultyGroup().getLength(), 0);
    std::unique_ptr<qoxtest::DummyScreen> pScreen(new qoxtest::DummyScreen(640, 480));
    pScreen->render();
    EXPECT_TRUE(pScreen->save("play_options_over_day"));

    float fPaused = elapsed();
    session().frames(120);
    EXPECT_EQ(elapsed(), fPaused) << "the day stands still under the options";
    press(GameOptionsDialog::kIdContinue);
    EXPECT_EQ(session().top(), m_pPlay);
    session().frames(60);
    EXPECT_GT(elapsed(), fPaused + 0.5f) << "the day goes on";
}

TEST_F(PlayOptionsTest, LeaveEndsATimedDayAtOnceAndAFreeDayWithItsStatistics) {
    for (int nPlayMode : {1, 2}) {
        SCOPED_TRACE("play mode " + std::to_string(nPlayMode));
        ASSERT_NO_FATAL_FAILURE(startDay(nPlayMode));
        session().key(kKeyEscape);
        ASSERT_NE(options(), nullptr);
        press(GameOptionsDialog::kIdExit);
        EXPECT_EQ(optionsOnStack(), 0);
        if (nPlayMode == 1) {
            EXPECT_FALSE(onStack(m_pPlay));
            EXPECT_EQ(session().top(), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<GameStatsMode*>(session().top()), nullptr);
            EXPECT_TRUE(onStack(m_pPlay));
        }
    }
}

TEST_F(PlayOptionsTest, FocusLossOpensTheOptionsOverAReadyDayOnly) {
    ASSERT_NO_FATAL_FAILURE(openDay(1));
    // While the day loads, the loading screen is on top: losing the focus opens nothing.
    session().frames(1);
    ASSERT_NE(dynamic_cast<LoadingDialog*>(session().top()), nullptr);
    session().platform().post(ScriptedEvent::of(ScriptedEvent::kDeactivated));
    session().frames(2);
    session().platform().post(ScriptedEvent::of(ScriptedEvent::kActivated));
    ASSERT_TRUE(session().runUntil([&] { return m_pPlay->isReady(); }, 600));
    session().frames(2);
    EXPECT_EQ(optionsOnStack(), 0);
    EXPECT_EQ(session().top(), m_pPlay);

    // Over the ready day it opens the options, once however often the focus goes.
    for (int i = 0; i < 2; ++i) {
        session().platform().post(ScriptedEvent::of(ScriptedEvent::kDeactivated));
        session().frames(2);
        session().platform().post(ScriptedEvent::of(ScriptedEvent::kActivated));
        session().frames(2);
    }
    EXPECT_NE(options(), nullptr);
    EXPECT_EQ(optionsOnStack(), 1);
    press(GameOptionsDialog::kIdContinue);
    EXPECT_EQ(session().top(), m_pPlay);
}

} // namespace
