// The Flash movie host: the SWF header reader on FWS and CWS files that python3 writes (zlib
// for the compressed ones), and COleContainerWnd / CFlashWnd driving a scripted control: the
// set-up calls in order, the host window sized to the stage, the off-screen renderings with
// alpha recovered from a black and a white one, and failures.
#include "fenlow/graphics/flashsprite_impl.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/platform/sysutil.h"
#include "orv2/error.h"
#include "orv2/file.h"
#include "support/app_harness.h"
#include "support/scripted_flash_control.h"
#include "support/sdl_image_app.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using ORV::SmartPtr;
using qoxtest::ScopedFlashFactory;
using qoxtest::ScriptedFlashControl;
using qoxtest::SdlImageApp;
using qoxtest::writeSwf;

namespace {

bool readHeaderOf(const std::string& sPath, SWFHeader& header) {
    ORV::File file(sPath.c_str(), ORV::Stream::kModeRead);
    return readSWFHeader(&file, header);
}

class FlashHostTest : public ::testing::Test {
protected:
    FlashHostTest() {
        m_app.app().addResourceFolder(m_app.harness().dir().c_str(), true);
        // 101 x 61 pixels: twips not divisible by 20 are cut toward zero.
        writeSwf(m_app.harness().dir(), "logo.swf", true, 0, 2039, 0, 1239, 25.0, 48);
    }
    std::string dir() { return m_app.harness().dir(); }

