// The property controllers: small SpriteController classes that each drive one visual property
// of one sprite (alpha, visibility, tint, scale, rotation, position, insertion point, z order or
// image), plus growBounceModeSprites, which makes a whole screen swell and settle.
//
// Each is made with new, configured completely by its constructor and handed to
// Sprite::addController; the sprite owns it from then on. Clocked controllers ("set to d": the
// timer gets duration d and the clamp flag, so progress runs 0..1 and they are done exactly at
// d) compute their property from the timer's progress and end when it is done; finish lands on
// their end state at once. The sinusoids, SCPulseColor, SCRotate by speed and SCBlink without a
// total never end by themselves: their finish sets their clock back to 0 and shows that state.
// The setters act at their first update and are then done.
//
// Colours are computed per channel and clamped to 0..255 (a swing past either end stays at the
// end, it never wraps round to the other). Times in seconds, angles in degrees unless a name
// says radians. Main thread only.
#pragma once

#include "fenlow/core/color.h"
#include "fenlow/core/point.h"
#include "fenlow/graphics/image.h"
#include "fenlow/graphics/spritecontroller.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

class GameMode;

// ---- Alpha ----

// Alpha from -> to over the duration. Absolute: the alpha is the interpolated value. Relative:
// start multiplies the sprite's alpha by from, and every update multiplies the sprite's present
// alpha again by the interpolated factor (so the factors compound from frame to frame).
class SCLinearFade : public SpriteController {
public:
    SCLinearFade(float fFrom, float fTo, float fDuration, bool bAbsolute);
    void start(ORV::SmartPtr<Sprite> pSprite) override;
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;

private:
    float m_fFrom;    // alpha (or factor) at the start
    float m_fTo;      // alpha (or factor) at the end
    bool m_bAbsolute; // false: multiply the sprite's present alpha
};

// Alpha lo + (hi - lo)(s + 1)/2 with s = sin(2 pi frequency t + phase); never done. The first
// value is set at the first update.
class SCSinusoidAlpha : public SpriteController {
public:
    // lo 0, hi 1.
    SCSinusoidAlpha(float fFrequency, float fPhase);
    SCSinusoidAlpha(float fLo, float fHi, float fFrequency, float fPhase);
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;

private:
    float m_fFrequency; // cycles per second
    float m_fLo;        // alpha at the trough
    float m_fHi;        // alpha at the crest
    float m_fPhase;     // radians
};

// ---- Visibility ----

// Cycles of on time visible, then off time hidden, each cycle starting visible. With a total
// above 0 it ends once the elapsed time passes the total, leaving the sprite visible; with 0 or
// less it runs until removed.
class SCBlink : public SpriteController {
public:
    SCBlink(float fOnTime, float fOffTime, float fTotal);
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;

private:
    float m_fOnTime;  // visible part of a cycle
    float m_fOffTime; // hidden part of a cycle
    float m_fTotal;   // running time; 0 or less: no end
};

// ---- Colour ----

// Tint from -> to over the duration, red, green and blue interpolated with alpha 255 on the way
// (start sets from, the end sets to, each with its own alpha).
class SCLinearTint : public SpriteController {
public:
    SCLinearTint(Color from, Color to, float fDuration);
    void start(ORV::SmartPtr<Sprite> pSprite) override;
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;

private:
    Color m_from;    // tint at the start
    Color m_to;      // tint at the end
    float m_fDeltaR; // (to - from) / 255 per channel
    float m_fDeltaG;
    float m_fDeltaB;
};

// Tint base + (other - base) sin(speed t) per channel, alpha 255; never done. The colour swings
// from base - (other - base) to other, each channel clamped to 0..255.
class SCPulseColor : public SpriteController {
public:
    SCPulseColor(Color base, Color other, float fAngularSpeed);
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;

private:
    Color m_base;  // colour at sin 0
    int m_nDeltaR; // other - base per channel
    int m_nDeltaG;
    int m_nDeltaB;
    float m_fAngularSpeed; // radians per second
};

// Tint from the top row of a palette strip over the duration: its left pixel at the start, its
// right pixel at the end, each with the pixel's alpha. Without a palette the tint is left alone.
class SCApplyPalette : public SpriteController {
public:
    SCApplyPalette(ORV::SmartPtr<Image> pPalette, float fDuration);
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;

private:
    ORV::SmartPtr<Image> m_pPalette; // the colour strip; shared
};

// ---- Scale ----

// Scale from -> to over the duration: uniform, or x and y separately.
class SCScale : public SpriteController {
public:
    SCScale(float fFrom, float fTo, float fDuration);
    SCScale(float fFromX, float fToX, float fFromY, float fToY, float fDuration);
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;

private:
    bool m_bTwoAxis; // x and y separately; otherwise the x fields serve both
    float m_fFromX;
    float m_fFromY;
    float m_fDeltaX; // to - from
    float m_fDeltaY;
    float m_fToX;
    float m_fToY;
};

