// The particle system: short-lived visual effects (sparks, smoke, stars, confetti).
//
// A Particle is one moving element: a sprite with an image, an animated sprite, or a nested
// emitter, moved by its own velocity and acceleration and faded, scaled, rotated and tinted over
// its lifetime. Its sprite is an ordinary sprite of its mode, drawn like any other; an emitter
// particle has no picture of its own.
//
// A ParticleEmitter holds a particle definition (the fields of ParticleDefinition, usually read
// from a definition file by ParticleEmitter::load, see particledef.cpp), spawns particles with
// parameters drawn from the definition's ranges, keeps its live particles and updates them.
//
// A GameMode keeps a list of free particles of its own and runs updateParticleList over it once
// per frame: particles handed to it live there until they die, and when a dead one carried a
// nested emitter, that emitter's particles move into the list and live on.
//
// All emitters draw from the process's default generator (ParticleEmitter::getRandom), so
// emissions depend on the order in which emitters and the program's other random draws run. Main thread only.
#pragma once

#include "fenlow/animation/animsprite.h"
#include "fenlow/core/point.h"
#include "fenlow/core/rect.h"
#include "fenlow/graphics/image.h"
#include "fenlow/graphics/sprite.h"
#include "orv2/list_impl.h"
#include "orv2/random.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

class GameMode;
class ParticleEmitter;

// One moving element. Held through SmartPtr<Particle>: by an emitter's list, a mode's list or a
// controller; the last holder deletes it, and its destructor takes its sprite off the mode.
//
// Owns its nested emitter (deleted with the particle); shares its sprite with the mode and its
// palette with others; borrows its mode and the emitter it is relative to.
class Particle : public ORV::RefCountedObject {
public:
    static constexpr float kForever = 86400.0f; // lifetime and fade-out start of a new particle

    // A new AnimSprite(animation, x, y, z) becomes the sprite, is added to the mode and plays
    // its "default" sequence at that sequence's rate and loop flag (an animation without a
    // sequence of that name leaves the sprite stopped and without picture). A null mode fails
    // the assertion "m_pMode".
    Particle(GameMode* pMode, int nX, int nY, ORV::SmartPtr<Animation> pAnimation, int nZ);
    // A new Sprite(image, x, y, z), added to the mode. A null mode fails "m_pMode".
    Particle(GameMode* pMode, int nX, int nY, ORV::SmartPtr<Image> pImage, int nZ);
    // No sprite: the emitter (owned from now on; no SmartPtr may hold it) becomes the nested
    // emitter and is placed at (x, y).
    Particle(GameMode* pMode, int nX, int nY, ParticleEmitter* pEmitter);
    // Wraps a sprite that is already in a mode: that mode, and the sprite's position. A sprite
    // in no mode fails the assertion "m_pMode" here, since the particle could never take it off
    // its mode when it dies.
    explicit Particle(ORV::SmartPtr<Sprite> pSprite);
    // Takes the sprite off the mode when it should (and there is one), then deletes the nested
    // emitter, whose own particles go with it unless someone else holds them.
    ~Particle() override;
    Particle(const Particle&) = delete;
    Particle& operator=(const Particle&) = delete;

    // One step of dt seconds: delay, age, animation, nested emitter, motion, bounce and kill
    // tests, then scale, alpha, tint and rotation for the age reached. A dead particle does
    // nothing. A particle is dead after the step in which its lifetime runs out, its animation
    // stops (with die-with-animation) or it leaves its kill rectangle.
    virtual void update(float fDt);

    // ---- Position and motion ----

