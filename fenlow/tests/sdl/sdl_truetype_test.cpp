// TrueType fonts with a real face (DejaVu Sans from fonts-dejavu-core) served from memory and
// from a folder: text drawn into real SDL images is checked pixel by pixel (ink inside the
// measured box, its colour and coverage, shadows, styles), and the factory's cache by its keys,
// recency order, eviction, statistics and SDL_ttf's start and stop.
#include "fenlow/sdl/sdl_truetype.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/image.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"
#include "support/app_harness.h"
#include "support/sdl_image_app.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;
using qoxtest::AppHarness;
using qoxtest::thrownMessage;

namespace {

const char* const kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

std::string dejaVu(const char* pFile) {
    return qoxtest::readFileBytes(std::string(kDejaVuFolder) + "/" + pFile);
}

List<String> fontArgs(std::initializer_list<const char*> args) {
    List<String> lArgs;
    for (const char* p : args) {
        lArgs.append(p);
    }
    return lArgs;
}

std::vector<std::string> toVector(const List<String>& lList) {
    std::vector<std::string> v;
    for (int i = 0; i < lList.size(); ++i) {
        v.push_back(lList.get(i).c_str());
    }
    return v;
}

// The smallest rectangle holding every pixel with alpha above 0; empty (0, 0, 0, 0) when none.
Rect inkBox(Image* pImage) {
    int nLeft = pImage->getWidth(), nTop = pImage->getHeight(), nRight = 0, nBottom = 0;
    for (int y = 0; y < pImage->getHeight(); ++y) {
        for (int x = 0; x < pImage->getWidth(); ++x) {
            if (pImage->getPixel(x, y).a > 0) {
                nLeft = std::min(nLeft, x);
                nTop = std::min(nTop, y);
                nRight = std::max(nRight, x + 1);
                nBottom = std::max(nBottom, y + 1);
            }
        }
    }
    return nRight == 0 ? Rect(0, 0, 0, 0) : Rect(nLeft, nTop, nRight, nBottom);
}

// The sum of the alpha of every pixel: how much ink was laid down.
long inkAmount(Image* pImage) {
    long nSum = 0;
    for (int y = 0; y < pImage->getHeight(); ++y) {
        for (int x = 0; x < pImage->getWidth(); ++x) {
            nSum += pImage->getPixel(x, y).a;
        }
    }
    return nSum;
}

// Mean column of the ink in the rows [nTop, nBottom).
double inkCentreX(Image* pImage, int nTop, int nBottom) {
    double fSum = 0, fWeight = 0;
    for (int y = nTop; y < nBottom; ++y) {
        for (int x = 0; x < pImage->getWidth(); ++x) {
            int a = pImage->getPixel(x, y).a;
            fSum += static_cast<double>(a) * x;
            fWeight += a;
        }
    }
    return fWeight > 0 ? fSum / fWeight : -1;
}

// The application on fake drivers with SDL images, DejaVu Sans (regular and a second copy) and
// a file that is not a font mounted in memory, and a fresh TrueType factory.
class TrueTypeTest : public ::testing::Test {
protected:
    TrueTypeTest() : h(m_sdl.harness()) {
        h.mount({{"Fonts/Sans.ttf", dejaVu("DejaVuSans.ttf")},
                 {"fonts/mono.ttf", dejaVu("DejaVuSansMono.ttf")},
                 {"fonts/notafont.ttf", "This is plain text, not a TrueType file."}});
        m_pFactory = new SDLTTFFactory();
    }

    void SetUp() override {
        // Every test starts with SDL_ttf down: no font data of an earlier test survived.
        ASSERT_EQ(SDLTTFData::getUseCount(), 0);
        ASSERT_FALSE(TTF_WasInit());
    }

    void TearDown() override {
        m_pFactory = nullptr;
        EXPECT_EQ(SDLTTFData::getUseCount(), 0);
        EXPECT_FALSE(TTF_WasInit());
    }

