/*
 * Gives the game's dialogs one label style and shared answers to OK keys and to inactivity. A
 * label added through addLabel is built by DialogMode first and restyled afterwards, while
 * addLabelTo leaves the style alone. Derived dialogs call answerOkKeys and endOnInactivity from
 * their own key and update hooks.
 */
#include "qox/app/qoxdialog.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/font.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/uitable.h"
#include "orv2/error.h"
#include "qox/app/helpers.h"

using ORV::SmartPtr;

const Color QOXDialog::kTextColor(0, 0, 0, 255);
const Color QOXDialog::kShadowColor(255, 128, 0, 255);

QOXDialog::QOXDialog(bool bStopBelow) : DialogMode(bStopBelow) {}

QOXDialog::QOXDialog() : DialogMode(true) {}

QOXDialog::~QOXDialog() {}

GameApp* QOXDialog::getApp() {
    return GameApp::get();
}

SmartPtr<Label> QOXDialog::addLabelTo(SmartPtr<Table> pTable, const char* pText, int nAlign) {
    return DialogMode::addLabelTo(pTable, pText, nAlign);
}

SmartPtr<Label> QOXDialog::addLabel(const char* pText, int nAlign) {
    ORV_TRACE("QOXDialog::addLabel");
    SmartPtr<Label> pLabel = DialogMode::addLabel(pText, nAlign);
    applyLabelStyle(*pLabel);
    return pLabel;
}

void QOXDialog::applyLabelStyle(Label& label) {
    // The style goes on a clone, so anything else drawn with the label's original font keeps its
    // look.
    SmartPtr<Font> pFont = label.getFont()->clone();
    pFont->setShadow(true);
    pFont->setColor(kTextColor);
    pFont->setShadowColor(kShadowColor);
    label.setFont(pFont);
}

bool QOXDialog::isOkKey(int nKey) {
    const int kKeyEnter = 13, kKeySpace = 32, kKeyPadEnter = 271;
    return nKey == kKeyEnter || nKey == kKeySpace || nKey == kKeyPadEnter;
}

bool QOXDialog::answerOkKeys(int nKey, int nModifiers, int nOkId) {
    if (isOkKey(nKey)) {
        callback(nOkId, 0);
    }
    // This runs even after callback has answered, so the callback must leave the dialog object
    // alive.
    return DialogMode::onKeyDown(nKey, nModifiers);
}

void QOXDialog::endOnInactivity(float fDt) {
    if (DialogTimeout::update(fDt)) {
        endMode();
    }
}
