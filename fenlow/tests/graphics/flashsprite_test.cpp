// FlashSprite: with the control that ships (no Flash player installed) it has no host and a
// logo shown the splash screen's way ends at once; with a scripted control it plays the splash
// screen's sequence, counts the movie's wraps, answers frames and labels, scales the movie and
// reads the stage from the movie file's header.
#include "fenlow/graphics/flashsprite.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/graphics/flashsprite_impl.h"
#include "orv2/error.h"
#include "support/app_harness.h"
#include "support/scripted_flash_control.h"
#include "support/sdl_image_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using ORV::SmartPtr;
using qoxtest::ScopedFlashFactory;
using qoxtest::ScriptedFlashControl;
using qoxtest::SdlImageApp;
using qoxtest::writeSwf;

namespace {

class FlashSpriteTest : public ::testing::Test {
protected:
    FlashSpriteTest() {
        m_app.app().addResourceFolder(m_app.harness().dir().c_str(), true);
        writeSwf(m_app.harness().dir(), "logo.swf", true, 0, 11000, 0, 8000, 24.5, 36);
    }

    // What the splash screen does with a Flash logo, up to the first frame's check: true when
    // the logo is over (not playing, or wrapped once).
    static bool splashStart(FlashSprite& sprite, GameMode& mode, SmartPtr<Sprite> pHold) {
        mode.addSprite(pHold);
        sprite.setScale(1.0f);
        sprite.gotoFrame(0);
        sprite.play();
        return !sprite.isPlaying() || sprite.getLoopCount() >= 1;
    }

