// The tutorial day of the play screen: a step machine that walks the player through one
// customer's visit on the disco floor. Each step opens a dialog with its explanation, then shows
// its hint line and a pointing marker, watches the play for the step's goal and moves on after
// a short pause.
#include "qox/sim/playmode.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/font.h"
#include "fenlow/graphics/image.h"
#include "orv2/error.h"
#include "qox/app/helpers.h"
#include "qox/screens/tutdlg.h"
#include "qox/sim/character.h"
#include "qox/sim/mug.h"
#include "qox/sim/waitress.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The pause before the first step, and after each step's dialog.
constexpr float kFirstStepDelay = 1.0f;
constexpr float kStepDelay = 0.75f;
// The hint line at the top of the screen, and the room a rising bonus star leaves below it.
constexpr int kHintX = 5, kHintY = 5, kHintWidth = 630, kHintHeight = 30, kBonusStarGap = 2;
// The tutorial's arrow beside the point it shows (its pictures are 40 x 34).
constexpr int kArrowWidth = 40, kArrowHeight = 34;

// The screen rectangle of a sprite's picture; empty without one.
Rect pictureOf(Sprite* pSprite) {
    ORV::SmartPtr<Image> pImage = pSprite != nullptr ? pSprite->getImage() : ORV::SmartPtr<Image>();
    if (!pImage) {
        return Rect();
    }
    const int nLeft = pSprite->getX() - pImage->getInsPointX(),
              nTop = pSprite->getY() - pImage->getInsPointY();
    return Rect(nLeft, nTop, nLeft + pImage->getWidth(), nTop + pImage->getHeight());
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The point beside the thing where the arrow covers the fewest of the other pictures and stays
// on the screen; the side facing the middle of the screen on a tie.
PlayMode::TutorialPoint pointBeside(const Rect& thing, const std::vector<Rect>& others, int nScreenWidth) {
    PlayMode::TutorialPoint aSides[2];
    int anCovered[2] = {0, 0};
    const int nY = (thing.top + thing.bottom) / 2;
    for (int nSide = 0; nSide < 2; ++nSide) {
        // Side 0: the arrow on the left, pointing right; side 1: on the right, pointing left.
        const int nTip = nSide == 0 ? thing.left - 2 : thing.right + 2;
        aSides[nSide] = PlayMode::TutorialPoint{nTip, nY, nSide == 0 ? "point_r" : "point_l"};
        const Rect arrow = nSide == 0
                               ? Rect(nTip - kArrowWidth, nY - kArrowHeight / 2, nTip, nY + kArrowHeight / 2)
                               : Rect(nTip, nY - kArrowHeight / 2, nTip + kArrowWidth, nY + kArrowHeight / 2);
        if (arrow.left < 0 || arrow.right > nScreenWidth) {
            anCovered[nSide] = 1000;
        }
        for (const Rect& other : others) {
            anCovered[nSide] += overlaps(arrow, other) && !overlaps(other, thing) ? 1 : 0;
        }
    }
    if (anCovered[0] != anCovered[1]) {
        return aSides[anCovered[0] < anCovered[1] ? 0 : 1];
    }
    return aSides[(thing.left + thing.right) / 2 < nScreenWidth / 2 ? 1 : 0];
}

// The dialog text and the hint line of each step (string-table keys; null for none).
struct TutorialStep {
    const char* pDialog;
    const char* pHint;
};
const TutorialStep kSteps[] = {
    {"TutTakeGlass", "TshTakeGlass"},   {"TutPutGlass", "TshPutGlass"},   {"TutFillGlass", "TshFillGlass"},
    {"TutWaitCust", "TshWaitCust"},     {"TutServeBeer", "TshServeBeer"}, {"TutWaitBeer", "TshWaitBeer"},
    {"TutCleanMug", "TshCleanMug"},     {"TutTakeCup", "TshTakeCup"},     {nullptr, "TshFillCup"},
    {"TutWaitCoffee", "TshWaitCoffee"}, {"TutCollect", "TshCollect"},     {"TutCashDesc", nullptr},
    {"TutBonusDesc", nullptr},          {"TutEndText", nullptr}};
constexpr int kStepCount = static_cast<int>(sizeof(kSteps) / sizeof(kSteps[0]));
static_assert(kStepCount == PlayMode::kTutStepCount, "one dialog and hint per tutorial step");

} // namespace

ORV::SmartPtr<Character> PlayMode::getTutorialCustomer() const {
    return m_pTutCustomer;
}

