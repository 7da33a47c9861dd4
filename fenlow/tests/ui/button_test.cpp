// Button, ToggleButton and the image buttons in a mode of an application on the test doubles:
// every state through hover, press, release over and outside, the right button, disabling and
// enabling, hiding, and keyboard focus, with the sounds asked of a recording audio driver and
// the notifications heard by the mode; the image buttons' state images and name searches.
#include "fenlow/ui/button.h"

#include "fenlow/app/gamemode.h"
#include "fenlow/ui/custombutton.h"
#include "fenlow/ui/theme.h"
#include "support/app_harness.h"
#include "support/recording_audio.h"
#include "support/recording_mode.h"
#include "support/ui_mode_fixture.h"
#include "support/ui_theme_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ORV::SmartPtr;
using qoxtest::Journal;
using qoxtest::RecordingAudioDriver;
using qoxtest::RecordingMode;

namespace {

class ButtonTest : public qoxtest::UiModeFixture {
protected:
    void SetUp() override {
        UiModeFixture::SetUp();
        qoxtest::installThemeFixture(m_harness.app());
        m_pAudio = new RecordingAudioDriver(m_harness.app());
        startRecordingMode();
    }
    void TearDown() override { delete m_pAudio; }

    // A button of the mode at (10, 10): 40 x 20 in the default style.
    template <class B>
    SmartPtr<B> add(SmartPtr<B> pButton) {
        pButton->setPosition(10, 10);
        m_pMode->addControl(pButton);
        return pButton;
    }
    void move(int nX, int nY) { m_harness.movePointer(nX, nY); }
    void press(int nButton, int nX, int nY) { m_harness.pressPointer(nButton, nX, nY); }
    void release(int nButton, int nX, int nY) { m_harness.releasePointer(nButton, nX, nY); }
    std::vector<std::string> sounds() {
        std::vector<std::string> names;
        for (const auto& play : m_pAudio->m_plays) {
            names.push_back(play.sName);
        }
        m_pAudio->m_plays.clear();
        return names;
    }
    // The red channel of the button's image tells its state's background.
    static int shownState(const SmartPtr<Button>& pButton) {
        return (pButton->getImage()->getPixel(0, 0).r - 200) / 10;
    }