// Uniform scale lo + (hi - lo)(s + 1)/2 with s = sin(2 pi frequency t + phase), from start on;
// never done.
class SCSinusoidScale : public SpriteController {
public:
    SCSinusoidScale(float fLo, float fHi, float fFrequency, float fPhase);
    void start(ORV::SmartPtr<Sprite> pSprite) override;
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;

private:
    float m_fLo;        // scale at the trough
    float m_fHi;        // scale at the crest
    float m_fFrequency; // cycles per second
    float m_fPhase;     // radians
};

// Uniform scale along one arch of a sine over the duration: start, up to peak, down to end
// (scale = peak sin(theta), theta from asin(start / peak) to pi - asin(end / peak)).
// start and end should lie within -peak..peak; outside, they are taken as -peak or peak, and a
// peak of 0 keeps the scale at 0. A duration of 0 shows the end at the first update.
class SCGrowBounce : public SpriteController {
public:
    SCGrowBounce(float fStart, float fPeak, float fEnd, float fDuration);
    void start(ORV::SmartPtr<Sprite> pSprite) override;
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;

private:
    float m_fTheta0; // radians at the start
    float m_fTheta1; // radians at the end
    float m_fOmega;  // radians per second
    float m_fPeak;   // the arch's height
};

// Every sprite of the mode that has an image gets a private clone of it, is moved to the pivot
// with its picture kept in place (so it scales about the pivot) and gets an SCGrowBounce. Sprites
// without an image are skipped; visibility is kept.
void growBounceModeSprites(GameMode* pMode, const Point& pivot, float fStart, float fPeak, float fEnd,
                           float fDuration);

// ---- Rotation ----

// By speed: turns the sprite speed degrees per second from whatever rotation it has, never done
// (start keeps the present rotation; finish does not move it). From-to: start sets from, then
// the rotation runs along the shorter way to to over the duration (350 -> 10 passes 360 and ends
// at 370; the result is not wrapped).
class SCRotate : public SpriteController {
public:
    explicit SCRotate(float fSpeed);
    SCRotate(float fFrom, float fTo, float fDuration);
    void start(ORV::SmartPtr<Sprite> pSprite) override;
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;
    bool update(float fDt, ORV::SmartPtr<Sprite> pSprite) override;

private:
    bool m_bBySpeed; // the speed form (a speed of 0 then holds the rotation)
    float m_fSpeed;  // degrees per second; 0 for the from-to form
    float m_fFrom;   // degrees
    float m_fTo;     // degrees
};

// Rotation base + amplitude sin(2 pi t / period), from start on. With a duration above 0 it ends
// then; with 0 or less it runs until removed.
class SCSinusoidRotate : public SpriteController {
public:
    SCSinusoidRotate(float fBase, float fAmplitude, float fPeriod, float fDuration);
    void start(ORV::SmartPtr<Sprite> pSprite) override;
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;

private:
    float m_fBase;      // degrees at sin 0
    float m_fAmplitude; // degrees
    float m_fPeriod;    // seconds per swing
    float m_fDuration;  // seconds; 0 or less: no end
};

// ---- One-shot setters: act at the first update, then done ----

// Moves the sprite (IVisualObject::setPosition).
class SCSetPosition : public SpriteController {
public:
    explicit SCSetPosition(const Point& position);
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;

private:
    Point m_position; // screen position
};

// Aligns the insertion point of the sprite's image by alignment flags (Image::alignInsPoint).
// The image itself changes, for every sprite that shares it; a sprite without an image is left
// alone.
class SCSetInsPoint : public SpriteController {
public:
    explicit SCSetInsPoint(int nFlags);
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;

private:
    int m_nFlags; // alignment flags
};

// Aligns the image's insertion point as SCSetInsPoint, then moves the sprite.
class SCSetScreenPosition : public SpriteController {
public:
    SCSetScreenPosition(const Point& position, int nFlags);
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;

private:
    Point m_position; // screen position
    int m_nFlags;     // alignment flags
};

// Sets the sprite's z (re-sorting it in its mode).
class SCSetZOrder : public SpriteController {
public:
    explicit SCSetZOrder(int nZ);
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;

private:
    int m_nZ; // the new z
};

// Gives the sprite another image: one looked up by name through the application (its lookup
// errors pass through, and the sprite keeps its image), or the image given (null hides it).
class SCReplaceImage : public SpriteController {
public:
    explicit SCReplaceImage(const ORV::String& sImageName);
    explicit SCReplaceImage(ORV::SmartPtr<Image> pImage);
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;

private:
    ORV::String m_sName;           // image name; empty for the image form
    ORV::SmartPtr<Image> m_pImage; // the image; null for the name form
    bool m_bByName;                // the name form
};
