// Theme: frame sizes, frame images and button images composed from the test theme's parts on the
// in-memory image factory. Every frame image is checked pixel by pixel against a painter's model
// whose piece positions are worked out by hand from the frame rules; button images against the
// rules for caps, tile rounding, caption placement and the disabled caption.
#include "fenlow/ui/theme.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"
#include "support/app_harness.h"
#include "support/glyph_sheet.h"
#include "support/ui_theme_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ORV::SmartPtr;
using ORV::String;
using qoxtest::addBackTiles;
using qoxtest::framePartTag;
using qoxtest::partAt;
using qoxtest::PartPiece;
using qoxtest::PartPixel;
using qoxtest::piece;

namespace {

using FS = FrameStyle;

// Back tiles of 8 x 8 from (0, 0) over nW x nH.
std::vector<PartPiece> backTiles(int nW, int nH) {
    std::vector<PartPiece> tiles;
    addBackTiles(tiles, 0, 0, nW, nH);
    return tiles;
}

// Every pixel of the image is the pixel of the last painted piece that covers it.
void expectPainted(const SmartPtr<Image>& pImage, const std::vector<PartPiece>& paints) {
    int nBad = 0;
    for (int y = 0; y < pImage->getHeight(); ++y) {
        for (int x = 0; x < pImage->getWidth(); ++x) {
            PartPixel want = qoxtest::modelPixel(paints, x, y);
            PartPixel got = partAt(pImage->getPixel(x, y));
            if (!(got == want) && ++nBad <= 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << qoxtest::describe(got) << ", want "
                              << qoxtest::describe(want);
            }
        }
    }
    EXPECT_EQ(nBad, 0);
}

class ThemeImagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        qoxtest::mountSystemFont(m_harness);
        qoxtest::installThemeFixture(m_harness.app());
        m_pTheme = m_harness.app().getTheme();
    }

    qoxtest::AppHarness m_harness;
    SmartPtr<Theme> m_pTheme;
};

TEST_F(ThemeImagesTest, AStretchedFrameRepeatsItsMiddlesBetweenTheCorners) {
    // 37 wide: (37 - 10) / 10 + 1 = 3 middles at 5, 15 and 25; the right corner, drawn last at
    // 32, covers the end of the third. 20 high: 2 middles at 5 and 15 on the sides.
    SmartPtr<Image> pFrame = m_pTheme->getFrameImage(37, 20, "plain");
    ASSERT_EQ(pFrame->getWidth(), 37);
    ASSERT_EQ(pFrame->getHeight(), 20);
    std::vector<PartPiece> paints = backTiles(37, 20);
    for (int x : {5, 15, 25}) {
        paints.push_back(piece(FS::kTop, x, 0, 10, 3));
        paints.push_back(piece(FS::kBottom, x, 15, 10, 4));
    }
    for (int y : {5, 15}) {
        paints.push_back(piece(FS::kLeft, 0, y, 3, 10));
        paints.push_back(piece(FS::kRight, 32, y, 4, 10));
    }
    paints.push_back(piece(FS::kUpperLeft, 0, 0, 5, 5));
    paints.push_back(piece(FS::kUpperRight, 32, 0, 5, 5));
    paints.push_back(piece(FS::kLowerLeft, 0, 15, 5, 5));
    paints.push_back(piece(FS::kLowerRight, 32, 15, 5, 5));
    expectPainted(pFrame, paints);
}

