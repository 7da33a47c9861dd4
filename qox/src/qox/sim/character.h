// Character: one customer seated at a customer spot. Drawn as a body and an arm sprite from the
// customer type's animation "ch_<name>.anim", with a call balloon ("globos.anim") and a drunk
// sign ("drunk.anim"); all four are sprites of the play screen, taken off when it goes.
//
// A timed state machine driven by its animations: a state's timer runs first, then the state's
// animation (body "body_<word>", arm "arm_<word>") plays to its end, then the next state is
// taken from the queue or, when the queue is empty, by advance(). It waits, calls the waitress
// (up to three times, then leaves without paying), drinks a served mug sip by sip at the arm
// frames marked "dodrink", may get drunk, owes tips and bonuses that it leaves as cash, and
// finally walks out; the play screen is told then and hands it back to the spawner.
//
// Money goes through PlayMode::addMoney. The drink price is credited at most once every 5 s;
// a full drink taken back before its first sip is refunded only when its serve was credited.
#pragma once

#include "fenlow/animation/animsprite.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

class PlayMode;
class Mug;

enum CharacterState {
    kCharEntering = 0,
    kCharWaiting = 1,
    kCharCalling = 2,
    kCharWaitingAfterCall = 3,
    kCharHolding = 4,
    kCharDrinking = 5,
    kCharDrunk = 6,
    kCharLeaving = 7,
    kCharExiting = 8,
    kCharGone = 9
};

class Character : public ORV::RefCountedObject {
public:
    // Body at (x, y, z), arm at z + 2, balloon at (x, 2, 1000), drunk sign at (x, 50, z + 4);
    // balloon and sign hidden; all added to the play screen; limits drawn; entering.
    Character(PlayMode* pMode, const char* pName, int nSpot, int nX, int nY, int nZ);
    // Takes its four sprites off the play screen.
    ~Character() override;

    // One frame (see character.cpp).
    virtual void update(float fDt);

    const ORV::String& getName() const { return m_sName; }
    int getSpot() const { return m_nSpot; }
    int getState() const { return m_eState; }
    PlayMode* getPlayMode() const { return m_pPlayMode; }
    bool isDrinking() const { return m_eState == kCharDrinking; }
    bool isDrunk() const { return m_bDrunk; }
    bool hasMug() const { return static_cast<bool>(m_pMug); }
    ORV::SmartPtr<Mug> getMug() const { return m_pMug; }
    ORV::SmartPtr<AnimSprite> getBodySprite() const { return m_pBody; }
    ORV::SmartPtr<AnimSprite> getArmSprite() const { return m_pArm; }
    ORV::SmartPtr<AnimSprite> getBalloon() const { return m_pBalloon; }
    ORV::SmartPtr<AnimSprite> getDrunkSign() const { return m_pDrunkSign; }
    // The money it leaves: the bill when it pays, else 0.
    int getPayment() const { return m_bPays ? m_nBill : 0; }
    int getBill() const { return m_nBill; }
    bool pays() const { return m_bPays; }
    int getCalls() const { return m_nCalls; }
    int getDrinks() const { return m_nDrinks; }
    int getMaxDrinks() const { return m_nMaxDrinks; }
    int getDrunkLimit() const { return m_nDrunkLimit; }
    float getTimer() const { return m_fTimer; }
    int getQueueLength() const { return m_lQueue.getLength(); }

    // Where a mug put down in front of it stands: the animation's "mugx"/"mugy" relative to the
    // arm's picture, z = body z + 3.
    void getMugPlacement(int& nX, int& nY, int& nZ);
    // Served (or given the mug left on its spot): see character.cpp.
    void giveMug(ORV::SmartPtr<Mug> pMug);
    // "Assertion failed : m_pMug"; a full drink not yet sipped is given back (see character.cpp).
    ORV::SmartPtr<Mug> takeMug();
    // It holds a mug and is not drinking; in the tutorial also the mug is empty or it waits
    // after a call.
    bool canGiveMug() const;
    void setDrunk(bool bOn);
    // Closing time: without a mug while waiting or holding it leaves now; else after the drink
    // in progress.
    void wrapUp();
    // Test hooks: the limits drawn at construction.
    void setLimits(int nMaxDrinks, int nDrunkLimit) {
        m_nMaxDrinks = nMaxDrinks;
        m_nDrunkLimit = nDrunkLimit;
    }

    // Enters the state: its animations start, its timer is drawn (the tutorial sends its
    // customer home with kCharLeaving).
    void setState(int nState);

private:
    // The normal successor of the current state.
    void advance();
    void positionMug();
    // The state timer of a state, drawn from the game's random source.
    float drawTimer(int nState);

    ORV::String m_sName;                    // the customer type
    int m_nSpot;                            // its customer spot
    ORV::SmartPtr<AnimSprite> m_pBody;      // body sprite
    ORV::SmartPtr<AnimSprite> m_pArm;       // arm sprite (drives the state machine)
    ORV::SmartPtr<AnimSprite> m_pBalloon;   // call balloon, shown while calling
    ORV::SmartPtr<AnimSprite> m_pDrunkSign; // shown while drunk
    int m_eState = kCharEntering;           // CharacterState
    ORV::List<int> m_lQueue;                // states to take next instead of advance()
    int m_nCalls = 0;                       // calls made while waiting for this drink
    PlayMode* m_pPlayMode;                  // not owned
    ORV::SmartPtr<Mug> m_pMug;              // the mug it holds
    float m_fTimer = 0.0f;                  // seconds left of the state's timer
    int m_nLastCredit = 0;                  // ticks of the last credited serve
    bool m_bEverCredited = false;           // a serve has been credited (ticks may start at 0)
    bool m_bServeCredited = false;          // the drink it holds was paid for when served
    int m_nDrunkLimit = 0;                  // beers in a row that make it drunk
    int m_nMaxDrinks = 0;                   // mugs it empties before it leaves
    int m_nDrinks = 0;                      // beers emptied
    int m_nBeersSinceSober = 0;             // beers since it was last sober
    bool m_bDrunk = false;                  // drunk
    int m_nBill = 0;                        // tips and bonuses owed
    bool m_bPays = true;                    // false once it leaves angry or drunk
};
