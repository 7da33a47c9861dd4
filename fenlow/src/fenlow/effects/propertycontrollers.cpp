/*
 * Changes a sprite's alpha, visibility, tint, scale, rotation, position, z or image from
 * controllers. The timed ones set a clamped clock in their constructor; apply then works out a
 * value from the clock's progress or elapsed time, writes it to the sprite and returns true once
 * finished. Some also write their first value in start. The oscillating ones without a duration
 * return false for good and run until removed, and the setters at the end do their work in one
 * apply. Rotation by speed is the exception: it works in update, from the time step alone.
 */
#include "fenlow/effects/propertycontrollers.h"

#include "fenlow/app/gamemode.h"
#include "fenlow/core/geometry.h"
#include "fenlow/graphics/sprite.h"
#include "orv2/error.h"
#include "orv2/list_impl.h"

#include <algorithm>
#include <cmath>

namespace {

// Two pi and pi as the controllers' formulas use them.
const float kTwoPi = 6.28f;
// Used by SCGrowBounce to put its end angle on the falling side of the sine arch.
const float kPi = 3.14159f;

// The clocked pattern: progress clamped to 0..1, done exactly when the duration has elapsed.
void setClock(Timer& timer, float fDuration) {
    timer.setDuration(fDuration, true);
    timer.setFlags(Timer::kClamp);
}

// A computed colour channel, truncated toward zero and kept within 0..255.
int channel(float fValue) {
    if (!(fValue > 0.0f)) {
        return 0; // also not-a-number
    }
    // Tested before the cast, because converting a float outside the range of int is undefined.
    // Truncation, not rounding, applies in between: 254.9 gives 254.
    if (fValue >= 255.0f) {
        return 255;
    }
    return static_cast<int>(fValue);
}

// lo + (hi - lo)(s + 1)/2 with s = sin(2 pi frequency t + phase).
float sinusoid(float fLo, float fHi, float fFrequency, float fPhase, float fT) {
    // The phase is in radians and the frequency in cycles per unit of the clock's time. With lo
    // 0.5, hi 1.5 and phase 0 the value starts at the middle, 1.0, rises to 1.5 about a quarter
    // cycle later and then falls to 0.5.
    float fS = std::sin(fT * kTwoPi * fFrequency + fPhase);
    return fLo + (fHi - fLo) * (fS + 1.0f) * 0.5f;
}

} // namespace

// ---- SCLinearFade ----

SCLinearFade::SCLinearFade(float fFrom, float fTo, float fDuration, bool bAbsolute)
    : m_fFrom(fFrom), m_fTo(fTo), m_bAbsolute(bAbsolute) {
    ORV_TRACE("SCLinearFade::SCLinearFade");
    setClock(*m_pTimer, fDuration);
}

void SCLinearFade::start(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCLinearFade::start");
    pSprite->setAlpha(m_bAbsolute ? m_fFrom : pSprite->getAlpha() * m_fFrom);
}

bool SCLinearFade::apply(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCLinearFade::apply");
    // Straight line between the two ends: from 1 to 0 at progress 0.25 gives 0.75. Clamped
    // progress keeps it from running past m_fTo when the last step is longer than the time left.
    float fValue = m_fFrom + m_pTimer->getProgress() * (m_fTo - m_fFrom);
    pSprite->setAlpha(m_bAbsolute ? fValue : pSprite->getAlpha() * fValue);
    return m_pTimer->isDone();
}

// ---- SCSinusoidAlpha ----

SCSinusoidAlpha::SCSinusoidAlpha(float fFrequency, float fPhase)
    : m_fFrequency(fFrequency), m_fLo(0.0f), m_fHi(1.0f), m_fPhase(fPhase) {}

SCSinusoidAlpha::SCSinusoidAlpha(float fLo, float fHi, float fFrequency, float fPhase)
    : m_fFrequency(fFrequency), m_fLo(fLo), m_fHi(fHi), m_fPhase(fPhase) {}