    SmartPtr<SDLTrueTypeFont> font(std::initializer_list<const char*> args) {
        return ORV::dynamicCast<SDLTrueTypeFont>(m_pFactory->createFont(fontArgs(args)));
    }

    // A blank image with alpha, every pixel (0, 0, 0, 0).
    SmartPtr<Image> canvas(int nW, int nH) { return h.app().createImage(nW, nH, 1); }

    // The font's rendering of the text at (nX, nY) on a blank canvas.
    SmartPtr<Image> drawn(Font* pFont, const char* pText, int nX, int nY, int nW = 240, int nH = 80) {
        SmartPtr<Image> pCanvas = canvas(nW, nH);
        pFont->drawString(pCanvas, nX, nY, pText);
        return pCanvas;
    }

    qoxtest::SdlImageApp m_sdl;         // application, fake drivers, SDL image factory
    AppHarness& h;                      // its harness
    SmartPtr<SDLTTFFactory> m_pFactory; // released before the checks of TearDown
};

// ---- Drawing ----

TEST_F(TrueTypeTest, InkLiesInTheMeasuredBoxInTheFontColourWithCoverageAsAlpha) {
    SmartPtr<SDLTrueTypeFont> pFont = font({"fonts/sans.ttf", "24"});
    pFont->setShadow(false);
    pFont->setColor(Color(200, 30, 60, 40)); // the colour's alpha plays no part
    for (const char* pText : {"Hello", "\xC3\x81gypt", "|"}) {
        SCOPED_TRACE(pText);
        const int nX = 17, nY = 9;
        SmartPtr<Image> pImage = drawn(pFont, pText, nX, nY);
        int nW = pFont->getTextWidth(pText), nH = pFont->getLineHeight();
        ASSERT_GT(nW, 0);
        Rect ink = inkBox(pImage);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left, nX);
        EXPECT_GE(ink.top, nY);
        EXPECT_LE(ink.right, nX + nW);
        EXPECT_LE(ink.bottom, nY + nH);
        int nOpaque = 0, nPartial = 0;
        for (int y = 0; y < pImage->getHeight(); ++y) {
            for (int x = 0; x < pImage->getWidth(); ++x) {
                Color c = pImage->getPixel(x, y);
                if (c.a == 0) {
                    continue;
                }
                ASSERT_EQ(Color(c.r, c.g, c.b), Color(200, 30, 60)) << "at " << x << ", " << y;
                (c.a == 255 ? nOpaque : nPartial)++;
            }
        }
        // Solid stems and anti-aliased edges.
        EXPECT_GT(nOpaque, 0);
        EXPECT_GT(nPartial, 0);
    }
    // The capital with its acute accent reaches higher than the plain capital, and the
    // descender of the "g" lower than the baseline letters: one UTF-8 character, drawn as one.
    Rect accented = inkBox(drawn(pFont, "\xC3\x81", 0, 0));
    Rect plain = inkBox(drawn(pFont, "A", 0, 0));
    EXPECT_LT(accented.top, plain.top);
    EXPECT_EQ(pFont->getTextWidth("\xC3\x81"), pFont->getTextWidth("A"));
    EXPECT_GT(inkBox(drawn(pFont, "g", 0, 0)).bottom, inkBox(drawn(pFont, "a", 0, 0)).bottom);
}

