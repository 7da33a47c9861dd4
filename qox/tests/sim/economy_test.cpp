// The day's money and rewards on the play screen with stand-in art: money booked with its star,
// sound and display; the serve stars with the clean-glass bubble after them, rising whole to the
// top of the screen; the power-ups that each difficulty allows, their durations, effects and
// blinking end; the random choice that never repeats; the cheat words typed through the
// application. Amounts, times and tables are worked out by hand from the rules of the game.
#include "qox/sim/playmode.h"

#include "qox/screens/gamestatsmode.h"
#include "qox/sim/actionspot.h"
#include "qox/sim/cashdigits.h"
#include "qox/sim/mug.h"
#include "qox/sim/waitress.h"

#include "support/play_fixture.h"

#include "fenlow/app/gameapp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using ORV::SmartPtr;
using qoxtest::ReadyPlay;

void type(ReadyPlay& play, const std::string& sText) {
    for (char c : sText) {
        play.harness().app().onChar(c);
    }
}

SmartPtr<CharacterSpot> spot(ReadyPlay& play, int i) {
    return play.state().m_lCharSpots.get(i);
}

// The power-up lying on any spot; -1 for none.
int lyingPowerup(ReadyPlay& play) {
    for (int i = 0; i < PlayState::kSpotCount; ++i) {
        SmartPtr<CharacterSpot> pSpot = spot(play, i);
        for (int j = 0; j < pSpot->getPickableCount(); ++j) {
            if (PowerupObject* p = dynamic_cast<PowerupObject*>(pSpot->getPickable(j).get())) {
                return p->getPowerup();
            }
        }
    }
    return -1;
}

TEST(EconomyTest, MoneyIsBookedWithItsStarItsSoundAndTheDisplay) {
    ReadyPlay play("bar", 1, qoxtest::customerFiles({}));
    PlayMode& mode = play.mode();
    ASSERT_NE(mode.getCashDigits().get(), nullptr);
    EXPECT_EQ(mode.getCashDigits()->getValue(), 0);
    // spot, coin, drink amount -> sales after, money stars so far, register and mistake sounds.
    struct Case {
        int nSpot, nTip, nAmount, nSales, nStars, nRegister, nMistake;
    } cases[] = {
        {2, 0, 100, 100, 0, 1, 0},   // a drink paid
        {2, 15, 0, 115, 1, 2, 0},    // a coin: a money star
        {5, 0, 0, 115, 1, 3, 0},     // a coin of 0: no star, the register still rings
        {3, 0, -100, 15, 1, 3, 1},   // a refund: the mistake sound
        {0, 20, -100, -65, 2, 3, 2}, // below 0
        {6, 30, 100, 65, 3, 4, 2},
    };
    for (const Case& c : cases) {
        mode.addMoney(c.nSpot, c.nTip, c.nAmount);
        EXPECT_EQ(play.state().m_nSales, c.nSales) << c.nSales;
        EXPECT_EQ(mode.getCashDigits()->getValue(), c.nSales);
        EXPECT_EQ(mode.getBonusStars().getLength(), c.nStars);
        EXPECT_EQ(play.timesPlayed("snd_register"), static_cast<size_t>(c.nRegister));
        EXPECT_EQ(play.timesPlayed("snd_mistake"), static_cast<size_t>(c.nMistake));
    }
    // A money star rises from the spot's placement, at once and without the stars sound.
    int nX, nY, nZ;
    spot(play, 6)->getPlacement(nX, nY, nZ);
    SmartPtr<BonusStar> pStar = mode.getBonusStars().getLast();
    EXPECT_TRUE(pStar->m_bShown);
    EXPECT_EQ(pStar->m_pStar->getX(), nX);
    EXPECT_EQ(play.timesPlayed("snd_stars"), 0u);
}

TEST(EconomyTest, BonusTextsBesideTheScreenEdgesAreMovedInToStayWhole) {
    // x of the star -> x of the middle of a 200 px text (201 px: one more on the right).
    struct Case {
        int nX;
        int nWidth;
        int nTextX;
    } cases[] = {{45, 200, 100},  {0, 200, 100},   {99, 201, 100}, {320, 200, 320},
                 {591, 200, 540}, {639, 201, 539}, {540, 200, 540}};
    ReadyPlay play("bar", 2, qoxtest::customerFiles({}));
    PlayMode& mode = play.mode();
    for (const Case& c : cases) {
        mode.spawnBonusStar(c.nX, 150, 3, "gold", GameApp::get()->createImage(c.nWidth, 20, 1), 0.0f, false);
        SmartPtr<BonusStar> pStar = mode.getBonusStars().getLast();
        EXPECT_EQ(pStar->m_pStar->getX(), c.nX) << "the star stays over the customer";
        EXPECT_EQ(pStar->m_pText->getX(), c.nTextX) << c.nX;
        Rect r = qoxtest::canvasOf(pStar->m_pText.get());
        EXPECT_GE(r.left, 0) << c.nX;
        EXPECT_LE(r.right, 640) << c.nX;
        // Rising, it keeps its place across.
        play.frames(3);
        EXPECT_EQ(pStar->m_pText->getX(), c.nTextX) << c.nX;
    }
}

