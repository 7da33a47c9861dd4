// Particles and emitters, driven by ticking a GameMode with fixed steps: emission counts and the
// rate's accumulator, the order of the random draws (checked against std::mt19937, which yields
// the reference MT19937 sequence the shared generator must follow), motion, delay, lifetime,
// fading, scaling, rotation and palette tint, bouncing and the kill rectangle, nested emitters
// whose particles outlive their carrier in a mode, relative positions, animated particles, and
// the refusals of particles that could not clean up after themselves.
#include "fenlow/animation/animation.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/effects/particle.h"
#include "support/exception_text.h"
#include "support/mem_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

using ORV::List;
using ORV::SmartPtr;
using qoxtest::exceptionText;
using qoxtest::MemImage;

// GoogleTest looks up PrintTo by argument-dependent lookup when a comparison fails, so a mismatch
// of two points reads as coordinates instead of a dump of bytes.
static void PrintTo(const Point& p, std::ostream* pOut) {
    *pOut << "(" << p.x << ", " << p.y << ")";
}

// The int() casts make the channels print as numbers; a channel of a character-sized type would
// otherwise go to the stream as a character.
static void PrintTo(const Color& c, std::ostream* pOut) {
    *pOut << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

namespace {

// SetUp and each Oracle have to start from this same value. With different seeds the expected and
// the actual draws would part at the first number.
const unsigned kSeed = 20240611u;

// Each call makes a new image, so a test that compares image pointers has to keep the pointer it
// got here.
SmartPtr<Image> solid(int nW, int nH, Color color = Color(200, 100, 50, 255)) {
    return new MemImage(nW, nH, true, color);
}

// The shared generator's draws, reproduced: nextFloat(min, max) is min + u * (max - min) with
// u = one 32-bit output / 2^32; nextInt(min, max) is min + int(u * (max - min + 1)).
class Oracle {
public:
    // Starts at the beginning of the sequence, so it matches the emitter only if nothing was drawn
    // from the shared generator between SetUp and the emission under test.
    explicit Oracle(unsigned nSeed) : m_gen(nSeed) {}
    // Takes one output and maps it to 0 up to but not including 1: the largest, 2^32 - 1, still
    // divides to less than 1.
    double unit() { return m_gen() / 4294967296.0; }
    // Uses up one number even when both ends are equal, which keeps the later draws in step. The
    // sum is formed in double and narrowed to float once, at the end.
    float draw(double fMin, double fMax) { return float(fMin + unit() * (fMax - fMin)); }
    // The + 1 makes nMax reachable: drawInt(0, 1) gives 0 for u below 0.5 and 1 from there on. As
    // u stays below 1, the result cannot pass nMax.
    int drawInt(int nMin, int nMax) { return nMin + int(unit() * (nMax - nMin + 1)); }

private:
    // The C++ standard fixes this engine's output for a given seed, but not that of its
    // distributions, which is why the scaling above is written out by hand.
    std::mt19937 m_gen;
};

// GoogleTest builds a new fixture for each test, so each starts with an empty mode and a newly
// seeded generator, whatever ran before it.
class ParticleTest : public testing::Test {
protected:
    // The generator belongs to the class and not to one emitter, so its state would carry over
    // from test to test without this.
    void SetUp() override { ParticleEmitter::getRandom().seed(kSeed); }

    // As a fixture member it outlives the locals of a test body, so emitters and particles that
    // were given &m_mode are released while the mode still exists.
    GameMode m_mode; // holds the particles' sprites
};

// ---- Emission counts ----

struct CountCase {
    float fRate;
    int nMin;
    int nMax;
    float fDt;
    int nCount;         // live particles after one update
    float fAccumulator; // left owed
};

TEST_F(ParticleTest, EmissionsFollowMinimumRateAndMaximum) {
    // Emissions by the minimum are not charged to the accumulator. In the third case 3 come from
    // the minimum, then 2.5 * 1 is owed, two more are emitted and 0.5 stays, which makes 5 alive.
    // With a maximum of 0 all 10 stay owed.
    const CountCase cases[] = {
        {10.0f, 0, 5, 1.0f, 5, 5.0f},  // the maximum stops the rate; the rest stays owed
        {0.0f, 3, 100, 1.0f, 3, 0.0f}, // the minimum without any rate
        {2.5f, 3, 100, 1.0f, 5, 0.5f}, // the minimum first, then the rate
        {10.0f, 0, 0, 1.0f, 0, 10.0f}, {1.0f, 0, 100, 0.5f, 0, 0.5f},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.fRate << " min " << c.nMin << " max " << c.nMax);
        SmartPtr<ParticleEmitter> pEmitter = new ParticleEmitter(&m_mode);
        pEmitter->addImageType(solid(2, 2), 0);
        pEmitter->setEmissionRate(c.fRate);
        pEmitter->setMinParticles(c.nMin);
        pEmitter->setMaxParticles(c.nMax);
        pEmitter->update(c.fDt);
        EXPECT_EQ(c.nCount, pEmitter->getParticleCount());
        EXPECT_FLOAT_EQ(c.fAccumulator, pEmitter->getAccumulator());
        // The mode is shared by the cases, so this also fails if the emitter of the previous case
        // left sprites behind.
        EXPECT_EQ(c.nCount, m_mode.getAllSprites().getLength());
    }
    EXPECT_EQ(0, m_mode.getAllSprites().getLength()); // the emitters took their sprites along
}

// The first update owes 10, emits 5 and keeps 5. The next one still finds the killed particle in
// its list, so it emits nothing and ends with 4; only the one after that sees the room and pays
// one from the debt, leaving 4 owed. Emission therefore comes before the removal of the dead
// within an update.
TEST_F(ParticleTest, RoomThatFreesUpIsRefilledAtOnce) {
    SmartPtr<ParticleEmitter> pEmitter = new ParticleEmitter(&m_mode);
    pEmitter->addImageType(solid(2, 2), 0);
    pEmitter->setEmissionRate(10.0f);
    pEmitter->setMaxParticles(5);
    pEmitter->update(1.0f);
    // This reference keeps the sprite alive after its particle is gone, so that its mode can still
    // be asked below.
    SmartPtr<Sprite> pFirst = pEmitter->getParticles().getFirst()->getSprite();
    pEmitter->getParticles().getFirst()->kill();
    pEmitter->update(0.0f);
    EXPECT_EQ(4, pEmitter->getParticleCount());
    EXPECT_EQ(nullptr, pFirst->getMode()); // the dead particle took its sprite along
    pEmitter->update(0.0f);
    EXPECT_EQ(5, pEmitter->getParticleCount());
    EXPECT_FLOAT_EQ(4.0f, pEmitter->getAccumulator());
}

TEST_F(ParticleTest, EmitterWithoutTypesNeverLoops) {
    // A minimum it cannot reach and a rate far beyond float precision: both end at once.
    SmartPtr<ParticleEmitter> pEmitter = new ParticleEmitter(&m_mode);
    pEmitter->setMinParticles(3);
    // 2.5 are owed after one second. The two whole ones are dropped although nothing could be
    // emitted, and the fraction of 0.5 is kept.
    pEmitter->setEmissionRate(2.5f);
    pEmitter->update(1.0f);
    EXPECT_EQ(0, pEmitter->getParticleCount());
    EXPECT_FLOAT_EQ(0.5f, pEmitter->getAccumulator()); // what draining one by one would leave
    // Near 1e30 neighbouring floats lie about 7.6e22 apart, so subtracting 1 changes nothing and a
    // loop that paid the debt one by one would not end.
    pEmitter->setEmissionRate(1e30f);
    pEmitter->update(1.0f);
    // Only the range is checked, as the fraction left of such a number means nothing. The pair of
    // bounds also rejects NaN and infinity.
    EXPECT_GE(pEmitter->getAccumulator(), 0.0f);
    EXPECT_LT(pEmitter->getAccumulator(), 1.0f);
    // A negative count has to end at once and add nothing, like a count of zero.
    pEmitter->emit(-1);
    EXPECT_EQ(0, pEmitter->getParticleCount());
}

// ---- What one emission draws ----

TEST_F(ParticleTest, RectangleEmissionDrawsEveryValueInOrder) {
    SmartPtr<Image> pTint = new MemImage(2, 2, true, Color(0, 0, 0, 255));
    // Indexed by row, then column. All four colours differ, so a swapped row and column would show
    // up in the tint.
    const Color tints[2][2] = {{Color(1, 2, 3, 255), Color(4, 5, 6, 255)},
                               {Color(7, 8, 9, 255), Color(10, 11, 12, 255)}};
    for (int nY = 0; nY < 2; ++nY) {
        for (int nX = 0; nX < 2; ++nX) {
            pTint->setPixel(nX, nY, tints[nY][nX]);
        }
    }
    SmartPtr<ParticleEmitter> pEmitter = new ParticleEmitter(&m_mode);
    pEmitter->addImageType(solid(4, 4), 0);
    pEmitter->setType(ParticleDefinition::kRectangle);
    pEmitter->setRadiusRange(100.0f, 20.0f); // width, height: not ordered for a rectangle
    pEmitter->setPosition(300, 200);
    // Multiplies the offset from the emitter, both scales, speed and acceleration, but not
    // lifetime, delay or the angles, as the factors of 2 in the expected values below show.
    pEmitter->setEffectScale(2.0f);
    pEmitter->setLifetimeRange(2.0f, 4.0f);
    pEmitter->setStartScaleRange(1.0f, 2.0f);
    pEmitter->setEndScaleRange(3.0f, 4.0f);
    pEmitter->setSpeedRange(10.0f, 20.0f, -5.0f, 5.0f);
    pEmitter->setAccelRange(1.0f, 2.0f, 3.0f, 4.0f);
    pEmitter->setDelayRange(1.0f, 2.0f);
    pEmitter->setStartAngleRange(0.0f, 90.0f);
    pEmitter->setEndAngleRange(180.0f, 270.0f);
    pEmitter->setRandomTint(pTint);
    // Setting a speed range without choosing a type first leaves the absolute motion in place; the
    // radial test below checks that a chosen type is kept as well.
    EXPECT_EQ(ParticleDefinition::kMotionAbsolute, pEmitter->getSpeedType());
    pEmitter->emit(3);
    ASSERT_EQ(3, pEmitter->getParticleCount());

    // The draws below must stay in the emitter's own order. Each takes one number, so a missing,
    // extra or swapped draw shifts what follows, in this emission and in the later ones.
    Oracle oracle(kSeed);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The width of 100 gives offsets from -50 to 50, scaled before the position is added and
        // then cut to a whole number: a draw of 12.3 becomes 324.6 and ends as 324.
        float fDX = oracle.draw(-50.0, 50.0);
        int nX = int(fDX * 2.0f + 300.0f);
        float fDY = oracle.draw(-10.0, 10.0);
        int nY = int(fDY * 2.0f + 200.0f);
        float fLifetime = oracle.draw(2.0, 4.0);
        float fStartScale = oracle.draw(1.0, 2.0) * 2.0f;
        float fEndScale = oracle.draw(3.0, 4.0) * 2.0f;
        float fVX = oracle.draw(10.0, 20.0) * 2.0f;
        float fVY = oracle.draw(-5.0, 5.0) * 2.0f;
        float fAX = oracle.draw(1.0, 2.0) * 2.0f;
        float fAY = oracle.draw(3.0, 4.0) * 2.0f;
        float fDelay = oracle.draw(1.0, 2.0);
        float fStartAngle = oracle.draw(0.0, 90.0);
        float fEndAngle = oracle.draw(180.0, 270.0);
        // The row of the tint image is drawn before the column, after all the other values.
        int nRow = oracle.drawInt(0, 1);
        int nColumn = oracle.drawInt(0, 1);

        // With a single type each emission adds one particle, so the index in the list is also the
        // number of the emission.
        SmartPtr<Particle> pParticle = pEmitter->getParticles().get(i);
        SmartPtr<Sprite> pSprite = pParticle->getSprite();
        // Delayed: the sprite waits where it was made.
        EXPECT_EQ(Point(float(nX), float(nY)), pSprite->getPosition());
        EXPECT_FLOAT_EQ(fLifetime, pParticle->getLifetime());
        EXPECT_FLOAT_EQ(fVX, pParticle->getVelocity().x);
        EXPECT_FLOAT_EQ(fVY, pParticle->getVelocity().y);
        EXPECT_FLOAT_EQ(fAX, pParticle->getAcceleration().x);
        EXPECT_FLOAT_EQ(fAY, pParticle->getAcceleration().y);
        EXPECT_FLOAT_EQ(fDelay, pParticle->getDelay());
        EXPECT_EQ(tints[nRow][nColumn], pSprite->getTint());

        // Once the delay has run out the particle is fDelay old (its lifetime is longer).
        pParticle->update(fDelay);
        // The share of life that has passed, used for scale and angle alike. With a delay of 1.5
        // and a lifetime of 3 it is 0.5, so a scale from 3 to 7 stands at 5 and an angle from 30
        // to 210 at 120.
        float f = fDelay / fLifetime;
        EXPECT_NEAR((1.0f - f) * fStartScale + f * fEndScale, pSprite->getScaleX(), 1e-4);
        EXPECT_NEAR(fStartAngle + (fEndAngle - fStartAngle) * f, pSprite->getRotation(), 1e-3);
    }
}

