/*
 * Stacks two layers in one table cell: the clickable button goes in first and the still empty
 * content table second, so that what the caller fills in later lies over the button.
 */
#include "qox/screens/menubutton.h"

#include "fenlow/app/gamemode.h"
#include "fenlow/graphics/image.h"
#include "fenlow/ui/custombutton.h"
#include "orv2/error.h"

using ORV::SmartPtr;

QOXMenuSelection::QOXMenuSelection(GameMode* pOwner, int nId, bool bWithImages) : Table(pOwner) {
    ORV_TRACE("QOXMenuSelection::QOXMenuSelection");
    SmartPtr<Image> pActive = pOwner->getImage("bigbutton_active");
    SmartPtr<Image> pHighlight = pOwner->getImage("bigbutton_highlight");
    SmartPtr<Image> pPushed = pOwner->getImage("bigbutton_pushed");
    if (!bWithImages) {
        pActive = pHighlight = pPushed = nullptr;
    }
    // The active picture is passed twice; without images the four pictures are all null.
    m_pButton = new CustomButton(nId, pActive, pPushed, pHighlight, pActive);
    pOwner->addControl(m_pButton.get());
    addToCell(m_pButton.get(), kAlignMiddle);
    m_pContent = new Table(pOwner);
    addToCell(m_pContent.get(), kAlignMiddle);
}

QOXMenuSelection::~QOXMenuSelection() {
    m_pContent = nullptr;
}
