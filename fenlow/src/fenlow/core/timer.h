// Timer: the clock of the sprite controllers, a reference-counted count of seconds measured
// against a duration, optionally kept within 0..duration (clamp) or wrapped by whole durations
// when rewound (loop). Main thread only.
#pragma once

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
