#include "support/game_session.h"

#include "fenlow/graphics/image.h"
#include "fenlow/sdl/sdl_truetype.h"
#include "orv2/error.h"
#include "qox/app/entry.h"
#include "qox/app/helpers.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace qoxtest {

namespace {

// The game's application on the virtual platform, with no first screens.
class SessionApp : public QOXApp {
public:
    VirtualPlatform* m_pPlatform = nullptr; // owned by the application

protected:
    IPlatform* createPlatform() override {
        m_pPlatform = VirtualPlatform::withSdlImages();
        // As the SDL platform does: the theme's fonts are TrueType.
        registerTrueTypeFontFactory();
        return m_pPlatform;
    }
    void startFirstScreens() override {}
};

} // namespace

GameSession::GameSession(const std::string& sGameDir, unsigned nSeed) {
    char aCwd[4096];
    if (getcwd(aCwd, sizeof(aCwd)) != nullptr) {
        m_sOldCwd = aCwd;
    }
    if (chdir(sGameDir.c_str()) != 0) {
        ADD_FAILURE() << "cannot enter " << sGameDir;
        return;
    }
    GameApp::setConfigFile(kProductPrefix, kProductFolder);
    SessionApp* pApp = new SessionApp();
    m_pApp = pApp;
    try {
        m_pApp->init();
        m_pPlatform = pApp->m_pPlatform;
        m_bStarted = true;
    } catch (ORV::Exception& e) {
        ADD_FAILURE() << e.getMessage() << " [" << e.getFile() << ":" << e.getLine() << "]\n" << m_user.log();
    }
    setGameSeed(nSeed);
    if (m_bStarted) {
        m_nLast = m_nNext = m_pApp->getTicks();
    }
}

GameSession::~GameSession() {
    delete m_pApp;
    if (!m_sOldCwd.empty() && chdir(m_sOldCwd.c_str()) != 0) {
        ADD_FAILURE() << "cannot go back to " << m_sOldCwd;
    }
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

} // namespace qoxtest
