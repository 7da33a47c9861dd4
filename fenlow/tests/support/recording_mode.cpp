/*
 * Records what is done to a mode as text lines in a journal that several recorders can share, so a
 * test can compare the order of calls across them. The hooks go through note(), which appends the
 * line and then runs the test's action. Event hooks ask answer() afterwards, so an action can
 * still change the answer of the event it runs in. For the same reason such an action must not
 * delete its own mode: members are read after it returns.
 */
#include "support/recording_mode.h"

#include <cmath>

namespace qoxtest {

RecordingMode::RecordingMode(Journal* pJournal, const std::string& sName, int nFlags)
    : m_pJournal(pJournal), m_sName(sName) {
    setFlags(nFlags);
}

RecordingMode::~RecordingMode() {
    // Written directly and not through note(), so no action runs during destruction. The journal
    // and the bool behind m_pDeleted must both still exist here.
    m_pJournal->push_back(m_sName + ":deleted");
    if (m_pDeleted != nullptr) {
        *m_pDeleted = true;
    }
}

void RecordingMode::note(const std::string& sHook, const std::string& sCall) {
    m_pJournal->push_back(m_sName + ":" + sCall);
    auto it = m_actions.find(sHook);
    if (it != m_actions.end() && it->second) {
        // A copy: the action may replace itself.
        std::function<void()> fnAction = it->second;
        fnAction();
    }
}

bool RecordingMode::answer(const std::string& sHook) const {
    // find() allows the method to be const and adds no entry for a name the test did not set.
    auto it = m_answers.find(sHook);
    return it != m_answers.end() && it->second;
}

void RecordingMode::onStart() {
    note("start", "start");
}

void RecordingMode::onEnd() {
    // The base runs first, so its work at the end of a mode is done before the line is written and
    // the test's action runs.
    GameMode::onEnd();
    note("end", "end");
}

void RecordingMode::onSuspend() {
    note("suspend", "suspend");
}

void RecordingMode::onGainFocus() {
    note("gain", "gain");
}

void RecordingMode::onLoseFocus(GameMode* pNewTop) {
    note("lose", "lose");
}

bool RecordingMode::onQuitRequested() {
    note("quit", "quit");
    return answer("quit");
}

void RecordingMode::onSaveSettings() {
    note("save", "save");
}

void RecordingMode::onAppActivated() {
    note("activated", "activated");
}

void RecordingMode::onAppDeactivated() {
    note("deactivated", "deactivated");
}

void RecordingMode::update(float fDt) {
    m_fTotalTime += fDt;
    // The total keeps the unrounded step while the line shows whole milliseconds: 0.0166 s is
    // written as "update 17".
    note("update", "update " + std::to_string(static_cast<int>(std::lround(fDt * 1000.0f))));
}

bool RecordingMode::onKeyDown(int nKey, int nModifiers) {
    note("keydown", "keydown " + std::to_string(nKey) + " " + std::to_string(nModifiers));
    return answer("keydown");
}

bool RecordingMode::onKeyUp(int nKey, int nModifiers) {
    note("keyup", "keyup " + std::to_string(nKey));
    return answer("keyup");
}

bool RecordingMode::onChar(int nChar) {
    note("char", "char " + std::to_string(nChar));
    return answer("char");
}

bool RecordingMode::onMouseMove(int nX, int nY) {
    note("move", "move " + std::to_string(nX) + "," + std::to_string(nY));
    return answer("move");
}

bool RecordingMode::onMouseUp(int nButton, int nX, int nY) {
    note("up", "up " + std::to_string(nButton) + " " + std::to_string(nX) + "," + std::to_string(nY));
    return answer("up");
}

bool RecordingMode::onMouseDown(int nButton, int nX, int nY) {
    note("down", "down " + std::to_string(nButton) + " " + std::to_string(nX) + "," + std::to_string(nY));
    return answer("down");
}

int RecordingMode::callback(int nId, int nData) {
    note("callback", "callback " + std::to_string(nId) + " " + std::to_string(nData));
    // Unlike the event hooks, the result is fixed at 0 whatever m_answers holds.
    return 0;
}

void RecordingMode::initTransition(int nKind, GameMode* pMode, int nExit) {
    note("transition", "transition " + std::to_string(nKind) + " " + std::to_string(nExit));
}

std::vector<std::string> linesWith(const Journal& journal, const std::string& sPrefix) {
    std::vector<std::string> out;
    for (const std::string& sLine : journal) {
        // compare() clips to the line's length, so a line shorter than the prefix does not match,
        // and an empty prefix matches every line. The prefix "a:up" also takes "a:update 17";
        // "a:up " with the space takes the releases alone.
        if (sLine.compare(0, sPrefix.size(), sPrefix) == 0) {
            out.push_back(sLine);
        }
    }
    return out;
}

} // namespace qoxtest
