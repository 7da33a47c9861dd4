// An application on the test doubles for the dialog tests: the toolkit tests' theme, a string
// table of the given "KEY text" lines, and a recording mode "below" at the bottom of the stack
// that dialogs are opened over and report to. Each callback it hears is followed in the journal
// by "below on top" or "dialog on top": which mode was topmost when the answer came.
#pragma once

#include "fenlow/graphics/sprite.h"
#include "support/app_harness.h"
#include "support/recording_mode.h"

#include <string>
#include <vector>

namespace qoxtest {

class DialogHarness {
public:
    explicit DialogHarness(const std::string& sStrings);

    GameApp& app() { return m_harness.app(); }
    AppHarness& harness() { return m_harness; }
    RecordingMode* below() { return m_pBelow; }
    // The journal so far, which is then emptied.
    std::vector<std::string> take();
    // The callbacks the mode below heard so far ("below:callback <id> <data>"); the journal is
    // emptied.
    std::vector<std::string> heard();
    // A full click of the left button at the centre of the sprite, through the input dispatch.
    void click(const ORV::SmartPtr<Sprite>& pSprite);

private:
    Journal m_journal; // outlives the application, which deletes the modes
    AppHarness m_harness;
    RecordingMode* m_pBelow; // owned by the application
};

} // namespace qoxtest
