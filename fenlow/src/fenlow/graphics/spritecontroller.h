// SpriteController: the base of every sprite controller (the SC... family); its clock is a Timer.
//
// A sprite controller changes one sprite over time (moves, fades, scales, tints, plays it...).
// The sprite it is added to owns it (Sprite::addController) and runs it once per frame of its
// mode through Sprite::updateControllers, deleting it when update reports done. Controllers are
// not reference-counted; the sprite is passed to every call as a SmartPtr, so a controller holds
// it only for the length of one call and must not keep it.
//
// Most controllers follow one pattern: the constructor configures the timer (setDuration(d, true)
// then setFlags(Timer::kClamp), so progress stays in 0..1 and the controller is done exactly at
// d), start puts the sprite into its first state, and apply sets the sprite's state for the
// timer's present time and reports Timer::isDone. update and finish come from the base. A
// controller with a timing of its own (delays, endless motion) overrides update instead.
//
// Main thread only.
#pragma once

#include "fenlow/core/timer.h"
#include "fenlow/graphics/sprite.h"
#include "orv2/refcount.h"

// Base of the sprite controllers. On its own it never finishes: apply does nothing and reports
// false, so a plain SpriteController stays until it is removed.
class SpriteController {
public:
    // A new timer of duration 0 without flags.
    SpriteController();
    virtual ~SpriteController() {}
    SpriteController(const SpriteController&) = delete;
    SpriteController& operator=(const SpriteController&) = delete;

    // Called once, when the controller is added to the sprite; nothing here.
    virtual void start(ORV::SmartPtr<Sprite> pSprite);
    // Makes the sprite show the state at the timer's present time; true when done. False here.
    virtual bool apply(ORV::SmartPtr<Sprite> pSprite);
    // One frame: advances the timer by dt, then apply.
    virtual bool update(float fDt, ORV::SmartPtr<Sprite> pSprite);
    // Jumps to the end: update by the timer's remaining time.
    virtual bool finish(ORV::SmartPtr<Sprite> pSprite);

    // The controller's timer (a further holder of it).
    ORV::SmartPtr<Timer> getTimer() const { return m_pTimer; }

protected:
    ORV::SmartPtr<Timer> m_pTimer; // the controller's clock; never null
};