TEST(EconomyTest, ServeStarsComeBeforeTheCleanGlassBubbleAndRise) {
    // stars, clean -> the kinds of stars made, whether the bubble waits 0.6 s.
    struct Case {
        int nStars;
        bool bClean;
        int nCount;
        bool bBubbleWaits;
    } cases[] = {{2, true, 2, true},   {1, true, 2, true},   {0, true, 1, false},
                 {1, false, 1, false}, {0, false, 0, false}, {-1, true, 1, false}};
    for (const Case& c : cases) {
        ReadyPlay play("bar", 2, qoxtest::customerFiles({}));
        PlayMode& mode = play.mode();
        mode.showServeBonus(3, c.nStars, c.bClean);
        ASSERT_EQ(mode.getBonusStars().getLength(), c.nCount) << c.nStars << c.bClean;
        if (c.nCount == 0) {
            continue;
        }
        SmartPtr<BonusStar> pLast = mode.getBonusStars().getLast();
        EXPECT_EQ(pLast->m_bShown, !c.bBubbleWaits);
        // The star shown at once plays the stars sound.
        EXPECT_EQ(play.timesPlayed("snd_stars"), 1u);
        // 0.55 s: still waiting; 0.65 s: shown, with its sound.
        play.frames(33);
        EXPECT_EQ(pLast->m_bShown, !c.bBubbleWaits);
        EXPECT_EQ(pLast->m_pText->isVisible(), !c.bBubbleWaits);
        play.frames(6);
        EXPECT_TRUE(pLast->m_bShown);
        EXPECT_TRUE(pLast->m_pStar->isVisible());
        EXPECT_EQ(play.timesPlayed("snd_stars"), static_cast<size_t>(c.nCount));
    }
    // A star rises 80 pixels a second.
    ReadyPlay play("bar", 2, qoxtest::customerFiles({}));
    PlayMode& mode = play.mode();
    mode.showServeBonus(1, 2, false);
    SmartPtr<BonusStar> pStar = mode.getBonusStars().getLast();
    int nY0 = pStar->m_pStar->getY();
    play.frames(60);
    EXPECT_NEAR(pStar->m_pStar->getY(), nY0 - 80, 1);
    EXPECT_EQ(pStar->m_pText->getY(), pStar->m_pStar->getY());
}

TEST(EconomyTest, RisingStarsStayWholeOnTheScreen) {
    // The star and its text rise until the higher of them reaches the top of the screen, and go
    // there. (On a tutorial day they stop below its hint line: the tutorial's test.)
    ReadyPlay play("disco", 2, qoxtest::customerFiles({}));
    PlayMode& mode = play.mode();
    mode.showServeBonus(1, 2, false);
    SmartPtr<BonusStar> pStar = mode.getBonusStars().getLast();
    int nHighest = 480;
    for (int nFrame = 0; nFrame < 300 && mode.getBonusStars().getLength() > 0; ++nFrame) {
        const Rect star = qoxtest::canvasOf(pStar->m_pStar.get()),
                   text = qoxtest::canvasOf(pStar->m_pText.get());
        EXPECT_GE(star.top, 0) << "frame " << nFrame;
        EXPECT_GE(text.top, 0) << "frame " << nFrame;
        nHighest = std::min({nHighest, star.top, text.top});
        play.frames(1);
    }
    EXPECT_EQ(mode.getBonusStars().getLength(), 0) << "the star goes at the top";
    EXPECT_LE(nHighest, 2) << "it rose all the way";
    EXPECT_FALSE(mode.isSpriteAdded(pStar->m_pText));
    EXPECT_FALSE(mode.isSpriteAdded(pStar->m_pStar.get()));
}