TEST_F(TrueTypeTest, OpaqueTargetsBlendTheInkOverTheirPixels) {
    SmartPtr<SDLTrueTypeFont> pFont = font({"fonts/sans.ttf", "30"});
    pFont->setShadow(false);
    pFont->setColor(Color(0, 0, 255));
    SmartPtr<Image> pTarget = h.app().createImage(60, 50, 0);
    ASSERT_FALSE(pTarget->hasAlpha());
    pTarget->fill(Color(255, 255, 255));
    pFont->drawString(pTarget, 5, 5, "H");
    int nBlue = 0, nMixed = 0;
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 60; ++x) {
            Color c = pTarget->getPixel(x, y);
            // Every pixel lies between white and the ink's blue.
            ASSERT_EQ(c.r, c.g) << "at " << x << ", " << y;
            ASSERT_EQ(c.b, 255);
            // SDL's blending leaves solid ink a step short of the colour.
            nBlue += c.r <= 1 ? 1 : 0;
            nMixed += c.r > 1 && c.r < 255 ? 1 : 0;
        }
    }
    EXPECT_GT(nBlue, 20);
    EXPECT_GT(nMixed, 0);
}

TEST_F(TrueTypeTest, ShadowIsTheSameTextInTheShadowColourOffsetRightAndDownUnderTheText) {
    SmartPtr<SDLTrueTypeFont> pFont = font({"fonts/sans.ttf", "20"});
    pFont->setColor(Color(255, 0, 0));
    pFont->setShadowColor(Color(0, 0, 255, 10));
    pFont->setShadowOffset(2);
    pFont->setShadow(false);
    const char* pText = "Wave 7";
    SmartPtr<Image> pPlain = drawn(pFont, pText, 4, 3);
    pFont->setShadow(true);
    SmartPtr<Image> pShadowed = drawn(pFont, pText, 4, 3);

    Rect plain = inkBox(pPlain), shadowed = inkBox(pShadowed);
    EXPECT_EQ(shadowed, Rect(plain.left, plain.top, plain.right + 2, plain.bottom + 2));
    for (int y = 0; y < pPlain->getHeight(); ++y) {
        for (int x = 0; x < pPlain->getWidth(); ++x) {
            int nText = pPlain->getPixel(x, y).a;
            int nShadow = x >= 2 && y >= 2 ? pPlain->getPixel(x - 2, y - 2).a : 0;
            Color c = pShadowed->getPixel(x, y);
            if (nText == 255) {
                // Solid text covers its shadow completely.
                ASSERT_EQ(c, Color(255, 0, 0, 255)) << "at " << x << ", " << y;
            } else if (nText == 0) {
                // Where the text left no ink the shadow shows alone.
                ASSERT_EQ(c, nShadow > 0 ? Color(0, 0, 255, nShadow) : Color(0, 0, 0, 0))
                    << "at " << x << ", " << y;
            }
        }
    }
}

TEST_F(TrueTypeTest, StyleWordsChangeInkAndMeasureAndUnknownWordsAreIgnored) {
    SmartPtr<SDLTrueTypeFont> pRegular = font({"fonts/sans.ttf", "20"});
    SmartPtr<SDLTrueTypeFont> pBold = font({"fonts/sans.ttf", "20", "BOLD"});
    SmartPtr<SDLTrueTypeFont> pItalic = font({"fonts/sans.ttf", "20", "Italic"});
    SmartPtr<SDLTrueTypeFont> pUnderline = font({"fonts/sans.ttf", "20", "underline"});
    SmartPtr<SDLTrueTypeFont> pOdd = font({"fonts/sans.ttf", "20", "shiny"});
    for (Font* pFont : {(Font*)pRegular, (Font*)pBold, (Font*)pItalic, (Font*)pUnderline, (Font*)pOdd}) {
        pFont->setShadow(false);
    }
    const char* pText = "Mill";
    EXPECT_GT(pBold->getTextWidth(pText), pRegular->getTextWidth(pText));
    EXPECT_GT(inkAmount(drawn(pBold, pText, 0, 0)), inkAmount(drawn(pRegular, pText, 0, 0)) * 5 / 4);
    EXPECT_EQ(pOdd->getTextWidth(pText), pRegular->getTextWidth(pText));
    EXPECT_EQ(inkAmount(drawn(pOdd, pText, 0, 0)), inkAmount(drawn(pRegular, pText, 0, 0)));

    // Italic leans the "l" right: its upper half lies further right than its lower half.
    SmartPtr<Image> pSlanted = drawn(pItalic, "l", 10, 0);
    SmartPtr<Image> pUpright = drawn(pRegular, "l", 10, 0);
    Rect stem = inkBox(pUpright);
    int nMid = (stem.top + stem.bottom) / 2;
    EXPECT_NEAR(inkCentreX(pUpright, stem.top, nMid), inkCentreX(pUpright, nMid, stem.bottom), 0.5);
    EXPECT_GT(inkCentreX(pSlanted, stem.top, nMid), inkCentreX(pSlanted, nMid, stem.bottom) + 1.5);

    // Underlining draws a row of ink across the whole text, gaps between the letters included.
    auto hasFullRow = [](Image* pImage, int nW) {
        for (int y = 0; y < pImage->getHeight(); ++y) {
            bool bFull = true;
            for (int x = 0; x < nW && bFull; ++x) {
                bFull = pImage->getPixel(x, y).a > 0;
            }
            if (bFull) {
                return true;
            }
        }
        return false;
    };
    const char* pGappy = "i  i";
    EXPECT_TRUE(hasFullRow(drawn(pUnderline, pGappy, 0, 0), pUnderline->getTextWidth(pGappy)));
    EXPECT_FALSE(hasFullRow(drawn(pRegular, pGappy, 0, 0), pRegular->getTextWidth(pGappy)));
    EXPECT_EQ(pUnderline->getLineHeight(), pRegular->getLineHeight());
}

