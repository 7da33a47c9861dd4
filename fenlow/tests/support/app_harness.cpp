/*
 * Builds an application on fake drivers and feeds it resources and pointer input. Pointer calls
 * first update the state the fake platform reports and then call the application's handler, so
 * both agree during dispatch. A click is a press and a release, each preceded by a move.
 */
#include "support/app_harness.h"

#include <algorithm>

namespace qoxtest {

AppHarness::AppHarness() : m_pApp(nullptr), m_pPlatform(nullptr) {
    GameApp::openLog(logPath().c_str());
    m_pApp = new GameApp();
    m_pPlatform = new FakePlatform(new FakeVideoDriver(), new FakeAudioDriver());
    m_pApp->setPlatform(m_pPlatform);
    m_pApp->useAudioDriver(m_pPlatform->m_pAudio, false, true);
    m_pApp->connectResourceCaches();
}

AppHarness::~AppHarness() {
    // The platform goes with the application that owns it; the log is closed last, so it is still
    // open during that teardown.
    delete m_pApp;
    GameApp::closeLog();
}

ORV::MemoryResourceProvider* AppHarness::mount(const std::map<std::string, std::string>& files,
                                               bool bAtFront) {
    ORV::MemoryResourceProvider* pProvider = new ORV::MemoryResourceProvider();
    for (const auto& file : files) {
        ORV::SmartPtr<ORV::Resource> pRes(
            new ORV::Resource(static_cast<int>(file.second.size()), nullptr, true));
        std::copy(file.second.begin(), file.second.end(), pRes->getData());
        pProvider->add(file.first.c_str(), pRes);
    }
    m_pApp->addResourceProvider(pProvider, bAtFront);
    return pProvider;
}

std::string AppHarness::readLog() const {
    return readFileBytes(logPath());
}

void AppHarness::movePointer(int nX, int nY) {
    m_pPlatform->m_nMouseX = nX;
    m_pPlatform->m_nMouseY = nY;
    m_pApp->onMouseMove(nX, nY, true);
}

void AppHarness::pressPointer(int nButton, int nX, int nY) {
    movePointer(nX, nY);
    // The handler takes the button as a bit, but the platform is set to a button number: right is
    // 4 in one and 3 in the other, while 1 and 2 coincide.
    m_pPlatform->m_nButtonDown = nButton == 4 ? 3 : nButton;
    m_pApp->onMouseDown(nButton, nX, nY);
}

void AppHarness::releasePointer(int nButton, int nX, int nY) {
    movePointer(nX, nY);
    m_pPlatform->m_nButtonDown = 0;
    m_pApp->onMouseUp(nButton, nX, nY);
}

void AppHarness::clickAt(const Rect& rect) {
    int nX = (rect.left + rect.right) / 2;
    int nY = (rect.top + rect.bottom) / 2;
    pressPointer(1, nX, nY);
    releasePointer(1, nX, nY);
}

} // namespace qoxtest
