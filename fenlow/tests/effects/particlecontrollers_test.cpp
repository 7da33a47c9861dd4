// The particle controllers on a sprite of a mode, ticked with fixed steps: where the emitter's
// particles appear while it follows the sprite, when they move to the mode's own particle list
// and live on there, and when they and their sprites go.
#include "fenlow/app/gamemode.h"
#include "fenlow/effects/motioncontrollers.h"
#include "fenlow/effects/particle.h"
#include "fenlow/effects/particlecontrollers.h"
#include "support/app_harness.h"
#include "support/mem_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using ORV::SmartPtr;
using qoxtest::MemImage;

namespace {

class ParticleControllerTest : public testing::Test {
protected:
    ParticleControllerTest() : m_pSprite(m_mode.addSprite(new Sprite(10, 20, 3))) {}
    ~ParticleControllerTest() override { ParticleEmitter::clearCache(); }

    // Two particles a second, born where the emitter is and falling at 10 px/s for 3.25 s.
    SmartPtr<ParticleEmitter> makeEmitter() {
        SmartPtr<ParticleEmitter> pEmitter = new ParticleEmitter(&m_mode);
        pEmitter->addImageType(new MemImage(4, 4, true, Color(255, 0, 0, 255)), 0);
        pEmitter->setEmissionRate(2.0f);
        pEmitter->setLifetimeRange(3.25f, 3.25f);
        pEmitter->setSpeedRange(0.0f, 0.0f, 10.0f, 10.0f);
        return pEmitter;
    }

    // The sprites of the mode but the controlled one (the particles'), by x.
    std::vector<SmartPtr<Sprite>> particleSprites() {
        std::vector<SmartPtr<Sprite>> sprites;
        ORV::List<SmartPtr<Sprite>> lAll = m_mode.getAllSprites();
        for (int i = 0; i < lAll.getLength(); ++i) {
            if (lAll.get(i) != m_pSprite) {
                sprites.push_back(lAll.get(i));
            }
        }
        std::sort(sprites.begin(), sprites.end(),
                  [](const SmartPtr<Sprite>& a, const SmartPtr<Sprite>& b) { return a->getX() < b->getX(); });
        return sprites;
    }

    std::vector<int> particleXs() {
        std::vector<int> xs;
        for (const SmartPtr<Sprite>& pSprite : particleSprites()) {
            xs.push_back(pSprite->getX());
        }
        return xs;
    }

    qoxtest::AppHarness m_harness;
    GameMode m_mode;
    SmartPtr<Sprite> m_pSprite;
};

TEST_F(ParticleControllerTest, TimedEmitterFollowsTheSpriteThenHandsItsParticlesToTheMode) {
    m_pSprite->addController(new SCLinearPath(Point(100, 0), 2.0f, SCLinearPath::kByDuration));
    SCAttachEmitter* pAttach = new SCAttachEmitter(makeEmitter(), 2.0f, &m_mode, 3);
    SmartPtr<ParticleEmitter> pEmitter = pAttach->getEmitter();
    EXPECT_EQ(4, pEmitter->getZ());
    m_pSprite->addController(pAttach);

    // One particle per tick, each where the sprite stood after its move in that tick.
    const std::vector<int> expected[] = {{35}, {35, 60}, {35, 60, 85}};
    for (const std::vector<int>& xs : expected) {
        m_mode.tick(0.5f);
        EXPECT_EQ(xs, particleXs());
        EXPECT_EQ(int(xs.size()), pEmitter->getParticleCount());
    }
    for (const SmartPtr<Sprite>& pParticle : particleSprites()) {
        EXPECT_EQ(4, pParticle->getZ());
    }

    // The time is up: no more emission, the live particles move to the mode.
    m_mode.tick(0.5f);
    EXPECT_EQ(0, m_pSprite->getControllerCount());
    EXPECT_EQ(0, pEmitter->getParticleCount());
    EXPECT_EQ(3, m_mode.getParticles().getLength());
    EXPECT_EQ((std::vector<int>{35, 60, 85}), particleXs());

    // There they keep moving until their lifetimes end, and then leave with their sprites.
    std::vector<SmartPtr<Sprite>> before = particleSprites();
    std::vector<float> ys;
    for (const SmartPtr<Sprite>& pParticle : before) {
        ys.push_back(pParticle->getPosition().y);
    }
    m_mode.tick(0.5f);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_FLOAT_EQ(ys[i] + 5.0f, before[i]->getPosition().y);
    }
    int nTicks = 0;
    while (m_mode.getParticles().getLength() > 0 && nTicks < 20) {
        m_mode.tick(0.5f);
        ++nTicks;
    }
    EXPECT_EQ(0, m_mode.getParticles().getLength());
    EXPECT_TRUE(particleSprites().empty());
}