void PlayMode::findTutorialPoints() {
    const int nScreenWidth = getApp()->getScreenWidth();
    const int nMiddle = nScreenWidth / 2;
    // The pictures of the floor's things: the taps, machines and basins, the coasters with
    // their mugs.
    std::vector<Rect> aPictures;
    Rect aThings[kTutThingCount];
    bool abFound[kTutThingCount] = {};
    auto nearer = [&](int nThing, const Rect& rect, int nToX) {
        const int nX = (rect.left + rect.right) / 2;
        const int nOld = (aThings[nThing].left + aThings[nThing].right) / 2;
        if (!abFound[nThing] || std::abs(nX - nToX) < std::abs(nOld - nToX)) {
            aThings[nThing] = rect;
            abFound[nThing] = true;
        }
    };
    // The glasses and the cups nearest the middle, the first free coaster.
    for (auto* pNode = m_State.m_lGlassSpots.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        GlassSpot& coaster = *pNode->value;
        Rect rect = pictureOf(coaster.getCoaster().get());
        if (ORV::SmartPtr<Mug> pMug = coaster.getMug()) {
            Rect mug = pictureOf(pMug->getSprite().get());
            rect = Rect(std::min(rect.left, mug.left), std::min(rect.top, mug.top),
                        std::max(rect.right, mug.right), std::max(rect.bottom, mug.bottom));
            nearer(pMug->getType() == Mug::kBeer ? kTutGlasses : kTutCups, rect, nMiddle);
        } else if (!abFound[kTutFreeCoaster]) {
            aThings[kTutFreeCoaster] = rect;
            abFound[kTutFreeCoaster] = true;
        }
        aPictures.push_back(rect);
    }
    // The tap nearest the glasses, the washer nearest that tap, the coffee machine nearest the
    // cups.
    for (int nPass = 0; nPass < 2; ++nPass) {
        for (auto* pNode = m_lTargets.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
            ActionSpot* pSpot = dynamic_cast<ActionSpot*>(pNode->value.get());
            if (pSpot == nullptr || !pSpot->getAttachedSprite()) {
                continue;
            }
            const Rect rect = pictureOf(pSpot->getAttachedSprite().get());
            GlassFiller* pFiller = dynamic_cast<GlassFiller*>(pSpot);
            if (nPass == 0) {
                aPictures.push_back(rect);
                if (pFiller != nullptr) {
                    const int nNear = pFiller->getType() == Mug::kBeer ? kTutGlasses : kTutCups;
                    nearer(pFiller->getType() == Mug::kBeer ? kTutTap : kTutCoffeeMachine, rect,
                           (aThings[nNear].left + aThings[nNear].right) / 2);
                }
            } else if (pFiller == nullptr) {
                nearer(kTutWasher, rect, (aThings[kTutTap].left + aThings[kTutTap].right) / 2);
            }
        }
    }
    // The guest's head above its row, its mug on the counter and the money it leaves.
    if (kTutorialSpot < static_cast<int>(m_aSpotX.size())) {
        const int nX = m_aSpotX[kTutorialSpot], nRow = m_nCharPosY;
        aThings[kTutGuest] = Rect(nX - 24, nRow - 102, nX + 24, nRow - 54);
        aThings[kTutGuestMug] = Rect(nX - 11, nRow - 3, nX + 11, nRow + 25);
        aThings[kTutGuestMoney] = Rect(nX, nRow + 11, nX + 40, nRow + 39);
        abFound[kTutGuest] = abFound[kTutGuestMug] = abFound[kTutGuestMoney] = true;
    }
    for (int i = 0; i < kTutThingCount; ++i) {
        // A floor without the thing: the arrow points at the middle of the screen.
        const Rect thing = abFound[i] ? aThings[i] : Rect(nMiddle, 240, nMiddle, 240);
        m_aTutPoints[i] = pointBeside(thing, i >= kTutGuest ? std::vector<Rect>() : aPictures, nScreenWidth);
    }
}

int PlayMode::bonusCeiling() const {
    return m_State.m_nPlayMode == PlayState::kModeTutorial ? kHintY + kHintHeight + kBonusStarGap : 0;
}

