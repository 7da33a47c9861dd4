// The play screen's day clock, closing and clean-up, the message line, sound panning, the
// click queue, keys, and the hand chosen when both hands could act.
#include "qox/sim/playmode.h"

#include "qox/screens/gamestatsmode.h"
#include "qox/sim/actionspot.h"
#include "qox/sim/mug.h"
#include "qox/sim/waitress.h"

#include "support/app_harness.h"
#include "support/play_fixture.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayDayTest, ClockClosesTheDayAndTheCleanUpEndsItWhenEveryMugIsClean) {
    qoxtest::ReadyPlay play("bar");
    PlayState& state = play.state();
    state.m_fDayLength = 1.0f;
    // One dirty mug keeps the clean-up going for its 10 seconds.
    ORV::SmartPtr<Mug> pMug = state.m_lMugs[0];
    pMug->fill();
    play.frames(30);
    EXPECT_NEAR(state.m_nClockFrame, 10, 1); // (int)(0.5 / 1.0 * 20) after 30 frames of 1/60 s
    EXPECT_FALSE(state.m_bClosing);
    play.frames(31);
    EXPECT_TRUE(state.m_bClosing);
    EXPECT_TRUE(state.m_bCleanupShown);
    EXPECT_EQ(play.harness().audio()->m_played.back(), "snd_gong");
    EXPECT_EQ(play.mode().getMessageSprite()->getImage().get(),
              play.harness().app().getImage("text_cleanup").get());
    play.frames(60 * 5);
    EXPECT_EQ(play.mode().getState(), GameMode::kStateRunning);
    // The clock hand runs again over the clean-up: about half way after 5 of 10 seconds.
    EXPECT_NEAR(state.m_nClockFrame, 10, 1);
    // Washing the mug ends the day in the next frame: the statistics come, and their "ok"
    // leaves the play screen.
    pMug->wash();
    play.frames(1);
    GameStatsMode* pStats = dynamic_cast<GameStatsMode*>(play.harness().app().getTopMode());
    ASSERT_NE(pStats, nullptr);
    EXPECT_EQ(play.mode().getState(), GameMode::kStateRunning);
    play.harness().clickAt(pStats->getOkButton()->getScreenRect());
    play.frames(1);
    EXPECT_EQ(play.mode().getState(), GameMode::kStateEnded);
}

TEST(PlayDayTest, FreePlayNeverCloses) {
    qoxtest::ReadyPlay play("bar", 2);
    play.state().m_fDayLength = 0.5f;
    play.frames(120);
    EXPECT_FALSE(play.state().m_bClosing);
    EXPECT_EQ(play.state().m_nClockFrame, -1);
    EXPECT_NEAR(play.state().m_fElapsed, 2.0f, 0.01f);
}

TEST(PlayDayTest, MessagesAndSoundPanning) {
    qoxtest::ReadyPlay play("bar");
    PlayMode& mode = play.mode();
    // A named picture, else the name drawn on a 400 x 30 picture; a new message replaces the
    // shown one and restarts its 6 seconds.
    mode.showMessage("text_closing");
    EXPECT_EQ(mode.getMessageSprite()->getImage().get(), play.harness().app().getImage("text_closing").get());
    play.frames(60 * 4);
    mode.showMessage("no_such_text");
    ORV::SmartPtr<Image> pDrawn = mode.getMessageSprite()->getImage();
    ASSERT_TRUE(pDrawn);
    EXPECT_EQ(pDrawn->getWidth(), 400);
    EXPECT_EQ(pDrawn->getInsPointX(), 200);
    play.frames(60 * 5);
    EXPECT_TRUE(mode.getMessageSprite()->getImage());
    play.frames(60 * 2);
    EXPECT_FALSE(mode.getMessageSprite()->getImage());
    // Panning: x below 0 counts as 0, 640 and above as 640; -1000 leaves the sample centred.
    qoxtest::FakeAudioDriver* pAudio = play.harness().audio();
    struct Case {
        int nX;
        int nRight; // right-channel level of the last panning call, -1: only the centring
    } cases[] = {{700, 255}, {-5, 0}, {320, 127}, {-1000, -1}};
    for (const Case& c : cases) {
        pAudio->m_panning.clear();
        mode.playSound(kSoundBeer, c.nX);
        if (c.nRight < 0) {
            ASSERT_EQ(pAudio->m_panning.size(), 1u);
        } else {
            ASSERT_EQ(pAudio->m_panning.size(), 2u);
            EXPECT_EQ(pAudio->m_panning.back()[2], c.nRight) << c.nX;
            EXPECT_EQ(pAudio->m_panning.back()[1], 255 - c.nRight) << c.nX;
        }
    }
    // The event without a sample plays nothing.
    size_t nPlayed = pAudio->m_played.size();
    mode.playSound(kSoundSip, 100);
    EXPECT_EQ(pAudio->m_played.size(), nPlayed);
}

