// GameApp: the input state read from the platform, and the dispatch of keys, characters,
// pointer events, quit and focus changes down the mode stack.
#include "fenlow/app/gameapp.h"

#include "fenlow/app/gamemode.h"
#include "fenlow/platform/platform.h"
#include "fenlow/platform/videodriver.h"
#include "fenlow/ui/control.h"
#include "orv2/error.h"

#include <functional>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;

// ---- Input state ----

void GameApp::getMousePosition(int* pX, int* pY) {
    ORV_TRACE("GameApp::getMousePosition");
    ORV_ASSERT(m_pPlatform != nullptr);
    // The position is read into locals so that either out-pointer may be null: a caller that wants
    // only x passes null for pY, and the platform still gets two valid addresses to fill.
    int nX = 0;
    int nY = 0;
    m_pPlatform->getMousePosition(&nX, &nY);
    if (pX != nullptr) {
        *pX = nX;
    }
    if (pY != nullptr) {
        *pY = nY;
    }
}

Point GameApp::getMousePoint() {
    ORV_TRACE("GameApp::getMousePoint");
    int nX = 0;
    int nY = 0;
    getMousePosition(&nX, &nY);
    return Point(float(nX), float(nY));
}

void GameApp::setMousePosition(int nX, int nY) {
    ORV_TRACE("GameApp::setMousePosition");
    ORV_ASSERT(m_pPlatform != nullptr);
    m_pPlatform->setMousePosition(nX, nY);
}

bool GameApp::isMouseButtonDown(int nButton) {
    ORV_TRACE("GameApp::isMouseButtonDown");
    ORV_ASSERT(m_pPlatform != nullptr);
    return m_pPlatform->isMouseButtonDown(nButton);
}

bool GameApp::isKeyDown(int nKey) {
    ORV_TRACE("GameApp::isKeyDown");
    ORV_ASSERT(m_pPlatform != nullptr);
    return m_pPlatform->isKeyDown(nKey);
}

int GameApp::getModifiers() {
    ORV_TRACE("GameApp::getModifiers");
    ORV_ASSERT(m_pPlatform != nullptr);
    return m_pPlatform->getModifiers();
}

int GameApp::getJoystickCount() {
    ORV_TRACE("GameApp::getJoystickCount");
    ORV_ASSERT(m_pPlatform != nullptr);
    return m_pPlatform->getJoystickCount();
}

String GameApp::getJoystickName(int nJoystick) {
    ORV_TRACE("GameApp::getJoystickName");
    ORV_ASSERT(m_pPlatform != nullptr);
    return String(m_pPlatform->getJoystickName(nJoystick));
}

int GameApp::getJoystickAxisCount(int nJoystick) {
    ORV_TRACE("GameApp::getJoystickAxisCount");
    ORV_ASSERT(m_pPlatform != nullptr);
    return m_pPlatform->getJoystickAxisCount(nJoystick);
}

int GameApp::getJoystickButtonCount(int nJoystick) {
    ORV_TRACE("GameApp::getJoystickButtonCount");
    ORV_ASSERT(m_pPlatform != nullptr);
    return m_pPlatform->getJoystickButtonCount(nJoystick);
}

float GameApp::getJoystickAxis(int nJoystick, int nAxis) {
    ORV_TRACE("GameApp::getJoystickAxis");
    ORV_ASSERT(m_pPlatform != nullptr);
    // The arguments change places here: this method takes the joystick first, the platform call
    // takes it last. Both are plain ints, so a mix-up would compile and read the wrong axis.
    // isJoystickButtonDown does the same.
    return m_pPlatform->getJoystickAxis(nAxis, nJoystick);
}

bool GameApp::isJoystickButtonDown(int nJoystick, int nButton) {
    ORV_TRACE("GameApp::isJoystickButtonDown");
    ORV_ASSERT(m_pPlatform != nullptr);
    return m_pPlatform->isJoystickButtonDown(nButton, nJoystick);
}
// ---- Input dispatch ----

namespace {

// The walk goes on below the mode only when it passes its unused input down.
bool passesInputBelow(GameMode* pMode) {
    return (pMode->getFlags() & GameMode::kInputBelow) != 0;
}

// A mode of an event's snapshot that an earlier handler took off the stack.
bool isOffStack(const List<GameMode*>& lLive, GameMode* pMode) {
    // Only pointer values are compared; the mode itself is not touched.
    return lLive.indexOf(pMode) < 0;
}

// Offers a key or character event down a snapshot of the stack: each active mode's focused
// control (fnControl), then the mode (fnMode), until one takes it; the walk goes below a mode
// only through its input-below flag. True when taken.
bool offerKeyEvent(const List<GameMode*>& lModes, const std::function<bool(Control*)>& fnControl,
                   const std::function<bool(GameMode*)>& fnMode) {
    for (const ORV::ListNode<GameMode*>* pNode = lModes.getHeadNode(); pNode != nullptr;
         pNode = pNode->next) {
        GameMode* pMode = pNode->value;
        if (pMode->isActive()) {
            SmartPtr<Control> pFocused = pMode->getFocusedControl();
            if (notNULL(pFocused) && fnControl(pFocused)) {
                return true;
            }
            if (fnMode(pMode)) {
                return true;
            }
        }
        // An inactive mode is tested too: it is offered nothing, yet without the flag it still
        // hides the modes under it. With A (flag set, declines) over B (inactive, no flag) over C,
        // A is asked, B is skipped and C is never reached.
        if (!passesInputBelow(pMode)) {
            break;
        }
    }
    return false;
}

const int kKeyReturn = 13; // SDLK_RETURN
const int kKeyF12 = 293;   // SDLK_F12
const int kModAlt = 0x300; // KMOD_LALT | KMOD_RALT

} // namespace