TEST_F(ThemeImagesTest, AFixedFrameGrowsByWholePieces) {
    // Corners 8 + 8, a 20-pixel middle once, then pairs of 6-pixel side pieces.
    const struct {
        int nWanted;
        int nBuilt;
    } kSizes[] = {{10, 16}, {16, 16}, {17, 36}, {36, 36}, {37, 48}, {48, 48}, {49, 60}, {50, 60}};
    for (const auto& size : kSizes) {
        int nW = size.nWanted;
        int nH = size.nWanted;
        m_pTheme->adjustFrameSize(nW, nH, "fixed");
        EXPECT_EQ(nW, size.nBuilt) << size.nWanted;
        EXPECT_EQ(nH, size.nBuilt) << size.nWanted;
    }
    // 50 builds 60: corner, two first sides, the middle, two second sides, corner.
    SmartPtr<Image> pFrame = m_pTheme->getFrameImage(50, 50, "fixed");
    ASSERT_EQ(pFrame->getWidth(), 60);
    std::vector<PartPiece> paints = backTiles(60, 60);
    const int kAlong[] = {8, 14, 20, 40, 46};
    const int kParts[] = {FS::kTopLeft, FS::kTopLeft, FS::kTop, FS::kTopLeft, FS::kTopLeft};
    const int kVParts[] = {FS::kLeftTop, FS::kLeftTop, FS::kLeft, FS::kLeftTop, FS::kLeftTop};
    for (int i = 0; i < 5; ++i) {
        int nLong = kParts[i] == FS::kTop ? 20 : 6;
        paints.push_back(piece(kParts[i], kAlong[i], 0, nLong, 8));
        paints.push_back(piece(kParts[i], kAlong[i], 52, nLong, 8));
        paints.push_back(piece(kVParts[i], 0, kAlong[i], 8, nLong));
        paints.push_back(piece(kVParts[i], 52, kAlong[i], 8, nLong));
    }
    for (int nX : {0, 52}) {
        for (int nY : {0, 52}) {
            paints.push_back(piece(FS::kUpperLeft, nX, nY, 8, 8));
        }
    }
    expectPainted(pFrame, paints);
}

TEST_F(ThemeImagesTest, EdgesThatDisagreeFailTheAssertion) {
    // Without bottom side pieces the bottom edge builds 16, 36, 56 while the top builds 60.
    FrameStyle* pStyle = m_pTheme->getFrameStyle("fixed");
    for (int nPart : {FS::kBottomLeft, FS::kBottomRight}) {
        pStyle->lFramePart[nPart] = nullptr;
        pStyle->bFrameFixed[nPart] = false;
    }
    int nW = 50;
    int nH = 50;
    EXPECT_EQ(
        qoxtest::thrownMessage<ORV::AssertFailException>([&] { m_pTheme->adjustFrameSize(nW, nH, "fixed"); }),
        "Assertion failed : nTopW == nBotW");
    // One side piece without its twin.
    pStyle->lFramePart[FS::kBottomLeft] = pStyle->lFramePart[FS::kTopLeft];
    EXPECT_EQ(
        qoxtest::thrownMessage<ORV::AssertFailException>([&] { m_pTheme->getFrameImage(50, 50, "fixed"); }),
        "Assertion failed : isNULL(pStyle->lFramePart[nLSide]) == isNULL(pStyle->lFramePart[nRSide])");
}

TEST_F(ThemeImagesTest, StylesThatCannotBeBuiltAreRefusedByName) {
    std::string sMessage = qoxtest::thrownMessage<ORV::FatalErrorException>(
        [&] { m_pTheme->getFrameImage(40, 40, "nomiddle"); });
    EXPECT_NE(sMessage.find("Frame style 'nomiddle' cannot be built"), std::string::npos) << sMessage;
    // A fixed edge with neither side pieces nor a middle would never reach its length.
    FrameStyle* pStyle = m_pTheme->getFrameStyle("fixed");
    for (int nPart : {FS::kTop, FS::kTopLeft, FS::kTopRight}) {
        pStyle->lFramePart[nPart] = nullptr;
    }
    sMessage =
        qoxtest::thrownMessage<ORV::FatalErrorException>([&] { m_pTheme->getFrameImage(40, 40, "fixed"); });
    EXPECT_NE(sMessage.find("'fixed'"), std::string::npos) << sMessage;
    EXPECT_EQ(
        qoxtest::thrownMessage<ORV::AssertFailException>([&] { m_pTheme->getFrameImage(40, 40, "Nope"); }),
        "Assertion failed : m_hFrmStyle.hasKey(sKey)");
}

