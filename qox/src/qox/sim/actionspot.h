// Action targets: everything on the bar floor the waitress acts on. A target answers, for a
// hand, whether the action can be done, what kind it is, how far it is and does it; it can be
// highlighted. Most targets are also click listeners: the play screen gives a click to the
// listener hit deepest, which queues walk there, turn, use it.
//
// Kinds of action (ActionKind): 0 serve (put a mug down), 1 fill, 2 take, 3 wash; -1 none.
// ActionSpot is the rectangle-based base of the taps, coffee machines (GlassFiller) and the
// washer (GlassWasher); GlassSpot is a coaster on a counter. ActionTarget::create makes them
// from the tokens of a scene's "actionspot" line. CharacterSpot is the column of floor where
// one customer sits; money and power-ups left there lie on it as pick-ups (PickableObject) until
// the waitress stops walking inside it.
#pragma once

#include "fenlow/animation/animsprite.h"
#include "fenlow/core/rect.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"
#include "qox/sim/mug.h"

class PlayMode;
struct PlayState;
class Waitress;
class Character;
class CharacterSpot;

enum ActionKind { kActionNone = -1, kActionServe = 0, kActionFill = 1, kActionTake = 2, kActionWash = 3 };

// Something a click can hit. Not owned through this interface.
class IClickListener {
public:
    virtual ~IClickListener() {}
    // The depth at which a click at (x, y) hits this object; -1 when it misses.
    virtual int getHitDepth(int nX, int nY) = 0;
    // The click was given to this object; nButton is the mouse button bit (left 1).
    virtual void onClick(int nX, int nY, int nButton) = 0;
};

class IActionTarget : public ORV::RefCountedObject {
public:
    explicit IActionTarget(PlayMode* pMode);
    ~IActionTarget() override;

    virtual void doAction(int nHand) = 0;
    virtual bool canDoAction(int nHand) = 0;
    // Walking distance from the waitress (the keyboard's nearest-target search).
    virtual int getDistance(int nHand) = 0;
    virtual int getActionKind(int nHand) = 0;
    virtual void setHighlight(bool bOn) = 0;
    virtual bool hasPickables() { return false; }
    virtual void collectPickables() {}

    PlayMode* getPlayMode() const { return m_pPlayMode; }
    PlayState* getPlayState() const { return m_pPlayState; }
    // The waitress of the play state now.
    Waitress* getWaitress() const;
    bool isMarked() const { return m_bMarked; }
    // Only markable targets keep the mark.
    void setMarked(bool bOn) { m_bMarked = bOn && m_bMarkable; }

protected:
    PlayMode* m_pPlayMode;    // not owned
    PlayState* m_pPlayState;  // not owned
    bool m_bMarked = false;   // an action on it has started and is not done
    bool m_bMarkable = false; // glass spots and customer spots
};

// A rectangle on the floor with the sides the waitress uses it from and an optional scene
// sprite (clicks hit its opaque pixels; the highlight plays its "highlight" sequence).
class ActionSpot : public IActionTarget, public IClickListener {
public:
    ActionSpot(PlayMode* pMode, const Rect& rect, const char* pSides);

    void doAction(int nHand) override {}
    bool canDoAction(int nHand) override { return false; }
    int getDistance(int nHand) override { return 0; }
    int getActionKind(int nHand) override { return -1; }
    // Nothing when unchanged; else the attached animated sprite plays "highlight" (on) or its
    // animation's default sequence (off). A sprite that is not animated is left as it is.
    void setHighlight(bool bOn) override;

    // -1 without a sprite; else the sprite's z when (x, y) is on an opaque pixel of it.
    int getHitDepth(int nX, int nY) override;
    // Queues a walk to the rectangle's centre, the heading that faces the first allowed side
    // and the use with the left hand for the left button, else the right.
    void onClick(int nX, int nY, int nButton) override;

    virtual Rect getRect() { return m_rRect; }
    virtual void setRect(const Rect& rect) { m_rRect = rect; }
    virtual bool allowsHeading(int nHeading) { return m_abSides[nHeading]; }

    // "Assertion failed : !m_pAttachedSprite" and "Assertion failed : pSprite".
    void attachSprite(ORV::SmartPtr<Sprite> pSprite);
    ORV::SmartPtr<Sprite> getAttachedSprite() const { return m_pAttachedSprite; }
    bool isHighlighted() const { return m_bHighlighted; }
    // The rectangle's centre (integer halves toward zero).
    void getCentre(int& nX, int& nY) const;
    // Manhattan distance from the waitress's position to the centre.
    int getWaitressDistance() const;

protected:
    bool m_abSides[4];                       // sides (n, e, s, w) she uses it from
    Rect m_rRect;                            // on the floor
    ORV::SmartPtr<Sprite> m_pAttachedSprite; // the scene sprite; null until attached
    bool m_bHighlighted = false;
};

