/*
 * Passes particles from controllers on a sprite to a game mode. SCAttachEmitter moves its emitter
 * to the sprite and steps it on each update until its clock ends, then gives the live particles
 * away and drops the emitter; SCAttachParticle does its hand-over in a single apply. Both clear
 * their pointer afterwards, so nothing is handed over twice.
 */
#include "fenlow/effects/particlecontrollers.h"

#include "fenlow/app/gamemode.h"
#include "orv2/error.h"

using ORV::SmartPtr;

// ---- SCAttachEmitter ----

SCAttachEmitter::SCAttachEmitter(const char* pEmitterName, float fDuration, GameMode* pMode, int nZ)
    : m_pEmitter(new ParticleEmitter(pMode)), m_pMode(pMode), m_bTimed(false) {
    ORV_TRACE("SCAttachEmitter::SCAttachEmitter");
    ORV::setTraceArg(pEmitterName);
    m_pEmitter->load(pEmitterName);
    init(fDuration, nZ);
}

SCAttachEmitter::SCAttachEmitter(SmartPtr<ParticleEmitter> pEmitter, float fDuration, GameMode* pMode, int nZ)
    : m_pEmitter(pEmitter), m_pMode(pMode), m_bTimed(false) {
    ORV_TRACE("SCAttachEmitter::SCAttachEmitter");
    init(fDuration, nZ);
}

void SCAttachEmitter::init(float fDuration, int nZ) {
    ORV_TRACE("SCAttachEmitter::init");
    if (notNULL(m_pEmitter)) {
        m_pEmitter->setZ(nZ + 1);
    }
    if (fDuration > 0.0f) {
        m_pTimer->setDuration(fDuration, true);
        m_pTimer->setFlags(Timer::kClamp);
        m_bTimed = true;
    }
}

bool SCAttachEmitter::update(float fDt, SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCAttachEmitter::update");
    // An untimed controller never advances its clock. In a timed one the clock is tested before
    // the emitter is touched, so the update that ends it neither moves nor steps the emitter.
    if (m_bTimed && m_pTimer->advance(fDt)) {
        if (notNULL(m_pEmitter)) {
            ORV::List<SmartPtr<Particle>> lParticles = m_pEmitter->releaseParticles();
            // Without a mode the released particles are dropped with the local list, and the
            // controller still ends.
            if (m_pMode != nullptr) {
                m_pMode->addParticles(lParticles);
            }
            m_pEmitter = nullptr;
        }
        return true;
    }
    if (notNULL(m_pEmitter)) {
        m_pEmitter->setPosition(pSprite->getPosition());
        m_pEmitter->update(fDt);
    }
    // Untimed, it runs until it is removed.
    return false;
}

// ---- SCAttachParticle ----

SCAttachParticle::SCAttachParticle(SmartPtr<Particle> pParticle, GameMode* pMode)
    : m_pParticle(pParticle), m_pMode(pMode) {}

bool SCAttachParticle::apply(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCAttachParticle::apply");
    if (notNULL(m_pParticle)) {
        SmartPtr<Sprite> pParticleSprite = m_pParticle->getSprite();
        if (notNULL(pParticleSprite)) {
            pParticleSprite->setVisible(true);
        }
        if (m_pMode != nullptr) {
            m_pMode->addParticle(m_pParticle);
        }
        m_pParticle = nullptr;
    }
    // Done at once, even when there was no particle to hand over.
    return true;
}
