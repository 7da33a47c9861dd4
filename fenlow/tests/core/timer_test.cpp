// Timer arithmetic: advancing with and without clamping, zero durations, rewinding with and
// without looping, and flags that clamp at once.
#include "fenlow/core/timer.h"

#include <gtest/gtest.h>

namespace {

// One step of a timer with the state expected after it. The result is true when the elapsed time
// after the step has reached the duration, whether or not it was clamped there.
struct AdvanceCase {
    float fDuration;
    int nFlags;
    float fStart;    // elapsed before the step
    float fDt;       // the step
    float fElapsed;  // elapsed after it
    bool bDone;      // advance's result
    float fProgress; // getProgress after it
};

TEST(TimerTest, AdvanceWithAndWithoutClamp) {
    const AdvanceCase cases[] = {
        {2.0f, 0, 0.0f, 3.0f, 3.0f, true, 1.5f},             // unclamped runs past the end
        {2.0f, Timer::kClamp, 0.0f, 3.0f, 2.0f, true, 1.0f}, // clamped stops at the end
        {2.0f, Timer::kClamp, 1.0f, -5.0f, 0.0f, false, 0.0f},
        {2.0f, 0, 1.0f, -5.0f, -4.0f, false, -2.0f},
        {2.0f, Timer::kClamp, 0.5f, 1.0f, 1.5f, false, 0.75f},
        {2.0f, Timer::kClamp | Timer::kLoop, 1.5f, 1.0f, 2.0f, true, 1.0f}, // advance never wraps
        {0.0f, 0, 0.0f, 0.0f, 0.0f, true, 1.0f},                            // zero duration: done at once
        {4.0f, Timer::kClamp, 0.0f, 4.0f, 4.0f, true, 1.0f},
    };
    for (const AdvanceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "duration " << c.fDuration << " flags " << c.nFlags << " start "
                                        << c.fStart << " dt " << c.fDt);
        Timer timer(c.fDuration, c.nFlags);
        timer.setElapsed(c.fStart);
        EXPECT_EQ(c.bDone, timer.advance(c.fDt));
        EXPECT_FLOAT_EQ(c.fElapsed, timer.getElapsed());
        EXPECT_FLOAT_EQ(c.fProgress, timer.getProgress());
        // Remaining time follows the elapsed time without a floor of its own: the unclamped step
        // to 3 of 2 seconds leaves -1, while the clamped one leaves 0.
        EXPECT_FLOAT_EQ(c.fDuration - c.fElapsed, timer.getRemaining());
    }
}

// With a zero duration, elapsed / duration cannot be computed, so progress takes only the two end
// values here: 1 once the elapsed time reaches zero, 0 while it is still negative.
TEST(TimerTest, ZeroDurationProgressAndFractions) {
    Timer timer(0.0f, 0);
    EXPECT_TRUE(timer.isDone());
    EXPECT_FLOAT_EQ(1.0f, timer.getProgress());
    EXPECT_FLOAT_EQ(0.0f, timer.getRemainingFraction());
    timer.setElapsed(-0.5f);
    EXPECT_FALSE(timer.isDone());
    EXPECT_FLOAT_EQ(0.0f, timer.getProgress());

    Timer four(4.0f, 0);
    four.setElapsed(1.0f);
    EXPECT_FLOAT_EQ(0.75f, four.getRemainingFraction());
    // Sets the elapsed time from the other end: 4 - 1 = 3.
    four.setRemaining(1.0f);
    EXPECT_FLOAT_EQ(3.0f, four.getElapsed());
}

// With the loop flag, rewinding removes whole durations and keeps the rest: 2.5 of 1 becomes 0.5,
// 2 of 2 becomes 0, and 0.5 of 2 stays. Without the flag, or with a duration of zero or less, the
// elapsed time goes to 0. The last case removes 4000 durations of 0.25 from 1000.125, and these
// values are exact in a float, so 0.125 remains without rounding.
TEST(TimerTest, RewindLoopsOnlyWithTheLoopFlag) {
    struct Case {
        float fDuration;
        int nFlags;
        float fElapsed;
        float fAfter;
    } cases[] = {
        {1.0f, Timer::kLoop, 2.5f, 0.5f},         {1.0f, 0, 2.5f, 0.0f},
        {0.0f, Timer::kLoop, 2.5f, 0.0f},         {-1.0f, Timer::kLoop, 2.5f, 0.0f},
        {2.0f, Timer::kLoop, 0.5f, 0.5f},         {2.0f, Timer::kLoop, 2.0f, 0.0f},
        {0.25f, Timer::kLoop, 1000.125f, 0.125f}, // many durations at once, no endless loop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "duration " << c.fDuration << " elapsed " << c.fElapsed);
        Timer timer(c.fDuration, c.nFlags);
        timer.setElapsed(c.fElapsed);
        timer.rewind();
        EXPECT_FLOAT_EQ(c.fAfter, timer.getElapsed());
    }
}

TEST(TimerTest, SetDurationRewindsOnlyWhenAsked) {
    Timer timer(5.0f, Timer::kLoop);
    timer.setElapsed(3.5f);
    timer.setDuration(1.0f, false);
    EXPECT_FLOAT_EQ(3.5f, timer.getElapsed()); // kept beyond the new duration
    // The duration is already 1, so only the rewind changes anything: the loop flag takes three
    // whole durations off 3.5 and leaves 0.5.
    timer.setDuration(1.0f, true);
    EXPECT_FLOAT_EQ(0.5f, timer.getElapsed());
    EXPECT_FLOAT_EQ(1.0f, timer.getDuration());
}

// Setting the clamp flag pulls the elapsed time into the range from 0 to the duration without
// waiting for the next advance, and the result tells whether the timer is then done. Here 5 of 2
// becomes 2, which is done.
TEST(TimerTest, SetFlagsClampsAtOnce) {
    Timer timer(2.0f, 0);
    timer.setElapsed(5.0f);
    EXPECT_TRUE(timer.setFlags(Timer::kClamp));
    EXPECT_FLOAT_EQ(2.0f, timer.getElapsed());
    EXPECT_EQ(Timer::kClamp, timer.getFlags());

    // The lower bound: -1 is raised to 0, which is short of the duration, so the result is false.
    Timer early(2.0f, 0);
    early.setElapsed(-1.0f);
    EXPECT_FALSE(early.setFlags(Timer::kClamp));
    EXPECT_FLOAT_EQ(0.0f, early.getElapsed());
}

} // namespace