TEST_F(ParticleTest, EmittedParticlesShowTheirBirthLookAtOnce) {
    SmartPtr<ParticleEmitter> pEmitter = new ParticleEmitter(&m_mode);
    pEmitter->addImageType(solid(4, 4), 0);
    // Ranges with equal ends give fixed values whatever the generator returns, so this test needs
    // no oracle.
    pEmitter->setLifetimeRange(4.0f, 4.0f);
    pEmitter->setFadeFractions(0.5f, 0.5f);
    pEmitter->setStartScaleRange(2.0f, 2.0f);
    pEmitter->setEndScaleRange(4.0f, 4.0f);
    pEmitter->setStartAngleRange(30.0f, 30.0f);
    pEmitter->setEndAngleRange(60.0f, 60.0f);
    pEmitter->emit(1);
    ASSERT_EQ(1, pEmitter->getParticleCount());
    // Age 0, before any update: faded out, at the start scale and angle (not the sprite's
    // defaults of full alpha, scale 1 and angle 0 for the first frame).
    SmartPtr<Sprite> pSprite = pEmitter->getParticles().get(0)->getSprite();
    EXPECT_FLOAT_EQ(0.0f, pSprite->getAlpha());
    EXPECT_FLOAT_EQ(2.0f, pSprite->getScaleX());
    EXPECT_FLOAT_EQ(30.0f, pSprite->getRotation());
}