// A beer tap (type 0) or coffee machine (1): fills the mug in the hand.
class GlassFiller : public ActionSpot {
public:
    // The two numbers the scene line has after the sound x are not used.
    GlassFiller(PlayMode* pMode, const Rect& rect, const char* pSides, int nType, int nSoundX);

    void doAction(int nHand) override;
    bool canDoAction(int nHand) override;
    int getDistance(int nHand) override;
    int getActionKind(int nHand) override;
    int getType() const { return m_nType; }

private:
    int m_nType;   // 0 beer, 1 coffee
    int m_nSoundX; // x its sound is panned at
};

// The glass washer: cleans and empties the mug in the hand.
class GlassWasher : public ActionSpot {
public:
    GlassWasher(PlayMode* pMode, const Rect& rect, const char* pSides);

    void doAction(int nHand) override;
    bool canDoAction(int nHand) override;
    int getDistance(int nHand) override;
    int getActionKind(int nHand) override;
};

// A coaster: one mug can stand on it. A point with a coaster sprite, where the waitress stands
// to use it and which way she faces there.
class GlassSpot : public IActionTarget, public IClickListener {
public:
    // The coaster "posavasos<0|1>.anim" (chosen at random) at (x, y), z - 2, added to the play
    // screen; markable.
    GlassSpot(PlayMode* pMode, int nX, int nY, int nZ);
    ~GlassSpot() override;
    void setUsePoint(int nStandX, int nStandY, int nHeading);

    void doAction(int nHand) override;
    // An empty hand may take the mug here; a full hand may put its mug on a free coaster.
    bool canDoAction(int nHand) override;
    int getDistance(int nHand) override;
    int getActionKind(int nHand) override;
    void setHighlight(bool bOn) override;
    // The mug's sprite when one stands here, else the coaster's: its z when (x, y) is inside its
    // screen rectangle (no pixel test), else -1.
    int getHitDepth(int nX, int nY) override;
    void onClick(int nX, int nY, int nButton) override;

    // "Assertion failed : pMug", "Assertion failed : !hasMug()"; with bRandomTurn a random
    // standing frame; the mug stands with its picture's bottom centre on the point.
    virtual void putMug(ORV::SmartPtr<Mug> pMug, bool bRandomTurn);
    virtual bool hasMug() { return static_cast<bool>(m_pMug); }
    virtual ORV::SmartPtr<Mug> getMug() { return m_pMug; }
    virtual ORV::SmartPtr<Mug> takeMug();

    ORV::SmartPtr<AnimSprite> getCoaster() const { return m_pCoaster; }
    bool isHighlighted() const { return m_bHighlighted; }
    int getX() const { return m_nX; }
    int getY() const { return m_nY; }
    int getZ() const { return m_nZ; }
    int getStandX() const { return m_nStandX; }
    int getStandY() const { return m_nStandY; }
    int getHeading() const { return m_nHeading; }

private:
    ORV::SmartPtr<AnimSprite> m_pCoaster; // the coaster picture
    bool m_bHighlighted = false;
    ORV::SmartPtr<Mug> m_pMug;        // the mug standing here; null when free
    int m_nZ;                         // z of a mug standing here
    int m_nX, m_nY;                   // the coaster point
    int m_nStandX = 0, m_nStandY = 0; // where she stands to use it
    int m_nHeading = 0;               // the heading she faces there
};

// Something left lying on a customer spot: a sprite of the play screen without an animation
// until the subclass sets one; collected when the waitress stops inside the spot.
class PickableObject : public ORV::RefCountedObject {
public:
    // An AnimSprite at (x, y, z) added to the play screen.
    PickableObject(PlayMode* pMode, int nX, int nY, int nZ);
    virtual void pickUp(ORV::SmartPtr<CharacterSpot> pSpot) = 0;
    ORV::SmartPtr<AnimSprite> getSprite() const { return m_pSprite; }

protected:
    // Sets the animation and shows a random frame of its "default" sequence, stopped.
    void setLook(const char* pAnimName);

    PlayMode* m_pPlayMode;               // not owned
    ORV::SmartPtr<AnimSprite> m_pSprite; // on the play screen
};

