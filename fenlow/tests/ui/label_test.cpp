// Label: sizes from the text, padding, lines and fixed widths (with a font of known metrics),
// the mask, backgrounds and frames, re-rendering only on real changes, and fonts that are
// changed on a copy only.
#include "fenlow/ui/label.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/ui/theme.h"
#include "support/app_harness.h"
#include "support/glyph_sheet.h"
#include "support/ui_theme_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using ORV::SmartPtr;
using ORV::String;

namespace {

// Every character 6 pixels wide (counting bytes), lines 18 high; draws a 1-pixel mark at the
// start of every string it is asked to draw.
class GridFont : public Font {
public:
    SmartPtr<Font> clone() override {
        SmartPtr<GridFont> pCopy = new GridFont();
        pCopy->copyStyle(*this);
        return pCopy;
    }
    void drawString(SmartPtr<Image> pTarget, int nX, int nY, const char* pText) override {
        pTarget->setPixel(nX, nY, getColor());
    }
    bool hasGlyph(char) override { return true; }
    int getTextWidth(const char* pText) override { return 6 * static_cast<int>(std::strlen(pText)); }
    int getLineHeight() override { return 18; }
};

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        qoxtest::mountSystemFont(m_harness);
        qoxtest::installThemeFixture(m_harness.app());
    }
    SmartPtr<Label> label(const char* pText) {
        SmartPtr<Label> pLabel = new Label(pText);
        pLabel->setFont(new GridFont());
        return pLabel;
    }

    qoxtest::AppHarness m_harness;
};

TEST_F(LabelTest, StartsAsADisabledUnfocusableControlWithTheThemesFont) {
    SmartPtr<Label> pLabel = new Label(nullptr, 3, 4, 5);
    EXPECT_EQ(pLabel->getText(), "");
    EXPECT_FALSE(pLabel->isEnabled());
    EXPECT_FALSE(pLabel->isFocusable());
    EXPECT_EQ(pLabel->getHitTestMode(), Sprite::kHitPixels);
    EXPECT_EQ(pLabel->getX(), 3);
    EXPECT_TRUE(ORV::notNULL(pLabel->getImage()));
    EXPECT_EQ(pLabel->getLines(), 1);
    SmartPtr<Label> pAt = new Label("x", Point(7.9f, 8.2f), 1);
    EXPECT_EQ(pAt->getX(), 7);
    EXPECT_EQ(pAt->getY(), 8);
    SmartPtr<Label> pEnabled = new Label("x", 0, 0, 0, 40, true);
    EXPECT_TRUE(pEnabled->isEnabled());
    EXPECT_EQ(pEnabled->getTextWidth(), 40);
}

TEST_F(LabelTest, SizeIsTheTextAreaAndTheAutomaticPadding) {
    // Padding 18 / 6 = 3 around a 3 x 6 wide, one 18-pixel line high text.
    SmartPtr<Label> pLabel = label("abc");
    EXPECT_EQ(pLabel->getPadding(), 3);
    EXPECT_EQ(pLabel->getImage()->getWidth(), 24);
    EXPECT_EQ(pLabel->getImage()->getHeight(), 24);
    // The text is drawn inside the padding.
    EXPECT_EQ(pLabel->getImage()->getPixel(3, 3).a, 255);
    EXPECT_EQ(pLabel->getImage()->getPixel(2, 2).a, 0);
    pLabel->setPadding(0);
    EXPECT_EQ(pLabel->getImage()->getWidth(), 18);
    EXPECT_EQ(pLabel->getImage()->getHeight(), 18);
}

TEST_F(LabelTest, AFixedWidthWrapsAndFitLinesShowsEveryLine) {
    SmartPtr<Label> pLabel = label("aaa bbb ccc");
    pLabel->setWidth(24, false);
    // Wrapped into three lines, but one line (plus padding) is all the label shows.
    EXPECT_EQ(pLabel->getImage()->getWidth(), 30);
    EXPECT_EQ(pLabel->getImage()->getHeight(), 30);
    pLabel->fitLines();
    EXPECT_EQ(pLabel->getLines(), 3);
    EXPECT_EQ(pLabel->getImage()->getHeight(), 3 * 18 + 6);
    pLabel->setWidth(0, true);
    EXPECT_EQ(pLabel->getLines(), 1);
    EXPECT_EQ(pLabel->getImage()->getWidth(), 66 + 6);
}

