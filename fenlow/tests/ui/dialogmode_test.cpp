// Dialog mode and the common dialogs over a recording mode on the test doubles: answers by key
// and by click reach the target after the dialog left the stack, dialogs without results close
// silently, the mode below is frozen or kept running, labels wrap at the limit, text keys that
// name images, the message box's fixed width, and the layout centred with the odd pixel dropped.
#include "fenlow/ui/dialogmode.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/theme.h"
#include "fenlow/ui/uitable.h"
#include "orv2/error.h"
#include "support/dialog_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ORV::SmartPtr;
using qoxtest::RecordingMode;

namespace {

using Lines = std::vector<std::string>;

// The codes of the Enter and Escape keys as onKeyDown receives them, equal to the ASCII carriage
// return and escape.
const int kEnter = 13;
const int kEscape = 27;

// Keeps a recording mode at the bottom of the stack that writes what it hears into a journal. A
// test starts a dialog above it, calls take() to discard the lines the start produced, acts, and
// takes again, so the second take() holds only what the action caused. Leaving out the first
// take() would mix lines such as "below:lose" into the comparison.
class DialogModeTest : public ::testing::Test {
protected:
    // The string table has one entry, the key "Hello" with the text "Good day". m_pBelow is read
    // from m_bench, so it has to stay declared after it.
    DialogModeTest() : m_bench("Hello Good day\n"), m_pBelow(m_bench.below()) {}

    GameApp& app() { return m_bench.app(); }
    Lines take() { return m_bench.take(); }
    void click(const SmartPtr<Sprite>& pSprite) { m_bench.click(pSprite); }
    // The buttons of a common dialog's button table, left to right.
    static std::vector<SmartPtr<Button>> buttonsOf(CommonDialog* pDialog) {
        std::vector<SmartPtr<Button>> buttons;
        SmartPtr<Table> pTable = pDialog->getButtonTable();
        for (int i = 0; i < pTable->getCellCount(0); ++i) {
            // The cast is unchecked and holds because the first layer of each cell in row 0 of
            // this table is a button. Putting anything else there would break the tests that use
            // this helper.
            buttons.push_back(ORV::SmartPtr<Button>(static_cast<Button*>(pTable->getObject(0, i, 0).get())));
        }
        return buttons;
    }

    // Members are destroyed in reverse order, so this must stay declared before m_bench: a mode
    // left on the stack at the end of a test still points to it.
    qoxtest::Journal m_journal; // for modes of a test's own; outlives the application
    qoxtest::DialogHarness m_bench;
    RecordingMode* m_pBelow; // owned by the application
};

// The order of the lines is the point: the mode below regains the focus first, then hears the
// result, and is by then the top mode. A target can therefore start another dialog from its
// callback without the old one in the way.
TEST_F(DialogModeTest, AYesNoQuestionAnswersByKeyAndClickAfterLeavingTheStack) {
    struct Case {
        const char* pHow;
        Lines expected;
    };
    const Case cases[] = {
        {"enter", {"below:gain", "below:callback 10 0", "below on top"}},
        {"escape", {"below:gain", "below:callback 20 0", "below on top"}},
        {"click no", {"below:gain", "below:callback 20 0", "below on top"}},
        {"click yes", {"below:gain", "below:callback 10 0", "below on top"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pHow);
        DlgYesNo* pDialog = new DlgYesNo(m_pBelow, "Hello", 10, 20);
        app().startMode(pDialog);
        ASSERT_EQ(app().getTopMode(), pDialog);
        std::vector<SmartPtr<Button>> buttons = buttonsOf(pDialog);
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0]->getText(), "yes");
        EXPECT_EQ(buttons[1]->getText(), "no");
        // A button reports to the dialog, not to the mode below; the dialog turns the button's id
        // into the result, 10 for yes and 20 for no.
        EXPECT_EQ(buttons[0]->getTarget(), pDialog);
        take();
        const std::string sHow = c.pHow;
        if (sHow == "enter" || sHow == "escape") {
            EXPECT_TRUE(app().onKeyDown(sHow == "enter" ? kEnter : kEscape, 0));
        } else {
            click(buttons[sHow == "click yes" ? 0 : 1]);
        }
        EXPECT_EQ(take(), c.expected);
        // The dialog is read after it has ended, which relies on the application not deleting an
        // ended mode at once.
        EXPECT_EQ(pDialog->getState(), GameMode::kStateEnded);
        EXPECT_FALSE(pDialog->getTable()->isVisible());
    }
}