// Money a customer left ("cash.anim"): picking it up takes the sprite off and books the money
// as a tip at the spot.
class PaymentObject : public PickableObject {
public:
    PaymentObject(PlayMode* pMode, int nX, int nY, int nZ, int nAmount);
    void pickUp(ORV::SmartPtr<CharacterSpot> pSpot) override;
    int getAmount() const { return m_nAmount; }

private:
    int m_nAmount; // money left
};

// A power-up item ("powerup_<code>.anim"): picking it up activates the power-up; the play screen
// keeps its sprite as the HUD icon.
class PowerupObject : public PickableObject {
public:
    PowerupObject(PlayMode* pMode, int nX, int nY, int nZ, int nPowerup);
    void pickUp(ORV::SmartPtr<CharacterSpot> pSpot) override;
    int getPowerup() const { return m_nPowerup; }

private:
    int m_nPowerup; // 0..3
};

// Where one customer sits: a column of the floor. The waitress serves the seated customer, takes
// mugs back or puts a mug down on the free spot; she always faces north here. The spawner
// seats and releases customers through it.
class CharacterSpot : public IActionTarget, public IClickListener {
public:
    // sides is accepted and not used. Markable, free, empty, without pick-ups.
    CharacterSpot(PlayMode* pMode, const Rect& rect, const char* pSides, int nIndex, int nMugX, int nMugY,
                  int nMugZ, int nRowY);
    ~CharacterSpot() override;

    void doAction(int nHand) override;
    // With a customer: an empty hand needs a customer willing to give its mug, a full hand needs
    // no mug here. Without: an empty hand takes the mug standing here, a full hand puts one on
    // the free spot.
    bool canDoAction(int nHand) override;
    // 0 when she stands inside the column, else 99999.
    int getDistance(int nHand) override;
    int getActionKind(int nHand) override;
    // The mug here glows (not one a customer will not give).
    void setHighlight(bool bOn) override;
    bool hasPickables() override;
    void collectPickables() override;
    // 1 on the customer's picture, or within the row band (row y .. row y + 40, the column's
    // width); else -1.
    int getHitDepth(int nX, int nY) override;
    // Walk to the column's bottom centre, face north, use it.
    void onClick(int nX, int nY, int nButton) override;

    virtual void getPlacement(int& nX, int& nY, int& nZ);
    // Stores the placement and re-places the spot's own mug.
    virtual void setPlacement(int nX, int nY, int nZ);
    // "Assertion failed : !hasMug()", "Assertion failed : pMug"; to the customer, else it
    // stands here.
    virtual void putMug(ORV::SmartPtr<Mug> pMug);
    virtual bool hasMug();
    virtual ORV::SmartPtr<Mug> getMug();
    virtual ORV::SmartPtr<Mug> takeMug();

    const Rect& getRect() const { return m_rRect; }
    int getIndex() const { return m_nIndex; }
    ORV::SmartPtr<Character> getCharacter() const;
    // A new customer sits here and is given a mug left standing here.
    void seatCharacter(ORV::SmartPtr<Character> pChar);
    // "Assertion failed : m_pChar == pChar"; its mug stays here, its payment lies here as cash.
    void releaseCharacter(ORV::SmartPtr<Character> pChar);
    void addPickable(ORV::SmartPtr<PickableObject> pObject) { m_lPickables.append(pObject); }
    int getPickableCount() const { return m_lPickables.getLength(); }
    // The item lying at position i (0 the first laid down).
    ORV::SmartPtr<PickableObject> getPickable(int i) const { return m_lPickables.get(i); }
    bool isHighlighted() const { return m_bHighlighted; }

private:
    void placeOwnMug();
    // The waitress's integer position lies inside the column.
    bool waitressInside() const;

    ORV::SmartPtr<Character> m_pChar;                      // the seated customer; null when free
    ORV::SmartPtr<Mug> m_pMug;                             // a mug standing on the spot itself
    Rect m_rRect;                                          // the column
    int m_nIndex;                                          // 0..6
    ORV::List<ORV::SmartPtr<PickableObject>> m_lPickables; // lying here, in order left
    int m_nMugZ, m_nMugX, m_nMugY;                         // placement of a mug standing here
    int m_nRowY;                                           // the customers' row
    bool m_bHighlighted = false;                           // the last highlight asked
};

namespace ActionTarget {
// A target from the tokens after "actionspot" (kind first): "filler", "washer" or "glassspot";
// registered as a click listener of the play screen. BadParmException "ActionTarget::create() :
// unknown action target type '%s'" or "... unknown filler type '%s'".
ORV::SmartPtr<IActionTarget> create(PlayMode* pMode, const ORV::List<ORV::String>& lTokens);
} // namespace ActionTarget
