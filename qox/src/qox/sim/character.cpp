/*
 * Runs one bar customer as a state machine: entering, waiting, calling, holding a mug, drinking
 * and leaving. The play screen's update drives it; a state ends when its timer has run out and the
 * arm animation has stopped, and then either a queued state or the default successor chosen by
 * advance follows. Giving or taking a mug can change the state from outside or queue the next one.
 * Drinks, calls, bill and drunkenness gathered on the way decide whether the customer orders
 * again, leaves or stops paying.
 */
#include "qox/sim/character.h"

#include "fenlow/animation/animation.h"
#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/image.h"
#include "orv2/error.h"
#include "qox/app/helpers.h"
#include "qox/sim/mug.h"
#include "qox/sim/playmode.h"

#include <algorithm>

namespace {
// The animation word of each state ("" for the states without an animation).
const char* const kStateWords[10] = {"entering", "stand", "call", "stand",   "stand",
                                     "drink",    "drunk", "",     "exiting", ""};
// Patience by difficulty (the spawner's interval table).
const float kPatienceBase[4] = {5.0f, 2.5f, 1.2f, 0.6f};
} // namespace

Character::Character(PlayMode* pMode, const char* pName, int nSpot, int nX, int nY, int nZ)
    : m_sName(pName), m_nSpot(nSpot), m_pPlayMode(pMode) {
    ORV_TRACE("Character::Character");
    GameApp* pApp = pMode->getApp();
    ORV::SmartPtr<Animation> pAnim = pApp->getAnimation(ORV::String::format("ch_%s.anim", pName).c_str());
    m_pBody = new AnimSprite(pAnim, nX, nY, nZ);
    // The arm lies two levels above the body, which leaves a level between them for the mug while
    // drinking; otherwise the mug lies in front of the arm at body z + 3.
    m_pArm = new AnimSprite(pAnim, nX, nY, nZ + 2);
    m_pBalloon = new AnimSprite(pApp->getAnimation("globos.anim"), nX, 2, 1000);
    m_pDrunkSign = new AnimSprite(pApp->getAnimation("drunk.anim"), nX, 50, nZ + 4);
    m_pBalloon->setVisible(false);
    m_pBalloon->stop();
    m_pDrunkSign->setVisible(false);
    pMode->addSprite(m_pBody.get());
    pMode->addSprite(m_pArm.get());
    pMode->addSprite(m_pBalloon.get());
    pMode->addSprite(m_pDrunkSign.get());
    ORV::Random& random = gameRandom();
    m_nDrunkLimit = random.nextInt(3, 8);
    m_nMaxDrinks = random.nextInt(2, 8);
    if (pMode->getMode() == PlayState::kModeTutorial) {
        // Puts the limit out of practical reach, so a tutorial customer does not get drunk.
        m_nDrunkLimit = 10000;
    }
    // Comes last because it plays sequences on the body and arm and draws the first timer.
    setState(kCharEntering);
}

Character::~Character() {
    m_pPlayMode->removeSprite(m_pBody.get());
    m_pPlayMode->removeSprite(m_pArm.get());
    m_pPlayMode->removeSprite(m_pBalloon.get());
    m_pPlayMode->removeSprite(m_pDrunkSign.get());
}

// Returns a random wait whose range is scaled by a patience factor that shrinks each day, down to
// 0.9. With base 5.0 on day 10 the factor is 4.5, so waiting lasts 13.5 to 45; base 1.2 reaches
// the floor on day 6. States outside the switch get 0 and are paced by their animation alone.
float Character::drawTimer(int nState) {
    PlayState* pState = m_pPlayMode->getPlayState();
    if (m_pPlayMode->getMode() == PlayState::kModeTutorial &&
        (nState == kCharWaiting || nState == kCharHolding)) {
        return 1.5f;
    }
    float fLo, fHi;
    switch (nState) {
    case kCharWaiting:
        fLo = 3.0f, fHi = 10.0f;
        break;
    case kCharWaitingAfterCall:
        fLo = 2.0f, fHi = 5.0f;
        break;
    case kCharHolding:
        fLo = 1.0f, fHi = 3.0f;
        break;
    default:
        return 0.0f;
    }
    int nDifficulty = std::min(PlayState::kDifficultyImpossible,
                               std::max(PlayState::kDifficultyEasy, pState->m_nDifficulty));
    float f = std::max(0.9f, kPatienceBase[nDifficulty] - 0.05f * static_cast<float>(pState->m_nDayCount));
    float fTime = static_cast<float>(gameRandom().nextFloat(fLo * f, fHi * f));
    if (pState->m_nActivePowerup == PlayState::kPowerupHappyHour) {
        fTime *= 1.5f;
    }
    return fTime;
}

