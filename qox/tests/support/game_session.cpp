/*
 * Runs the whole game for a test and plays it frame by frame. Both constructors end in start,
 * which creates the application, hooks the event pump, seeds the random source and sets the frame
 * times. Unlike a plain post to the platform, the input methods here run the frames that deliver
 * their events, so the game has moved on when they return.
 */
#include "support/game_session.h"

#include "fenlow/graphics/image.h"
#include "qox/app/helpers.h"

#include <gtest/gtest.h>

#include <cctype>

namespace qoxtest {

GameSession::GameSession(const std::string& sGameDir, unsigned nSeed)
    : m_pOwnUser(new TempUser()), m_folder(sGameDir) {
    start(*m_pOwnUser, false, nSeed);
}

GameSession::GameSession(const std::string& sGameDir, TempUser& user, bool bFirstScreens, unsigned nSeed)
    : m_folder(sGameDir) {
    start(user, bFirstScreens, nSeed);
}

void GameSession::start(TempUser& user, bool bFirstScreens, unsigned nSeed) {
    std::string sError;
    VirtualQOXApp* pApp = startVirtualGame(m_folder, user, sError, bFirstScreens);
    if (pApp == nullptr) {
        // This records a failure without leaving the test. The application pointer stays null, so
        // a test checks ok() before it uses the session.
        ADD_FAILURE() << sError;
        return;
    }
    m_pApp = pApp;
    m_pPlatform = pApp->platform();
    m_pPlatform->m_onPump = [pApp](int) { pApp->pollProcessRequests(); };
    m_bStarted = true;
    setGameSeed(nSeed);
    m_nLast = m_nNext = m_pApp->getTicks();
}

GameSession::~GameSession() {
    delete m_pApp;
}

GameMode* GameSession::top() {
    return m_pApp->getModeCount() > 0 ? m_pApp->getTopMode() : nullptr;
}

void GameSession::frames(int n) {
    for (int i = 0; i < n; ++i) {
        m_pApp->runFrame(m_nLast, m_nNext, false);
    }
}

bool GameSession::runUntil(const std::function<bool()>& fnDone, int nMaxFrames) {
    for (int i = 0; i < nMaxFrames; ++i) {
        if (fnDone()) {
            return true;
        }
        frames(1);
    }
    // The frame run last may have met the condition, so it is checked once more; with nMaxFrames 0
    // this is the only check.
    return fnDone();
}

void GameSession::click(int nX, int nY) {
    m_pPlatform->post(ScriptedEvent::move(nX, nY));
    frames(1);
    m_pPlatform->post(ScriptedEvent::down(1, nX, nY));
    frames(1);
    m_pPlatform->post(ScriptedEvent::up(1, nX, nY));
    frames(1);
}

long long pictureSum(Image& image) {
    long long n = 0;
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x) {
            Color c = image.getPixel(x, y);
            // The position weight makes moved pixels count differently: colour 10, 20, 30 with
            // alpha 255 gives 595 at (0, 0) and 1190 at (1, 0).
            n += static_cast<long long>(c.r * 3 + c.g * 5 + c.b * 7 + c.a) * (x + 1) * (y + 1);
        }
    }
    return n;
}

void GameSession::key(int nKey) {
    m_pPlatform->post(ScriptedEvent::keyDown(nKey));
    frames(1);
    m_pPlatform->post(ScriptedEvent::keyUp(nKey));
    frames(1);
}

void GameSession::type(const char* pText) {
    for (const char* p = pText; *p != 0; ++p) {
        // The cast comes first because tolower is undefined for negative char values. 'A' is sent
        // as key 97 with character 65.
        int nKey = std::tolower(static_cast<unsigned char>(*p));
        m_pPlatform->post(ScriptedEvent::keyDown(nKey, 0, static_cast<unsigned char>(*p)));
        frames(1);
        m_pPlatform->post(ScriptedEvent::keyUp(nKey));
        frames(1);
    }
}

void GameSession::clickOn(IVisualObject& object) {
    int nX = 0, nY = 0;
    object.getPosition(nX, nY);
    click(nX + object.getWidth() / 2, nY + object.getHeight() / 2);
}

Button* buttonWithId(GameMode& mode, int nId) {
    for (Button* pButton : spritesOf<Button>(mode)) {
        if (pButton->getId() == nId) {
            return pButton;
        }
    }
    return nullptr;
}

} // namespace qoxtest