bool SCSinusoidAlpha::apply(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCSinusoidAlpha::apply");
    pSprite->setAlpha(sinusoid(m_fLo, m_fHi, m_fFrequency, m_fPhase, m_pTimer->getElapsed()));
    // Never done: the wave goes on until the controller is removed.
    return false;
}

// ---- SCBlink ----

SCBlink::SCBlink(float fOnTime, float fOffTime, float fTotal)
    : m_fOnTime(fOnTime), m_fOffTime(fOffTime), m_fTotal(fTotal) {}

bool SCBlink::apply(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCBlink::apply");
    float fT = m_pTimer->getElapsed();
    // A total of 0 or less blinks without end. Otherwise the sprite is left visible at the end,
    // whichever part of the cycle the clock was in.
    if (m_fTotal > 0.0f && fT > m_fTotal) {
        pSprite->setVisible(true);
        return true;
    }
    float fCycle = m_fOnTime + m_fOffTime;
    // Whole cycles truncated in float: no integer conversion of a huge or undefined quotient.
    float fInCycle = fT - fCycle * std::trunc(fT / fCycle);
    // With both times 0 the position in the cycle is not-a-number, the comparison is false and the
    // sprite stays hidden.
    pSprite->setVisible(m_fOnTime > fInCycle);
    return false;
}

// ---- SCLinearTint ----

SCLinearTint::SCLinearTint(Color from, Color to, float fDuration)
    : m_from(from), m_to(to), m_fDeltaR(to.r / 255.0f - from.r / 255.0f),
      m_fDeltaG(to.g / 255.0f - from.g / 255.0f), m_fDeltaB(to.b / 255.0f - from.b / 255.0f) {
    ORV_TRACE("SCLinearTint::SCLinearTint");
    setClock(*m_pTimer, fDuration);
}

void SCLinearTint::start(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCLinearTint::start");
    pSprite->setTint(m_from);
}

bool SCLinearTint::apply(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCLinearTint::apply");
    // The end colour is written as given rather than computed, since rounding and truncation in
    // the formula below could leave a channel one short of it.
    if (m_pTimer->isDone()) {
        pSprite->setTint(m_to);
    } else {
        float fP = m_pTimer->getProgress();
        // The deltas are fractions of 255, so each channel is interpolated in 0..1 and scaled
        // back: red from 100 to 200 at progress 0.25 comes to about 125.
        pSprite->setTint(Color(channel((m_from.r / 255.0f + fP * m_fDeltaR) * 255.0f),
                               channel((m_from.g / 255.0f + fP * m_fDeltaG) * 255.0f),
                               channel((m_from.b / 255.0f + fP * m_fDeltaB) * 255.0f), 255));
    }
    return m_pTimer->isDone();
}

// ---- SCPulseColor ----

SCPulseColor::SCPulseColor(Color base, Color other, float fAngularSpeed)
    : m_base(base), m_nDeltaR(int(other.r) - int(base.r)), m_nDeltaG(int(other.g) - int(base.g)),
      m_nDeltaB(int(other.b) - int(base.b)), m_fAngularSpeed(fAngularSpeed) {}

bool SCPulseColor::apply(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCPulseColor::apply");
    // The angular speed is in radians per unit of time, not in cycles. The sine also goes
    // negative, so the tint swings to both sides of the base: base 200 and other 250 range over
    // 150..250, while base 200 and other 100 would reach 300 and are held at 255 by channel.
    float fSin = std::sin(m_pTimer->getElapsed() * m_fAngularSpeed);
    pSprite->setTint(Color(channel(float(m_nDeltaR) * fSin + float(m_base.r)),
                           channel(float(m_nDeltaG) * fSin + float(m_base.g)),
                           channel(float(m_nDeltaB) * fSin + float(m_base.b)), 255));
    return false;
}

// ---- SCApplyPalette ----