    // The particle's own x, y (relative to its emitter while it is relative to one); the sprite
    // follows at the next update.
    void setPosition(const Point& pos) { setPosition(pos.x, pos.y); }
    void setPosition(float fX, float fY) {
        m_fX = fX;
        m_fY = fY;
    }
    Point getPosition() const { return Point(m_fX, m_fY); }
    // Where the particle is shown: the sprite's position, or the nested emitter's; x, y when it
    // has neither.
    void getPosition(float& fX, float& fY);
    // Pixels per second.
    void setVelocity(float fVX, float fVY) {
        m_fVX = fVX;
        m_fVY = fVY;
    }
    Point getVelocity() const { return Point(m_fVX, m_fVY); }
    // Pixels per second squared.
    void setAcceleration(float fAX, float fAY) {
        m_fAX = fAX;
        m_fAY = fAY;
    }
    Point getAcceleration() const { return Point(m_fAX, m_fAY); }
    // Limits of the absolute velocity on each axis.
    void setMaxSpeed(float fMaxVX, float fMaxVY) {
        m_fMaxVX = fMaxVX;
        m_fMaxVY = fMaxVY;
    }
    // x, y become relative to the emitter's position (its position is taken off them); a null
    // emitter makes a relative particle absolute again (the old emitter's position is added).
    void setRelativeTo(ParticleEmitter* pEmitter);
    ParticleEmitter* getRelativeTo() const { return m_pRelativeTo; }

    // ---- Life ----

    void setLifetime(float fSeconds) { m_fLifetime = fSeconds; }
    float getLifetime() const { return m_fLifetime; }
    float getAge() const { return m_fAge; }
    // Seconds before the particle starts; it waits where it was made until then.
    void setDelay(float fSeconds) { m_fDelay = fSeconds; }
    float getDelay() const { return m_fDelay; }
    // An animated particle dies when its animation stops (on by default).
    void setDieWithAnimation(bool bDie) { m_bDieWithAnimation = bDie; }
    // The particle dies as soon as its bounds stop overlapping the rectangle (kill test on).
    void setKillRect(const Rect& rect) {
        m_killRect = rect;
        m_bKillOutside = true;
    }
    // The particle stays inside the rectangle, reflecting its velocity (bounce on). An axis on
    // which the particle is larger than the rectangle is corrected once from each side per
    // update, then left as it is.
    void setBounceRect(const Rect& rect) {
        m_bounceRect = rect;
        m_bBounce = true;
    }
    bool isDead() const { return m_bDead; }
    void kill() { m_bDead = true; }

    // ---- Appearance over the lifetime ----

    // Alpha when not fading.
    void setMaxAlpha(float fAlpha) { m_fMaxAlpha = fAlpha; }
    float getMaxAlpha() const { return m_fMaxAlpha; }
    // Alpha rises from 0 until age fadeInEnd and falls to 0 from age fadeOutStart to the end of
    // life (fading on).
    void setFade(float fFadeInEnd, float fFadeOutStart) {
        m_fFadeInEnd = fFadeInEnd;
        m_fFadeOutStart = fFadeOutStart;
        m_bFading = true;
    }
    // Uniform scale at age 0 and at the end of life (scaling on).
    void setScaleRange(float fStart, float fEnd) {
        m_fStartScale = fStart;
        m_fEndScale = fEnd;
        m_bScaling = true;
    }
    // Rotation in degrees at age 0 and at the end of life.
    void setAngleRange(float fStart, float fEnd) {
        m_fStartAngle = fStart;
        m_fEndAngle = fEnd;
    }
    // The sprite's tint runs along the image's top row over the lifetime.
    void setPalette(ORV::SmartPtr<Image> pPalette) { m_pPalette = pPalette; }
    // Sprite::BlendMode, on the sprite and on the nested emitter (each when present).
    void setBlendMode(int nMode);

    // ---- Ownership and identity ----

    // When set (the default), the destructor takes the sprite off the mode.
    void setRemoveSpriteOnDestroy(bool bRemove) { m_bRemoveSpriteOnDestroy = bRemove; }
    bool getRemoveSpriteOnDestroy() const { return m_bRemoveSpriteOnDestroy; }
    // Null for an emitter particle.
    ORV::SmartPtr<Sprite> getSprite() const { return m_pSprite; }
    // The nested emitter, still owned by the particle; null when there is none.
    ParticleEmitter* getSubEmitter() const { return m_pSubEmitter; }
    GameMode* getMode() const { return m_pMode; }
    // The sprite's screen pixel rectangle, or a 2 x 2 rectangle around the nested emitter. A
    // particle with neither fails the assertion "false".
    void getBounds(Rect& bounds);
    // A free value for the caller.
    int getTag() const { return m_nTag; }
    void setTag(int nTag) { m_nTag = nTag; }

private:
    // The start values shared by every constructor.
    void init(GameMode* pMode, float fX, float fY);
    // Puts the sprite (float position) or the nested emitter (truncated) at x, y.
    void place();
    // Moves x, y back inside the bounce rectangle, reflecting the velocity, until the bounds
    // fit; the bounds last measured are left in bounds.
    void bounce(Rect& bounds);
    // Scale, alpha, palette tint and rotation of the sprite for the present age.
    void applyAge();

