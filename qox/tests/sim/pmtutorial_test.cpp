// The tutorial day played from its first step to its last on the game's real disco floor, with
// the game's archives, theme and string tables, on the virtual clock with one seed. The player
// acts only by pointer moves, clicks and keys: each step's dialog is closed (Enter, Space,
// keypad Enter or a click on OK), each marker is checked where the step shows it, each step is
// tried with an action it does not teach (it stays) and then with the one it teaches (it moves
// on after the pause). Frames of the tutorial are drawn by the real renderer and written as
// pictures.
#include "qox/sim/playmode.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/ui/button.h"
#include "qox/screens/tutdlg.h"
#include "qox/sim/actionspot.h"
#include "qox/sim/character.h"
#include "qox/sim/mug.h"
#include "qox/sim/waitress.h"
#include "support/game_session.h"
#include "support/play_fixture.h"
#include "support/ui_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kKeyEnter = 13, kKeySpace = 32, kKeyPadEnter = 271;
// How a step's dialog is closed.
enum Close { kByEnter, kBySpace, kByPadEnter, kByOk };

class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_session.ok());
        m_pScreen.reset(new qoxtest::DummyScreen(640, 480));
        m_pPlay = new PlayMode("disco", 3, 1, nullptr, 5);
        m_session.app().startMode(m_pPlay);
        ASSERT_TRUE(m_session.runUntil([&] { return m_pPlay->isReady(); }, 300));
    }

    PlayState& state() { return *m_pPlay->getPlayState(); }
    Waitress& rovia() { return *state().m_pWaitress; }
    TutorialDialog* dialog() { return dynamic_cast<TutorialDialog*>(m_session.top()); }
    const char* text(const char* pKey) { return m_session.app().getString(pKey); }
    // The mug in the hand of the last action.
    ORV::SmartPtr<Mug> lastHandMug() { return rovia().getMug(m_pPlay->getLastHand()); }

    // A frame drawn by the real renderer, written as a picture.
    void shot(const std::string& sName) {
        m_pScreen->render();
        EXPECT_TRUE(m_pScreen->save(sName)) << sName;
    }

    // Clicks the target inside the area, then waits until the waitress is free again (or the
    // next step's dialog has frozen the floor).
    void act(IActionTarget* pTarget, const Rect& area, const std::string& sWhat) {
        int nX = 0, nY = 0;
        ASSERT_TRUE(qoxtest::pointFor(*m_pPlay, pTarget, area, nX, nY)) << "no point reaches " << sWhat;
        m_session.click(nX, nY);
        ASSERT_TRUE(m_session.runUntil([&] { return m_pPlay->isWaitressFree() || dialog() != nullptr; }, 600))
            << sWhat;
        if (dialog() == nullptr) {
            m_session.frames(2);
        }
    }
    // The n-th coaster of the floor (scene order) holding a mug of the type, or free for -1.
    GlassSpot* coaster(int nType, int n = 0) {
        for (auto* p = state().m_lGlassSpots.getHeadNode(); p; p = p->next) {
            ORV::SmartPtr<Mug> pMug = p->value->getMug();
            if ((nType < 0 ? !pMug : pMug && pMug->getType() == nType) && n-- == 0) {
                return p->value.get();
            }
        }
        ADD_FAILURE() << "no such coaster";
        return nullptr;
    }
    void useCoaster(GlassSpot* pSpot) {
        ASSERT_NE(pSpot, nullptr);
        Sprite* pSprite = pSpot->hasMug() ? pSpot->getMug()->getSprite().get() : pSpot->getCoaster().get();
        act(pSpot, qoxtest::canvasOf(pSprite), "coaster " + std::to_string(pSpot->getX()));
    }
    void useMachine(const char* pWhat) {
        for (auto* p = m_pPlay->getTargets().getHeadNode(); p; p = p->next) {
            ActionSpot* pSpot = dynamic_cast<ActionSpot*>(p->value.get());
            GlassFiller* pFiller = dynamic_cast<GlassFiller*>(pSpot);
            bool bWanted = std::string(pWhat) == "washer" ? dynamic_cast<GlassWasher*>(pSpot) != nullptr
                           : std::string(pWhat) == "tap"  ? pFiller && pFiller->getType() == Mug::kBeer
                                                          : pFiller && pFiller->getType() == Mug::kCoffee;
            if (bWanted) {
                act(pSpot, qoxtest::canvasOf(pSpot->getAttachedSprite().get()), pWhat);
                return;
            }
        }
        ADD_FAILURE() << "no " << pWhat;
    }
    void useCustomerSpot(int nSpot) {
        CharacterSpot& spot = *state().m_lCharSpots.get(nSpot);
        act(&spot,
            Rect(spot.getRect().left + 4, m_pPlay->getCharPosY() + 1, spot.getRect().right - 4,
                 m_pPlay->getCharPosY() + 40),
            "customer spot");
    }

    // Waits for the step's dialog, checks its text, draws it when a picture name is given, closes
    // it as asked and checks the hint line.
    void passDialog(int nStep, const char* pDialogKey, const char* pHintKey, Close how,
                    const char* pShot = nullptr) {
        ASSERT_TRUE(m_session.runUntil([&] { return dialog() != nullptr; }, 60 * 60)) << "step " << nStep;
        EXPECT_EQ(m_pPlay->getTutorialStep(), nStep);
        EXPECT_TRUE(m_pPlay->isTutorialDialogOpen());
        EXPECT_FALSE(m_pPlay->getTutorialLabel()->isVisible()) << "no hint while the dialog is open";
        std::string sText = text(pDialogKey);
        std::string sMarker = TutorialDialog::kPowerupsMarker;
        bool bIcons = sText.size() >= sMarker.size() &&
                      sText.compare(sText.size() - sMarker.size(), sMarker.size(), sMarker) == 0;
        EXPECT_EQ(dialog()->getText().c_str(),
                  bIcons ? sText.substr(0, sText.size() - sMarker.size()) : sText);
        EXPECT_EQ(dialog()->hasPowerupRow(), bIcons) << pDialogKey;
        TutorialDialog* pDialog = dialog();
        if (pShot != nullptr) {
            shot(pShot);
        }
        switch (how) {
        case kByEnter:
            m_session.key(kKeyEnter);
            break;
        case kBySpace:
            m_session.key(kKeySpace);
            break;
        case kByPadEnter:
            m_session.key(kKeyPadEnter);
            break;
        case kByOk: {
            std::vector<Button*> vButtons = qoxtest::spritesOf<Button>(*pDialog);
            ASSERT_EQ(vButtons.size(), 1u);
            Rect ok = vButtons[0]->getScreenRect();
            m_session.click((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
            break;
        }
        }
        if (nStep == 13) {
            return;
        }
        EXPECT_EQ(dialog(), nullptr) << "step " << nStep << " closed";
        EXPECT_FALSE(m_pPlay->isTutorialDialogOpen());
        EXPECT_EQ(m_pPlay->getTutorialLabel()->isVisible(), pHintKey != nullptr) << "step " << nStep;
        if (pHintKey != nullptr) {
            EXPECT_EQ(m_pPlay->getTutorialLabel()->getText(), text(pHintKey));
        }
    }
    // The marker stands where the rules put it for the step, with the arrow's tip by the thing
    // it shows: the nearest opaque pixel of the thing's pictures at most kReach px from the tip,
    // and the thing on the side the arrow points to (the middle of its pixels past the tip).
    void expectMarker(const Point& at, const char* pSequence, const std::vector<Sprite*>& thing,
                      const std::string& sWhen) {
        ORV::SmartPtr<AnimSprite> pMarker = m_pPlay->getTutorialMarker();
        ASSERT_TRUE(pMarker.get() != nullptr);
        EXPECT_TRUE(pMarker->isVisible()) << sWhen;
        EXPECT_EQ(pMarker->getX(), int(at.x)) << sWhen;
        EXPECT_EQ(pMarker->getY(), int(at.y)) << sWhen;
        EXPECT_EQ(pMarker->getSequence(), pSequence) << sWhen;
        constexpr int kReach = 16;
        long long nSumX = 0, nPixels = 0;
        int nNearest = 1 << 30;
        for (Sprite* pSprite : thing) {
            ASSERT_TRUE(pSprite != nullptr && pSprite->getImage()) << sWhen;
            const Rect canvas = qoxtest::canvasOf(pSprite);
            Image& image = *pSprite->getImage();
            for (int y = canvas.top; y < canvas.bottom; ++y) {
                for (int x = canvas.left; x < canvas.right; ++x) {
                    if (!image.isTransparentAt(x - canvas.left, y - canvas.top, 0)) {
                        nSumX += x;
                        ++nPixels;
                        const int dx = x - int(at.x), dy = y - int(at.y);
                        nNearest = std::min(nNearest, dx * dx + dy * dy);
                    }
                }
            }
        }
        ASSERT_GT(nPixels, 0) << sWhen;
        EXPECT_LE(nNearest, kReach * kReach)
            << sWhen << ": the thing is " << std::sqrt(double(nNearest)) << " px from the arrow's tip";
        const bool bPointsRight = std::string(pSequence) == "point_r";
        EXPECT_EQ(nSumX / nPixels > at.x, bPointsRight) << sWhen << ": the thing is behind the arrow";
    }
    // The coaster's picture with its mug's.
    std::vector<Sprite*> coasterPictures(GlassSpot* pSpot) {
        std::vector<Sprite*> pictures = {pSpot->getCoaster().get()};
        if (pSpot->hasMug()) {
            pictures.push_back(pSpot->getMug()->getSprite().get());
        }
        return pictures;
    }
    // The picture of the tap, coffee machine or washer (a GlassFiller of the mug type, or a
    // GlassWasher for -1) nearest the point.
    std::vector<Sprite*> machineNear(int nType, const Point& at) {
        Sprite* pBest = nullptr;
        double fBest = 1e9;
        for (auto* p = m_pPlay->getTargets().getHeadNode(); p; p = p->next) {
            GlassFiller* pFiller = dynamic_cast<GlassFiller*>(p->value.get());
            ActionSpot* pSpot = dynamic_cast<ActionSpot*>(p->value.get());
            const bool bWanted = nType < 0 ? dynamic_cast<GlassWasher*>(p->value.get()) != nullptr
                                           : pFiller != nullptr && pFiller->getType() == nType;
            if (bWanted && pSpot->getAttachedSprite()) {
                const Rect rect = qoxtest::canvasOf(pSpot->getAttachedSprite().get());
                const double fDistance =
                    std::hypot((rect.left + rect.right) / 2.0 - at.x, (rect.top + rect.bottom) / 2.0 - at.y);
                if (fDistance < fBest) {
                    fBest = fDistance;
                    pBest = pSpot->getAttachedSprite().get();
                }
            }
        }
        return {pBest};
    }
    // The coaster nearest the point that holds a mug of the type (-1: a free one; kAnyCoaster:
    // any).
    static constexpr int kAnyCoaster = -2;
    GlassSpot* coasterNear(int nType, const Point& at) {
        GlassSpot* pBest = nullptr;
        double fBest = 1e9;
        for (auto* p = state().m_lGlassSpots.getHeadNode(); p; p = p->next) {
            ORV::SmartPtr<Mug> pMug = p->value->getMug();
            if (nType == kAnyCoaster || (pMug ? pMug->getType() == nType : nType < 0)) {
                const double fDistance = std::hypot(p->value->getX() - at.x, p->value->getY() - at.y);
                if (fDistance < fBest) {
                    fBest = fDistance;
                    pBest = p->value.get();
                }
            }
        }
        return pBest;
    }
    void expectMarkerHidden(const std::string& sWhen) {
        EXPECT_FALSE(m_pPlay->getTutorialMarker()->isVisible()) << sWhen;
    }
    // The step has not moved on over a second and a half after an action it does not teach.
    void expectStays(int nStep, const std::string& sAfter) {
        m_session.frames(90);
        EXPECT_EQ(m_pPlay->getTutorialStep(), nStep) << "after " << sAfter;
        EXPECT_EQ(dialog(), nullptr) << "after " << sAfter;
    }
    // Milliseconds of the virtual clock from now until the next step's dialog opens.
    int msToNextDialog() {
        int nStart = m_session.app().getTicks();
        m_session.runUntil([&] { return dialog() != nullptr; }, 600);
        return m_session.app().getTicks() - nStart;
    }

    // Frames while the bonus stars rise and no dialog stops the floor: their pictures and texts
    // stay whole below the hint line (y 5 to 35); the highest they came is kept.
    void followStars(const std::string& sWhen) {
        EXPECT_EQ(qoxtest::canvasOf(m_pPlay->getTutorialLabel().get()).bottom, 35);
        for (int i = 0; i < 300 && m_pPlay->getBonusStars().getLength() > 0 && dialog() == nullptr; ++i) {
            for (auto* p = m_pPlay->getBonusStars().getHeadNode(); p; p = p->next) {
                for (Sprite* pSprite :
                     {static_cast<Sprite*>(p->value->m_pStar.get()), p->value->m_pText.get()}) {
                    if (pSprite->isVisible()) {
                        const int nTop = qoxtest::canvasOf(pSprite).top;
                        EXPECT_GT(nTop, 35) << sWhen;
                        m_nHighestStar = std::min(m_nHighestStar, nTop);
                    }
                }
            }
            if (m_nHighestStar < 60 && !m_bStarShot) {
                shot("tutorial_bonus_stars");
                m_bStarShot = true;
            }
            m_session.frames(1);
        }
    }

    qoxtest::GameSession m_session{QOX_GAME_DIR};
    int m_nHighestStar = 480; // the highest top of a bonus star's picture or text seen
    bool m_bStarShot = false; // the stars near the hint line were drawn
    std::unique_ptr<qoxtest::DummyScreen> m_pScreen;
    PlayMode* m_pPlay = nullptr; // owned by the application
};

TEST_F(TutorialTest, EveryStepMovesOnOnlyOnTheActionItTeaches) {
    // No spawner and no clock: the floor is empty and stays so until the tutorial calls its guest.
    EXPECT_EQ(m_pPlay->getTutorialStep(), -1);
    EXPECT_FALSE(m_pPlay->getTutorialLabel()->isVisible());
    int nFirst = msToNextDialog();
    EXPECT_GE(nFirst, 1000) << "the first dialog comes a second after the screen is ready";
    EXPECT_LE(nFirst, 1040);
    EXPECT_EQ(m_pPlay->getSpawner()->countCustomers(), 0);
    EXPECT_FALSE(m_pPlay->getTutorialMarker()->isVisible());
    // The floor's things the steps use: a coffee cup, three beer glasses, the free coaster.
    GlassSpot* pCup = coaster(Mug::kCoffee);
    GlassSpot* apGlass[3] = {coaster(Mug::kBeer, 0), coaster(Mug::kBeer, 1), coaster(Mug::kBeer, 2)};
    GlassSpot* pFree = coaster(-1);
    ASSERT_TRUE(pCup && apGlass[0] && apGlass[1] && apGlass[2] && pFree);
    // Where the arrow stands in each step, and what it shows from there: the disco's floor is
    // laid out round these points.
    const Point glasses(70, 295), freeCoaster(65, 305), tap(320, 175), guestFromRight(340, 80),
        guestMug(320, 120), washer(50, 240), cups(590, 260), coffeeMachine(600, 180), guestFromLeft(300, 80),
        money(300, 140);
    const std::vector<Sprite*> firstGlass = coasterPictures(coasterNear(Mug::kBeer, glasses));

    // 0: take a beer glass. A coffee cup does not count, nor does putting it back.
    passDialog(0, "TutTakeGlass", "TshTakeGlass", kByEnter, "tutorial_first_dialog");
    m_session.frames(1);
    expectMarker(glasses, "point_r", firstGlass, "step 0");
    shot("tutorial_hint_and_marker");
    useCoaster(pCup);
    ASSERT_TRUE(lastHandMug() && lastHandMug()->getType() == Mug::kCoffee);
    expectStays(0, "taking a coffee cup");
    useCoaster(pCup);
    expectStays(0, "putting the cup down");
    // The step's goal is met when the glass reaches her hand, in the middle of her action.
    int nX = 0, nY = 0;
    ASSERT_TRUE(qoxtest::pointFor(*m_pPlay, apGlass[0],
                                  qoxtest::canvasOf(apGlass[0]->getMug()->getSprite().get()), nX, nY));
    m_session.click(nX, nY);
    ASSERT_TRUE(
        m_session.runUntil([&] { return lastHandMug() && lastHandMug()->getType() == Mug::kBeer; }, 600));
    int nPause = msToNextDialog();
    EXPECT_GE(nPause, 730) << "the next step starts 0.75 s after the goal (counted in its frame)";
    EXPECT_LE(nPause, 790);

    // 1: put a glass down. Taking a second one does not count.
    passDialog(1, "TutPutGlass", "TshPutGlass", kBySpace);
    m_session.frames(1);
    expectMarker(freeCoaster, "point_r", coasterPictures(coasterNear(kAnyCoaster, freeCoaster)), "step 1");
    useCoaster(apGlass[1]);
    expectStays(1, "taking a second glass");
    // Back on the coaster the arrow shows, the one it came from.
    GlassSpot* pShown = coasterNear(kAnyCoaster, freeCoaster);
    ASSERT_FALSE(pShown->hasMug());
    useCoaster(pShown);
    EXPECT_EQ(m_pPlay->getLastActionKind(), kActionServe);

    // 2: fill a glass. The marker points at the glasses while the last hand is empty, at the tap
    // once it holds a glass; an empty glass does not count.
    passDialog(2, "TutFillGlass", "TshFillGlass", kByPadEnter);
    m_session.frames(1);
    ASSERT_FALSE(lastHandMug());
    expectMarker(glasses, "point_r", coasterPictures(coasterNear(Mug::kBeer, glasses)), "step 2, hand empty");
    useCoaster(apGlass[2]);
    expectMarker(tap, "point_l", machineNear(Mug::kBeer, tap), "step 2, glass in hand");
    expectStays(2, "taking an empty glass");
    useMachine("tap");
    ASSERT_TRUE(lastHandMug() && !lastHandMug()->isEmpty());

    // 3: the guest comes in at spot 3.
    passDialog(3, "TutWaitCust", "TshWaitCust", kByOk);
    m_session.frames(1);
    expectMarkerHidden("step 3");
    ORV::SmartPtr<Character> pGuest = m_pPlay->getTutorialCustomer();
    ASSERT_TRUE(pGuest.get() != nullptr);
    EXPECT_EQ(pGuest->getName(), "preso");
    EXPECT_EQ(state().m_lCharacters.get(PlayMode::kTutorialSpot), pGuest);

    // 4: serve the beer; waiting does not count. She steps aside to watch.
    passDialog(4, "TutServeBeer", "TshServeBeer", kByEnter);
    EXPECT_NE(pGuest->getState(), kCharEntering);
    m_session.frames(1);
    expectMarker(guestFromRight, "point_l", {pGuest->getBodySprite().get()}, "step 4");
    shot("tutorial_marker_guest");
    expectStays(4, "waiting");
    useCustomerSpot(PlayMode::kTutorialSpot);
    ASSERT_TRUE(pGuest->hasMug());
    // The serve's stars rise to the hint line at the top and no further (they go on rising
    // after the next step's dialog).
    ASSERT_GT(m_pPlay->getBonusStars().getLength(), 0);
    followStars("step 4");
    // 5: the guest drinks the beer.
    passDialog(5, "TutWaitBeer", "TshWaitBeer", kByEnter);
    followStars("step 5");
    EXPECT_EQ(m_pPlay->getBonusStars().getLength(), 0);
    EXPECT_LE(m_nHighestStar, 35 + 4) << "the stars rose up to the hint line";
    m_session.frames(1);
    expectMarkerHidden("step 5");
    EXPECT_TRUE(pGuest->getState() == kCharDrinking || pGuest->getState() == kCharHolding);

    // 6: take the empty glass back (the marker goes to the washer), then wash it.
    passDialog(6, "TutCleanMug", "TshCleanMug", kByEnter);
    EXPECT_EQ(pGuest->getDrinks(), 1);
    EXPECT_LE(rovia().getX(), 230) << "she stepped aside, left of the guest";
    EXPECT_EQ(rovia().getHeading(), 1) << "and watched the guest drink";
    m_session.frames(1);
    ASSERT_TRUE(pGuest->hasMug());
    expectMarker(guestMug, "point_l", {pGuest->getMug()->getSprite().get()}, "step 6");
    shot("tutorial_marker_guest_mug");
    useCustomerSpot(PlayMode::kTutorialSpot);
    EXPECT_EQ(m_pPlay->getLastActionKind(), kActionTake);
    expectMarker(washer, "point_r", machineNear(-1, washer), "step 6 after the take");
    shot("tutorial_marker_washer");
    expectStays(6, "taking the glass");
    EXPECT_FALSE(pGuest->isDrunk());
    useMachine("washer");

    // 7: take a coffee cup; putting a glass down does not count. The guest wants coffee now.
    passDialog(7, "TutTakeCup", "TshTakeCup", kByEnter);
    EXPECT_TRUE(pGuest->isDrunk());
    m_session.frames(1);
    expectMarker(cups, "point_l", coasterPictures(coasterNear(Mug::kCoffee, cups)), "step 7");
    shot("tutorial_marker_cups");
    useCoaster(pFree);
    EXPECT_EQ(m_pPlay->getLastActionKind(), kActionServe);
    expectStays(7, "putting a glass down");
    useCoaster(pCup);
    m_session.runUntil([&] { return m_pPlay->getTutorialStep() == 8; }, 120);

    // 8: no dialog: its hint shows at once. Fill the cup (the marker moves to the guest), then
    // serve it.
    ASSERT_EQ(m_pPlay->getTutorialStep(), 8);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(m_pPlay->getTutorialLabel()->isVisible());
    EXPECT_EQ(m_pPlay->getTutorialLabel()->getText(), text("TshFillCup"));
    m_session.frames(1);
    expectMarker(coffeeMachine, "point_l", machineNear(Mug::kCoffee, coffeeMachine), "step 8");
    shot("tutorial_marker_coffee_machine");
    useMachine("coffee machine");
    expectMarker(guestFromLeft, "point_r", {pGuest->getBodySprite().get()}, "step 8, cup full");
    expectStays(8, "filling the cup");
    useCustomerSpot(PlayMode::kTutorialSpot);

    // 9: the guest drinks the coffee.
    passDialog(9, "TutWaitCoffee", "TshWaitCoffee", kByEnter);
    m_session.frames(1);
    expectMarkerHidden("step 9");

    // 10: the guest leaves its money; collecting it passes 200.
    passDialog(10, "TutCollect", "TshCollect", kByEnter);
    m_session.frames(1);
    EXPECT_EQ(state().m_nSales, 2 * state().m_nDrinkPrice);
    ASSERT_TRUE(m_session.runUntil(
        [&] { return state().m_lCharSpots.get(PlayMode::kTutorialSpot)->getPickableCount() > 0; }, 600));
    m_session.frames(2);
    expectMarker(money, "point_r",
                 {state().m_lCharSpots.get(PlayMode::kTutorialSpot)->getPickable(0)->getSprite().get()},
                 "step 10");
    shot("tutorial_marker_money");
    EXPECT_EQ(m_pPlay->getTutorialCustomer().get(), nullptr) << "the guest has gone";
    expectStays(10, "the money lying on the spot");
    useCustomerSpot(PlayMode::kTutorialSpot);
    EXPECT_GT(state().m_nSales, 2 * state().m_nDrinkPrice);
    pGuest = nullptr; // its sprites belong to the play screen, which goes at the end

    // 11 to 13: the closing texts, without hints; the last one shows the power-up icons.
    passDialog(11, "TutCashDesc", nullptr, kByEnter);
    expectMarkerHidden("step 11");
    passDialog(12, "TutBonusDesc", nullptr, kByOk, "tutorial_powerups_dialog");
    passDialog(13, "TutEndText", nullptr, kByEnter);
    EXPECT_TRUE(m_session.runUntil([&] { return m_session.top() == nullptr; }, 10)) << "the tutorial ends";
}

} // namespace
