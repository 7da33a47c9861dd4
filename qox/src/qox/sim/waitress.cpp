/*
 * Drives a figure made of a body sprite and two arm sprites through standing, idling, walking and
 * acting. walk and useTarget start a step or an action, update advances the sprites and carries it
 * on, and standFacing brings her back to rest. An action reaches its target late, at the arm frame
 * marked doaction; setState calls finishAction first, so leaving the action state early completes
 * the action instead of losing it. Held mugs take their place and depth from the arm sprites, so
 * they are updated after the arms.
 */
#include "qox/sim/waitress.h"

#include "fenlow/animation/animation.h"
#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/image.h"
#include "orv2/error.h"
#include "qox/sim/actionspot.h"
#include "qox/sim/mug.h"
#include "qox/sim/playmode.h"

#include <cstdlib>

namespace {
const char* const kHeadingLetters[4] = {"n", "e", "s", "w"};
const char* const kHandNames[kHandCount] = {"left", "right"};
const char* const kActionWords[4] = {"serve", "fill", "take", "wash"};
const float kSpeed[4] = {168.0f, 228.0f, 168.0f, 228.0f};
const int kDirX[4] = {0, 1, 0, -1};
const int kDirY[4] = {-1, 0, 1, 0};
const int kHandX[4] = {0, 45, 0, -45};
const int kHandY[4] = {-100, -104, -100, -104};
// Offsets from the body's z by hand and heading: the far arm, left when facing east and right when
// facing west, lies behind the body. kMugZ is added to the arm's z, so facing north a mug ends at
// 2 - 4 = -2, behind the body.
const int kArmZ[2][4] = {{2, -1, 2, 2}, {2, 2, 2, -1}};
const int kMugZ[4] = {-4, -1, 1, -1};
} // namespace

Waitress::Waitress(PlayMode* pMode, const char* pAnimName, int nX, int nY)
    : m_pPlayMode(pMode), m_fX(static_cast<float>(nX)), m_fY(static_cast<float>(nY)) {
    ORV_TRACE("Waitress::Waitress");
    ORV::SmartPtr<Animation> pAnim =
        pMode->getApp()->getAnimation(ORV::String::format("%s.anim", pAnimName).c_str());
    m_pBody = new AnimSprite(pAnim, nX, nY, 100);
    for (int i = H_LEFT; i < kHandCount; ++i) {
        m_pArmSprites[i] = new AnimSprite(pAnim, nX, nY, 101);
    }
    pMode->addSprite(m_pBody.get());
    pMode->addSprite(m_pArmSprites[0].get());
    pMode->addSprite(m_pArmSprites[1].get());
    standFacing(kSouth);
}

Waitress::~Waitress() {}

void Waitress::getPosition(int& nX, int& nY) const {
    nX = getX();
    nY = getY();
}

void Waitress::getPosition(float& fX, float& fY) const {
    fX = m_fX;
    fY = m_fY;
}

void Waitress::getHandPosition(int& nX, int& nY, int nHand) const {
    nX = getX() + kHandX[m_nHeading];
    nY = getY() + kHandY[m_nHeading];
}

// The arm sequence is not changed here. The mug is placed by the arm frame showing now, which must
// therefore have a non-zero mugy. A null mug leaves the hand empty.
void Waitress::putMug(int nHand, ORV::SmartPtr<Mug> pMug) {
    ORV_ASSERT(isHandEmpty(nHand));
    m_pMugs[nHand] = pMug;
    if (pMug && m_pPlayMode->getPlayState()->m_nActivePowerup == PlayState::kPowerupSoapHands) {
        pMug->setClean();
    }
    updateMugPositions();
}

ORV::SmartPtr<Mug> Waitress::takeMug(int nHand) {
    ORV::SmartPtr<Mug> pMug = m_pMugs[nHand];
    m_pMugs[nHand] = nullptr;
    updateMugPositions();
    return pMug;
}

