/*
 * Sets up an application with a theme, strings and a recording mode at the bottom, then clicks
 * sprites and hands out what was recorded. The modes and the callback hook write to one shared
 * journal, which reading empties.
 */
#include "support/dialog_harness.h"

#include "fenlow/app/gameapp.h"
#include "support/glyph_sheet.h"
#include "support/ui_theme_fixture.h"

namespace qoxtest {

DialogHarness::DialogHarness(const std::string& sStrings) : m_pBelow(nullptr) {
    mountSystemFont(m_harness);
    installThemeFixture(app());
    m_harness.mount({{"dialog_strings.txt", sStrings}});
    app().loadStringTable("dialog_strings.txt");
    m_pBelow = new RecordingMode(&m_journal, "below");
    app().startMode(m_pBelow);
    m_pBelow->m_actions["callback"] = [this]() {
        m_journal.push_back(app().getTopMode() == m_pBelow ? "below on top" : "dialog on top");
    };
    // Drops anything recorded during the setup, so a test starts with an empty journal.
    m_journal.clear();
}

std::vector<std::string> DialogHarness::take() {
    std::vector<std::string> lines = m_journal;
    m_journal.clear();
    return lines;
}

std::vector<std::string> DialogHarness::heard() {
    return linesWith(take(), "below:callback");
}

void DialogHarness::click(const ORV::SmartPtr<Sprite>& pSprite) {
    Rect rect = pSprite->getScreenRect();
    int nX = static_cast<int>(rect.left + rect.right) / 2;
    int nY = static_cast<int>(rect.top + rect.bottom) / 2;
    FakePlatform* pPlatform = m_harness.platform();
    // The platform's position and button are set before each handler call, so code that polls the
    // platform sees the same state as the event.
    pPlatform->m_nMouseX = nX;
    pPlatform->m_nMouseY = nY;
    app().onMouseMove(nX, nY, true);
    pPlatform->m_nButtonDown = 1;
    app().onMouseDown(1, nX, nY);
    pPlatform->m_nButtonDown = 0;
    app().onMouseUp(1, nX, nY);
}

} // namespace qoxtest
