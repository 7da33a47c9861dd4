// Action targets: everything on the bar floor the waitress acts on. A target answers, for a
// hand, whether the action can be done, what kind it is, how far it is and does it; it can be
// highlighted. Most targets are also click listeners: the play screen gives a click to the
// listener hit deepest, which queues walk there, turn, use it.
//
// Kinds of action (ActionKind): 0 serve (put a mug down), 1 fill, 2 take, 3 wash; -1 none.
// ActionSpot is the rectangle-based base of the taps, coffee machines (GlassFiller) and the
// washer (GlassWasher); GlassSpot is a coaster on a counter. ActionTarget::create makes them
// from the tokens of a scene's "actionspot" line.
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

namespace ActionTarget {
// A target from the tokens after "actionspot" (kind first): "filler", "washer" or "glassspot";
// registered as a click listener of the play screen. BadParmException "ActionTarget::create() :
// unknown action target type '%s'" or "... unknown filler type '%s'".
ORV::SmartPtr<IActionTarget> create(PlayMode* pMode, const ORV::List<ORV::String>& lTokens);
} // namespace ActionTarget
