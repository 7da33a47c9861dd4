/*
 * Fills three dialogs row by row when they start, and turns button ids, keys and clicks into the
 * end of a dialog or the next step of the program. Each onStart runs DialogMode's own start before
 * adding rows, and hands every button both to the mode, with addControl, and to a table cell. In
 * the two dialogs with buttons, the keyboard shortcuts call the same callback as the buttons, so
 * an answer is handled in one place.
 */
#include "fenlow/ui/miscdialogs.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/theme.h"
#include "fenlow/ui/uitable.h"
#include "orv2/error.h"
#include "orv2/random.h"

using ORV::SmartPtr;
using ORV::String;

namespace {

// Key codes must stay int: the keypad's Enter lies above the byte range, and narrowed to 8 bits
// 271 would become 15 and match nothing here.
const int kKeyEnter = 13;
const int kKeyEscape = 27;
const int kKeySpace = 32;
const int kKeyPadEnter = 271;
// Width at which the stock dialogs wrap their labels.
const int kStockLabelWidth = 300;

// The title font of the application's theme on a label that came back (a key naming an image
// gives none).
void useTitleFont(GameApp* pApp, const SmartPtr<Label>& pLabel) {
    if (ORV::notNULL(pLabel)) {
        pLabel->setFont(pApp->getTheme()->getFont("Theme::DialogTitle"));
    }
}

} // namespace

// ---- StartAgainDlg ----

StartAgainDlg::StartAgainDlg(ICallbackTarget* pTarget, int nCancelResult, int nStartNewResult,
                             int nContinueResult, const char* pExtraText)
    : DialogMode(true), m_nCancelResult(nCancelResult), m_nStartNewResult(nStartNewResult),
      m_nContinueResult(nContinueResult), m_pTarget(pTarget), m_bHasExtraText(pExtraText != nullptr),
      m_sExtraText(pExtraText) {
    ORV_ASSERT(pTarget);
}

// Maps the button id to the number the caller chose for it: with results 10, 11 and 12 for cancel,
// start new and continue, id 1 sends 11. An unknown id returns before endMode, so the dialog stays
// open.
int StartAgainDlg::callback(int nId, int) {
    int nResult = 0;
    switch (nId) {
    case kIdCancel:
        nResult = m_nCancelResult;
        break;
    case kIdStartNew:
        nResult = m_nStartNewResult;
        break;
    case kIdContinue:
        nResult = m_nContinueResult;
        break;
    default:
        return 0;
    }
    // The dialog leaves the stack first, so that the target may start a mode of its own.
    endMode();
    m_pTarget->callback(nResult, 0);
    return 0;
}

void StartAgainDlg::onStart() {
    ORV_TRACE("StartAgainDlg::onStart");
    GameApp* pApp = getApp();
    SmartPtr<Table> pTable = getTable();
    DialogMode::onStart();
    setMaxLabelWidth(kStockLabelWidth);
    pTable->newRow();
    useTitleFont(pApp, addText(pApp->getString("SAD_Title"), Table::kAlignMiddle));
    pTable->newRow();
    addImage(pApp->getTheme()->getLongSeparator(), Table::kAlignMiddle);
    // The texts' lines are centred like the title and the buttons: left-aligned lines in a column
    // wider than they are read as pushed to the right.
    pTable->newRow();
    // The first alignment places the label in its cell, the second centres the wrapped lines
    // inside the label; neither replaces the other.
    addLabel(pApp->getString("SAD_MainText"), Table::kAlignMiddle)->setTextAlign(Table::kAlignMiddle);
    // No row is opened for the hook: an override that wants its content below the main text calls
    // newRow itself. The buttons open their own rows.
    addExtraContent(pTable);
    static const struct {
        const char* pKey;
        int nId;
    } kButtons[] = {{"SAD_Continue", kIdContinue}, {"SAD_StartNew", kIdStartNew}, {"SAD_Cancel", kIdCancel}};
    for (const auto& entry : kButtons) {
        SmartPtr<Button> pButton(new Button(pApp->getString(entry.pKey), entry.nId));
        addControl(pButton);
        if (pApp->hasString("SAD_ButtonStyle")) {
            pButton->setStyle(pApp->getString("SAD_ButtonStyle"));
        }
        pTable->newRow();
        pTable->addToCell(pButton, Table::kAlignMiddle);
    }
    // Tests the flag and not the string, because the copy cannot tell a null text from an empty
    // one; an empty text that was given still gets a row.
    if (m_bHasExtraText) {
        pTable->newRow();
        addLabel(m_sExtraText.c_str(), Table::kAlignMiddle)->setTextAlign(Table::kAlignMiddle);
    }
}

bool StartAgainDlg::onKeyDown(int nKey, int nModifiers) {
    // Takes the Cancel button's path, so the target hears m_nCancelResult just as after a click.
    if (nKey == kKeyEscape) {
        callback(kIdCancel, 0);
    }
    return DialogMode::onKeyDown(nKey, nModifiers);
}