bool GameApp::handleFullscreenKey(int nKey, int nModifiers) {
    ORV_TRACE("GameApp::handleFullscreenKey");
    // F12 counts with any modifiers, Return only with an Alt. Either Alt will do, since one shared
    // bit is enough: 0x100 & 0x300 is not zero. Plain Return goes on to the modes.
    if (nKey == kKeyF12 || (nKey == kKeyReturn && (nModifiers & kModAlt) != 0)) {
        toggleFullscreen();
        return true;
    }
    return false;
}

bool GameApp::onKeyDown(int nKey, int nModifiers) {
    ORV_TRACE("GameApp::onKeyDown");
    // A fullscreen key is taken before any mode or control sees it, and returns before the flag
    // below is cleared, so releases that are being swallowed stay swallowed.
    if (handleFullscreenKey(nKey, nModifiers)) {
        return true;
    }
    // While this flag is set, onKeyUp and onMouseUp drop every release. A new press of either kind
    // lifts it for both. It is cleared before the dispatch, so a handler that sets it during this
    // press still has its way.
    m_bSwallowUps = false;
    if (offerKeyEvent(
            snapshotModes(), [&](Control* pControl) { return pControl->onKeyDown(nKey, nModifiers); },
            [&](GameMode* pMode) { return pMode->onKeyDown(nKey, nModifiers); })) {
        return true;
    }
    return onUnhandledKeyDown(nKey, nModifiers);
}

void GameApp::onKeyUp(int nKey, int nModifiers) {
    ORV_TRACE("GameApp::onKeyUp");
    if (m_bSwallowUps) {
        return;
    }
    if (!offerKeyEvent(
            snapshotModes(), [&](Control* pControl) { return pControl->onKeyUp(nKey, nModifiers); },
            [&](GameMode* pMode) { return pMode->onKeyUp(nKey, nModifiers); })) {
        onUnhandledKeyUp(nKey, nModifiers);
    }
}

void GameApp::onChar(int nChar) {
    ORV_TRACE("GameApp::onChar");
    // A character nobody takes is dropped.
    offerKeyEvent(
        snapshotModes(), [&](Control* pControl) { return pControl->onChar(nChar); },
        [&](GameMode* pMode) { return pMode->onChar(nChar); });
}

// With bIsMotion false the hover state and the controls are brought up to date, but no mode gets
// handleMouseMove, so no mode can end the walk by taking the event.
void GameApp::onMouseMove(int nX, int nY, bool bIsMotion) {
    ORV_TRACE("GameApp::onMouseMove");
    List<GameMode*> lModes = snapshotModes();
    for (ORV::ListNode<GameMode*>* pNode = lModes.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        GameMode* pMode = pNode->value;
        if (pMode->isActive()) {
            // The focused control hears of moves even when the pointer is elsewhere, so it can
            // follow a drag that has left its area.
            SmartPtr<Control> pFocused = pMode->getFocusedControl();
            if (notNULL(pFocused)) {
                pFocused->onMouseMove(nX, nY);
            }
            SmartPtr<Control> pHit = pMode->getControlAt(nX, nY);
            SmartPtr<Control> pHovered = pMode->getHoveredControl();
            // Either side may be null: moving from a control to empty space sends only the leave
            // and stores null. The old control leaves before the new one is entered, and the
            // stored control changes last, so getHoveredControl still gives the old one inside
            // both callbacks.
            if (pHit != pHovered) {
                if (notNULL(pHovered)) {
                    pHovered->onMouseLeave();
                }
                if (notNULL(pHit)) {
                    pHit->onMouseEnter();
                }
                pMode->setHoveredControl(pHit);
            }
            if (notNULL(pHit)) {
                pHit->onMouseMove(nX, nY);
            }
            if (bIsMotion && pMode->handleMouseMove(nX, nY)) {
                return;
            }
        }
        if (!passesInputBelow(pMode)) {
            break;
        }
    }
}

