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

#include <cstring>

namespace {

// The pause before the first step, and after each step's dialog.
constexpr float kFirstStepDelay = 1.0f;
constexpr float kStepDelay = 0.75f;
// The hint line at the top of the screen, and the room a rising bonus star leaves below it.
constexpr int kHintX = 5, kHintY = 5, kHintWidth = 630, kHintHeight = 30, kBonusStarGap = 2;
// Where the arrow shows each thing (in TutorialThing order).
const PlayMode::TutorialPoint kTutorialPoints[] = {
    {70, 295, "point_r"},  // the beer glasses, from the left
    {65, 305, "point_r"},  // the free coaster beside them
    {320, 175, "point_l"}, // the tap on the counter, from the right
    {50, 240, "point_r"},  // the washer, from the left
    {590, 260, "point_l"}, // the coffee cups, from the right
    {600, 180, "point_l"}, // the coffee machine on the counter, from the right
    {340, 80, "point_l"},  // the guest's head, from the right
    {300, 80, "point_r"},  // the guest's head, from the left
    {320, 120, "point_l"}, // the guest's mug
    {300, 140, "point_r"}, // the money the guest leaves
};
static_assert(sizeof(kTutorialPoints) / sizeof(kTutorialPoints[0]) == PlayMode::kTutThingCount,
              "one point per thing the tutorial shows");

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

const PlayMode::TutorialPoint& PlayMode::getTutorialPoint(int nThing) {
    ORV_ASSERT(nThing >= 0 && nThing < kTutThingCount);
    return kTutorialPoints[nThing];
}

int PlayMode::bonusCeiling() const {
    return m_State.m_nPlayMode == PlayState::kModeTutorial ? kHintY + kHintHeight + kBonusStarGap : 0;
}

void PlayMode::setupTutorial() {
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
        showTutorialMarker(kTutGlasses);
        return bHoldsBeer;
    case kTutStepPutGlass:
        showTutorialMarker(kTutFreeCoaster);
        return m_nLastActionKind == kActionServe;
    default:
        // Without the glass in hand the marker shows the glasses again; with it, the tap.
        showTutorialMarker(pHeld ? kTutTap : kTutGlasses);
        return bHoldsBeer && !pHeld->isEmpty();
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
        showTutorialMarker(kTutGuestFromRight);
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
        // The empty mug on the counter; once it is taken, the washer.
        showTutorialMarker(
            m_nLastActionKind == kActionTake || m_nLastActionKind == kActionWash ? kTutWasher : kTutGuestMug);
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
        if (!bHoldsCoffee) {
            showTutorialMarker(kTutCups);
            return false;
        }
        m_pTutMarker->setVisible(false);
        return true;
    default:
        // The coffee machine; with a full cup in hand, the guest.
        showTutorialMarker(bHoldsCoffee && pHeld->isFull() ? kTutGuestFromLeft : kTutCoffeeMachine);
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
    showTutorialMarker(kTutGuestMoney);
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
    const TutorialPoint& point = getTutorialPoint(nThing);
    if (std::strcmp(m_pTutMarker->getSequence().c_str(), point.pSequence) != 0 ||
        !m_pTutMarker->isVisible()) {
        m_pTutMarker->play(point.pSequence, 0.0f, -1);
    }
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
