// The waitress and her commands with stand-in art: actions completed once (at the marked frame,
// or at once when another starts), busy arms, the idle pose, sub-pixel moves, diagonal steps,
// soap hands; the commands' completion rules, a target she cannot reach; the keyboard's
// nearest target on a hand-built floor; the hand chosen for a thirsty customer.
#include "qox/sim/waitress.h"

#include "qox/app/helpers.h"
#include "qox/sim/actionspot.h"
#include "qox/sim/character.h"
#include "qox/sim/command.h"
#include "qox/sim/mug.h"
#include "qox/sim/playmode.h"
#include "qox/sim/spawnmanager.h"

#include "support/app_harness.h"
#include "support/play_fixture.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

using ORV::SmartPtr;
using qoxtest::ReadyPlay;

SmartPtr<Mug> newMug(ReadyPlay& play, int nType, int nContents) {
    SmartPtr<Mug> pMug(new Mug(&play.mode(), nType));
    pMug->setContents(nContents);
    play.state().m_lMugs.append(pMug);
    return pMug;
}

TEST(WaitressTest, ActionsTakeEffectOnceAtTheirMarkedFrameOrWhenAnotherStarts) {
    ReadyPlay play("bar");
    Waitress& w = play.waitress();
    GlassFiller* pTap = play.filler(Mug::kBeer);
    ASSERT_NE(pTap, nullptr);
    SmartPtr<Mug> pLeft = newMug(play, Mug::kBeer, 0), pRight = newMug(play, Mug::kBeer, 0);
    w.putMug(H_LEFT, pLeft);
    w.putMug(H_RIGHT, pRight);
    // Left starts filling; until its marked frame nothing happens.
    EXPECT_EQ(w.useTarget(H_LEFT, pTap), kActionFill);
    EXPECT_TRUE(w.isUsingHand(H_LEFT));
    EXPECT_FALSE(w.isFree());
    EXPECT_STREQ(w.getArm(H_LEFT)->getSequence().c_str(), "fill_s_left");
    EXPECT_TRUE(pLeft->isEmpty());
    // The busy arm takes no second action.
    EXPECT_EQ(w.useTarget(H_LEFT, pTap), -1);
    // The right hand's action completes the left one first, at once.
    EXPECT_EQ(w.useTarget(H_RIGHT, pTap), kActionFill);
    EXPECT_TRUE(pLeft->isFull());
    EXPECT_TRUE(pRight->isEmpty());
    EXPECT_EQ(play.timesPlayed("snd_beer"), 1u);
    // Its own marked frame fills the right mug, once, and the action ends with the arm.
    for (int i = 0; i < 60 && w.isUsingHand(H_RIGHT); ++i) {
        w.update(1.0f / 60.0f);
    }
    EXPECT_TRUE(pRight->isFull());
    EXPECT_EQ(play.timesPlayed("snd_beer"), 2u);
    EXPECT_EQ(w.getState(), Waitress::kStand);
    // A target that can no longer act when the marked frame comes plays out with no effect.
    pRight->setContents(1);
    ASSERT_EQ(w.useTarget(H_RIGHT, pTap), kActionFill);
    pRight->fill();
    for (int i = 0; i < 60 && w.isUsingHand(H_RIGHT); ++i) {
        w.update(1.0f / 60.0f);
    }
    EXPECT_EQ(play.timesPlayed("snd_beer"), 2u);
    EXPECT_THROW(w.putMug(H_LEFT, newMug(play, Mug::kBeer, 0)), ORV::AssertFailException);
}

// The customer's first sip comes while the waitress's take of its full drink is under way: the
// take ends without effect, and the spot is not left marked (the keyboard's search for the
// nearest target passes marked targets over for the rest of the day).
TEST(WaitressTest, ATakeThatTheFirstSipOutranEndsWithoutEffectAndUnmarksTheSpot) {
    std::map<std::string, std::string> files = qoxtest::customerFiles({"ana"});
    files["chars_bar_0"] = "ana 1\n";
    ReadyPlay play("bar", 1, files);
    SmartPtr<Character> c = play.mode().getSpawner()->spawn(0, 3);
    auto waiting = [&] { return c->getState() == kCharWaiting || c->getState() == kCharWaitingAfterCall; };
    for (int i = 0; i < 600 && !waiting(); ++i) {
        c->update(1.0f / 60.0f);
    }
    ASSERT_TRUE(waiting()) << c->getState();
    SmartPtr<CharacterSpot> pSpot = play.state().m_lCharSpots.get(3);
    pSpot->putMug(newMug(play, Mug::kBeer, 3));
    ASSERT_TRUE(c->canGiveMug());
    Waitress& w = play.waitress();
    ASSERT_EQ(w.useTarget(H_LEFT, pSpot), kActionTake);
    EXPECT_TRUE(pSpot->isMarked());
    for (int i = 0; i < 600 && !c->isDrinking(); ++i) {
        c->update(1.0f / 60.0f);
    }
    ASSERT_TRUE(c->isDrinking());
    for (int i = 0; i < 120 && w.isUsingHand(H_LEFT); ++i) {
        w.update(1.0f / 60.0f);
    }
    EXPECT_FALSE(w.isUsingHand(H_LEFT));
    EXPECT_TRUE(w.isHandEmpty(H_LEFT));
    EXPECT_TRUE(c->hasMug());
    EXPECT_FALSE(pSpot->isMarked());
}