TEST_F(TrueTypeTest, TextsWithoutWidthDrawNothing) {
    SmartPtr<SDLTrueTypeFont> pFont = font({"fonts/sans.ttf", "16"});
    // A zero-width space has no width, which SDL_ttf refuses to render.
    const char* kZeroWidthSpace = "\xE2\x80\x8B";
    EXPECT_EQ(pFont->getTextWidth(kZeroWidthSpace), 0);
    for (const char* pText : {(const char*)nullptr, "", kZeroWidthSpace}) {
        EXPECT_EQ(inkAmount(drawn(pFont, pText, 0, 0, 40, 30)), 0);
    }
}

TEST_F(TrueTypeTest, LayoutWrapsAndStacksLinesOfTheFontsHeight) {
    SmartPtr<SDLTrueTypeFont> pFont = font({"fonts/sans.ttf", "18"});
    pFont->setShadow(false);
    int nLine = pFont->getLineHeight();
    // Room for "one two" but not for all three words.
    Rect rect(10, 4, 10 + pFont->getTextWidth("one two "), 200);
    List<String> lLines = pFont->wrapText("one two three", rect.getWidth());
    ASSERT_EQ(toVector(lLines), std::vector<std::string>({"one two ", "three"}));
    SmartPtr<Image> pImage = canvas(240, 200);
    pFont->drawTextInRect(pImage, rect, "one two three");
    EXPECT_EQ(rect, Rect(10, 4, 10 + pFont->getTextWidth("one two"), 4 + 2 * nLine));
    SmartPtr<Image> pFirst = pImage->createSubImage(0, 4, 240, nLine);
    SmartPtr<Image> pSecond = pImage->createSubImage(0, 4 + nLine, 240, nLine);
    EXPECT_EQ(inkAmount(pImage), inkAmount(pFirst) + inkAmount(pSecond));
    EXPECT_EQ(inkAmount(pSecond), inkAmount(drawn(pFont, "three", 0, 0)));
}

// ---- Measuring ----

