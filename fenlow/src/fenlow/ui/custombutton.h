// CustomButton and CustomToggleButton: the push button and the toggle button with their look
// taken from four images, one per visual state (normal, pushed, highlighted, disabled), instead
// of the theme's button renderer. States, sounds and notification are those of Button and
// ToggleButton. A state without an image leaves the button without one, which hides it (a
// disabled button without a disabled image disappears until it is enabled again).
//
// The images are given directly, by resource name, or found by name suffixes on a base name.
// Shares the images. Main thread only.
#pragma once

#include "fenlow/ui/button.h"

// The four state images over a button class (Button or ToggleButton), whose caption is empty.
template <class ButtonBase>
class StateImageButton : public ButtonBase {
public:
    // Stores the four images (any may be null) and renders.
    void setImages(ORV::SmartPtr<Image> pNormal, ORV::SmartPtr<Image> pPushed,
                   ORV::SmartPtr<Image> pHighlighted, ORV::SmartPtr<Image> pDisabled) {
        m_aImages[Button::kNormal] = pNormal;
        m_aImages[Button::kPushed] = pPushed;
        m_aImages[Button::kHighlighted] = pHighlighted;
        m_aImages[Button::kDisabled] = pDisabled;
        this->updateLook();
    }
    ORV::SmartPtr<Image> getStateImage(int nState) const { return m_aImages[nState]; }
    // The image of the current state.
    ORV::SmartPtr<Image> createImage() override { return m_aImages[this->getState()]; }

protected:
    explicit StateImageButton(int nId) : ButtonBase("", nId) {}
    // The four images by name (GameApp::getImage; a missing one fails there).
    void setImageNames(const ORV::String lNames[4]);

private:
    ORV::SmartPtr<Image> m_aImages[4]; // by Button::State; any may be null
};

class CustomButton : public StateImageButton<Button> {
public:
    CustomButton(int nId, ORV::SmartPtr<Image> pNormal, ORV::SmartPtr<Image> pPushed,
                 ORV::SmartPtr<Image> pHighlighted, ORV::SmartPtr<Image> pDisabled);
    CustomButton(int nId, const char* pNormal, const char* pPushed, const char* pHighlighted,
                 const char* pDisabled);
    // The images whose names are the base name followed by the first existing suffix of each
    // state: normal "", "up", "normal"; pushed "dn", "down", "pressed", "pushed"; highlighted
    // "o", "high", "highlight"; disabled "grey", "gray", "disabled". A state without any uses the
    // normal name; without a normal one, base name + "normal" is loaded (and fails as a missing
    // image does).
    CustomButton(int nId, const char* pBaseName);
};

class CustomToggleButton : public StateImageButton<ToggleButton> {
public:
    CustomToggleButton(int nId, ORV::SmartPtr<Image> pNormal, ORV::SmartPtr<Image> pPushed,
                       ORV::SmartPtr<Image> pHighlighted, ORV::SmartPtr<Image> pDisabled);
    CustomToggleButton(int nId, const char* pNormal, const char* pPushed, const char* pHighlighted,
                       const char* pDisabled);
    // The images base name + "normal", "pushed", "highlight", "disabled"; a state whose image
    // does not exist uses the normal one.
    CustomToggleButton(int nId, const char* pBaseName);
};