void Character::setState(int nState) {
    const char* pWord = kStateWords[nState];
    // A state with an empty word leaves the previous sequences as they are.
    if (pWord[0] != '\0') {
        m_pBody->play(ORV::String::format("body_%s", pWord).c_str(), 0.0f, -1);
        m_pArm->play(ORV::String::format("arm_%s", pWord).c_str(), 0.0f, -1);
    }
    m_eState = nState;
    if (nState == kCharCalling) {
        // The balloon frame follows the number of unanswered calls and stays on the last frame if
        // there are more calls than pictures.
        m_pBalloon->setFrame(std::min(m_nCalls, m_pBalloon->getFrameCount() - 1), -1.0f);
        m_pBalloon->setVisible(true);
    } else if (nState == kCharHolding) {
        if (!m_pMug || m_pMug->isEmpty()) {
            ORV_THROW(ORV::AssertFailException, "Assertion failed : !m_pMug->isEmpty()");
        }
    } else if (nState == kCharDrinking) {
        ORV_ASSERT(m_pMug);
        m_pMug->startDrinking();
    }
    m_fTimer = drawTimer(nState);
}

void Character::update(float fDt) {
    int nArmFrame = m_pArm->getFrame();
    ORV::String sArmSeq = m_pArm->getSequence();
    m_pBody->update(fDt);
    m_pArm->update(fDt);
    m_pDrunkSign->update(fDt);
    // Comparing the arm before and after the update makes a sip happen once per animation frame,
    // not once per update while that frame is showing.
    bool bArmChanged = m_pArm->getFrame() != nArmFrame || m_pArm->getSequence() != sArmSeq;
    m_fTimer -= fDt;
    // Nothing below runs until the timer is negative. Drinking draws 0, so its sips start with the
    // first update that has a positive time step.
    if (m_fTimer >= 0.0f) {
        return;
    }
    if (m_eState == kCharDrinking && bArmChanged && m_pMug) {
        // A sip at each frame marked "dodrink"; an empty mug has nothing left to sip.
        if (m_pArm->hasFrameProp("dodrink") && !m_pMug->isEmpty()) {
            m_pMug->drinkSip();
            m_pPlayMode->playSound(kSoundSip, m_pMug->getSprite()->getX());
        }
        m_pMug->setDrinkFrame(ORV::toInt(m_pArm->getFrameProp("mug").c_str()));
        positionMug();
    }
    if (m_pArm->isPlaying()) {
        return;
    }
    m_fTimer = 0.0f;
    if (m_eState == kCharCalling) {
        m_pBalloon->setVisible(false);
    }
    // A queued state takes precedence over the default successor; only one is taken per update.
    if (m_lQueue.isEmpty()) {
        advance();
        return;
    }
    int nNext = m_lQueue.get(0);
    ORV::setTraceArg(ORV::String::format("Q : %d, %d [%d]", m_eState, nNext, m_lQueue.getLength()).c_str());
    m_lQueue.removeAt(0);
    // The mug may have been taken since the state was queued. The entry is dropped and the state
    // stays, so with the queue empty the next update goes on through advance.
    if ((nNext == kCharHolding || nNext == kCharDrinking) && !m_pMug) {
        return;
    }
    setState(nNext);
}

