// Customers and customer spots on the bar floor with stand-in customers: every state of a visit
// and its timer, calls and the balloon, serving and its stars, drinking sip by sip, drunk and
// sober, leaving unpaid, closing time, the refund of a drink given back, the spot's rules for
// either hand, its hit band, the mug left behind and the cash collected.
#include "qox/sim/character.h"

#include "qox/app/helpers.h"
#include "qox/sim/actionspot.h"
#include "qox/sim/mug.h"
#include "qox/sim/playmode.h"
#include "qox/sim/spawnmanager.h"
#include "qox/sim/waitress.h"

#include "support/app_harness.h"
#include "support/play_fixture.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using ORV::SmartPtr;

std::map<std::string, std::string> customerFloorFiles() {
    std::map<std::string, std::string> files = qoxtest::customerFiles({"ana", "ben", "cid"});
    files["chars_bar_0"] = "ana 1 hat\nben 1 hat\ncid 2\n";
    return files;
}

// The bar with three stand-in customer types; customers are seated and updated by the test
// (the play screen itself is not updated unless a test says so).
struct Floor {
    explicit Floor(int nDifficulty = 1, int nPlayMode = 1)
        : play("bar", nPlayMode, customerFloorFiles(), nDifficulty) {}

    PlayMode& mode() { return play.mode(); }
    PlayState& state() { return play.state(); }
    int& ticks() { return play.harness().platform()->m_nTicks; }
    const std::vector<std::string>& played() { return play.harness().audio()->m_played; }
    bool playedSince(size_t nFrom, const std::string& sName) {
        return std::find(played().begin() + static_cast<long>(nFrom), played().end(), sName) !=
               played().end();
    }

    SmartPtr<Character> seat(const char* pType, int nSpot) {
        SpawnManager* pSpawner = mode().getSpawner();
        return pSpawner->spawn(pSpawner->findTypeIndex(pType), nSpot);
    }
    CharacterSpot& spot(int i) { return *state().m_lCharSpots.get(i); }
    SmartPtr<Mug> mug(int nType, int nContents = -1) {
        SmartPtr<Mug> pMug(new Mug(&mode(), nType));
        if (nContents < 0) {
            pMug->fill();
        } else {
            pMug->setContents(nContents);
        }
        state().m_lMugs.append(pMug);
        return pMug;
    }
    // Updates the customer until it reaches the state; false after the time limit.
    bool runUntil(Character& c, int nState, float fMaxSeconds = 120.0f) {
        for (float t = 0.0f; t < fMaxSeconds; t += 1.0f / 60.0f) {
            if (c.getState() == nState) {
                return true;
            }
            c.update(1.0f / 60.0f);
        }
        return c.getState() == nState;
    }
    // A serve through the spot, the customer's last credit more than 5 s ago.
    void serve(int nSpot, SmartPtr<Mug> pMug) {
        ticks() += 6000;
        spot(nSpot).putMug(pMug);
    }

    qoxtest::ReadyPlay play;
};

TEST(CharacterTest, AVisitWithoutServiceCallsThreeTimesThenLeavesUnpaid) {
    Floor floor;
    SmartPtr<Character> c = floor.seat("cid", 2);
    EXPECT_EQ(c->getState(), kCharEntering);
    EXPECT_EQ(floor.state().m_lCharacters.get(2), c);
    EXPECT_EQ(floor.spot(2).getCharacter(), c);
    EXPECT_FALSE(c->getBalloon()->isVisible());
    EXPECT_FALSE(c->getDrunkSign()->isVisible());
    EXPECT_GE(c->getMaxDrinks(), 2);
    EXPECT_LE(c->getMaxDrinks(), 8);
    EXPECT_GE(c->getDrunkLimit(), 3);
    EXPECT_LE(c->getDrunkLimit(), 8);
    // Once in, it calls at once; medium, first day: patience factor 2.5.
    for (int nCall = 0; nCall < 3; ++nCall) {
        ASSERT_TRUE(floor.runUntil(*c, kCharCalling)) << nCall;
        EXPECT_TRUE(c->getBalloon()->isVisible());
        EXPECT_EQ(c->getBalloon()->getFrame(), nCall) << "the balloon changes with each call";
        EXPECT_EQ(c->getBodySprite()->getSequence(), "body_call");
        ASSERT_TRUE(floor.runUntil(*c, kCharWaitingAfterCall));
        EXPECT_FALSE(c->getBalloon()->isVisible());
        EXPECT_GE(c->getTimer(), 2.0f * 2.5f);
        EXPECT_LT(c->getTimer(), 5.0f * 2.5f);
    }
    ASSERT_TRUE(floor.runUntil(*c, kCharLeaving));
    EXPECT_FALSE(c->pays());
    ASSERT_TRUE(floor.runUntil(*c, kCharExiting));
    EXPECT_EQ(c->getArmSprite()->getSequence(), "arm_exiting");
    ASSERT_TRUE(floor.runUntil(*c, kCharGone));
    // Gone: the spot is free again, nothing lies there, and the type may come again.
    EXPECT_FALSE(floor.state().m_lCharacters.get(2));
    EXPECT_FALSE(floor.spot(2).getCharacter());
    EXPECT_EQ(floor.spot(2).getPickableCount(), 0);
    EXPECT_FALSE(
        floor.mode().getSpawner()->getInfos().get(floor.mode().getSpawner()->findTypeIndex("cid"))->m_bInUse);
}

