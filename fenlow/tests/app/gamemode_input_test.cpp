// GameMode's side of the input: its control layers and hit tests, the hovered and focused
// controls, the tooltips (their rest delay, placement and the images the theme composes for
// them), the background shade, the font that fits a box, the flags that ask for a redraw and the
// default end of a mode. The application runs on a scripted platform whose images are SDL
// surfaces, started with the engine's start-up so that a theme exists.
#include "fenlow/app/gamemode.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/bitmapfont.h"
#include "fenlow/sdl/sdl_truetype.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"
#include "orv2/resource.h"
#include "support/app_harness.h"
#include "support/recording_control.h"
#include "support/recording_mode.h"
#include "support/virtual_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;
using qoxtest::Journal;
using qoxtest::RecordingControl;
using qoxtest::RecordingMode;
using qoxtest::TempUser;
using qoxtest::VirtualPlatform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const char* const kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

class GameModeInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pApp = new GameApp();
        m_pPlatform = VirtualPlatform::withSdlImages();
        m_pApp->setPlatform(m_pPlatform);
        m_pApp->initSystems(640, 480, 0, nullptr);
        m_pMode = new RecordingMode(&m_journal, "m");
        m_pApp->startMode(m_pMode);
        m_journal.clear();
    }
    void TearDown() override { delete m_pApp; }

    SmartPtr<RecordingControl> control(const std::string& sName, int nX, int nY, int nZ, bool bAdd = true) {
        SmartPtr<RecordingControl> pControl(
            new RecordingControl(&m_journal, sName, nX, nY, nZ, 100, 50, true));
        if (bAdd) {
            m_pMode->addControl(pControl);
        }
        return pControl;
    }
    std::string controlAt(int nX, int nY) {
        SmartPtr<Control> pHit = m_pMode->getControlAt(nX, nY);
        return isNULL(pHit) ? "-" : m_names[pHit.get()];
    }
    // The pointer at (x, y) as the platform reports it, and a motion event to the mode.
    void moveTo(int nX, int nY) {
        m_pPlatform->setMousePosition(nX, nY);
        m_pMode->handleMouseMove(nX, nY);
    }

    TempUser m_user;
    Journal m_journal;
    GameApp* m_pApp = nullptr;
    VirtualPlatform* m_pPlatform = nullptr;
    RecordingMode* m_pMode = nullptr;
    std::map<Control*, std::string> m_names;
};

TEST_F(GameModeInputTest, HitTestsFindTheTopmostControlAndFollowZChanges) {
    SmartPtr<RecordingControl> pLow = control("low", 0, 0, 1);
    SmartPtr<RecordingControl> pFirst = control("first", 50, 0, 0);
    SmartPtr<RecordingControl> pSecond = control("second", 60, 0, 0);
    m_names = {{pLow.get(), "low"}, {pFirst.get(), "first"}, {pSecond.get(), "second"}};
    // Equal z: the control added last; a higher z wins whenever it was added.
    EXPECT_EQ("second", controlAt(120, 10));
    EXPECT_EQ("low", controlAt(55, 10));
    EXPECT_EQ("second", controlAt(155, 10));
    EXPECT_EQ("-", controlAt(300, 10));
    pSecond->setZ(-1);
    EXPECT_EQ("first", controlAt(120, 10));
    pLow->setZ(-2);
    EXPECT_EQ("first", controlAt(55, 10));

    // Adding a control twice links it once; its sprite is in the sprite layers once too.
    m_pMode->addControl(pFirst);
    EXPECT_EQ(3, m_pMode->getControls().getLength());
    EXPECT_EQ(3, m_pMode->getAllSprites().getLength());
    // Flat in ascending z (low -2, second -1, first 0).
    List<SmartPtr<Control>> lControls = m_pMode->getControls();
    EXPECT_EQ(pLow.get(), lControls[0].get());
    EXPECT_EQ(pSecond.get(), lControls[1].get());
    EXPECT_EQ(pFirst.get(), lControls[2].get());
}