TEST_F(ParticleTest, RadialEmissionStaysInItsAngleRangeAndFliesOutward) {
    SmartPtr<ParticleEmitter> pEmitter = new ParticleEmitter(&m_mode);
    pEmitter->addImageType(solid(1, 1), 0);
    pEmitter->setPosition(Point(100.9f, -50.9f)); // truncated toward zero
    pEmitter->setEmitAngleRange(0, 90);
    pEmitter->setRadiusRange(10.0f, 20.0f);
    pEmitter->setSpeedType(ParticleDefinition::kMotionRadial);
    pEmitter->setSpeedRange(100.0f, 100.0f, 50.0f, 50.0f); // keeps the radial type
    EXPECT_EQ(ParticleDefinition::kMotionRadial, pEmitter->getSpeedType());
    EXPECT_EQ(Point(100.0f, -50.0f), pEmitter->getPosition());
    pEmitter->emit(20);

    Oracle oracle(kSeed);
    // The limits are read back from the emitter in radians, so the oracle scales its draws with
    // the very floats the emitter uses.
    float fMin = 0.0f;
    float fMax = 0.0f;
    pEmitter->getEmitAngleRangeRadians(fMin, fMax);
    for (int i = 0; i < 20; ++i) {
        float fAngle = oracle.draw(fMin, fMax);
        float fRadius = oracle.draw(10.0, 20.0);
        oracle.draw(10000.0, 10000.0); // lifetime
        float fSpeedX = oracle.draw(100.0, 100.0);
        float fSpeedY = oracle.draw(50.0, 50.0);
        // These three take a number even though the test set no range for them. Scale,
        // acceleration and tint were left unset too, but take none, so a change of either habit
        // puts the rest of the sequence out of step.
        for (int nSkip = 0; nSkip < 3; ++nSkip) {
            oracle.unit(); // delay, start and end angle
        }
        SmartPtr<Particle> pParticle = pEmitter->getParticles().get(i);
        // The first update (by 0 at birth) placed the sprite where the particle was made.
        Point pos = pParticle->getSprite()->getPosition();
        // The angle that places the particle also directs it. At angle 0 and radius 15 it starts
        // at (115, -50) and flies with (100, 0); at 90 degrees only the y speed of 50 remains.
        EXPECT_EQ(float(int(std::cos(fAngle) * fRadius + 100.0f)), pos.x);
        EXPECT_EQ(float(int(std::sin(fAngle) * fRadius - 50.0f)), pos.y);
        EXPECT_GE(pos.x, 100.0f);
        EXPECT_GE(pos.y, -50.0f);
        EXPECT_FLOAT_EQ(std::cos(fAngle) * fSpeedX, pParticle->getVelocity().x);
        EXPECT_FLOAT_EQ(std::sin(fAngle) * fSpeedY, pParticle->getVelocity().y);
    }
}