// Serving after n unanswered calls earns max(0, 2 - n) stars of 10, plus 15 for a clean glass,
// and the price of the drink at once.
TEST(CharacterTest, ServeStarsFollowTheCallsMade) {
    struct Case {
        int nCalls;
        bool bClean;
        int nBill;
        const char* pStar; // the sound of stars plays with a star or a bubble
    };
    const Case cases[] = {{0, true, 35, "snd_stars"},
                          {1, true, 25, "snd_stars"},
                          {2, true, 15, "snd_stars"},
                          {2, false, 0, nullptr},
                          {0, false, 20, "snd_stars"}};
    Floor floor;
    int nSpot = 0;
    for (const Case& k : cases) {
        SmartPtr<Character> c = floor.seat("cid", nSpot);
        ASSERT_TRUE(floor.runUntil(*c, kCharWaitingAfterCall));
        for (int i = 0; i < k.nCalls; ++i) {
            ASSERT_TRUE(floor.runUntil(*c, kCharCalling));
            ASSERT_TRUE(floor.runUntil(*c, kCharWaitingAfterCall));
        }
        EXPECT_EQ(c->getCalls(), k.nCalls);
        SmartPtr<Mug> pMug = floor.mug(Mug::kBeer);
        if (!k.bClean) {
            pMug->setContents(1);
            pMug->startDrinking();
            pMug->drinkSip();
            pMug->stopDrinking();
            pMug->fill();
        }
        int nSales = floor.state().m_nSales;
        size_t nFrom = floor.played().size();
        floor.serve(nSpot, pMug);
        EXPECT_EQ(c->getBill(), k.nBill) << k.nCalls;
        EXPECT_EQ(floor.state().m_nSales, nSales + 100);
        EXPECT_EQ(c->getState(), kCharHolding);
        EXPECT_EQ(c->getCalls(), 0);
        EXPECT_TRUE(floor.playedSince(nFrom, "snd_register"));
        EXPECT_EQ(floor.playedSince(nFrom, "snd_stars"), k.pStar != nullptr) << k.nCalls;
        EXPECT_EQ(pMug->getStandFrame(), 1);
        ++nSpot;
    }
}