TEST_F(GameModeInputTest, FocusMovesWithItsHooksAndLeavesWithTheControl) {
    SmartPtr<RecordingControl> pA = control("a", 0, 0, 0);
    SmartPtr<RecordingControl> pB = control("b", 200, 0, 0);
    m_journal.clear();
    m_pMode->setFocusedControl(pA);
    m_pMode->setFocusedControl(pA);
    m_pMode->setFocusedControl(pB);
    EXPECT_THAT(m_journal, ElementsAre("a:focus", "b:focus", "a:blur"));

    // Taken out of the hit tests, a control stays a sprite of the mode but loses hover and focus.
    m_pPlatform->setMousePosition(210, 10);
    m_pApp->resendMousePosition();
    EXPECT_EQ(pB.get(), m_pMode->getHoveredControl().get());
    m_journal.clear();
    m_pMode->removeControl(pB);
    EXPECT_THAT(qoxtest::linesWith(m_journal, "b:"), ElementsAre("b:leave", "b:blur"));
    EXPECT_TRUE(isNULL(m_pMode->getFocusedControl()));
    EXPECT_TRUE(m_pMode->isSpriteAdded(pB));
    EXPECT_EQ(1, m_pMode->getControls().getLength());

    // Removing a control's sprite takes it out of the hit tests the same way.
    m_pMode->addControl(pB);
    m_pMode->setFocusedControl(pB);
    m_journal.clear();
    m_pMode->removeSprite(pB);
    EXPECT_THAT(qoxtest::linesWith(m_journal, "b:"), ElementsAre("b:leave", "b:blur"));
    EXPECT_FALSE(m_pMode->isSpriteAdded(pB));
    EXPECT_EQ(nullptr, pB->getMode());

    // Dropping all sprites releases hover and focus without hooks.
    m_pMode->setFocusedControl(pA);
    m_pApp->onMouseMove(10, 10, true);
    m_journal.clear();
    m_pMode->removeAllSprites();
    EXPECT_THAT(m_journal, IsEmpty());
    EXPECT_TRUE(isNULL(m_pMode->getFocusedControl()));
    EXPECT_TRUE(isNULL(m_pMode->getHoveredControl()));
    EXPECT_TRUE(isNULL(m_pMode->getControlAt(10, 10)));
    EXPECT_EQ(nullptr, pA->getMode());
}

TEST_F(GameModeInputTest, TheDefaultEndDropsTheSprites) {
    SmartPtr<RecordingControl> pA = control("a", 0, 0, 0);
    m_pMode->endMode();
    EXPECT_EQ(nullptr, pA->getMode());
    EXPECT_EQ(0, m_pMode->getAllSprites().getLength());
}

TEST_F(GameModeInputTest, ANewThemeIsAnnouncedToTheControlsOfEveryModeAndBringsItsCursor) {
    SmartPtr<RecordingControl> pA = control("a", 0, 0, 0);
    // Added as a plain sprite, a control is not among the mode's controls and is not told.
    SmartPtr<RecordingControl> pPlain = control("plain", 0, 100, 0, false);
    m_pMode->addSprite(pPlain);
    RecordingMode* pTop = new RecordingMode(&m_journal, "top", 0);
    m_pApp->startMode(pTop);
    pTop->addControl(new RecordingControl(&m_journal, "b", 200, 0, 0, 10, 10));
    SmartPtr<Image> pCursor = m_pApp->createImage(8, 8, 1);
    m_pApp->addImage("arrow", pCursor);
    qoxtest::mountFiles(*m_pApp, {{"plain.theme", "defaultcursor arrow 2 3\n"}});
    m_journal.clear();
    m_pApp->loadTheme("plain.theme");
    EXPECT_THAT(m_journal, ::testing::UnorderedElementsAre("a:theme", "b:theme"));
    EXPECT_EQ("plain.theme", m_pApp->getTheme()->getName());
    EXPECT_EQ(pCursor.get(), m_pPlatform->video()->m_pCursor.get());
    EXPECT_EQ(2, pCursor->getInsPointX());
}

