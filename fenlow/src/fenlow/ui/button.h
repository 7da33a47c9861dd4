// Button and ToggleButton: the themed push button and the button with a checked state.
//
// A Button is a Control with a caption (a string-table key or a literal caption), a visual state
// (normal, pushed, highlighted, disabled) and a theme button style; its image is the current
// theme's rendering of the caption in the state (Theme::getButtonImage), made again at every
// change. It reacts to the left mouse button, plays the style's "highlighted" and "clicked"
// sounds through the theme and notifies its target (by default the mode it is added to) with
// its id and data 0 when it is released over. A ToggleButton flips its checked state and notifies
// on the press itself, and shows the pushed state while checked.
//
// A disabled button is taken out of its mode's hit testing, so it receives no mouse events.
// Keyboard activation is the owning dialog's business. Reference counted like every sprite;
// the target is borrowed. Main thread only.
#pragma once

#include "fenlow/ui/control.h"
#include "orv2/str.h"

class Button : public Control {
public:
    // Visual states (the theme's button states).
    enum State { kNormal = 0, kPushed = 1, kHighlighted = 2, kDisabled = 3 };
    // Flags.
    enum Flags {
        kNoHighlightSound = 0x100 // entering the button plays no sound
    };

    // At (0, 0), z 0, enabled, natural width, the theme's default style "", no target.
    Button(const char* pText, int nId);
    // At (x, y) with z order z; nWidth -1 for the natural width (used by styles that resize).
    Button(const char* pText, int nId, int nX, int nY, int nZ, int nWidth);
    ~Button() override {}

    // Stores the state; renders when visible.
    void setState(int nState);
    int getState() const { return m_nState; }
    // Stores the caption; renders.
    void setText(const char* pText);
    ORV::String getText() const { return m_sText; }
    // Stores the style name lower-cased; renders when visible.
    void setStyle(const char* pStyle);
    ORV::String getStyle() const { return m_sStyle; }
    // Flags; nothing rendered.
    void setFlags(int nFlags) { m_nFlags = nFlags; }
    int getFlags() const { return m_nFlags; }
    // The requested width (-1 natural).
    int getRequestedWidth() const { return m_nWidth; }

    // The image of the current state: the theme's button image; null without a theme.
    virtual ORV::SmartPtr<Image> createImage();

    // The sprite keeps its image's size: the width becomes the requested width (the height is
    // ignored), then the button renders.
    void setSize(int nWidth, int nHeight) override;
    using Sprite::setSize;
    // Shown again in a mode: hover follows the pointer and the button renders; hidden: as when
    // the pointer leaves (onMouseLeave).
    void setVisible(bool bVisible) override;
    // Pushed when the left button is held, else highlighted (with the highlight sound).
    void onMouseEnter() override;
    // Normal.
    void onMouseLeave() override;
    // Left button: pushed, handled (a focusable button also takes the focus).
    bool onMouseDown(int nButton) override;
    // Left button over the button: highlighted, the click sound and the notification; handled.
    // A release that finds the button highlighted (the second delivery of the release that just
    // clicked it, when the button is both hovered and focused) clicks nothing.
    bool onMouseUp(int nButton) override;
    // Normal; the mode becomes the target when none is set.
    void onAddedToMode() override;
    // A target that is the mode being left is dropped.
    void onRemovedFromMode() override;
    // Enabling puts the button back into its mode's hit testing with the normal state;
    // disabling takes it out (with hover and focus) and shows the disabled state. Renders.
    void setEnabled(bool bEnabled) override;
    // setImage(createImage()).
    void updateLook() override;

protected:
    // The highlight sound (unless kNoHighlightSound) and the highlighted state.
    void highlight();

    ORV::String m_sText;  // caption
    int m_nState;         // State
    int m_nWidth;         // requested width; -1 natural
    ORV::String m_sStyle; // lower-cased theme button style; "" the default
    int m_nFlags;         // Flags
};

class ToggleButton : public Button {
public:
    // Unchecked.
    ToggleButton(const char* pText, int nId);
    ToggleButton(const char* pText, int nId, int nX, int nY, int nZ, int nWidth);
    ~ToggleButton() override {}

    bool isChecked() const { return m_bChecked; }
    // Stores the flag and shows it: disabled, pushed while checked, else normal.
    virtual void setChecked(bool bChecked);

    // Highlighted (with the highlight sound) unless checked.
    void onMouseEnter() override;
    // Normal unless checked.
    void onMouseLeave() override;
    // Left button: the checked state flips and, in a mode, the target is notified; handled.
    bool onMouseDown(int nButton) override;
    // Handled; nothing else (a toggle plays no click sound).
    bool onMouseUp(int nButton) override;

private:
    bool m_bChecked; // checked state
};
