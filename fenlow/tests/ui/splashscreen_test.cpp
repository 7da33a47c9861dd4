// The splash screen stepped frame by frame in eighths of a second (exact in binary, so every
// phase boundary falls on a known frame): the black background, each logo's fade in, hold and
// fade out checked at the boundaries, skipping by key release and click, fades that end in one
// frame, the music, a Flash logo without a movie, the end of the queue, and the cached logo
// image left as it was.
#include "fenlow/ui/splashscreen.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/image.h"
#include "orv2/error.h"
#include "support/app_harness.h"
#include "support/recording_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ORV::SmartPtr;

namespace {

const float kFrame = 0.125f;

class SplashScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().addImage("logo_a", app().createImage(100, 60, 1));
        app().addImage("logo_b", app().createImage(101, 61, 1));
        app().addImage("logo_c", app().createImage(40, 40, 1));
        app().startMode(new qoxtest::RecordingMode(&m_journal, "menu"));
        app().setExitConfirmEnabled(false);
        m_pSplash = new SplashScreen();
    }

    void TearDown() override {
        if (m_pSplash->getState() == GameMode::kStateNew) {
            delete m_pSplash; // never started: still the test's
        }
    }

    GameApp& app() { return m_harness.app(); }
    void start() { app().startMode(m_pSplash); }
    // One frame of the splash screen; false once it has ended.
    bool frame() {
        m_pSplash->tick(kFrame);
        return m_pSplash->getState() != GameMode::kStateEnded;
    }
    // Frames until the splash screen ends; the number of frames it ran, the ending one included.
    int runToEnd() {
        int nFrames = 1;
        while (frame()) {
            ++nFrames;
            if (nFrames > 10000) {
                ADD_FAILURE() << "the splash screen does not end";
                break;
            }
        }
        return nFrames;
    }
    // The current logo's alpha as its sprite shows it, in whole units; -1 with no logo shown.
    int shownAlpha() {
        SmartPtr<Sprite> pSprite = m_pSplash->getCurrentSprite();
        return ORV::isNULL(pSprite) ? -1 : static_cast<int>(pSprite->getAlpha() * 255.0f + 0.5f);
    }
    std::string shownName() {
        SmartPtr<Sprite> pSprite = m_pSplash->getCurrentSprite();
        if (ORV::isNULL(pSprite)) {
            return "none";
        }
        for (const char* pName : {"logo_a", "logo_b", "logo_c"}) {
            if (pSprite->getImage() == app().getImage(pName)) {
                return pName;
            }
        }
        return "other";
    }

    qoxtest::Journal m_journal; // outlives the application, which deletes the modes
    qoxtest::AppHarness m_harness;
    SplashScreen* m_pSplash = nullptr; // owned by the test until started, then by the application
};

TEST_F(SplashScreenTest, StartingTilesTheScreenBlackHidesTheCursorAndSilencesTheMenu) {
    app().playMusic("menu_tune", true);
    app().showCursor(true);
    start();
    EXPECT_FALSE(app().isCursorVisible());
    EXPECT_EQ(app().getCurrentMusic(), "");
    EXPECT_GT(m_harness.audio()->m_nMusicHalts, 0);
    EXPECT_EQ(m_pSplash->getFlags(), GameMode::kActive | GameMode::kVisible);
    // 640 x 480 takes 4 x 3 tiles of one shared opaque black image.
    const ORV::List<SmartPtr<Sprite>>& lTiles = m_pSplash->getBackground();
    ASSERT_EQ(lTiles.getLength(), 12);
    SmartPtr<Image> pBlank = lTiles.get(0)->getImage();
    EXPECT_EQ(pBlank->getWidth(), 200);
    EXPECT_EQ(pBlank->getHeight(), 200);
    EXPECT_FALSE(pBlank->hasAlpha());
    EXPECT_EQ(pBlank->getPixel(199, 199), Color(0, 0, 0, 255));
    std::vector<std::string> corners;
    for (int i = 0; i < lTiles.getLength(); ++i) {
        EXPECT_EQ(lTiles.get(i)->getImage(), pBlank);
        Point pos = lTiles.get(i)->getPosition();
        corners.push_back(std::to_string(int(pos.x)) + "," + std::to_string(int(pos.y)));
    }
    EXPECT_EQ(corners,
              (std::vector<std::string>{"0,0", "0,200", "0,400", "200,0", "200,200", "200,400", "400,0",
                                        "400,200", "400,400", "600,0", "600,200", "600,400"}));
}