void Waitress::setState(int nState) {
    if (nState == m_eState) {
        return;
    }
    // Must run before the state is overwritten, as finishAction acts only in kAction. When it
    // completes something it sets kStand itself, so m_ePrevState then becomes kStand.
    finishAction();
    m_ePrevState = m_eState;
    if (nState != kIdle) {
        m_fIdleTime = 3.0f;
    }
    m_eState = nState;
    if (nState == kStand) {
        setStandArms();
        updateMugPositions();
    }
}

void Waitress::setStandArms() {
    for (int i = H_LEFT; i < kHandCount; ++i) {
        m_pArmSprites[i]->play(
            ORV::String::format("stand_%s_arm_%s_%s", kHeadingLetters[m_nHeading], load(i), kHandNames[i])
                .c_str(),
            0.0f, -1);
        m_pArmSprites[i]->stop();
    }
}

void Waitress::standFacing(int nHeading) {
    // The heading is set first because the calls below build names and offsets from it. setState
    // does nothing when she already stands, so the arms are set again here. Arm depths come before
    // the mugs, whose z is taken from the arms.
    m_nHeading = nHeading;
    setState(kStand);
    m_pBody->play(ORV::String::format("stand_%s_main", kHeadingLetters[nHeading]).c_str(), 0.0f, -1);
    m_pBody->stop();
    setStandArms();
    updateArmDepths();
    updateMugPositions();
}

void Waitress::stop() {
    setState(kStand);
    standFacing(m_nHeading);
}

void Waitress::updateArmDepths() {
    for (int i = H_LEFT; i < kHandCount; ++i) {
        m_pArmSprites[i]->setZ(m_pBody->getZ() + kArmZ[i][m_nHeading]);
    }
}

void Waitress::updateMugPositions() {
    ORV::SmartPtr<Image> pBodyImage = m_pBody->getImage();
    int nInsX = pBodyImage ? pBodyImage->getInsPointX() : 0,
        nInsY = pBodyImage ? pBodyImage->getInsPointY() : 0;
    for (int i = H_LEFT; i < kHandCount; ++i) {
        if (!m_pMugs[i]) {
            continue;
        }
        ORV::SmartPtr<AnimSprite> pArm = m_pArmSprites[i];
        int nMugX = ORV::toInt(pArm->getFrameProp("mugx").c_str());
        int nMugY = ORV::toInt(pArm->getFrameProp("mugy").c_str());
        ORV::SmartPtr<AnimSprite> pSprite = m_pMugs[i]->getSprite();
        // The body's position is that of its insertion point, while mugx and mugy count from the
        // picture's corner: mugx 30, body x 400 and insertion x 50 give 380.
        pSprite->setPosition(nMugX + m_pBody->getX() - nInsX, nMugY + m_pBody->getY() - nInsY);
        if (nMugY == 0) {
            ORV_THROW(ORV::AssertFailException,
                      "Assertion failed : atoi(m_pArmSprites[i]->getFrameProp(\"mugy\")) != 0");
        }
        pSprite->setZ(pArm->getZ() + kMugZ[m_nHeading]);
        pSprite->setVisible(true);
        m_pMugs[i]->setDrinkFrame(0);
        m_pMugs[i]->setStandFrame(m_nHeading);
    }
}

void Waitress::moveTo(float fX, float fY) {
    int nX = static_cast<int>(fX), nY = static_cast<int>(fY);
    // Within the same pixel the fraction is still kept, or short steps would be lost: 168 pixels a
    // second over 0.005 seconds is 0.84.
    if (nX == getX() && nY == getY()) {
        m_fX = fX;
        m_fY = fY;
        return;
    }
    int nDepth = m_pPlayMode->getWalkAreaDepth(nX, nY);
    if (nDepth == -1) {
        return;
    }
    m_pBody->setPosition(nX, nY);
    m_pArmSprites[0]->setPosition(nX, nY);
    m_pArmSprites[1]->setPosition(nX, nY);
    m_pBody->setZ(nDepth);
    updateArmDepths();
    m_fX = fX;
    m_fY = fY;
    updateMugPositions();
}