TEST_F(GameModeInputTest, OnlyTheActiveVisibleAndDrawBelowBitsAskForARedraw) {
    struct Case {
        int nBits;
        bool bRedraw;
    };
    const Case cases[] = {{GameMode::kActive, true},      {GameMode::kVisible, true},
                          {GameMode::kDrawBelow, true},   {GameMode::kUpdateBelow, false},
                          {GameMode::kInputBelow, false}, {GameMode::kClearFirst, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nBits);
        int nBefore = m_pPlatform->video()->m_nInvalidates;
        m_pMode->setFlags(m_pMode->getFlags() ^ c.nBits);
        m_pMode->setFlags(m_pMode->getFlags() ^ c.nBits);
        EXPECT_EQ(c.bRedraw ? 2 : 0, m_pPlatform->video()->m_nInvalidates - nBefore);
    }
    int nBefore = m_pPlatform->video()->m_nInvalidates;
    m_pMode->setFlags(m_pMode->getFlags());
    EXPECT_EQ(nBefore, m_pPlatform->video()->m_nInvalidates);
}

TEST_F(GameModeInputTest, TheBackgroundShadeOvershootsTheScreenBelowEverything) {
    SmartPtr<Sprite> pShade = m_pMode->addBackgroundShade(0.5f);
    EXPECT_TRUE(m_pMode->isSpriteAdded(pShade));
    EXPECT_EQ(-1000, pShade->getZ());
    EXPECT_FLOAT_EQ(0.5f, pShade->getAlpha());
    EXPECT_EQ(10, pShade->getImage()->getWidth());
    EXPECT_EQ(Color(0, 0, 0, 255), pShade->getImage()->getPixel(5, 5));
    EXPECT_FLOAT_EQ(640 / 9.0f, pShade->getScaleX());
    EXPECT_FLOAT_EQ(480 / 9.0f, pShade->getScaleY());
    Rect screen = pShade->getScreenRect();
    EXPECT_LE(screen.left, 0);
    EXPECT_LE(screen.top, 0);
    EXPECT_GE(screen.right, 640);
    EXPECT_GE(screen.bottom, 480);
}

// ---- Tooltips ----

class TooltipTest : public GameModeInputTest {
protected:
    // The tooltip's sprite position, or "hidden".
    std::string shown(Tooltip* pTooltip) {
        if (!pTooltip->pSprite->isVisible()) {
            return "hidden";
        }
        return std::to_string(pTooltip->pSprite->getX()) + "," + std::to_string(pTooltip->pSprite->getY());
    }
};

TEST_F(TooltipTest, ATooltipShowsAfterTheRestFollowsInsideAndHidesOutside) {
    Tooltip* pTip = m_pMode->addTooltip(Rect(100, 100, 200, 150), "Serve the beer");
    EXPECT_EQ("hidden", shown(pTip));
    EXPECT_EQ(GameMode::kTooltipZ, pTip->pSprite->getZ());
    moveTo(120, 120);
    m_pMode->tick(0.2f);
    EXPECT_EQ("hidden", shown(pTip));
    m_pMode->tick(0.1f);
    EXPECT_EQ("145,145", shown(pTip));
    EXPECT_EQ(pTip, m_pMode->getShownTooltip());
    // Moving inside keeps it and moves it at once.
    moveTo(130, 125);
    EXPECT_EQ("155,150", shown(pTip));
    // Leaving the rectangle hides it at once; resting outside shows nothing.
    moveTo(300, 300);
    EXPECT_EQ("hidden", shown(pTip));
    m_pMode->tick(1.0f);
    EXPECT_EQ(nullptr, m_pMode->getShownTooltip());
    // Resting inside again shows it after the delay measured from the last move.
    moveTo(199, 149);
    m_pMode->tick(0.24f);
    EXPECT_EQ("hidden", shown(pTip));
    m_pMode->tick(0.02f);
    EXPECT_EQ("224,174", shown(pTip));
    // A new top mode hides it.
    m_pMode->loseFocus(nullptr);
    EXPECT_EQ("hidden", shown(pTip));
}

TEST_F(TooltipTest, TooltipsArePulledInsideTheScreen) {
    Tooltip* pTip = m_pMode->addTooltip(Rect(0, 0, 640, 480), "Happy hour!");
    int nW = pTip->pSprite->getImage()->getWidth();
    int nH = pTip->pSprite->getImage()->getHeight();
    moveTo(630, 470);
    m_pMode->updateTooltip();
    EXPECT_EQ(std::to_string(640 - nW) + "," + std::to_string(480 - nH), shown(pTip));
    m_pMode->setTooltipOffset(Point(-50, -40));
    moveTo(10, 10);
    EXPECT_EQ("0,0", shown(pTip));
    moveTo(100, 100);
    EXPECT_EQ("50,60", shown(pTip));
}