TEST(WaitressTest, StandingIdlingMovingAndSoapHands) {
    ReadyPlay play("bar");
    Waitress& w = play.waitress();
    // Three seconds of standing with both hands full: idle, and the arms keep their pose.
    w.putMug(H_LEFT, newMug(play, Mug::kBeer, 3));
    w.putMug(H_RIGHT, newMug(play, Mug::kCoffee, 1));
    w.standFacing(kSouth);
    for (int i = 0; i < 179; ++i) {
        w.update(1.0f / 60.0f);
    }
    EXPECT_EQ(w.getState(), Waitress::kStand);
    w.update(2.0f / 60.0f);
    EXPECT_EQ(w.getState(), Waitress::kIdle);
    EXPECT_STREQ(w.getArm(H_LEFT)->getSequence().c_str(), "stand_s_arm_full_left");
    EXPECT_TRUE(w.isFree());
    // With empty hands the idle arms play.
    w.takeMug(H_LEFT);
    w.takeMug(H_RIGHT);
    w.standFacing(kNorth);
    for (int i = 0; i < 200; ++i) {
        w.update(1.0f / 60.0f);
    }
    EXPECT_STREQ(w.getArm(H_RIGHT)->getSequence().c_str(), "stand_n_arm_idle_right");
    // Less than a pixel: only the float position; off the floor: refused.
    int nBodyX = w.getBody()->getX();
    float fX, fY;
    w.getPosition(fX, fY);
    w.moveTo(fX + 0.5f, fY);
    EXPECT_EQ(w.getBody()->getX(), nBodyX);
    float fX2, fY2;
    w.getPosition(fX2, fY2);
    EXPECT_FLOAT_EQ(fX2, fX + 0.5f);
    w.moveTo(5.0f, 5.0f);
    EXPECT_EQ(w.getX(), static_cast<int>(fX2));
    // Diagonal keyboard walking north-east: east at 0.75 of the northward speed.
    w.walk(kNorth, kEast);
    float fDx, fDy;
    w.computeStep(1.0f, fDx, fDy);
    EXPECT_FLOAT_EQ(fDx, 0.75f * 168.0f);
    EXPECT_FLOAT_EQ(fDy, -168.0f);
    w.walk(kEast, -1);
    w.computeStep(0.5f, fDx, fDy);
    EXPECT_FLOAT_EQ(fDx, 114.0f);
    EXPECT_FLOAT_EQ(fDy, 0.0f);
    // Soap hands: any mug put into a hand is clean.
    play.state().m_nActivePowerup = 2;
    SmartPtr<Mug> pDirty = newMug(play, Mug::kBeer, 1);
    pDirty->startDrinking();
    pDirty->drinkSip();
    pDirty->stopDrinking();
    ASSERT_FALSE(pDirty->isClean());
    w.standFacing(kSouth);
    w.putMug(H_LEFT, pDirty);
    EXPECT_TRUE(pDirty->isClean());
}

// Walking speed by heading (168, 228, 168, 228 pixels a second for north, east, south, west),
// and a secondary heading adding 0.75 of the primary heading's speed.
TEST(WaitressTest, EachHeadingWalksAtItsOwnSpeed) {
    ReadyPlay play("bar");
    Waitress& w = play.waitress();
    const struct {
        int nHeading, nSecond;
        float fDx, fDy; // per half second
    } cases[] = {
        {kNorth, -1, 0.0f, -84.0f},    {kEast, -1, 114.0f, 0.0f},       {kSouth, -1, 0.0f, 84.0f},
        {kWest, -1, -114.0f, 0.0f},    {kNorth, kWest, -63.0f, -84.0f}, {kWest, kSouth, -114.0f, 85.5f},
        {kSouth, kEast, 63.0f, 84.0f}, {kEast, kNorth, 114.0f, -85.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nHeading) + " " + std::to_string(c.nSecond));
        w.standFacing(c.nHeading == kNorth ? kSouth : kNorth);
        w.walk(c.nHeading, c.nSecond);
        EXPECT_EQ(w.getHeading(), c.nHeading);
        float fDx, fDy;
        w.computeStep(0.5f, fDx, fDy);
        EXPECT_FLOAT_EQ(fDx, c.fDx);
        EXPECT_FLOAT_EQ(fDy, c.fDy);
    }
}