SCApplyPalette::SCApplyPalette(ORV::SmartPtr<Image> pPalette, float fDuration) : m_pPalette(pPalette) {
    ORV_TRACE("SCApplyPalette::SCApplyPalette");
    setClock(*m_pTimer, fDuration);
}

bool SCApplyPalette::apply(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCApplyPalette::apply");
    // Without a palette the tint is left alone, but the clock still decides when the controller is
    // done.
    if (ORV::notNULL(m_pPalette)) {
        // Width minus one keeps the column inside the image at progress 1. A palette 256 wide is
        // read at column 127 at progress 0.5 and at column 255 at the end; only row 0 is used.
        int nX = static_cast<int>(m_pTimer->getProgress() * float(m_pPalette->getWidth() - 1));
        pSprite->setTint(m_pPalette->getPixel(nX, 0));
    }
    return m_pTimer->isDone();
}

// ---- SCScale ----

SCScale::SCScale(float fFrom, float fTo, float fDuration)
    : m_bTwoAxis(false), m_fFromX(fFrom), m_fFromY(0.0f), m_fDeltaX(fTo - fFrom), m_fDeltaY(0.0f),
      m_fToX(fTo), m_fToY(0.0f) {
    ORV_TRACE("SCScale::SCScale");
    setClock(*m_pTimer, fDuration);
}

SCScale::SCScale(float fFromX, float fToX, float fFromY, float fToY, float fDuration)
    : m_bTwoAxis(true), m_fFromX(fFromX), m_fFromY(fFromY), m_fDeltaX(fToX - fFromX),
      m_fDeltaY(fToY - fFromY), m_fToX(fToX), m_fToY(fToY) {
    ORV_TRACE("SCScale::SCScale");
    setClock(*m_pTimer, fDuration);
}

bool SCScale::apply(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCScale::apply");
    if (m_pTimer->isDone()) {
        // The target itself, free of the rounding in from + delta. The single-axis form leaves the
        // Y fields at 0, so X must serve for both axes here and below.
        pSprite->setScale(m_fToX, m_bTwoAxis ? m_fToY : m_fToX);
        return true;
    }
    float fP = m_pTimer->getProgress();
    float fX = fP * m_fDeltaX + m_fFromX;
    pSprite->setScale(fX, m_bTwoAxis ? fP * m_fDeltaY + m_fFromY : fX);
    return false;
}

// ---- SCSinusoidScale ----

SCSinusoidScale::SCSinusoidScale(float fLo, float fHi, float fFrequency, float fPhase)
    : m_fLo(fLo), m_fHi(fHi), m_fFrequency(fFrequency), m_fPhase(fPhase) {
    ORV_TRACE("SCSinusoidScale::SCSinusoidScale");
    m_pTimer->setElapsed(0.0f);
}

void SCSinusoidScale::start(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCSinusoidScale::start");
    // Sets the scale for the clock's present time at the start; from elapsed 0 with phase 0 that
    // is midway between lo and hi.
    apply(pSprite);
}

bool SCSinusoidScale::apply(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCSinusoidScale::apply");
    pSprite->setScale(sinusoid(m_fLo, m_fHi, m_fFrequency, m_fPhase, m_pTimer->getElapsed()));
    return false;
}

// ---- SCGrowBounce ----

namespace {

// asin of part / peak, with the ratio kept within -1..1 (0 for a peak of 0), so that the arch
// is always defined.
float archAngle(float fPart, float fPeak) {
    // A part beyond the peak is cut to the peak: start 3 with peak 2 gives a ratio of 1, an angle
    // of half pi and thus a first scale of 2, not 3.
    float fRatio = fPeak != 0.0f ? fPart / fPeak : 0.0f;
    if (!(fRatio == fRatio)) {
        fRatio = 0.0f; // not-a-number parts
    }
    return std::asin(std::min(1.0f, std::max(-1.0f, fRatio)));
}

} // namespace

