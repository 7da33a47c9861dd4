// A Control for input-dispatch tests: writes every hook call into a RecordingMode journal
// ("<name>:<call>"), answers as the test sets it up and can run a test's action in a hook.
#pragma once

#include "fenlow/ui/control.h"
#include "support/recording_mode.h"

#include <functional>
#include <map>
#include <string>

namespace qoxtest {

class RecordingControl : public Control {
public:
    // At (x, y) and z with a nW x nH opaque image from the application's image factory, hit
    // tested by its canvas rectangle; enabled and focusable as given.
    RecordingControl(Journal* pJournal, const std::string& sName, int nX, int nY, int nZ, int nW, int nH,
                     bool bFocusable = false);

    void onMouseEnter() override;
    void onMouseLeave() override;
    void onMouseMove(int nX, int nY) override;
    bool onMouseDown(int nButton) override;
    bool onMouseUp(int nButton) override;
    void onFocusGained() override;
    void onFocusLost() override;
    bool onKeyDown(int nKey, int nModifiers) override;
    bool onKeyUp(int nKey, int nModifiers) override;
    bool onChar(int nChar) override;
    void onThemeChanged() override;

    // The answer of the key, char and up hooks ("keydown", "keyup", "char", "up"); the press
    // answers what Control answers unless "down" is set.
    std::map<std::string, bool> m_answers;
    std::map<std::string, std::function<void()>> m_actions;

private:
    void note(const std::string& sHook, const std::string& sCall);

    Journal* m_pJournal;
    std::string m_sName;
};

} // namespace qoxtest