TEST_F(ParticleTest, EveryTypeMakesOneParticleOfTheEmissionAtItsOwnZ) {
    SmartPtr<ParticleEmitter> pEmitter = new ParticleEmitter(&m_mode);
    SmartPtr<Image> pLow = solid(3, 3);
    SmartPtr<Image> pHigh = solid(5, 5);
    pEmitter->addImageType(pLow, 0);
    pEmitter->addImageType(pHigh, 4);
    pEmitter->setZ(10);
    pEmitter->setRadiusRange(5.0f, 30.0f);
    pEmitter->setSpeedRange(-50.0f, 50.0f, -50.0f, 50.0f);
    pEmitter->setBlendMode(Sprite::kBlendAdditive);
    pEmitter->emit(2);
    ASSERT_EQ(4, pEmitter->getParticleCount());
    // Both types add a particle per emission, in the order they were added, so indices 0 and 1
    // belong to the first emission and 2 and 3 to the second.
    for (int i = 0; i < 4; i += 2) {
        SmartPtr<Particle> pFirst = pEmitter->getParticles().get(i);
        SmartPtr<Particle> pSecond = pEmitter->getParticles().get(i + 1);
        // Place and velocity are drawn once per emission and shared by its types. Drawing them per
        // type would pull apart layers that are meant to lie on each other.
        EXPECT_EQ(pFirst->getSprite()->getPosition(), pSecond->getSprite()->getPosition());
        EXPECT_EQ(pFirst->getVelocity(), pSecond->getVelocity());
        EXPECT_EQ(pLow.get(), pFirst->getSprite()->getImage().get());
        EXPECT_EQ(10, pFirst->getSprite()->getZ());
        // The type's offset is added to the emitter's own z: 10 + 0 and 10 + 4.
        EXPECT_EQ(14, pSecond->getSprite()->getZ());
        EXPECT_EQ(Sprite::kBlendAdditive, pSecond->getSprite()->getBlendMode());
    }
    // The two emissions drew different places.
    EXPECT_NE(pEmitter->getParticles().get(0)->getSprite()->getPosition(),
              pEmitter->getParticles().get(2)->getSprite()->getPosition());
    // Drawn above: the mode's last layer holds the z-14 sprites.
    EXPECT_EQ(14, m_mode.getSpriteLayers().getLast()->getFirst()->getZ());
}

TEST_F(ParticleTest, EmitterVisibilityReachesOldAndNewParticles) {
    SmartPtr<ParticleEmitter> pEmitter = new ParticleEmitter(&m_mode);
    pEmitter->addImageType(solid(2, 2), 0);
    pEmitter->emit(1);
    pEmitter->setVisible(false);
    EXPECT_FALSE(pEmitter->isVisible());
    // Emitted while hidden: the emitter has to remember the flag and hand it to new particles, not
    // just pass it on to those alive at the time of the call.
    pEmitter->emit(1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(pEmitter->getParticles().get(i)->getSprite()->isVisible());
    }
    pEmitter->setVisible(true);
    EXPECT_TRUE(pEmitter->getParticles().get(0)->getSprite()->isVisible());
}

// ---- One particle over its life ----

struct MotionCase {
    const char* pName;
    // Runs on a new particle at (0, 0), before the mode gets to know it.
    std::function<void(Particle&)> fnSetup;
    std::vector<float> steps;
    // Needs one entry per step, since the loop runs over the steps and reads this with the same
    // index.
    std::vector<float> xs; // the sprite's x after each step
    bool bDead;            // after the last step
};

