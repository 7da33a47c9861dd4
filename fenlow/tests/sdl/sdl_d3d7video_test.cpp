// The Direct3D 7 renderer on SDL's dummy video driver: reference scenes are drawn through the
// real driver's frame walk (modes, sprite layers, cursor, bars), presented into SDL's screen
// surface and read back, then compared with an independent per-pixel model (render_reference.h)
// or with coverage worked out from the fill rule. Every scene's frame is also written as a BMP
// file to the test output folder for a person to look at. Further: device loss through the
// software device's simulation calls, the mode set-up and its failure report, and "--pw".
#include "fenlow/sdl/sdl_d3d7video.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/sdl/sdl_image.h"
#include "fenlow/sdl/sdl_platform.h"
#include "fenlow/softd3d/softdevice.h"
#include "fenlow/softd3d/softdisplay.h"
#include "fenlow/softd3d/softsurface.h"
#include "orv2/error.h"
#include "support/app_harness.h"
#include "support/kernel_choice.h"
#include "support/render_reference.h"
#include "support/sdl_image_app.h"
#include "support/user_folders.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;
using qoxtest::makeSDLImage;
using qoxtest::RefScreen;
using qoxtest::RefSprite;
using qoxtest::refSpriteOf;

namespace {

// Reaches the application's mode stack (index 0 topmost).
struct ModeStack : GameApp {
    static List<GameMode*>& of(GameApp& app) { return (app.*&ModeStack::getModeStack)(); }
};

// The driver with the parts of the outside world a test decides: whether the application is
// active, and (for letterboxing) the desktop and the fullscreen sizes on offer.
class TestDriver : public D3D7VideoDriver {
public:
    using SDLVideoDriverBase::listFullscreenModes;

    bool isApplicationActive() override { return m_bActive; }
    Point getDesktopSize() override { return m_bOwnDisplay ? m_desktop : D3D7VideoDriver::getDesktopSize(); }
    List<Point> listFullscreenModes() override {
        return m_bOwnDisplay ? m_modes : SDLVideoDriverBase::listFullscreenModes();
    }
    bool trySetMode(int nW, int nH, int nBpp, bool bFullscreen, int nFlags, int nSDLFlags) override {
        ++m_nTries;
        m_nLastSDLFlags = nSDLFlags | (bFullscreen ? SDL_FULLSCREEN : 0);
        return !m_bRefuseModes && D3D7VideoDriver::trySetMode(nW, nH, nBpp, bFullscreen, nFlags, nSDLFlags);
    }

    bool m_bActive = true;
    bool m_bOwnDisplay = false;
    bool m_bRefuseModes = false;
    Point m_desktop;
    List<Point> m_modes;
    int m_nTries = 0;
    int m_nLastSDLFlags = 0;
};

Color gradient(int x, int y) {
    return Color((x * 3) & 0xFF, (y * 5) & 0xFF, (x * y) & 0xFF, 255);
}

class D3D7VideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        m_pDriver = new TestDriver();
        m_pDriver->init(SmartPtr<Image>());
    }
    void TearDown() override {
        delete m_pDriver;
        SoftDisplay::resetSimulation();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void start(int nW = 320, int nH = 240, int nFlags = 0) {
        ASSERT_TRUE(m_pDriver->setVideoMode(nW, nH, nFlags));
    }
    // A new active and visible mode at the bottom of the stack.
    GameMode* addMode(int nFlags = GameMode::kActive | GameMode::kVisible) {
        GameMode* pMode = new GameMode();
        pMode->setFlags(nFlags);
        ModeStack::of(m_app.app()).append(pMode);
        return pMode;
    }
    SmartPtr<Sprite> addSprite(GameMode* pMode, SmartPtr<SDLImage> pImage, float fX, float fY, int nZ = 0) {
        SmartPtr<Sprite> pSprite(new Sprite(SmartPtr<Image>(pImage), Point(fX, fY), nZ));
        pMode->addSprite(pSprite);
        return pSprite;
    }
    // The model's sprite for a sprite of the scene.
    static RefSprite refOf(Sprite* pSprite) {
        RefSprite s = refSpriteOf(static_cast<SDLImage*>(pSprite->getImage().get()), pSprite->getPosition().x,
                                  pSprite->getPosition().y);
        s.fRotation = pSprite->getRotation();
        s.fScaleX = pSprite->getScaleX();
        s.fScaleY = pSprite->getScaleY();
        s.fAlpha = pSprite->getAlpha();
        s.tint = pSprite->getTint();
        s.nBlend = pSprite->getBlendMode();
        s.nDrawFlags = pSprite->getDrawFlags();
        s.bMasked = pSprite->isMasked();
        return s;
    }

    // One presented pixel of SDL's screen as 0xRRGGBB.
    static uint32_t screenPixel(int x, int y) {
        SDL_Surface* pScreen = SDL_GetVideoSurface();
        SDL_LockSurface(pScreen);
        const uint8_t* p =
            static_cast<uint8_t*>(pScreen->pixels) + y * pScreen->pitch + x * pScreen->format->BytesPerPixel;
        Uint32 nRaw = 0;
        std::memcpy(&nRaw, p, pScreen->format->BytesPerPixel);
        SDL_UnlockSurface(pScreen);
        Uint8 r, g, b;
        SDL_GetRGB(nRaw, pScreen->format, &r, &g, &b);
        return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
    }
    // Writes the presented frame for a person to look at.
    static void saveFrame(const char* pName) {
        const std::string sPath = std::string(QOX_TEST_OUT_DIR) + "/d3d7video_" + pName + ".bmp";
        EXPECT_EQ(0, SDL_SaveBMP(SDL_GetVideoSurface(), sPath.c_str())) << sPath;
    }
    // Compares the screen with the model; ambiguous pixels are skipped. Returns the count of
    // pixels compared.
    static int expectMatches(const RefScreen& ref, double fTolerance) {
        int nCompared = 0;
        int nBad = 0;
        for (int y = 0; y < ref.getHeight(); ++y) {
            for (int x = 0; x < ref.getWidth(); ++x) {
                if (ref.isAmbiguous(x, y)) {
                    continue;
                }
                ++nCompared;
                const uint32_t c = screenPixel(x, y);
                for (int k = 0; k < 3; ++k) {
                    const double fGot = double((c >> (16 - 8 * k)) & 0xFF);
                    if (std::fabs(fGot - ref.channel(x, y, k)) > fTolerance && ++nBad <= 5) {
                        ADD_FAILURE() << "pixel " << x << "," << y << " channel " << k << ": got " << fGot
                                      << ", model " << ref.channel(x, y, k);
                    }
                }
            }
        }
        EXPECT_EQ(0, nBad);
        return nCompared;
    }

    qoxtest::SdlImageApp m_app;
    TestDriver* m_pDriver = nullptr;
};

