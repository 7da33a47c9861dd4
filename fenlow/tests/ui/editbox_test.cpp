// The edit box in a mode of an application on the test doubles, driven through the
// application's key and character dispatch as a player's typing arrives: a table of cases for
// insertion, UTF-8, the allowed and forbidden sets, the length and width limits, caret keys with
// and without modifiers, deletion, notifications and the keys passed on to the mode; then focus.
#include "fenlow/ui/editbox.h"

#include "fenlow/app/gamemode.h"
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

// One input: a typed character (nChar) or a key press (nKey with modifiers).
struct Input {
    int nChar;
    int nKey;
    int nModifiers;
};
Input ch(int nChar) {
    return {nChar, 0, 0};
}
Input key(int nKey, int nModifiers = 0) {
    return {0, nKey, nModifiers};
}
std::vector<Input> typed(const char* pText) {
    std::vector<Input> inputs;
    for (const char* p = pText; *p != 0; ++p) {
        inputs.push_back(ch(static_cast<unsigned char>(*p)));
    }
    return inputs;
}
std::vector<Input> operator+(std::vector<Input> a, const std::vector<Input>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const int kBackspace = 8;
const int kReturn = 13;
const int kEscape = 27;
const int kDelete = 127;
const int kRight = 275;
const int kLeft = 276;
const int kHome = 278;
const int kEnd = 279;
const int kShift = 0x1;
const int kCapsLock = 0x2000;
const int kNumLock = 0x1000;

struct Case {
    const char* pName;
    const char* pText;                  // the text before the inputs (the caret at its end)
    int nMaxLength;                     // -1 none
    const char* pAllowed;               // "" any
    const char* pForbidden;             // "" none
    int nWidthInAs;                     // fixed width of that many "A"s; 0 none
    std::vector<Input> input;           // what the player does
    const char* pExpected;              // the text afterwards
    int nCursor;                        // the caret afterwards
    int nNotified;                      // notifications (the box has id 5)
    std::vector<std::string> modeHeard; // keys and characters that reached the mode
};

class EditBoxTest : public qoxtest::UiModeFixture {
protected:
    void SetUp() override {
        UiModeFixture::SetUp();
        qoxtest::installThemeFixture(m_harness.app());
        startRecordingMode();
    }
    SmartPtr<EditBox> addFocused(SmartPtr<EditBox> pBox) {
        pBox->setPosition(10, 10);
        m_pMode->addControl(pBox);
        pBox->setFocus();
        return pBox;
    }
    void run(const std::vector<Input>& inputs) {
        for (const Input& in : inputs) {
            if (in.nChar != 0) {
                m_harness.app().onChar(in.nChar);
            } else {
                m_harness.app().onKeyDown(in.nKey, in.nModifiers);
            }
        }
    }
    std::vector<std::string> heard(const std::string& sWhat) {
        return qoxtest::linesWith(m_journal, "mode:" + sWhat);
    }
};

using Lines = std::vector<std::string>;

TEST_F(EditBoxTest, TypingAndEditingFollowTheLimitsAndTheCaret) {
    const std::string sUtf8 = "a\xC3\xA9\xE2\x82\xAC"; // a, e acute, euro sign
    const std::vector<Case> cases = {
        {"plain typing", "", -1, "", "", 0, typed("abc"), "abc", 3, 3, {}},
        {"maximum length swallows", "abc", 3, "", "", 0, typed("d"), "abc", 3, 0, {}},
        {"digits only: a letter reaches the mode",
         "",
         -1,
         "0123456789",
         "",
         0,
         typed("a5"),
         "5",
         1,
         1,
         {"mode:char 97"}},
        {"a forbidden blank reaches the mode",
         "",
         -1,
         "",
         " ",
         0,
         typed("a b"),
         "ab",
         2,
         2,
         {"mode:char 32"}},
        {"outside ASCII inserts the UTF-8 form",
         "a",
         -1,
         "",
         "",
         0,
         {ch(0xE9), ch(0x20AC)},
         sUtf8.c_str(),
         3,
         2,
         {}},
        {"a lone surrogate half is refused", "", -1, "", "", 0, {ch(0xD800)}, "", 0, 0, {"mode:char 55296"}},
        {"insertion at the caret",
         "abcd",
         -1,
         "",
         "",
         0,
         {key(kHome), key(kRight), ch('X')},
         "aXbcd",
         2,
         1,
         {}},
        {"backspace and delete",
         "abcd",
         -1,
         "",
         "",
         0,
         {key(kLeft), key(kBackspace), key(kEnd), key(kDelete)},
         "abd",
         3,
         2,
         {}},
        {"backspace at 0 still notifies", "ab", -1, "", "", 0, {key(kHome), key(kBackspace)}, "ab", 0, 1, {}},
        {"multi-byte characters count as one",
         sUtf8.c_str(),
         -1,
         "",
         "",
         0,
         {key(kLeft), key(kBackspace)},
         "a\xE2\x82\xAC",
         1,
         1,
         {}},
        {"shift+left is not handled",
         "ab",
         -1,
         "",
         "",
         0,
         {key(kLeft, kShift)},
         "ab",
         2,
         0,
         {"mode:keydown 276 1"}},
        {"caps and num lock do not count",
         "ab",
         -1,
         "",
         "",
         0,
         {key(kLeft, kCapsLock | kNumLock)},
         "ab",
         1,
         0,
         {}},
        {"return and escape go to the mode",
         "ab",
         -1,
         "",
         "",
         0,
         {key(kReturn), key(kEscape)},
         "ab",
         2,
         0,
         {"mode:keydown 13 0", "mode:keydown 27 0"}},
        {"return with a modifier is left alone",
         "ab",
         -1,
         "",
         "",
         0,
         {key(kReturn, kShift)},
         "ab",
         2,
         0,
         {"mode:keydown 13 1"}},
        {"fixed width swallows what does not fit", "", -1, "", "", 2, typed("AAA"), "AA", 2, 2, {}},
    };
    SmartPtr<Font> pFont = m_pMode->getFont("Theme::Default");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        int nWidth =
            c.nWidthInAs == 0 ? 0 : pFont->getTextWidth(std::string(size_t(c.nWidthInAs), 'A').c_str());
        SmartPtr<EditBox> pBox = addFocused(new EditBox(0, 0, 0, nWidth, true));
        pBox->setText(c.pText);
        pBox->setCursor(1000);
        pBox->setMaxLength(c.nMaxLength);
        pBox->setAllowedChars(c.pAllowed);
        pBox->setForbiddenChars(c.pForbidden);
        pBox->setId(5);
        m_journal.clear();
        run(c.input);
        EXPECT_EQ(pBox->getText(), c.pExpected);
        EXPECT_EQ(pBox->getCursor(), c.nCursor);
        EXPECT_EQ(int(heard("callback 5").size()), c.nNotified);
        Lines modeHeard = heard("keydown");
        for (const std::string& s : heard("char")) {
            modeHeard.push_back(s);
        }
        EXPECT_EQ(modeHeard, c.modeHeard);
        m_pMode->removeSprite(pBox);
    }
}