    RecordingAudioDriver* m_pAudio = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(ButtonTest, HoverPressAndReleaseOverTheButtonClickIt) {
    SmartPtr<Button> pButton = add(SmartPtr<Button>(new Button("OK", 7)));
    EXPECT_EQ(pButton->getState(), Button::kNormal);
    EXPECT_EQ(shownState(pButton), Button::kNormal);
    EXPECT_EQ(pButton->getTarget(), m_pMode);

    move(20, 20);
    EXPECT_EQ(shownState(pButton), Button::kHighlighted);
    EXPECT_EQ(sounds(), Names{"hover"});
    press(1, 20, 20);
    EXPECT_EQ(shownState(pButton), Button::kPushed);
    EXPECT_TRUE(calls().empty());
    release(1, 21, 20);
    EXPECT_EQ(shownState(pButton), Button::kHighlighted);
    EXPECT_EQ(sounds(), Names{"click"});
    EXPECT_EQ(calls(), Names{"mode:callback 7 0"});
    move(100, 100);
    EXPECT_EQ(shownState(pButton), Button::kNormal);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(ButtonTest, LeavingWhilePressedAndReleasingOutsideDoesNotClick) {
    SmartPtr<Button> pButton = add(SmartPtr<Button>(new Button("OK", 7)));
    press(1, 20, 20);
    move(100, 100);
    EXPECT_EQ(pButton->getState(), Button::kNormal);
    release(1, 100, 100);
    EXPECT_TRUE(calls().empty());
    // A press that starts elsewhere and ends over the button clicks it: it shows pushed when the
    // pointer comes in with the button held.
    sounds();
    press(1, 100, 100);
    move(20, 20);
    EXPECT_EQ(pButton->getState(), Button::kPushed);
    EXPECT_TRUE(sounds().empty());
    release(1, 20, 20);
    EXPECT_EQ(calls(), Names{"mode:callback 7 0"});
}

TEST_F(ButtonTest, TheRightButtonNeitherPushesNorClicks) {
    SmartPtr<Button> pButton = add(SmartPtr<Button>(new Button("OK", 7)));
    press(4, 20, 20);
    EXPECT_EQ(pButton->getState(), Button::kHighlighted);
    release(4, 20, 20);
    EXPECT_EQ(qoxtest::linesWith(m_journal, "mode:down"), Names{"mode:down 4 20,20"});
    EXPECT_TRUE(calls().empty());
}

TEST_F(ButtonTest, DisablingTakesTheButtonOutOfHitTestingAndEnablingBringsItBack) {
    SmartPtr<Button> pButton = add(SmartPtr<Button>(new Button("OK", 7)));
    pButton->setFocusable(true);
    move(20, 20);
    press(1, 20, 20);
    EXPECT_TRUE(pButton->hasFocus());
    release(1, 20, 20);
    calls();
    pButton->setEnabled(false);
    EXPECT_EQ(shownState(pButton), Button::kDisabled);
    EXPECT_FALSE(pButton->hasFocus());
    EXPECT_TRUE(ORV::isNULL(m_pMode->getHoveredControl()));
    press(1, 20, 20);
    release(1, 20, 20);
    EXPECT_EQ(qoxtest::linesWith(m_journal, "mode:down"), Names{"mode:down 1 20,20"});
    EXPECT_TRUE(calls().empty());

    pButton->setEnabled(true);
    // Back in hit testing under the resting pointer: hovered again.
    EXPECT_EQ(m_pMode->getHoveredControl().get(), pButton.get());
    press(1, 20, 20);
    release(1, 20, 20);
    EXPECT_EQ(calls(), Names{"mode:callback 7 0"});
}

TEST_F(ButtonTest, TheHighlightSoundCanBeSilencedButNotTheClick) {
    SmartPtr<Button> pButton = add(SmartPtr<Button>(new Button("OK", 7)));
    pButton->setFlags(Button::kNoHighlightSound);
    move(20, 20);
    press(1, 20, 20);
    release(1, 20, 20);
    EXPECT_EQ(sounds(), Names{"click"});
}

TEST_F(ButtonTest, AFocusedButtonIgnoresAReleaseElsewhere) {
    SmartPtr<Button> pButton = add(SmartPtr<Button>(new Button("OK", 7)));
    pButton->setFocusable(true);
    press(1, 20, 20);
    ASSERT_TRUE(pButton->hasFocus());
    move(100, 100);
    release(1, 100, 100);
    EXPECT_TRUE(calls().empty());
    // Keys go to the focused control first, then to the mode: a button takes none.
    m_harness.app().onKeyDown(13, 0);
    EXPECT_EQ(qoxtest::linesWith(m_journal, "mode:keydown"), Names{"mode:keydown 13 0"});
}

TEST_F(ButtonTest, AGivenTargetIsKeptAndAModeTargetIsDroppedOnRemoval) {
    RecordingMode other(&m_journal, "other");
    SmartPtr<Button> pButton = new Button("OK", 3);
    pButton->setTarget(&other);
    add(pButton);
    press(1, 20, 20);
    release(1, 20, 20);
    EXPECT_EQ(qoxtest::linesWith(m_journal, "other:callback"), Names{"other:callback 3 0"});
    SmartPtr<Button> pOwn = new Button("Own", 4);
    m_pMode->addSprite(pOwn);
    EXPECT_EQ(pOwn->getTarget(), m_pMode);
    m_pMode->removeSprite(pOwn);
    EXPECT_EQ(pOwn->getTarget(), nullptr);
    m_pMode->removeSprite(pButton);
    EXPECT_EQ(pButton->getTarget(), &other);
}

TEST_F(ButtonTest, HidingLeavesAndStyleTextAndSizeRenderAtOnce) {
    SmartPtr<Button> pButton = add(SmartPtr<Button>(new Button("OK", 7)));
    move(20, 20);
    pButton->setVisible(false);
    EXPECT_EQ(pButton->getState(), Button::kNormal);
    pButton->setVisible(true);
    EXPECT_EQ(shownState(pButton), Button::kNormal);
    // Style and text changes render at once; the width counts for resizing styles.
    pButton->setStyle("WIDE");
    EXPECT_EQ(pButton->getStyle(), "wide");
    pButton->setText("cap55");
    EXPECT_EQ(pButton->getImage()->getWidth(), 80);
    // 140 wanted: 6 tiles of 20 between the caps round down to 5, as 4 still hold the caption.
    pButton->setSize(140, 999);
    EXPECT_EQ(pButton->getRequestedWidth(), 140);
    EXPECT_EQ(pButton->getImage()->getWidth(), 120);
    EXPECT_EQ(pButton->getImage()->getHeight(), 20);
}

TEST_F(ButtonTest, AToggleFlipsOnThePressAndNotifies) {
    SmartPtr<ToggleButton> pToggle = add(SmartPtr<ToggleButton>(new ToggleButton("Sound", 9)));
    move(20, 20);
    EXPECT_EQ(pToggle->getState(), Button::kHighlighted);
    EXPECT_EQ(sounds(), Names{"hover"});
    press(1, 20, 20);
    EXPECT_TRUE(pToggle->isChecked());
    EXPECT_EQ(pToggle->getState(), Button::kPushed);
    EXPECT_EQ(calls(), Names{"mode:callback 9 0"});
    release(1, 20, 20);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(sounds().empty()); // a toggle plays no click sound
    // Entering or leaving a checked toggle changes nothing.
    move(100, 100);
    move(20, 20);
    EXPECT_EQ(pToggle->getState(), Button::kPushed);
    EXPECT_TRUE(sounds().empty());
    press(1, 20, 20);
    EXPECT_FALSE(pToggle->isChecked());
    EXPECT_EQ(pToggle->getState(), Button::kNormal);
    EXPECT_EQ(calls(), Names{"mode:callback 9 0"});
    press(4, 20, 20);
    EXPECT_FALSE(pToggle->isChecked());
    pToggle->setEnabled(false);
    pToggle->setChecked(true);
    EXPECT_EQ(pToggle->getState(), Button::kDisabled);
}

// ---- Image buttons ----

class CustomButtonTest : public ButtonTest {
protected:
    // Images named by the test, each 10 x 10 of its own colour.
    SmartPtr<Image> image(const char* pName, unsigned char nTag) {
        SmartPtr<Image> pImage = m_harness.app().createImage(10, 10, 0);
        pImage->fill(Color(nTag, 0, 0, 255));
        m_harness.app().addImage(pName, pImage, true);
        return pImage;
    }
    static std::vector<std::string> names(Button& button) {
        std::vector<std::string> out;
        for (int nState = 0; nState < 4; ++nState) {
            SmartPtr<Image> pImage = dynamic_cast<CustomButton*>(&button) != nullptr
                                         ? static_cast<CustomButton&>(button).getStateImage(nState)
                                         : static_cast<CustomToggleButton&>(button).getStateImage(nState);
            out.push_back(ORV::isNULL(pImage) ? "-" : std::to_string(pImage->getPixel(0, 0).r));
        }
        return out;
    }
};

TEST_F(CustomButtonTest, BaseNamesFindEachStatesImageBySuffix) {
    image("ok", 1);
    image("okdown", 2);
    image("oko", 3);
    image("go", 4);
    image("gonormal", 5);
    image("gogray", 6);
    image("tnormal", 7);
    image("tpushed", 8);
    CustomButton ok(1, "ok");
    EXPECT_EQ(names(ok), (Names{"1", "2", "3", "1"}));
    CustomButton go(1, "go");
    EXPECT_EQ(names(go), (Names{"4", "4", "4", "6"}));
    CustomToggleButton toggle(1, "t");
    EXPECT_EQ(names(toggle), (Names{"7", "8", "7", "7"}));
    image("onlynormal", 9);
    CustomButton only(1, "only");
    EXPECT_EQ(names(only), (Names{"9", "9", "9", "9"}));
    EXPECT_THROW(CustomButton(1, "missing"), ORV::Exception);
}

TEST_F(CustomButtonTest, AStateWithoutAnImageHidesTheButton) {
    SmartPtr<CustomButton> pButton = add(
        SmartPtr<CustomButton>(new CustomButton(5, image("n", 1), image("p", 2), image("h", 3), nullptr)));
    pButton->setPosition(10, 10);
    EXPECT_TRUE(pButton->isVisible());
    move(12, 12);
    EXPECT_EQ(pButton->getImage()->getPixel(0, 0).r, 3);
    press(1, 12, 12);
    EXPECT_EQ(pButton->getImage()->getPixel(0, 0).r, 2);
    release(1, 12, 12);
    EXPECT_EQ(calls(), Names{"mode:callback 5 0"});
    pButton->setEnabled(false);
    EXPECT_FALSE(pButton->isVisible());
    EXPECT_EQ(pButton->getState(), Button::kDisabled);
    pButton->setEnabled(true);
    EXPECT_TRUE(pButton->isVisible());
    // Shown again under the resting pointer, it follows the hover.
    EXPECT_EQ(pButton->getImage()->getPixel(0, 0).r, 3);
}

} // namespace