void PlayMode::setupTutorial() {
    findTutorialPoints();
    m_fTutDelay = kFirstStepDelay;
    m_nTutStep = -1;
    m_bTutDialogOpen = false;
    ORV::SmartPtr<Image> pStrip = createImage(kHintWidth, kHintHeight, 1);
    pStrip->fill(Color(0, 0, 0, 128));
    m_pTutLabel = new Label("", kHintX, kHintY, 1100, kHintWidth, true);
    addSprite(m_pTutLabel);
    m_pTutLabel->setFont(getFont("Rovia::Tutorial"));
    m_pTutLabel->setBackgroundImage(pStrip);
    m_pTutLabel->setVisible(false);
}

void PlayMode::startTutorialStep(int nStep) {
    m_nTutStep = nStep;
    m_pTutLabel->setVisible(false);
    const char* pDialog = nStep >= kTutStepTakeGlass && nStep < kStepCount ? kSteps[nStep].pDialog : nullptr;
    if (pDialog != nullptr) {
        getApp()->startMode(new TutorialDialog(this, getString(pDialog), kTutorialDialogClosed, false));
        m_bTutDialogOpen = true;
    } else {
        // A step without a dialog goes on as if its dialog had closed.
        callback(kTutorialDialogClosed, 0);
    }
}

void PlayMode::onTutorialDialogClosed() {
    clearArrowKeys();
    const char* pHint =
        m_nTutStep >= kTutStepTakeGlass && m_nTutStep < kStepCount ? kSteps[m_nTutStep].pHint : nullptr;
    if (pHint != nullptr) {
        m_pTutLabel->setText(getString(pHint));
        m_pTutLabel->setVisible(true);
    }
    m_bTutDialogOpen = false;
    m_fTutDelay = kStepDelay;
}

void PlayMode::updateTutorial(float fDt) {
    if (m_bTutDialogOpen) {
        return;
    }
    if (m_nTutStep >= kTutStepEnd) {
        // The last step's dialog has been closed.
        exitPlay();
        return;
    }
    if (runTutorialStep()) {
        advanceTutorial(fDt);
    }
}

bool PlayMode::runTutorialStep() {
    // The mug in the hand of the player's last action (null when that hand is empty).
    ORV::SmartPtr<Mug> pHeld = m_State.m_pWaitress->getMug(m_nLastHand);
    switch (m_nTutStep) {
    case kTutStepNone:
        if (!m_pTutMarker) {
            m_pTutMarker = new AnimSprite(getApp()->getAnimation("tutorial_marker.anim"), 160, 240, 10000);
            addSprite(m_pTutMarker.get());
            addAnimatedSprite(m_pTutMarker);
            m_pTutMarker->setVisible(false);
        }
        return true;
    case kTutStepTakeGlass:
    case kTutStepPutGlass:
    case kTutStepFillGlass:
        return runTutorialBeerStep(pHeld);
    case kTutStepWaitCustomer:
    case kTutStepServeBeer:
    case kTutStepWaitBeer:
    case kTutStepWaitCoffee:
        return runTutorialGuestStep();
    case kTutStepCleanMug:
    case kTutStepTakeCup:
    case kTutStepFillCup:
        return runTutorialCoffeeStep(pHeld);
    case kTutStepCollect:
        return runTutorialCollectStep();
    default:
        // The steps that only explain: on once their dialog has closed.
        return true;
    }
}

bool PlayMode::runTutorialBeerStep(const ORV::SmartPtr<Mug>& pHeld) {
    const bool bHoldsBeer = pHeld && pHeld->getType() == Mug::kBeer;
    switch (m_nTutStep) {
    case kTutStepTakeGlass:
        if (!m_pTutMarker->isVisible()) {
            showTutorialMarker(kTutGlasses);
        }
        return bHoldsBeer;
    case kTutStepPutGlass:
        if (m_pTutMarker->getSequence() != m_aTutPoints[kTutFreeCoaster].pSequence ||
            m_pTutMarker->getX() != m_aTutPoints[kTutFreeCoaster].nX) {
            showTutorialMarker(kTutFreeCoaster);
        }
        return m_nLastActionKind == kActionServe;
    default:
        if (!pHeld) {
            // Back at the glasses: the marker points at them again.
            if (m_pTutMarker->getX() != m_aTutPoints[kTutGlasses].nX) {
                showTutorialMarker(kTutGlasses);
            }
            return false;
        }
        if (m_pTutMarker->getX() != m_aTutPoints[kTutTap].nX) {
            showTutorialMarker(kTutTap);
        }
        return !pHeld->isEmpty() && bHoldsBeer;
    }
}