TEST(EconomyTest, EachDifficultyAllowsItsPowerupsForItsDuration) {
    const float kDuration[4] = {60.0f, 30.0f, 15.0f, 5.0f};
    const float kTimeStop[4] = {6.0f, 4.5f, 3.0f, 1.0f};
    for (int nDifficulty = 0; nDifficulty < 4; ++nDifficulty) {
        for (int nPowerup = 0; nPowerup < 4; ++nPowerup) {
            bool bAllowed = nDifficulty != 3 && (nPowerup != 0 || nDifficulty == 2);
            ReadyPlay play("bar", 2, qoxtest::customerFiles({}), nDifficulty);
            PlayMode& mode = play.mode();
            mode.trySpawnPowerup(spot(play, 4), nPowerup);
            std::string sCase =
                "difficulty " + std::to_string(nDifficulty) + " power-up " + std::to_string(nPowerup);
            ASSERT_EQ(lyingPowerup(play), bAllowed ? nPowerup : -1) << sCase;
            if (!bAllowed) {
                continue;
            }
            // While it lies, no other is placed.
            mode.trySpawnPowerup(spot(play, 1), (nPowerup + 1) % 4);
            EXPECT_EQ(spot(play, 1)->getPickableCount(), 0) << sCase;
            // It bobs around the spot's y, 15 pixels either way.
            SmartPtr<Sprite> pIcon = mode.getPowerupIcon();
            int nX, nY, nZ;
            spot(play, 4)->getPlacement(nX, nY, nZ);
            int nLow = nY, nHigh = nY;
            for (int i = 0; i < 200; ++i) {
                play.frames(1);
                nLow = std::min(nLow, pIcon->getY());
                nHigh = std::max(nHigh, pIcon->getY());
            }
            EXPECT_EQ(nLow, nY - 15) << sCase;
            EXPECT_EQ(nHigh, nY + 14) << sCase;
            // Picked up: it moves to the HUD and lasts the difficulty's duration.
            spot(play, 4)->collectPickables();
            EXPECT_EQ(play.state().m_nActivePowerup, nPowerup);
            EXPECT_EQ(pIcon->getX(), 580);
            EXPECT_EQ(pIcon->getY(), 435);
            EXPECT_EQ(pIcon->getZ(), 1002);
            EXPECT_FLOAT_EQ(mode.getPowerupTimeLeft(), kDuration[nDifficulty]);
            EXPECT_EQ(play.timesPlayed("snd_powerup"), 1u);
            EXPECT_FLOAT_EQ(play.state().m_fTimeScale, nPowerup == 0 ? kTimeStop[nDifficulty] : 1.0f);
            // Nothing else while it is active.
            mode.trySpawnPowerup(spot(play, 1), (nPowerup + 1) % 4);
            EXPECT_EQ(lyingPowerup(play), -1);
            // The last two seconds blink: hidden for 0.25 s, visible for 0.25 s, from 1.99 s left
            // down to 0.24 s; then it is gone.
            play.harness().app().update(mode.getPowerupTimeLeft() - 1.99f);
            std::string sBlink;
            for (int i = 0; i < 8; ++i) {
                sBlink += pIcon->isVisible() ? 'v' : '-';
                play.harness().app().update(0.25f);
            }
            EXPECT_EQ(sBlink, "-v-v-v-v") << sCase;
            EXPECT_EQ(play.state().m_nActivePowerup, -1);
            EXPECT_EQ(mode.getPowerupIcon().get(), nullptr);
            EXPECT_FALSE(mode.isSpriteAdded(pIcon));
            EXPECT_FLOAT_EQ(play.state().m_fTimeScale, 1.0f);
        }
    }
}

TEST(EconomyTest, SoapHandsCleanTheHeldMugsAndCoffeePillSobersEveryBeer) {
    ReadyPlay play("bar", 2, qoxtest::customerFiles({}));
    PlayMode& mode = play.mode();
    auto mug = [&](int nType, bool bClean) {
        SmartPtr<Mug> pMug(new Mug(&mode, nType));
        if (!bClean) {
            pMug->setContents(1);
            pMug->startDrinking();
            pMug->drinkSip();
            pMug->stopDrinking();
        }
        play.state().m_lMugs.append(pMug);
        return pMug;
    };
    SmartPtr<Mug> pLeft = mug(Mug::kBeer, false), pRight = mug(Mug::kCoffee, false),
                  pOther = mug(Mug::kBeer, false);
    ASSERT_FALSE(pLeft->isClean());
    play.waitress().putMug(H_LEFT, pLeft);
    play.waitress().putMug(H_RIGHT, pRight);
    mode.activatePowerup(2);
    EXPECT_TRUE(pLeft->isClean());
    EXPECT_TRUE(pRight->isClean());
    EXPECT_FALSE(pOther->isClean());
    EXPECT_EQ(mode.getHandIcon(H_LEFT)->getImage(), pLeft->getIconImage());
    // The coffee pill: every beer glass at once, the coffee cup not.
    ReadyPlay hard("bar", 2, qoxtest::customerFiles({}), 2);
    SmartPtr<Mug> pBeer(new Mug(&hard.mode(), Mug::kBeer)), pCup(new Mug(&hard.mode(), Mug::kCoffee));
    hard.state().m_lMugs.append(pBeer);
    hard.state().m_lMugs.append(pCup);
    hard.mode().activatePowerup(3);
    EXPECT_TRUE(pBeer->isSobering());
    EXPECT_FALSE(pCup->isSobering());
    EXPECT_FLOAT_EQ(hard.mode().getPowerupTimeLeft(), 15.0f);
}

