// The tutorial day of the play screen: a step machine that walks the player through one
// customer's visit on the disco floor. Each step opens a dialog with its explanation, then shows
// its hint line and a pointing marker, watches the play for the step's goal and moves on after
// a short pause.
#include "qox/sim/playmode.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/font.h"
#include "fenlow/graphics/image.h"
#include "orv2/error.h"
#include "qox/screens/tutdlg.h"
#include "qox/sim/character.h"
#include "qox/sim/mug.h"
#include "qox/sim/waitress.h"

namespace {

// The callback id of a closed step dialog.
constexpr int kTutorialDialogClosed = 3;
// The pause before the first step, and after each step's dialog.
constexpr float kFirstStepDelay = 1.0f;
constexpr float kStepDelay = 0.75f;
// Headings.
constexpr int kEast = 1;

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

} // namespace

ORV::SmartPtr<Character> PlayMode::getTutorialCustomer() const {
    return m_pTutCustomer;
}

void PlayMode::setupTutorial() {
    m_fTutDelay = kFirstStepDelay;
    m_nTutStep = -1;
    m_bTutDialogOpen = false;
    ORV::SmartPtr<Image> pStrip = createImage(630, 30, 1);
    pStrip->fill(Color(0, 0, 0, 128));
    m_pTutLabel = new Label("", 5, 5, 1100, 630, true);
    addSprite(m_pTutLabel);
    m_pTutLabel->setFont(getFont("Rovia::Tutorial"));
    m_pTutLabel->setBackgroundImage(pStrip);
    m_pTutLabel->setVisible(false);
}

void PlayMode::startTutorialStep(int nStep) {
    m_nTutStep = nStep;
    m_pTutLabel->setVisible(false);
    const char* pDialog = nStep >= 0 && nStep < kStepCount ? kSteps[nStep].pDialog : nullptr;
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
    const char* pHint = m_nTutStep >= 0 && m_nTutStep < kStepCount ? kSteps[m_nTutStep].pHint : nullptr;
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
    Waitress* pRovia = m_State.m_pWaitress.get();
    // The next step, once the pause after the step's dialog has passed.
    auto advance = [&]() {
        if (m_fTutDelay > 0.0f) {
            m_fTutDelay -= fDt;
        }
        if (m_fTutDelay <= 0.0f) {
            startTutorialStep(m_nTutStep + 1);
        }
    };
    auto showMarker = [&](int nX, int nY, const char* pSequence) {
        m_pTutMarker->play(pSequence, 0.0f, -1);
        m_pTutMarker->setPosition(nX, nY);
        m_pTutMarker->setVisible(true);
    };
    auto markerHidden = [&]() { return !m_pTutMarker->isVisible(); };
    auto markerShows = [&](const char* pSequence) { return m_pTutMarker->getSequence() == pSequence; };
    // The mug in the hand of the player's last action (null when that hand is empty).
    ORV::SmartPtr<Mug> pMug = pRovia->getMug(m_nLastHand);
    auto holds = [&](int nType) { return pMug && pMug->getType() == nType; };
    ORV::SmartPtr<Character> pGuest = m_pTutCustomer;
    auto guestAbout = [&](int nType) {
        return pGuest && pGuest->hasMug() && pGuest->getMug()->getType() == nType &&
               pGuest->getState() == kCharHolding;
    };
    // She steps aside to the left of the customer and turns to watch.
    auto watchGuest = [&]() {
        if (pRovia->getX() > 230) {
            if (!m_bPathWalking) {
                startWalk(220, pRovia->getY());
            }
        } else if (!pRovia->isWalking()) {
            pRovia->standFacing(kEast);
        }
    };
    switch (m_nTutStep) {
    case -1:
        if (!m_pTutMarker) {
            m_pTutMarker = new AnimSprite(getApp()->getAnimation("tutorial_marker.anim"), 160, 240, 10000);
            addSprite(m_pTutMarker.get());
            addAnimatedSprite(m_pTutMarker);
            m_pTutMarker->setVisible(false);
        }
        advance();
        break;
    case 0:
        if (markerHidden()) {
            showMarker(70, 295, "point_r");
        }
        if (holds(Mug::kBeer)) {
            advance();
        }
        break;
    case 1:
        m_pTutMarker->setPosition(65, 305);
        if (m_nLastActionKind == kActionServe) {
            advance();
        }
        break;
    case 2:
        if (!pMug) {
            // Back at the glasses: the marker points at them again.
            if (!markerShows("point_r")) {
                m_pTutMarker->play("point_r", 0.0f, -1);
            }
            m_pTutMarker->setPosition(70, 295);
            break;
        }
        if (!markerShows("point_l")) {
            showMarker(320, 175, "point_l");
        }
        if (!pMug->isEmpty() && holds(Mug::kBeer)) {
            advance();
        }
        break;
    case 3:
        m_pTutMarker->setVisible(false);
        if (!m_pTutCustomer) {
            int nType = m_pSpawner->findTypeIndex("preso");
            ORV_ASSERT(nType >= 0);
            m_pTutCustomer = m_pSpawner->spawn(nType, 3);
        } else if (m_pTutCustomer->getState() != kCharEntering) {
            advance();
        }
        break;
    case 4:
        if (markerHidden()) {
            showMarker(340, 80, "point_l");
        }
        if (guestAbout(Mug::kBeer)) {
            watchGuest();
            advance();
        }
        break;
    case 5:
    case 9:
        m_pTutMarker->setVisible(false);
        if (!pRovia->isWalking()) {
            pRovia->standFacing(kEast);
        }
        if (pGuest && pGuest->getState() != kCharDrinking && pGuest->getState() != kCharHolding) {
            advance();
        }
        break;
    case 6:
        if (markerHidden()) {
            showMarker(320, 120, "point_l");
        } else if (m_nLastActionKind == kActionTake && !markerShows("point_r")) {
            showMarker(50, 240, "point_r");
        }
        if (m_nLastActionKind == kActionWash) {
            // Now it wants a coffee.
            if (pGuest) {
                pGuest->setDrunk(true);
            }
            m_pTutMarker->setVisible(false);
            advance();
        }
        break;
    case 7:
        if (markerHidden()) {
            showMarker(590, 260, "point_l");
        }
        if (holds(Mug::kCoffee)) {
            m_pTutMarker->setVisible(false);
            advance();
        }
        break;
    case 8:
        if (markerHidden()) {
            m_pTutMarker->setPosition(600, 180);
            m_pTutMarker->setVisible(true);
        } else if (holds(Mug::kCoffee) && pMug->isFull() && !markerShows("point_r")) {
            showMarker(300, 80, "point_r");
        }
        if (guestAbout(Mug::kCoffee)) {
            watchGuest();
            advance();
        }
        break;
    case 10:
        // The customer goes home, even from a drink, and leaves its money on the spot.
        if (m_pTutCustomer) {
            if (m_pTutCustomer->getState() == kCharGone) {
                m_pTutCustomer = nullptr;
            } else if (m_pTutCustomer->getState() != kCharLeaving &&
                       m_pTutCustomer->getState() != kCharExiting) {
                m_pTutCustomer->setState(kCharLeaving);
            }
        }
        if (markerHidden()) {
            m_pTutMarker->setPosition(300, 140);
            m_pTutMarker->setVisible(true);
        }
        if (m_State.m_nSales > 2 * m_State.m_nDrinkPrice) {
            m_pTutMarker->setVisible(false);
            advance();
        }
        break;
    case 11:
    case 12:
        advance();
        break;
    default:
        // The last step's dialog has been closed.
        exitPlay();
        break;
    }
}