void Character::advance() {
    // Held while the play screen is told: it may drop its last reference.
    ORV::SmartPtr<Character> pSelf(this);
    switch (m_eState) {
    case kCharEntering:
    case kCharWaiting:
        m_nCalls = 0;
        // A full mug handed over during the entrance or the wait is picked up here without calling
        // first.
        setState(m_pMug && m_pMug->isFull() ? kCharHolding : kCharCalling);
        break;
    case kCharCalling:
        setState(kCharWaitingAfterCall);
        break;
    case kCharWaitingAfterCall:
        ++m_nCalls;
        // The count starts at 0 and rises after each call, so the customer calls three times and
        // then leaves without paying; in the tutorial the wait just repeats.
        if (m_nCalls < 3) {
            setState(kCharCalling);
        } else if (m_pPlayMode->getMode() == PlayState::kModeTutorial) {
            setState(kCharWaitingAfterCall);
        } else {
            m_bPays = false;
            setState(kCharLeaving);
        }
        break;
    case kCharHolding:
        setState(kCharDrinking);
        break;
    case kCharDrinking: {
        m_pMug->stopDrinking();
        m_pPlayMode->playSound(kSoundSetGlass, m_pMug->getSprite()->getX());
        // A mug with something left sends the customer back to holding, so one serving can take
        // several rounds of drinking.
        if (!m_pMug->isEmpty()) {
            setState(kCharHolding);
            break;
        }
        // The drink is finished, so taking the empty mug must no longer refund its price.
        m_bServeCredited = false;
        m_pPlayMode->onMugEmptied(pSelf);
        if (m_pMug->getType() == Mug::kBeer) {
            ++m_nDrinks;
            ++m_nBeersSinceSober;
        } else {
            setDrunk(false);
        }
        if (m_pMug->isSobering()) {
            m_pMug->setSobering(false);
            setDrunk(false);
        }
        // Having had enough is tested before drunkenness, so it wins when both limits are met.
        // With a drunk limit of 3 and a higher maximum, the third beer shows the drunk sign and a
        // fourth ends in the drunk state without payment, unless something sobering comes between.
        if (m_nDrinks >= m_nMaxDrinks) {
            setState(kCharLeaving);
        } else if (m_nBeersSinceSober >= m_nDrunkLimit) {
            if (m_bDrunk) {
                m_bPays = false;
                setState(kCharDrunk);
            } else {
                setDrunk(true);
                setState(kCharWaiting);
            }
        } else {
            setState(kCharWaiting);
        }
        break;
    }
    case kCharDrunk:
    case kCharExiting:
        m_pPlayMode->removeCharacter(pSelf);
        m_eState = kCharGone;
        break;
    case kCharLeaving:
        setState(kCharExiting);
        break;
    default:
        break;
    }
    // The new state may have changed the arm frame and the mug's depth, so the mug is placed
    // again.
    positionMug();
}

void Character::positionMug() {
    if (!m_pMug) {
        return;
    }
    ORV::SmartPtr<Image> pArmImage = m_pArm->getImage();
    int nInsX = pArmImage ? pArmImage->getInsPointX() : 0, nInsY = pArmImage ? pArmImage->getInsPointY() : 0;
    int nMugX = ORV::toInt(m_pArm->getFrameProp("mugx").c_str());
    int nMugY = ORV::toInt(m_pArm->getFrameProp("mugy").c_str());
    ORV::SmartPtr<AnimSprite> pSprite = m_pMug->getSprite();
    // The frame's mug point is measured in the arm picture, whose insertion point sits at the
    // sprite position: mugx 30, body x 200 and insertion x 10 give 220.
    pSprite->setPosition(nMugX + m_pBody->getX() - nInsX, nMugY + m_pBody->getY() - nInsY);
    pSprite->setZ(m_pBody->getZ() + (m_eState == kCharDrinking ? 1 : 3));
    pSprite->setVisible(true);
}

void Character::getMugPlacement(int& nX, int& nY, int& nZ) {
    ORV::SmartPtr<Animation> pAnim = m_pArm->getAnimation();
    ORV::SmartPtr<Image> pArmImage = m_pArm->getImage();
    int nInsX = pArmImage ? pArmImage->getInsPointX() : 0, nInsY = pArmImage ? pArmImage->getInsPointY() : 0;
    // Reads the animation's own property, not the current frame's as positionMug does.
    nX = ORV::toInt(pAnim->getProp("mugx").c_str()) + m_pArm->getX() - nInsX;
    nY = ORV::toInt(pAnim->getProp("mugy").c_str()) + m_pArm->getY() - nInsY;
    nZ = m_pBody->getZ() + 3;
}