    SdlImageApp m_app;
};

// ---- The SWF header ----

// Stage sizes, frame rates and counts of plain and compressed files agree with what was
// written: 550 x 400 from 11000 x 8000 twips, truncation toward zero on both sides of 0, 8.8
// frame rates, the widest (31-bit) and the empty (0-bit) rectangle fields.
TEST_F(FlashHostTest, HeaderOfPlainAndCompressedFiles) {
    const struct {
        int nXMin, nXMax, nYMin, nYMax, nBits;
        double fRate;
        int nCount;
        int nWidth, nHeight;
        float fExpectedRate;
    } kCases[] = {
        {0, 11000, 0, 8000, -1, 24.0, 120, 550, 400, 24.0f},
        {-30, 30, -25, 1005, -1, 29.97, 1, 2, 51, 29.96875f},
        {-1000, -21, 39, 41, -1, 12.5, 65535, 49, 1, 12.5f},
        {-1073741824, 1073741823, 0, 20, 31, 0.5, 7, 107374182, 1, 0.5f},
        {0, 0, 0, 0, 0, 60.0, 3, 0, 0, 60.0f},
    };
    for (const auto& c : kCases) {
        for (bool bCompressed : {false, true}) {
            const std::string sPath = writeSwf(dir(), "case.swf", bCompressed, c.nXMin, c.nXMax, c.nYMin,
                                               c.nYMax, c.fRate, c.nCount, c.nBits);
            SWFHeader header;
            ASSERT_TRUE(readHeaderOf(sPath, header)) << c.nXMax;
            EXPECT_STREQ(bCompressed ? "CWS" : "FWS", header.sSignature);
            EXPECT_EQ(10, header.nVersion);
            EXPECT_EQ(c.nXMin, header.nXMin);
            EXPECT_EQ(c.nXMax, header.nXMax);
            EXPECT_EQ(c.nYMin, header.nYMin);
            EXPECT_EQ(c.nYMax, header.nYMax);
            EXPECT_EQ(c.nWidth, header.nWidth) << c.nXMin << ".." << c.nXMax;
            EXPECT_EQ(c.nHeight, header.nHeight) << c.nYMin << ".." << c.nYMax;
            EXPECT_FLOAT_EQ(c.fExpectedRate, header.fFrameRate);
            EXPECT_EQ(c.nCount, header.nFrameCount);
            const std::string sBytes = qoxtest::readFileBytes(sPath);
            if (!bCompressed) {
                EXPECT_EQ(sBytes.size(), header.nFileLength);
            }
        }
    }
}

// Too few bytes for the fields: a cut file, a compressed file whose zlib data is broken, and
// rectangles whose bits run past the data. Nothing past the bytes that arrived is read.
TEST_F(FlashHostTest, ShortOrBrokenHeaders) {
    const std::string sWhole =
        qoxtest::readFileBytes(writeSwf(dir(), "w.swf", false, 0, 11000, 0, 8000, 24, 1));
    for (size_t nLength : {size_t(0), size_t(5), size_t(8), size_t(9), sWhole.size() - 4}) {
        qoxtest::writeFileBytes(dir() + "/cut.swf", sWhole.substr(0, nLength));
        SWFHeader header;
        EXPECT_FALSE(readHeaderOf(dir() + "/cut.swf", header)) << nLength;
    }
    std::string sBroken = qoxtest::readFileBytes(writeSwf(dir(), "c.swf", true, 0, 11000, 0, 8000, 24, 1));
    sBroken.replace(8, std::string::npos, std::string(sBroken.size() - 8, '\x55'));
    qoxtest::writeFileBytes(dir() + "/broken.swf", sBroken);
    SWFHeader header;
    EXPECT_FALSE(readHeaderOf(dir() + "/broken.swf", header));

    // 31-bit fields need 17 bytes for the rectangle and 4 more.
    std::vector<unsigned char> data(21, 0xFF);
    data[0] = 0xFF; // 31-bit fields, every bit set: -1
    EXPECT_TRUE(parseSWFHeader(data.data(), 21, header));
    EXPECT_EQ(-1, header.nXMin);
    EXPECT_FALSE(parseSWFHeader(data.data(), 20, header));
    EXPECT_FALSE(parseSWFHeader(data.data(), 16, header));
    EXPECT_FALSE(parseSWFHeader(data.data(), 0, header));
}

// ---- Creating the control ----

// The set-up calls in order: the site, the player settings (transparent window mode only for a
// transparent movie), the embedded movie loaded from its absolute path and played, the host
// window and the control's area sized to the stage, shown.
TEST_F(FlashHostTest, CreatesConfiguresAndLoads) {
    ScopedFlashFactory factory;
    for (bool bTransparent : {true, false}) {
        CFlashWnd host;
        ASSERT_TRUE(host.createControl("logo.swf", bTransparent, !bTransparent));
        const std::string sPath = getFullPath((dir() + "/logo.swf").c_str()).c_str();
        std::vector<std::string> want = {"setClientSite"};
        if (bTransparent) {
            want.push_back("setWMode transparent");
        }
        for (const char* p :
             {"setScaleMode showAll", "setBackgroundColor 0", "setEmbedMovie 0", "setEmbedMovie 1"}) {
            want.push_back(p);
        }
        want.push_back("loadMovie 0 " + sPath);
        want.push_back("play");
        want.push_back("setExtent 101 61");
        want.push_back("show");
        EXPECT_EQ(want, factory.last()->m_calls);
        EXPECT_EQ(bTransparent, host.isTransparent());
        EXPECT_EQ(!bTransparent, host.isChild());
        EXPECT_EQ(9 << 16, host.getFlashVersion());
        EXPECT_FALSE(host.isFlash8());
        FlashHostWindow rect = host.getWindowRect();
        EXPECT_EQ(0, rect.nX);
        EXPECT_EQ(0, rect.nY);
        EXPECT_EQ(101, rect.nWidth);
        EXPECT_EQ(61, rect.nHeight);
    }
    EXPECT_EQ(0, ScriptedFlashControl::s_nLive);
}

// A control that cannot draw windowless hosts a transparent movie opaque (no transparent window
// mode), though its image still carries alpha as asked.
TEST_F(FlashHostTest, TransparentNeedsAWindowlessControl) {
    ScopedFlashFactory factory([](ScriptedFlashControl& c) { c.m_bWindowless = false; });
    CFlashWnd host;
    ASSERT_TRUE(host.createControl("logo.swf", true, false));
    EXPECT_FALSE(host.isTransparent());
    EXPECT_TRUE(host.isLayered());
    for (const std::string& sCall : factory.last()->m_calls) {
        EXPECT_EQ(std::string::npos, sCall.find("setWMode"));
    }
}

// Any failing step leaves createControl false: no player installed, a refused site, a movie
// that does not load, a control that does not show. A missing movie resource throws.
TEST_F(FlashHostTest, FailuresOfCreation) {
    {
        CFlashWnd host; // the factory that ships
        EXPECT_FALSE(host.createControl("logo.swf", false, true));
        EXPECT_TRUE(host.getControl() == nullptr);
    }
    const std::function<void(ScriptedFlashControl&)> kFailures[] = {
        [](ScriptedFlashControl& c) { c.m_bAcceptSite = false; },
        [](ScriptedFlashControl& c) { c.m_bLoads = false; },
        [](ScriptedFlashControl& c) { c.m_bShows = false; },
    };
    for (const auto& fnFail : kFailures) {
        ScopedFlashFactory factory(fnFail);
        CFlashWnd host;
        EXPECT_FALSE(host.createControl("logo.swf", false, true));
    }
    EXPECT_EQ(0, ScriptedFlashControl::s_nLive);

    ScopedFlashFactory factory;
    CFlashWnd host;
    EXPECT_EQ("Resource missing.swf not found", qoxtest::thrownMessage<ORV::FatalErrorException>(
                                                    [&] { host.createControl("missing.swf", false, true); }));
}

// ---- Rendering ----

// Flash 8 and a transparent movie: drawn over black and over white, each pixel's alpha is
// 255 minus a third of the summed channel differences (each taken modulo 256), so uncovered
// pixels get 0, covered ones 255 and partly covered ones their coverage; the colours are those
// of the black rendering. The image has an alpha channel.
TEST_F(FlashHostTest, AlphaFromTheBlackAndTheWhiteRendering) {
    ScopedFlashFactory factory([](ScriptedFlashControl& c) {
        c.m_nVersion = (8 << 16) | 0x2A;
        ScriptedFlashControl::Paint movie = c.m_paint;
        // Pixel (100, 60) comes out darker on white than on black: 5 below in every channel.
        c.m_paint = [movie](int x, int y, uint32_t nPixel, bool bTransparent) {
            if (x == 100 && y == 60) {
                return (nPixel & 0xFF000000u) | ((nPixel & 0xFFu) != 0 ? 0x050505u : 0x0A0A0Au);
            }
            return movie(x, y, nPixel, bTransparent);
        };
    });
    CFlashWnd host;
    ASSERT_TRUE(host.createControl("logo.swf", true, false));
    EXPECT_TRUE(host.isFlash8());
    SmartPtr<Sprite> pSprite(new Sprite());
    host.drawToSprite(pSprite);
    EXPECT_EQ("draw 101 61 transparent", factory.last()->m_calls[factory.last()->m_calls.size() - 2]);
    EXPECT_EQ("draw 101 61 transparent", factory.last()->m_calls.back());

    SmartPtr<Image> pImage = pSprite->getImage();
    ASSERT_TRUE(pImage != nullptr);
    EXPECT_EQ(101, pImage->getWidth());
    EXPECT_EQ(61, pImage->getHeight());
    EXPECT_TRUE(pImage->hasAlpha());
    pImage->lock();
    for (int y = 0; y < 61; ++y) {
        for (int x = 0; x < 101; ++x) {
            const Color c = pImage->readPixel(x, y);
            if (x == 100 && y == 60) {
                // 5 - 10 is 251 modulo 256 in each channel: 255 - 753 / 3 = 4.
                EXPECT_EQ(4, c.a);
                EXPECT_EQ(10, c.r);
                continue;
            }
            const int nCoverage = ScriptedFlashControl::movieCoverage(x, y);
            const uint32_t nOnBlack =
                ScriptedFlashControl::blend(ScriptedFlashControl::movieColour(x, y), nCoverage, 0);
            ASSERT_EQ(nCoverage, c.a) << x << ", " << y;
            ASSERT_EQ(static_cast<int>((nOnBlack >> 16) & 0xFF), c.r) << x << ", " << y;
            ASSERT_EQ(static_cast<int>((nOnBlack >> 8) & 0xFF), c.g) << x << ", " << y;
            ASSERT_EQ(static_cast<int>(nOnBlack & 0xFF), c.b) << x << ", " << y;
        }
    }
    pImage->unlock();
    EXPECT_EQ(0, pImage->getPixel(0, 0).a);
    EXPECT_EQ(255, pImage->getPixel(10, 10).a);
}

// Other players (and opaque movies) are drawn once with their background over black; an opaque
// movie's image has no alpha channel.
TEST_F(FlashHostTest, OneRenderingWithoutFlash8) {
    ScopedFlashFactory factory;
    CFlashWnd host;
    ASSERT_TRUE(host.createControl("logo.swf", false, true));
    SmartPtr<Sprite> pSprite(new Sprite());
    const int nDrawsBefore = factory.last()->m_nDraws;
    host.drawToSprite(pSprite);
    EXPECT_EQ(nDrawsBefore + 1, factory.last()->m_nDraws);
    EXPECT_EQ("draw 101 61 content", factory.last()->m_calls.back());
    SmartPtr<Image> pImage = pSprite->getImage();
    ASSERT_TRUE(pImage != nullptr);
    EXPECT_FALSE(pImage->hasAlpha());
    const uint32_t nOnBlack = ScriptedFlashControl::blend(ScriptedFlashControl::movieColour(7, 3),
                                                          ScriptedFlashControl::movieCoverage(7, 3), 0);
    const Color c = pImage->getPixel(7, 3);
    EXPECT_EQ(static_cast<int>((nOnBlack >> 16) & 0xFF), c.r);
    EXPECT_EQ(static_cast<int>((nOnBlack >> 8) & 0xFF), c.g);
    EXPECT_EQ(static_cast<int>(nOnBlack & 0xFF), c.b);
}

// The control's own request to redraw renders without touching any sprite; a new window size
// makes new surfaces and a new image, while the image handed out before keeps its last frame
// and stays readable after the host is gone.
TEST_F(FlashHostTest, RedrawsResizesAndImagesOutliveTheHost) {
    ScopedFlashFactory factory;
    auto pHost = std::make_unique<CFlashWnd>();
    ASSERT_TRUE(pHost->createControl("logo.swf", false, true));
    SmartPtr<Sprite> pSprite(new Sprite());
    pHost->drawToSprite(pSprite);
    SmartPtr<Image> pFirst = pSprite->getImage();
    const int nDraws = factory.last()->m_nDraws;
    factory.last()->m_pSite->invalidate();
    EXPECT_EQ(nDraws + 1, factory.last()->m_nDraws);
    EXPECT_EQ(pFirst.get(), pSprite->getImage().get());

    pHost->resizeToMovie(0.5f);
    FlashHostWindow rect = pHost->getWindowRect();
    EXPECT_EQ(50, rect.nWidth);
    EXPECT_EQ(30, rect.nHeight);
    EXPECT_EQ("show", factory.last()->m_calls.back());
    EXPECT_EQ(50, factory.last()->m_nExtentW);
    pHost->drawToSprite(pSprite);
    EXPECT_NE(pFirst.get(), pSprite->getImage().get());
    EXPECT_EQ(50, pSprite->getImage()->getWidth());
    EXPECT_EQ(101, pFirst->getWidth());

    pHost.reset();
    EXPECT_EQ(0, ScriptedFlashControl::s_nLive);
    const Color c = pFirst->getPixel(100, 60);
    const uint32_t nOnBlack = ScriptedFlashControl::blend(ScriptedFlashControl::movieColour(100, 60),
                                                          ScriptedFlashControl::movieCoverage(100, 60), 0);
    EXPECT_EQ(static_cast<int>(nOnBlack & 0xFF), c.b);
}

// Rendering needs the host window.
TEST_F(FlashHostTest, DrawingWithoutAWindowFails) {
    CFlashWnd host;
    EXPECT_EQ("Assertion failed : m_hWnd",
              qoxtest::thrownMessage<ORV::AssertFailException>([&] { host.drawToSprite(nullptr); }));
    EXPECT_EQ("Assertion failed : m_hWnd",
              qoxtest::thrownMessage<ORV::AssertFailException>([&] { host.resizeToMovie(1.0f); }));
}

} // namespace