    bool m_bKillOutside;                     // the kill test is on
    Rect m_killRect;                         // screen area for the kill test
    bool m_bScaling;                         // the scale follows the lifetime
    float m_fStartScale;                     // uniform scale at age 0
    float m_fEndScale;                       // uniform scale at the end of life
    float m_fStartAngle;                     // rotation at age 0 (degrees)
    float m_fEndAngle;                       // rotation at the end of life (degrees)
    bool m_bDieWithAnimation;                // an animated particle dies when its animation stops
    bool m_bBounce;                          // the particle stays inside the bounce rectangle
    Rect m_bounceRect;                       // screen area for bouncing
    float m_fLifetime;                       // seconds
    float m_fAge;                            // seconds lived
    float m_fMaxAlpha;                       // alpha when not fading
    bool m_bFading;                          // alpha follows the fade times
    float m_fFadeInEnd;                      // age at which fading in ends
    float m_fFadeOutStart;                   // age at which fading out begins
    ORV::SmartPtr<Image> m_pPalette;         // tint strip read over the lifetime; may be null
    ParticleEmitter* m_pRelativeTo;          // x, y are relative to its position; not owned
    float m_fDelay;                          // seconds before the particle starts; <= 0 none
    ORV::SmartPtr<Sprite> m_pSprite;         // the picture; null for an emitter particle
    ORV::SmartPtr<AnimSprite> m_pAnimSprite; // the same object as m_pSprite when animated
    ParticleEmitter* m_pSubEmitter;          // nested emitter; owned
    bool m_bRemoveSpriteOnDestroy;           // the destructor takes the sprite off the mode
    GameMode* m_pMode;                       // the mode that holds the sprite; not owned
    float m_fX;                              // position (pixels)
    float m_fY;
    float m_fVX; // velocity (pixels per second)
    float m_fVY;
    float m_fAX; // acceleration (pixels per second squared)
    float m_fAY;
    float m_fMaxVX; // limits of the absolute velocity per axis
    float m_fMaxVY;
    bool m_bDead; // life is over; no longer updated
    int m_nTag;   // free value for the caller
};

// One picture kind of an emitter: each emission makes one particle of every type.
struct ParticleType {
    enum Kind {
        kImage = 0,     // a sprite showing the image
        kAnimation = 1, // an animated sprite, or one random frame image of the animation
        kEmitter = 2    // a nested emitter loaded from the named definition
    };

    ParticleType() : nKind(kImage), nZOffset(0), bRandomFrame(false) {}

    int nKind;                           // Kind
    int nZOffset;                        // added to the emitter's z for particles of this type
    ORV::SmartPtr<Animation> pAnimation; // kAnimation: the animation
    bool bRandomFrame;                   // kAnimation: one random frame image instead of playing
    ORV::SmartPtr<Image> pImage;         // kImage: the picture
    ORV::String sEmitterName;            // kEmitter: the definition of the nested emitters
};

// What a particle definition describes: where and how often particles appear, how they move,
// fade, scale, turn and how long they live. ParticleEmitter::copyFrom copies all of it (the
// emitter's position, z and emission accumulator included).
struct ParticleDefinition {
    // Shapes of the emission area.
    enum Shape { kRadial = 0, kRectangle = 1 };
    // Speed and acceleration modes.
    enum Motion { kMotionNone = 0, kMotionRadial = 1, kMotionAbsolute = 2 };
    // Tint modes.
    enum Tint { kTintRandom = 0, kTintPalette = 1 };

    // The values of a new emitter.
    ParticleDefinition();

