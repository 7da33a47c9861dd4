// The fixture of the toolkit tests that put controls in a mode: an application on the test
// doubles (AppHarness) with the system font mounted, and a RecordingMode named "mode" that the
// test starts once its string table and theme are in place. The mode writes its hook calls into
// the fixture's journal; the application owns the mode.
#pragma once

#include "support/app_harness.h"
#include "support/recording_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qoxtest {

class UiModeFixture : public ::testing::Test {
protected:
    // Mounts the system font.
    void SetUp() override;
    // Starts a new mode "mode" on the application and keeps it in m_pMode.
    void startRecordingMode();
    // The mode's callback lines ("mode:callback <id> <data>") in order; empties the journal.
    std::vector<std::string> calls();

    Journal m_journal;                // outlives the application, which deletes the mode
    AppHarness m_harness;             // the application on the test doubles
    RecordingMode* m_pMode = nullptr; // owned by the application
};

} // namespace qoxtest