TEST_F(ThemeImagesTest, FrameImagesAreCachedBySizeUnlessCachingIsOff) {
    SmartPtr<Image> pFirst = m_pTheme->getFrameImage(37, 20, "plain");
    EXPECT_EQ(m_pTheme->getFrameImage(37, 20, "plain").get(), pFirst.get());
    EXPECT_TRUE(m_harness.app().isImageCached("Frm::plain::37x20"));
    EXPECT_NE(m_pTheme->getFrameImage(38, 20, "plain").get(), pFirst.get());
    m_pTheme->setCacheImages(false);
    SmartPtr<Image> pFresh = m_pTheme->getFrameImage(37, 20, "plain");
    EXPECT_NE(pFresh.get(), pFirst.get());
    EXPECT_NE(m_pTheme->getFrameImage(37, 20, "plain").get(), pFresh.get());
}

TEST_F(ThemeImagesTest, CornerDecorationsThatFitOrIgnoreTheirSizeAreDrawn) {
    SmartPtr<Image> pFrame = m_pTheme->getFrameImage(37, 20, "deco");
    // "ul": the 4 x 4 fits; "ur": the 300 x 300 does not and is skipped; "lr": the 6 x 2 at the
    // corner; "top" decorations are not drawn into frame images.
    const Color kYellow(250, 250, 0, 255);
    const Color kMagenta(250, 0, 250, 255);
    EXPECT_EQ(pFrame->getPixel(3, 3), kYellow);
    EXPECT_EQ(partAt(pFrame->getPixel(4, 4)), (PartPixel{framePartTag(FS::kUpperLeft), 4, 4}));
    EXPECT_EQ(partAt(pFrame->getPixel(36, 0)), (PartPixel{framePartTag(FS::kUpperRight), 4, 0}));
    EXPECT_EQ(pFrame->getPixel(31, 18), kMagenta);
    EXPECT_EQ(pFrame->getPixel(36, 19), kMagenta);
    EXPECT_EQ(partAt(pFrame->getPixel(30, 18)), (PartPixel{framePartTag(FS::kBottom), 5, 3}));
    EXPECT_EQ(partAt(pFrame->getPixel(18, 0)), (PartPixel{framePartTag(FS::kTop), 3, 0}));
}

// ---- Button images ----

TEST_F(ThemeImagesTest, AStyleThatDoesNotResizeIgnoresTheWidth) {
    SmartPtr<Image> pAt80 = m_pTheme->getButtonImage("OK", 0, 80, "");
    EXPECT_EQ(m_pTheme->getButtonImage("OK", 0, 120, "").get(), pAt80.get());
    EXPECT_TRUE(m_harness.app().isImageCached("fixture.theme::Btn::::OK_-1_0"));
    EXPECT_EQ(pAt80->getWidth(), 40);
    EXPECT_EQ(pAt80->getHeight(), 20);
    // Each state has its own background.
    for (int nState = 0; nState < 4; ++nState) {
        EXPECT_EQ(m_pTheme->getButtonImage("OK", nState, -1, "")->getPixel(0, 0).r,
                  qoxtest::buttonStateTag(nState));
    }
    EXPECT_EQ(qoxtest::thrownMessage<ORV::FatalErrorException>(
                  [&] { m_pTheme->getButtonImage("OK", 0, -1, "nope"); }),
              "Unknown button style 'nope'");
}