TEST(PlayDayTest, BusyClicksWaitFourDeepAndKeysDropCommands) {
    qoxtest::ReadyPlay play("disco");
    PlayMode& mode = play.mode();
    // A click on the beer tap starts a walk; the waitress is busy from then on.
    mode.onMouseDown(1, 287, 180);
    play.frames(2);
    ASSERT_TRUE(mode.isPathWalking());
    for (int i = 0; i < 5; ++i) {
        mode.onMouseDown(1, 287, 180);
    }
    EXPECT_EQ(mode.getQueuedClickCount(), 4);
    // A click that hits no listener is not queued either.
    mode.onMouseDown(1, 630, 470);
    EXPECT_EQ(mode.getQueuedClickCount(), 4);
    // Any key drops the pending commands and stops the walk.
    mode.onKeyDown(97, 0);
    EXPECT_FALSE(mode.isPathWalking());
    EXPECT_FALSE(play.waitress().isWalking());
    // Arrow keys walk her; letting go stops asking for steps.
    int nX = play.waitress().getX();
    mode.onKeyDown(275, 0);
    EXPECT_TRUE(mode.isArrowKeyHeld());
    play.frames(20);
    EXPECT_GT(play.waitress().getX(), nX);
    mode.onKeyUp(275, 0);
    EXPECT_FALSE(mode.isArrowKeyHeld());
}

TEST(PlayDayTest, BothHandsCouldActOnACoaster) {
    qoxtest::ReadyPlay play("disco");
    PlayMode& mode = play.mode();
    Waitress& w = play.waitress();
    GlassSpot* pFree = nullptr;
    for (auto* p = play.state().m_lGlassSpots.getHeadNode(); p; p = p->next) {
        if (!p->value->hasMug()) {
            pFree = p->value.get();
        }
    }
    ASSERT_NE(pFree, nullptr);
    struct Case {
        int nLeftType, nLeftContents, nRightType, nRightContents;
        int nHand; // the hand that puts its mug down
    } cases[] = {
        {Mug::kBeer, 3, Mug::kBeer, 0, H_RIGHT},   // the right one is empty
        {Mug::kBeer, 0, Mug::kBeer, 2, H_LEFT},    // the left one is empty
        {Mug::kBeer, 2, Mug::kBeer, 3, H_LEFT},    // the left one is not full
        {Mug::kCoffee, 1, Mug::kBeer, 3, H_LEFT},  // both full, a coffee cup on the left
        {Mug::kBeer, 3, Mug::kCoffee, 1, H_RIGHT}, // both full, beer on the left
    };
    for (const Case& c : cases) {
        ORV::SmartPtr<Mug> pLeft(new Mug(&mode, c.nLeftType)), pRight(new Mug(&mode, c.nRightType));
        pLeft->setContents(c.nLeftContents);
        pRight->setContents(c.nRightContents);
        w.putMug(H_LEFT, pLeft);
        w.putMug(H_RIGHT, pRight);
        mode.useTarget(H_LEFT, pFree);
        EXPECT_EQ(mode.getLastHand(), c.nHand);
        EXPECT_EQ(mode.getLastActionKind(), kActionServe);
        play.frames(30); // the action plays out
        EXPECT_TRUE(w.isHandEmpty(c.nHand));
        EXPECT_EQ(pFree->getMug().get(), (c.nHand == H_LEFT ? pLeft : pRight).get());
        pFree->takeMug();
        w.takeMug(H_LEFT);
        w.takeMug(H_RIGHT);
    }
}

} // namespace

namespace {

TEST(PlayDayTest, PathWalksStartOnlyForWalkablePointsAndEndOnThem) {
    qoxtest::ReadyPlay play("disco");
    PlayMode& mode = play.mode();
    Waitress& w = play.waitress();
    // Her own pixel, or a point off the walk areas: no walk.
    mode.startWalk(w.getX(), w.getY());
    EXPECT_FALSE(mode.isPathWalking());
    mode.startWalk(300, 100);
    EXPECT_FALSE(mode.isPathWalking());
    // A point in her own cell: straight there; the marker shows the target while she walks.
    mode.startWalk(w.getX() + 20, w.getY() - 3);
    ASSERT_TRUE(mode.isPathWalking());
    EXPECT_TRUE(mode.getWalkMarker()->isVisible());
    play.frames(60);
    EXPECT_FALSE(mode.isPathWalking());
    EXPECT_FALSE(mode.getWalkMarker()->isVisible());
    EXPECT_NEAR(w.getX(), 213, 2);
    EXPECT_NEAR(w.getY(), 413, 2);
    // Across the floor to the front of the counter: every frame on a walk area.
    mode.startWalk(591, 250);
    for (int i = 0; i < 300 && mode.isPathWalking(); ++i) {
        play.frames(1);
        ASSERT_NE(mode.getWalkAreaDepth(w.getX(), w.getY()), -1);
    }
    EXPECT_FALSE(mode.isPathWalking());
    EXPECT_NEAR(w.getX(), 591, 2);
    EXPECT_NEAR(w.getY(), 250, 2);
    // Her depth is that of the walk area she stands in.
    EXPECT_EQ(w.getBody()->getZ(), mode.getWalkAreaDepth(w.getX(), w.getY()));
}

} // namespace
