// SCPlayAnimation on an animated sprite of a mode, ticked with fixed steps: the frame reached,
// the sounds its frames name as a recording audio driver hears them (each once, not looping, on
// any channel), and when the controller ends and takes the sprite off its mode.
#include "fenlow/animation/animation.h"
#include "fenlow/animation/animationcontrollers.h"
#include "fenlow/animation/animsprite.h"
#include "fenlow/app/gamemode.h"
#include "support/app_harness.h"
#include "support/controller_steps.h"
#include "support/mem_image.h"
#include "support/recording_audio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ORV::SmartPtr;
using qoxtest::kFinish;
using qoxtest::RecordingAudioDriver;
using qoxtest::runControllerStep;

namespace {

using Plays = std::vector<RecordingAudioDriver::Play>;

// Each sample played once, without loop, on any channel.
Plays once(const std::vector<std::string>& names) {
    Plays plays;
    for (const std::string& sName : names) {
        plays.push_back({sName, false, -1});
    }
    return plays;
}

struct PlayStep {
    int nTicks;                      // ticks before the check, or kFinish
    int nFrame;                      // the frame shown then
    std::vector<std::string> sounds; // samples played during these ticks
    bool bAlive;                     // the controller is still on the sprite
    bool bInMode;                    // the sprite is still in the mode
};

struct PlayCase {
    const char* pName;
    bool bLoop;
    float fSpeed;
    bool bRemoveWhenDone;
    float fDt;
    std::vector<PlayStep> steps;
};

class PlayAnimationTest : public testing::Test {
protected:
    PlayAnimationTest() : m_audio(m_harness.app()) {}

    // Four frames at 8 per second (0.125 s each) in "default"; frames 1 to 3 name the sounds
    // "ding", "dong", "ding".
    SmartPtr<Animation> makeAnimation(bool bLoop) {
        SmartPtr<Animation> pAnimation = new Animation(8.0f);
        pAnimation->addSequence("default", bLoop, 0.0f);
        for (int i = 0; i < 4; ++i) {
            pAnimation->addFrame("default", new qoxtest::MemImage(2, 2, true, Color(i, 0, 0, 255)), 1);
        }
        pAnimation->setFrameProp("default", 1, "sound", "ding");
        pAnimation->setFrameProp("default", 2, "sound", "dong");
        pAnimation->setFrameProp("default", 3, "sound", "ding");
        return pAnimation;
    }

    qoxtest::AppHarness m_harness;
    RecordingAudioDriver m_audio; // the driver in use while the test runs
    GameMode m_mode;
};

TEST_F(PlayAnimationTest, PlaysFramesAndTheirSounds) {
    // clang-format off
    const PlayCase cases[] = {
        {"twice as fast, removed at the end", false, 2.0f, true, 0.125f,
         {{1, 2, {"ding", "dong"}, true, true}, {1, 3, {"ding"}, false, false}}},
        {"kept at the end", false, 1.0f, false, 0.125f,
         {{1, 1, {"ding"}, true, true}, {1, 2, {"dong"}, true, true}, {1, 3, {"ding"}, true, true},
          {1, 3, {}, false, true}}}, // the last frame runs its time, then it stops
        {"half speed", false, 0.5f, true, 0.125f,
         {{1, 0, {}, true, true}, {1, 1, {"ding"}, true, true}}},
        {"looping never ends; frames passed over in a wrap play nothing", true, 1.0f, true, 0.375f,
         {{1, 3, {"ding", "dong", "ding"}, true, true},
          {1, 2, {}, true, true},
          {3, 3, {"ding", "dong", "ding"}, true, true}}},
        {"finish is a step of no time", false, 1.0f, true, 0.125f,
         {{1, 1, {"ding"}, true, true}, {kFinish, 1, {}, true, true}}},
    };
    // clang-format on
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.pName);
        SmartPtr<AnimSprite> pSprite = new AnimSprite(makeAnimation(c.bLoop), 5, 5, 0);
        m_mode.addSprite(pSprite);
        SCPlayAnimation* pPlay = new SCPlayAnimation(c.bRemoveWhenDone);
        pPlay->setSpeed(c.fSpeed);
        EXPECT_FLOAT_EQ(c.fSpeed, pPlay->getSpeed());
        pSprite->addController(pPlay);
        for (const PlayStep& step : c.steps) {
            m_audio.m_plays.clear();
            runControllerStep(m_mode, *pSprite, step.nTicks, c.fDt);
            EXPECT_EQ(step.nFrame, pSprite->getFrame());
            EXPECT_EQ(once(step.sounds), m_audio.m_plays);
            EXPECT_EQ(step.bAlive, pSprite->getControllerCount() == 1);
            EXPECT_EQ(step.bInMode, m_mode.isSpriteAdded(pSprite));
        }
        m_mode.removeSprite(pSprite);
    }
}

TEST_F(PlayAnimationTest, InheritedSoundsStoppedSpritesAndFailures) {
    // A sound set on the sequence is every frame's.
    SmartPtr<Animation> pAnimation = new Animation(8.0f);
    for (int i = 0; i < 3; ++i) {
        pAnimation->addFrame("default", new qoxtest::MemImage(2, 2, true, Color(i, 0, 0, 255)), 1);
    }
    pAnimation->setFrameProp("default", -1, "sound", "tick");
    SmartPtr<AnimSprite> pSprite = new AnimSprite(pAnimation, 0, 0, 0);
    m_mode.addSprite(pSprite);
    pSprite->addController(new SCPlayAnimation(false));
    m_mode.tick(0.125f);
    m_mode.tick(0.125f);
    EXPECT_EQ(once({"tick", "tick"}), m_audio.m_plays);

    // A sprite whose animation is stopped is done at once.
    SmartPtr<AnimSprite> pStopped = new AnimSprite(makeAnimation(false), 0, 0, 0);
    m_mode.addSprite(pStopped);
    pStopped->stop();
    pStopped->addController(new SCPlayAnimation(true));
    m_audio.m_plays.clear();
    m_mode.tick(0.125f);
    EXPECT_FALSE(m_mode.isSpriteAdded(pStopped));
    EXPECT_TRUE(m_audio.m_plays.empty());

    // A missing sample fails as the sample lookup does, out of the tick.
    m_audio.m_sampleLoader.m_missing.insert("dong");
    SmartPtr<AnimSprite> pMissing = new AnimSprite(makeAnimation(false), 0, 0, 0);
    m_mode.addSprite(pMissing);
    pMissing->addController(new SCPlayAnimation(false));
    EXPECT_EQ("missing dong", qoxtest::thrownMessage<ORV::ResourceException>([&] { m_mode.tick(0.25f); }));

    // Only an animated sprite can be played.
    m_mode.removeAllSprites();
    SmartPtr<Sprite> pPlain = m_mode.addSprite(new Sprite());
    pPlain->addController(new SCPlayAnimation(false));
    EXPECT_EQ("Assertion failed : pAS",
              qoxtest::thrownMessage<ORV::AssertFailException>([&] { m_mode.tick(0.125f); }));
}

} // namespace