TEST_F(TrueTypeTest, WidthIsThatOfTheWidestLine) {
    SmartPtr<SDLTrueTypeFont> pFont = font({"fonts/sans.ttf", "18"});
    int nAb = pFont->getTextWidth("ab"), nAbcd = pFont->getTextWidth("abcd");
    EXPECT_GT(nAb, 0);
    EXPECT_GT(nAbcd, nAb);
    EXPECT_EQ(pFont->getTextWidth("ab\nabcd"), nAbcd);
    EXPECT_EQ(pFont->getTextWidth("abcd\nab\n"), nAbcd);
    EXPECT_EQ(pFont->getTextWidth(""), 0);
    EXPECT_EQ(pFont->getTextWidth(nullptr), 0);
    EXPECT_EQ(pFont->getTextWidth("\n\n"), 0);
    // Every character of the monospaced face has the same advance.
    SmartPtr<SDLTrueTypeFont> pMono = font({"fonts/mono.ttf", "18"});
    EXPECT_EQ(pMono->getTextWidth("iiiiii"), 6 * pMono->getTextWidth("W"));
    // Larger sizes measure larger.
    SmartPtr<SDLTrueTypeFont> pLarge = font({"fonts/sans.ttf", "36"});
    EXPECT_GT(pLarge->getTextWidth("abcd"), nAbcd * 3 / 2);
    EXPECT_GT(pLarge->getLineHeight(), pFont->getLineHeight() * 3 / 2);
    EXPECT_EQ(pLarge->getPointSize(), 36);
    EXPECT_TRUE(pFont->hasGlyph('\x01'));
}

// ---- Factory and cache ----

TEST_F(TrueTypeTest, ArgumentsDifferingOnlyInCaseShareOneCacheEntry) {
    int nHits = SDLTTFFactory::getCacheHits(), nMisses = SDLTTFFactory::getCacheMisses();
    SmartPtr<SDLTrueTypeFont> pFirst = font({"Fonts/Sans.ttf", "18", "Bold"});
    SmartPtr<SDLTrueTypeFont> pSecond = font({"fonts/sans.TTF", "18", "bold"});
    EXPECT_EQ(SDLTTFFactory::getCacheMisses() - nMisses, 1);
    EXPECT_EQ(SDLTTFFactory::getCacheHits() - nHits, 1);
    EXPECT_EQ(toVector(m_pFactory->getCacheKeys()), std::vector<std::string>({"fonts/sans.ttf::18::bold"}));
    // Two clones of the one opened font, each with its own style.
    ASSERT_TRUE(notNULL(pFirst));
    EXPECT_NE(pFirst.get(), pSecond.get());
    EXPECT_EQ(pFirst->getFontData().get(), pSecond->getFontData().get());
    EXPECT_EQ(SDLTTFData::getUseCount(), 1);
    pFirst->setColor(Color(1, 2, 3));
    EXPECT_EQ(pSecond->getColor(), Color(255, 255, 255));
    // Both know the factory and the arguments the font was first made from.
    EXPECT_EQ(pSecond->getFactory().get(), m_pFactory.get());
    EXPECT_EQ(toVector(pSecond->getFactoryArgs()),
              std::vector<std::string>({"Fonts/Sans.ttf", "18", "Bold"}));
    EXPECT_EQ(pSecond->getPointSize(), 18);

    // The size is compared as text.
    SmartPtr<SDLTrueTypeFont> pPlain = font({"fonts/sans.ttf", "18"});
    SmartPtr<SDLTrueTypeFont> pPadded = font({"fonts/sans.ttf", "018"});
    EXPECT_EQ(SDLTTFFactory::getCacheMisses() - nMisses, 3);
    EXPECT_NE(pPlain->getFontData().get(), pPadded->getFontData().get());
    EXPECT_EQ(pPadded->getPointSize(), 18);
    EXPECT_EQ(pPadded->getTextWidth("size"), pPlain->getTextWidth("size"));
    EXPECT_EQ(
        toVector(m_pFactory->getCacheKeys()),
        std::vector<std::string>({"fonts/sans.ttf::18::bold", "fonts/sans.ttf::18", "fonts/sans.ttf::018"}));
}