TEST_F(ParticleTest, MotionDelayLifetimeAndKillRectangle) {
    // Worked numbers: the lifetime case moves 60, then only the 0.4 s left, to 100 instead of 120.
    // The delay has 0.2 left after the first step, yet the second counts in full and gives 30, not
    // 10. Under acceleration the velocity is 50 and moves 25, then 100 and moves 50 more. The
    // clamped case reaches -100 in one step, is held at -50 and moves 5.
    const MotionCase cases[] = {
        {"lifetime cuts the last step",
         [](Particle& p) {
             p.setLifetime(1.0f);
             p.setVelocity(100.0f, 0.0f);
         },
         {0.6f, 0.6f},
         {60.0f, 100.0f},
         true},
        {"dead when the age reaches the lifetime exactly",
         [](Particle& p) {
             p.setLifetime(0.5f);
             p.setVelocity(10.0f, 0.0f);
         },
         {0.25f, 0.25f},
         {2.5f, 5.0f},
         true},
        {"a delay holds the sprite, then the whole step counts",
         [](Particle& p) {
             p.setDelay(0.5f);
             p.setVelocity(100.0f, 0.0f);
         },
         {0.3f, 0.3f, 0.1f},
         {0.0f, 30.0f, 40.0f},
         false},
        {"the new velocity moves the particle",
         [](Particle& p) { p.setAcceleration(100.0f, 0.0f); },
         {0.5f, 0.5f},
         {25.0f, 75.0f},
         false},
        {"the velocity stays within the maximum",
         [](Particle& p) {
             p.setAcceleration(-1000.0f, 0.0f);
             p.setMaxSpeed(50.0f, 50.0f);
         },
         {0.1f, 0.1f},
         {-5.0f, -10.0f},
         false},
        {"touching the kill rectangle's edge is outside",
         [](Particle& p) {
             p.setVelocity(-100.0f, 0.0f);
             p.setKillRect(Rect(0, 0, 640, 480));
         },
         {0.05f, 0.05f},
         {-5.0f, -10.0f},
         true},
    };
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.pName);
        SmartPtr<Particle> pParticle = new Particle(&m_mode, 0, 0, solid(10, 10), 0);
        // Held separately because the mode drops a dead particle within the tick, while the
        // sprite's last position and its mode are still to be checked.
        SmartPtr<Sprite> pSprite = pParticle->getSprite();
        c.fnSetup(*pParticle);
        m_mode.addParticle(pParticle);
        pParticle = nullptr; // the mode's list is its only holder now
        for (size_t i = 0; i < c.steps.size(); ++i) {
            m_mode.tick(c.steps[i]);
            EXPECT_NEAR(c.xs[i], pSprite->getPosition().x, 1e-4) << "step " << i;
        }
        EXPECT_EQ(c.bDead ? 0 : 1, m_mode.getParticles().getLength());
        EXPECT_EQ(c.bDead ? nullptr : &m_mode, pSprite->getMode());
        // Survivors would otherwise stay in the shared mode and spoil the next case's count.
        m_mode.getParticles().clear();
    }
}

struct LookCase {
    float fDt;
    float fAlpha;
    float fScale;
    float fRotation;
    int nColumn; // of the palette
};

TEST_F(ParticleTest, FadeScaleRotationAndPaletteFollowTheAge) {
    const Color palette[4] = {Color(10, 0, 0, 255), Color(20, 0, 0, 255), Color(30, 0, 0, 255),
                              Color(40, 0, 0, 255)};
    SmartPtr<Image> pPalette = new MemImage(4, 1, true, Color(0, 0, 0, 255));
    for (int i = 0; i < 4; ++i) {
        pPalette->setPixel(i, 0, palette[i]);
    }
    SmartPtr<Particle> pParticle = new Particle(&m_mode, 0, 0, solid(4, 4), 0);
    pParticle->setLifetime(4.0f);
    pParticle->setMaxAlpha(0.8f);
    pParticle->setFade(1.0f, 3.0f); // fractions 0.25 and 0.75 of 4 s
    pParticle->setScaleRange(1.0f, 3.0f);
    pParticle->setAngleRange(0.0f, 90.0f);
    pParticle->setPalette(pPalette);
    SmartPtr<Sprite> pSprite = pParticle->getSprite();
    m_mode.addParticle(pParticle);

    // At age 0.5 an eighth of the life has passed: alpha is half of 0.8, scale 1 + 2 * 0.125,
    // rotation 90 * 0.125 and the column int(0.125 * 4) = 0. At the full age the column would come
    // out as 4, one past the palette, so it has to stay at 3.
    const LookCase steps[] = {
        {0.5f, 0.4f, 1.25f, 11.25f, 0}, // fading in
        {1.0f, 0.8f, 1.75f, 33.75f, 1}, // full
        {1.0f, 0.8f, 2.25f, 56.25f, 2}, // age 2.5
        {1.0f, 0.4f, 2.75f, 78.75f, 3}, // fading out
        {1.0f, 0.0f, 3.0f, 90.0f, 3},   // the step is cut at the end of life; the last column stays
    };
    // Serves the failure message only. It ends at 4.5, while the particle's own age stops at its
    // lifetime of 4.
    float fAge = 0.0f;
    for (const LookCase& c : steps) {
        fAge += c.fDt;
        SCOPED_TRACE(testing::Message() << "age " << fAge);
        m_mode.tick(c.fDt);
        EXPECT_NEAR(c.fAlpha, pSprite->getAlpha(), 1e-5);
        EXPECT_NEAR(c.fScale, pSprite->getScaleX(), 1e-5);
        EXPECT_NEAR(c.fRotation, pSprite->getRotation(), 1e-4);
        EXPECT_EQ(palette[c.nColumn], pSprite->getTint());
    }
    EXPECT_FLOAT_EQ(4.0f, pParticle->getAge());
    EXPECT_TRUE(pParticle->isDead());
    EXPECT_EQ(0, m_mode.getParticles().getLength());
}

