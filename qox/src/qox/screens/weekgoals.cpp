/*
 * Fills a two-column card from the play state once, in onStart: titles are pictures, and values
 * are either labels or pictures whose names are computed from the numbers. Later changes of the
 * state do not reach a card that is already built. The button, the accepted keys and the
 * inactivity timer all go through callback with kIdGo, which is the one place here that ends the
 * dialog.
 */
#include "qox/screens/weekgoals.h"

#include "qox/app/helpers.h"
#include "qox/sim/playstate.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/uitable.h"
#include "orv2/error.h"

#include <algorithm>

using ORV::SmartPtr;
using ORV::String;

namespace {

const int kLeft = 0x22;  // right, vertically centred
const int kRight = 0x21; // left, vertically centred

} // namespace

WeekGoalDialog::WeekGoalDialog(PlayState* pState) : QOXDialog(true), m_pState(pState) {}

WeekGoalDialog::~WeekGoalDialog() {}

const char* WeekGoalDialog::difficultyName(int nDifficulty) {
    static const char* const apNames[4] = {"Easy", "Medium", "Hard", "Impossible"};
    // Clamping keeps the index inside the table: 7 reads the last name and -2 the first.
    return apNames[std::min(PlayState::kDifficultyImpossible,
                            std::max(PlayState::kDifficultyEasy, nDifficulty))];
}

String WeekGoalDialog::timeImageName(float fSeconds) {
    // The cast drops the fraction, so 330 seconds are 5.5 minutes and give "text_5min". A picture
    // must exist for the resulting whole minute.
    return String::format("text_%dmin", static_cast<int>(fSeconds / 60.0));
}

String WeekGoalDialog::difficultyImageName(int nDifficulty) {
    String sName = String("text_") + difficultyName(nDifficulty);
    return sName.toLower();
}

String WeekGoalDialog::workplaceName(int nWorkplace) {
    GameApp* pApp = getApp();
    // Here "Scene%d" is itself the key to look up, percent sign included, and not a pattern to
    // fill in. Without that key, workplace 3 is looked up as "Scene3".
    if (pApp->hasString("Scene%d")) {
        return pApp->formatString("Scene%d", "%d", nWorkplace);
    }
    return pApp->getString(String::format("Scene%d", nWorkplace).c_str());
}

void WeekGoalDialog::onStart() {
    ORV_TRACE("WeekGoalDialog::onStart");
    QOXDialog::onStart();
    SmartPtr<Table> pTable = getTable();
    // Leaves the second cell of the new row open, so the add call that follows each use puts the
    // value there. Calling it twice in succession would leave a title without a value.
    auto row = [&](const char* pTitle) {
        pTable->newRow();
        pTable->newCell(1);
        addNamedImage(pTitle, kLeft);
        pTable->newCell(1);
    };
    auto separator = [&]() {
        pTable->newRow();
        pTable->newCell(2);
        addNamedImage("bubble_separator", Table::kAlignMiddle);
    };
    // The values written as labels take the size of the value pictures below them.
    setLabelFont(getFont("Rovia::CardValue"));
    row("text_week");
    // The stored count starts a step lower than what the player reads: a count of 0 is shown as
    // week 1.
    addLabel(String::format("%d", m_pState->m_nDayCount + 1).c_str(), kRight);
    row("text_workplace");
    addLabel(workplaceName(m_pState->m_nWorkplace).c_str(), kRight);
    row("text_salesgoal");
    addLabel(String::format("$%d", m_pState->m_nSalesGoal).c_str(), kRight);
    separator();
    row("text_time");
    addNamedImage(timeImageName(m_pState->m_fDayLength).c_str(), kRight);
    row("text_difficulty");
    addNamedImage(difficultyImageName(m_pState->m_nDifficulty).c_str(), kRight);
    separator();
    pTable->newRow();
    pTable->newCell(2);
    SmartPtr<Button> pGo(new Button("go", kIdGo));
    addControl(SmartPtr<Control>(pGo.get()));
    pTable->addToCell(SmartPtr<IVisualObject>(pGo.get()), Table::kAlignMiddle);

    pTable->setDrawFrame(true);
    getApp()->showCursor(true);
    centerOnScreen(true);
}

void WeekGoalDialog::onEnd() {
    ORV_TRACE("WeekGoalDialog::onEnd");
    QOXDialog::onEnd();
    getTable()->setVisible(false);
    getApp()->showCursor(false);
}

void WeekGoalDialog::onGainFocus() {
    getApp()->showCursor(true);
}

void WeekGoalDialog::update(float fDt) {
    // Repeated on each update, so the cursor comes back even if something else hid it while the
    // card is up.
    getApp()->showCursor(true);
    if (DialogTimeout::update(fDt)) {
        // Reset before the press, so an expiry that has been handled does not stay pending.
        DialogTimeout::reset();
        callback(kIdGo, 0);
    }
}

bool WeekGoalDialog::onKeyDown(int nKey, int nModifiers) {
    ORV_TRACE("WeekGoalDialog::onKeyDown");
    // Any key counts as activity, including those that are passed on to the base.
    DialogTimeout::reset();
    if (nKey == kKeyEnter || nKey == kKeySpace || nKey == kKeyPadEnter) {
        callback(kIdGo, 0);
        return true;
    }
    return QOXDialog::onKeyDown(nKey, nModifiers);
}

int WeekGoalDialog::callback(int nId, int nData) {
    ORV_TRACE("WeekGoalDialog::callback");
    // Only once: a second press in the frame that ended the card changes nothing.
    if (nId == kIdGo && getState() != kStateEnded) {
        endMode();
    }
    return 0;
}