TEST_F(LabelTest, TheMaskStandsForEveryCharacter) {
    SmartPtr<Label> pLabel = label("ab\xc3\xa9"); // three characters, four bytes
    EXPECT_EQ(pLabel->getImage()->getWidth(), 24 + 6);
    pLabel->setMaskChar("*");
    EXPECT_EQ(pLabel->getImage()->getWidth(), 24 + 6); // waits for the next rendering
    pLabel->setPadding(3);
    EXPECT_EQ(pLabel->getDisplayText(), "***");
    EXPECT_EQ(pLabel->getImage()->getWidth(), 18 + 6);
    EXPECT_EQ(pLabel->getText(), "ab\xc3\xa9");
}

TEST_F(LabelTest, TheSameTextDoesNotRenderAgain) {
    SmartPtr<Label> pLabel = label("abc");
    SmartPtr<Image> pFirst = pLabel->getImage();
    pLabel->setText("abc");
    EXPECT_EQ(pLabel->getImage().get(), pFirst.get());
    pLabel->setText("abcd");
    EXPECT_NE(pLabel->getImage().get(), pFirst.get());
    EXPECT_EQ(pLabel->getImage()->getWidth(), 30);
}

TEST_F(LabelTest, ABackgroundLimitsTheLabelAndSetsThePadding) {
    SmartPtr<Label> pLabel = label("a long text here");
    SmartPtr<Image> pSmall = m_harness.app().createImage(10, 10, 0);
    pSmall->fill(Color(5, 6, 7, 255));
    pLabel->setBackgroundImage(pSmall);
    // Lower than a line: no padding; the label is the background's size.
    EXPECT_EQ(pLabel->getPadding(), 0);
    EXPECT_EQ(pLabel->getImage()->getWidth(), 10);
    EXPECT_EQ(pLabel->getImage()->getHeight(), 10);
    EXPECT_EQ(pLabel->getImage()->getPixel(5, 5), Color(5, 6, 7, 255));
    // The background itself is not drawn on.
    EXPECT_EQ(pSmall->getPixel(0, 0), Color(5, 6, 7, 255));
    pLabel->setBackgroundImage(m_harness.app().createImage(100, 40, 0));
    EXPECT_EQ(pLabel->getPadding(), 11);
}

TEST_F(LabelTest, AFrameBackgroundComesFromTheTheme) {
    SmartPtr<Label> pLabel = label("abc");
    pLabel->setFrame(37, 20, "plain", 2, 3);
    SmartPtr<Image> pImage = pLabel->getImage();
    ASSERT_EQ(pImage->getWidth(), 37);
    EXPECT_EQ(pImage->getInsPointX(), 2);
    EXPECT_EQ(pImage->getInsPointY(), 3);
    EXPECT_EQ(qoxtest::partAt(pImage->getPixel(36, 19)).nTag, qoxtest::framePartTag(FrameStyle::kLowerRight));
}

TEST_F(LabelTest, ColourAlignmentAndShadowChangeACopyOfTheFont) {
    SmartPtr<Label> pRed = new Label("a");
    SmartPtr<Label> pOther = new Label("b");
    SmartPtr<Font> pShared = pRed->getFont();
    Color before = pOther->getFont()->getColor();
    pRed->setTextColor(Color(255, 0, 0, 255));
    pRed->setTextAlign(4);
    pRed->setShadowColor(Color(0, 0, 9, 255));
    EXPECT_NE(pRed->getFont().get(), pShared.get());
    EXPECT_EQ(pRed->getFont()->getColor(), Color(255, 0, 0, 255));
    EXPECT_EQ(pRed->getFont()->getAlignment(), 4);
    EXPECT_TRUE(pRed->getFont()->hasShadow());
    EXPECT_EQ(pShared->getColor(), before);
    EXPECT_EQ(pOther->getFont()->getColor(), before);
    EXPECT_EQ(m_harness.app().getTheme()->getFont("Theme::Default")->getColor(), before);
    pRed->setFontName("Theme::Button");
    EXPECT_EQ(pRed->getFont()->getColor(), before);
}

} // namespace
