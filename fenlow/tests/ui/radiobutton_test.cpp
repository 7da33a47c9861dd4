// Radio buttons and radio groups in a mode of an application on the test doubles: clicks on
// either half through the application's mouse dispatch, the partners' shared state, the group's
// choice, captions from the string table, from an image or as the key itself, and the fixed size.
#include "fenlow/ui/radiobutton.h"

#include "fenlow/app/gamemode.h"
#include "fenlow/ui/label.h"
#include "support/app_harness.h"
#include "support/recording_mode.h"
#include "support/ui_mode_fixture.h"
#include "support/ui_theme_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ORV::SmartPtr;
using qoxtest::Journal;
using qoxtest::RecordingMode;

namespace {

class RadioButtonTest : public qoxtest::UiModeFixture {
protected:
    void SetUp() override {
        UiModeFixture::SetUp();
        m_harness.mount({{"strings.txt", "GOD_FULLSCREEN Full screen\n"}});
        m_harness.app().loadStringTable("strings.txt");
        qoxtest::installThemeFixture(m_harness.app(), "radiobuttonimages rb_off rb_on\n");
        startRecordingMode();
    }

    SmartPtr<RadioButton> add(const char* pKey, int nId, int nY) {
        SmartPtr<RadioButton> pRadio = new RadioButton(m_pMode, pKey, nId);
        pRadio->setPosition(10, nY);
        return pRadio;
    }
    void click(const SmartPtr<Button>& pPart) { m_harness.clickAt(pPart->getScreenPixelRect()); }
};

using Lines = std::vector<std::string>;

TEST_F(RadioButtonTest, AClickOnEitherHalfTogglesBothAndNotifiesTheMode) {
    SmartPtr<RadioButton> pRadio = add("GOD_FullScreen", 7, 10);
    SmartPtr<RadioCustomButton> pCheck = pRadio->getCheckButton();
    SmartPtr<RadioCustomButton> pCaption = pRadio->getCaptionButton();
    EXPECT_EQ(pRadio->getName(), "Radio::GOD_FullScreen");
    EXPECT_FALSE(pRadio->isChecked());
    // The check image shows the theme's unchecked picture, then the checked one.
    EXPECT_EQ(pCheck->getImage()->getPixel(5, 5).b, 120);

    click(SmartPtr<Button>(pCaption));
    EXPECT_TRUE(pCheck->isChecked());
    EXPECT_TRUE(pCaption->isChecked());
    EXPECT_EQ(pCheck->getImage()->getPixel(5, 5).b, 240);
    EXPECT_EQ(calls(), Lines{"mode:callback 7 0"});

    click(SmartPtr<Button>(pCheck));
    EXPECT_FALSE(pRadio->isChecked());
    EXPECT_FALSE(pCaption->isChecked());
    EXPECT_EQ(calls(), Lines{"mode:callback 7 0"});

    pRadio->setId(9);
    pRadio->setChecked(true);
    EXPECT_TRUE(pCaption->isChecked());
    click(SmartPtr<Button>(pCaption));
    EXPECT_EQ(calls(), Lines{"mode:callback 9 0"});
}

TEST_F(RadioButtonTest, TheGroupChecksExactlyTheButtonsOfTheId) {
    RadioGroup group;
    EXPECT_FALSE(group.select(1));
    group.append(add("a", 1, 10));
    group.append(add("b", 2, 40));
    group.append(add("c", 2, 70));
    auto states = [&]() {
        std::string s;
        for (int i = 0; i < group.getLength(); ++i) {
            s += group[i]->isChecked() ? "x" : "-";
        }
        return s;
    };
    EXPECT_TRUE(group.select(2));
    EXPECT_EQ(states(), "-xx");
    EXPECT_TRUE(group.select(1));
    EXPECT_EQ(states(), "x--");
    // A click that unchecks the chosen button: the owner selects its id again.
    click(SmartPtr<Button>(group[0]->getCheckButton()));
    EXPECT_EQ(states(), "---");
    EXPECT_TRUE(group.select(1));
    EXPECT_EQ(states(), "x--");
    EXPECT_FALSE(group.select(5));
    EXPECT_EQ(states(), "---");
}

TEST_F(RadioButtonTest, CaptionsComeFromTheStringTableAnImageOrTheKeyItself) {
    // The caption image is the label's rendering of the text.
    auto widthOf = [](const char* pText) {
        return SmartPtr<Label>(new Label(pText))->getImage()->getWidth();
    };
    SmartPtr<RadioButton> pText = add("GOD_FullScreen", 1, 10);
    EXPECT_EQ(pText->getCaption(), "Full screen");
    EXPECT_EQ(pText->getCaptionButton()->getImage()->getWidth(), widthOf("Full screen"));

    SmartPtr<RadioButton> pMissing = add("NO_SUCH_KEY", 2, 40);
    EXPECT_EQ(pMissing->getCaption(), "NO_SUCH_KEY");
    EXPECT_EQ(pMissing->getCaptionButton()->getImage()->getWidth(), widthOf("NO_SUCH_KEY"));

    SmartPtr<RadioButton> pImage = add("deco_bar", 3, 70);
    EXPECT_EQ(pImage->getCaption(), "");
    EXPECT_EQ(pImage->getCaptionButton()->getImage().get(), m_harness.app().getImage("deco_bar").get());

    // Every state of the caption shows the same picture; a background goes under the text.
    SmartPtr<RadioCustomButton> pCaption = pText->getCaptionButton();
    EXPECT_EQ(pCaption->getStateImage(Button::kNormal).get(),
              pCaption->getStateImage(Button::kDisabled).get());
    pText->setCaptionBackground(m_harness.app().getImage("p_back"));
    EXPECT_EQ(pCaption->getImage()->getWidth(), 8);
    EXPECT_EQ(pText->getCaption(), "Full screen");
}

TEST_F(RadioButtonTest, ResizingKeepsTheSizeOfTheTwoCells) {
    SmartPtr<RadioButton> pRadio = add("GOD_FullScreen", 1, 10);
    int nW = 0;
    int nH = 0;
    pRadio->getSize(nW, nH);
    EXPECT_GT(nW, 12);
    pRadio->setSize(300, 200);
    pRadio->updateLayout();
    int nW2 = 0;
    int nH2 = 0;
    pRadio->getSize(nW2, nH2);
    EXPECT_EQ(nW2, nW);
    EXPECT_EQ(nH2, nH);
}

} // namespace
