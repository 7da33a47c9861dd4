/*
 * Turns mouse events and property changes into a visual state, and that state into an image from
 * the current theme. The mouse hooks store their state through setState, which calls updateLook on
 * a visible button, and updateLook installs whatever the virtual createImage returns. A push
 * button notifies its target on release, while a toggle flips and notifies on the press. Joining a
 * mode supplies a missing target, and leaving that mode takes it away again.
 */
#include "fenlow/ui/button.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/platform/platform.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"

using ORV::SmartPtr;
using ORV::String;

namespace {

// The current theme; null without an application or theme.
SmartPtr<Theme> currentTheme() {
    GameApp* pApp = GameApp::get();
    return pApp != nullptr ? pApp->getTheme() : SmartPtr<Theme>();
}

} // namespace

// ---- Button ----

Button::Button(const char* pText, int nId)
    : Control(0, 0, 0, true), m_sText(pText != nullptr ? pText : ""), m_nState(kNormal), m_nWidth(-1),
      m_nFlags(0) {
    set(nullptr, nId, 0);
}

Button::Button(const char* pText, int nId, int nX, int nY, int nZ, int nWidth)
    : Control(nX, nY, nZ, true), m_sText(pText != nullptr ? pText : ""), m_nState(kNormal), m_nWidth(nWidth),
      m_nFlags(0) {
    set(nullptr, nId, 0);
}

void Button::setState(int nState) {
    m_nState = nState;
    // A hidden button only records the state; setVisible renders it when the button is shown again
    // in a mode.
    if (isVisible()) {
        updateLook();
    }
}

void Button::setText(const char* pText) {
    m_sText = pText != nullptr ? pText : "";
    updateLook();
}

void Button::setStyle(const char* pStyle) {
    m_sStyle = String(pStyle != nullptr ? pStyle : "").toLower();
    if (isVisible()) {
        updateLook();
    }
}

SmartPtr<Image> Button::createImage() {
    ORV_TRACE("Button::createImage");
    SmartPtr<Theme> pTheme = currentTheme();
    if (ORV::isNULL(pTheme)) {
        return nullptr;
    }
    return pTheme->getButtonImage(m_sText.c_str(), m_nState, m_nWidth, m_sStyle.c_str());
}

void Button::updateLook() {
    setImage(createImage());
}

void Button::setSize(int nWidth, int nHeight) {
    m_nWidth = nWidth;
    updateLook();
}

void Button::setVisible(bool bVisible) {
    ORV_TRACE("Button::setVisible");
    bool bWasVisible = isVisible();
    Control::setVisible(bVisible);
    if (bVisible && !bWasVisible && getMode() != nullptr) {
        // Resending the position comes first, so that a hover state it brings about is already
        // stored when the image is made.
        GameApp::get()->resendMousePosition();
        updateLook();
    } else if (!bVisible) {
        // The call is virtual, so a checked toggle stays pushed and a disabled button keeps its
        // disabled state.
        onMouseLeave();
    }
}

void Button::onMouseEnter() {
    if (!isEnabled()) {
        return;
    }
    // The press may have begun elsewhere: dragging in with the button held shows pushed without a
    // sound, and a release here then counts as a click.
    if (GameApp::get()->isMouseButtonDown(1)) {
        setState(kPushed);
        return;
    }
    highlight();
}

void Button::highlight() {
    SmartPtr<Theme> pTheme = currentTheme();
    if ((m_nFlags & kNoHighlightSound) == 0 && ORV::notNULL(pTheme)) {
        pTheme->playHighlightSound(m_sStyle.c_str());
    }
    setState(kHighlighted);
}

void Button::onMouseLeave() {
    if (isEnabled()) {
        setState(kNormal);
    }
}

bool Button::onMouseDown(int nButton) {
    if (nButton != kMouseLeft || !isEnabled()) {
        return false;
    }
    // Called for the focus alone. Its result is dropped because it is false for a button that is
    // not focusable, yet the press is still handled.
    Control::onMouseDown(nButton);
    setState(kPushed);
    return true;
}

bool Button::onMouseUp(int nButton) {
    if (nButton != kMouseLeft || !isEnabled()) {
        return false;
    }
    // The release counts over the button only: a focused button hears releases elsewhere too.
    GameMode* pMode = getMode();
    if (pMode != nullptr && pMode->getHoveredControl().get() != this) {
        return false;
    }
    // A button that is both hovered and focused hears each release twice; the first one clicked
    // it and left it highlighted.
    if (m_nState == kHighlighted) {
        return true;
    }
    setState(kHighlighted);
    SmartPtr<Theme> pTheme = currentTheme();
    if (ORV::notNULL(pTheme)) {
        pTheme->playClickSound(m_sStyle.c_str());
    }
    // Notifying comes last, so a state the target's handler gives this button, such as disabled,
    // is not overwritten here.
    trigger();
    return true;
}

void Button::onAddedToMode() {
    setState(kNormal);
    // A target chosen by the caller beforehand is kept.
    if (getTarget() == nullptr) {
        setTarget(getMode());
    }
}

void Button::onRemovedFromMode() {
    // Dropping only the mode lets onAddedToMode adopt the next one, while a target set explicitly
    // survives the move.
    if (getMode() != nullptr && getTarget() == getMode()) {
        setTarget(nullptr);
    }
    Control::onRemovedFromMode();
}

void Button::setEnabled(bool bEnabled) {
    ORV_TRACE("Button::setEnabled");
    // Asking for the present setting again must not add or remove the control a second time; it
    // only renders.
    if (bEnabled != isEnabled()) {
        GameMode* pMode = getMode();
        if (pMode != nullptr) {
            // The mode's control list may hold the last other reference.
            SmartPtr<Button> pSelf = this;
            if (bEnabled) {
                pMode->addControl(pSelf);
            } else {
                pMode->removeControl(pSelf);
            }
        }
        Control::setEnabled(bEnabled);
        // Assigned after the mode's list has changed, so it replaces any state stored by hooks
        // during that change. Writing the field directly leaves the rendering to the single
        // updateLook below.
        m_nState = bEnabled ? kNormal : kDisabled;
    }
    updateLook();
}

// ---- ToggleButton ----

ToggleButton::ToggleButton(const char* pText, int nId) : Button(pText, nId), m_bChecked(false) {}

ToggleButton::ToggleButton(const char* pText, int nId, int nX, int nY, int nZ, int nWidth)
    : Button(pText, nId, nX, nY, nZ, nWidth), m_bChecked(false) {}

void ToggleButton::setChecked(bool bChecked) {
    m_bChecked = bChecked;
    setState(!isEnabled() ? kDisabled : bChecked ? kPushed : kNormal);
}

void ToggleButton::onMouseEnter() {
    // A checked toggle has to go on looking pushed, so hovering neither highlights it nor plays
    // the sound.
    if (m_bChecked) {
        return;
    }
    highlight();
}

void ToggleButton::onMouseLeave() {
    // A disabled toggle keeps its disabled look when it is hidden.
    if (!m_bChecked && isEnabled()) {
        setState(kNormal);
    }
}

bool ToggleButton::onMouseDown(int nButton) {
    if (nButton != kMouseLeft) {
        return false;
    }
    Control::onMouseDown(nButton);
    setChecked(!m_bChecked);
    // The flag and look are updated before the notification, so a target that calls isChecked gets
    // the new value.
    if (getMode() != nullptr) {
        trigger();
    }
    return true;
}

// The press has already notified the target; Button's version would play the click sound and
// notify again on the release.
bool ToggleButton::onMouseUp(int nButton) {
    return true;
}