TEST_F(ThemeImagesTest, ResizingStylesRepeatTheMiddleBetweenTheCapsAndRoundToWholeTiles) {
    // Caps 10 + 10, a 20-pixel middle, a 55-pixel caption: 100 wanted gives n = 4, and
    // (4 - 1) x 20 = 60 still holds the caption, so 3 tiles: 80. The natural width (55 + 2 x 20
    // = 95) rounds the same way.
    for (int nWidth : {100, -1}) {
        SmartPtr<Image> pButton = m_pTheme->getButtonImage("cap55", 0, nWidth, "wide");
        ASSERT_EQ(pButton->getWidth(), 80) << nWidth;
        for (int x = 0; x < 80; ++x) {
            Color want = x < 10    ? Color(100, 0, 0, 255)
                         : x >= 70 ? Color(0, 0, 100, 255)
                                   : Color(0, 100 + 10 + (x - 10) % 20, 0, 255);
            ASSERT_EQ(pButton->getPixel(x, 0), want) << x;
        }
        // The caption is centred: (80 - 55) / 2 = 12 (its insertion point is at 27, 5).
        EXPECT_EQ(pButton->getPixel(13, 5), Color(1, 2, 3, 255));
        EXPECT_NE(pButton->getPixel(12, 5), Color(1, 2, 3, 255));
        EXPECT_EQ(pButton->getPixel(67, 14), Color(1, 2, 3, 255));
        EXPECT_NE(pButton->getPixel(68, 14), Color(1, 2, 3, 255));
    }
    EXPECT_TRUE(m_harness.app().isImageCached("fixture.theme::Btn::wide::cap55_100_0"));
}

TEST_F(ThemeImagesTest, ThePushedCaptionSitsThreePixelsRightAndDown) {
    SmartPtr<Image> pNormal = m_pTheme->getButtonImage("cap55", 0, -1, "");
    SmartPtr<Image> pPushed = m_pTheme->getButtonImage("cap55", 1, -1, "");
    // 55 wide on a 40-pixel background: the image widens to the caption.
    ASSERT_EQ(pNormal->getWidth(), 55);
    EXPECT_EQ(pNormal->getPixel(0, 5), Color(1, 2, 3, 255));
    EXPECT_NE(pNormal->getPixel(0, 4), Color(1, 2, 3, 255));
    EXPECT_EQ(pPushed->getPixel(3, 8), Color(1, 2, 3, 255));
    EXPECT_NE(pPushed->getPixel(2, 8), Color(1, 2, 3, 255));
    m_pTheme->setButtonTextOffset(-2, 1, 4, "");
    EXPECT_EQ(m_pTheme->getButtonStyle("")->nTextOffsetX[3], -2);
    EXPECT_EQ(m_pTheme->getButtonStyle("")->nTextOffsetY[0], 1);
}

TEST_F(ThemeImagesTest, TheDisabledCaptionIsHalfTransparent) {
    SmartPtr<Image> pDisabled = m_pTheme->getButtonImage("cap55", 3, -1, "");
    Color got = pDisabled->getPixel(20, 10);
    // (1, 2, 3) at alpha 128 over the disabled background (230, 40, 40).
    EXPECT_NEAR(got.r, (1 * 128 + 230 * 127) / 255, 2);
    EXPECT_NEAR(got.g, (2 * 128 + 40 * 127) / 255, 2);
    // The cached caption itself stays opaque for the other states.
    EXPECT_EQ(m_pTheme->getButtonImage("cap55", 0, -1, "")->getPixel(20, 10), Color(1, 2, 3, 255));
}