    float m_fEmissionRate;  // particles per second
    float m_fAccumulator;   // emissions owed by the rate
    int m_nMinParticles;    // live particles at least
    int m_nMaxParticles;    // live particles at most (for rate-based emission)
    int m_nType;            // Shape
    float m_fMinRadius;     // radial: distance from the emitter; rectangle: width
    float m_fMaxRadius;     // radial: distance from the emitter; rectangle: height
    bool m_bScaleGiven;     // particles get start and end scales
    float m_fScaleStartMin; // start scale range
    float m_fScaleStartMax;
    float m_fScaleEndMin; // end scale range
    float m_fScaleEndMax;
    float m_fAngleMin; // emission angle range (radians)
    float m_fAngleMax;
    int m_nSpeedType;   // Motion
    float m_fSpeedXMin; // speed ranges (pixels per second), 0 until set
    float m_fSpeedXMax;
    float m_fSpeedYMin;
    float m_fSpeedYMax;
    int m_nAccelType;   // Motion (kMotionAbsolute or none)
    float m_fAccelXMin; // acceleration ranges, 0 until set
    float m_fAccelXMax;
    float m_fAccelYMin;
    float m_fAccelYMax;
    float m_fStartAngleMin; // particles' rotation at birth (degrees)
    float m_fStartAngleMax;
    float m_fEndAngleMin; // particles' rotation at the end of life (degrees)
    float m_fEndAngleMax;
    float m_fMinDelay; // delay before each particle starts (seconds)
    float m_fMaxDelay;
    int m_nX; // the emitter's position
    int m_nY;
    int m_nZ;             // the emitter's z; types add their offsets
    float m_fLifetimeMin; // lifetime range (seconds)
    float m_fLifetimeMax;
    float m_fMaxAlpha;                 // particles' alpha when not fading
    bool m_bFadeGiven;                 // particles fade in and out
    float m_fFadeInFraction;           // of the lifetime
    float m_fFadeOutFraction;          // of the lifetime
    bool m_bRelativePosition;          // particles follow the emitter when it moves
    float m_fEffectScale;              // multiplies distances, speeds, accelerations and scales
    int m_nTintMode;                   // Tint
    ORV::SmartPtr<Image> m_pTintImage; // palette strip or random-tint colours; may be null
    int m_nBlendMode;                  // Sprite::BlendMode of the particles
};

// Spawns, keeps and updates particles after a definition. Held through
// SmartPtr<ParticleEmitter>, or owned by the particle it is nested in.
//
// Owns its types and its live particles (they are released with it and die unless someone else
// holds them); shares the images and animations of its types; borrows its mode.
//
// Definition setters store their values first and check them afterwards; a failed check throws
// the AssertFailException or FatalErrorException named at the setter.
class ParticleEmitter : public ORV::RefCountedObject, protected ParticleDefinition {
public:
    // The values of ParticleDefinition; no types, no particles, visible. The mode may be null
    // for an emitter that only holds a definition (the definition cache's).
    explicit ParticleEmitter(GameMode* pMode);
    // Releases the live particles (see releaseParticles), deletes the types.
    ~ParticleEmitter() override;
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    virtual bool isVisible() const { return m_bVisible; }
    // Stores the flag and shows or hides the sprite of every live particle.
    virtual void setVisible(bool bVisible);
    // One frame: emissions owed to min particles and to the rate (up to max particles), then
    // every live particle is updated and the dead ones are dropped (particles of their nested
    // emitters die with them). An emission that makes no particle (no types) ends the
    // emissions of the update: the rate's whole emissions owed are dropped, so an emitter
    // without types never loops.
    virtual void update(float fDt);
    // count emissions (-1: max particles). Each draws one place and one set of values and makes
    // one particle of every type there.
    void emit(int nCount);
    // The live particles, which the emitter forgets: particles relative to it become absolute
    // again, so they can live on without it.
    ORV::List<ORV::SmartPtr<Particle>> releaseParticles();
    // The live particles (the emitter's own list).
    const ORV::List<ORV::SmartPtr<Particle>>& getParticles() const { return m_lParticles; }
    int getParticleCount() const { return m_lParticles.getLength(); }
    GameMode* getMode() const { return m_pMode; }

