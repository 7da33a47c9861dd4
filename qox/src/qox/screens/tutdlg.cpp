/*
 * Lays out a one-column dialog when it starts: the text, an optional row of icons and an OK
 * button. The constructor only stores its arguments; the marker at the end of the text is looked
 * for in onStart, so getText and hasPowerupRow can change their answers there. The button and the
 * accepted keys lead to callback, which tells the target first and ends the mode second.
 */
#include "qox/screens/tutdlg.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/font.h"
#include "fenlow/graphics/image.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/uitable.h"
#include "orv2/error.h"
#include "qox/screens/powerupinfo.h"

#include <cstring>

using ORV::SmartPtr;

namespace {
const int kIdOk = 1;
} // namespace

TutorialDialog::TutorialDialog(GameMode* pTarget, const char* pText, int nCallbackId, bool bCentered)
    : QOXDialog(true), m_nCallbackId(nCallbackId), m_pTarget(pTarget), m_bCentered(bCentered),
      m_sText(pText != nullptr ? pText : ""), m_bPowerupRow(false) {}

TutorialDialog::~TutorialDialog() {}

int TutorialDialog::callback(int, int) {
    // A second answer in the frame that closed it finds the dialog ended already.
    if (getState() != kStateRunning) {
        return 0;
    }
    if (m_pTarget != nullptr) {
        m_pTarget->callback(m_nCallbackId, 0);
    }
    endMode();
    return 0;
}

void TutorialDialog::onStart() {
    ORV_TRACE("TutorialDialog::onStart");
    QOXDialog::onStart();
    SmartPtr<Table> pTable = getTable();
    size_t nMarker = std::strlen(kPowerupsMarker);
    size_t nLength = std::strlen(m_sText.c_str());
    // The length test comes first, so the compare never starts before the beginning of a short
    // text. For "Hi<POWERUPS>" the lengths are 12 and 10, the compare starts at offset 2, and "Hi"
    // is kept as the text.
    if (nLength >= nMarker && std::strcmp(m_sText.c_str() + nLength - nMarker, kPowerupsMarker) == 0) {
        m_sText = ORV::String(m_sText.c_str(), static_cast<int>(nLength - nMarker));
        m_bPowerupRow = true;
    }
    pTable->newRow();
    pTable->newCell(1);
    SmartPtr<Label> pLabel(new Label(m_sText.c_str(), 0, 0, 1, kTextWidth, true));
    addSprite(pLabel);
    applyLabelStyle(*pLabel);
    pLabel->fitLines();
    pTable->addToCell(pLabel, Table::kAlignLeft | Table::kAlignTop);
    if (m_bPowerupRow) {
        SmartPtr<Table> pIcons(new Table(this));
        for (int i = 0; i < PowerupInfoMode::kPowerupCount; ++i) {
            // The insertion point is changed on a clone, so the image that getImage returned keeps
            // its own.
            SmartPtr<Image> pIcon =
                getImage(ORV::String::format("powerup_%s", PowerupInfoMode::s_apCodes[i]).c_str())->clone();
            pIcon->setInsPoint(0, 0);
            pIcons->newCell(1);
            SmartPtr<Sprite> pSprite(new Sprite(pIcon, 0, 0, 0));
            addSprite(pSprite);
            pIcons->addToCell(pSprite, Table::kAlignMiddle);
        }
        pTable->newRow();
        pTable->newCell(1);
        pTable->addToCell(pIcons, Table::kAlignMiddle);
    }
    pTable->newRow();
    pTable->newCell(1);
    SmartPtr<Button> pButton(new Button("OK", kIdOk));
    addControl(pButton);
    pTable->addToCell(pButton, Table::kAlignHCenter);
    centerOnScreen(true);
    // The raise is relative to the position that centerOnScreen has just set, so it must come
    // after it: a table at y 200 moves to 160.
    if (!m_bCentered) {
        int nX = 0, nY = 0;
        pTable->getPosition(nX, nY);
        pTable->setPosition(nX, nY - kRaise);
    }
}

void TutorialDialog::onGainFocus() {
    getApp()->showCursor(true);
}

void TutorialDialog::update(float fDt) {
    endOnInactivity(fDt);
}

bool TutorialDialog::onKeyDown(int nKey, int nModifiers) {
    return answerOkKeys(nKey, nModifiers, kIdOk);
}