TEST_F(SplashScreenTest, ALogoFadesInHoldsAndFadesOutAtTheBoundaries) {
    m_pSplash->addImageLogo("logo_a", 1.0f, nullptr); // 0.5 s fades: 512 units a second, 64 a frame
    start();
    EXPECT_EQ(shownName(), "none");
    struct Step {
        int nFrame;
        int nPhase;
        int nAlpha; // as shown; -1 none
    };
    const Step steps[] = {
        {1, SplashScreen::kFadingIn, 64},    {3, SplashScreen::kFadingIn, 192},
        {4, SplashScreen::kHolding, 255},    // 256 is held at 255
        {12, SplashScreen::kHolding, 255},   // 1.0 s of hold left 0: still holding
        {13, SplashScreen::kFadingOut, 255}, // below 0: the fade out begins next frame
        {14, SplashScreen::kFadingOut, 191}, {16, SplashScreen::kFadingOut, 63},
        {17, SplashScreen::kFadingOut, -1}, // below 0: gone
    };
    int nFrame = 0;
    for (const Step& step : steps) {
        while (nFrame < step.nFrame) {
            ASSERT_TRUE(frame());
            ++nFrame;
        }
        SCOPED_TRACE(nFrame);
        EXPECT_EQ(m_pSplash->getPhase(), step.nPhase);
        EXPECT_EQ(shownAlpha(), step.nAlpha);
    }
    // The logo sits in the middle of the screen, above the background.
    EXPECT_FALSE(frame()); // the queue is empty: the mode ends in the next frame
    EXPECT_TRUE(app().isExitConfirmEnabled());
}

TEST_F(SplashScreenTest, ThreeLogosRunAboutSixSecondsAndAreCentred) {
    m_pSplash->addImageLogo("logo_a", 0.5f, 1.0f, 0.5f, nullptr);
    m_pSplash->addImageLogo("logo_b", 0.5f, 1.0f, 0.5f, "");
    m_pSplash->addImageLogo("logo_c", 0.5f, 1.0f, 0.5f, nullptr);
    start();
    std::vector<std::string> seen;
    std::vector<std::string> places;
    int nFrames = 0;
    do {
        ++nFrames;
        std::string sName = shownName();
        if (sName != "none" && (seen.empty() || seen.back() != sName)) {
            seen.push_back(sName);
            Point pos = m_pSplash->getCurrentSprite()->getPosition();
            places.push_back(std::to_string(int(pos.x)) + "," + std::to_string(int(pos.y)) + " z" +
                             std::to_string(m_pSplash->getCurrentSprite()->getZ()));
        }
    } while (frame() && nFrames < 1000);
    EXPECT_EQ(seen, (std::vector<std::string>{"logo_a", "logo_b", "logo_c"}));
    // (320 - 50, 240 - 30); the odd sizes drop the half pixel: 269.5 and 209.5 become 269, 209.
    EXPECT_EQ(places, (std::vector<std::string>{"270,210 z1", "269,209 z1", "300,220 z1"}));
    // Each logo shows 17 frames and the next is taken in the frame after: 3 x 17 + 1 frames.
    EXPECT_EQ(nFrames, 52);
    EXPECT_FLOAT_EQ(nFrames * kFrame, 6.5f);
    EXPECT_TRUE(m_harness.audio()->m_started.empty()); // no logo had a sound
}

TEST_F(SplashScreenTest, ReleasesOfEnterEscapeSpaceAndAnyButtonSkipPressesAndOtherKeysDoNot) {
    struct Case {
        const char* pWhat;
        bool bSkips;
        bool bHandled;
    };
    const Case cases[] = {{"key 13", true, false},  {"key 27", true, false},    {"key 32", true, false},
                          {"key 97", false, false}, {"press 13", false, false}, {"button 1", true, true},
                          {"button 4", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pWhat);
        SplashScreen splash;
        splash.addImageLogo("logo_a", 1.0f, nullptr);
        splash.addImageLogo("logo_b", 1.0f, nullptr);
        splash.tick(kFrame);
        splash.tick(kFrame); // fading in
        ASSERT_TRUE(splash.isSpriteAdded(splash.getCurrentSprite()));
        SmartPtr<Sprite> pShown = splash.getCurrentSprite();
        const std::string sWhat = c.pWhat;
        const int nCode = std::stoi(sWhat.substr(sWhat.find(' ') + 1));
        bool bHandled = false;
        if (sWhat.rfind("key", 0) == 0) {
            bHandled = splash.onKeyUp(nCode, 0);
        } else if (sWhat.rfind("press", 0) == 0) {
            bHandled = splash.onKeyDown(nCode, 0);
        } else {
            bHandled = splash.onMouseUp(nCode, 5, 5);
        }
        EXPECT_EQ(bHandled, c.bHandled);
        // A skipped logo is gone at once, without a fade out; the next comes in the next frame.
        EXPECT_EQ(ORV::isNULL(splash.getCurrentSprite()), c.bSkips);
        EXPECT_EQ(splash.isSpriteAdded(pShown), !c.bSkips);
        splash.tick(kFrame);
        EXPECT_EQ(splash.getCurrentSprite()->getImage(), app().getImage(c.bSkips ? "logo_b" : "logo_a"));
    }
}