// The scale follows peak * sin(theta), from the start value on the rising side to the end value on
// the falling side. Start 0, peak 1.2 and end 1 give angles 0 and about 2.157, so the peak, at
// half pi, comes after about 73% of the duration and the scale then sinks back to 1.
SCGrowBounce::SCGrowBounce(float fStart, float fPeak, float fEnd, float fDuration)
    : m_fTheta0(archAngle(fStart, fPeak)), m_fTheta1(kPi - archAngle(fEnd, fPeak)), m_fOmega(0.0f),
      m_fPeak(fPeak) {
    ORV_TRACE("SCGrowBounce::SCGrowBounce");
    // Avoids dividing by 0. Omega then stays 0, and apply takes the end angle as soon as the clock
    // is done.
    if (fDuration > 0.0f) {
        m_fOmega = (m_fTheta1 - m_fTheta0) / fDuration;
    }
    setClock(*m_pTimer, fDuration);
}

void SCGrowBounce::start(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCGrowBounce::start");
    apply(pSprite);
}

bool SCGrowBounce::apply(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCGrowBounce::apply");
    // At the end the end angle itself: the same as theta0 + omega * duration, and defined for a
    // duration of 0 too.
    float fTheta = m_pTimer->isDone() ? m_fTheta1 : m_pTimer->getElapsed() * m_fOmega + m_fTheta0;
    pSprite->setScale(std::sin(fTheta) * m_fPeak);
    return m_pTimer->isDone();
}

// Makes the mode's sprites grow and bounce together about one shared pivot. The mode must not be
// null; sprites without an image are skipped.
void growBounceModeSprites(GameMode* pMode, const Point& pivot, float fStart, float fPeak, float fEnd,
                           float fDuration) {
    ORV_TRACE("growBounceModeSprites");
    ORV::List<ORV::SmartPtr<Sprite>> lSprites = pMode->getAllSprites();
    for (int i = 0; i < lSprites.getLength(); ++i) {
        ORV::SmartPtr<Sprite> pSprite = lSprites[i];
        ORV::SmartPtr<Image> pImage = pSprite->getImage();
        if (ORV::isNULL(pImage)) {
            continue;
        }
        // A private copy, so that moving its insertion point leaves other sprites' images alone.
        // Setting an image shows the sprite: a hidden one stays hidden.
        bool bVisible = pSprite->isVisible();
        pSprite->setImage(pImage->clone());
        if (!bVisible) {
            pSprite->setVisible(false);
        }
        // Must come after the clone is set, since this call moves the insertion point of the image
        // the sprite holds at that moment.
        pSprite->setPosition(pivot, true);
        pSprite->addController(new SCGrowBounce(fStart, fPeak, fEnd, fDuration));
    }
}

// ---- SCRotate ----

SCRotate::SCRotate(float fSpeed) : m_bBySpeed(true), m_fSpeed(fSpeed), m_fFrom(0.0f), m_fTo(0.0f) {}

SCRotate::SCRotate(float fFrom, float fTo, float fDuration)
    : m_bBySpeed(false), m_fSpeed(0.0f), m_fFrom(fFrom), m_fTo(fTo) {
    ORV_TRACE("SCRotate::SCRotate");
    setClock(*m_pTimer, fDuration);
}

void SCRotate::start(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCRotate::start");
    // The speed form turns on from whatever rotation the sprite already has.
    if (!m_bBySpeed) {
        pSprite->setRotation(m_fFrom);
    }
}

bool SCRotate::apply(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCRotate::apply");
    if (m_bBySpeed) {
        return false;
    }
    pSprite->setRotation(lerpAngle(m_fFrom, m_fTo, m_pTimer->getProgress()));
    return m_pTimer->isDone();
}