void GameApp::onMouseDown(int nButton, int nX, int nY) {
    ORV_TRACE("GameApp::onMouseDown");
    m_bSwallowUps = false;
    List<GameMode*> lModes = snapshotModes();
    for (ORV::ListNode<GameMode*>* pNode = lModes.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        GameMode* pMode = pNode->value;
        // The walk runs over a copy, so a handler higher up may already have removed this mode;
        // the live list tells. A removed mode is passed over without its input-below flag being
        // read, so it no longer shields the modes beneath it.
        if (isOffStack(m_lModes, pMode)) {
            continue;
        }
        // The button is a bit, not an index: with a mask of 5, button 4 passes and button 2 does
        // not.
        if (pMode->isActive() && (pMode->getMouseButtonMask() & nButton) != 0) {
            // This is the control stored by the last onMouseMove, not one looked up from nX and
            // nY, so presses and releases rely on the hover state being current.
            SmartPtr<Control> pHovered = pMode->getHoveredControl();
            if (notNULL(pHovered)) {
                if (pHovered->onMouseDown(nButton)) {
                    return;
                }
            } else {
                // A click beside every control takes the keyboard focus away.
                pMode->setFocusedControl(nullptr);
            }
            if (pMode->onMouseDown(nButton, nX, nY)) {
                return;
            }
        }
        if (!passesInputBelow(pMode)) {
            break;
        }
    }
}

void GameApp::onMouseUp(int nButton, int nX, int nY) {
    ORV_TRACE("GameApp::onMouseUp");
    if (m_bSwallowUps) {
        return;
    }
    List<GameMode*> lModes = snapshotModes();
    for (ORV::ListNode<GameMode*>* pNode = lModes.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        GameMode* pMode = pNode->value;
        if (isOffStack(m_lModes, pMode)) {
            continue;
        }
        if (pMode->isActive() && (pMode->getMouseButtonMask() & nButton) != 0) {
            bool bHandled = false;
            SmartPtr<Control> pHovered = pMode->getHoveredControl();
            if (notNULL(pHovered)) {
                bHandled = pHovered->onMouseUp(nButton);
            }
            SmartPtr<Control> pFocused = pMode->getFocusedControl();
            if (notNULL(pFocused)) {
                // The call stands left of the || on purpose: the other way round, a release taken
                // by the hovered control would never reach the focused one, which may be waiting
                // for the end of a press that began on it.
                bHandled = pFocused->onMouseUp(nButton) || bHandled;
            }
            if (bHandled || pMode->onMouseUp(nButton, nX, nY)) {
                return;
            }
        }
        if (!passesInputBelow(pMode)) {
            break;
        }
    }
}

// The input-below flag plays no part here: active modes are asked from the head of the list until
// one answers true and so keeps the quit from going further.
void GameApp::onQuitEvent() {
    ORV_TRACE("GameApp::onQuitEvent");
    List<GameMode*> lModes = snapshotModes();
    for (ORV::ListNode<GameMode*>* pNode = lModes.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        if (pNode->value->isActive() && pNode->value->onQuitRequested()) {
            return;
        }
    }
    requestQuit();
}

void GameApp::requestQuit() {
    ORV_TRACE("GameApp::requestQuit");
    if (m_bExitConfirmEnabled) {
        if (!m_bExitConfirmShown) {
            // Set before the confirmation is shown, so a further request, even one raised while it
            // is opening, does not open a second.
            m_bExitConfirmShown = true;
            showExitConfirm();
        }
    } else {
        quit(1);
    }
}

void GameApp::onAppActivated() {
    ORV_TRACE("GameApp::onAppActivated");
    if (m_bRestoreFullscreen) {
        // Cleared before the switch, so an activation arriving during it does not switch again.
        m_bRestoreFullscreen = false;
        setFullscreen(true);
    }
    m_bSwallowUps = false;
    IVideoDriver* pVideo = getVideoDriver();
    if (pVideo != nullptr) {
        pVideo->invalidateScreen();
        pVideo->updateSystemCursor(false);
    }
    tellEveryMode(&GameMode::onAppActivated);
}

void GameApp::onAppDeactivated() {
    ORV_TRACE("GameApp::onAppDeactivated");
    // The flag is only ever raised here and lowered in onAppActivated, so a second deactivation in
    // windowed mode does not forget that fullscreen is to be restored.
    if (isFullscreen()) {
        m_bRestoreFullscreen = true;
    }
    IVideoDriver* pVideo = getVideoDriver();
    if (pVideo != nullptr) {
        pVideo->updateSystemCursor(true);
    }
    tellEveryMode(&GameMode::onAppDeactivated);
}

void GameApp::resendMousePosition() {
    ORV_TRACE("GameApp::resendMousePosition");
    if (m_pPlatform == nullptr) {
        // Nothing to read the pointer from yet (modes set up before start-up).
        return;
    }
    int nX = 0;
    int nY = 0;
    getMousePosition(&nX, &nY);
    // Passing false marks this as no real movement: hover follows controls that changed under a
    // resting pointer, while the modes' own move handlers stay quiet.
    onMouseMove(nX, nY, false);
}