// Accepts any mug physically, then decides whether it counts as a serving. The customer must not
// have one already. A refused mug stays with the customer but earns nothing.
void Character::giveMug(ORV::SmartPtr<Mug> pMug) {
    ORV_ASSERT(!hasMug());
    m_pMug = pMug;
    ORV_ASSERT(hasMug());
    positionMug();
    m_pMug->stopDrinking();
    if (m_eState == kCharDrunk || m_eState == kCharExiting) {
        return;
    }
    m_lQueue.clear();
    PlayState* pState = m_pPlayMode->getPlayState();
    bool bBeer = pMug->getType() == Mug::kBeer;
    bool bAccepted;
    if (m_pPlayMode->getMode() == PlayState::kModeTutorial) {
        // The tutorial accepts a full beer first, and a full mug of the other kind only after
        // exactly one beer has been drunk.
        bAccepted = pMug->isFull() && ((bBeer && m_nDrinks == 0) || (!bBeer && m_nDrinks == 1));
    } else {
        bAccepted = pMug->isFull() && (bBeer || m_bDrunk);
    }
    if (!bAccepted) {
        // A wrong drink counts as one more call, except on easy.
        if (pState->m_nDifficulty > PlayState::kDifficultyEasy &&
            (m_eState == kCharWaiting || m_eState == kCharWaitingAfterCall)) {
            // Entering the after-call state first makes advance raise the call count, so a wrong
            // drink after two calls makes the customer leave outside the tutorial.
            setState(kCharWaitingAfterCall);
            advance();
        }
        return;
    }
    if (m_eState == kCharWaiting || m_eState == kCharWaitingAfterCall) {
        setState(kCharHolding);
    } else if (m_eState == kCharCalling) {
        // A call in progress plays to its end before the mug is held. An entering customer needs
        // no entry, because advance looks for a full mug.
        m_lQueue.append(kCharHolding);
    }
    // Two stars without a completed call, one after the first, none later. At 5 per star, a prompt
    // serving in happy hour adds 20 to the bill.
    int nStars = std::max(0, 2 - m_nCalls);
    m_nBill +=
        pState->m_nTipPerStar * nStars * (pState->m_nActivePowerup == PlayState::kPowerupHappyHour ? 2 : 1);
    pMug->setStandFrame(1);
    pMug->setDrinkFrame(0);
    bool bClean = pMug->isClean();
    if (bClean) {
        m_nBill += pState->m_nCleanGlassBonus;
    }
    int nNow = m_pPlayMode->getApp()->getTicks();
    m_bServeCredited = false;
    // The price is booked at most once per 5000 ticks, so taking a mug and handing it straight
    // back does not sell the drink twice. The flag lets the first serving through whatever the
    // tick count is.
    if (!m_bEverCredited || nNow - m_nLastCredit > 5000) {
        m_pPlayMode->addMoney(m_nSpot, 0, pState->m_nDrinkPrice);
        m_pPlayMode->showServeBonus(m_nSpot, nStars, bClean);
        m_nLastCredit = nNow;
        m_bEverCredited = true;
        m_bServeCredited = true;
    }
    m_nCalls = 0;
}

// Taking a mug being held offends the customer, who leaves without paying, except during happy
// hour, when waiting resumes. In other states only the mug changes hands.
ORV::SmartPtr<Mug> Character::takeMug() {
    ORV_ASSERT(m_pMug);
    if (m_eState == kCharHolding) {
        PlayState* pState = m_pPlayMode->getPlayState();
        if (pState->m_nActivePowerup == PlayState::kPowerupHappyHour) {
            setState(kCharWaiting);
        } else {
            m_bPays = false;
            // Only money that was taken for this drink is given back.
            if (m_bServeCredited) {
                m_pPlayMode->addMoney(m_nSpot, 0, -pState->m_nDrinkPrice);
            }
            setState(kCharLeaving);
        }
    }
    m_bServeCredited = false;
    ORV::SmartPtr<Mug> pMug = m_pMug;
    m_pMug = nullptr;
    return pMug;
}

bool Character::canGiveMug() const {
    if (!m_pMug || isDrinking()) {
        return false;
    }
    if (m_pPlayMode->getMode() == PlayState::kModeTutorial) {
        // The tutorial gives up a mug only when it is empty or when the customer is waiting after
        // a call.
        return m_pMug->isEmpty() || m_eState == kCharWaitingAfterCall;
    }
    return true;
}

void Character::setDrunk(bool bOn) {
    m_bDrunk = bOn;
    m_pDrunkSign->setVisible(bOn);
    // Only sobering resets the count. Turning drunk keeps it at the limit, so the next beer passes
    // the test in advance again.
    if (!bOn) {
        m_nBeersSinceSober = 0;
    }
}

void Character::wrapUp() {
    if (!m_pMug && (m_eState == kCharWaiting || m_eState == kCharHolding || m_eState == kCharDrinking)) {
        setState(kCharLeaving);
    } else {
        // Lowering the maximum to the drinks already had makes the customer leave as soon as the
        // next mug is emptied.
        m_nMaxDrinks = m_nDrinks;
    }
}