TEST_F(TrueTypeTest, KeysAreTheResourcePathsSoFolderNamesInAnyCaseMeetInOneEntry) {
    h.app().addResourceFolder(kDejaVuFolder, false);
    SmartPtr<SDLTrueTypeFont> pA = font({"DejaVuSans-Bold.ttf", "12"});
    SmartPtr<SDLTrueTypeFont> pB = font({"fonts\\DEJAVUSANS-BOLD.TTF", "12"});
    EXPECT_EQ(pA->getFontData().get(), pB->getFontData().get());
    EXPECT_EQ(toVector(m_pFactory->getCacheKeys()),
              std::vector<std::string>({std::string(kDejaVuFolder) + "/dejavusans-bold.ttf::12"}));
    pA->setShadow(false);
    EXPECT_GT(inkAmount(drawn(pA, "Folder", 0, 0)), 0);
}

TEST_F(TrueTypeTest, TheSixteenthFontEvictsTheLeastRecentlyUsedOne) {
    auto request = [&](int nSize) { return font({"fonts/sans.ttf", std::to_string(nSize).c_str()}); };
    auto keysOf = [](std::initializer_list<int> sizes) {
        std::vector<std::string> v;
        for (int n : sizes) {
            v.push_back("fonts/sans.ttf::" + std::to_string(n));
        }
        return v;
    };
    SmartPtr<SDLTrueTypeFont> pTwelve;
    for (int nSize = 10; nSize < 10 + kFontCacheSize; ++nSize) {
        SmartPtr<SDLTrueTypeFont> pFont = request(nSize);
        if (nSize == 12) {
            pTwelve = pFont;
        }
    }
    EXPECT_EQ(toVector(m_pFactory->getCacheKeys()),
              keysOf({10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}));
    EXPECT_EQ(SDLTTFData::getUseCount(), kFontCacheSize);

    // Hits make 10 and 11 the most recent; the next new font then evicts 12.
    int nHits = SDLTTFFactory::getCacheHits(), nMisses = SDLTTFFactory::getCacheMisses();
    request(10);
    request(11);
    SmartPtr<SDLTrueTypeFont> pForty = request(40);
    EXPECT_EQ(SDLTTFFactory::getCacheHits() - nHits, 2);
    EXPECT_EQ(SDLTTFFactory::getCacheMisses() - nMisses, 1);
    EXPECT_EQ(toVector(m_pFactory->getCacheKeys()),
              keysOf({13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 10, 11, 40}));
    // The evicted font's data lives on in the clone handed out earlier, which still draws as a
    // newly opened font of that size does (whose request is a miss and evicts 13).
    EXPECT_EQ(SDLTTFData::getUseCount(), kFontCacheSize + 1);
    SmartPtr<SDLTrueTypeFont> pReopened = request(12);
    EXPECT_EQ(SDLTTFFactory::getCacheMisses() - nMisses, 2);
    EXPECT_EQ(m_pFactory->getCacheKeys().get(0), String("fonts/sans.ttf::14"));
    EXPECT_NE(pReopened->getFontData().get(), pTwelve->getFontData().get());
    pTwelve->setShadow(false);
    pReopened->setShadow(false);
    long nInk = inkAmount(drawn(pTwelve, "Evicted", 0, 0));
    EXPECT_GT(nInk, 0);
    EXPECT_EQ(nInk, inkAmount(drawn(pReopened, "Evicted", 0, 0)));
    pTwelve = nullptr;
    pReopened = nullptr;
    EXPECT_EQ(SDLTTFData::getUseCount(), kFontCacheSize);

    // Destroying the factory releases its cache; SDL_ttf stays up for the last clone and stops
    // with it. (A clone holds its factory, so this one lets go of it first.)
    pForty->setFactoryInfo(nullptr, pForty->getFactoryArgs());
    m_pFactory = nullptr;
    EXPECT_EQ(SDLTTFData::getUseCount(), 1);
    EXPECT_TRUE(TTF_WasInit());
    pForty->setShadow(false);
    EXPECT_GT(inkAmount(drawn(pForty, "Last", 0, 0)), 0);
    pForty = nullptr;
    EXPECT_EQ(SDLTTFData::getUseCount(), 0);
    EXPECT_FALSE(TTF_WasInit());
}

