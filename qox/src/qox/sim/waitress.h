// Waitress: the player's character on the bar floor. A body sprite and two arm sprites drawn
// from one animation, a mug slot in each hand, a position in float pixels, a heading and a small
// state machine (stand, idle, walk, action). The play screen owns her through the play state,
// moves her along walk paths or by the arrow keys, and starts actions on action targets with
// useTarget; at the arm frame marked "doaction" the action takes effect on the target.
//
// Sequences of the animation "<name>.anim": "stand_<h>_main", "stand_<h>_arm_<empty|full>_<hand>",
// "stand_<h>_arm_idle_<hand>", "walk_<h>_main_<right|left>",
// "walk_<h>_arm_<empty|full>_<hand>_<front|back>" and "<serve|fill|take|wash>_<h>_<hand>", with
// h the heading letter and hand "left" or "right". The arm frames carry "mugx"/"mugy": where a
// held mug goes relative to the top-left corner of the body's picture.
#pragma once

#include "fenlow/animation/animsprite.h"
#include "orv2/refcount.h"
#include "qox/app/helpers.h"
#include "qox/sim/actionspot.h"
#include "qox/sim/mug.h"

class PlayMode;

// The waitress's hands, and how many she has.
enum Hand { H_LEFT = 0, H_RIGHT = 1 };
constexpr int kHandCount = 2;

class Waitress : public ORV::RefCountedObject {
public:
    enum State { kStand = 0, kIdle = 1, kWalk = 2, kAction = 3 };

    // At (x, y), idle time 3.0, no target; the body (z 100) and arms (z 101) of "<name>.anim"
    // added to the play screen; standing facing south.
    Waitress(PlayMode* pMode, const char* pAnimName, int nX, int nY);
    ~Waitress() override;

    // One frame: the sprites advance, then the state's work (see waitress.cpp).
    virtual void update(float fDt);

    int getX() const { return static_cast<int>(m_fX); }
    int getY() const { return static_cast<int>(m_fY); }
    void getPosition(int& nX, int& nY) const;
    void getPosition(float& fX, float& fY) const;
    int getHeading() const { return m_nHeading; }
    int getState() const { return m_eState; }
    // The integer position plus the hand point of the heading.
    void getHandPosition(int& nX, int& nY, int nHand) const;

    bool isHandEmpty(int nHand) const { return !m_pMugs[nHand]; }
    ORV::SmartPtr<Mug> getMug(int nHand) const { return m_pMugs[nHand]; }
    // "Assertion failed : isHandEmpty(nHand)"; soap hands clean the mug; mugs repositioned.
    void putMug(int nHand, ORV::SmartPtr<Mug> pMug);
    ORV::SmartPtr<Mug> takeMug(int nHand);

    bool isWalking() const { return m_eState == kWalk; }
    bool isUsingHand(int nHand) const { return m_eState == kAction && m_nActionHand == nHand; }
    bool isFree() const { return !isWalking() && !isUsingHand(H_LEFT) && !isUsingHand(H_RIGHT); }
    bool hasJustStoppedWalking() const { return m_ePrevState == kWalk && m_eState != kWalk; }

    // One walking step toward nHeading (nSecondHeading kNoHeading for none).
    void walk(int nHeading, int nSecondHeading);
    // Stop and stand facing the heading.
    void standFacing(int nHeading);
    // Stand where she is.
    void stop();
    // Moves to a walkable point (silently refused elsewhere); less than a pixel only updates the
    // float position.
    void moveTo(float fX, float fY);
    // The displacement of fDt seconds of walking in the heading(s).
    void computeStep(float fDt, float& fDx, float& fDy) const;
    // Starts the action on the target with the hand; its kind, or -1 (busy, no target, or the
    // target cannot act).
    int useTarget(int nHand, ORV::SmartPtr<IActionTarget> pTarget);

    // The held mugs are placed and drawn again (after a change of their look).
    void updateMugPositions();

    ORV::SmartPtr<AnimSprite> getBody() const { return m_pBody; }
    ORV::SmartPtr<AnimSprite> getArm(int nHand) const { return m_pArmSprites[nHand]; }

private:
    void setState(int nState);
    void setStandArms();
    void updateArmDepths();
    // Completes a pending action at once.
    void finishAction();
    // The action of the acting hand takes effect on the target when the target can still do
    // it; otherwise it ends without effect and the target is no longer marked.
    void actOn(ORV::SmartPtr<IActionTarget> pTarget);
    // The arm sequence word of a hand: "empty" or "full".
    const char* load(int nHand) const { return isHandEmpty(nHand) ? "empty" : "full"; }

    ORV::SmartPtr<AnimSprite> m_pBody;                   // the body ("main")
    ORV::SmartPtr<AnimSprite> m_pArmSprites[kHandCount]; // left and right arms
    ORV::SmartPtr<Mug> m_pMugs[kHandCount];              // held mugs; null when the hand is empty
    PlayMode* m_pPlayMode;                               // not owned
    int m_eState = kStand;                               // State
    int m_ePrevState = kStand;                           // the state before the last change
    float m_fX, m_fY;                                    // position, float pixels
    float m_fIdleTime = 3.0f;                            // seconds to the idle pose
    int m_nHeading = 2;                                  // 0..3
    int m_nSecondHeading = kNoHeading;                   // diagonal keyboard walking
    bool m_bStepRight = false;                           // the foot of the next step
    ORV::SmartPtr<IActionTarget> m_pTarget;              // target of the action in progress
    int m_nActionHand = 0;                               // hand of the action in progress
};
