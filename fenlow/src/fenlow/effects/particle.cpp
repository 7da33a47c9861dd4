/*
 * Emits particles from a definition and carries each through its life. ParticleEmitter::update
 * turns the emission rate into calls of emit, which draws random values once per emission and
 * makes one particle for each type; walkParticles then updates the particles and drops the dead. A
 * particle drives a sprite or a nested emitter, which it owns and which runs the same cycle one
 * level down. Particles may store their position relative to an emitter through a plain pointer,
 * so an emitter detaches them before it lets them go. updateParticleList runs the same walk over
 * particles outside an emitter.
 */
#include "fenlow/effects/particle.h"

#include "fenlow/app/gamemode.h"
#include "orv2/error.h"

#include <climits>
#include <cmath>
#include <utility>

using ORV::List;
using ORV::ListNode;
using ORV::Random;
using ORV::SmartPtr;

namespace {

// Truncation toward zero that saturates at the int range (NaN gives 0): positions far off the
// screen stay far off instead of wrapping round.
int truncateToInt(double fValue) {
    if (!(fValue == fValue)) {
        return 0;
    }
    // The limits are tested before the cast because converting an out-of-range double to int is
    // undefined behaviour.
    if (fValue >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (fValue <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(fValue);
}

// v + d, saturated at the int range.
int addSaturated(int nValue, int nDelta) {
    // The sum is formed in double, which holds the sum of two ints exactly, so it cannot overflow
    // before it is saturated.
    return truncateToInt(static_cast<double>(nValue) + static_cast<double>(nDelta));
}

// The velocity limited to -fMax..fMax.
float clampSpeed(float fV, float fMax) {
    if (fV < -fMax) {
        return -fMax;
    }
    if (fV > fMax) {
        return fMax;
    }
    return fV;
}

// Updates every particle of the list by dt and drops the dead ones. With bRescueNested, the
// particles of a dead particle's nested emitter are appended to the list first and so are
// updated in the same walk, after the others.
void walkParticles(List<SmartPtr<Particle>>& lParticles, float fDt, bool bRescueNested) {
    ORV_TRACE("walkParticles");
    ListNode<SmartPtr<Particle>>* pNode = lParticles.getHeadNode();
    while (pNode != nullptr) {
        // Held here so that the particle dies (and takes its sprite away) only after the walk
        // has left its node.
        SmartPtr<Particle> pParticle = pNode->value;
        pParticle->update(fDt);
        if (!pParticle->isDead()) {
            pNode = pNode->next;
            continue;
        }
        // Must happen before the node is removed: the particle deletes its nested emitter when it
        // dies, and particles still in that emitter's list would go with it.
        if (bRescueNested && pParticle->getSubEmitter() != nullptr) {
            lParticles.appendAll(pParticle->getSubEmitter()->releaseParticles());
        }
        // Read only after the append: if the dead particle was the last one, its next node is now
        // the first rescued particle, and the walk goes on there.
        ListNode<SmartPtr<Particle>>* pNext = pNode->next;
        lParticles.removeNode(pNode);
        pNode = pNext;
    }
}

} // namespace

// ---- Particle ----

void Particle::init(GameMode* pMode, float fX, float fY) {
    // Shared starting state of the constructors. They check the mode only after this call because
    // the assertion reads the field set here. A particle starts with no end of life, no wait (a
    // delay of -1) and a speed limit high enough not to matter in ordinary use.
    m_bKillOutside = false;
    m_bScaling = false;
    m_fStartScale = 1.0f;
    m_fEndScale = 1.0f;
    m_fStartAngle = 0.0f;
    m_fEndAngle = 0.0f;
    m_bDieWithAnimation = true;
    m_bBounce = false;
    m_fLifetime = kForever;
    m_fAge = 0.0f;
    m_fMaxAlpha = 1.0f;
    m_bFading = false;
    m_fFadeInEnd = 0.0f;
    m_fFadeOutStart = kForever;
    m_pRelativeTo = nullptr;
    m_fDelay = -1.0f;
    m_pSubEmitter = nullptr;
    m_bRemoveSpriteOnDestroy = true;
    m_pMode = pMode;
    m_fX = fX;
    m_fY = fY;
    m_fVX = 0.0f;
    m_fVY = 0.0f;
    m_fAX = 0.0f;
    m_fAY = 0.0f;
    m_fMaxVX = 100000.0f;
    m_fMaxVY = 100000.0f;
    m_bDead = false;
    m_nTag = 0;
}

Particle::Particle(GameMode* pMode, int nX, int nY, SmartPtr<Animation> pAnimation, int nZ) {
    ORV_TRACE("Particle::Particle");
    init(pMode, float(nX), float(nY));
    ORV_ASSERT(m_pMode);
    m_pAnimSprite = new AnimSprite(pAnimation, nX, nY, nZ);
    // Both pointers refer to the same sprite: m_pAnimSprite serves to advance the animation,
    // m_pSprite everything that also applies to a still image.
    m_pSprite = m_pAnimSprite;
    m_pMode->addSprite(m_pSprite);
    if (notNULL(pAnimation)) {
        m_pAnimSprite->play("default", 0.0f, -1);
    }
}

Particle::Particle(GameMode* pMode, int nX, int nY, SmartPtr<Image> pImage, int nZ) {
    ORV_TRACE("Particle::Particle");
    init(pMode, float(nX), float(nY));
    ORV_ASSERT(m_pMode);
    m_pSprite = new Sprite(pImage, nX, nY, nZ);
    m_pMode->addSprite(m_pSprite);
}

Particle::Particle(GameMode* pMode, int nX, int nY, ParticleEmitter* pEmitter) {
    ORV_TRACE("Particle::Particle");
    init(pMode, float(nX), float(nY));
    // The particle owns the nested emitter from here on and deletes it in its destructor. This
    // form has no sprite and does not insist on a mode.
    m_pSubEmitter = pEmitter;
    if (m_pSubEmitter != nullptr) {
        m_pSubEmitter->setPosition(nX, nY);
    }
}

Particle::Particle(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("Particle::Particle");
    ORV_ASSERT(notNULL(pSprite));
    // An adopted sprite supplies both position and mode, so it must already be in a mode. Unless
    // m_bRemoveSpriteOnDestroy is cleared, it leaves that mode when the particle is destroyed.
    Point pos = pSprite->getPosition();
    init(pSprite->getMode(), pos.x, pos.y);
    ORV_ASSERT(m_pMode);
    m_pSprite = pSprite;
}

Particle::~Particle() {
    // Only a particle made without a sprite can lack a mode (the constructors refuse the rest).
    if (m_bRemoveSpriteOnDestroy && notNULL(m_pSprite) && m_pMode != nullptr) {
        m_pMode->removeSprite(m_pSprite);
    }
    // Deleting the nested emitter also drops its list of particles; those held by nobody else are
    // destroyed and take their sprites off the mode.
    delete m_pSubEmitter;
}

void Particle::getPosition(float& fX, float& fY) {
    ORV_TRACE("Particle::getPosition");
    // The sprite or nested emitter is asked first because it stands at the screen position, while
    // m_fX and m_fY are only an offset when the particle is relative to an emitter.
    if (notNULL(m_pSprite)) {
        m_pSprite->getPosition(fX, fY);
    } else if (m_pSubEmitter != nullptr) {
        Point pos = m_pSubEmitter->getPosition();
        fX = pos.x;
        fY = pos.y;
    } else {
        fX = m_fX;
        fY = m_fY;
    }
}

void Particle::setRelativeTo(ParticleEmitter* pEmitter) {
    ORV_TRACE("Particle::setRelativeTo");
    int nX = 0;
    int nY = 0;
    // Changes the stored coordinates without moving the particle on screen. A particle at x 120
    // attached to an emitter at 100 stores 20; detached once the emitter stands at 150, it gets
    // 170. Attaching expects absolute coordinates, since the position of an earlier emitter is not
    // added back here.
    if (pEmitter != nullptr) {
        pEmitter->getPosition(nX, nY);
        m_fX -= float(nX);
        m_fY -= float(nY);
    } else if (m_pRelativeTo != nullptr) {
        m_pRelativeTo->getPosition(nX, nY);
        m_fX += float(nX);
        m_fY += float(nY);
    }
    m_pRelativeTo = pEmitter;
}

void Particle::setBlendMode(int nMode) {
    ORV_TRACE("Particle::setBlendMode");
    if (notNULL(m_pSprite)) {
        m_pSprite->setBlendMode(nMode);
    }
    if (m_pSubEmitter != nullptr) {
        m_pSubEmitter->setBlendMode(nMode);
    }
}

void Particle::getBounds(Rect& bounds) {
    ORV_TRACE("Particle::getBounds");
    if (notNULL(m_pSprite)) {
        bounds = m_pSprite->getScreenPixelRect();
        return;
    }
    if (m_pSubEmitter != nullptr) {
        int nX = 0;
        int nY = 0;
        m_pSubEmitter->getPosition(nX, nY);
        // A nested emitter has no extent of its own, so it counts as a small square of one pixel
        // to each side of its position. The sums saturate because that position may already sit at
        // the int limit.
        bounds = Rect(addSaturated(nX, -1), addSaturated(nY, -1), addSaturated(nX, 1), addSaturated(nY, 1));
        return;
    }
    ORV_ASSERT(false);
}

void Particle::place() {
    ORV_TRACE("Particle::place");
    // Expects absolute coordinates in m_fX and m_fY; update adds the position of the reference
    // emitter before calling this and takes it off afterwards.
    if (notNULL(m_pSprite)) {
        m_pSprite->setPosition(m_fX, m_fY);
    }
    if (m_pSubEmitter != nullptr) {
        m_pSubEmitter->setPosition(truncateToInt(m_fX), truncateToInt(m_fY));
    }
}

void Particle::bounce(Rect& bounds) {
    ORV_TRACE("Particle::bounce");
    // Each edge corrects at most once per update: a particle that fits the rectangle settles
    // within these four steps, and one that does not fit (or whose bounds do not follow its
    // position, as an invisible sprite's) would otherwise be pushed back and forth forever.
    bool bLeftUsed = false;
    bool bRightUsed = false;
    bool bTopUsed = false;
    bool bBottomUsed = false;
    const Rect& area = m_bounceRect;
    for (;;) {
        // The extra pixel puts the particle just inside the edge. With the area's left at 0 and
        // the particle's at -3, x grows by 4, the left edge lands on 1 and the horizontal speed
        // changes sign.
        if (!bLeftUsed && bounds.left < area.left) {
            bLeftUsed = true;
            m_fX += float(area.left) - float(bounds.left) + 1.0f;
            m_fVX = -m_fVX;
        } else if (!bRightUsed && bounds.right > area.right) {
            bRightUsed = true;
            m_fX += float(area.right) - float(bounds.right) - 1.0f;
            m_fVX = -m_fVX;
        } else if (!bTopUsed && bounds.top < area.top) {
            bTopUsed = true;
            m_fY += float(area.top) - float(bounds.top) + 1.0f;
            m_fVY = -m_fVY;
        } else if (!bBottomUsed && bounds.bottom > area.bottom) {
            bBottomUsed = true;
            m_fY += float(area.bottom) - float(bounds.bottom) - 1.0f;
            m_fVY = -m_fVY;
        } else {
            return;
        }
        // The bounds are measured again after each correction so that the next edge is tested
        // against the moved particle. The caller's rectangle is updated too, and update uses it
        // for the kill test.
        place();
        getBounds(bounds);
    }
}

void Particle::applyAge() {
    ORV_TRACE("Particle::applyAge");
    // A particle without a positive lifetime is at the end of its life.
    float f = m_fLifetime > 0.0f ? m_fAge / m_fLifetime : 1.0f;
    if (m_bScaling) {
        m_pSprite->setScale((1.0f - f) * m_fStartScale + f * m_fEndScale);
    }
    if (m_bFading) {
        float fAlpha = m_fMaxAlpha;
        // With full alpha 0.8 and a fade-in end of 2 seconds, age 0.5 gives 0.2. The fade-in is
        // tested first and so wins where the two spans overlap.
        if (m_fAge < m_fFadeInEnd) {
            fAlpha = m_fMaxAlpha * m_fAge / m_fFadeInEnd;
        } else if (m_fAge > m_fFadeOutStart) {
            // With lifetime 10 and fade-out from 8, age 9 gives half of the full alpha. A fade-out
            // starting exactly at the lifetime does not divide by zero, because update caps the
            // age at the lifetime and this branch needs a greater age.
            fAlpha = m_fMaxAlpha * (1.0f - (m_fAge - m_fFadeOutStart) / (m_fLifetime - m_fFadeOutStart));
        }
        m_pSprite->setAlpha(fAlpha);
    }
    if (notNULL(m_pPalette)) {
        int nWidth = m_pPalette->getWidth();
        // Spreads the palette's columns over the lifetime: with 10 columns and a lifetime of 4
        // seconds, age 3 selects column 7. At the very end the result is 10, which the limit below
        // brings back to the last column, 9.
        int nColumn = m_fLifetime > 0.0f ? truncateToInt(double(nWidth) * m_fAge / m_fLifetime) : nWidth;
        if (nColumn > nWidth - 1) {
            nColumn = nWidth - 1;
        }
        if (nColumn < 0) {
            nColumn = 0;
        }
        m_pSprite->setTint(m_pPalette->getPixel(nColumn, 0));
    }
    m_pSprite->setRotation(m_fStartAngle + (m_fEndAngle - m_fStartAngle) * f);
}

void Particle::update(float fDt) {
    ORV_TRACE("Particle::update");
    if (m_bDead) {
        return;
    }
    // While the wait lasts nothing else runs: the particle neither ages nor moves, and its
    // animation stands still.
    if (m_fDelay > 0.0f) {
        m_fDelay -= fDt;
        if (m_fDelay > 0.0f) {
            return;
        }
        // The whole step counts once the wait is over.
        if (notNULL(m_pSprite)) {
            m_pSprite->setVisible(true);
        }
    }
    float fAgeBefore = m_fAge;
    m_fAge += fDt;
    // The last step is cut to the life that is left: at age 1.75 of 2 seconds, a step of 0.5
    // counts as 0.25. The rest of the method still runs for the dead particle, so it ends on its
    // final position, scale and alpha, and walkParticles drops it afterwards.
    if (m_fAge >= m_fLifetime) {
        m_bDead = true;
        fDt = m_fLifetime - fAgeBefore;
        m_fAge = m_fLifetime;
    }
    if (notNULL(m_pAnimSprite)) {
        m_pAnimSprite->update(fDt);
        if (!m_pAnimSprite->isPlaying() && m_bDieWithAnimation) {
            m_bDead = true;
        }
    }
    if (m_pSubEmitter != nullptr) {
        m_pSubEmitter->update(fDt);
    }
    // The speed is updated and limited first, and the position then uses the new speed. From rest,
    // an acceleration of 10 over half a second gives speed 5 and a move of 2.5.
    m_fVX = clampSpeed(m_fVX + m_fAX * fDt, m_fMaxVX);
    m_fVY = clampSpeed(m_fVY + m_fAY * fDt, m_fMaxVY);
    m_fX += m_fVX * fDt;
    m_fY += m_fVY * fDt;
    int nRelX = 0;
    int nRelY = 0;
    if (m_pRelativeTo != nullptr) {
        // Read once and kept, so that exactly the same amount is subtracted below. In between the
        // coordinates are absolute, as place and bounce need them; a correction made by bounce
        // survives in the stored offset.
        m_pRelativeTo->getPosition(nRelX, nRelY);
        m_fX += float(nRelX);
        m_fY += float(nRelY);
    }
    place();
    if (m_bBounce || m_bKillOutside) {
        Rect bounds;
        // Taken after place, since the bounds come from the sprite or nested emitter and not from
        // m_fX and m_fY.
        getBounds(bounds);
        if (m_bBounce) {
            bounce(bounds);
        }
        if (m_bKillOutside && !bounds.overlaps(m_killRect)) {
            m_bDead = true;
        }
    }
    if (m_pRelativeTo != nullptr) {
        m_fX -= float(nRelX);
        m_fY -= float(nRelY);
    }
    if (notNULL(m_pSprite)) {
        applyAge();
    }
}

// ---- ParticleDefinition ----

ParticleDefinition::ParticleDefinition()
    : m_fEmissionRate(1.0f), m_fAccumulator(0.0f), m_nMinParticles(0), m_nMaxParticles(100), m_nType(kRadial),
      m_fMinRadius(0.0f), m_fMaxRadius(0.0f), m_bScaleGiven(false), m_fScaleStartMin(1.0f),
      m_fScaleStartMax(1.0f), m_fScaleEndMin(1.0f), m_fScaleEndMax(1.0f), m_fAngleMin(0.0f),
      m_fAngleMax(6.2831855f), m_nSpeedType(kMotionNone), m_fSpeedXMin(0.0f), m_fSpeedXMax(0.0f),
      m_fSpeedYMin(0.0f), m_fSpeedYMax(0.0f), m_nAccelType(kMotionNone), m_fAccelXMin(0.0f),
      m_fAccelXMax(0.0f), m_fAccelYMin(0.0f), m_fAccelYMax(0.0f), m_fStartAngleMin(0.0f),
      m_fStartAngleMax(0.0f), m_fEndAngleMin(0.0f), m_fEndAngleMax(0.0f), m_fMinDelay(0.0f),
      m_fMaxDelay(0.0f), m_nX(0), m_nY(0), m_nZ(0), m_fLifetimeMin(10000.0f), m_fLifetimeMax(10000.0f),
      m_fMaxAlpha(1.0f), m_bFadeGiven(false), m_fFadeInFraction(0.0f), m_fFadeOutFraction(1.0f),
      m_bRelativePosition(false), m_fEffectScale(1.0f), m_nTintMode(kTintPalette),
      m_nBlendMode(Sprite::kBlendNormal) {}

// ---- ParticleEmitter ----

ParticleEmitter::ParticleEmitter(GameMode* pMode) : m_pMode(pMode), m_bVisible(true) {
    ORV_TRACE("ParticleEmitter::ParticleEmitter");
}

ParticleEmitter::~ParticleEmitter() {
    // Particles that someone else still holds must not keep a pointer to this emitter, so they are
    // detached first. The returned list is discarded, which destroys the particles nobody else
    // holds.
    releaseParticles();
    m_lTypes.clearAndDelete();
}

Random& ParticleEmitter::getRandom() {
    // The generator is shared, so the values an emitter draws also depend on what other users of
    // it have drawn before.
    return ORV::defaultRandom();
}

void ParticleEmitter::setVisible(bool bVisible) {
    ORV_TRACE("ParticleEmitter::setVisible");
    // Kept as well as applied, because emit gives it to the sprites of later particles. Particles
    // carrying a nested emitter have no sprite and are passed over.
    m_bVisible = bVisible;
    for (ListNode<SmartPtr<Particle>>* pNode = m_lParticles.getHeadNode(); pNode != nullptr;
         pNode = pNode->next) {
        SmartPtr<Sprite> pSprite = pNode->value->getSprite();
        if (notNULL(pSprite)) {
            pSprite->setVisible(bVisible);
        }
    }
}

void ParticleEmitter::update(float fDt) {
    ORV_TRACE("ParticleEmitter::update");
    // The fraction is carried over between updates: 10 emissions per second over 0.25 seconds adds
    // 2.5, which makes two emissions and leaves 0.5.
    m_fAccumulator += m_fEmissionRate * fDt;
    // An emission that makes nothing (an emitter without types) would make nothing again: the
    // loops end there instead of spinning.
    while (m_lParticles.getLength() < m_nMinParticles) {
        // The lower limit is filled up regardless of the rate and takes nothing from the
        // accumulator.
        int nBefore = m_lParticles.getLength();
        emit(1);
        if (m_lParticles.getLength() == nBefore) {
            break;
        }
    }
    // The limit is tested before an emission, and an emission makes one particle per type: with a
    // maximum of 100, 99 alive and three types, the count reaches 102. While the list is full the
    // accumulator keeps growing, and the emissions owed follow once there is room.
    while (m_fAccumulator >= 1.0f && m_lParticles.getLength() < m_nMaxParticles) {
        m_fAccumulator -= 1.0f;
        int nBefore = m_lParticles.getLength();
        emit(1);
        if (m_lParticles.getLength() == nBefore) {
            // The whole emissions still owed would make nothing either: drop them, as the
            // loop would have.
            m_fAccumulator -= std::floor(m_fAccumulator);
            // Written so that not-a-number fails it too: an infinite accumulator minus its own
            // floor gives that, and it would otherwise stay in the sum for good.
            if (!(m_fAccumulator >= 0.0f && m_fAccumulator < 1.0f)) {
                m_fAccumulator = 0.0f;
            }
            break;
        }
    }
    // Runs after the emissions, so new particles already live through this step. Nested particles
    // are not rescued here: they end with the particle that carries their emitter.
    walkParticles(m_lParticles, fDt, false);
}

SmartPtr<Particle> ParticleEmitter::makeParticle(const ParticleType* pType, int nX, int nY) {
    ORV_TRACE("ParticleEmitter::makeParticle");
    int nZ = pType->nZOffset + m_nZ;
    if (pType->nKind == ParticleType::kEmitter) {
        ParticleEmitter* pNested = new ParticleEmitter(m_pMode);
        try {
            // No particle owns the new emitter yet, so it has to be deleted here if loading fails.
            // The definition is loaded by name for every particle of this kind, not once per type.
            pNested->load(pType->sEmitterName.c_str());
        } catch (...) {
            delete pNested;
            throw;
        }
        // Set after load, so that the z derived from this emitter and the type is the one that
        // holds. The particle's constructor then sets the position.
        pNested->setZ(nZ);
        return new Particle(m_pMode, nX, nY, pNested);
    }
    SmartPtr<Image> pPicture = pType->pImage;
    if (pType->nKind == ParticleType::kAnimation && pType->bRandomFrame && notNULL(pType->pAnimation)) {
        // A random frame turns the animation into a still picture: the particle is built from an
        // image below, has no animation to advance and does not die when one ends.
        pPicture = ORV::pickRandom(pType->pAnimation->getAllImages(), getRandom());
    }
    SmartPtr<Particle> pParticle;
    if (notNULL(pPicture)) {
        pParticle = new Particle(m_pMode, nX, nY, pPicture, nZ);
    } else {
        pParticle = new Particle(m_pMode, nX, nY, pType->pAnimation, nZ);
    }
    pParticle->setBlendMode(m_nBlendMode);
    return pParticle;
}

void ParticleEmitter::emit(int nCount) {
    ORV_TRACE("ParticleEmitter::emit");
    // The count is in emissions, not particles: with -1 and three types, up to three times
    // m_nMaxParticles are made. The maximum is not checked here; update does that before each
    // call.
    if (nCount == -1) {
        nCount = m_nMaxParticles;
    }
    Random& random = getRandom();
    for (int i = 0; i < nCount; ++i) {
        // Place.
        float fAngle = 0.0f;
        int nX = m_nX;
        int nY = m_nY;
        // The angle found here also directs radial speed below. For the other shapes it stays 0,
        // so radial speed then runs along x only.
        if (m_nType == kRadial) {
            fAngle = float(random.nextFloat(m_fAngleMin, m_fAngleMax));
            float fRadius = float(random.nextFloat(m_fMinRadius, m_fMaxRadius)) * m_fEffectScale;
            nX = truncateToInt(std::cos(fAngle) * fRadius + float(m_nX));
            nY = truncateToInt(std::sin(fAngle) * fRadius + float(m_nY));
        } else if (m_nType == kRectangle) {
            // For a rectangle the radius fields hold width and height: a width of 40 places
            // particles from 20 left to 20 right of the emitter, before the effect scale.
            float fDX = float(random.nextFloat(-0.5 * m_fMinRadius, 0.5 * m_fMinRadius));
            nX = truncateToInt(fDX * m_fEffectScale + float(m_nX));
            float fDY = float(random.nextFloat(-0.5 * m_fMaxRadius, 0.5 * m_fMaxRadius));
            nY = truncateToInt(fDY * m_fEffectScale + float(m_nY));
        }

        // Values shared by the particles of this emission, drawn in this order.
        float fLifetime = float(random.nextFloat(m_fLifetimeMin, m_fLifetimeMax));
        float fStartScale = 1.0f;
        float fEndScale = 1.0f;
        // Ranges that are not in use draw nothing, so switching one on also shifts the random
        // values that follow it. Without a scale range the effect scale does not reach the size of
        // the particles, only their placement and motion.
        if (m_bScaleGiven) {
            fStartScale = float(random.nextFloat(m_fScaleStartMin, m_fScaleStartMax)) * m_fEffectScale;
            fEndScale = float(random.nextFloat(m_fScaleEndMin, m_fScaleEndMax)) * m_fEffectScale;
        }
        float fVX = 0.0f;
        float fVY = 0.0f;
        if (m_nSpeedType == kMotionRadial) {
            // The two components are drawn separately, so the motion follows the angle exactly
            // only when both draws agree, as with equal fixed ranges for x and y.
            fVX = std::cos(fAngle) * float(random.nextFloat(m_fSpeedXMin, m_fSpeedXMax)) * m_fEffectScale;
            fVY = std::sin(fAngle) * float(random.nextFloat(m_fSpeedYMin, m_fSpeedYMax)) * m_fEffectScale;
        } else if (m_nSpeedType == kMotionAbsolute) {
            fVX = float(random.nextFloat(m_fSpeedXMin, m_fSpeedXMax)) * m_fEffectScale;
            fVY = float(random.nextFloat(m_fSpeedYMin, m_fSpeedYMax)) * m_fEffectScale;
        }
        float fAX = 0.0f;
        float fAY = 0.0f;
        if (m_nAccelType == kMotionAbsolute) {
            fAX = float(random.nextFloat(m_fAccelXMin, m_fAccelXMax)) * m_fEffectScale;
            fAY = float(random.nextFloat(m_fAccelYMin, m_fAccelYMax)) * m_fEffectScale;
        }
        float fDelay = float(random.nextFloat(m_fMinDelay, m_fMaxDelay));
        float fStartAngle = float(random.nextFloat(m_fStartAngleMin, m_fStartAngleMax));
        float fEndAngle = float(random.nextFloat(m_fEndAngleMin, m_fEndAngleMax));

        // The particles of one emission share place, lifetime, motion, scale range, delay and
        // rotation, so pictures of several types start out stacked on one another.
        for (ListNode<ParticleType*>* pNode = m_lTypes.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
            SmartPtr<Particle> pParticle = makeParticle(pNode->value, nX, nY);
            if (m_bRelativePosition) {
                // The particle was made at an absolute position, which this turns into an offset.
                // It has to precede the update below, which adds the emitter's position back.
                pParticle->setRelativeTo(this);
            }
            pParticle->setLifetime(fLifetime);
            pParticle->setMaxAlpha(m_fMaxAlpha);
            if (m_bFadeGiven) {
                // The fractions apply to the lifetime drawn for this emission: with 4 seconds,
                // 0.25 and 0.75 end the fade-in at 1 second and start the fade-out at 3.
                pParticle->setFade(fLifetime * m_fFadeInFraction, fLifetime * m_fFadeOutFraction);
            }
            if (m_bScaleGiven) {
                pParticle->setScaleRange(fStartScale, fEndScale);
            }
            if (m_nSpeedType != kMotionNone) {
                pParticle->setVelocity(fVX, fVY);
            }
            if (m_nAccelType != kMotionNone) {
                pParticle->setAcceleration(fAX, fAY);
            }
            if (notNULL(m_pTintImage)) {
                if (m_nTintMode == kTintPalette) {
                    pParticle->setPalette(m_pTintImage);
                } else {
                    // Drawn for each type separately, so the particles of one emission may differ
                    // in colour. The two draws happen even for a particle without a sprite.
                    int nRow = random.nextInt(0, m_pTintImage->getHeight() - 1);
                    int nColumn = random.nextInt(0, m_pTintImage->getWidth() - 1);
                    SmartPtr<Sprite> pSprite = pParticle->getSprite();
                    if (notNULL(pSprite)) {
                        pSprite->setTint(m_pTintImage->getPixel(nColumn, nRow));
                    }
                }
            }
            pParticle->setAngleRange(fStartAngle, fEndAngle);
            pParticle->setDelay(fDelay);
            // A step of no length puts the starting position, scale, alpha and rotation in place
            // before the particle joins the list. With a positive delay it returns at once, and
            // this happens when the wait ends. A particle with lifetime 0 dies here and is dropped
            // by the next walk.
            pParticle->update(0.0f);
            m_lParticles.append(pParticle);
            SmartPtr<Sprite> pSprite = pParticle->getSprite();
            if (notNULL(pSprite)) {
                pSprite->setVisible(m_bVisible);
            }
        }
    }
}

List<SmartPtr<Particle>> ParticleEmitter::releaseParticles() {
    ORV_TRACE("ParticleEmitter::releaseParticles");
    // The particles leave with the returned list, and their sprites stay in the mode as long as
    // someone holds them.
    List<SmartPtr<Particle>> lReleased(std::move(m_lParticles));
    for (ListNode<SmartPtr<Particle>>* pNode = lReleased.getHeadNode(); pNode != nullptr;
         pNode = pNode->next) {
        if (pNode->value->getRelativeTo() != nullptr) {
            // Turns the offsets into absolute positions using this emitter's current place, so the
            // particles stay where they are and may outlive the emitter.
            pNode->value->setRelativeTo(nullptr);
        }
    }
    return lReleased;
}

// ---- Placement ----

void ParticleEmitter::setPosition(int nX, int nY) {
    // Particles already emitted follow only if their position is relative to this emitter; the
    // others stay where they are.
    m_nX = nX;
    m_nY = nY;
}

void ParticleEmitter::setPosition(const Point& pos) {
    m_nX = truncateToInt(pos.x);
    m_nY = truncateToInt(pos.y);
}

void ParticleEmitter::getPosition(int& nX, int& nY) const {
    nX = m_nX;
    nY = m_nY;
}

Point ParticleEmitter::getPosition() const {
    return Point(float(m_nX), float(m_nY));
}

// ---- Definition ----

void ParticleEmitter::setRadiusRange(float fMin, float fMax) {
    ORV_TRACE("ParticleEmitter::setRadiusRange");
    m_fMinRadius = fMin;
    m_fMaxRadius = fMax;
    // The rectangle's width and height share the fields and are not ordered.
    if (m_nType == kRadial) {
        // Checked against the shape in force at this call, so the shape has to be set before the
        // range for the right rule to apply.
        ORV_ASSERT(m_fMinRadius <= m_fMaxRadius);
    }
}

void ParticleEmitter::getRadiusRange(float& fMin, float& fMax) const {
    fMin = m_fMinRadius;
    fMax = m_fMaxRadius;
}

void ParticleEmitter::setLifetimeRange(float fMin, float fMax) {
    ORV_TRACE("ParticleEmitter::setLifetimeRange");
    m_fLifetimeMin = fMin;
    m_fLifetimeMax = fMax;
    ORV_ASSERT(m_fLifetimeMin <= m_fLifetimeMax);
}

void ParticleEmitter::getLifetimeRange(float& fMin, float& fMax) const {
    fMin = m_fLifetimeMin;
    fMax = m_fLifetimeMax;
}

void ParticleEmitter::setFadeFractions(float fIn, float fOut) {
    ORV_TRACE("ParticleEmitter::setFadeFractions");
    m_fFadeInFraction = fIn;
    m_fFadeOutFraction = fOut;
    m_bFadeGiven = true;
    // The negated form also rejects not-a-number. The values are already stored and fading is
    // already on when this throws. The order of the two fractions is not checked.
    if (!(fIn >= 0.0f && fIn <= 1.0f && fOut >= 0.0f && fOut <= 1.0f)) {
        ORV_THROW(ORV::FatalErrorException, "Expecting fractions");
    }
}

void ParticleEmitter::getFadeFractions(float& fIn, float& fOut) const {
    fIn = m_fFadeInFraction;
    fOut = m_fFadeOutFraction;
}

void ParticleEmitter::setStartScaleRange(float fMin, float fMax) {
    ORV_TRACE("ParticleEmitter::setStartScaleRange");
    m_fScaleStartMin = fMin;
    m_fScaleStartMax = fMax;
    // Either scale setter switches scaling on for both ends; the end not set keeps its default of
    // 1. A start range of 0 to 0 alone makes particles grow from nothing to the effect scale.
    m_bScaleGiven = true;
    ORV_ASSERT(m_fScaleStartMin <= m_fScaleStartMax);
}

void ParticleEmitter::getStartScaleRange(float& fMin, float& fMax) const {
    fMin = m_fScaleStartMin;
    fMax = m_fScaleStartMax;
}

void ParticleEmitter::setEndScaleRange(float fMin, float fMax) {
    ORV_TRACE("ParticleEmitter::setEndScaleRange");
    m_fScaleEndMin = fMin;
    m_fScaleEndMax = fMax;
    m_bScaleGiven = true;
    ORV_ASSERT(m_fScaleEndMin <= m_fScaleEndMax);
}

void ParticleEmitter::getEndScaleRange(float& fMin, float& fMax) const {
    fMin = m_fScaleEndMin;
    fMax = m_fScaleEndMax;
}

void ParticleEmitter::setEmitAngleRange(int nMinDegrees, int nMaxDegrees) {
    ORV_TRACE("ParticleEmitter::setEmitAngleRange");
    // Stored in radians, as sin and cos in emit need them: 180 degrees becomes about 3.14159.
    m_fAngleMin = float(nMinDegrees * 3.141592653589793 / 180.0);
    m_fAngleMax = float(nMaxDegrees * 3.141592653589793 / 180.0);
    ORV_ASSERT(m_fAngleMin <= m_fAngleMax);
}

void ParticleEmitter::getEmitAngleRange(int& nMinDegrees, int& nMaxDegrees) const {
    // Cut to whole degrees toward zero; getEmitAngleRangeRadians returns the stored values
    // unconverted.
    nMinDegrees = truncateToInt(m_fAngleMin * 180.0 / 3.141592653589793);
    nMaxDegrees = truncateToInt(m_fAngleMax * 180.0 / 3.141592653589793);
}

void ParticleEmitter::getEmitAngleRangeRadians(float& fMin, float& fMax) const {
    fMin = m_fAngleMin;
    fMax = m_fAngleMax;
}

void ParticleEmitter::setStartAngleRange(float fMin, float fMax) {
    // This is the rotation of the particle's picture at birth, unlike the emit angle, which
    // decides where it appears. The values are stored without an order check.
    m_fStartAngleMin = fMin;
    m_fStartAngleMax = fMax;
}

void ParticleEmitter::getStartAngleRange(float& fMin, float& fMax) const {
    fMin = m_fStartAngleMin;
    fMax = m_fStartAngleMax;
}

void ParticleEmitter::setEndAngleRange(float fMin, float fMax) {
    m_fEndAngleMin = fMin;
    m_fEndAngleMax = fMax;
}

void ParticleEmitter::getEndAngleRange(float& fMin, float& fMax) const {
    fMin = m_fEndAngleMin;
    fMax = m_fEndAngleMax;
}

void ParticleEmitter::setDelayRange(float fMin, float fMax) {
    ORV_TRACE("ParticleEmitter::setDelayRange");
    m_fMinDelay = fMin;
    m_fMaxDelay = fMax;
    ORV_ASSERT(m_fMinDelay <= m_fMaxDelay);
}

void ParticleEmitter::getDelayRange(float& fMin, float& fMax) const {
    fMin = m_fMinDelay;
    fMax = m_fMaxDelay;
}

void ParticleEmitter::setSpeedRange(float fXMin, float fXMax, float fYMin, float fYMax) {
    ORV_TRACE("ParticleEmitter::setSpeedRange");
    m_fSpeedXMin = fXMin;
    m_fSpeedXMax = fXMax;
    m_fSpeedYMin = fYMin;
    m_fSpeedYMax = fYMax;
    // Giving a range switches motion on, but a radial type set earlier is kept. The x pair is then
    // multiplied by the cosine of the emit angle and the y pair by the sine.
    if (m_nSpeedType == kMotionNone) {
        m_nSpeedType = kMotionAbsolute;
    }
    ORV_ASSERT(m_fSpeedXMin <= m_fSpeedXMax);
    ORV_ASSERT(m_fSpeedYMin <= m_fSpeedYMax);
}

void ParticleEmitter::getSpeedRange(float& fXMin, float& fXMax, float& fYMin, float& fYMax) const {
    fXMin = m_fSpeedXMin;
    fXMax = m_fSpeedXMax;
    fYMin = m_fSpeedYMin;
    fYMax = m_fSpeedYMax;
}

void ParticleEmitter::setAccelRange(float fXMin, float fXMax, float fYMin, float fYMax) {
    ORV_TRACE("ParticleEmitter::setAccelRange");
    m_fAccelXMin = fXMin;
    m_fAccelXMax = fXMax;
    m_fAccelYMin = fYMin;
    m_fAccelYMax = fYMax;
    // As with the speed, a range given while no acceleration is set selects the absolute kind.
    if (m_nAccelType == kMotionNone) {
        m_nAccelType = kMotionAbsolute;
    }
    ORV_ASSERT(m_fAccelXMin <= m_fAccelXMax);
    ORV_ASSERT(m_fAccelYMin <= m_fAccelYMax);
}

void ParticleEmitter::getAccelRange(float& fXMin, float& fXMax, float& fYMin, float& fYMax) const {
    fXMin = m_fAccelXMin;
    fXMax = m_fAccelXMax;
    fYMin = m_fAccelYMin;
    fYMax = m_fAccelYMax;
}

void ParticleEmitter::setPalette(SmartPtr<Image> pImage) {
    // Palette and random tint share one image field, so the later call replaces the earlier. A
    // null image turns tinting off for particles emitted from then on.
    m_pTintImage = pImage;
    m_nTintMode = kTintPalette;
}

void ParticleEmitter::setRandomTint(SmartPtr<Image> pImage) {
    m_pTintImage = pImage;
    m_nTintMode = kTintRandom;
}

// ---- Types ----

ParticleType* ParticleEmitter::addType(int nKind, int nZOffset) {
    ORV_TRACE("ParticleEmitter::addType");
    ParticleType* pType = new ParticleType();
    pType->nKind = nKind;
    pType->nZOffset = nZOffset;
    // The list owns the type. The returned pointer is for filling in the details and is valid
    // until the type is removed, copyFrom replaces the list or the emitter is destroyed.
    m_lTypes.append(pType);
    return pType;
}

void ParticleEmitter::addImageType(SmartPtr<Image> pImage, int nZOffset) {
    ORV_TRACE("ParticleEmitter::addImageType");
    addType(ParticleType::kImage, nZOffset)->pImage = pImage;
}

void ParticleEmitter::addAnimationType(SmartPtr<Animation> pAnimation, bool bRandomFrame, int nZOffset) {
    ORV_TRACE("ParticleEmitter::addAnimationType");
    ParticleType* pType = addType(ParticleType::kAnimation, nZOffset);
    pType->pAnimation = pAnimation;
    pType->bRandomFrame = bRandomFrame;
}

void ParticleEmitter::addEmitterType(const char* pName, int nZOffset) {
    ORV_TRACE("ParticleEmitter::addEmitterType");
    // Only the name is recorded; makeParticle loads the definition at emission, so a loading error
    // appears there and not here.
    addType(ParticleType::kEmitter, nZOffset)->sEmitterName = pName;
}

void ParticleEmitter::removeType(int nIndex) {
    ORV_TRACE("ParticleEmitter::removeType");
    // Particles already made from this type live on, as they keep no pointer to it.
    delete m_lTypes.removeAt(nIndex);
}

void ParticleEmitter::copyFrom(const ParticleEmitter* pSrc) {
    ORV_TRACE("ParticleEmitter::copyFrom");
    ORV_ASSERT(pSrc);
    // Copying from itself would delete the types below before they could be read.
    if (pSrc == this) {
        return;
    }
    // Takes over the whole definition, including position, z and the emissions still owed. The
    // living particles, the mode and the visibility remain this emitter's own.
    static_cast<ParticleDefinition&>(*this) = *pSrc;
    for (ListNode<ParticleType*>* pNode = pSrc->m_lTypes.getHeadNode(); pNode != nullptr;
         pNode = pNode->next) {
        const ParticleType* pDef = pNode->value;
        // All source entries are checked before this emitter's own types are deleted, so a failed
        // check leaves that list intact.
        ORV_ASSERT(pDef);
    }
    m_lTypes.clearAndDelete();
    for (ListNode<ParticleType*>* pNode = pSrc->m_lTypes.getHeadNode(); pNode != nullptr;
         pNode = pNode->next) {
        // Each emitter deletes its own types, so the entries are duplicated rather than shared.
        m_lTypes.append(new ParticleType(*pNode->value));
    }
}

// ---- Free particles ----

void updateParticleList(List<SmartPtr<Particle>>& lParticles, float fDt) {
    ORV_TRACE("updateParticleList");
    // Particles of a dying nested emitter move into this list and live out their time, unlike
    // those inside an emitter's own update.
    walkParticles(lParticles, fDt, true);
}
