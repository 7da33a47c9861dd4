// The sequencing, event and removal controllers: sprite controllers that animate nothing
// themselves. They order other controllers in time (SCDelay, SCDelayController, SCWhenDone,
// SCQueue, SCSet), raise events for the game (SCCallback, SCCallbackWhenDone) and take the sprite
// off its screen (SCRemove, SCRemoveWhenDone).
//
// Composite controllers own the controllers they hold and delete them; a controller handed to the
// sprite (directly, or by SCWhenDone) is the sprite's. The "when done" forms wait until every
// other controller of the sprite is gone: SCCallbackWhenDone and SCRemoveWhenDone until the
// sprite holds one controller (their own, or the composite holding them), SCWhenDone until that
// one is itself (so inside a composite it hands over only when finished).
//
// Callback targets are borrowed and must outlive the controller. Main thread only.
#pragma once

#include "fenlow/core/callbacktarget.h"
#include "fenlow/graphics/spritecontroller.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"

// Takes the sprite out of its mode (GameMode::removeSprite); nothing for a sprite in no mode.
void removeSpriteFromMode(ORV::SmartPtr<Sprite> pSprite);

// A pause: done once the seconds have passed; does nothing else.
class SCDelay : public SpriteController {
public:
    explicit SCDelay(float fSeconds);
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;
};

// Runs an inner controller after a delay. The inner one is started when the wait ends and at
// once updated with the part of that frame's step beyond the delay; given with a delay of 0 or
// less it is never started, only updated.
class SCDelayController : public SpriteController {
public:
    // Takes ownership of the inner controller.
    SCDelayController(float fDelay, SpriteController* pInner);
    ~SCDelayController() override;

    bool update(float fDt, ORV::SmartPtr<Sprite> pSprite) override;
    // Starts the inner controller when still waiting (once), then finishes it.
    bool finish(ORV::SmartPtr<Sprite> pSprite) override;

private:
    // Deletes the inner controller when it reported done; passes the result on.
    bool settle(bool bDone);

    float m_fDelay;             // seconds still to wait
    SpriteController* m_pInner; // owned; null once it finished
};

// Hands its next controller to the sprite (which starts it) once it is the sprite's only
// controller, then is done; the next one is updated in the same pass. finish hands it over at
// once. A next controller never handed over is deleted with this one.
class SCWhenDone : public SpriteController {
public:
    // Takes ownership of next until it is handed to the sprite.
    explicit SCWhenDone(SpriteController* pNext);
    ~SCWhenDone() override;

    bool apply(ORV::SmartPtr<Sprite> pSprite) override;
    bool finish(ORV::SmartPtr<Sprite> pSprite) override;

private:
    SpriteController* m_pNext; // owned until handed over; then null
};

// Runs its controllers one after another, one controller per frame at most: a frame updates only
// the first, and when that one reports done it is deleted and the next waits for the next frame,
// whatever the length of the step. The first is started with the queue; the ones after it are
// never started, their first call being an update. An emptied queue reports done at its next
// update.
class SCQueue : public SpriteController {
public:
    SCQueue();
    // Takes over the controllers of the list, in its order.
    explicit SCQueue(const ORV::List<SpriteController*>& lControllers);
    ~SCQueue() override;

    // Appends a controller (owned from now on).
    void add(SpriteController* pController);
    int getCount() const { return m_lControllers.getLength(); }

    void start(ORV::SmartPtr<Sprite> pSprite) override;
    bool update(float fDt, ORV::SmartPtr<Sprite> pSprite) override;
    // Finishes every controller in order; done.
    bool finish(ORV::SmartPtr<Sprite> pSprite) override;

private:
    ORV::List<SpriteController*> m_lControllers; // owned, the running one first
};

// Runs its controllers side by side, deleting each when it reports done; done when none is left.
class SCSet : public SpriteController {
public:
    // Takes over the controllers of the list, in its order.
    explicit SCSet(const ORV::List<SpriteController*>& lControllers);
    ~SCSet() override;

    int getCount() const { return m_lControllers.getLength(); }

    // Starts every controller in order.
    void start(ORV::SmartPtr<Sprite> pSprite) override;
    bool update(float fDt, ORV::SmartPtr<Sprite> pSprite) override;
    // Finishes every controller in order; done.
    bool finish(ORV::SmartPtr<Sprite> pSprite) override;

private:
    ORV::List<SpriteController*> m_lControllers; // owned, in the order given
};

// Calls target->callback(id, data) at its first update, then is done. A null target is skipped.
class SCCallback : public SpriteController {
public:
    SCCallback(ICallbackTarget* pTarget, int nId, int nData);
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;

private:
    ICallbackTarget* m_pTarget; // notified; not owned
    int m_nId;                  // first value passed
    int m_nData;                // second value passed
};

// As SCCallback, once it is the sprite's only controller.
class SCCallbackWhenDone : public SpriteController {
public:
    SCCallbackWhenDone(ICallbackTarget* pTarget, int nId, int nData);
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;

private:
    ICallbackTarget* m_pTarget; // notified; not owned
    int m_nId;                  // first value passed
    int m_nData;                // second value passed
};

// Takes the sprite off its mode at its first update, then is done.
class SCRemove : public SpriteController {
public:
    SCRemove() {}
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;
};

// As SCRemove, once it is the sprite's only controller: added after others, it removes the sprite
// when they have all finished.
class SCRemoveWhenDone : public SpriteController {
public:
    SCRemoveWhenDone() {}
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;
};