    // ---- Placement ----

    void setPosition(int nX, int nY);
    // Truncated toward zero (saturated to the int range).
    void setPosition(const Point& pos);
    void getPosition(int& nX, int& nY) const;
    Point getPosition() const;
    void setZ(int nZ) { m_nZ = nZ; }
    int getZ() const { return m_nZ; }

    // ---- Definition ----

    void setEmissionRate(float fRate) { m_fEmissionRate = fRate; }
    float getEmissionRate() const { return m_fEmissionRate; }
    float getAccumulator() const { return m_fAccumulator; }
    void setMinParticles(int nCount) { m_nMinParticles = nCount; }
    int getMinParticles() const { return m_nMinParticles; }
    void setMaxParticles(int nCount) { m_nMaxParticles = nCount; }
    int getMaxParticles() const { return m_nMaxParticles; }
    // Shape.
    void setType(int nShape) { m_nType = nShape; }
    int getType() const { return m_nType; }
    // Radial: distances; rectangle: width and height. While the shape is radial, min > max
    // fails "m_fMinRadius <= m_fMaxRadius".
    void setRadiusRange(float fMin, float fMax);
    void getRadiusRange(float& fMin, float& fMax) const;
    // "m_fLifetimeMin <= m_fLifetimeMax".
    void setLifetimeRange(float fMin, float fMax);
    void getLifetimeRange(float& fMin, float& fMax) const;
    void setMaxAlpha(float fAlpha) { m_fMaxAlpha = fAlpha; }
    float getMaxAlpha() const { return m_fMaxAlpha; }
    // Fade given; a value outside 0..1 throws FatalErrorException "Expecting fractions".
    void setFadeFractions(float fIn, float fOut);
    void getFadeFractions(float& fIn, float& fOut) const;
    bool isFadeGiven() const { return m_bFadeGiven; }
    // Scale given; "m_fScaleStartMin <= m_fScaleStartMax" / "m_fScaleEndMin <= m_fScaleEndMax".
    void setStartScaleRange(float fMin, float fMax);
    void getStartScaleRange(float& fMin, float& fMax) const;
    void setEndScaleRange(float fMin, float fMax);
    void getEndScaleRange(float& fMin, float& fMax) const;
    bool isScaleGiven() const { return m_bScaleGiven; }
    // Whole degrees in, radians stored; "m_fAngleMin <= m_fAngleMax". The getter gives degrees
    // back, truncated.
    void setEmitAngleRange(int nMinDegrees, int nMaxDegrees);
    void getEmitAngleRange(int& nMinDegrees, int& nMaxDegrees) const;
    // Radians as stored.
    void getEmitAngleRangeRadians(float& fMin, float& fMax) const;
    // Degrees; not checked.
    void setStartAngleRange(float fMin, float fMax);
    void getStartAngleRange(float& fMin, float& fMax) const;
    void setEndAngleRange(float fMin, float fMax);
    void getEndAngleRange(float& fMin, float& fMax) const;
    // Seconds; "m_fMinDelay <= m_fMaxDelay".
    void setDelayRange(float fMin, float fMax);
    void getDelayRange(float& fMin, float& fMax) const;
    void setRelativePosition(bool bRelative) { m_bRelativePosition = bRelative; }
    bool isRelativePosition() const { return m_bRelativePosition; }
    // Motion.
    void setSpeedType(int nType) { m_nSpeedType = nType; }
    int getSpeedType() const { return m_nSpeedType; }
    // Absolute speeds when no speed type is set yet; "m_fSpeedXMin <= m_fSpeedXMax", then
    // "m_fSpeedYMin <= m_fSpeedYMax".
    void setSpeedRange(float fXMin, float fXMax, float fYMin, float fYMax);
    void getSpeedRange(float& fXMin, float& fXMax, float& fYMin, float& fYMax) const;
    void setAccelType(int nType) { m_nAccelType = nType; }
    int getAccelType() const { return m_nAccelType; }
    // Absolute acceleration when no type is set yet; "m_fAccelXMin <= m_fAccelXMax", then
    // "m_fAccelYMin <= m_fAccelYMax".
    void setAccelRange(float fXMin, float fXMax, float fYMin, float fYMax);
    void getAccelRange(float& fXMin, float& fXMax, float& fYMin, float& fYMax) const;
    void setEffectScale(float fScale) { m_fEffectScale = fScale; }
    float getEffectScale() const { return m_fEffectScale; }
    // Sprite::BlendMode of the particles made from now on.
    void setBlendMode(int nMode) { m_nBlendMode = nMode; }
    int getBlendMode() const { return m_nBlendMode; }
    // Tint mode palette: each particle's tint runs along the image's top row.
    void setPalette(ORV::SmartPtr<Image> pImage);
    // Tint mode random: each particle gets the colour of one random pixel of the image.
    void setRandomTint(ORV::SmartPtr<Image> pImage);
    int getTintMode() const { return m_nTintMode; }
    ORV::SmartPtr<Image> getTintImage() const { return m_pTintImage; }