TEST(CharacterTest, DrinksSipBySipAndLeavesAfterItsLastDrinkLeavingMugAndCash) {
    // Impossible: no power-up item joins the cash on the spot.
    Floor floor(3);
    SmartPtr<Character> c = floor.seat("ana", 2);
    c->setLimits(2, 8);
    ASSERT_TRUE(floor.runUntil(*c, kCharWaitingAfterCall));
    SmartPtr<Mug> pFirst = floor.mug(Mug::kBeer);
    floor.serve(2, pFirst);
    // Three sips: holding, then a drinking animation that takes one sip at its marked frame.
    size_t nFrom = floor.played().size();
    for (int nLeft = 2; nLeft >= 0; --nLeft) {
        ASSERT_TRUE(floor.runUntil(*c, kCharDrinking));
        EXPECT_TRUE(pFirst->isDrinking());
        ASSERT_TRUE(floor.runUntil(*c, nLeft > 0 ? kCharHolding : kCharWaiting));
        EXPECT_EQ(pFirst->getContents(), nLeft);
        EXPECT_FALSE(pFirst->isDrinking());
    }
    EXPECT_FALSE(pFirst->isClean());
    EXPECT_EQ(c->getDrinks(), 1);
    // Waiting between drinks, patience factor 0.9 on impossible.
    EXPECT_GE(c->getTimer(), 3.0f * 0.9f);
    EXPECT_LT(c->getTimer(), 10.0f * 0.9f);
    EXPECT_EQ(
        std::count(floor.played().begin() + static_cast<long>(nFrom), floor.played().end(), "snd_sitglas"), 3)
        << "the glass is set down after each sip";
    // The empty mug is handed back, a second beer served: emptied, it leaves and pays.
    EXPECT_TRUE(c->canGiveMug());
    SmartPtr<Mug> pBack = floor.spot(2).takeMug();
    EXPECT_EQ(pBack, pFirst);
    floor.serve(2, floor.mug(Mug::kBeer));
    EXPECT_EQ(c->getBill(), 70);
    ASSERT_TRUE(floor.runUntil(*c, kCharLeaving));
    EXPECT_EQ(c->getDrinks(), 2);
    EXPECT_TRUE(c->pays());
    ASSERT_TRUE(floor.runUntil(*c, kCharGone));
    // Its empty mug stands on the spot, its money lies there until the waitress stops inside.
    CharacterSpot& spot = floor.spot(2);
    EXPECT_TRUE(spot.hasMug());
    EXPECT_TRUE(spot.getMug()->isEmpty());
    ASSERT_EQ(spot.getPickableCount(), 1);
    Waitress& rovia = floor.play.waitress();
    EXPECT_FALSE(spot.hasPickables()) << "she is not inside the column";
    int nSales = floor.state().m_nSales;
    rovia.moveTo(230.0f, 250.0f);
    ASSERT_TRUE(spot.hasPickables());
    spot.collectPickables();
    EXPECT_EQ(floor.state().m_nSales, nSales + 70);
    EXPECT_EQ(floor.played().back(), "snd_register");
    EXPECT_EQ(spot.getPickableCount(), 0);
    // A free spot with a mug works like a coaster: an empty hand takes it, a full one cannot
    // put a second mug there.
    EXPECT_EQ(spot.getActionKind(H_LEFT), kActionTake);
    rovia.putMug(H_RIGHT, floor.mug(Mug::kBeer));
    EXPECT_FALSE(spot.canDoAction(H_RIGHT));
}

// Each state's timer is drawn from [lo f, hi f) with f = max(0.9, base - 0.05 * days), base 5.0,
// 2.5, 1.2, 0.6 by difficulty, times 1.5 during a happy hour; states without a timer get 0.
TEST(CharacterTest, StateTimersFollowDifficultyDaysAndTheHappyHour) {
    const struct {
        int nDifficulty, nDays;
        bool bHappyHour;
        int nState;
        float fLo, fHi;
    } cases[] = {
        {0, 0, false, kCharWaiting, 15.0f, 50.0f},        {1, 0, false, kCharWaitingAfterCall, 5.0f, 12.5f},
        {2, 0, false, kCharHolding, 1.2f, 3.6f},          {2, 4, false, kCharWaiting, 3.0f, 10.0f},
        {3, 0, false, kCharWaitingAfterCall, 1.8f, 4.5f}, {0, 30, false, kCharWaiting, 10.5f, 35.0f},
        {1, 40, false, kCharHolding, 0.9f, 2.7f},         {1, 0, true, kCharWaiting, 11.25f, 37.5f},
        {2, 0, true, kCharWaitingAfterCall, 3.6f, 9.0f},  {0, 0, true, kCharHolding, 7.5f, 22.5f},
        {1, 0, true, kCharCalling, 0.0f, 0.0f},           {1, 0, false, kCharLeaving, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nDifficulty) + " " + std::to_string(c.nDays) + " " +
                     std::to_string(c.bHappyHour) + " " + std::to_string(c.nState));
        Floor floor(c.nDifficulty);
        floor.state().m_nDayCount = c.nDays;
        floor.state().m_nActivePowerup = c.bHappyHour ? 1 : -1;
        SmartPtr<Character> pChar = floor.seat("cid", 1);
        pChar->giveMug(floor.mug(Mug::kBeer)); // entering: the mug is only held
        float fMin = 1e9f, fMax = -1.0f;
        for (int i = 0; i < 400; ++i) {
            pChar->setState(c.nState);
            fMin = std::min(fMin, pChar->getTimer());
            fMax = std::max(fMax, pChar->getTimer());
        }
        if (c.fHi == 0.0f) {
            EXPECT_EQ(fMin, 0.0f);
            EXPECT_EQ(fMax, 0.0f);
            continue;
        }
        // Within the range, and reaching close to both of its ends.
        float fTolerance = 0.03f * (c.fHi - c.fLo);
        EXPECT_GE(fMin, c.fLo * 0.9999f);
        EXPECT_LT(fMax, c.fHi);
        EXPECT_LT(fMin, c.fLo + fTolerance);
        EXPECT_GT(fMax, c.fHi - fTolerance);
    }
}

