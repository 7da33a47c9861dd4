/*
 * Starts the game on the virtual platform and drives it through its main loop. The constructor
 * strips the mode stack down to one mode and pushes a recording mode over it; when that fails, the
 * error text stays set and isStarted answers false. Input methods only post events, so a test has
 * to run frames before it sees what they did. closedBy joins both halves: it posts the answer,
 * runs frames and looks at the stack.
 */
#include "support/game_screen.h"

#include "fenlow/ui/control.h"
#include "orv2/error.h"
#include "qox/app/helpers.h"
#include "support/ui_screen.h"

#include <gtest/gtest.h>

namespace qoxtest {

GameScreen::GameScreen(unsigned nSeed)
    : m_pApp(nullptr), m_pPlatform(nullptr), m_pBase(nullptr), m_nLast(0), m_nNext(0) {
    VirtualQOXApp* pApp = startVirtualGame(m_folder, m_user, m_sError);
    if (pApp == nullptr) {
        return;
    }
    m_pApp = pApp;
    m_pPlatform = pApp->platform();
    try {
        // Without focus hooks: the menu asks for a player's name whenever it gains the focus
        // without one, which would put a new dialog above it at every pass.
        m_pApp->setFocusHooksDisabled(true);
        while (m_pApp->getModeCount() > 1) {
            m_pApp->getTopMode()->endMode();
        }
        m_pApp->setFocusHooksDisabled(false);
        m_pBase = new RecordingMode(&m_journal, "base");
        m_pApp->startMode(m_pBase);
        setGameSeed(nSeed);
    } catch (ORV::Exception& e) {
        m_sError = startFailure(e, m_user);
        return;
    }
    m_nLast = m_nNext = m_pApp->getTicks();
}

GameScreen::~GameScreen() {
    // The renderer goes before the application. As a member it would otherwise be destroyed after
    // this body, when the application is already deleted.
    m_pScreen.reset();
    delete m_pApp;
}

void GameScreen::mountInFront(const std::map<std::string, std::string>& files) {
    mountFiles(*m_pApp, files, true);
}

void GameScreen::frames(int n) {
    for (int i = 0; i < n; ++i) {
        m_pApp->runFrame(m_nLast, m_nNext, false);
    }
}

bool GameScreen::isOnStack(GameMode* pMode) {
    // The qualified name reaches the free function, which this member hides inside the class.
    return qoxtest::isOnStack(*m_pApp, pMode);
}

bool GameScreen::framesUntilGone(GameMode* pMode, int nMax) {
    for (int i = 0; i < nMax && isOnStack(pMode); ++i) {
        frames(1);
    }
    // Asked again after the loop, since the last permitted frame may be the one that removes the
    // mode.
    return !isOnStack(pMode);
}

void GameScreen::key(int nKey, int nChar) {
    m_pPlatform->post(ScriptedEvent::keyDown(nKey, 0, nChar));
    m_pPlatform->post(ScriptedEvent::keyUp(nKey, 0));
}

void GameScreen::click(int nX, int nY, int nButton) {
    m_pPlatform->post(ScriptedEvent::move(nX, nY));
    m_pPlatform->post(ScriptedEvent::down(nButton, nX, nY));
    m_pPlatform->post(ScriptedEvent::up(nButton, nX, nY));
}

void GameScreen::clickControl(Control* pControl) {
    Rect rect = pControl->getScreenRect();
    click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

bool GameScreen::closedBy(GameMode* pDialog, int nKey) {
    if (nKey != 0) {
        key(nKey);
    } else {
        ORV::List<ORV::SmartPtr<Control>> lControls = pDialog->getControls();
        EXPECT_EQ(lControls.getLength(), 1) << "the controls of the dialog";
        // A wrong number of controls is reported but does not stop the call: with two, the first
        // is clicked; with none, the frames still run.
        if (lControls.getLength() > 0) {
            clickControl(lControls.get(0).get());
        }
    }
    frames(3);
    if (!isOnStack(pDialog)) {
        return true;
    }
    pDialog->endMode();
    frames(1);
    return false;
}

bool GameScreen::savePicture(const std::string& sName) {
    if (!m_pScreen) {
        m_pScreen.reset(new DummyScreen(640, 480));
    }
    m_pScreen->render();
    return m_pScreen->save(sName);
}

Color GameScreen::pixel(int nX, int nY) const {
    return m_pScreen ? m_pScreen->pixel(nX, nY) : Color(0, 0, 0, 255);
}

} // namespace qoxtest