void Waitress::computeStep(float fDt, float& fDx, float& fDy) const {
    // The main heading's speed applies to both parts: north with east as second heading for 0.1
    // seconds gives -16.8 in y and 0.75 * 16.8 = 12.6 in x.
    float fSpeed = kSpeed[m_nHeading];
    fDx = fDt * fSpeed * kDirX[m_nHeading];
    fDy = fDt * fSpeed * kDirY[m_nHeading];
    if (m_nSecondHeading != kNoHeading) {
        fDx += 0.75f * fDt * fSpeed * kDirX[m_nSecondHeading];
        fDy += 0.75f * fDt * fSpeed * kDirY[m_nSecondHeading];
    }
}

// One call starts one step, which lasts as long as the body's sequence. During a step in the same
// heading a call changes only the second heading; a new heading ends the step through standFacing,
// and another can start at once.
void Waitress::walk(int nHeading, int nSecondHeading) {
    m_nSecondHeading = nSecondHeading;
    if (nHeading != m_nHeading) {
        standFacing(nHeading);
    }
    if (m_eState == kWalk) {
        return;
    }
    // Looks 5 pixels ahead in the main heading. When that point is not walkable she has turned but
    // takes no step.
    if (m_pPlayMode->getWalkAreaDepth(static_cast<int>(m_fX + 5 * kDirX[nHeading]),
                                      static_cast<int>(m_fY + 5 * kDirY[nHeading])) == -1) {
        return;
    }
    // Comes before the arm names are built, since it may complete a pending action and the load
    // words must show what the hands hold afterwards.
    setState(kWalk);
    m_bStepRight = !m_bStepRight;
    m_pBody->play(
        ORV::String::format("walk_%s_main_%s", kHeadingLetters[nHeading], m_bStepRight ? "right" : "left")
            .c_str(),
        0.0f, -1);
    static const char* const kArmWords[4] = {"back", "front", "front", "back"};
    for (int i = H_LEFT; i < kHandCount; ++i) {
        // The arm opposite the stepping foot swings forward: on a right step the left arm reads
        // index 2, front, and the right arm index 3, back.
        m_pArmSprites[i]->play(ORV::String::format("walk_%s_arm_%s_%s_%s", kHeadingLetters[nHeading], load(i),
                                                   kHandNames[i], kArmWords[i + 2 * (m_bStepRight ? 1 : 0)])
                                   .c_str(),
                               0.0f, -1);
    }
    updateMugPositions();
}

int Waitress::useTarget(int nHand, ORV::SmartPtr<IActionTarget> pTarget) {
    ORV::SmartPtr<AnimSprite> pArm = m_pArmSprites[nHand];
    if (pArm->isPlaying() && m_eState != kIdle) {
        return -1;
    }
    if (!pTarget) {
        pArm->play(ORV::String::format("walk_%s_arm_%s_%s_front", kHeadingLetters[m_nHeading], load(nHand),
                                       kHandNames[nHand])
                       .c_str(),
                   0.0f, -1);
        return -1;
    }
    // An action pending in the other hand is completed before its target and hand are overwritten,
    // and before canDoAction is asked, so the answer reflects its result.
    finishAction();
    if (!pTarget->canDoAction(nHand)) {
        return -1;
    }
    m_pTarget = pTarget;
    m_nActionHand = nHand;
    int nKind = pTarget->getActionKind(nHand);
    pTarget->setMarked(true);
    setState(kAction);
    pArm->play(
        ORV::String::format("%s_%s_%s", kActionWords[nKind], kHeadingLetters[m_nHeading], kHandNames[nHand])
            .c_str(),
        0.0f, -1);
    updateMugPositions();
    return nKind;
}

void Waitress::finishAction() {
    if (m_eState != kAction || !m_pTarget) {
        return;
    }
    ORV::SmartPtr<AnimSprite> pArm = m_pArmSprites[m_nActionHand];
    ORV::SmartPtr<Animation> pAnim = pArm->getAnimation();
    ORV::String sSeq = pArm->getSequence();
    int nCount = pAnim ? pAnim->getFrameCount(sSeq.c_str()) : 0;
    // Jumps the arm forward to the doaction frame if that is still ahead. Without one the frame
    // stays, and the action is carried out all the same.
    for (int f = pArm->getFrame(); f >= 0 && f < nCount; ++f) {
        if (pAnim->hasFrameProp(sSeq.c_str(), f, "doaction")) {
            pArm->setFrame(f, -1.0f);
            break;
        }
    }
    ORV::SmartPtr<IActionTarget> pTarget = m_pTarget;
    // Cleared before actOn, so a finishAction reached from inside the target's work finds nothing
    // pending and does not repeat the action.
    m_pTarget = nullptr;
    actOn(pTarget);
    m_ePrevState = m_eState;
    m_eState = kStand;
}