TEST(CharacterTest, WrongDrinksAreKeptAndCostACallExceptOnEasy) {
    struct Case {
        int nDifficulty;
        int nType;
        int nContents; // -1 full
        int nStateAfter;
        int nCallsAfter;
    };
    const Case cases[] = {
        {0, Mug::kCoffee, -1, kCharWaitingAfterCall, 0},
        {1, Mug::kCoffee, -1, kCharCalling, 1},
        {0, Mug::kBeer, 1, kCharWaitingAfterCall, 0},
        {1, Mug::kBeer, 2, kCharCalling, 1},
    };
    for (const Case& k : cases) {
        Floor floor(k.nDifficulty);
        SmartPtr<Character> c = floor.seat("ben", 1);
        ASSERT_TRUE(floor.runUntil(*c, kCharWaitingAfterCall));
        SmartPtr<Mug> pMug = floor.mug(k.nType, k.nContents);
        floor.serve(1, pMug);
        EXPECT_EQ(c->getMug(), pMug) << "it keeps the cup";
        EXPECT_EQ(c->getState(), k.nStateAfter) << k.nDifficulty << " " << k.nType;
        EXPECT_EQ(c->getCalls(), k.nCallsAfter);
        EXPECT_EQ(floor.state().m_nSales, 0);
        EXPECT_EQ(c->getBill(), 0);
    }
}

TEST(CharacterTest, AFullDrinkGivenBackIsRefundedOnlyWhenItWasPaidFor) {
    Floor floor;
    // Taken back before the first sip: the price goes back, the customer leaves unpaid.
    SmartPtr<Character> a = floor.seat("ana", 0);
    ASSERT_TRUE(floor.runUntil(*a, kCharWaitingAfterCall));
    floor.serve(0, floor.mug(Mug::kBeer));
    EXPECT_EQ(floor.state().m_nSales, 100);
    ASSERT_TRUE(a->canGiveMug());
    floor.spot(0).takeMug();
    EXPECT_EQ(floor.state().m_nSales, 0);
    EXPECT_EQ(floor.played().back(), "snd_mistake");
    EXPECT_EQ(a->getState(), kCharLeaving);
    EXPECT_FALSE(a->pays());
    // During a happy hour a drink given back is not refunded and the customer waits again; a
    // drink served again within 5 s is not paid twice, and giving that one back after the
    // happy hour takes no money that was never paid.
    SmartPtr<Character> c = floor.seat("cid", 3);
    ASSERT_TRUE(floor.runUntil(*c, kCharWaitingAfterCall));
    floor.serve(3, floor.mug(Mug::kBeer));
    EXPECT_EQ(floor.state().m_nSales, 100);
    floor.state().m_nActivePowerup = 1;
    SmartPtr<Mug> pMug = floor.spot(3).takeMug();
    EXPECT_EQ(c->getState(), kCharWaiting);
    ASSERT_TRUE(floor.runUntil(*c, kCharWaitingAfterCall));
    EXPECT_EQ(floor.state().m_nSales, 100);
    floor.state().m_nActivePowerup = -1;
    floor.ticks() += 2000;
    floor.spot(3).putMug(pMug);
    EXPECT_EQ(floor.state().m_nSales, 100) << "credited at most once every 5 s";
    EXPECT_EQ(c->getState(), kCharHolding);
    size_t nFrom = floor.played().size();
    floor.spot(3).takeMug();
    EXPECT_EQ(floor.state().m_nSales, 100);
    EXPECT_FALSE(floor.playedSince(nFrom, "snd_mistake"));
    EXPECT_EQ(c->getState(), kCharLeaving);
}