TEST_F(SplashScreenTest, AClickDuringTheHoldMovesOnAndAnEmptyQueueEndsInTheFirstFrame) {
    m_pSplash->addImageLogo("logo_a", 3.0f, nullptr);
    start();
    for (int i = 0; i < 8; ++i) {
        frame();
    }
    ASSERT_EQ(m_pSplash->getPhase(), SplashScreen::kHolding);
    EXPECT_TRUE(m_pSplash->onMouseUp(1, 10, 10));
    EXPECT_EQ(shownName(), "none");
    EXPECT_FALSE(frame());

    SplashScreen* pEmpty = new SplashScreen();
    app().startMode(pEmpty);
    EXPECT_EQ(pEmpty->getBackground().getLength(), 12);
    pEmpty->tick(kFrame);
    EXPECT_EQ(pEmpty->getState(), GameMode::kStateEnded);
}

TEST_F(SplashScreenTest, ZeroFadesCompleteInOneFrameAndAlphaNeverPasses255) {
    m_pSplash->addImageLogo("logo_a", 0.0f, 0.1f, -1.0f, nullptr);
    start();
    ASSERT_TRUE(frame());
    EXPECT_EQ(m_pSplash->getPhase(), SplashScreen::kHolding);
    EXPECT_FLOAT_EQ(m_pSplash->getAlpha(), 255.0f);
    EXPECT_EQ(shownAlpha(), 255);
    ASSERT_TRUE(frame()); // 0.1 - 0.125 < 0
    EXPECT_EQ(m_pSplash->getPhase(), SplashScreen::kFadingOut);
    ASSERT_TRUE(frame()); // 2,560,000 units a second: gone
    EXPECT_EQ(shownName(), "none");
}

TEST_F(SplashScreenTest, ALogoStartsItsLoopingMusicWhichOutlivesTheSplashScreen) {
    m_pSplash->addImageLogo("logo_a", 0.0f, nullptr);
    m_pSplash->addImageLogo("logo_b", 0.0f, "fanfare");
    start();
    frame();
    EXPECT_TRUE(m_harness.audio()->m_started.empty());
    runToEnd();
    EXPECT_EQ(m_harness.audio()->m_started, std::vector<std::string>{"fanfare"});
    EXPECT_EQ(app().getCurrentMusic(), "fanfare");
}

TEST_F(SplashScreenTest, FadingLeavesTheCachedLogoImageAsItWas) {
    SmartPtr<Image> pCached = app().getImage("logo_a");
    const int nAlphaBefore = pCached->getAlpha();
    m_pSplash->addImageLogo("logo_a", 1.0f, nullptr);
    start();
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    EXPECT_EQ(shownAlpha(), 192);
    EXPECT_EQ(pCached->getAlpha(), nAlphaBefore);
    runToEnd();
    EXPECT_EQ(pCached->getAlpha(), nAlphaBefore);
    EXPECT_EQ(app().getImage("logo_a"), pCached);
}

TEST_F(SplashScreenTest, AFlashLogoWithoutAMovieGoesInItsFirstFrameAndAMissingImageFails) {
    m_pSplash->addFlashLogo("no_such_movie");
    m_pSplash->addImageLogo("logo_a", 1.0f, nullptr);
    start();
    ASSERT_TRUE(frame());
    EXPECT_EQ(m_pSplash->getCurrentLogo()->bIsFlash, true);
    EXPECT_EQ(shownName(), "none");
    ASSERT_TRUE(frame());
    EXPECT_EQ(shownName(), "logo_a");

    SplashScreen splash;
    splash.addImageLogo("no_such_logo", 1.0f, nullptr);
    EXPECT_THROW(splash.tick(kFrame), ORV::Exception);
}

} // namespace
