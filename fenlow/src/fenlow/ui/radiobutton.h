// RadioButton and RadioGroup: the round check image with a caption beside it, and the list of
// radio buttons of which one id is chosen.
//
// A RadioButton is a layout Table of two cells, each holding a RadioCustomButton of its owner
// mode: the check image (unchecked image in the normal and highlighted states, checked image
// when pushed) and the caption (one image in every state). The two are partners: whatever
// checks or unchecks one checks or unchecks the other, so a click on either part toggles the
// whole radio button and notifies the target (the owner mode by default) with the id. The
// caption is a string-table key: a key that names an image shows the image; otherwise the
// key's text (the key itself when the table lacks it) rendered once through a Label.
//
// The group does nothing on its own: the owner's callback calls RadioGroup::select with the id
// it heard, which checks the buttons of that id and unchecks the others (and re-checks one that
// the click had just unchecked).
//
// The buttons belong to the owner mode (as controls) and to the table's cells; the partners
// point at each other without holding references. Main thread only; needs the application's
// current theme.
#pragma once

#include "fenlow/ui/custombutton.h"
#include "fenlow/ui/uitable.h"
#include "orv2/list_impl.h"
#include "orv2/str.h"

class GameMode;

// One half of a radio button: a toggle image button whose checked state follows its partner's.
class RadioCustomButton : public CustomToggleButton {
public:
    // The toggle image button of id and images; with a partner it takes the partner's checked
    // state at once.
    RadioCustomButton(RadioCustomButton* pPartner, int nId, ORV::SmartPtr<Image> pNormal,
                      ORV::SmartPtr<Image> pPushed, ORV::SmartPtr<Image> pHighlighted,
                      ORV::SmartPtr<Image> pDisabled);
    ~RadioCustomButton() override {}

    // The toggle's own setter, then the partner's when its state differs: both always agree.
    void setChecked(bool bChecked) override;
    void setPartner(RadioCustomButton* pPartner) { m_pPartner = pPartner; }
    RadioCustomButton* getPartner() const { return m_pPartner; }

private:
    RadioCustomButton* m_pPartner; // the other half; not owned; may be null
};

class RadioButton : public Table {
public:
    // Flags given to both halves: a radio button plays no highlight sound.
    static constexpr int kButtonFlags = Button::kNoHighlightSound;

    // The check images of the current theme (Theme::getRadioButtonImages).
    RadioButton(GameMode* pOwner, const char* pCaptionKey, int nId);
    // The given check images.
    RadioButton(GameMode* pOwner, ORV::SmartPtr<Image> pUnchecked, ORV::SmartPtr<Image> pChecked,
                const char* pCaptionKey, int nId);
    ~RadioButton() override {}

    // The id both halves notify with.
    int getId();
    void setId(int nId);
    bool isChecked() const;
    // Through the check image; the caption follows.
    void setChecked(bool bChecked);
    // The text (already localized) rendered into all four caption images, on the caption
    // background when one is set.
    void setCaption(const char* pText);
    ORV::String getCaption() const { return m_sCaption; }
    // Stores the background and renders the caption again.
    void setCaptionBackground(ORV::SmartPtr<Image> pBack);
    ORV::SmartPtr<RadioCustomButton> getCheckButton() const { return m_pCheckButton; }
    ORV::SmartPtr<RadioCustomButton> getCaptionButton() const { return m_pCaptionButton; }

    // A radio button keeps the size of its two cells: nothing.
    void setSize(int nW, int nH) override {}
    using Table::setSize;

private:
    // The common part of both constructors.
    void setUp(ORV::SmartPtr<Image> pUnchecked, ORV::SmartPtr<Image> pChecked, const char* pCaptionKey,
               int nId);

    ORV::SmartPtr<RadioCustomButton> m_pCheckButton;   // the round image
    ORV::SmartPtr<RadioCustomButton> m_pCaptionButton; // the caption
    ORV::SmartPtr<Image> m_pCaptionBack;               // under the caption text; may be null
    ORV::String m_sCaption;                            // the caption text, localized
};

// Radio buttons of which select checks those of one id.
class RadioGroup : public ORV::List<ORV::SmartPtr<RadioButton>> {
public:
    // Every radio button, in list order, is checked exactly when its id is nId; true when at
    // least one has that id (false for an empty group).
    bool select(int nId);
};