TEST(CharacterTest, DrunkCustomersWantCoffeeAndLeaveUnpaidWhenDrunkAgain) {
    Floor floor(3);
    SmartPtr<Character> c = floor.seat("cid", 4);
    c->setLimits(8, 1);
    ASSERT_TRUE(floor.runUntil(*c, kCharWaitingAfterCall));
    floor.serve(4, floor.mug(Mug::kBeer));
    ASSERT_TRUE(floor.runUntil(*c, kCharDrinking));
    ASSERT_TRUE(floor.runUntil(*c, kCharWaiting, 200.0f));
    ASSERT_TRUE(c->getMug()->isEmpty());
    EXPECT_TRUE(c->isDrunk());
    EXPECT_TRUE(c->getDrunkSign()->isVisible());
    // Coffee for the drunk one: accepted, and emptying it sobers.
    floor.spot(4).takeMug();
    floor.serve(4, floor.mug(Mug::kCoffee));
    EXPECT_EQ(c->getState(), kCharHolding);
    ASSERT_TRUE(floor.runUntil(*c, kCharWaiting, 200.0f));
    EXPECT_FALSE(c->isDrunk());
    EXPECT_FALSE(c->getDrunkSign()->isVisible());
    EXPECT_EQ(c->getDrinks(), 1) << "coffee is not a drink";
    // Drunk again, a further beer that reaches the limit sends it out without paying.
    floor.spot(4).takeMug();
    floor.serve(4, floor.mug(Mug::kBeer));
    ASSERT_TRUE(floor.runUntil(*c, kCharWaiting, 200.0f));
    ASSERT_TRUE(c->isDrunk());
    floor.spot(4).takeMug();
    floor.serve(4, floor.mug(Mug::kBeer));
    ASSERT_TRUE(floor.runUntil(*c, kCharDrunk, 200.0f));
    EXPECT_FALSE(c->pays());
    EXPECT_EQ(c->getBodySprite()->getSequence(), "body_drunk");
    ASSERT_TRUE(floor.runUntil(*c, kCharGone));
    EXPECT_EQ(floor.spot(4).getPickableCount(), 0) << "nothing is paid";
}

TEST(CharacterTest, ClosingTimeSendsWaitersOutAndLetsDrinkersFinish) {
    Floor floor;
    SmartPtr<Character> waiter = floor.seat("ana", 0);
    SmartPtr<Character> drinker = floor.seat("cid", 1);
    // The waiter has had a drink and given the mug back; it waits without one.
    ASSERT_TRUE(floor.runUntil(*waiter, kCharWaitingAfterCall));
    floor.serve(0, floor.mug(Mug::kBeer));
    ASSERT_TRUE(floor.runUntil(*waiter, kCharWaiting, 200.0f));
    floor.spot(0).takeMug();
    ASSERT_TRUE(floor.runUntil(*drinker, kCharWaitingAfterCall));
    floor.serve(1, floor.mug(Mug::kBeer));
    waiter->wrapUp();
    drinker->wrapUp();
    EXPECT_EQ(waiter->getState(), kCharLeaving);
    EXPECT_TRUE(waiter->pays());
    EXPECT_EQ(drinker->getState(), kCharHolding);
    EXPECT_EQ(drinker->getMaxDrinks(), 0);
    ASSERT_TRUE(floor.runUntil(*drinker, kCharLeaving, 200.0f));
    EXPECT_TRUE(drinker->getMug()->isEmpty()) << "the drink in progress is finished first";
    EXPECT_TRUE(drinker->pays());
}

