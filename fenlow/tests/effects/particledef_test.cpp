// Particle definition files read through the application's resources: every keyword (in any
// letter case), the errors and where reading stops, the cache that reads each name once and
// hands out copies, nested emitters and the refusal of definitions that nest themselves.
#include "fenlow/app/gamemode.h"
#include "fenlow/effects/particle.h"
#include "support/app_harness.h"
#include "support/exception_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using ORV::SmartPtr;
using ORV::String;
using qoxtest::exceptionText;

namespace {

std::string picture(int nW, int nH, Color color) {
    return qoxtest::encodeMemPicture(nW, nH, true, std::vector<Color>(size_t(nW) * nH, color));
}

// Gives each test an empty definition cache, a seeded random source, two pictures and an animation
// built from them. The cache and the random source are static in ParticleEmitter, so without the
// resets here they would carry over from test to test.
class ParticleDefTest : public testing::Test {
protected:
    ParticleDefTest() {
        // loaded() starts again at def1 in each test, so a definition left in the cache under that
        // name would be handed out in place of the new text.
        ParticleEmitter::clearCache();
        ParticleEmitter::getRandom().seed(7u);
        m_app.mount({{"spark.img", picture(3, 3, Color(255, 0, 0, 255))},
                     {"strip.img", picture(4, 1, Color(0, 255, 0, 255))},
                     {"stars.anim", "load spark\nload strip\nseq default fps 10\nadd spark\nadd strip\n"}});
        m_pMode = new GameMode();
    }
    ~ParticleDefTest() override {
        // Members are destroyed after this body, so the explicit delete is what puts the mode's
        // end ahead of the application's. The cache is emptied here for the same reason.
        delete m_pMode;
        ParticleEmitter::clearCache();
    }

    // The definitions, mounted under their names in front of everything mounted before.
    void define(const std::map<std::string, std::string>& definitions) { m_app.mount(definitions, true); }
    // A new emitter of the mode with the text loaded as a definition of its own name.
    SmartPtr<ParticleEmitter> loaded(const std::string& sText) {
        // The counter rises before load(), so after a throw it still gives the name that failed;
        // the error test builds on that. Each text needs a new name because a cached name is not
        // read again.
        std::string sName = "def" + std::to_string(++m_nDefinitions);
        define({{sName, sText}});
        SmartPtr<ParticleEmitter> pEmitter = new ParticleEmitter(m_pMode);
        pEmitter->load(sName.c_str());
        return pEmitter;
    }

