// The controllers that tie the particle system to a sprite: SCAttachEmitter runs an emitter at
// the sprite's position and, when its time is up, hands the live particles to the mode, where
// they live on until they die; SCAttachParticle hands a ready-made particle to a mode at its
// first update.
//
// The mode given to either must outlive the controller. Main thread only.
#pragma once

#include "fenlow/effects/particle.h"
#include "fenlow/graphics/spritecontroller.h"
#include "orv2/refcount.h"

class GameMode;

// Runs an emitter that follows the sprite. Its particles are drawn just above the given z (the
// emitter's z is z + 1). With a duration above 0, the emitter runs for that time; then its live
// particles move to the mode's particle list and the controller lets the emitter go and is done.
// With a duration of 0 or less it runs until the controller is removed. A controller deleted
// before the hand-over (removed, or with its sprite) takes the emitter with it, and unless
// someone else holds them its particles die and leave the mode.
class SCAttachEmitter : public SpriteController {
public:
    // A new emitter of the mode, loaded from the named definition (ParticleEmitter::load, whose
    // errors pass through).
    SCAttachEmitter(const char* pEmitterName, float fDuration, GameMode* pMode, int nZ);
    // Holds the given emitter.
    SCAttachEmitter(ORV::SmartPtr<ParticleEmitter> pEmitter, float fDuration, GameMode* pMode, int nZ);

    bool update(float fDt, ORV::SmartPtr<Sprite> pSprite) override;
    // The emitter while the controller runs it; null after the hand-over.
    ORV::SmartPtr<ParticleEmitter> getEmitter() const { return m_pEmitter; }

private:
    // Places the emitter's z and sets the clock from the duration.
    void init(float fDuration, int nZ);

    ORV::SmartPtr<ParticleEmitter> m_pEmitter; // the emitter run; null once handed over
    GameMode* m_pMode;                         // receives the particles; not owned
    bool m_bTimed;                             // ends after the duration
};

// At its first update shows the particle's sprite (when it has one) and adds the particle to the
// mode's particle list; then done.
class SCAttachParticle : public SpriteController {
public:
    SCAttachParticle(ORV::SmartPtr<Particle> pParticle, GameMode* pMode);
    bool apply(ORV::SmartPtr<Sprite> pSprite) override;

private:
    ORV::SmartPtr<Particle> m_pParticle; // handed to the mode; null once handed over
    GameMode* m_pMode;                   // receives the particle; not owned
};