struct BounceCase {
    const char* pName;
    int nW, nH; // image size; 0 for a sprite without image
    float fX, fY;
    Point velocity;
    Rect area;
    Point pos;         // after one step of 0.1 s
    Point newVelocity; // after it
};

// Before any correction the right edge case has moved from 625 to 635. Only the component that hit
// an edge changes sign. In the case that is too large both the left and the right edge turn the
// velocity, so it ends as it began.
TEST_F(ParticleTest, BouncingReflectsAndAlwaysSettles) {
    const BounceCase cases[] = {
        {"right edge", 10, 10, 625, 100, {100, 0}, Rect(0, 0, 640, 480), {629, 100}, {-100, 0}},
        {"left edge", 10, 10, 5, 100, {-100, 0}, Rect(0, 0, 640, 480), {1, 100}, {100, 0}},
        {"bottom edge", 10, 10, 100, 465, {0, 100}, Rect(0, 0, 640, 480), {100, 469}, {0, -100}},
        {"top edge", 10, 10, 100, 5, {0, -100}, Rect(0, 0, 640, 480), {100, 1}, {0, 100}},
        {"inside", 10, 10, 100, 100, {100, 100}, Rect(0, 0, 640, 480), {110, 110}, {100, 100}},
        // Larger than the area: each edge corrects once, and the update ends.
        {"too large", 20, 20, 0, 0, {100, 0}, Rect(0, 0, 10, 10), {1, 1}, {100, 0}},
        // Bounds that never move (nothing shown): corrected once, no endless loop.
        {"no picture", 0, 0, 0, 0, {100, 0}, Rect(10, 10, 100, 100), {21, 11}, {-100, 0}},
    };
    for (const BounceCase& c : cases) {
        SCOPED_TRACE(c.pName);
        SmartPtr<Image> pImage = c.nW > 0 ? solid(c.nW, c.nH) : nullptr;
        SmartPtr<Particle> pParticle = new Particle(&m_mode, int(c.fX), int(c.fY), pImage, 0);
        pParticle->setVelocity(c.velocity.x, c.velocity.y);
        pParticle->setBounceRect(c.area);
        // Updated directly and not added to the mode, so just this one step acts on it.
        pParticle->update(0.1f);
        EXPECT_EQ(c.pos, pParticle->getPosition());
        EXPECT_EQ(c.pos, pParticle->getSprite()->getPosition());
        EXPECT_EQ(c.newVelocity, pParticle->getVelocity());
        EXPECT_FALSE(pParticle->isDead());
    }
}

// ---- Nested emitters, relative positions ----

TEST_F(ParticleTest, ParticlesOfADeadCarrierLiveOnInTheModesList) {
    // A raw pointer, because the carrier takes the emitter over. It may be used only while
    // pCarrier holds the carrier, which is why the last check through it comes before that is
    // reset.
    ParticleEmitter* pNested = new ParticleEmitter(&m_mode);
    pNested->addImageType(solid(2, 2), 0);
    pNested->setMinParticles(3);
    // Without a rate only the minimum emits. Three stay alive throughout, so no later update adds
    // more and the counts below stay at exactly 3.
    pNested->setEmissionRate(0.0f);
    pNested->setSpeedRange(100.0f, 100.0f, 0.0f, 0.0f);
    SmartPtr<Particle> pCarrier = new Particle(&m_mode, 50, 60, pNested);
    pCarrier->setLifetime(0.5f);
    pCarrier->setVelocity(0.0f, 10.0f);
    EXPECT_EQ(Point(50.0f, 60.0f), pNested->getPosition());
    m_mode.addParticle(pCarrier);

    m_mode.tick(0.1f);
    // The nested particles are born and moved within the same tick: their x is already 50 + 100 *
    // 0.1 = 60 below.
    ASSERT_EQ(3, pNested->getParticleCount());
    EXPECT_EQ(Point(50.0f, 61.0f), pNested->getPosition()); // carried along
    Rect bounds;
    pCarrier->getBounds(bounds);
    // One unit to each side of the carried position (50, 61). The nested particles, already at x =
    // 60, do not widen it.
    EXPECT_EQ(Rect(49, 60, 51, 62), bounds);
    SmartPtr<Sprite> pSprite = pNested->getParticles().getFirst()->getSprite();
    EXPECT_FLOAT_EQ(60.0f, pSprite->getPosition().x);

    // The carrier dies: its emitter runs for the 0.4 s left of its life, then its three particles
    // join the mode's list and are updated by the whole step in the same walk.
    m_mode.tick(0.5f);
    ASSERT_EQ(3, m_mode.getParticles().getLength());
    // 60 plus 0.4 s under the nested emitter plus the whole 0.5 s in the mode's list, at 100 per
    // second: 60 + 40 + 50.
    EXPECT_FLOAT_EQ(150.0f, pSprite->getPosition().x);
    EXPECT_TRUE(pCarrier->isDead());
    EXPECT_EQ(0, pNested->getParticleCount());
    pCarrier = nullptr; // the nested emitter goes with its carrier; its particles stay

    m_mode.tick(0.1f);
    EXPECT_FLOAT_EQ(160.0f, pSprite->getPosition().x);
    EXPECT_EQ(&m_mode, pSprite->getMode());
}