// A result of -1 means that the answer is not offered. Enter tries yes and then ok, Escape tries
// cancel and then no: with yes 1 and ok 2, Enter reports 1; with no 3 and cancel 4, Escape reports
// 4.
TEST_F(DialogModeTest, KeysPreferYesAndCancelAndADialogWithoutResultsClosesSilently) {
    struct Case {
        int nYes, nNo, nOk, nCancel;
        int nKey;
        bool bHandled;
        const char* pHeard; // "" nothing
    };
    const Case cases[] = {
        {1, -1, 2, -1, kEnter, true, "below:callback 1 0"},   // yes before ok
        {-1, -1, 2, -1, kEnter, true, "below:callback 2 0"},  // ok
        {-1, 3, -1, 4, kEscape, true, "below:callback 4 0"},  // cancel before no
        {-1, 3, -1, -1, kEscape, true, "below:callback 3 0"}, // no
        {-1, -1, -1, -1, kEnter, false, ""},                  // nothing offered: not handled
        {-1, -1, -1, -1, kEscape, false, ""},
        {1, 2, 3, 4, 32, false, ""},  // other keys are not the dialog's
        {1, 2, 3, 4, 271, false, ""}, // nor is the keypad's Enter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nKey) + " " + std::to_string(c.nYes) + std::to_string(c.nOk));
        CommonDialog* pDialog = new CommonDialog(m_pBelow);
        pDialog->setYesResult(c.nYes);
        pDialog->setNoResult(c.nNo);
        pDialog->setOkResult(c.nOk);
        pDialog->setCancelResult(c.nCancel);
        app().startMode(pDialog);
        take();
        // The key goes straight to the dialog so that the return value is the dialog's own answer.
        EXPECT_EQ(pDialog->onKeyDown(c.nKey, 0), c.bHandled);
        Lines heard = qoxtest::linesWith(take(), "below:callback");
        EXPECT_EQ(heard, c.pHeard[0] != '\0' ? Lines{c.pHeard} : Lines{});
        // A key that was not handled leaves the dialog open, so it is ended by hand and the next
        // case starts again with only the mode below.
        if (app().getTopMode() == pDialog) {
            pDialog->endMode();
        }
    }
    // A dialog without results: its button closes it, and nobody hears of it.
    CommonDialog* pDialog = new CommonDialog(m_pBelow);
    SmartPtr<Button> pButton(new Button("ok", CommonDialog::kIdOk));
    pDialog->addButton(pButton);
    app().startMode(pDialog);
    take();
    click(pButton);
    EXPECT_EQ(app().getTopMode(), m_pBelow);
    EXPECT_TRUE(qoxtest::linesWith(take(), "below:callback").empty());
    // Nor does anybody with a result but no target.
    DlgMessage* pNoTarget = new DlgMessage(nullptr, "Hello", 5);
    app().startMode(pNoTarget);
    EXPECT_TRUE(app().onKeyDown(kEnter, 0));
    EXPECT_EQ(app().getTopMode(), m_pBelow);
}

// The dialog must be the top mode when it is answered. With another mode above it the callback
// throws, and the target hears no result. Both modes stay on the stack for the application to
// delete.
TEST_F(DialogModeTest, AnsweringADialogThatIsNotOnTopFails) {
    DlgYesNo* pDialog = new DlgYesNo(m_pBelow, nullptr, 1, 2);
    app().startMode(pDialog);
    app().startMode(new RecordingMode(&m_journal, "over"));
    take();
    EXPECT_THROW(pDialog->callback(CommonDialog::kIdYes, 0), ORV::FatalErrorException);
    EXPECT_TRUE(qoxtest::linesWith(take(), "below:callback").empty());
}