// ---- Reference scenes ----

// The reference scenes are drawn with the device's vector pixel kernels and with its portable ones.
class D3D7SceneTest : public D3D7VideoTest, public ::testing::WithParamInterface<bool> {
protected:
    D3D7SceneTest() : m_kernels(GetParam()) {}

    qoxtest::KernelChoice m_kernels; // the pixel kernels of this instance
};

INSTANTIATE_TEST_SUITE_P(Kernels, D3D7SceneTest, ::testing::Values(true, false), qoxtest::kernelName);

TEST_P(D3D7SceneTest, OpaqueAndAlphaImagesCoverExactlyTheirPixels) {
    start();
    GameMode* pMode = addMode();
    // A background of several tiles (320 = 256 + 64, 240 = 128 + 112), an opaque 24-bit image
    // and an image whose alpha runs from 0 to 255.
    SmartPtr<SDLImage> pBack = makeSDLImage(320, 240, false, gradient);
    SmartPtr<SDLImage> pOpaque =
        makeSDLImage(20, 10, false, [](int x, int y) { return Color(250, x * 12, y * 25, 255); });
    SmartPtr<SDLImage> pAlpha = makeSDLImage(32, 32, true, [](int x, int y) {
        return Color(255 - x * 8, 40, y * 8, x == 0 ? 0 : (x == 31 ? 255 : (x * 8 + y) & 0xFF));
    });
    pAlpha->setInsPoint(16, 16);
    SmartPtr<Sprite> pS1 = addSprite(pMode, pBack, 0, 0, 0);
    SmartPtr<Sprite> pS2 = addSprite(pMode, pOpaque, 200, 100, 1);
    SmartPtr<Sprite> pS3 = addSprite(pMode, pAlpha, 100, 50, 2);
    m_pDriver->renderFrame();
    saveFrame("opaque_alpha");

    RefScreen ref(320, 240, Color(0, 0, 0, 255));
    ref.draw(refOf(pS1.get()));
    ref.draw(refOf(pS2.get()));
    ref.draw(refOf(pS3.get()));
    EXPECT_EQ(320 * 240, expectMatches(ref, 1.0));
    // Exact values where nothing blends: the background outside the 32 x 32 quad at 83.5..115.5,
    // 33.5..65.5 (columns 84..115, rows 34..65) and the opaque image.
    for (int y = 20; y < 80; ++y) {
        for (int x = 70; x < 130; ++x) {
            const bool bQuad = x >= 84 && x <= 115 && y >= 34 && y <= 65;
            if (!bQuad) {
                const Color c = gradient(x, y);
                ASSERT_EQ((uint32_t(c.r) << 16) | (c.g << 8) | c.b, screenPixel(x, y)) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(0xFA0000u | (5 * 12) << 8 | (3 * 25), screenPixel(205, 103));
    // Column 115 is the image's last column, fully opaque.
    EXPECT_EQ(uint32_t((255 - 31 * 8) << 16 | 40 << 8 | 10 * 8), screenPixel(115, 44));
}

TEST_P(D3D7SceneTest, RotationTurnsClockwiseAboutTheInsertionPoint) {
    start();
    GameMode* pMode = addMode();
    SmartPtr<SDLImage> pBack = makeSDLImage(320, 240, false, [](int, int) { return Color(30, 60, 90, 255); });
    // A bar pointing right from its insertion point, with a red tip.
    SmartPtr<SDLImage> pBar = makeSDLImage(40, 10, true, [](int x, int y) {
        return x >= 34 ? Color(255, 0, 0, 255) : Color(x * 6, 200, y * 20, 160 + x);
    });
    pBar->setInsPoint(5, 5);
    addSprite(pMode, pBack, 0, 0, 0);
    SmartPtr<Sprite> pTurned = addSprite(pMode, pBar, 80, 60, 1);
    pTurned->setRotation(90.0f);
    SmartPtr<Sprite> pSlanted = addSprite(pMode, pBar, 200, 150, 2);
    pSlanted->setRotation(30.0f);
    SmartPtr<Sprite> pBack2 = addSprite(pMode, pBack, 0, 0, -1);
    pBack2->setVisible(false);
    m_pDriver->renderFrame();
    saveFrame("rotation");

    // 90 degrees: the tip points down from the insertion point.
    EXPECT_EQ(0xFF0000u, screenPixel(80, 60 + 32));
    EXPECT_NE(0xFF0000u, screenPixel(80 + 32, 60));
    RefScreen ref(320, 240, Color(30, 60, 90, 255));
    ref.draw(refOf(pTurned.get()));
    ref.draw(refOf(pSlanted.get()));
    EXPECT_GT(expectMatches(ref, 2.0), 320 * 240 - 200);
}

TEST_P(D3D7SceneTest, ScaleStretchesAboutTheInsertionPointWithoutFringes) {
    start();
    GameMode* pMode = addMode();
    SmartPtr<SDLImage> pBack = makeSDLImage(320, 240, false, [](int, int) { return Color(0, 0, 255, 255); });
    SmartPtr<SDLImage> pChecker = makeSDLImage(24, 16, true, [](int x, int y) {
        return ((x / 4 + y / 4) & 1) != 0 ? Color(250, 250, 0, 255) : Color(0, 120, 40, 200);
    });
    pChecker->setInsPoint(12, 8);
    // A plain opaque square whose texture has unused texels to the right and below.
    SmartPtr<SDLImage> pRed = makeSDLImage(20, 20, true, [](int, int) { return Color(255, 0, 0, 255); });
    addSprite(pMode, pBack, 0, 0, 0);
    SmartPtr<Sprite> pWide = addSprite(pMode, pChecker, 60, 40, 1);
    pWide->setScale(2.0f, 1.0f);
    SmartPtr<Sprite> pTall = addSprite(pMode, pChecker, 160, 60, 1);
    pTall->setScale(0.5f, 1.5f);
    SmartPtr<Sprite> pBig = addSprite(pMode, pRed, 150, 120, 2);
    pBig->setScale(3.0f);
    SmartPtr<Sprite> pTurnedBig = addSprite(pMode, pRed, 60, 160, 2);
    pTurnedBig->setScale(2.5f);
    pTurnedBig->setRotation(20.0f);
    m_pDriver->renderFrame();
    saveFrame("scale");

    RefScreen ref(320, 240, Color(0, 0, 255, 255));
    for (Sprite* p : {pWide.get(), pTall.get(), pBig.get(), pTurnedBig.get()}) {
        ref.draw(refOf(p));
    }
    expectMatches(ref, 2.0);
    // (2, 1) doubles the width about the insertion point: 48 columns from 60 - 24.
    EXPECT_NE(0x0000FFu, screenPixel(36, 40)); // inside
    EXPECT_EQ(0x0000FFu, screenPixel(35, 40)); // background
    EXPECT_NE(0x0000FFu, screenPixel(83, 40));
    EXPECT_EQ(0x0000FFu, screenPixel(84, 40));
    // Every pixel of the magnified square is pure red up to its edges: the unused texels
    // repeat the edge instead of fading it.
    for (int y = 120; y < 180; ++y) {
        for (int x = 150; x < 210; ++x) {
            ASSERT_EQ(0xFF0000u, screenPixel(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(0x0000FFu, screenPixel(210, 150));
    EXPECT_EQ(0x0000FFu, screenPixel(180, 180));
}

TEST_P(D3D7SceneTest, TintAndAlphaModulateTheImage) {
    start();
    GameMode* pMode = addMode();
    SmartPtr<SDLImage> pBack = makeSDLImage(320, 240, false, gradient);
    SmartPtr<SDLImage> pWhite =
        makeSDLImage(16, 16, false, [](int, int) { return Color(255, 255, 255, 255); });
    SmartPtr<SDLImage> pPattern =
        makeSDLImage(30, 30, true, [](int x, int y) { return Color(x * 8, 255 - y * 8, 128, 100 + x * 5); });
    addSprite(pMode, pBack, 0, 0, 0);
    SmartPtr<Sprite> pTinted = addSprite(pMode, pPattern, 20, 20, 1);
    pTinted->setTint(Color(255, 128, 0, 255));
    pTinted->setAlpha(0.5f);
    SmartPtr<Sprite> pHalf = addSprite(pMode, pWhite, 100, 20, 1);
    pHalf->setAlpha(0.999f);
    SmartPtr<Sprite> pOver = addSprite(pMode, pWhite, 140, 20, 1);
    pOver->setAlpha(1.5f);
    SmartPtr<Sprite> pUnder = addSprite(pMode, pWhite, 180, 20, 1);
    pUnder->setAlpha(-0.5f);
    SmartPtr<SDLImage> pFaded =
        makeSDLImage(16, 16, false, [](int, int) { return Color(255, 255, 255, 255); });
    pFaded->setAlpha(128);
    SmartPtr<Sprite> pImageAlpha = addSprite(pMode, pFaded, 220, 20, 1);
    m_pDriver->renderFrame();
    saveFrame("tint_alpha");

    RefScreen ref(320, 240, Color(0, 0, 0, 255));
    ref.draw(refOf(m_app.app().getMode(0)->getSpriteLayers()[0]->operator[](0).get()));
    for (Sprite* p : {pTinted.get(), pHalf.get(), pOver.get(), pUnder.get(), pImageAlpha.get()}) {
        ref.draw(refOf(p));
    }
    expectMatches(ref, 1.0);
    // 0.999 gives vertex alpha 254 (254.745 truncated): white over the background.
    const Color bg = gradient(104, 24);
    auto over254 = [](int d) { return int(std::lround((255 * 254 + d * 1) / 255.0)); };
    EXPECT_EQ(uint32_t(over254(bg.r) << 16 | over254(bg.g) << 8 | over254(bg.b)), screenPixel(104, 24));
    EXPECT_EQ(0xFFFFFFu, screenPixel(144, 24)); // alpha above 1: opaque
    const Color under = gradient(184, 24);
    EXPECT_EQ(uint32_t(under.r << 16 | under.g << 8 | under.b), screenPixel(184, 24)); // below 0: nothing
}

TEST_P(D3D7SceneTest, AdditiveBlendingAddsTheColourScaledByAlpha) {
    start();
    GameMode* pMode = addMode();
    SmartPtr<SDLImage> pBack = makeSDLImage(320, 240, false, gradient);
    SmartPtr<SDLImage> pGlow =
        makeSDLImage(40, 40, true, [](int x, int y) { return Color(200, 100 + x, 50, y * 6); });
    addSprite(pMode, pBack, 0, 0, 0);
    SmartPtr<Sprite> pAdd = addSprite(pMode, pGlow, 50, 50, 1);
    pAdd->setBlendMode(Sprite::kBlendAdditive);
    pAdd->setAlpha(0.8f);
    m_pDriver->renderFrame();
    saveFrame("additive");
    RefScreen ref(320, 240, Color(0, 0, 0, 255));
    ref.draw(refOf(m_app.app().getMode(0)->getSpriteLayers()[0]->operator[](0).get()));
    ref.draw(refOf(pAdd.get()));
    expectMatches(ref, 1.0);
    // Saturation: a bright background channel stays at 255.
    ASSERT_EQ(255, gradient(85, 60).r);
    EXPECT_EQ(0xFFu, (screenPixel(85, 60) >> 16) & 0xFF);
}

TEST_P(D3D7SceneTest, StencilMaskIsWrittenByVisiblePixelsAndLimitsMaskedSprites) {
    start(320, 240, SDLVideoDriverBase::kModeStencil);
    ASSERT_NE(nullptr, m_pDriver->getStencilBuffer());
    EXPECT_EQ(8, m_pDriver->getStencilBuffer()->getDepthFormat().nStencilBits); // the most stencil bits
    GameMode* pMode = addMode();
    SmartPtr<SDLImage> pBack = makeSDLImage(320, 240, false, [](int, int) { return Color(10, 20, 30, 255); });
    // A disc mask (alpha 255 inside, 0 outside), drawn with draw flags 2 only: it sets the mask
    // but leaves the colour buffer alone.
    SmartPtr<SDLImage> pDisc = makeSDLImage(40, 40, true, [](int x, int y) {
        const int dx = x - 20, dy = y - 20;
        return Color(255, 255, 255, dx * dx + dy * dy < 18 * 18 ? 255 : 0);
    });
    pDisc->setInsPoint(20, 20);
    SmartPtr<SDLImage> pFill =
        makeSDLImage(80, 80, false, [](int x, int y) { return Color(200, x * 3, y * 3, 255); });
    addSprite(pMode, pBack, 0, 0, 0);
    SmartPtr<Sprite> pMask = addSprite(pMode, pDisc, 60, 60, 1);
    pMask->setDrawFlags(Sprite::kDrawWriteMask);
    SmartPtr<Sprite> pMasked = addSprite(pMode, pFill, 30, 30, 2);
    pMasked->setMasked(true);
    // Draw flags 0: nothing reaches the screen.
    SmartPtr<Sprite> pInvisible = addSprite(pMode, pFill, 200, 100, 3);
    pInvisible->setDrawFlags(0);
    m_pDriver->renderFrame();
    saveFrame("stencil");

    RefScreen ref(320, 240, Color(10, 20, 30, 255));
    for (Sprite* p : {pMask.get(), pMasked.get(), pInvisible.get()}) {
        ref.draw(refOf(p));
    }
    expectMatches(ref, 0.0);
    EXPECT_EQ(0x0A141Eu, screenPixel(85, 85));                          // in the fill, outside the disc
    EXPECT_EQ(uint32_t(200 << 16 | 90 << 8 | 90), screenPixel(60, 60)); // inside the disc
    EXPECT_EQ(1u, m_pDriver->getStencilBuffer()->getStencilValue(60, 60));
    EXPECT_EQ(0u, m_pDriver->getStencilBuffer()->getStencilValue(85, 85));
    EXPECT_EQ(0x0A141Eu, screenPixel(220, 120));

    // The next frame starts with a clear mask; "clear the mask first" empties it too.
    ASSERT_TRUE(m_pDriver->beginFrame());
    EXPECT_EQ(0u, m_pDriver->getStencilBuffer()->getStencilValue(60, 60));
    m_pDriver->endFrame();
    pMasked->setDrawFlags(Sprite::kDrawBlend | Sprite::kDrawClearMask);
    pMask->setVisible(false);
    m_pDriver->renderFrame();
    // The mask was cleared by the masked sprite itself, so it shows nowhere.
    EXPECT_EQ(0x0A141Eu, screenPixel(60, 60));
}

TEST_P(D3D7SceneTest, PolygonsAreDrawnFlatInTheSpriteColour) {
    start();
    GameMode* pMode = addMode();
    SmartPtr<SDLImage> pBack = makeSDLImage(320, 240, false, [](int, int) { return Color(0, 0, 0, 255); });
    SmartPtr<SDLImage> pHolder = makeSDLImage(8, 8, true, [](int, int) { return Color(255, 255, 255, 255); });
    pHolder->setInsPoint(4, 4);
    addSprite(pMode, pBack, 0, 0, 0);
    SmartPtr<Sprite> pPoly = addSprite(pMode, pHolder, 100, 80, 1);
    List<Point> lPoints;
    lPoints.append(Point(0.2f, 0.3f));
    lPoints.append(Point(90.0f, 10.7f));
    lPoints.append(Point(70.4f, 60.1f));
    lPoints.append(Point(10.0f, 50.0f));
    pPoly->setPolygon(lPoints);
    pPoly->setTint(Color(0, 200, 100, 255));
    pPoly->setAlpha(0.6f);
    m_pDriver->renderFrame();
    saveFrame("polygon");

    RefSprite s = refOf(pPoly.get());
    for (int i = 0; i < lPoints.getLength(); ++i) {
        s.polygon.push_back(lPoints[i].x);
        s.polygon.push_back(lPoints[i].y);
    }
    RefScreen ref(320, 240, Color(0, 0, 0, 255));
    ref.draw(s);
    expectMatches(ref, 1.0);
    // The vertices are kept with the sprite; an outline with another number of points is
    // taken at once, even within the frame-counter tick of the last one.
    lPoints.clear();
    lPoints.append(Point(0.0f, 0.0f));
    lPoints.append(Point(20.0f, 0.0f));
    lPoints.append(Point(0.0f, 20.0f));
    pPoly->setPolygon(lPoints);
    m_pDriver->renderFrame();
    EXPECT_EQ(0u, screenPixel(140, 100));
    EXPECT_NE(0u, screenPixel(98, 78));
    // An outline moved in a later frame with the same number of points is taken by its stamp.
    int nLast = 0;
    int nNext = 0;
    m_app.app().runFrame(nLast, nNext, false);
    for (int i = 0; i < lPoints.getLength(); ++i) {
        lPoints[i] = Point(lPoints[i].x + 30.0f, lPoints[i].y + 30.0f);
    }
    pPoly->setPolygon(lPoints);
    m_pDriver->renderFrame();
    EXPECT_EQ(0u, screenPixel(98, 78));
    EXPECT_NE(0u, screenPixel(128, 108));
}

TEST_P(D3D7SceneTest, LetterboxBarsAreOpaqueBlackBesideTheLogicalScreen) {
    m_pDriver->m_bOwnDisplay = true;
    m_pDriver->m_desktop = Point(1280.0f, 800.0f);
    m_pDriver->m_modes.append(Point(427.0f, 240.0f));
    start(320, 240, SDLVideoDriverBase::kModeFullscreen);
    ASSERT_TRUE(m_pDriver->isFullscreen());
    EXPECT_NE(0, m_pDriver->m_nLastSDLFlags & int(SDL_FULLSCREEN));
    ASSERT_EQ(427, SDL_GetVideoSurface()->w);
    ASSERT_EQ(53, m_pDriver->getBarWidth());
    GameMode* pMode = addMode();
    addSprite(pMode, makeSDLImage(320, 240, false, [](int, int) { return Color(255, 255, 255, 255); }), 0, 0);
    m_pDriver->renderFrame();
    saveFrame("letterbox");
    // Left bar: logical -53..0 = columns 0..52; the logical screen from column 53; the right
    // bar starts at logical 319 (column 372), one column inside the logical screen.
    for (int y = 0; y < 240; y += 7) {
        for (int x = 0; x < 427; ++x) {
            const bool bBar = x < 53 || x >= 372;
            ASSERT_EQ(bBar ? 0u : 0xFFFFFFu, screenPixel(x, y)) << x << "," << y;
        }
    }
}

TEST_P(D3D7SceneTest, CursorIsDrawnLastAtTheMousePosition) {
    start();
    GameMode* pMode = addMode();
    addSprite(pMode, makeSDLImage(320, 240, false, [](int, int) { return Color(0, 0, 80, 255); }), 0, 0, 100);
    m_pDriver->setCursorImage(SmartPtr<Image>(makeSDLImage(
        6, 9, true, [](int x, int) { return x < 3 ? Color(255, 0, 0, 255) : Color(0, 255, 0, 0); })));
    m_app.harness().platform()->m_nMouseX = 50;
    m_app.harness().platform()->m_nMouseY = 60;
    m_pDriver->renderFrame();
    saveFrame("cursor");
    for (int y = 55; y < 75; ++y) {
        for (int x = 45; x < 60; ++x) {
            const bool bRed = x >= 50 && x < 53 && y >= 60 && y < 69;
            ASSERT_EQ(bRed ? 0xFF0000u : 0x000050u, screenPixel(x, y)) << x << "," << y;
        }
    }
    m_pDriver->setCursorVisible(false);
    m_pDriver->renderFrame();
    EXPECT_EQ(0x000050u, screenPixel(51, 61));
}

TEST_F(D3D7VideoTest, SixteenBitModesPresentConvertedPixels) {
    start(320, 240, SDLVideoDriverBase::kModeDepth16);
    EXPECT_EQ(16, m_pDriver->getBitsPerPixel());
    GameMode* pMode = addMode();
    addSprite(pMode, makeSDLImage(320, 240, false, [](int, int) { return Color(255, 255, 255, 255); }), 0, 0);
    addSprite(pMode, makeSDLImage(10, 10, false, [](int, int) { return Color(255, 0, 0, 255); }), 5, 5, 1);
    m_pDriver->renderFrame();
    EXPECT_EQ(0xFFFFFFu, screenPixel(100, 100));
    EXPECT_EQ(0xFF0000u, screenPixel(8, 8));
}

// ---- Device loss ----

TEST_F(D3D7VideoTest, DeviceLossSkipsFramesOrSetsTheModeAgain) {
    start();
    GameMode* pMode = addMode();
    auto plainImage = [](Color c) {
        return SmartPtr<Image>(makeSDLImage(320, 240, false, [c](int, int) { return c; }));
    };
    SmartPtr<Sprite> pSprite(new Sprite(plainImage(Color(0, 255, 0, 255)), 0, 0, 0));
    pMode->addSprite(pSprite);
    m_pDriver->renderFrame();
    ASSERT_EQ(0x00FF00u, screenPixel(5, 5));

    // Another program holds the screen: frames are skipped and nothing is set up again.
    SoftDisplay* pDisplay = m_pDriver->getDisplay();
    const int nTries = m_pDriver->m_nTries;
    SoftDisplay::simulateDisplayTaken(true);
    pSprite->setImage(plainImage(Color(255, 0, 0, 255)));
    m_pDriver->renderFrame();
    EXPECT_EQ(0x00FF00u, screenPixel(5, 5));
    EXPECT_EQ(pDisplay, m_pDriver->getDisplay());
    EXPECT_EQ(nTries, m_pDriver->m_nTries);

    // Given back, the lost surfaces make the scene fail: an inactive application waits...
    SoftDisplay::simulateDisplayTaken(false);
    m_pDriver->m_bActive = false;
    m_pDriver->renderFrame();
    EXPECT_EQ(0x00FF00u, screenPixel(5, 5));
    EXPECT_EQ(pDisplay, m_pDriver->getDisplay());
    // ...an active one sets the mode again and draws.
    m_pDriver->m_bActive = true;
    m_pDriver->renderFrame();
    EXPECT_GT(m_pDriver->m_nTries, nTries);
    EXPECT_EQ(0xFF0000u, screenPixel(5, 5));

    // The desktop changed mode under the window: the mode is set again at once.
    pDisplay = m_pDriver->getDisplay();
    SoftDisplay::simulateDesktopModeChange();
    pSprite->setImage(plainImage(Color(0, 0, 255, 255)));
    m_pDriver->renderFrame();
    EXPECT_EQ(0x0000FFu, screenPixel(5, 5));
    EXPECT_FALSE(m_pDriver->getBackBuffer()->isLost());

    // When even the new device cannot begin a scene, the frame loop gives up.
    SoftDisplay::simulateSceneFailures(2);
    EXPECT_EQ("Couldn't reset video mode",
              qoxtest::thrownMessage<ORV::FatalErrorException>([&] { m_pDriver->renderFrame(); }));
}

TEST_F(D3D7VideoTest, FlipOfALostPrimaryRestoresItAndDropsTheFrame) {
    start(320, 240, SDLVideoDriverBase::kModeFullscreen);
    ASSERT_TRUE(m_pDriver->isFullscreen());
    GameMode* pMode = addMode();
    SmartPtr<Sprite> pSprite(new Sprite(
        SmartPtr<Image>(makeSDLImage(320, 240, false, [](int, int) { return Color(1, 2, 3, 255); })), 0, 0,
        0));
    pMode->addSprite(pSprite);
    m_pDriver->renderFrame();
    ASSERT_EQ(0x010203u, screenPixel(9, 9));
    pSprite->setImage(
        SmartPtr<Image>(makeSDLImage(320, 240, false, [](int, int) { return Color(7, 8, 9, 255); })));
    ASSERT_TRUE(m_pDriver->beginFrame());
    m_pDriver->drawSprite(pSprite.get());
    // The screen goes away and comes back before the frame is shown.
    SoftDisplay::simulateDisplayTaken(true);
    SoftDisplay::simulateDisplayTaken(false);
    m_pDriver->endFrame();
    EXPECT_EQ(0x010203u, screenPixel(9, 9));
    EXPECT_FALSE(m_pDriver->getPrimary()->isLost());
    // The next frame needs no new mode.
    SoftDisplay* pDisplay = m_pDriver->getDisplay();
    m_pDriver->renderFrame();
    EXPECT_EQ(pDisplay, m_pDriver->getDisplay());
    EXPECT_EQ(0x070809u, screenPixel(9, 9));
}

// ---- Mode set-up ----

TEST_F(D3D7VideoTest, ModeSetUpGivesTheFixedDeviceStates) {
    EXPECT_STREQ("Direct3D 7 Video Driver v1.0", m_pDriver->getName());
    EXPECT_TRUE(m_pDriver->isAvailable());
    start();
    EXPECT_EQ(32, m_pDriver->getBitsPerPixel());
    EXPECT_FALSE(m_pDriver->isFullscreen());
    EXPECT_EQ(nullptr, m_pDriver->getStencilBuffer());
    SoftDevice* pDev = m_pDriver->getDevice();
    ASSERT_NE(nullptr, pDev);
    EXPECT_EQ(uint32_t(kSoftCullNone), pDev->getRenderState(kSoftRsCullMode));
    EXPECT_EQ(1u, pDev->getRenderState(kSoftRsAlphaBlendEnable));
    EXPECT_EQ(uint32_t(kSoftTopModulate), pDev->getTextureStageState(0, kSoftTssAlphaOp));
    EXPECT_EQ(uint32_t(kSoftTaDiffuse), pDev->getTextureStageState(0, kSoftTssColorArg2));
    // The states a sprite selects reach the device when they change.
    GameMode* pMode = addMode();
    SmartPtr<Sprite> pSprite = addSprite(pMode, makeSDLImage(4, 4, true, gradient), 10, 10);
    pSprite->setBlendMode(Sprite::kBlendAdditive);
    m_pDriver->renderFrame();
    EXPECT_EQ(uint32_t(kSoftBlendOne), pDev->getRenderState(kSoftRsDestBlend));
    EXPECT_EQ(0u, pDev->getRenderState(kSoftRsStencilEnable));
    pSprite->setDrawFlags(0);
    pSprite->setMasked(true);
    m_pDriver->renderFrame();
    EXPECT_EQ(uint32_t(kSoftBlendZero), pDev->getRenderState(kSoftRsSrcBlend));
    EXPECT_EQ(1u, pDev->getRenderState(kSoftRsStencilEnable));
    EXPECT_EQ(uint32_t(kSoftCmpEqual), pDev->getRenderState(kSoftRsStencilFunc));
    EXPECT_FALSE(m_pDriver->areRenderStatesChanged());
}

TEST_F(D3D7VideoTest, NoVideoModeEndsTheProgramWithTheReport) {
    m_pDriver->m_bRefuseModes = true;
    EXPECT_EXIT(m_pDriver->setVideoMode(320, 240, 0), ::testing::ExitedWithCode(1), "Initialization error");
}

TEST_F(D3D7VideoTest, HostWindowArgumentReachesSDLOnlyWhenWellFormed) {
    const char* pOld = std::getenv("SDL_WINDOWID");
    const std::string sOld = pOld != nullptr ? pOld : "";
    const struct {
        std::vector<const char*> args;
        const char* expected; // null: left unset
    } cases[] = {{{"--pw", "0", "1234"}, "1234"},
                 {{"--hidden", "--pw", "7", "99"}, "99"},
                 {{"--pw"}, nullptr},
                 {{"--pw", "0"}, nullptr},
                 {{"--pw", "0", "12ab"}, nullptr},
                 {{"--pw", "0", "0"}, nullptr},
                 {{"--pw", "x", "5"}, nullptr},
                 {{"--pw", "0", "1;rm"}, nullptr}};
    for (const auto& c : cases) {
        unsetenv("SDL_WINDOWID");
        List<String> lArgs;
        for (const char* p : c.args) {
            lArgs.append(String(p));
        }
        m_app.app().setArguments(lArgs);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_pDriver->init(SmartPtr<Image>());
        const char* pGot = std::getenv("SDL_WINDOWID");
        if (c.expected == nullptr) {
            EXPECT_EQ(nullptr, pGot) << c.args.size();
        } else {
            ASSERT_NE(nullptr, pGot);
            EXPECT_STREQ(c.expected, pGot);
        }
    }
    unsetenv("SDL_WINDOWID");
    if (pOld != nullptr) {
        setenv("SDL_WINDOWID", sOld.c_str(), 1);
    }
}

// ---- With the SDL platform ----

TEST(D3D7VideoPlatformTest, TheSDLPlatformsImagesAreDrawnInTheDriversFormats) {
    qoxtest::UserFolders folders;
    folders.setEnv("SDL_VIDEODRIVER", "dummy");
    GameApp::openLog(folders.path("test.log").c_str());
    GameApp* pApp = new GameApp();
    SDLPlatform* pPlatform = new SDLPlatform();
    D3D7VideoDriver* pDriver = new D3D7VideoDriver();
    pPlatform->setVideoDriver(pDriver);
    pApp->setPlatform(pPlatform);
    EXPECT_EQ(pPlatform, pDriver->getPlatform());
    pPlatform->init();
    pDriver->init(SmartPtr<Image>());
    ASSERT_TRUE(pDriver->setVideoMode(200, 100, 0));
    // Images made by the platform's factory are in the driver's layouts.
    SmartPtr<Image> pImage = pPlatform->getImageFactory()->createImage(10, 10, true);
    EXPECT_EQ(32, pImage->getPixelFormat().m_nBitsPerPixel);
    pImage->fill(Color(0, 128, 255, 255));
    GameMode* pMode = new GameMode();
    pMode->setFlags(GameMode::kActive | GameMode::kVisible | GameMode::kClearFirst);
    ModeStack::of(*pApp).append(pMode);
    pMode->addSprite(SmartPtr<Sprite>(new Sprite(pImage, 20, 30, 0)));
    pDriver->renderFrame();
    SDL_Surface* pScreen = SDL_GetVideoSurface();
    ASSERT_NE(nullptr, pScreen);
    SDL_LockSurface(pScreen);
    Uint32 nInside = 0;
    Uint32 nOutside = 0;
    std::memcpy(&nInside, static_cast<uint8_t*>(pScreen->pixels) + 35 * pScreen->pitch + 25 * 4, 4);
    std::memcpy(&nOutside, static_cast<uint8_t*>(pScreen->pixels) + 35 * pScreen->pitch + 35 * 4, 4);
    SDL_UnlockSurface(pScreen);
    Uint8 r, g, b;
    SDL_GetRGB(nInside, pScreen->format, &r, &g, &b);
    EXPECT_EQ(0, r);
    EXPECT_EQ(128, g);
    EXPECT_EQ(255, b);
    SDL_GetRGB(nOutside, pScreen->format, &r, &g, &b);
    EXPECT_EQ(0, r + g + b);
    pImage = nullptr;
    delete pApp; // the platform and its drivers go with it
    GameApp::closeLog();
}

} // namespace