TEST_F(ParticleTest, RelativeParticlesFollowTheEmitterUntilReleased) {
    SmartPtr<ParticleEmitter> pEmitter = new ParticleEmitter(&m_mode);
    pEmitter->addImageType(solid(2, 2), 0);
    pEmitter->setRelativePosition(true);
    pEmitter->setPosition(100, 100);
    pEmitter->emit(3);
    std::vector<Point> before;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pEmitter.get(), pEmitter->getParticles().get(i)->getRelativeTo());
        before.push_back(pEmitter->getParticles().get(i)->getSprite()->getPosition());
    }
    pEmitter->setPosition(110, 100);
    // A step of 0 moves nothing by its own velocity, so the shift of 10 can come only from the
    // emitter.
    pEmitter->update(0.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(before[i] + Point(10.0f, 0.0f),
                  pEmitter->getParticles().get(i)->getSprite()->getPosition());
    }
    // Releasing has to turn the relative places into absolute ones and cut the link to the
    // emitter, since the emitter is dropped two lines further on and the particles go on living in
    // the mode.
    List<SmartPtr<Particle>> lReleased = pEmitter->releaseParticles();
    EXPECT_EQ(0, pEmitter->getParticleCount());
    pEmitter = nullptr;
    m_mode.addParticles(lReleased);
    m_mode.tick(0.1f);
    ASSERT_EQ(3, m_mode.getParticles().getLength());
    for (int i = 0; i < 3; ++i) {
        SmartPtr<Particle> pParticle = m_mode.getParticles().get(i);
        // The mode holds the very particles that were released, in their order, and not copies.
        EXPECT_EQ(lReleased.get(i).get(), pParticle.get());
        EXPECT_EQ(nullptr, pParticle->getRelativeTo());
        EXPECT_EQ(before[i] + Point(10.0f, 0.0f), pParticle->getPosition());
        EXPECT_EQ(before[i] + Point(10.0f, 0.0f), pParticle->getSprite()->getPosition());
    }
}

// The mode's list is the last holder of the particle, whose end takes the sprite out of the mode.
// That has to happen while the mode can still be worked with; a count of 1 shows that neither the
// particle nor the mode kept a reference.
TEST(ParticleModeTest, AModeLetsGoOfItsParticlesWhileItIsWhole) {
    // Created by hand and not taken from the fixture, so that the test itself decides when the
    // mode dies.
    GameMode* pMode = new GameMode();
    SmartPtr<Particle> pParticle = new Particle(pMode, 0, 0, solid(2, 2), 0);
    SmartPtr<Sprite> pSprite = pParticle->getSprite();
    pMode->addParticle(pParticle);
    pParticle = nullptr;
    delete pMode;
    EXPECT_EQ(nullptr, pSprite->getMode());
    EXPECT_EQ(1, pSprite->getRefCount());
}

// ---- Animated particles ----

SmartPtr<Animation> twoFrames(const char* pSequence) {
    SmartPtr<Animation> pAnimation = new Animation(10.0f);
    pAnimation->addSequence(pSequence, false, 10.0f);
    pAnimation->addFrame(pSequence, solid(2, 2), 1);
    pAnimation->addFrame(pSequence, solid(3, 3), 1);
    return pAnimation;
}

TEST_F(ParticleTest, AnimatedParticlesPlayTheirDefaultSequenceAndDieWithIt) {
    struct Case {
        const char* pSequence;
        bool bDieWithAnimation;
        int nAliveTicks; // ticks of 0.1 s survived
    };
    const Case cases[] = {
        {"default", true, 1},  // frame 1 after one tick, the end after two
        {"default", false, 5}, // stays (on its last frame) until its lifetime
        {"walk", true, 0},     // no "default": stopped without picture, dead at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pSequence << " " << c.bDieWithAnimation);
        SmartPtr<Particle> pParticle = new Particle(&m_mode, 0, 0, twoFrames(c.pSequence), 3);
        pParticle->setDieWithAnimation(c.bDieWithAnimation);
        // Five ticks reach about 0.5 and the sixth would pass 0.55. A lifetime of exactly 0.5
        // would hang on the rounding of the summed 0.1 steps.
        pParticle->setLifetime(0.55f);
        SmartPtr<AnimSprite> pSprite = ORV::dynamicCast<AnimSprite>(pParticle->getSprite());
        ASSERT_TRUE(notNULL(pSprite));
        EXPECT_EQ(3, pSprite->getZ());
        EXPECT_EQ(&m_mode, pSprite->getMode());
        // Checked before any update: the constructor already starts "default" if the animation has
        // it.
        EXPECT_EQ(std::string(c.pSequence) == "default", pSprite->isPlaying());
        int nAlive = 0;
        // The limit of 8 ends the loop even if the particle fails to die; the count then differs
        // from the expected one.
        for (int i = 0; i < 8 && !pParticle->isDead(); ++i) {
            pParticle->update(0.1f);
            nAlive += pParticle->isDead() ? 0 : 1;
        }
        EXPECT_EQ(c.nAliveTicks, nAlive);
    }
}

// ---- Ownership and refusals ----