// The flag 0x8 is the whole difference between the two kinds: 0x7 freezes the mode below and 0xf
// lets its updates through. The focus is lost in both cases.
TEST_F(DialogModeTest, TheModeBelowIsFrozenOrKeptRunningAndGetsTheFocusBack) {
    for (bool bStop : {true, false}) {
        SCOPED_TRACE(bStop);
        DialogMode* pDialog = new DialogMode(bStop);
        EXPECT_EQ(pDialog->getFlags(), bStop ? 0x7 : 0xf);
        app().startMode(pDialog);
        EXPECT_EQ(take(), Lines{"below:lose"});
        EXPECT_TRUE(app().isCursorVisible());
        app().update(0.02f);
        // The journal gives the time in milliseconds, so the step of 0.02 seconds reads as 20.
        EXPECT_EQ(take(), bStop ? Lines{} : Lines{"below:update 20"});
        pDialog->endMode();
        EXPECT_EQ(take(), Lines{"below:gain"});
        app().update(0.02f);
        EXPECT_EQ(take(), Lines{"below:update 20"});
    }
}

// The shade is made at the start and not in the constructor, so a dialog not yet started has no
// sprites. It is the first sprite in the list, and its low z keeps it behind the dialog's content.
TEST_F(DialogModeTest, TheShadeDimsTheScreenWhenTheDialogStarts) {
    DialogMode* pDialog = new DialogMode(true);
    EXPECT_TRUE(pDialog->getAllSprites().isEmpty());
    app().startMode(pDialog);
    ORV::List<SmartPtr<Sprite>> lSprites = pDialog->getAllSprites();
    ASSERT_FALSE(lSprites.isEmpty());
    SmartPtr<Sprite> pShade = lSprites.get(0);
    EXPECT_EQ(pShade->getZ(), -1000);
    EXPECT_FLOAT_EQ(pShade->getAlpha(), 0.5f);
}

// Measures the text unwrapped and then sets the limit on both sides of that width. A label exactly
// as wide as the limit stays unwrapped, with a fixed width of 0; with the limit one pixel lower it
// is wrapped to nWidth - 1.
TEST_F(DialogModeTest, LabelsWiderThanTheLimitAreWrappedToIt) {
    const char* pText = "Hello there, this is a line of some length";
    SmartPtr<Label> pPlain(new Label(pText));
    Rect rect = pPlain->getScreenRect();
    const int nWidth = int(rect.right - rect.left);
    ASSERT_GT(nWidth, 10);

    DialogMode* pDialog = new DialogMode(true);
    app().startMode(pDialog);
    EXPECT_EQ(pDialog->getMaxLabelWidth(), 500);
    pDialog->setMaxLabelWidth(nWidth);
    EXPECT_EQ(pDialog->addLabel(pText, Table::kAlignLeft)->getFixedWidth(), 0);
    pDialog->setMaxLabelWidth(nWidth - 1);
    SmartPtr<Label> pWrapped = pDialog->addLabel(pText, Table::kAlignLeft);
    EXPECT_EQ(pWrapped->getFixedWidth(), nWidth - 1);
    EXPECT_TRUE(pDialog->isSpriteAdded(pWrapped));
    // A label font given to the dialog goes to every label added afterwards.
    SmartPtr<Font> pFont = app().getTheme()->getFont("Theme::Button");
    pDialog->setLabelFont(pFont);
    EXPECT_EQ(pDialog->addLabel("x", Table::kAlignLeft)->getFont(), pFont);
}

// addText tries its argument as the name of an image, which gives a sprite in the cell and a null
// label; as a string-table key, which gives a label with the entry's text; and otherwise shows the
// argument itself. addNamedImage has no such fallback and throws for an unknown name.
TEST_F(DialogModeTest, TextKeysGiveImagesTheirTextOrThemselves) {
    SmartPtr<Image> pPicture = app().createImage(30, 12, 1);
    app().addImage("text_hello", pPicture);
    DialogMode* pDialog = new DialogMode(true);
    app().startMode(pDialog);
    SmartPtr<Table> pTable = pDialog->getTable();
    pTable->newRow();
    EXPECT_TRUE(ORV::isNULL(pDialog->addText("text_hello", Table::kAlignLeft)));
    SmartPtr<IVisualObject> pObject = pTable->getObject(0, 0, 0);
    Sprite* pSprite = dynamic_cast<Sprite*>(pObject.get());
    ASSERT_NE(pSprite, nullptr);
    EXPECT_EQ(pSprite->getImage(), pPicture);
    pTable->newRow();
    EXPECT_EQ(pDialog->addText("Hello", Table::kAlignLeft)->getText(), "Good day");
    pTable->newRow();
    EXPECT_EQ(pDialog->addText("NoSuchKey", Table::kAlignLeft)->getText(), "NoSuchKey");
    EXPECT_THROW(pDialog->addNamedImage("no_such_picture", Table::kAlignLeft), ORV::Exception);
}