TEST(CharacterTest, TutorialCustomersNeverLeaveAndTakeBeerThenCoffee) {
    Floor floor(1, 3);
    SmartPtr<Character> c = floor.seat("ana", 0);
    ASSERT_TRUE(floor.runUntil(*c, kCharWaitingAfterCall));
    floor.serve(0, floor.mug(Mug::kCoffee));
    EXPECT_NE(c->getState(), kCharHolding) << "coffee first is refused";
    floor.spot(0).takeMug();
    EXPECT_FALSE(floor.runUntil(*c, kCharLeaving, 120.0f)) << "no impatience in the tutorial";
    EXPECT_EQ(c->getState(), kCharWaitingAfterCall);
    floor.serve(0, floor.mug(Mug::kBeer));
    EXPECT_EQ(c->getState(), kCharHolding);
    ASSERT_TRUE(floor.runUntil(*c, kCharWaiting, 200.0f));
    EXPECT_EQ(c->getDrinks(), 1);
    EXPECT_FLOAT_EQ(c->getTimer(), 1.5f);
    floor.spot(0).takeMug();
    floor.serve(0, floor.mug(Mug::kBeer));
    EXPECT_NE(c->getState(), kCharHolding) << "the second drink must be coffee";
    floor.spot(0).takeMug();
    floor.serve(0, floor.mug(Mug::kCoffee));
    EXPECT_TRUE(floor.runUntil(*c, kCharHolding)) << "coffee second is taken";
}

TEST(CharacterSpotTest, EitherHandsRulesWithAndWithoutACustomer) {
    Floor floor;
    CharacterSpot& spot = floor.spot(5);
    Waitress& rovia = floor.play.waitress();
    // Free and empty: only a full hand can act (serve = put down).
    EXPECT_EQ(spot.getActionKind(H_LEFT), kActionNone);
    rovia.putMug(H_LEFT, floor.mug(Mug::kBeer));
    EXPECT_EQ(spot.getActionKind(H_LEFT), kActionServe);
    // A customer without a mug: a full hand serves, an empty one cannot act.
    SmartPtr<Character> c = floor.seat("cid", 5);
    EXPECT_EQ(spot.getActionKind(H_LEFT), kActionServe);
    EXPECT_EQ(spot.getActionKind(H_RIGHT), kActionNone);
    EXPECT_EQ(spot.getDistance(H_LEFT), 99999);
    ASSERT_TRUE(floor.runUntil(*c, kCharWaitingAfterCall));
    floor.ticks() += 6000;
    rovia.moveTo(static_cast<float>((spot.getRect().left + spot.getRect().right) / 2), 250.0f);
    EXPECT_EQ(spot.getDistance(H_LEFT), 0);
    spot.doAction(H_LEFT);
    EXPECT_TRUE(rovia.isHandEmpty(H_LEFT));
    EXPECT_EQ(c->getState(), kCharHolding);
    EXPECT_NE(std::find(floor.played().begin(), floor.played().end(), "snd_register"), floor.played().end());
    // Holding a full drink it would give it back; drinking it will not: no take, no glow.
    EXPECT_EQ(spot.getActionKind(H_RIGHT), kActionTake);
    ASSERT_TRUE(floor.runUntil(*c, kCharDrinking));
    EXPECT_EQ(spot.getActionKind(H_RIGHT), kActionNone);
    spot.setHighlight(true);
    EXPECT_FALSE(c->getMug()->getGlow());
    ASSERT_TRUE(floor.runUntil(*c, kCharHolding));
    spot.setHighlight(true);
    EXPECT_TRUE(c->getMug()->getGlow());
    spot.setHighlight(false);
    EXPECT_FALSE(c->getMug()->getGlow());
    // Misuse is refused with the consistency checks.
    EXPECT_THROW(spot.putMug(floor.mug(Mug::kBeer)), ORV::AssertFailException);
    EXPECT_THROW(spot.releaseCharacter(floor.seat("ana", 6)), ORV::AssertFailException);
}

TEST(CharacterSpotTest, ClicksHitTheRowBandOrTheCustomer) {
    Floor floor;
    CharacterSpot& spot = floor.spot(0); // x 0..91, row y 125 on the bar
    EXPECT_EQ(spot.getHitDepth(80, 125), 1);
    EXPECT_EQ(spot.getHitDepth(80, 165), 1) << "40 pixels below the row";
    EXPECT_EQ(spot.getHitDepth(80, 166), -1);
    EXPECT_EQ(spot.getHitDepth(80, 124), -1);
    EXPECT_EQ(spot.getHitDepth(45, 100), -1);
    floor.seat("ana", 0); // body 40 x 100 above (45, 125)
    EXPECT_EQ(spot.getHitDepth(45, 100), 1);
    EXPECT_EQ(spot.getHitDepth(80, 166), -1);
    // A click queues walk to the column's foot, face north, use with the clicked button's hand.
    spot.onClick(60, 160, 1);
    floor.mode().runCommands();
    EXPECT_TRUE(floor.mode().isPathWalking());
}