bool SCRotate::update(float fDt, ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCRotate::update");
    // The step is added to the sprite's current rotation, so changes made elsewhere are kept:
    // speed 90 and a step of 0.5 add 45.
    if (m_bBySpeed) {
        // The timer is never advanced in this form, so finish (update by the remaining time,
        // 0) leaves the rotation where it is.
        pSprite->setRotation(pSprite->getRotation() + m_fSpeed * fDt);
        return false;
    }
    return SpriteController::update(fDt, pSprite);
}

// ---- SCSinusoidRotate ----

SCSinusoidRotate::SCSinusoidRotate(float fBase, float fAmplitude, float fPeriod, float fDuration)
    : m_fBase(fBase), m_fAmplitude(fAmplitude), m_fPeriod(fPeriod), m_fDuration(fDuration) {
    ORV_TRACE("SCSinusoidRotate::SCSinusoidRotate");
    m_pTimer->setElapsed(0.0f);
    // Only a positive duration clamps the clock; otherwise elapsed time must keep growing for the
    // swing to go on.
    if (fDuration > 0.0f) {
        setClock(*m_pTimer, fDuration);
    }
}

void SCSinusoidRotate::start(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCSinusoidRotate::start");
    apply(pSprite);
}

bool SCSinusoidRotate::apply(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCSinusoidRotate::apply");
    // Base 10, amplitude 5 and period 2 give 10 at time 0, about 15 at 0.5 and about 5 at 1.5. The
    // period must not be 0. Nothing returns the sprite to the base at the end, so a duration that
    // is a multiple of half the period is needed to stop near it.
    pSprite->setRotation(std::sin(m_pTimer->getElapsed() * kTwoPi / m_fPeriod) * m_fAmplitude + m_fBase);
    // Without a duration the swing has no end (its unclamped clock of duration 0 would report
    // done at once).
    return m_fDuration > 0.0f && m_pTimer->isDone();
}

// ---- One-shot setters ----

namespace {

// The insertion point of the sprite's image from alignment flags; nothing without an image.
void alignImage(Sprite& sprite, int nFlags) {
    ORV::SmartPtr<Image> pImage = sprite.getImage();
    if (ORV::notNULL(pImage)) {
        // This changes the image itself and no copy is made, unlike in growBounceModeSprites, so
        // other sprites holding the same image are affected too.
        pImage->alignInsPoint(nFlags);
    }
}

} // namespace

SCSetPosition::SCSetPosition(const Point& position) : m_position(position) {}

bool SCSetPosition::apply(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCSetPosition::apply");
    pSprite->setPosition(m_position);
    return true;
}

SCSetInsPoint::SCSetInsPoint(int nFlags) : m_nFlags(nFlags) {}

bool SCSetInsPoint::apply(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCSetInsPoint::apply");
    alignImage(*pSprite, m_nFlags);
    return true;
}

SCSetScreenPosition::SCSetScreenPosition(const Point& position, int nFlags)
    : m_position(position), m_nFlags(nFlags) {}

bool SCSetScreenPosition::apply(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCSetScreenPosition::apply");
    alignImage(*pSprite, m_nFlags);
    pSprite->setPosition(m_position);
    return true;
}

SCSetZOrder::SCSetZOrder(int nZ) : m_nZ(nZ) {}

bool SCSetZOrder::apply(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCSetZOrder::apply");
    pSprite->setZ(m_nZ);
    return true;
}

SCReplaceImage::SCReplaceImage(const ORV::String& sImageName) : m_sName(sImageName), m_bByName(true) {}

SCReplaceImage::SCReplaceImage(ORV::SmartPtr<Image> pImage) : m_pImage(pImage), m_bByName(false) {}

bool SCReplaceImage::apply(ORV::SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCReplaceImage::apply");
    // The flag decides, not a null test, so a null image given to the second constructor is passed
    // on as it is. A name is handed to the sprite only now, not at construction. Setting an image
    // also shows a hidden sprite.
    if (m_bByName) {
        pSprite->setImage(m_sName.c_str());
    } else {
        pSprite->setImage(m_pImage);
    }
    return true;
}
