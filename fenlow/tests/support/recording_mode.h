// A test double for the mode stack and the input dispatch: a GameMode that writes every hook
// call into a shared journal of text lines ("<name>:<call>"), answers events as the test sets it
// up, and can run a test's action inside a hook (to push or end modes while the application
// walks its stack). RecordingControl (recording_control.h) writes into the same journal.
#pragma once

#include "fenlow/app/gamemode.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qoxtest {

using Journal = std::vector<std::string>;

class RecordingMode : public GameMode {
public:
    // Writes into the journal (which must outlive the mode) under the name; flags as given.
    RecordingMode(Journal* pJournal, const std::string& sName, int nFlags = kActive | kVisible);
    // Writes "<name>:deleted" and, when given, sets *m_pDeleted.
    ~RecordingMode() override;

    void onStart() override;
    void onEnd() override;
    void onSuspend() override;
    void onGainFocus() override;
    void onLoseFocus(GameMode* pNewTop) override;
    bool onQuitRequested() override;
    void onSaveSettings() override;
    void onAppActivated() override;
    void onAppDeactivated() override;
    // Writes "<name>:update <ms>" (dt in whole milliseconds, rounded).
    void update(float fDt) override;
    bool onKeyDown(int nKey, int nModifiers) override;
    bool onKeyUp(int nKey, int nModifiers) override;
    bool onChar(int nChar) override;
    bool onMouseMove(int nX, int nY) override;
    bool onMouseUp(int nButton, int nX, int nY) override;
    bool onMouseDown(int nButton, int nX, int nY) override;
    int callback(int nId, int nData) override;
    void initTransition(int nKind, GameMode* pMode, int nExit) override;

    // The answer of each event hook ("keydown", "keyup", "char", "move", "up", "down", "quit");
    // false when not set.
    std::map<std::string, bool> m_answers;
    // Actions run at the end of a hook, by hook name ("start", "update", "keydown", "down", ...).
    std::map<std::string, std::function<void()>> m_actions;
    bool* m_pDeleted = nullptr; // set to true by the destructor when given
    float m_fTotalTime = 0.0f;  // sum of the updates' dt

private:
    // Writes "<name>:<call>" and runs the action of the hook.
    void note(const std::string& sHook, const std::string& sCall);
    bool answer(const std::string& sHook) const;

    Journal* m_pJournal;
    std::string m_sName;
};

// The journal lines that begin with the prefix, in order.
std::vector<std::string> linesWith(const Journal& journal, const std::string& sPrefix);

} // namespace qoxtest