// Every return to standing, after a step, an action or the idle pose, gives her three full
// seconds before the idle pose, however long she stood before.
TEST(WaitressTest, IdleComesThreeSecondsAfterEveryReturnToStanding) {
    const struct {
        const char* pWhat;
        std::function<void(ReadyPlay&)> fnDo;
    } cases[] = {
        {"a step west",
         [](ReadyPlay& play) {
             play.waitress().walk(kWest, -1);
             ASSERT_EQ(play.waitress().getState(), Waitress::kWalk);
         }},
        {"a fill at the tap",
         [](ReadyPlay& play) {
             play.waitress().putMug(H_LEFT, newMug(play, Mug::kBeer, 0));
             ASSERT_EQ(play.waitress().useTarget(H_LEFT, play.filler(Mug::kBeer)), kActionFill);
         }},
        {"a turn out of the idle pose",
         [](ReadyPlay& play) {
             for (int i = 0; i < 120; ++i) {
                 play.waitress().update(1.0f / 60.0f);
             }
             ASSERT_EQ(play.waitress().getState(), Waitress::kIdle);
             play.waitress().standFacing(kNorth);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pWhat);
        ReadyPlay play("bar");
        Waitress& w = play.waitress();
        w.moveTo(300.0f, 300.0f);
        w.standFacing(kSouth);
        // Two and a half seconds of standing first: half a second would be left.
        for (int i = 0; i < 150; ++i) {
            w.update(1.0f / 60.0f);
        }
        ASSERT_EQ(w.getState(), Waitress::kStand);
        c.fnDo(play);
        for (int i = 0; i < 120 && w.getState() != Waitress::kStand; ++i) {
            w.update(1.0f / 60.0f);
        }
        ASSERT_EQ(w.getState(), Waitress::kStand);
        for (int i = 0; i < 179; ++i) {
            w.update(1.0f / 60.0f);
        }
        EXPECT_EQ(w.getState(), Waitress::kStand);
        w.update(2.0f / 60.0f);
        EXPECT_EQ(w.getState(), Waitress::kIdle);
    }
}

TEST(WaitressCommandTest, CompletionRulesAndATargetOutOfReach) {
    ReadyPlay play("bar");
    PlayMode& mode = play.mode();
    Waitress& w = play.waitress();
    // A walk to her own pixel starts no path and is done in the next frame; a held arrow key
    // keeps it going.
    mode.queueCommand(new CmdWalk(w.getX(), w.getY()));
    mode.queueCommand(new CmdSetHeading(kWest));
    mode.runCommands();
    EXPECT_FALSE(mode.isPathWalking());
    mode.runCommands(); // the walk is done, the turn starts in the same frame
    EXPECT_EQ(w.getHeading(), kWest);
    ORV::SmartPtr<IWaitressCommand> pWalk(new CmdWalk(w.getX(), w.getY()));
    mode.onKeyDown(273, 0);
    EXPECT_FALSE(pWalk->isDone(&mode)) << "an arrow key is held";
    mode.onKeyUp(273, 0);
    EXPECT_TRUE(pWalk->isDone(&mode));
    // A use whose action did not start is done in the next frame; a right-hand use is not
    // finished by a left-hand action.
    GlassFiller* pTap = play.filler(Mug::kBeer);
    CmdUseTarget useNothing(H_LEFT, pTap);
    useNothing.start(&mode);
    EXPECT_TRUE(useNothing.isDone(&mode));
    play.frames(30); // the empty gesture plays out
    w.putMug(H_LEFT, newMug(play, Mug::kBeer, 0));
    ASSERT_EQ(w.useTarget(H_LEFT, pTap), kActionFill);
    CmdUseTarget useRight(H_RIGHT, pTap);
    EXPECT_TRUE(useRight.isDone(&mode));
    CmdUseTarget useLeft(H_LEFT, pTap);
    EXPECT_FALSE(useLeft.isDone(&mode));
    play.frames(40);
    EXPECT_TRUE(useLeft.isDone(&mode));
    // A customer spot whose foot is off the floor: the click's walk cannot start, so the turn
    // and the use are dropped and the clicked hand makes the empty gesture.
    SmartPtr<CharacterSpot> pAway(new CharacterSpot(&mode, Rect(0, 0, 91, 30), "s", 0, 45, 25, 3, 0));
    w.takeMug(H_LEFT);
    w.standFacing(kSouth);
    play.frames(2);
    pAway->onClick(45, 10, 2);
    mode.runCommands();
    EXPECT_FALSE(mode.isPathWalking());
    EXPECT_STREQ(w.getArm(H_RIGHT)->getSequence().c_str(), "walk_s_arm_empty_right_front");
    EXPECT_EQ(mode.getLastActionKind(), -1);
    play.frames(3);
    EXPECT_EQ(w.getHeading(), kSouth) << "the turn toward the spot was dropped";
    EXPECT_TRUE(mode.isWaitressFree());
}

// Coasters around her hand point (193, 316) facing south: A 10 to the right, B 10 to the
// left, C 5 below, D 45 away.
TEST(KeyboardTest, ControlUsesTheNearestUnmarkedTargetFirstOnTies) {
    std::map<std::string, std::string> files = qoxtest::sceneFiles("bar");
    files["bar.scene"] = "charposy 150\n"
                         "chardepth 0\n"
                         "charspots 190 260\n"
                         "walkarea 0 200 640 430 100\n"
                         "actionspot glassspot 203 316 50 203 330 s\n"
                         "actionspot glassspot 183 316 50 183 330 s\n"
                         "actionspot glassspot 193 321 50 193 330 s\n"
                         "actionspot glassspot 238 316 50 238 330 s\n";
    ReadyPlay play("bar", 1, files);
    PlayMode& mode = play.mode();
    ASSERT_EQ(play.state().m_lGlassSpots.getLength(), 4);
    GlassSpot* apSpot[4];
    for (int i = 0; i < 4; ++i) {
        apSpot[i] = play.state().m_lGlassSpots.get(i).get();
    }
    // Empty hands: no free coaster can be used.
    EXPECT_FALSE(mode.findNearestTarget(40));
    play.waitress().putMug(H_LEFT, newMug(play, Mug::kBeer, 3));
    EXPECT_EQ(mode.findNearestTarget(40).get(), apSpot[2]);
    apSpot[2]->setMarked(true);
    EXPECT_EQ(mode.findNearestTarget(40).get(), apSpot[0]) << "first of two at 10";
    EXPECT_FALSE(mode.findNearestTarget(10)) << "only distances below the limit";
    apSpot[2]->setMarked(false);
    // Right Alt asks for the right hand; only the left can act, so the left puts its mug on C.
    mode.onKeyDown(307, 0);
    EXPECT_EQ(mode.getLastHand(), H_LEFT);
    EXPECT_EQ(mode.getLastActionKind(), kActionServe);
    play.frames(30);
    EXPECT_TRUE(apSpot[2]->hasMug());
    // Left Ctrl with the hand empty again: the mug on C is the nearest, and is taken back.
    mode.onKeyDown(306, 0);
    EXPECT_EQ(mode.getLastActionKind(), kActionTake);
    play.frames(30);
    EXPECT_FALSE(apSpot[2]->hasMug());
    // Nothing within reach: the left hand makes the empty gesture.
    play.waitress().takeMug(H_LEFT);
    play.waitress().moveTo(500.0f, 400.0f);
    play.waitress().standFacing(kSouth);
    mode.onKeyDown(306, 0);
    EXPECT_EQ(mode.getLastActionKind(), -1);
    EXPECT_STREQ(play.waitress().getArm(H_LEFT)->getSequence().c_str(), "walk_s_arm_empty_left_front");
}

// A thirsty customer and two half-empty beers: nothing on easy, the right hand serves on hard.
TEST(KeyboardTest, HandChosenForAThirstyCustomer) {
    for (int nDifficulty : {0, 2}) {
        std::map<std::string, std::string> files = qoxtest::customerFiles({"ana"});
        files["chars_bar_0"] = "ana 1\n";
        ReadyPlay play("bar", 1, files, nDifficulty);
        PlayMode& mode = play.mode();
        SpawnManager* pSpawner = mode.getSpawner();
        SmartPtr<Character> c = pSpawner->spawn(0, 3);
        Waitress& w = play.waitress();
        w.putMug(H_LEFT, newMug(play, Mug::kBeer, 2));
        w.putMug(H_RIGHT, newMug(play, Mug::kBeer, 1));
        mode.useTarget(H_LEFT, play.state().m_lCharSpots.get(3));
        if (nDifficulty == 0) {
            EXPECT_EQ(mode.getLastActionKind(), -1);
            EXPECT_FALSE(w.isUsingHand(H_LEFT) || w.isUsingHand(H_RIGHT));
        } else {
            EXPECT_EQ(mode.getLastActionKind(), kActionServe);
            EXPECT_EQ(mode.getLastHand(), H_RIGHT);
        }
        // A full beer in the left hand is the one served, on any difficulty.
        w.takeMug(H_LEFT);
        w.putMug(H_LEFT, newMug(play, Mug::kBeer, 3));
        play.frames(30);
        if (c->hasMug()) {
            continue;
        }
        mode.useTarget(H_RIGHT, play.state().m_lCharSpots.get(3));
        EXPECT_EQ(mode.getLastHand(), H_LEFT);
    }
}

} // namespace