    SdlImageApp m_app;
};

// No Flash player: nothing is available, the sprite has no host (even for a movie that does
// not exist), shows nothing, answers 0, (0, 0), "" and false, ignores commands, and the splash
// screen's logo is over at its first check.
TEST_F(FlashSpriteTest, WithoutAPlayerTheLogoEndsAtOnce) {
    EXPECT_FALSE(isFlashAvailable());
    for (const char* pMovie : {"logo.swf", "no_such_movie.swf"}) {
        FlashSprite* pSprite = new FlashSprite(pMovie, 0, 0, 1, false);
        SmartPtr<Sprite> pHold(pSprite);
        EXPECT_FALSE(pSprite->hasHost());
        GameMode mode;
        EXPECT_TRUE(splashStart(*pSprite, mode, pHold));
        pSprite->updateFrame(0.016f);
        pSprite->rewind();
        pSprite->stopPlay();
        pSprite->setMovieScale(2.0f);
        pSprite->updateFrame(0.016f);
        EXPECT_TRUE(pSprite->getImage() == nullptr);
        EXPECT_EQ(0, pSprite->getWidth());
        EXPECT_FALSE(pSprite->isPlaying());
        EXPECT_EQ(0, pSprite->getCurrentFrame());
        EXPECT_EQ(0, pSprite->getTotalFrames());
        EXPECT_EQ(0, pSprite->getLoopCount());
        EXPECT_FALSE(pSprite->gotoLabel("intro"));
        EXPECT_EQ(ORV::String(""), pSprite->getCurrentLabel());
        EXPECT_EQ(0.0f, pSprite->getMovieSize().x);
        EXPECT_EQ(0.0f, pSprite->getMovieSize().y);
        EXPECT_EQ(0.0f, pSprite->getMovieFrameRate());
        EXPECT_EQ(0, pSprite->getMovieFrameCount());
        mode.removeSprite(pHold);
    }
}

// With a player: the sprite joins the mode showing the first rendering at the stage size, plays
// through the splash screen's sequence, and counts one loop when the frame number goes down;
// the logo is over then.
TEST_F(FlashSpriteTest, SplashSequenceEndsAfterTheFirstWrap) {
    ScopedFlashFactory factory;
    EXPECT_TRUE(isFlashAvailable());
    EXPECT_EQ(0, ScriptedFlashControl::s_nLive);

    FlashSprite* pSprite = new FlashSprite("logo.swf", 0, 0, 1, false);
    SmartPtr<Sprite> pHold(pSprite);
    ASSERT_TRUE(pSprite->hasHost());
    ScriptedFlashControl& control = *factory.last();
    control.m_fTotalFrames = 3.9;
    GameMode mode;
    EXPECT_FALSE(splashStart(*pSprite, mode, pHold));
    ASSERT_TRUE(pSprite->getImage() != nullptr);
    EXPECT_EQ(550, pSprite->getWidth());
    EXPECT_EQ(400, pSprite->getHeight());
    EXPECT_EQ(3, pSprite->getTotalFrames());

    const int kFrames[] = {0, 1, 2, 3, 3, 0, 1, 2, 0};
    const int kLoops[] = {0, 0, 0, 0, 0, 1, 1, 1, 2};
    for (size_t i = 0; i < sizeof(kFrames) / sizeof(kFrames[0]); ++i) {
        control.m_nFrame = kFrames[i];
        pSprite->updateFrame(0.016f);
        EXPECT_EQ(kLoops[i], pSprite->getLoopCount()) << "step " << i;
        EXPECT_EQ(kFrames[i], pSprite->getCurrentFrame());
        EXPECT_EQ(kLoops[i] >= 1, !pSprite->isPlaying() || pSprite->getLoopCount() >= 1);
    }
    // A movie that stops ends the logo as well.
    pSprite->stopPlay();
    EXPECT_FALSE(pSprite->isPlaying());
    pSprite->rewind();
    EXPECT_EQ(0, pSprite->getCurrentFrame());
    mode.removeSprite(pHold);
    pHold = nullptr;
    EXPECT_EQ(0, ScriptedFlashControl::s_nLive);
}

// Labels: a known label moves the timeline there and is reported; an unknown one leaves the
// frame and answers false.
TEST_F(FlashSpriteTest, LabelsAndFrames) {
    ScopedFlashFactory factory([](ScriptedFlashControl& c) {
        c.m_labels[0] = "start";
        c.m_labels[5] = "loop";
    });
    FlashSprite sprite("logo.swf", 0, 0, 1, false);
    ScriptedFlashControl& control = *factory.last();
    EXPECT_EQ(ORV::String("start"), sprite.getCurrentLabel());
    EXPECT_TRUE(sprite.gotoLabel("loop"));
    EXPECT_EQ(5, sprite.getCurrentFrame());
    EXPECT_EQ(ORV::String("loop"), sprite.getCurrentLabel());
    EXPECT_FALSE(sprite.gotoLabel("outro"));
    EXPECT_EQ(5, sprite.getCurrentFrame());
    sprite.gotoFrame(2);
    EXPECT_EQ(ORV::String(""), sprite.getCurrentLabel());
    EXPECT_EQ("gotoFrame 2", control.m_calls.back());
}

// The stage size, frame rate and frame count come from the movie file; a movie scale resizes
// the host window (truncated) at the next update, and the image follows.
TEST_F(FlashSpriteTest, MovieSizeAndScale) {
    ScopedFlashFactory factory;
    FlashSprite* pSprite = new FlashSprite("logo.swf", 10, 20, 1, true);
    SmartPtr<Sprite> pHold(pSprite);
    EXPECT_EQ(550.0f, pSprite->getMovieSize().x);
    EXPECT_EQ(400.0f, pSprite->getMovieSize().y);
    EXPECT_FLOAT_EQ(24.5f, pSprite->getMovieFrameRate());
    EXPECT_EQ(36, pSprite->getMovieFrameCount());

    pSprite->setMovieScale(0.33f);
    EXPECT_EQ(nullptr, pSprite->getImage().get());
    pSprite->updateFrame(0.0f);
    EXPECT_EQ(181, pSprite->getWidth());
    EXPECT_EQ(132, pSprite->getHeight());
    EXPECT_EQ(181, pSprite->getHost()->getWindowRect().nWidth);
    EXPECT_TRUE(pSprite->getImage()->hasAlpha());
    const int nShows =
        static_cast<int>(std::count(factory.last()->m_calls.begin(), factory.last()->m_calls.end(), "show"));
    pSprite->updateFrame(0.0f);
    EXPECT_EQ(nShows, static_cast<int>(std::count(factory.last()->m_calls.begin(),
                                                  factory.last()->m_calls.end(), "show")));
    EXPECT_EQ(2, nShows);
}

// The player's failures reach the caller; a control that fails while the sprite is made leaves
// the sprite without a host, and a missing movie throws once a control exists to load it.
TEST_F(FlashSpriteTest, FailuresReachTheCaller) {
    {
        ScopedFlashFactory factory([](ScriptedFlashControl& c) { c.m_bFailIsPlaying = true; });
        FlashSprite sprite("logo.swf", 0, 0, 1, false);
        EXPECT_EQ("player failed",
                  qoxtest::thrownMessage<ORV::FatalErrorException>([&] { sprite.isPlaying(); }));
    }
    {
        ScopedFlashFactory factory([](ScriptedFlashControl& c) { c.m_bLoads = false; });
        FlashSprite sprite("logo.swf", 0, 0, 1, false);
        EXPECT_FALSE(sprite.hasHost());
        EXPECT_EQ(0, ScriptedFlashControl::s_nLive);
    }
    ScopedFlashFactory factory;
    EXPECT_EQ("Resource missing.swf not found", qoxtest::thrownMessage<ORV::FatalErrorException>([] {
                  SmartPtr<Sprite> pSprite(new FlashSprite("missing.swf", 0, 0, 1, false));
              }));
    EXPECT_EQ(0, ScriptedFlashControl::s_nLive);
}

} // namespace
