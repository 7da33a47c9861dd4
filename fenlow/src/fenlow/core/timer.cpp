#include "fenlow/core/timer.h"

#include "orv2/error.h"

#include <cmath>

Timer::Timer(float fDuration, int nFlags) : m_fDuration(fDuration), m_fElapsed(0.0f), m_nFlags(nFlags) {}

bool Timer::advance(float fDt) {
    ORV_TRACE("Timer::advance");
    m_fElapsed += fDt;
    if ((m_nFlags & kClamp) != 0) {
        // Written as "not greater" so that a not-a-number time is clamped too.
        if (!(m_fElapsed > 0.0f)) {
            m_fElapsed = 0.0f;
        }
        if (!(m_fDuration > m_fElapsed)) {
            m_fElapsed = m_fDuration;
        }
    }
    return isDone();
}

void Timer::rewind() {
    ORV_TRACE("Timer::rewind");
    if (m_fDuration > 0.0f) {
        if (m_fDuration <= m_fElapsed) {
            // Whole durations off at once: the same result as subtracting one at a time, without
            // a loop whose length depends on how far the time ran.
            m_fElapsed = std::fmod(m_fElapsed, m_fDuration);
        }
        if ((m_nFlags & kLoop) == 0) {
            m_fElapsed = 0.0f;
        }
    } else {
        m_fElapsed = 0.0f;
    }
}

void Timer::setDuration(float fDuration, bool bRewind) {
    ORV_TRACE("Timer::setDuration");
    m_fDuration = fDuration;
    if (bRewind) {
        rewind();
    }
}

float Timer::getProgress() const {
    if (m_fDuration == 0.0f) {
        return isDone() ? 1.0f : 0.0f;
    }
    return m_fElapsed / m_fDuration;
}

float Timer::getRemainingFraction() const {
    if (m_fDuration == 0.0f) {
        return 0.0f;
    }
    return (m_fDuration - m_fElapsed) / m_fDuration;
}

bool Timer::setFlags(int nFlags) {
    ORV_TRACE("Timer::setFlags");
    m_nFlags = nFlags;
    return advance(0.0f);
}