TEST_F(TooltipTest, TheFirstEnabledRecordUnderTheMouseIsShown) {
    Tooltip* pFirst = m_pMode->addTooltip(Rect(0, 0, 100, 100), "first");
    Tooltip* pSecond = m_pMode->addTooltip(Rect(0, 0, 100, 100), "second");
    m_pMode->setTooltipDelay(0.0f);
    moveTo(50, 50);
    m_pMode->tick(0.01f);
    EXPECT_EQ(pFirst, m_pMode->getShownTooltip());
    m_pMode->setTooltipEnabled(pFirst, false);
    moveTo(200, 200);
    moveTo(50, 50);
    m_pMode->tick(0.01f);
    EXPECT_EQ(pSecond, m_pMode->getShownTooltip());
    EXPECT_EQ("hidden", shown(pFirst));
    // Removing the shown record shows none; the sprite leaves the mode.
    SmartPtr<Sprite> pSprite = pSecond->pSprite;
    m_pMode->removeTooltip(pSecond);
    EXPECT_EQ(nullptr, m_pMode->getShownTooltip());
    EXPECT_FALSE(m_pMode->isSpriteAdded(pSprite));
}

TEST_F(TooltipTest, TheThemeDrawsTheTextOverTheTooltipStylesBackground) {
    // Without a "Tooltip" style the caption is drawn alone, in the theme's default font.
    Tooltip* pPlain = m_pMode->addTooltip(Rect(0, 0, 10, 10), "Tip");
    SmartPtr<Font> pFont = m_pApp->getTheme()->getFont("System::DefaultFont");
    EXPECT_EQ(pFont->getTextWidth("Tip"), pPlain->pSprite->getImage()->getWidth());
    EXPECT_EQ(2 * pFont->getLineHeight(), pPlain->pSprite->getImage()->getHeight());
    EXPECT_FALSE(pPlain->pSprite->isVisible());
    EXPECT_EQ("", m_pMode->getTooltipStyle());

    // A theme with a "Tooltip" style: modes made afterwards take it.
    SmartPtr<Image> pBack = m_pApp->createImage(120, 30, 0);
    pBack->fill(Color(200, 100, 0, 255));
    m_pApp->addImage("tipback", pBack);
    qoxtest::mountFiles(*m_pApp, {{"tips.theme", "buttonstyle Tooltip\nbuttonimage normal tipback\n"}});
    m_pApp->loadTheme("tips.theme");
    RecordingMode* pDialog = new RecordingMode(&m_journal, "dialog");
    m_pApp->startMode(pDialog);
    EXPECT_EQ("Tooltip", pDialog->getTooltipStyle());
    Tooltip* pTip = pDialog->addTooltip(Rect(0, 0, 10, 10), "Tip");
    SmartPtr<Image> pImage = pTip->pSprite->getImage();
    ASSERT_EQ(120, pImage->getWidth());
    ASSERT_EQ(30, pImage->getHeight());
    EXPECT_EQ(Color(200, 100, 0, 255), pImage->getPixel(1, 1));
    // The caption is centred: white glyph pixels near the middle, none at the ends.
    int nWhite = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 120; ++x) {
            if (pImage->getPixel(x, y) == Color(255, 255, 255, 255)) {
                ++nWhite;
                EXPECT_NEAR(60, x, pFont->getTextWidth("Tip") / 2 + 2);
            }
        }
    }
    EXPECT_GT(nWhite, 10);
    // A new text replaces the image and keeps the sprite hidden.
    pDialog->setTooltipText(pTip, "A much longer tooltip text than the background");
    EXPECT_GT(pTip->pSprite->getImage()->getWidth(), 120);
    EXPECT_FALSE(pTip->pSprite->isVisible());
}

// ---- Fonts that fit ----

