// Radio buttons, sliders and edit boxes drawn by the real renderer on SDL's dummy video driver,
// built from a layout file of the test theme with the system font: the screen is written as a
// BMP to look at, the controls' pixels are checked on screen, and the edit box's caret is found
// where the (masked) characters before it end, also in a proportional face.
#include "fenlow/app/gamemode.h"
#include "fenlow/sdl/sdl_truetype.h"
#include "fenlow/ui/editbox.h"
#include "fenlow/ui/radiobutton.h"
#include "fenlow/ui/slider.h"
#include "fenlow/ui/theme.h"
#include "fenlow/ui/uiloader.h"
#include "support/sdl_image_app.h"
#include "support/ui_screen.h"
#include "support/ui_theme_fixture.h"
#include "support/virtual_platform.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using ORV::SmartPtr;

namespace {

const char* const kLayout = R"(table
{
  framestyle plain
  cellhspacing 6
  cellvspacing 4
  label span:2 hcenter
  {
    text Options
  }
  row
  radiobutton name:full
  {
    string Fullscreen
  }
  radiobutton name:window
  {
    string Window
  }
  row
  label right
  {
    text Name
  }
  editbox name:name
  {
    width 100
  }
  row
  label right
  {
    text Code
  }
  editbox name:code
  {
    width 100
    maskchar *
  }
}
)";

class ControlsRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_app.app().addBuiltinResources();
        qoxtest::installThemeFixture(m_app.app(),
                                     "radiobuttonimages rb_off rb_on\nsliderimages sl_empty sl_full "
                                     "sl_thumb\nsliderscale 0.8 1.2\n");
        m_pMode = new GameMode();
        m_pMode->setFlags(GameMode::kActive | GameMode::kVisible | GameMode::kClearFirst);
        m_app.app().startMode(m_pMode);
        qoxtest::mountFiles(m_app.app(), {{"controls.ui", kLayout}});
    }
    template <class T>
    SmartPtr<T> item(const SmartPtr<Table>& pTable, const char* pName) {
        return SmartPtr<T>(dynamic_cast<T*>(pTable->findItem(pName).get()));
    }

    qoxtest::SdlImageApp m_app;
    qoxtest::DummyScreen m_screen{320, 240};
    GameMode* m_pMode = nullptr; // owned by the application
};

// The columns where two images of one height differ, in the rows of the lower half.
std::set<int> differingColumns(const SmartPtr<Image>& pA, const SmartPtr<Image>& pB) {
    std::set<int> columns;
    int nW = std::min(pA->getWidth(), pB->getWidth());
    for (int y = pA->getHeight() / 2; y < pA->getHeight(); ++y) {
        for (int x = 0; x < nW; ++x) {
            if (!(pA->getPixel(x, y) == pB->getPixel(x, y))) {
                columns.insert(x);
            }
        }
    }
    return columns;
}

