/*
 * Lays out two nested tables side by side in one row of the dialog's own table, pictures on the
 * left and text with its button on the right, and centres the whole once both are filled. The
 * button and the accepted keys end in callback, which closes the dialog whatever the id. The text
 * label is kept in a field so that getTextLabel can hand it out after the start.
 */
#include "qox/screens/welcomedlg.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/font.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/uitable.h"
#include "orv2/error.h"

using ORV::SmartPtr;

WelcomeDialog::WelcomeDialog() : QOXDialog(true) {}

WelcomeDialog::~WelcomeDialog() {}

void WelcomeDialog::onStart() {
    ORV_TRACE("WelcomeDialog::onStart");
    QOXDialog::onStart();
    SmartPtr<Table> pLayout = getTable();
    pLayout->newRow();
    pLayout->newCell(1);

    // Left: the logo over the welcome picture.
    SmartPtr<Table> pLeft(new Table(this));
    pLeft->setCellSpacing(5);
    // The order of the names is the order from top to bottom, since each pass opens a new row.
    for (const char* pImage : {"qox_small", "welcome"}) {
        pLeft->newRow();
        pLeft->newCell(1);
        SmartPtr<Sprite> pSprite = addSprite(SmartPtr<Sprite>(new Sprite(pImage, 0, 0, 0)));
        pLeft->addToCell(SmartPtr<IVisualObject>(pSprite.get()), Table::kAlignMiddle);
    }
    pLayout->addToCell(SmartPtr<IVisualObject>(pLeft.get()), Table::kAlignMiddle);
    pLayout->newCell(1);

    // Right: the text over the OK button.
    SmartPtr<Table> pRight(new Table(this));
    pRight->newRow();
    pRight->newCell(1);
    const char* pText = getString("Welcome");
    m_pText = SmartPtr<Label>(new Label(pText, 0, 0, 1, kTextWidth, true));
    addSprite(SmartPtr<Sprite>(m_pText.get()));
    // The shadow and colours are set on a clone, so other users of the label's original font keep
    // their look.
    SmartPtr<Font> pFont = m_pText->getFont()->clone();
    pFont->setShadow(true);
    pFont->setColor(kTextColor);
    pFont->setShadowColor(kShadowColor);
    m_pText->setFont(pFont);
    // The lines are fitted after the final font is set and before the label enters its cell, so
    // the layout works with the size the text really has.
    m_pText->fitLines();
    pRight->addToCell(SmartPtr<IVisualObject>(m_pText.get()), Table::kAlignLeft | Table::kAlignTop);
    pRight->newRow();
    pRight->newCell(1);
    SmartPtr<Button> pOk(new Button("OK", kIdOk));
    addControl(SmartPtr<Control>(pOk.get()));
    pRight->addToCell(SmartPtr<IVisualObject>(pOk.get()), Table::kAlignHCenter);
    pLayout->addToCell(SmartPtr<IVisualObject>(pRight.get()), Table::kAlignMiddle);

    centerOnScreen(true);
}

void WelcomeDialog::onGainFocus() {
    getApp()->showCursor(true);
}

bool WelcomeDialog::onKeyDown(int nKey, int nModifiers) {
    ORV_TRACE("WelcomeDialog::onKeyDown");
    return answerOkKeys(nKey, nModifiers, kIdOk);
}

int WelcomeDialog::callback(int nId, int nData) {
    ORV_TRACE("WelcomeDialog::callback");
    // A second answer after the dialog has ended must not end the mode again.
    if (getState() != kStateEnded) {
        endMode();
    }
    return 0;
}
