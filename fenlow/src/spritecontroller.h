// Timer and SpriteController: the clock and the base of every sprite controller (the SC... family).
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

#include "fenlow/sprite.h"
#include "orv2/refcount.h"

// A clock measuring seconds against a duration. Reference-counted so that a caller may keep a
// controller's timer (SpriteController::getTimer) beyond the controller.
class Timer : public ORV::RefCountedObject {
public:
    enum Flags {
        kLoop = 1, // rewind keeps the time past each whole duration instead of going back to 0
        kClamp = 2 // advance keeps the elapsed time within 0..duration
    };

    // Elapsed time 0.
    Timer(float fDuration, int nFlags);
    ~Timer() override {}

    // elapsed += dt; with kClamp the result is then raised to 0 and lowered to the duration.
    // Returns isDone. A looping timer never wraps here: only rewind wraps.
    bool advance(float fDt);
    // duration <= elapsed.
    bool isDone() const { return m_fDuration <= m_fElapsed; }
    // With a positive duration: whole durations are taken off the elapsed time, and without
    // kLoop it then goes back to 0. With a duration of 0 or less: elapsed 0.
    void rewind();
    // Stores the duration; with bRewind, then rewind. The elapsed time is otherwise kept, even
    // beyond the new duration.
    void setDuration(float fDuration, bool bRewind);
    float getDuration() const { return m_fDuration; }
    float getElapsed() const { return m_fElapsed; }
    // Without clamping.
    void setElapsed(float fElapsed) { m_fElapsed = fElapsed; }
    // duration - elapsed (negative past the end).
    float getRemaining() const { return m_fDuration - m_fElapsed; }
    // elapsed = duration - r.
    void setRemaining(float fRemaining) { m_fElapsed = m_fDuration - fRemaining; }
    // elapsed / duration; for a duration of 0: 1 when done, else 0.
    float getProgress() const;
    // (duration - elapsed) / duration; 0 for a duration of 0.
    float getRemainingFraction() const;
    int getFlags() const { return m_nFlags; }
    // Stores the flags, then advance(0) so that a clamp takes effect at once; its result.
    bool setFlags(int nFlags);

private:
    float m_fDuration; // length of the timed span, seconds
    float m_fElapsed;  // seconds measured so far
    int m_nFlags;      // kLoop, kClamp
};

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