TEST_F(ControlsRenderTest, ADialogOfRadioButtonsEditBoxesAndSlidersShowsEachPart) {
    SmartPtr<Table> pTable = loadUILayout(m_pMode, "controls.ui", nullptr);
    RadioGroup group;
    group.append(item<RadioButton>(pTable, "full"));
    group.append(item<RadioButton>(pTable, "window"));
    group[0]->setId(7);
    group[1]->setId(8);
    group.select(8);
    SmartPtr<EditBox> pName = item<EditBox>(pTable, "name");
    SmartPtr<EditBox> pCode = item<EditBox>(pTable, "code");
    pName->setText("Rovia");
    pCode->setText("1234");
    pName->setFocus();
    pTable->setPosition(40, 20);
    pTable->updateLayout();

    SmartPtr<HSlider> pVolume = new HSlider(2, 0, 255, 192);
    pVolume->setPosition(40, 150);
    m_pMode->addControl(pVolume);
    // The vertical slider on tracks of its own, 10 x 80.
    auto track = [&](Color color) {
        SmartPtr<Image> pImage = m_app.app().createImage(10, 80, 1);
        pImage->fill(color);
        return pImage;
    };
    SmartPtr<VSlider> pLevel = new VSlider(track(Color(90, 90, 90, 255)), track(Color(0, 200, 0, 255)),
                                           m_app.app().getImage("sl_thumb"), 3, 0, 10, 3);
    pLevel->setPosition(240, 40);
    m_pMode->addControl(pLevel);

    m_screen.render();
    EXPECT_TRUE(m_screen.save("ui_controls"));

    // The window choice is checked, the fullscreen one is not.
    auto centre = [](const SmartPtr<Control>& pControl) {
        Rect rect = pControl->getScreenPixelRect();
        return std::make_pair((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    };
    auto fullAt = centre(group[0]->getCheckButton());
    auto windowAt = centre(group[1]->getCheckButton());
    EXPECT_EQ(m_screen.pixel(fullAt.first, fullAt.second), Color(0, 0, 120, 255));
    EXPECT_EQ(m_screen.pixel(windowAt.first, windowAt.second), Color(0, 0, 240, 255));
    // The captions stand right of the check images, on one line.
    EXPECT_GT(group[0]->getCaptionButton()->getScreenPixelRect().left,
              group[0]->getCheckButton()->getScreenPixelRect().right - 1);

    // The volume slider: full track to 192 / 255 of 100 pixels (75), empty after it; the thumb
    // (white) over the track at that place.
    int nTrackY = 150 + 5;
    EXPECT_EQ(m_screen.pixel(40 + 10 + 20, nTrackY), Color(20, 200, 0, 255));
    EXPECT_EQ(m_screen.pixel(40 + 10 + 90, nTrackY), Color(90, 90, 90, 255));
    EXPECT_EQ(m_screen.pixel(40 + 10 + 75, nTrackY), Color(250, 250, 250, 255));
    // The vertical one is filled from the top to 3 / 10 of its 80-pixel track (24 pixels), the
    // thumb centred there.
    EXPECT_EQ(m_screen.pixel(240 + 2, 40 + 10 + 1), Color(0, 200, 0, 255));
    EXPECT_EQ(m_screen.pixel(240 + 2, 40 + 10 + 60), Color(90, 90, 90, 255));
    EXPECT_EQ(pLevel->getThumb()->getY(), 40 + 10 + 24);
    EXPECT_EQ(m_screen.pixel(240 + 5, 40 + 10 + 24), Color(250, 250, 250, 255));
}

TEST_F(ControlsRenderTest, TheCaretStandsAfterTheShownCharactersBeforeIt) {
    for (const char* pMask : {"", "*"}) {
        SCOPED_TRACE(pMask);
        SmartPtr<EditBox> pBox = new EditBox();
        pBox->setMaskChar(pMask);
        m_pMode->addControl(pBox);
        pBox->setText("WiW");
        pBox->setFocus();
        SmartPtr<Font> pFont = pBox->getFont();
        std::string sShown = pBox->getDisplayText().c_str();
        int nPad = pBox->getPadding();
        int nCaretW = pFont->getTextWidth("_");

        pBox->setCursor(0);
        SmartPtr<Image> pAtStart = pBox->getImage();
        pBox->setCursor(3);
        SmartPtr<Image> pAtEnd = pBox->getImage();
        ASSERT_EQ(pAtStart->getWidth(), pAtEnd->getWidth());
        std::set<int> columns = differingColumns(pAtStart, pAtEnd);
        ASSERT_FALSE(columns.empty());
        EXPECT_GE(*columns.begin(), nPad);
        EXPECT_LT(*columns.begin(), nPad + nCaretW);
        int nEnd = nPad + pFont->getTextWidth(sShown.c_str());
        EXPECT_GE(*columns.rbegin(), nEnd);
        EXPECT_LT(*columns.rbegin(), nEnd + nCaretW);
        m_pMode->removeSprite(pBox);
    }
    m_screen.render();
}

// In a proportional face "*" and "W" differ in width, so the caret shows which text it is
// measured on: a box masking "WWW" as "***" with the caret at 2 looks exactly like a plain box
// holding "***" with the caret at 2, and unlike one with the caret at 1.
TEST_F(ControlsRenderTest, AMaskedBoxPlacesItsCaretAfterTheMaskCharacters) {
    registerTrueTypeFontFactory();
    m_app.app().addResourceFolder("/usr/share/fonts/truetype/dejavu", false);
    ORV::List<ORV::String> lArgs;
    lArgs.append("DejaVuSans.ttf");
    lArgs.append("16");
    SmartPtr<Font> pFont = Theme::createFont("TrueType", lArgs);
    ASSERT_NE(pFont->getTextWidth("**"), pFont->getTextWidth("WW"));
    // A focused box in the face with its caret at nCursor; its picture.
    auto picture = [&](const char* pMask, const char* pText, int nCursor) {
        SmartPtr<EditBox> pBox = new EditBox();
        pBox->setMaskChar(pMask);
        pBox->setFont(pFont);
        m_pMode->addControl(pBox);
        pBox->setText(pText);
        pBox->setFocus();
        pBox->setCursor(nCursor);
        SmartPtr<Image> pPicture = pBox->getImage();
        m_pMode->removeSprite(pBox);
        return pPicture;
    };
    SmartPtr<Image> pMasked = picture("*", "WWW", 2);
    EXPECT_EQ(pMasked->getWidth(), picture("", "***", 2)->getWidth());
    EXPECT_TRUE(differingColumns(pMasked, picture("", "***", 2)).empty());
    EXPECT_FALSE(differingColumns(pMasked, picture("", "***", 1)).empty());
    // The factory's cached fonts go now, not at the end of the process.
    registerTrueTypeFontFactory();
}

} // namespace