TEST_F(ThemeImagesTest, ACaptionThatNamesNoImageIsDrawnAsItsKey) {
    // (The test font has glyphs for "A" only.)
    SmartPtr<Image> pButton = m_pTheme->getButtonImage("AA", 0, -1, "");
    ASSERT_TRUE(m_harness.app().isImageCached("Txt::fixture.theme::Btn::::AA_-1_0"));
    SmartPtr<Image> pCaption = m_harness.app().getImage("Txt::fixture.theme::Btn::::AA_-1_0");
    SmartPtr<Font> pFont = m_pTheme->getFont("Theme::Button");
    SmartPtr<Image> pExpected =
        m_harness.app().createImage(pFont->getTextWidth("AA"), 2 * pFont->getLineHeight(), 1);
    Rect rect(0, 0, pExpected->getWidth(), pExpected->getHeight());
    pFont->drawTextInRect(pExpected, rect, "AA");
    ASSERT_EQ(pCaption->getWidth(), pExpected->getWidth());
    ASSERT_EQ(pCaption->getHeight(), pExpected->getHeight());
    int nInk = 0;
    for (int y = 0; y < pExpected->getHeight(); ++y) {
        for (int x = 0; x < pExpected->getWidth(); ++x) {
            ASSERT_EQ(pCaption->getPixel(x, y), pExpected->getPixel(x, y)) << x << "," << y;
            nInk += pExpected->getPixel(x, y).a != 0 ? 1 : 0;
        }
    }
    EXPECT_GT(nInk, 0);
    EXPECT_EQ(pCaption->getInsPointX(), pCaption->getWidth() / 2);

    // A colour set for the state colours the caption.
    m_pTheme->setButtonTextColor(Color(9, 200, 9, 255), 2, "");
    m_pTheme->getButtonImage("AA", 2, -1, "");
    SmartPtr<Image> pColoured = m_harness.app().getImage("Txt::fixture.theme::Btn::::AA_-1_2");
    bool bGreen = false;
    for (int y = 0; y < pColoured->getHeight(); ++y) {
        for (int x = 0; x < pColoured->getWidth(); ++x) {
            Color c = pColoured->getPixel(x, y);
            bGreen = bGreen || (c.a != 0 && c.g == 200 && c.r == 9);
        }
    }
    EXPECT_TRUE(bGreen);
}

TEST_F(ThemeImagesTest, ACaptionThatIsAnImageNameShowsThatImage) {
    // "p_ul" names an image of the cache: the caption is that picture.
    SmartPtr<Image> pButton = m_pTheme->getButtonImage("p_ul", 0, -1, "");
    // 5 x 5 centred on 40 x 20 at (20, 10): top-left (18, 8).
    EXPECT_EQ(partAt(pButton->getPixel(18, 8)), (PartPixel{framePartTag(FS::kUpperLeft), 0, 0}));
    EXPECT_EQ(partAt(pButton->getPixel(22, 12)), (PartPixel{framePartTag(FS::kUpperLeft), 4, 4}));
}

TEST_F(ThemeImagesTest, ACaptionKeyIsLookedUpInTheStringTable) {
    m_harness.mount({{"captions.txt", "Ok_Key A\nPicture_Key Shown As A Picture\n"}});
    m_harness.app().loadStringTable("captions.txt");
    // The key's text is drawn, not the key: the same pixels as the literal caption "A".
    SmartPtr<Image> pByKey = m_pTheme->getButtonImage("ok_key", 0, -1, "");
    SmartPtr<Image> pLiteral = m_pTheme->getButtonImage("A", 0, -1, "");
    ASSERT_EQ(pByKey->getWidth(), pLiteral->getWidth());
    ASSERT_EQ(pByKey->getHeight(), pLiteral->getHeight());
    int nDiffer = 0;
    for (int y = 0; y < pByKey->getHeight(); ++y) {
        for (int x = 0; x < pByKey->getWidth(); ++x) {
            nDiffer += pByKey->getPixel(x, y) == pLiteral->getPixel(x, y) ? 0 : 1;
        }
    }
    EXPECT_EQ(nDiffer, 0);
    // The stand-in image is found by the key's text under the theme's prefix.
    String sStandIn = m_pTheme->getTextPrefix() + "Shown As A Picture";
    m_harness.app().addImage(sStandIn.c_str(), m_harness.app().getImage("p_ul"));
    SmartPtr<Image> pPicture = m_pTheme->getButtonImage("PICTURE_KEY", 0, -1, "");
    EXPECT_EQ(partAt(pPicture->getPixel(18, 8)), (PartPixel{framePartTag(FS::kUpperLeft), 0, 0}));
}

} // namespace