    // ---- Types ----

    void addImageType(ORV::SmartPtr<Image> pImage, int nZOffset);
    void addAnimationType(ORV::SmartPtr<Animation> pAnimation, bool bRandomFrame, int nZOffset);
    // Particles of this type carry a new emitter loaded from the named definition (read when
    // the first one is emitted).
    void addEmitterType(const char* pName, int nZOffset);
    // Deletes the type at the index (the list's index error outside it).
    void removeType(int nIndex);
    // A copy of the list; the types stay the emitter's.
    ORV::List<ParticleType*> getTypes() const { return m_lTypes; }

    // The definition of the source (everything but the mode, the particles and the visible
    // flag) and copies of its types. A null source fails "pSrc", a null type "pDef".
    void copyFrom(const ParticleEmitter* pSrc);

    // ---- Definition files (particledef.cpp) ----

    // Reads the named definition into this emitter (its mode and particles stay), through the
    // process-wide cache: the resource is read once per name and every emitter copies the
    // cached definition. Errors: a missing resource as GameApp::getResource; the checks of the
    // setters; FatalErrorException "Unknown command : <keyword>", "Unknown SpeedType <word>",
    // "Unknown BlendingMode <word>"; "Assertion failed : false" for an unknown "type"; the
    // list's index error for a missing argument; FatalErrorException "Particle definition <n>
    // nests itself through emitter <m>" for an "emitter" line that leads back to the definition
    // being read (directly, or through cached definitions). A failed read is not cached and
    // leaves the commands before the failing one applied.
    void load(const char* pName);
    // Deletes every cached definition; also run at program exit.
    static void clearCache();
    // Whether the cache holds the name (exact, case-sensitive).
    static bool isCached(const char* pName);

    // The generator every emitter draws from: the process's default generator (ORV::defaultRandom).
    static ORV::Random& getRandom();

private:
    // Applies one definition line (tokens[0] is the keyword) read for the named definition.
    void applyCommand(ORV::List<ORV::String>& lTokens, const ORV::String& sDefinition);
    // Fails when the nested definition sNested is sDefinition or reaches it through the nested
    // types of cached definitions.
    static void checkNesting(const ORV::String& sDefinition, const ORV::String& sNested);
    // One emission's particle of the type at (nX, nY), not yet configured.
    ORV::SmartPtr<Particle> makeParticle(const ParticleType* pType, int nX, int nY);
    // Appends a new type and returns it.
    ParticleType* addType(int nKind, int nZOffset);

    ORV::List<ParticleType*> m_lTypes;               // picture kinds; owned
    GameMode* m_pMode;                               // the mode of the particles' sprites; not owned
    ORV::List<ORV::SmartPtr<Particle>> m_lParticles; // live particles this emitter updates
    bool m_bVisible;                                 // the particles' sprites are shown
};

// The per-frame update of a mode's free particles: each is updated by dt; a particle that is
// now dead leaves the list, and the particles of its nested emitter are appended to the list
// (and updated in the same walk, after the others).
void updateParticleList(ORV::List<ORV::SmartPtr<Particle>>& lParticles, float fDt);
