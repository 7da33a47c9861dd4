/*
 * Joins two toggle buttons, a check image and a caption, into one radio button and keeps their
 * checked states equal. setUp builds the check half first, then the caption half with the check
 * half as partner, and finally links back; only then can a change on either half reach the other.
 * Text captions are rendered by a temporary Label whose image the caption half shows. RadioGroup
 * works purely through the public id and checked-state methods of its buttons.
 */
#include "fenlow/ui/radiobutton.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"

#include <algorithm>

using ORV::SmartPtr;
using ORV::String;

// ---- RadioCustomButton ----

RadioCustomButton::RadioCustomButton(RadioCustomButton* pPartner, int nId, SmartPtr<Image> pNormal,
                                     SmartPtr<Image> pPushed, SmartPtr<Image> pHighlighted,
                                     SmartPtr<Image> pDisabled)
    : CustomToggleButton(nId, pNormal, pPushed, pHighlighted, pDisabled), m_pPartner(pPartner) {
    if (m_pPartner != nullptr) {
        // Copies the state with the base setter, so nothing is sent back to the partner.
        ToggleButton::setChecked(m_pPartner->isChecked());
    }
}

// The own state must change before the partner is told, since that is what ends the mutual calls.
// Checking A while B is unchecked sets A, then calls B; B sets itself, finds A already checked and
// stops.
void RadioCustomButton::setChecked(bool bChecked) {
    ToggleButton::setChecked(bChecked);
    if (m_pPartner != nullptr && m_pPartner->isChecked() != bChecked) {
        m_pPartner->setChecked(bChecked);
    }
}

// ---- RadioButton ----

RadioButton::RadioButton(GameMode* pOwner, const char* pCaptionKey, int nId) : Table(pOwner) {
    ORV_TRACE("RadioButton::RadioButton");
    SmartPtr<Image> pUnchecked;
    SmartPtr<Image> pChecked;
    GameApp::get()->getTheme()->getRadioButtonImages(pUnchecked, pChecked);
    setUp(pUnchecked, pChecked, pCaptionKey, nId);
}

RadioButton::RadioButton(GameMode* pOwner, SmartPtr<Image> pUnchecked, SmartPtr<Image> pChecked,
                         const char* pCaptionKey, int nId)
    : Table(pOwner) {
    ORV_TRACE("RadioButton::RadioButton");
    setUp(pUnchecked, pChecked, pCaptionKey, nId);
}

void RadioButton::setUp(SmartPtr<Image> pUnchecked, SmartPtr<Image> pChecked, const char* pCaptionKey,
                        int nId) {
    ORV_TRACE("RadioButton::setUp");
    GameApp* pApp = GameApp::get();
    String sKey = pCaptionKey != nullptr ? pCaptionKey : "";
    ORV::setTraceArg(sKey.c_str());
    setName(("Radio::" + sKey).c_str());

    bool bImageCaption = sKey != "" && pApp->imageExists(sKey.c_str());
    if (!bImageCaption) {
        m_sCaption = pApp->hasString(sKey.c_str()) ? String(pApp->getString(sKey.c_str())) : sKey;
    }

    newCell(1);
    m_pCheckButton = new RadioCustomButton(nullptr, nId, pUnchecked, pChecked, pUnchecked, nullptr);
    m_pCheckButton->setFlags(kButtonFlags);
    if (getOwner() != nullptr) {
        getOwner()->addControl(m_pCheckButton);
    }
    addToCell(m_pCheckButton, kAlignVCenter);

    SmartPtr<Image> pCaption;
    if (bImageCaption) {
        pCaption = pApp->getImage(sKey.c_str());
    } else {
        // A placeholder for a text caption: the button's constructor wants its images now, while
        // setCaption can run only once the button exists, and then replaces them. The std::max
        // calls keep both sides at least 1 pixel.
        SmartPtr<Font> pFont = pApp->getTheme()->getFont("Theme::Default");
        pCaption =
            pApp->createImage(std::max(1, pFont->getTextWidth("")), std::max(1, pFont->getLineHeight()), 1);
    }
    newCell(1);
    m_pCaptionButton =
        new RadioCustomButton(m_pCheckButton.get(), nId, pCaption, pCaption, pCaption, pCaption);
    m_pCaptionButton->setFlags(kButtonFlags);
    if (getOwner() != nullptr) {
        getOwner()->addControl(m_pCaptionButton);
    }
    addToCell(m_pCaptionButton, kAlignVCenter);

    m_pCheckButton->setPartner(m_pCaptionButton.get());
    m_pCheckButton->setChecked(m_pCaptionButton->isChecked());
    if (!bImageCaption) {
        setCaption(m_sCaption.c_str());
    }
    m_pCheckButton->setHitTestMode(Sprite::kHitPixels);
    m_pCaptionButton->setHitTestMode(Sprite::kHitPixels);
}

int RadioButton::getId() {
    return m_pCheckButton->getId();
}

// Either half can be clicked and notifies with its own id, so both must carry the same one.
void RadioButton::setId(int nId) {
    m_pCheckButton->setId(nId);
    m_pCaptionButton->setId(nId);
}

bool RadioButton::isChecked() const {
    return m_pCheckButton->isChecked();
}

void RadioButton::setChecked(bool bChecked) {
    m_pCheckButton->setChecked(bChecked);
}

void RadioButton::setCaption(const char* pText) {
    ORV_TRACE("RadioButton::setCaption");
    m_sCaption = pText != nullptr ? pText : "";
    SmartPtr<Label> pLabel = new Label(m_sCaption.c_str());
    // The label draws on a copy, so the stored background stays clear of text and serves for the
    // next caption.
    if (ORV::notNULL(m_pCaptionBack)) {
        pLabel->setBackgroundImage(m_pCaptionBack);
    }
    SmartPtr<Image> pImage = pLabel->getImage();
    m_pCaptionButton->setImages(pImage, pImage, pImage, pImage);
    // The new image may differ in size from the old one, so the cells are laid out again.
    updateLayout();
}

void RadioButton::setCaptionBackground(SmartPtr<Image> pBack) {
    m_pCaptionBack = pBack;
    setCaption(m_sCaption.c_str());
}

// ---- RadioGroup ----

bool RadioGroup::select(int nId) {
    ORV_TRACE("RadioGroup::select");
    bool bFound = false;
    // The walk does not stop at the first match, because later buttons still have to be unchecked.
    // With ids 1, 2 and 3, select(2) leaves only the second checked; select(9) unchecks all three
    // and returns false.
    for (ORV::ListNode<SmartPtr<RadioButton>>* pNode = getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        bool bMatch = pNode->value->getId() == nId;
        pNode->value->setChecked(bMatch);
        bFound = bFound || bMatch;
    }
    return bFound;
}