TEST_F(ParticleTest, WrappedSpritesLeaveTheirModeUnlessTold) {
    SmartPtr<Sprite> pGone = m_mode.addSprite(new Sprite(solid(2, 2), 7, 8, 0));
    SmartPtr<Sprite> pKept = m_mode.addSprite(new Sprite(solid(2, 2), 0, 0, 0));
    {
        // Both particles die at the end of this block, and their destructors decide what becomes
        // of the sprites.
        SmartPtr<Particle> pParticle = new Particle(pGone);
        EXPECT_EQ(Point(7.0f, 8.0f), pParticle->getPosition());
        EXPECT_EQ(&m_mode, pParticle->getMode());
        SmartPtr<Particle> pKeeper = new Particle(pKept);
        pKeeper->setRemoveSpriteOnDestroy(false);
        EXPECT_FALSE(pKeeper->getRemoveSpriteOnDestroy());
    }
    EXPECT_EQ(nullptr, pGone->getMode());
    EXPECT_EQ(&m_mode, pKept->getMode());
}

TEST_F(ParticleTest, RefusedParticlesAndBadCopies) {
    // Not added to a mode, so a particle around it would have no mode to take it out of later.
    SmartPtr<Sprite> pLoose = new Sprite(solid(2, 2), 0, 0, 0);
    EXPECT_EQ("AssertFailException: Assertion failed : m_pMode",
              exceptionText([&] { new Particle(pLoose); }));
    EXPECT_EQ("AssertFailException: Assertion failed : m_pMode",
              exceptionText([&] { new Particle(nullptr, 0, 0, solid(2, 2), 0); }));
    // The constructor throws after it has taken its reference; the members already built are
    // destroyed again, which leaves pLoose as the only holder.
    EXPECT_EQ(1, pLoose->getRefCount()); // the refused particle let go of it

    // The cast picks the constructor that takes an emitter, as a bare nullptr carries no type.
    // Such a particle can be made, but has neither sprite nor emitter to take bounds from.
    SmartPtr<Particle> pEmpty = new Particle(&m_mode, 0, 0, static_cast<ParticleEmitter*>(nullptr));
    Rect bounds;
    EXPECT_EQ("AssertFailException: Assertion failed : false",
              exceptionText([&] { pEmpty->getBounds(bounds); }));

    SmartPtr<ParticleEmitter> pEmitter = new ParticleEmitter(&m_mode);
    EXPECT_EQ("AssertFailException: Assertion failed : pSrc",
              exceptionText([&] { pEmitter->copyFrom(nullptr); }));
}

TEST_F(ParticleTest, CopyFromTakesTheDefinitionAndCopiesOfTheTypes) {
    SmartPtr<Image> pImage = solid(2, 2);
    // An emitter may be made without a mode when it only serves as a definition to copy from.
    SmartPtr<ParticleEmitter> pSource = new ParticleEmitter(nullptr);
    pSource->addImageType(pImage, 2);
    pSource->addEmitterType("sparks", 5);
    pSource->setEmissionRate(7.0f);
    pSource->setPosition(3, 4);
    pSource->setZ(9);
    pSource->setLifetimeRange(1.0f, 2.0f);
    pSource->setVisible(false);

    SmartPtr<ParticleEmitter> pCopy = new ParticleEmitter(&m_mode);
    pCopy->addImageType(solid(1, 1), 0); // replaced
    pCopy->copyFrom(pSource);
    EXPECT_FLOAT_EQ(7.0f, pCopy->getEmissionRate());
    EXPECT_EQ(Point(3.0f, 4.0f), pCopy->getPosition());
    EXPECT_EQ(9, pCopy->getZ());
    float fMin = 0.0f;
    float fMax = 0.0f;
    pCopy->getLifetimeRange(fMin, fMax);
    EXPECT_EQ(1.0f, fMin);
    EXPECT_EQ(2.0f, fMax);
    EXPECT_TRUE(pCopy->isVisible()); // not part of the definition
    EXPECT_EQ(&m_mode, pCopy->getMode());
    List<ParticleType*> lTypes = pCopy->getTypes();
    ASSERT_EQ(2, lTypes.getLength());
    // The type entries are copies of their own, while the image inside them is shared, as the next
    // check shows.
    EXPECT_NE(pSource->getTypes().get(0), lTypes.get(0));
    EXPECT_EQ(pImage.get(), lTypes.get(0)->pImage.get());
    EXPECT_EQ(2, lTypes.get(0)->nZOffset);
    EXPECT_EQ(ParticleType::kEmitter, lTypes.get(1)->nKind);
    EXPECT_EQ(ORV::String("sparks"), lTypes.get(1)->sEmitterName);
    // Removing from the copy must leave the source as it was, which would fail if both used one
    // list.
    pCopy->removeType(0);
    EXPECT_EQ(1, pCopy->getTypes().getLength());
    EXPECT_EQ(2, pSource->getTypes().getLength());
}

TEST_F(ParticleTest, EmitAngleRangeIsStoredInRadians) {
    SmartPtr<ParticleEmitter> pEmitter = new ParticleEmitter(&m_mode);
    pEmitter->setEmitAngleRange(0, 90);
    // Started at -1, a value neither result can have, so a limit that was not written is noticed.
    float fMin = -1.0f;
    float fMax = -1.0f;
    pEmitter->getEmitAngleRangeRadians(fMin, fMax);
    EXPECT_EQ(0.0f, fMin);
    EXPECT_FLOAT_EQ(1.5707964f, fMax);
    int nMin = -1;
    int nMax = -1;
    // The way back from radians has to give 90 again; cutting off the fraction could give 89 if
    // the product came out just below 90.
    pEmitter->getEmitAngleRange(nMin, nMax);
    EXPECT_EQ(0, nMin);
    EXPECT_EQ(90, nMax);
}

} // namespace