bool PlayMode::runTutorialGuestStep() {
    Waitress* pRovia = m_State.m_pWaitress.get();
    switch (m_nTutStep) {
    case kTutStepWaitCustomer:
        m_pTutMarker->setVisible(false);
        if (!m_pTutCustomer) {
            int nType = m_pSpawner->findTypeIndex("preso");
            ORV_ASSERT(nType >= 0);
            m_pTutCustomer = m_pSpawner->spawn(nType, kTutorialSpot);
            return false;
        }
        return m_pTutCustomer->getState() != kCharEntering;
    case kTutStepServeBeer:
        if (!m_pTutMarker->isVisible()) {
            showTutorialMarker(kTutGuest);
        }
        if (!isTutorialGuestHolding(Mug::kBeer)) {
            return false;
        }
        watchTutorialGuest();
        return true;
    default:
        // The customer drinks while she watches.
        m_pTutMarker->setVisible(false);
        if (!pRovia->isWalking()) {
            pRovia->standFacing(kEast);
        }
        return m_pTutCustomer && m_pTutCustomer->getState() != kCharDrinking &&
               m_pTutCustomer->getState() != kCharHolding;
    }
}

bool PlayMode::runTutorialCoffeeStep(const ORV::SmartPtr<Mug>& pHeld) {
    const bool bHoldsCoffee = pHeld && pHeld->getType() == Mug::kCoffee;
    switch (m_nTutStep) {
    case kTutStepCleanMug:
        if (!m_pTutMarker->isVisible()) {
            showTutorialMarker(kTutGuestMug);
        } else if (m_nLastActionKind == kActionTake && m_pTutMarker->getX() != m_aTutPoints[kTutWasher].nX) {
            showTutorialMarker(kTutWasher);
        }
        if (m_nLastActionKind != kActionWash) {
            return false;
        }
        // Now it wants a coffee.
        if (m_pTutCustomer) {
            m_pTutCustomer->setDrunk(true);
        }
        m_pTutMarker->setVisible(false);
        return true;
    case kTutStepTakeCup:
        if (!m_pTutMarker->isVisible()) {
            showTutorialMarker(kTutCups);
        }
        if (!bHoldsCoffee) {
            return false;
        }
        m_pTutMarker->setVisible(false);
        return true;
    default:
        if (!m_pTutMarker->isVisible()) {
            showTutorialMarker(kTutCoffeeMachine);
        } else if (bHoldsCoffee && pHeld->isFull() && m_pTutMarker->getY() != m_aTutPoints[kTutGuest].nY) {
            showTutorialMarker(kTutGuest);
        }
        if (!isTutorialGuestHolding(Mug::kCoffee)) {
            return false;
        }
        watchTutorialGuest();
        return true;
    }
}

bool PlayMode::runTutorialCollectStep() {
    // The customer goes home, even from a drink, and leaves its money on the spot.
    if (m_pTutCustomer) {
        if (m_pTutCustomer->getState() == kCharGone) {
            m_pTutCustomer = nullptr;
        } else if (m_pTutCustomer->getState() != kCharLeaving && m_pTutCustomer->getState() != kCharExiting) {
            m_pTutCustomer->setState(kCharLeaving);
        }
    }
    if (!m_pTutMarker->isVisible()) {
        showTutorialMarker(kTutGuestMoney);
    }
    if (m_State.m_nSales <= 2 * m_State.m_nDrinkPrice) {
        return false;
    }
    m_pTutMarker->setVisible(false);
    return true;
}

void PlayMode::advanceTutorial(float fDt) {
    if (m_fTutDelay > 0.0f) {
        m_fTutDelay -= fDt;
    }
    if (m_fTutDelay <= 0.0f) {
        startTutorialStep(m_nTutStep + 1);
    }
}

void PlayMode::showTutorialMarker(int nThing) {
    const TutorialPoint& point = m_aTutPoints[nThing];
    m_pTutMarker->play(point.pSequence, 0.0f, -1);
    m_pTutMarker->setPosition(point.nX, point.nY);
    m_pTutMarker->setVisible(true);
}

bool PlayMode::isTutorialGuestHolding(int nType) const {
    return m_pTutCustomer && m_pTutCustomer->hasMug() && m_pTutCustomer->getMug()->getType() == nType &&
           m_pTutCustomer->getState() == kCharHolding;
}

void PlayMode::watchTutorialGuest() {
    Waitress* pRovia = m_State.m_pWaitress.get();
    if (pRovia->getX() > 230) {
        if (!m_bPathWalking) {
            startWalk(220, pRovia->getY());
        }
    } else if (!pRovia->isWalking()) {
        pRovia->standFacing(kEast);
    }
}