TEST_F(ParticleControllerTest, FinishHandsTheParticlesOverAtOnce) {
    SCAttachEmitter* pAttach = new SCAttachEmitter(makeEmitter(), 2.0f, &m_mode, 0);
    m_pSprite->addController(pAttach);
    m_mode.tick(0.5f);
    m_pSprite->finishControllers();
    EXPECT_EQ(0, m_pSprite->getControllerCount());
    EXPECT_EQ(1, m_mode.getParticles().getLength());
    EXPECT_EQ((std::vector<int>{10}), particleXs());
}

TEST_F(ParticleControllerTest, UntimedEmitterRunsUntilRemovedAndTakesItsParticlesAlong) {
    SCAttachEmitter* pAttach = new SCAttachEmitter(makeEmitter(), 0.0f, &m_mode, 0);
    m_pSprite->addController(pAttach);
    for (int i = 0; i < 10; ++i) {
        m_mode.tick(0.5f);
    }
    EXPECT_EQ(1, m_pSprite->getControllerCount());
    int nLive = pAttach->getEmitter()->getParticleCount();
    EXPECT_GT(nLive, 0);
    EXPECT_EQ(nLive, int(particleSprites().size()));

    m_pSprite->setPosition(200, 50);
    m_mode.tick(0.5f);
    EXPECT_EQ(200, particleXs().back());

    // Removed before any hand-over: the emitter goes, and its particles with their sprites.
    m_pSprite->removeAllControllers();
    EXPECT_TRUE(particleSprites().empty());
    EXPECT_EQ(0, m_mode.getParticles().getLength());
}

TEST_F(ParticleControllerTest, EmitterLoadedByName) {
    std::vector<Color> pixels(4, Color(0, 255, 0, 255));
    m_harness.mount({{"spark", qoxtest::encodeMemPicture(2, 2, true, pixels)},
                     {"sparks.def", "image spark 2\nemissionrate 4\nlifetimerange 5 5\n"}});
    SCAttachEmitter* pAttach = new SCAttachEmitter("sparks.def", 1.0f, &m_mode, 3);
    EXPECT_EQ(4, pAttach->getEmitter()->getZ());
    m_pSprite->addController(pAttach);
    m_mode.tick(0.5f);
    std::vector<SmartPtr<Sprite>> sprites = particleSprites();
    ASSERT_EQ(2u, sprites.size());
    EXPECT_EQ(6, sprites[0]->getZ()); // the type's offset on top of the emitter's z
    EXPECT_EQ(10, sprites[0]->getX());

    EXPECT_EQ("GameApp::getResource() : Resource 'nothing.def' not found",
              qoxtest::thrownMessage<ORV::ResourceException>(
                  [this] { SCAttachEmitter attach("nothing.def", 1.0f, &m_mode, 0); }));
}

TEST_F(ParticleControllerTest, AttachedParticleJoinsTheModeAtTheFirstUpdate) {
    SmartPtr<Particle> pParticle = new Particle(&m_mode, 7, 8, new MemImage(2, 2, true, Color()), 2);
    pParticle->getSprite()->setVisible(false);
    m_pSprite->addController(new SCAttachParticle(pParticle, &m_mode));
    EXPECT_EQ(0, m_mode.getParticles().getLength());
    m_mode.tick(0.1f);
    EXPECT_TRUE(pParticle->getSprite()->isVisible());
    ASSERT_EQ(1, m_mode.getParticles().getLength());
    EXPECT_EQ(pParticle, m_mode.getParticles().get(0));
    EXPECT_EQ(0, m_pSprite->getControllerCount());

    // A particle without a sprite (an emitter particle) just joins.
    SmartPtr<Particle> pCarrier = new Particle(&m_mode, 0, 0, new ParticleEmitter(&m_mode));
    m_pSprite->addController(new SCAttachParticle(pCarrier, &m_mode));
    m_mode.tick(0.1f);
    EXPECT_EQ(2, m_mode.getParticles().getLength());
}

} // namespace