TEST_F(EditBoxTest, WithoutAnIdNothingIsNotifiedAndFocusMovesTheCaret) {
    SmartPtr<EditBox> pBox = new EditBox();
    pBox->setText("abc");
    EXPECT_EQ(pBox->getId(), -1);
    EXPECT_TRUE(pBox->isFocusable());
    m_pMode->addControl(pBox);
    EXPECT_EQ(pBox->getTarget(), m_pMode);
    int nUnfocusedWidth = pBox->getImage()->getWidth();

    // A press on the box gives it the focus, the caret goes to the end and the box widens.
    pBox->setCursor(1);
    m_harness.clickAt(pBox->getScreenPixelRect());
    EXPECT_TRUE(pBox->hasFocus());
    EXPECT_EQ(pBox->getCursor(), 3);
    EXPECT_EQ(pBox->getImage()->getWidth(), nUnfocusedWidth + pBox->getFont()->getTextWidth("__"));

    run(typed("d") + std::vector<Input>{key(kBackspace)});
    EXPECT_EQ(pBox->getText(), "abc");
    EXPECT_TRUE(heard("callback").empty());

    // Setting a shorter text pulls the caret to its end; setCursor holds it to the text.
    pBox->setText("x");
    EXPECT_EQ(pBox->getCursor(), 1);
    pBox->setCursor(-4);
    EXPECT_EQ(pBox->getCursor(), 0);

    // Another control takes the focus: the caret's room goes.
    pBox->releaseFocus();
    EXPECT_FALSE(pBox->hasFocus());
    EXPECT_EQ(pBox->getImage()->getWidth(), SmartPtr<Label>(new Label("x"))->getImage()->getWidth());
}

} // namespace
