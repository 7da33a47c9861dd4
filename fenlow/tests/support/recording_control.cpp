/*
 * Turns the input, focus and theme hooks that reach a control into journal lines and, for some
 * hooks, an answer the test chooses. The hooks go through note(), which writes the line first and
 * then runs the test's action, so anything the action journals comes after the hook's own line.
 * Answers come from m_answers, where a missing name means false, except for the press, which falls
 * back to Control.
 */
#include "support/recording_control.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/image.h"

namespace qoxtest {

RecordingControl::RecordingControl(Journal* pJournal, const std::string& sName, int nX, int nY, int nZ,
                                   int nW, int nH, bool bFocusable)
    : Control(nX, nY, nZ, true), m_pJournal(pJournal), m_sName(sName) {
    setImage(GameApp::get()->createImage(nW, nH, 0));
    setHitTestMode(kHitCanvas);
    setFocusable(bFocusable);
}

void RecordingControl::note(const std::string& sHook, const std::string& sCall) {
    m_pJournal->push_back(m_sName + ":" + sCall);
    auto it = m_actions.find(sHook);
    if (it != m_actions.end() && it->second) {
        // The copy keeps the running function alive if the action replaces or erases its own
        // entry.
        std::function<void()> fnAction = it->second;
        fnAction();
    }
}

void RecordingControl::onMouseEnter() {
    note("enter", "enter");
}

void RecordingControl::onMouseLeave() {
    note("leave", "leave");
}

void RecordingControl::onMouseMove(int nX, int nY) {
    note("move", "move " + std::to_string(nX) + "," + std::to_string(nY));
}

bool RecordingControl::onMouseDown(int nButton) {
    // Control's handling runs even when "down" overrides its answer. The answer is taken before
    // note(), so an action that changes it affects the next press, not this one.
    bool bHandled = Control::onMouseDown(nButton);
    auto it = m_answers.find("down");
    if (it != m_answers.end()) {
        bHandled = it->second;
    }
    note("down", "down " + std::to_string(nButton));
    return bHandled;
}

bool RecordingControl::onMouseUp(int nButton) {
    note("up", "up " + std::to_string(nButton));
    // Read after note(), so the action can still choose this answer; operator[] adds a false entry
    // for an unset name.
    return m_answers["up"];
}

void RecordingControl::onFocusGained() {
    note("focus", "focus");
}

void RecordingControl::onFocusLost() {
    note("blur", "blur");
}

bool RecordingControl::onKeyDown(int nKey, int nModifiers) {
    note("keydown", "keydown " + std::to_string(nKey));
    return m_answers["keydown"];
}

bool RecordingControl::onKeyUp(int nKey, int nModifiers) {
    note("keyup", "keyup " + std::to_string(nKey));
    return m_answers["keyup"];
}

bool RecordingControl::onChar(int nChar) {
    note("char", "char " + std::to_string(nChar));
    return m_answers["char"];
}

void RecordingControl::onThemeChanged() {
    note("theme", "theme");
    Control::onThemeChanged();
}

} // namespace qoxtest
