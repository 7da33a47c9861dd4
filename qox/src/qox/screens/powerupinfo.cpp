/*
 * Builds and runs a small modal explanation with two pictures, a text and an OK button, stacked as
 * rows of one table. The constructor creates the content, onStart() only measures, centres and
 * shows it, and onEnd() hides it again. The button and the answering keys share one id, and
 * callback() ends the dialog whatever id it gets.
 */
#include "qox/screens/powerupinfo.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/font.h"
#include "fenlow/graphics/image.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/uitable.h"
#include "orv2/error.h"

#include <algorithm>

using ORV::SmartPtr;

// Both arrays are read with the same index, so their entries must stay in the same order as the
// power-up numbers.
const char* const PowerupInfoMode::s_apCodes[PowerupInfoMode::kPowerupCount] = {"ts", "hh", "sh", "cp"};
const char* const PowerupInfoMode::s_apTextKeys[PowerupInfoMode::kPowerupCount] = {
    "PowerupTimestop", "PowerupHappyHour", "PowerupSoapHands", "PowerupCoffeePill"};

namespace {
const int kIdOk = 1;
} // namespace

PowerupInfoMode::PowerupInfoMode(int nPowerup) : QOXDialog(true) {
    ORV_TRACE("PowerupInfoMode::PowerupInfoMode");
    // Clamping keeps the array accesses in range: -1 becomes 0 and 7 becomes 3.
    int nIndex = std::min(kPowerupCount - 1, std::max(PlayState::kPowerupTimeStop, nPowerup));
    const char* pCode = s_apCodes[nIndex];
    SmartPtr<Table> pTable = getTable();
    // The base class's start runs here, named explicitly, because this class's own onStart() does
    // not call it.
    QOXDialog::onStart();
    // The cached pictures keep their insertion points: the dialog places copies by their corner.
    const ORV::String asPictures[2] = {ORV::String::format("powerup_%s", pCode),
                                       ORV::String::format("text_powerup_%s", pCode)};
    for (const ORV::String& sPicture : asPictures) {
        SmartPtr<Image> pImage = getImage(sPicture.c_str())->clone();
        pImage->setInsPoint(0, 0);
        // Each piece is added to the dialog and also put in a table cell of its own row; the table
        // then decides its position, so the coordinates given here are just placeholders.
        SmartPtr<Sprite> pSprite(new Sprite(pImage, 0, 0, 0));
        addSprite(pSprite);
        pTable->newRow();
        pTable->newCell(1);
        pTable->addToCell(pSprite, Table::kAlignMiddle);
    }
    SmartPtr<Label> pLabel(new Label(getString(s_apTextKeys[nIndex]), 0, 0, 1, kTextWidth, true));
    pLabel->setLines(kTextLines);
    addSprite(pLabel);
    applyLabelStyle(*pLabel);
    pTable->newRow();
    pTable->newCell(1);
    pTable->addToCell(pLabel, Table::kAlignMiddle);
    SmartPtr<Button> pButton(new Button("OK", kIdOk));
    addControl(pButton);
    pTable->newRow();
    pTable->newCell(1);
    pTable->addToCell(pButton, Table::kAlignMiddle);
    pTable->setDrawFrame(true);
}

PowerupInfoMode::~PowerupInfoMode() {}

int PowerupInfoMode::callback(int, int) {
    // A second answer in the frame that closed it finds the dialog ended already.
    if (getState() == kStateRunning) {
        endMode();
    }
    return 0;
}

void PowerupInfoMode::onStart() {
    GameApp* pApp = getApp();
    pApp->showCursor(true);
    SmartPtr<Table> pTable = getTable();
    // The size is read only after a layout pass, since it depends on the cells' content. On an 800
    // x 600 screen a 520 x 300 table goes to (140, 150); the second pass below follows the move.
    pTable->updateLayout();
    int nW = 0, nH = 0;
    pTable->getSize(nW, nH);
    pTable->setPosition((pApp->getScreenWidth() - nW) / 2, (pApp->getScreenHeight() - nH) / 2);
    pTable->setVisible(true);
    pTable->updateLayout();
}

void PowerupInfoMode::onEnd() {
    getTable()->setVisible(false);
    getApp()->showCursor(false);
}

void PowerupInfoMode::update(float fDt) {
    endOnInactivity(fDt);
}

bool PowerupInfoMode::onKeyDown(int nKey, int nModifiers) {
    // Passes the OK button's id, so keys and button give the same answer.
    return answerOkKeys(nKey, nModifiers, kIdOk);
}