TEST_F(TrueTypeTest, FailedRequestsCountAsMissesAndLeaveNothingOpen) {
    int nMisses = SDLTTFFactory::getCacheMisses();
    EXPECT_EQ(thrownMessage<ORV::ResourceException>([&] {
                  font({"fonts/none.ttf", "12"});
              }),
              "GameApp::getResource() : Resource 'fonts/none.ttf' not found");
    std::string sMessage = thrownMessage<ORV::ResourceException>([&] { font({"fonts/notafont.ttf", "12"}); });
    EXPECT_EQ(sMessage.rfind("SDLTrueTypeFont::open : Can't open font fonts/notafont.ttf [", 0), 0u)
        << sMessage;
    EXPECT_EQ(thrownMessage<ORV::FatalErrorException>([&] { font({"fonts/sans.ttf"}); }),
              "List index out of range : 1 (have 1)");
    EXPECT_EQ(SDLTTFFactory::getCacheMisses() - nMisses, 3);
    EXPECT_TRUE(m_pFactory->getCacheKeys().isEmpty());
    EXPECT_EQ(SDLTTFData::getUseCount(), 0);
    EXPECT_FALSE(TTF_WasInit());
}

TEST_F(TrueTypeTest, TheSizeIsTheFactorysIntegerParameter) {
    List<String> lArgs = fontArgs({"fonts/sans.ttf", "18", "bold"});
    EXPECT_EQ(m_pFactory->getIntParam(lArgs, 0), 18);
    EXPECT_EQ(m_pFactory->getIntParam(lArgs, 1), -1);
    EXPECT_TRUE(m_pFactory->setIntParam(lArgs, 0, 24));
    EXPECT_FALSE(m_pFactory->setIntParam(lArgs, 1, 99));
    EXPECT_EQ(toVector(lArgs), std::vector<std::string>({"fonts/sans.ttf", "24", "bold"}));
    EXPECT_FALSE(m_pFactory->setStringParam(lArgs, 0, "x"));
    EXPECT_EQ(m_pFactory->getStringParam(lArgs, 0), String(""));
    // A variant of a font by its own factory and arguments: the same face, larger.
    SmartPtr<SDLTrueTypeFont> pFont = font({"fonts/sans.ttf", "18"});
    List<String> lVariant = pFont->getFactoryArgs();
    pFont->getFactory()->setIntParam(lVariant, 0, 36);
    SmartPtr<Font> pLarger = pFont->getFactory()->createFont(lVariant);
    EXPECT_GT(pLarger->getLineHeight(), pFont->getLineHeight() * 3 / 2);
}

TEST_F(TrueTypeTest, ThemeMakesTrueTypeFontsByClassName) {
    registerTrueTypeFontFactory();
    {
        SmartPtr<Font> pFont = Theme::createFont("truetype", fontArgs({"fonts/sans.ttf", "14", "italic"}));
        SmartPtr<SDLTrueTypeFont> pTrueType = ORV::dynamicCast<SDLTrueTypeFont>(pFont);
        ASSERT_TRUE(notNULL(pTrueType));
        EXPECT_EQ(pTrueType->getPointSize(), 14);
        EXPECT_EQ(TTF_GetFontStyle(pTrueType->getFontData()->getFont()), TTF_STYLE_ITALIC);
        EXPECT_NE(dynamic_cast<SDLTTFFactory*>(pFont->getFactory().get()), nullptr);
    }
    // A new registration replaces the factory, whose cached font (and SDL_ttf) go with it.
    registerTrueTypeFontFactory();
    EXPECT_EQ(SDLTTFData::getUseCount(), 0);
}

} // namespace
