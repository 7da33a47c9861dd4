/*
 * Mounts the font before a test can start its mode, then hands out the mode's callbacks in
 * batches.
 */
#include "support/ui_mode_fixture.h"

#include "support/glyph_sheet.h"

namespace qoxtest {

void UiModeFixture::SetUp() {
    mountSystemFont(m_harness);
}

void UiModeFixture::startRecordingMode() {
    m_pMode = new RecordingMode(&m_journal, "mode");
    m_harness.app().startMode(m_pMode);
}

std::vector<std::string> UiModeFixture::calls() {
    std::vector<std::string> lines = linesWith(m_journal, "mode:callback");
    // Drops the other journal lines too, so the next call sees just what came after this one.
    m_journal.clear();
    return lines;
}

} // namespace qoxtest
