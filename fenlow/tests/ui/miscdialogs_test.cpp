// The stock dialogs over a recording mode, with their texts from a string-table fixture: the
// start-again question's rows, answers (Escape included, whatever the cancel value), button
// style and wrapping; the paused notice's rows and the keys and clicks that may dismiss it; the
// quit question's random texts, the keys that quit, the no that closes it, the next mode that
// takes the place of quitting, and a count of 0.
#include "fenlow/ui/miscdialogs.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/uitable.h"
#include "orv2/random.h"
#include "support/dialog_harness.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

using ORV::SmartPtr;
using qoxtest::DialogHarness;
using qoxtest::RecordingMode;

namespace {

using Lines = std::vector<std::string>;

const int kEnter = 13;
const int kEscape = 27;
const int kSpace = 32;
const int kPadEnter = 271;

// A run of words far wider than 300 pixels in any font.
const std::string kLong =
    "AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA "
    "AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA";

const std::string kStrings = "SAD_Title Start again\n"
                             "SAD_MainText " +
                             kLong +
                             "\n"
                             "SAD_Continue Go on\n"
                             "SAD_StartNew Afresh\n"
                             "SAD_Cancel Not now\n"
                             "GPD_Title Paused\n"
                             "GPD_Text Press any key\n"
                             "ECD_QueryExit0 Leave 0\n"
                             "ECD_QueryExit1 Leave 1\n"
                             "ECD_QueryExit2 Leave 2\n"
                             "ECD_QueryExit3 Leave 3\n"
                             "ECD_QueryExit4 Leave 4\n"
                             "ECD_QueryExit5 Leave 5\n";

// The object of the first layer of a cell, as the class it is.
template <class T>
T* objectAt(const SmartPtr<Table>& pTable, int nRow, int nCell = 0) {
    return dynamic_cast<T*>(pTable->getObject(nRow, nCell, 0).get());
}

TEST(StartAgainDlgTest, RowsAreTitleSeparatorTextButtonsAndTheExtraTextAllWrappedAt300) {
    DialogHarness bench(kStrings);
    std::string sExtra = kLong;
    StartAgainDlg* pDialog = new StartAgainDlg(bench.below(), -1, 15, 11, sExtra.c_str());
    sExtra = "changed by the caller";
    bench.app().startMode(pDialog);
    SmartPtr<Table> pTable = pDialog->getTable();
    ASSERT_EQ(pTable->getRowCount(), 7);
    Label* pTitle = objectAt<Label>(pTable, 0);
    ASSERT_NE(pTitle, nullptr);
    EXPECT_EQ(pTitle->getText(), "Start again");
    EXPECT_NE(objectAt<Sprite>(pTable, 1), nullptr);
    Label* pMain = objectAt<Label>(pTable, 2);
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(pMain->getFixedWidth(), 300);
    const char* const kCaptions[] = {"Go on", "Afresh", "Not now"};
    for (int i = 0; i < 3; ++i) {
        Button* pButton = objectAt<Button>(pTable, 3 + i);
        ASSERT_NE(pButton, nullptr);
        EXPECT_EQ(pButton->getText(), kCaptions[i]);
        EXPECT_EQ(pButton->getStyle(), "");
    }
    Label* pExtra = objectAt<Label>(pTable, 6);
    ASSERT_NE(pExtra, nullptr);
    EXPECT_EQ(pExtra->getText(), kLong.c_str()); // the dialog's own copy
    EXPECT_EQ(pExtra->getFixedWidth(), 300);
    EXPECT_TRUE(pTable->isVisible());
}

TEST(StartAgainDlgTest, AnswersReachTheTargetAfterTheDialogClosesAndEscapeCancels) {
    struct Case {
        const char* pHow;
        int nRow; // the button's row; -1 a key
        int nKey; // the key pressed
        Lines expected;
    };
    const Case cases[] = {
        {"continue", 3, 0, {"below:callback 11 0"}},
        {"start new", 4, 0, {"below:callback 15 0"}},
        {"cancel", 5, 0, {"below:callback -1 0"}},
        {"escape", -1, kEscape, {"below:callback -1 0"}},
        {"enter", -1, kEnter, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pHow);
        DialogHarness bench(kStrings);
        StartAgainDlg* pDialog = new StartAgainDlg(bench.below(), -1, 15, 11, nullptr);
        bench.app().startMode(pDialog);
        EXPECT_EQ(pDialog->getTable()->getRowCount(), 6); // no extra text
        bench.take();
        if (c.nRow >= 0) {
            bench.click(SmartPtr<Sprite>(objectAt<Button>(pDialog->getTable(), c.nRow)));
        } else {
            // Escape answers, yet is left to the application as not handled.
            EXPECT_FALSE(pDialog->onKeyDown(c.nKey, 0));
        }
        Lines journal = bench.take();
        EXPECT_EQ(qoxtest::linesWith(journal, "below:callback"), c.expected);
        if (!c.expected.empty()) {
            EXPECT_EQ(qoxtest::linesWith(journal, "below on top").size(), 1u);
            EXPECT_EQ(bench.app().getTopMode(), bench.below());
        } else {
            EXPECT_EQ(bench.app().getTopMode(), pDialog);
        }
    }
}

TEST(StartAgainDlgTest, TheButtonStyleComesFromTheStringTable) {
    DialogHarness bench(kStrings + "SAD_ButtonStyle Wide\n");
    StartAgainDlg* pDialog = new StartAgainDlg(bench.below(), 0, 1, 2, nullptr);
    bench.app().startMode(pDialog);
    for (int nRow = 3; nRow < 6; ++nRow) {
        EXPECT_EQ(objectAt<Button>(pDialog->getTable(), nRow)->getStyle(), "wide");
    }
}

TEST(GamePausedDlgTest, AMessageOfBlanksShowsNoRowAndTheFlagsDecideWhatDismisses) {
    struct Case {
        const char* pText;
        bool bAnyKey;
        bool bAnyClick;
        int nRows;
        bool bKeyEnds;
        bool bClickEnds;
    };
    const Case cases[] = {
        {"  \t ", true, false, 3, true, false},
        {nullptr, false, true, 3, false, true},
        {" Back soon ", false, false, 4, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pText != nullptr ? c.pText : "null");
        DialogHarness bench(kStrings);
        bench.app().addImage("separator", bench.app().createImage(60, 4, 0));
        GamePausedDlg* pDialog = new GamePausedDlg(c.pText, c.bAnyKey, c.bAnyClick);
        bench.app().startMode(pDialog);
        SmartPtr<Table> pTable = pDialog->getTable();
        ASSERT_EQ(pTable->getRowCount(), c.nRows);
        EXPECT_EQ(objectAt<Label>(pTable, 0)->getText(), "Paused");
        EXPECT_EQ(objectAt<Sprite>(pTable, c.nRows - 2)->getImage(), bench.app().getImage("separator"));
        EXPECT_EQ(objectAt<Label>(pTable, c.nRows - 1)->getText(), "Press any key");
        if (c.nRows == 4) {
            EXPECT_EQ(objectAt<Label>(pTable, 1)->getText(), c.pText);
        }
        EXPECT_EQ(bench.app().onKeyDown('a', 0), c.bKeyEnds);
        EXPECT_EQ(bench.app().getTopMode() == pDialog, !c.bKeyEnds);
        if (!c.bKeyEnds) {
            bench.app().onMouseDown(1, 5, 5);
            EXPECT_EQ(bench.app().getTopMode() == pDialog, !c.bClickEnds);
        }
        // The notice leaves its layout as it was when it ends.
        EXPECT_TRUE(pTable->isVisible());
        EXPECT_TRUE(bench.heard().empty());
    }
}

// The question text the quit dialog shows.
std::string questionOf(ExitConfirmMode* pDialog) {
    return objectAt<Label>(pDialog->getTable(), 0)->getText().c_str();
}

TEST(ExitConfirmModeTest, TheQuestionIsPickedAmongTheCountedTextsOnly) {
    DialogHarness bench(kStrings);
    // The pick is the default generator's next output modulo the count: after a seed, the
    // reference MT19937 (std::mt19937) says which question comes.
    std::set<std::string> shown;
    for (unsigned nSeed = 1; nSeed <= 30; ++nSeed) {
        ORV::seedDefaultRandom(nSeed);
        ExitConfirmMode* pDialog = new ExitConfirmMode(5);
        bench.app().startMode(pDialog);
        EXPECT_EQ(pDialog->getTable()->getCell(0, 0)->nSpan, 2);
        std::string sExpected = "Leave " + std::to_string(std::mt19937(nSeed)() % 5);
        EXPECT_EQ(questionOf(pDialog), sExpected) << "seed " << nSeed;
        shown.insert(questionOf(pDialog));
        pDialog->callback(ExitConfirmMode::kIdNo, 0);
    }
    EXPECT_EQ(shown, (std::set<std::string>{"Leave 0", "Leave 1", "Leave 2", "Leave 3", "Leave 4"}));
    // A count of 0 asks the first question instead of dividing by zero.
    ExitConfirmMode* pDialog = new ExitConfirmMode(0);
    bench.app().startMode(pDialog);
    EXPECT_EQ(questionOf(pDialog), "Leave 0");
}

TEST(ExitConfirmModeTest, EnterSpaceAndKeypadEnterQuitEscapeDoesNotAndNoCloses) {
    struct Case {
        const char* pHow;
        int nKey; // 0: click "no"
        bool bQuits;
    };
    const Case cases[] = {
        {"enter", kEnter, true},    {"space", kSpace, true}, {"keypad enter", kPadEnter, true},
        {"escape", kEscape, false}, {"no", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pHow);
        DialogHarness bench(kStrings);
        ExitConfirmMode* pDialog = new ExitConfirmMode(5);
        bench.app().startMode(pDialog);
        ASSERT_EQ(pDialog->getTable()->getCellCount(1), 2);
        EXPECT_EQ(objectAt<Button>(pDialog->getTable(), 1, 0)->getText(), "yes");
        if (c.nKey != 0) {
            EXPECT_EQ(bench.app().onKeyDown(c.nKey, 0), c.bQuits);
            EXPECT_EQ(bench.app().getTopMode(), pDialog);
        } else {
            bench.click(SmartPtr<Sprite>(objectAt<Button>(pDialog->getTable(), 1, 1)));
            EXPECT_EQ(bench.app().getTopMode(), bench.below());
        }
        EXPECT_EQ(bench.app().isQuitRequested(), c.bQuits);
        EXPECT_EQ(bench.app().getExitCode(), 0);
    }
}

TEST(ExitConfirmModeTest, ANextModeIsStartedInsteadOfQuittingOrDeletedOnNo) {
    qoxtest::Journal journal; // outlives the application
    DialogHarness bench(kStrings);
    for (bool bYes : {true, false}) {
        SCOPED_TRACE(bYes);
        ExitConfirmMode* pDialog = new ExitConfirmMode(1);
        RecordingMode* pNext = new RecordingMode(&journal, "next");
        pDialog->setNextMode(pNext);
        bench.app().startMode(pDialog);
        journal.clear();
        pDialog->callback(bYes ? ExitConfirmMode::kIdYes : ExitConfirmMode::kIdNo, 0);
        EXPECT_FALSE(bench.app().isQuitRequested());
        if (bYes) {
            EXPECT_EQ(bench.app().getTopMode(), pNext);
            EXPECT_EQ(bench.app().getMode(1), pDialog); // the question stays under it
            pNext->endMode();
            pDialog->endMode();
        } else {
            EXPECT_EQ(journal, Lines{"next:deleted"});
            EXPECT_EQ(bench.app().getTopMode(), bench.below());
        }
    }
    // A next mode never started goes with the dialog.
    ExitConfirmMode* pDialog = new ExitConfirmMode(1);
    pDialog->setNextMode(new RecordingMode(&journal, "unused"));
    journal.clear();
    delete pDialog;
    EXPECT_EQ(journal, Lines{"unused:deleted"});
}

} // namespace