TEST_F(DialogModeTest, AMessageIsWrappedAtAFixedWidthAndAnEmptyOneShowsOnlyOk) {
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile here.
    for (const char* pText : {static_cast<const char*>(nullptr), "", "Hello"}) {
        SCOPED_TRACE(pText != nullptr ? pText : "null");
        std::string sText = pText != nullptr ? pText : "";
        DlgMessage* pDialog = new DlgMessage(m_pBelow, sText.c_str(), 3);
        // Overwritten before the dialog starts, so a dialog that had kept the caller's pointer
        // could not still show "Hello".
        sText = "changed by the caller";
        app().startMode(pDialog);
        SmartPtr<Table> pContent = pDialog->getContentTable();
        std::vector<SmartPtr<Button>> buttons = buttonsOf(pDialog);
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0]->getText(), "ok");
        if (pText == nullptr || pText[0] == '\0') {
            EXPECT_EQ(pContent->getRowCount(), 0);
        } else {
            ASSERT_EQ(pContent->getRowCount(), 1);
            Label* pLabel = static_cast<Label*>(pContent->getObject(0, 0, 0).get());
            // "Hello" is also a string-table key, yet the label does not read "Good day": a
            // message is shown as given, without a lookup.
            EXPECT_EQ(pLabel->getText(), "Hello"); // its own copy of the text
            EXPECT_EQ(pLabel->getFixedWidth(), DlgMessage::kMessageWidth);
        }
        take();
        click(buttons[0]);
        EXPECT_EQ(qoxtest::linesWith(take(), "below:callback"), Lines{"below:callback 3 0"});
    }
}

// Labels and images go into the content table, one row for each call, while the dialog's outer
// table stays at two rows.
TEST_F(DialogModeTest, CommonDialogsGiveEveryLabelAndImageARowOfItsOwn) {
    app().addImage("pic", app().createImage(8, 8, 1));
    CommonDialog* pDialog = new CommonDialog(nullptr);
    pDialog->addLabel("one", Table::kAlignLeft);
    pDialog->addNamedImage("pic", Table::kAlignLeft);
    pDialog->addLabel("two", Table::kAlignLeft);
    SmartPtr<Table> pContent = pDialog->getContentTable();
    EXPECT_EQ(pContent->getRowCount(), 3);
    EXPECT_EQ(pDialog->getTable()->getRowCount(), 2);
    // A button already among the mode's sprites is not added twice.
    SmartPtr<Button> pButton(new Button("ok", 1));
    pDialog->addControl(pButton);
    pDialog->addButton(pButton);
    EXPECT_EQ(pDialog->getControls().getLength(), 1);
    // This dialog was never started, so the application does not own it and the test has to delete
    // it.
    delete pDialog;
}

// Both sizes are odd, so neither margin divides evenly: (640 - 301) / 2 = 169.5 gives 169, and
// (480 - 41) / 2 = 219.5 gives 219. The size is asserted first because these numbers hold only if
// the table adds no padding around its single image.
TEST_F(DialogModeTest, TheLayoutIsCentredWithTheOddPixelDroppedTowardTheTopLeft) {
    DialogMode* pDialog = new DialogMode(true);
    pDialog->getTable()->newRow();
    pDialog->addImage(app().createImage(301, 41, 0), Table::kAlignLeft);
    app().startMode(pDialog);
    int nW = 0;
    int nH = 0;
    pDialog->getTable()->getSize(nW, nH);
    ASSERT_EQ(nW, 301);
    ASSERT_EQ(nH, 41);
    ASSERT_EQ(app().getScreenWidth(), 640);
    ASSERT_EQ(app().getScreenHeight(), 480);
    int nX = 0;
    int nY = 0;
    pDialog->getTable()->getPosition(nX, nY);
    EXPECT_EQ(nX, 169);
    EXPECT_EQ(nY, 219);
    EXPECT_TRUE(pDialog->getTable()->isVisible());
}

} // namespace
