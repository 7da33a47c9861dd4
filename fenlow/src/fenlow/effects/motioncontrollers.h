// The motion, reveal and wipe controllers: sprite controllers whose work is more than setting one
// property. SCLinearPath moves a sprite along a straight line and composes with any other motion
// of it; SCVerticalParabola throws it along a parabola; SCVerticalProgress reveals an image row
// by row from the bottom (a filling gauge); SCWipe makes a sprite disappear by cutting its image
// down toward one edge, optionally split into two halves that retract in opposite directions.
//
// Each is made with new and handed to Sprite::addController; the sprite owns it from then on.
// Clocked ones ("set to d": duration d with the clamp flag, so progress runs 0..1 and they are
// done exactly at d) land on their end state when finished. Main thread only.
#pragma once

#include "fenlow/core/point.h"
#include "fenlow/graphics/image.h"
#include "fenlow/graphics/spritecontroller.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

// Moves a sprite along the straight line from -> to. Each update adds only the change of the
// controller's own displacement since the last one, so the path is laid over any other movement
// of the sprite in the same frame, and the relative form moves it by exactly the vector from
// wherever it stands.
class SCLinearPath : public SpriteController {
public:
    // How setPath reads its time argument.
    enum PathType {
        kByDuration = 0, // t is the duration in seconds
        kBySpeed = 1     // t is a speed in pixels per second (0: practically never arrives)
    };

    // Relative: moves the sprite by the vector to, from where it is when it starts.
    SCLinearPath(const Point& to, float fTime, int eType);
    // Absolute: start puts the sprite at from, then it moves to to.
    SCLinearPath(const Point& from, const Point& to, float fTime, int eType);

    // Absolute form: the sprite goes to from. Both forms: no displacement applied yet.
    void start(ORV::SmartPtr<Sprite> pSprite) override;
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;
    // Stores the path and sets the clock from the time by eType; restarts the clock but keeps
    // the displacement applied so far, which the next update takes back. An eType other than
    // kByDuration or kBySpeed throws FatalErrorException "Unsupported eType" (the path is stored
    // all the same).
    virtual void setPath(const Point& from, const Point& to, float fTime, int eType);

private:
    Point m_offset;        // displacement applied to the sprite so far
    Point m_from;          // start of the path (relative form: (0, 0))
    Point m_to;            // end of the path
    bool m_bAbsoluteStart; // start places the sprite at m_from
};

// Moves a sprite from -> to over the duration with y a quadratic of the progress q: the start
// tangent passes through control y at a third of the time, so a control y above both ends throws
// the sprite up in an arc. The sprite keeps its place until the first update.
class SCVerticalParabola : public SpriteController {
public:
    SCVerticalParabola(const Point& from, const Point& to, float fControlY, float fDuration);
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;

private:
    Point m_from; // start of the path
    float m_fDx;  // to.x - from.x
    float m_fB;   // linear coefficient of y
    float m_fC;   // quadratic coefficient of y
};

// Reveals an image from its bottom row upward at a speed in rows per second until the target
// row count: the sprite shows the bottom rows as a part of the image whose insertion point keeps
// them where they sit in the whole picture (its top-left corner at the sprite's position). The
// sprite keeps its own image until the first whole row is revealed. Not clocked: finish does not
// complete it. A negative speed shrinks the shown rows; fewer than none show nothing.
class SCVerticalProgress : public SpriteController {
public:
    // The image from GameApp::getImage; its lookup errors pass through.
    SCVerticalProgress(int nTargetRows, float fSpeed, const char* pImageName);
    // Grows toward the target; true once the shown rows equal it.
    bool update(float fDt, ORV::SmartPtr<Sprite> pSprite) override;
    void setTarget(int nTargetRows) { m_nTarget = nTargetRows; }

private:
    float m_fShown;                // rows shown so far (fractional)
    int m_nTarget;                 // rows to reach
    float m_fSpeed;                // rows per second
    ORV::SmartPtr<Image> m_pImage; // the whole picture; shared
};

// Cuts a sprite's image down to nothing over the duration, the visible pixels never moving on
// screen. Types: 0 shrinks toward the top, 1 toward the bottom, 2 toward the left, 3 toward the
// right. Split: the sprite keeps the top (left) half and a second sprite in the same mode shows
// the other half; the halves retract away from each other (types 0 and 1 alike vertically, 2
// and 3 alike horizontally). When done it optionally removes the sprite (and the second one)
// from the mode.
//
// The cut is taken from the sprite's image, size and integer position when the wipe begins: at
// start when the sprite is in a mode, else (or when it was never started, as in a queue) at its
// first update. A sprite without an image is only timed (and removed when done).
class SCWipe : public SpriteController {
public:
    // The types: the side the picture shrinks toward.
    static constexpr int kWipeUp = 0, kWipeDown = 1, kWipeLeft = 2, kWipeRight = 3;

    // A type outside kWipeUp..kWipeRight fails the assertion "nType >= 0 && nType <= 3".
    SCWipe(int nType, bool bSplit, float fDuration, bool bRemoveWhenDone);
    // Releases the second sprite; it stays in its mode.
    ~SCWipe() override;

    void start(ORV::SmartPtr<Sprite> pSprite) override;
    bool update(float fDt, ORV::SmartPtr<Sprite> pSprite) override;
    // The second sprite of a split wipe once begun; null otherwise.
    ORV::SmartPtr<Sprite> getSecondSprite() const { return m_pSecond; }

private:
    // Takes the sprite's geometry and, when split, cuts it in two.
    void begin(ORV::SmartPtr<Sprite> pSprite);

    int m_nType;                     // kWipeUp .. kWipeRight
    bool m_bSplit;                   // two halves
    ORV::SmartPtr<Sprite> m_pSecond; // the other half when split; held, not owned by the mode
    int m_nHeight;                   // the sprite's canvas size when the wipe began
    int m_nWidth;
    int m_nX; // the sprite's position when the wipe began, truncated
    int m_nY;
    ORV::SmartPtr<Image> m_pImage; // the sprite's image when the wipe began
    bool m_bRemoveWhenDone;        // take the sprite(s) off the mode at the end
    bool m_bBegun;                 // begin has run
};
