// Control: the base of every interactive piece of the interface (labels, buttons, radio buttons,
// sliders, the edit box). A control is a Sprite (drawn, placed, z-ordered and hit-tested like
// any sprite of its mode) with an enabled flag, a focusable flag and a CallbackTrigger through
// which it notifies a target, normally the mode that holds it, with an id and a data value.
//
// The application's input dispatch finds the control under the mouse among its mode's controls
// (GameMode::addControl) and calls the sprite input hooks; a control decides what an event
// means, rebuilds its image through updateLook and fires its trigger. A plain Control never
// fires. Focus lives in the mode: a control that belongs to no mode cannot hold it, and its focus
// operations do nothing.
//
// Reference counted like every sprite; the mode that holds it keeps a reference. The trigger's
// target is borrowed. Main thread only.
#pragma once

#include "fenlow/core/callbacktarget.h"
#include "fenlow/graphics/sprite.h"

class Control : public Sprite, public CallbackTrigger {
public:
    // A sprite at (x, y) with z order z, without image, visible flag on; no target; enabled as
    // asked; not focusable.
    Control(int nX, int nY, int nZ, bool bEnabled);
    ~Control() override {}
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // After the application installed a new theme: updateLook.
    virtual void onThemeChanged();
    // Stores the flag; disabling the control that holds its mode's focus clears that focus.
    virtual void setEnabled(bool bEnabled);
    virtual bool isEnabled() { return m_bEnabled; }
    // Rebuilds the control's image from its state; nothing here.
    virtual void updateLook() {}

    bool isFocusable() const { return m_bFocusable; }
    // Stores the flag; false also releaseFocus.
    void setFocusable(bool bFocusable);
    // Makes this the focused control of its mode (which calls onFocusGained here and
    // onFocusLost on the control that had the focus); nothing in no mode.
    void setFocus();
    // Clears the focus of the control's mode, whichever control holds it; nothing in no mode.
    void releaseFocus();
    // The control's mode has this control focused; false in no mode.
    bool hasFocus();

    // An enabled, focusable control takes the focus on a left (1) or right (4) press and
    // reports it handled; any other press is left to the mode (false).
    bool onMouseDown(int nButton) override;

private:
    bool m_bEnabled;   // reacts to input
    bool m_bFocusable; // may take the keyboard focus
};