    qoxtest::AppHarness m_app; // resources and images
    GameMode* m_pMode;         // made after the application, deleted before it
    int m_nDefinitions = 0;    // names handed out by loaded()
};

struct KeywordCase {
    const char* pText;
    std::function<void(ParticleEmitter&)> fnCheck;
};

float first(void (ParticleEmitter::*pGet)(float&, float&) const, const ParticleEmitter& e) {
    float fMin = 0.0f;
    float fMax = 0.0f;
    (e.*pGet)(fMin, fMax);
    return fMin;
}

// The other half of the pair. It is not in each case a maximum: after rectsize 100 20 the radius
// getter gives the two sides, and this returns 20.
float second(void (ParticleEmitter::*pGet)(float&, float&) const, const ParticleEmitter& e) {
    float fMin = 0.0f;
    float fMax = 0.0f;
    (e.*pGet)(fMin, fMax);
    return fMax;
}

// Loads each text under its own name into a new emitter, so fields the text does not name have
// their defaults. Where two lines set the same field, the later one wins.
TEST_F(ParticleDefTest, EveryKeywordSetsItsFields) {
    using E = ParticleEmitter;
    // Numbers are read from the front of a token: abc has no digits there and gives 0, 12abc gives
    // 12. Tokens beyond those a keyword uses are ignored, while too few are an error, as the next
    // test shows.
    const KeywordCase cases[] = {
        {"EmissionRate 12.5", [](E& e) { EXPECT_FLOAT_EQ(12.5f, e.getEmissionRate()); }},
        {"emissionrate abc", [](E& e) { EXPECT_EQ(0.0f, e.getEmissionRate()); }},
        {"lifetimerange 1 2.5\nLIFETIMERANGE 3 4",
         [](E& e) {
             EXPECT_EQ(3.0f, first(&E::getLifetimeRange, e));
             EXPECT_EQ(4.0f, second(&E::getLifetimeRange, e));
         }},
        {"maxalpha 0.25", [](E& e) { EXPECT_FLOAT_EQ(0.25f, e.getMaxAlpha()); }},
        {"fadefracrange 0.8 0.2", // the order of the two is not checked
         [](E& e) {
             EXPECT_TRUE(e.isFadeGiven());
             EXPECT_FLOAT_EQ(0.8f, first(&E::getFadeFractions, e));
             EXPECT_FLOAT_EQ(0.2f, second(&E::getFadeFractions, e));
         }},
        {"startscalerange 0.5 1\nendscalerange 2 3",
         [](E& e) {
             EXPECT_TRUE(e.isScaleGiven());
             EXPECT_EQ(0.5f, first(&E::getStartScaleRange, e));
             EXPECT_EQ(3.0f, second(&E::getEndScaleRange, e));
         }},
        {"maxparticles 12abc extra tokens\nminparticles 2",
         [](E& e) {
             EXPECT_EQ(12, e.getMaxParticles());
             EXPECT_EQ(2, e.getMinParticles());
         }},
        {"radiusrange 5 10", [](E& e) { EXPECT_EQ(10.0f, second(&E::getRadiusRange, e)); }},
        {"type RECT\nrectsize 100 20",
         [](E& e) {
             // A rectangle keeps its sides in the fields of the radius range, 100 as the minimum
             // and 20 as the maximum. That is accepted because the type line comes first; the same
             // two lines in the other order fail the check of minimum against maximum in the error
             // table.
             EXPECT_EQ(ParticleDefinition::kRectangle, e.getType());
             EXPECT_EQ(100.0f, first(&E::getRadiusRange, e));
             EXPECT_EQ(20.0f, second(&E::getRadiusRange, e));
         }},
        {"type rect\ntype Radial", [](E& e) { EXPECT_EQ(ParticleDefinition::kRadial, e.getType()); }},
        {"emitanglerange 0 90",
         [](E& e) {
             int nMin = -1;
             int nMax = -1;
             e.getEmitAngleRange(nMin, nMax);
             EXPECT_EQ(0, nMin);
             EXPECT_EQ(90, nMax);
         }},
        {"startanglerange 10 20\nendanglerange 40 30", // not checked
         [](E& e) {
             EXPECT_EQ(10.0f, first(&E::getStartAngleRange, e));
             EXPECT_EQ(40.0f, first(&E::getEndAngleRange, e));
         }},
        {"relativeposition", [](E& e) { EXPECT_TRUE(e.isRelativePosition()); }},
        {"delayrange 0.5 1.5", [](E& e) { EXPECT_EQ(1.5f, second(&E::getDelayRange, e)); }},
        {"speedtype RADIAL", [](E& e) { EXPECT_EQ(ParticleDefinition::kMotionRadial, e.getSpeedType()); }},
        {"speedtype absolute",
         [](E& e) { EXPECT_EQ(ParticleDefinition::kMotionAbsolute, e.getSpeedType()); }},
        {"speedrange 10 20 -5 5",
         [](E& e) {
             // A range without a speedtype line leaves the motion absolute. The four values are
             // the minimum and maximum for x, then those for y, so index 2 is the lowest y speed,
             // -5.
             EXPECT_EQ(ParticleDefinition::kMotionAbsolute, e.getSpeedType());
             float f[4] = {};
             e.getSpeedRange(f[0], f[1], f[2], f[3]);
             EXPECT_EQ(-5.0f, f[2]);
         }},
        {"accelerationrange 1 2 3 4",
         [](E& e) {
             EXPECT_EQ(ParticleDefinition::kMotionAbsolute, e.getAccelType());
             float f[4] = {};
             e.getAccelRange(f[0], f[1], f[2], f[3]);
             EXPECT_EQ(4.0f, f[3]);
         }},
        {"effectscale 1.5", [](E& e) { EXPECT_EQ(1.5f, e.getEffectScale()); }},
        {"blendmode additive", [](E& e) { EXPECT_EQ(Sprite::kBlendAdditive, e.getBlendMode()); }},
        {"BlendingMode Additive\nblendmode NORMAL",
         [](E& e) { EXPECT_EQ(Sprite::kBlendNormal, e.getBlendMode()); }},
        {"palette strip",
         [](E& e) {
             EXPECT_EQ(ParticleDefinition::kTintPalette, e.getTintMode());
             EXPECT_EQ(4, e.getTintImage()->getWidth());
         }},
        {"randomtint strip", [](E& e) { EXPECT_EQ(ParticleDefinition::kTintRandom, e.getTintMode()); }},
        {"image spark 3\nanimation stars.anim\nRandomFrame stars.anim 2 extra\nemitter sparks -1",
         [](E& e) {
             ORV::List<ParticleType*> lTypes = e.getTypes();
             ASSERT_EQ(4, lTypes.getLength());
             const int kinds[] = {ParticleType::kImage, ParticleType::kAnimation, ParticleType::kAnimation,
                                  ParticleType::kEmitter};
             // Types are appended in the order of their lines. An animation line without a number
             // gets offset 0, and the word after the 2 on the RandomFrame line changes nothing.
             const int offsets[] = {3, 0, 2, -1};
             for (int i = 0; i < 4; ++i) {
                 EXPECT_EQ(kinds[i], lTypes.get(i)->nKind);
                 EXPECT_EQ(offsets[i], lTypes.get(i)->nZOffset);
             }
             EXPECT_EQ(GameApp::get()->getImage("spark").get(), lTypes.get(0)->pImage.get());
             EXPECT_FALSE(lTypes.get(1)->bRandomFrame);
             EXPECT_TRUE(lTypes.get(2)->bRandomFrame);
             EXPECT_EQ(GameApp::get()->getAnimation("stars.anim").get(), lTypes.get(2)->pAnimation.get());
             // The name is merely stored: no definition called sparks is mounted, and the load
             // still succeeds because a nested definition is read at its first emission.
             EXPECT_EQ(String("sparks"), lTypes.get(3)->sEmitterName);
         }},
        {"# only comments\n\n   \t\n# and blanks\n",
         [](E& e) {
             EXPECT_EQ(1.0f, e.getEmissionRate());
             EXPECT_EQ(100, e.getMaxParticles());
             EXPECT_EQ(10000.0f, first(&E::getLifetimeRange, e));
             EXPECT_EQ(0, e.getTypes().getLength());
             // At the default rate of 1 a second, 5 seconds would be due five emissions, but
             // without types there is nothing to make.
             e.update(5.0f);
             EXPECT_EQ(0, e.getParticleCount());
         }},
    };
    for (const KeywordCase& c : cases) {
        SCOPED_TRACE(c.pText);
        SmartPtr<ParticleEmitter> pEmitter = loaded(c.pText);
        c.fnCheck(*pEmitter);
    }
}

struct ErrorCase {
    const char* pText;
    const char* pMessage; // class and message
};

TEST_F(ParticleDefTest, BadLinesStopTheReadWithTheirError) {
    // The keyword counts as entry 0 of a line's list of tokens. image spark has 2 entries and the
    // offset is read at index 2, hence out of range; speedrange 1 2 3 has 4 and its last value is
    // read at index 4. Unknown keywords are reported in lower case, whereas a wrong argument keeps
    // its letters.
    const ErrorCase cases[] = {
        {"BLAST 1", "FatalErrorException: Unknown command : blast"},
        {"speedtype Fast", "FatalErrorException: Unknown SpeedType Fast"},
        {"blendingmode loud", "FatalErrorException: Unknown BlendingMode loud"},
        {"type hexagon", "AssertFailException: Assertion failed : false"},
        {"rectsize 100 20\ntype rect",
         "AssertFailException: Assertion failed : m_fMinRadius <= m_fMaxRadius"},
        {"fadefracrange 0.2 1.5", "FatalErrorException: Expecting fractions"},
        {"fadefracrange -0.1 0.5", "FatalErrorException: Expecting fractions"},
        {"image spark", "FatalErrorException: List index out of range : 2 (have 2)"},
        {"speedrange 1 2 3", "FatalErrorException: List index out of range : 4 (have 4)"},
        {"lifetimerange 2 1", "AssertFailException: Assertion failed : m_fLifetimeMin <= m_fLifetimeMax"},
        {"startscalerange 2 1",
         "AssertFailException: Assertion failed : m_fScaleStartMin <= m_fScaleStartMax"},
        {"endscalerange 2 1", "AssertFailException: Assertion failed : m_fScaleEndMin <= m_fScaleEndMax"},
        {"emitanglerange 90 0", "AssertFailException: Assertion failed : m_fAngleMin <= m_fAngleMax"},
        {"delayrange 1 0", "AssertFailException: Assertion failed : m_fMinDelay <= m_fMaxDelay"},
        {"speedrange 1 0 1 0", "AssertFailException: Assertion failed : m_fSpeedXMin <= m_fSpeedXMax"},
        {"speedrange 0 1 1 0", "AssertFailException: Assertion failed : m_fSpeedYMin <= m_fSpeedYMax"},
        {"accelerationrange 1 0 0 0", "AssertFailException: Assertion failed : m_fAccelXMin <= m_fAccelXMax"},
        {"accelerationrange 0 0 1 0", "AssertFailException: Assertion failed : m_fAccelYMin <= m_fAccelYMax"},
        // The image factory's own failure passes through.
        {"image nowhere 0", "BadParmException: MemImage::loadFile : resource nowhere not found"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.pText);
        std::string sMessage = exceptionText([&] { loaded(c.pText); });
        EXPECT_EQ(0u, sMessage.find(c.pMessage)) << sMessage;
        // The counter still holds the number loaded() used, so this asks about the definition that
        // just failed. Were it cached, a later load of the name would succeed with half a
        // definition.
        EXPECT_FALSE(ParticleEmitter::isCached(("def" + std::to_string(m_nDefinitions)).c_str()));
    }
    EXPECT_EQ("ResourceException: GameApp::getResource() : Resource 'absent' not found",
              exceptionText([&] { ParticleEmitter(m_pMode).load("absent"); }));
}

TEST_F(ParticleDefTest, AFailedReadKeepsTheLinesBeforeTheFailure) {
    // Lines act as they are read. The third fails, so the rate of 5 and one image type stay, and
    // the maximum remains at its default of 100 because the fourth line is not reached.
    define({{"broken", "emissionrate 5\nimage spark 1\nblast\nmaxparticles 3"}});
    SmartPtr<ParticleEmitter> pEmitter = new ParticleEmitter(m_pMode);
    EXPECT_EQ("FatalErrorException: Unknown command : blast",
              exceptionText([&] { pEmitter->load("broken"); }));
    EXPECT_EQ(5.0f, pEmitter->getEmissionRate());
    EXPECT_EQ(1, pEmitter->getTypes().getLength());
    EXPECT_EQ(100, pEmitter->getMaxParticles());
    EXPECT_FALSE(ParticleEmitter::isCached("broken"));
}

TEST_F(ParticleDefTest, EachNameIsReadOnceAndEveryEmitterGetsItsOwnCopy) {
    define({{"fx", "image spark 1\nemissionrate 3"}});
    SmartPtr<ParticleEmitter> pFirst = new ParticleEmitter(m_pMode);
    pFirst->load("fx");
    EXPECT_TRUE(ParticleEmitter::isCached("fx"));
    EXPECT_FALSE(ParticleEmitter::isCached("FX")); // the cache's names are exact

    // define() mounts in front, so a fresh read of fx would now give 9; the 3 seen below shows
    // that the cache answered.
    define({{"fx", "emissionrate 9"}}); // what a second read would see
    SmartPtr<ParticleEmitter> pSecond = new ParticleEmitter(m_pMode);
    pSecond->load("fx");
    EXPECT_EQ(3.0f, pSecond->getEmissionRate());
    ASSERT_EQ(1, pSecond->getTypes().getLength());
    // The type objects are copied, but the picture they hold is shared.
    EXPECT_NE(pFirst->getTypes().get(0), pSecond->getTypes().get(0));
    EXPECT_EQ(pFirst->getTypes().get(0)->pImage.get(), pSecond->getTypes().get(0)->pImage.get());
    // Were the types shared as well, removing the first emitter's would leave the second with
    // nothing to emit.
    pFirst->removeType(0);
    pSecond->emit(1);
    EXPECT_EQ(1, pSecond->getParticleCount());

    ParticleEmitter::clearCache();
    SmartPtr<ParticleEmitter> pThird = new ParticleEmitter(m_pMode);
    pThird->load("fx");
    EXPECT_EQ(9.0f, pThird->getEmissionRate());
}

TEST_F(ParticleDefTest, NestedEmittersLoadTheirDefinitionAndDieWithTheirCarrier) {
    // With a rate of 0, particles come from the minimum alone: two carriers from outer, and one
    // spark from inner inside each.
    define({{"outer", "emitter inner 5\nminparticles 2\nemissionrate 0"},
            {"inner", "image spark 1\nminparticles 1\nemissionrate 0"}});
    SmartPtr<ParticleEmitter> pEmitter = new ParticleEmitter(m_pMode);
    pEmitter->load("outer");
    EXPECT_FALSE(ParticleEmitter::isCached("inner")); // read when first emitted
    // The offsets add up from here: 10 plus outer's offset 5 puts the nested emitter at 15, and
    // inner's offset 1 puts the spark at 16.
    pEmitter->setZ(10);
    pEmitter->update(0.1f);
    ASSERT_EQ(2, pEmitter->getParticleCount());
    EXPECT_TRUE(ParticleEmitter::isCached("inner"));
    SmartPtr<Particle> pCarrier = pEmitter->getParticles().getFirst();
    ParticleEmitter* pNested = pCarrier->getSubEmitter();
    ASSERT_NE(nullptr, pNested);
    EXPECT_TRUE(isNULL(pCarrier->getSprite()));
    EXPECT_EQ(15, pNested->getZ());
    ASSERT_EQ(1, pNested->getParticleCount());
    SmartPtr<Sprite> pSpark = pNested->getParticles().getFirst()->getSprite();
    EXPECT_EQ(16, pSpark->getZ());
    EXPECT_EQ(2, m_pMode->getAllSprites().getLength());

    // Unlike the mode's list, an emitter lets a dead carrier's particles go with it.
    pCarrier->kill();
    // Gives up the test's own hold, so that dropping the dead carrier from the emitter's list
    // really destroys it and the emitter inside; pNested must not be used after this.
    pCarrier = nullptr;
    pEmitter->update(0.1f);
    EXPECT_EQ(nullptr, pSpark->getMode());
    // The dead carrier goes in this update, but its replacement is not made until the next one.
    EXPECT_EQ(1, pEmitter->getParticleCount());
    pEmitter->update(0.1f); // the minimum makes a new carrier
    EXPECT_EQ(2, pEmitter->getParticleCount());
    EXPECT_EQ(2, m_pMode->getAllSprites().getLength());
}

TEST_F(ParticleDefTest, RandomFramesShowOneImageAndAnimationsPlay) {
    define({{"frames", "randomframe stars.anim\nanimation stars.anim 1\nminparticles 6\nemissionrate 0"}});
    SmartPtr<ParticleEmitter> pEmitter = new ParticleEmitter(m_pMode);
    pEmitter->load("frames");
    pEmitter->update(0.0f); // the minimum counts particles: three emissions of two
    ASSERT_EQ(6, pEmitter->getParticleCount());
    SmartPtr<Animation> pAnimation = GameApp::get()->getAnimation("stars.anim");
    ORV::List<SmartPtr<Image>> lImages = pAnimation->getAllImages();
    // An emission makes one particle for each of the two types, in the order of their lines: even
    // positions hold the still frames and odd ones the playing animations.
    for (int i = 0; i < 6; i += 2) {
        SmartPtr<Sprite> pStill = pEmitter->getParticles().get(i)->getSprite();
        EXPECT_TRUE(isNULL(ORV::dynamicCast<AnimSprite>(pStill)));
        EXPECT_GE(lImages.indexOf(pStill->getImage()), 0);
        SmartPtr<AnimSprite> pPlaying =
            ORV::dynamicCast<AnimSprite>(pEmitter->getParticles().get(i + 1)->getSprite());
        ASSERT_TRUE(notNULL(pPlaying));
        EXPECT_TRUE(pPlaying->isPlaying());
        EXPECT_EQ(pAnimation.get(), pPlaying->getAnimation().get());
        EXPECT_EQ(1, pPlaying->getZ());
    }
}

TEST_F(ParticleDefTest, DefinitionsThatNestThemselvesAreRefused) {
    // The names form four graphs: self points to itself, ping and pong to each other, a to b to c
    // and back to a, and top reaches base by way of both left and right. The last one has no
    // cycle.
    define({{"self", "emissionrate 4\nemitter self 0"},
            {"ping", "emitter pong 0\nminparticles 1"},
            {"pong", "emitter ping 0"},
            {"a", "emitter b 0"},
            {"b", "emitter c 0"},
            {"c", "image spark 0\nemitter a 0"},
            {"top", "emitter left 0\nemitter right 0\nminparticles 1"},
            {"left", "emitter base 0\nminparticles 1"},
            {"right", "emitter base 0\nminparticles 1"},
            {"base", "image spark 0\nminparticles 1"}});
    SmartPtr<ParticleEmitter> pEmitter = new ParticleEmitter(m_pMode);
    EXPECT_EQ("FatalErrorException: Particle definition self nests itself through emitter self",
              exceptionText([&] { pEmitter->load("self"); }));
    EXPECT_EQ(4.0f, pEmitter->getEmissionRate());
    EXPECT_EQ(0, pEmitter->getTypes().getLength());
    EXPECT_FALSE(ParticleEmitter::isCached("self"));

    // The cycle closes when its last definition is read, here at ping's first emission.
    SmartPtr<ParticleEmitter> pPing = new ParticleEmitter(m_pMode);
    pPing->load("ping");
    EXPECT_EQ("FatalErrorException: Particle definition pong nests itself through emitter ping",
              exceptionText([&] { pPing->update(0.1f); }));
    EXPECT_EQ(0, pPing->getParticleCount());

    // Through two cached definitions.
    ParticleEmitter(m_pMode).load("a");
    // Both loads succeed because c is still unread. When c is read, the way from a through b to c
    // is known from the cache, and c's own line naming a closes it.
    ParticleEmitter(m_pMode).load("b");
    EXPECT_EQ("FatalErrorException: Particle definition c nests itself through emitter a",
              exceptionText([&] { ParticleEmitter(m_pMode).load("c"); }));

    // Two roads to one definition are no cycle.
    SmartPtr<ParticleEmitter> pTop = new ParticleEmitter(m_pMode);
    pTop->load("top");
    // One emission for the minimum of 1 makes both of top's carriers, and each side then loads
    // base. A check that refused a name merely for being met twice would fail here.
    pTop->update(0.1f);
    EXPECT_EQ(2, pTop->getParticleCount());
    EXPECT_TRUE(ParticleEmitter::isCached("base"));
    EXPECT_EQ(2, m_pMode->getAllSprites().getLength()); // one spark under each side
}

} // namespace