void Waitress::actOn(ORV::SmartPtr<IActionTarget> pTarget) {
    if (pTarget->canDoAction(m_nActionHand)) {
        pTarget->doAction(m_nActionHand);
    } else {
        // The action ends without effect (the customer began to drink, or left): the target is
        // free for the next one, and the keyboard's nearest-target search sees it again.
        pTarget->setMarked(false);
    }
    m_pPlayMode->refreshHandIcons();
}

void Waitress::update(float fDt) {
    int anArmFrames[2] = {m_pArmSprites[0]->getFrame(), m_pArmSprites[1]->getFrame()};
    m_pBody->update(fDt);
    m_pArmSprites[0]->update(fDt);
    m_pArmSprites[1]->update(fDt);
    bool bArmChanged =
        m_pArmSprites[0]->getFrame() != anArmFrames[0] || m_pArmSprites[1]->getFrame() != anArmFrames[1];
    switch (m_eState) {
    case kStand:
        m_fIdleTime -= fDt;
        if (m_fIdleTime < 0.0f) {
            for (int i = H_LEFT; i < kHandCount; ++i) {
                if (isHandEmpty(i)) {
                    m_pArmSprites[i]->play(ORV::String::format("stand_%s_arm_idle_%s",
                                                               kHeadingLetters[m_nHeading], kHandNames[i])
                                               .c_str(),
                                           0.0f, -1);
                }
            }
            finishAction();
            m_ePrevState = m_eState;
            m_eState = kIdle;
        }
        break;
    case kIdle:
        break;
    case kWalk:
        if (!m_pBody->isPlaying()) {
            standFacing(m_nHeading);
        } else if (!m_pPlayMode->isPathWalking()) {
            float fDx, fDy;
            computeStep(fDt, fDx, fDy);
            float fNx = m_fX + fDx, fNy = m_fY + fDy;
            int nIx = static_cast<int>(fNx), nIy = static_cast<int>(fNy);
            m_pPlayMode->applyPreferredLines(nIx, nIy, kNoHeading, m_nHeading);
            // A preferred line pulls by a tenth of the distance in a frame, so she drifts onto it:
            // at x 100 with a line at 110 she goes to 101.
            moveTo(0.9f * fNx + 0.1f * nIx, 0.9f * fNy + 0.1f * nIy);
        }
        break;
    case kAction:
        if (m_pTarget) {
            ORV::SmartPtr<AnimSprite> pArm = m_pArmSprites[m_nActionHand];
            ORV::SmartPtr<Animation> pAnim = pArm->getAnimation();
            ORV::String sSeq = pArm->getSequence();
            // Covers the frames from the one shown before this update to the current one, so a
            // slow frame cannot skip the mark: going from 3 to 6 still finds doaction on 5.
            for (int f = anArmFrames[m_nActionHand]; f <= pArm->getFrame(); ++f) {
                if (pAnim && pAnim->hasFrame(sSeq.c_str(), f) &&
                    pAnim->hasFrameProp(sSeq.c_str(), f, "doaction")) {
                    ORV::SmartPtr<IActionTarget> pTarget = m_pTarget;
                    actOn(pTarget);
                    m_pTarget = nullptr;
                    break;
                }
            }
        }
        if (!m_pArmSprites[m_nActionHand]->isPlaying()) {
            // If no doaction frame was met, setState completes the action through finishAction
            // before the target is dropped.
            setState(kStand);
            m_pTarget = nullptr;
        }
        break;
    }
    if (bArmChanged) {
        updateMugPositions();
    }
}