// ---- GamePausedDlg ----

GamePausedDlg::GamePausedDlg(const char* pText, bool bAnyKeyResumes, bool bAnyClickResumes)
    : DialogMode(true), m_bAnyKeyResumes(bAnyKeyResumes), m_bAnyClickResumes(bAnyClickResumes),
      m_sText(pText) {}

void GamePausedDlg::onStart() {
    ORV_TRACE("GamePausedDlg::onStart");
    GameApp* pApp = getApp();
    SmartPtr<Table> pTable = getTable();
    DialogMode::onStart();
    setMaxLabelWidth(kStockLabelWidth);
    pTable->newRow();
    useTitleFont(pApp, addText("GPD_Title", Table::kAlignMiddle));
    // A message of three blanks trims to length 0 and gets no row, so it leaves no gap under the
    // title.
    if (m_sText.trim().length() > 0) {
        pTable->newRow();
        addLabel(m_sText.c_str(), Table::kAlignMiddle)->setTextAlign(Table::kAlignMiddle);
    }
    pTable->newRow();
    addNamedImage("separator", Table::kAlignMiddle);
    pTable->newRow();
    addLabel(pApp->getString("GPD_Text"), Table::kAlignMiddle);
}

// The key itself is not looked at. With both flags false, neither this handler nor onMouseDown
// ends the dialog itself; the event goes to DialogMode.
bool GamePausedDlg::onKeyDown(int nKey, int nModifiers) {
    if (m_bAnyKeyResumes) {
        endMode();
        return true;
    }
    return DialogMode::onKeyDown(nKey, nModifiers);
}

bool GamePausedDlg::onMouseDown(int nButton, int nX, int nY) {
    if (m_bAnyClickResumes) {
        endMode();
        return true;
    }
    return DialogMode::onMouseDown(nButton, nX, nY);
}

// ---- ExitConfirmMode ----

ExitConfirmMode::ExitConfirmMode(int nQueryCount)
    : DialogMode(true), m_nQueryCount(nQueryCount > 0 ? nQueryCount : 1), m_pNextMode(nullptr) {}

ExitConfirmMode::~ExitConfirmMode() {
    delete m_pNextMode;
}

void ExitConfirmMode::setNextMode(GameMode* pMode) {
    // Setting the same mode again must change nothing: without this test it would be deleted and
    // the dangling pointer kept.
    if (pMode != m_pNextMode) {
        delete m_pNextMode;
        m_pNextMode = pMode;
    }
}

int ExitConfirmMode::callback(int nId, int) {
    if (nId == kIdYes) {
        confirmExit();
    } else if (nId == kIdNo) {
        cancelExit();
    }
    return 0;
}

void ExitConfirmMode::onStart() {
    ORV_TRACE("ExitConfirmMode::onStart");
    GameApp* pApp = getApp();
    SmartPtr<Table> pTable = getTable();
    DialogMode::onStart();
    pTable->newRow();
    pTable->newCell(2);
    // The process's default generator, so that one seed (ORV::seedDefaultRandom) replays the pick.
    int nQuery = static_cast<int>(ORV::defaultRandom().nextU32() % static_cast<unsigned>(m_nQueryCount));
    // The pick is an unsigned remainder, so it is never negative, and the constructor keeps the
    // count at 1 or more, so the division is defined. With 3 texts, a random 7 gives 7 % 3 = 1 and
    // the key "ECD_QueryExit1".
    String sKey = String::format("ECD_QueryExit%d", nQuery);
    addLabel(pApp->getString(sKey.c_str()), Table::kAlignMiddle);
    pTable->newRow();
    static const struct {
        const char* pCaption;
        int nId;
    } kButtons[] = {{"yes", kIdYes}, {"no", kIdNo}};
    for (const auto& entry : kButtons) {
        SmartPtr<Button> pButton(new Button(entry.pCaption, entry.nId));
        addControl(pButton);
        pTable->newCell(1);
        pTable->addToCell(pButton, Table::kAlignMiddle);
    }
    pApp->showCursor(true);
    centerOnScreen(true);
}

bool ExitConfirmMode::onKeyDown(int nKey, int nModifiers) {
    if (nKey == kKeyEnter || nKey == kKeySpace || nKey == kKeyPadEnter) {
        callback(kIdYes, 0);
        return true;
    }
    return DialogMode::onKeyDown(nKey, nModifiers);
}

void ExitConfirmMode::confirmExit() {
    if (m_pNextMode != nullptr) {
        // The application owns the mode from here on.
        GameMode* pNext = m_pNextMode;
        // Cleared before the hand-over, or the destructor would delete a mode that the application
        // owns.
        m_pNextMode = nullptr;
        getApp()->startMode(pNext);
    } else {
        getApp()->quit(0);
    }
}

void ExitConfirmMode::cancelExit() {
    delete m_pNextMode;
    // The destructor deletes this member too, so it must be null after the delete above.
    m_pNextMode = nullptr;
    getApp()->resetExitConfirm();
    endMode();
}
