/*
 * Keeps a control's enabled and focusable flags and passes the resulting focus changes to the mode
 * that holds it. The focused control is not recorded here: hasFocus compares this object with the
 * mode's answer at each call.
 */
#include "fenlow/ui/control.h"

#include "fenlow/app/gamemode.h"
#include "fenlow/platform/platform.h"
#include "orv2/error.h"

using ORV::SmartPtr;

Control::Control(int nX, int nY, int nZ, bool bEnabled)
    : Sprite(nX, nY, nZ), m_bEnabled(bEnabled), m_bFocusable(false) {
    ORV_TRACE("Control::Control");
    setTarget(nullptr);
    setFocusable(false);
}

void Control::onThemeChanged() {
    ORV_TRACE("Control::onThemeChanged");
    updateLook();
}

void Control::setEnabled(bool bEnabled) {
    ORV_TRACE("Control::setEnabled");
    m_bEnabled = bEnabled;
    // A true hasFocus also proves that there is a mode, so getMode needs no check of its own.
    // Asking first leaves the focus alone when another control holds it.
    if (!bEnabled && hasFocus()) {
        getMode()->setFocusedControl(nullptr);
    }
}

void Control::setFocusable(bool bFocusable) {
    ORV_TRACE("Control::setFocusable");
    m_bFocusable = bFocusable;
    if (!bFocusable) {
        releaseFocus();
    }
}

void Control::setFocus() {
    ORV_TRACE("Control::setFocus");
    if (getMode() != nullptr) {
        getMode()->setFocusedControl(SmartPtr<Control>(this));
    }
}

void Control::releaseFocus() {
    ORV_TRACE("Control::releaseFocus");
    if (getMode() != nullptr) {
        getMode()->setFocusedControl(nullptr);
    }
}

bool Control::hasFocus() {
    ORV_TRACE("Control::hasFocus");
    return getMode() != nullptr && getMode()->getFocusedControl().get() == this;
}

bool Control::onMouseDown(int nButton) {
    ORV_TRACE("Control::onMouseDown");
    if (m_bEnabled && m_bFocusable && (nButton == kMouseLeft || nButton == kMouseRight)) {
        setFocus();
        return true;
    }
    return false;
}