TEST(CharacterSpotTest, ACustomerSeatedWhereAMugStandsIsGivenIt) {
    Floor floor;
    CharacterSpot& spot = floor.spot(3);
    SmartPtr<Mug> pDirty = floor.mug(Mug::kBeer, 0);
    pDirty->setContents(1);
    pDirty->startDrinking();
    pDirty->drinkSip();
    pDirty->stopDrinking();
    spot.putMug(pDirty);
    SmartPtr<Character> c = floor.seat("ben", 3);
    EXPECT_EQ(c->getMug(), pDirty);
    EXPECT_FALSE(spot.hasMug() && !c->hasMug());
    // An empty dirty mug is not drunk: the customer waits and calls as without one.
    ASSERT_TRUE(floor.runUntil(*c, kCharCalling));
    EXPECT_EQ(c->getMug(), pDirty);
    EXPECT_EQ(pDirty->getContents(), 0);
    EXPECT_EQ(spot.getActionKind(H_LEFT), kActionTake);
}

// A seated customer's mug stands 15 pixels below the customer's own mug point. The stand-in
// customer sits at (spot x, 125) with z 0, spot x being where the game seats it; its arm
// picture's insertion point is (5, 100) and its animation's mug point (20, 60), so that point is
// (spot x + 15, 85) with z 0 + 3.
TEST(CharacterSpotTest, ASeatedCustomersMugStandsFifteenPixelsBelowItsMugPoint) {
    for (int nSpot : {0, 3, 6}) {
        SCOPED_TRACE(nSpot);
        Floor floor;
        ASSERT_EQ(floor.mode().getCharPosY(), 125);
        const int nSpotX = PlayMode::kCustomerX[nSpot];
        CharacterSpot& spot = floor.spot(nSpot);
        SmartPtr<Character> pChar = floor.seat("ben", nSpot);
        int nX = 0, nY = 0, nZ = 0;
        spot.getPlacement(nX, nY, nZ);
        EXPECT_EQ(nX, nSpotX + 15);
        EXPECT_EQ(nY, 85 + 15);
        EXPECT_EQ(nZ, 3);
        // The mug it leaves behind stands there: its picture's bottom centre on that point.
        pChar->giveMug(floor.mug(Mug::kBeer, 0));
        floor.mode().getSpawner()->release(pChar);
        ASSERT_TRUE(spot.hasMug());
        Rect canvas = qoxtest::canvasOf(spot.getMug()->getSprite().get());
        EXPECT_EQ(canvas.bottom, 100);
        EXPECT_EQ(canvas.left, nSpotX + 15 - canvas.getWidth() / 2);
        EXPECT_EQ(spot.getMug()->getSprite()->getZ(), 3);
    }
}

TEST(CharacterSpotTest, PilesAreCollectedTogetherInOneStop) {
    Floor floor;
    CharacterSpot& spot = floor.spot(1);
    spot.addPickable(new PaymentObject(&floor.mode(), 100, 200, 5, 35));
    spot.addPickable(new PaymentObject(&floor.mode(), 110, 200, 5, 20));
    Waitress& rovia = floor.play.waitress();
    rovia.moveTo(130.0f, 250.0f);
    size_t nFrom = floor.played().size();
    // A stop in the column collects both.
    floor.mode().startWalk(140, 250);
    for (int i = 0; i < 60 && floor.mode().isPathWalking(); ++i) {
        floor.play.harness().app().update(1.0f / 60.0f);
    }
    EXPECT_EQ(spot.getPickableCount(), 0);
    EXPECT_EQ(floor.state().m_nSales, 55);
    EXPECT_EQ(
        std::count(floor.played().begin() + static_cast<long>(nFrom), floor.played().end(), "snd_register"),
        2);
    EXPECT_EQ(floor.mode().getBonusStars().getLength(), 2) << "a money star for each";
    // Stopping in an empty column collects and plays nothing.
    nFrom = floor.played().size();
    floor.mode().startWalk(160, 250);
    for (int i = 0; i < 60 && floor.mode().isPathWalking(); ++i) {
        floor.play.harness().app().update(1.0f / 60.0f);
    }
    EXPECT_FALSE(floor.playedSince(nFrom, "snd_register"));
}

} // namespace