class FontToFitTest : public GameModeInputTest {
protected:
    void SetUp() override {
        GameModeInputTest::SetUp();
        registerTrueTypeFontFactory();
        m_pApp->addResourceFolder(kDejaVuFolder, false);
    }
    void TearDown() override {
        GameModeInputTest::TearDown();
        // The factory's cached fonts go now, not at the end of the process.
        registerTrueTypeFontFactory();
    }
    // Adds the theme font "Body": DejaVu Sans at the size, red.
    void addBody(int nSize) {
        List<String> lArgs;
        lArgs.append("DejaVuSans.ttf");
        lArgs.append(String::format("%d", nSize));
        SmartPtr<Font> pFont = Theme::createFont("TrueType", lArgs);
        pFont->setColor(Color(255, 0, 0, 255));
        m_pApp->getTheme()->addFont("Body", pFont);
    }
    // The size of a font made by the TrueType factory.
    int sizeOf(SmartPtr<Font> pFont) { return pFont->getFactory()->getIntParam(pFont->getFactoryArgs(), 0); }
    // Whether the text wrapped at nWidth with DejaVu Sans at the size fits the box strictly.
    bool fits(int nSize, int nWidth, int nHeight, const char* pText) {
        List<String> lArgs;
        lArgs.append("DejaVuSans.ttf");
        lArgs.append(String::format("%d", nSize));
        SmartPtr<Font> pFont = Theme::createFont("TrueType", lArgs);
        List<String> lLines = pFont->wrapText(pText, nWidth);
        int nWidest = 0;
        for (int i = 0; i < lLines.getLength(); ++i) {
            nWidest = std::max(nWidest, pFont->getTextWidth(lLines[i].c_str()));
        }
        int n = lLines.getLength();
        return nWidest < nWidth && (n - 1) * pFont->getLineSpacing() + n * pFont->getLineHeight() < nHeight;
    }
};

TEST_F(FontToFitTest, TheLargestSizeThatFitsKeepsTheStyle) {
    addBody(30);
    const char* pText = "Rovia serves beer and coffee to the customers";
    String sWrapped;
    SmartPtr<Font> pFit = m_pMode->getFontToFit("Body", 200, 60, pText, &sWrapped);
    int nSize = sizeOf(pFit);
    ASSERT_GT(nSize, 5);
    ASSERT_LT(nSize, 30);
    EXPECT_TRUE(fits(nSize, 200, 60, pText));
    EXPECT_FALSE(fits(nSize + 1, 200, 60, pText));
    EXPECT_EQ(Color(255, 0, 0, 255), pFit->getColor());
    // The wrapped lines come back joined by line breaks.
    List<String> lLines = pFit->wrapText(pText, 200);
    String sJoined;
    for (int i = 0; i < lLines.getLength(); ++i) {
        sJoined += (i > 0 ? "\n" : "");
        sJoined += lLines[i];
    }
    EXPECT_EQ(sJoined, sWrapped);
    EXPECT_GE(lLines.getLength(), 2);
    // A break in the text stays one break: the text's lines are not spaced apart.
    pFit = m_pMode->getFontToFit("Body", 400, 200, "First line\nSecond line", &sWrapped);
    EXPECT_EQ("First line\nSecond line", sWrapped);
}

TEST_F(FontToFitTest, WhenNothingFitsACopyOfTheNamedFontComesBack) {
    addBody(30);
    String sWrapped("untouched");
    SmartPtr<Font> pFit = m_pMode->getFontToFit("Body", 200, 3, "Far too tall", &sWrapped);
    EXPECT_EQ(30, sizeOf(pFit));
    EXPECT_EQ("untouched", sWrapped);
    EXPECT_EQ(Color(255, 0, 0, 255), pFit->getColor());
    // A font of size 5 or less is never shrunk, even when it would fit.
    addBody(5);
    pFit = m_pMode->getFontToFit("Body", 600, 400, "Fits", &sWrapped);
    EXPECT_EQ(5, sizeOf(pFit));
    EXPECT_EQ("untouched", sWrapped);
    // Nor is a font whose factory has no size.
    pFit = m_pMode->getFontToFit("System::DefaultFont", 600, 400, "Fits", &sWrapped);
    EXPECT_NE(nullptr, dynamic_cast<SimpleFont*>(pFit.get()));
    EXPECT_EQ("untouched", sWrapped);
}

} // namespace