TEST(EconomyTest, TheRandomChoiceNeverRepeatsTheLastPowerup) {
    for (int nDifficulty : {1, 2}) {
        ReadyPlay play("bar", 2, qoxtest::customerFiles({}), nDifficulty);
        PlayMode& mode = play.mode();
        std::vector<int> vChosen;
        int nTries = 0;
        while (vChosen.size() < 24 && nTries < 100000) {
            ++nTries;
            mode.trySpawnPowerup(spot(play, 0), -1);
            int nPowerup = lyingPowerup(play);
            if (nPowerup == -1) {
                continue;
            }
            vChosen.push_back(nPowerup);
            spot(play, 0)->collectPickables();
            play.harness().app().update(61.0f);
            ASSERT_EQ(mode.getPowerupIcon().get(), nullptr);
        }
        ASSERT_EQ(vChosen.size(), 24u);
        // About one try in twenty places one.
        EXPECT_GT(nTries, 24 * 10);
        EXPECT_LT(nTries, 24 * 40);
        std::set<int> seen(vChosen.begin(), vChosen.end());
        for (size_t i = 1; i < vChosen.size(); ++i) {
            EXPECT_NE(vChosen[i], vChosen[i - 1]);
        }
        EXPECT_EQ(seen, nDifficulty == 2 ? std::set<int>({0, 1, 2, 3}) : std::set<int>({1, 2, 3}));
    }
}

TEST(EconomyTest, CheatWordsPlacePowerupsTheDifficultyAllows) {
    struct Case {
        int nDifficulty;
        const char* pTyped;
        int nPlaced;
    } cases[] = {{1, "soapy", 2},     {0, "xxAWAKE", 3},  {1, "Happy", 1},
                 {1, "slowdown", -1}, {2, "SlowDown", 0}, {3, "happy", -1},
                 {3, "soapy", -1},    {1, "sopy", -1},    {1, "soapY", 2}};
    for (const Case& c : cases) {
        ReadyPlay play("bar", 1, qoxtest::customerFiles({}), c.nDifficulty);
        type(play, c.pTyped);
        EXPECT_EQ(lyingPowerup(play), c.nPlaced) << c.pTyped;
        EXPECT_EQ(play.state().m_bCheated, std::string(c.pTyped) != "sopy") << c.pTyped;
    }
    // With a power-up lying, a cheat word places no other (the flag is set all the same).
    ReadyPlay play("bar", 1, qoxtest::customerFiles({}), 1);
    play.mode().trySpawnPowerup(spot(play, 2), 1);
    type(play, "soapy");
    EXPECT_EQ(lyingPowerup(play), 1);
    EXPECT_TRUE(play.state().m_bCheated);
}

TEST(EconomyTest, PassEndsAStoryDayAtItsGoalAndNothingElse) {
    // Timed: only the typed characters are cleared.
    ReadyPlay timed("bar", 1, qoxtest::customerFiles({}));
    type(timed, "pass");
    timed.frames(2);
    EXPECT_EQ(timed.harness().app().getTopMode(), &timed.mode());
    EXPECT_EQ(timed.state().m_nSales, 0);
    // Story: the day is passed with its goal met, and the statistics come up.
    ReadyPlay story("bar", 0, qoxtest::customerFiles({}));
    story.state().m_nSalesGoal = 700;
    story.mode().addMoney(1, 0, 100);
    type(story, "xPaSs");
    EXPECT_EQ(story.state().m_nSales, 700);
    EXPECT_FLOAT_EQ(story.state().m_fElapsed, story.state().m_fDayLength);
    EXPECT_EQ(story.mode().getCashDigits()->getValue(), 700);
    GameStatsMode* pStats = dynamic_cast<GameStatsMode*>(story.harness().app().getTopMode());
    ASSERT_NE(pStats, nullptr);
    EXPECT_FALSE(story.state().m_bCheated);
}

} // namespace
