/*
 * Runs an application on a scripted clock and input queue, and records what it asks of the
 * platform. Time moves when delay is called, not by waiting. Events scripted with at stay sorted
 * by pump number; processEvents takes out those that are due, and deliver turns them into calls on
 * the running application. The video driver notes modes, frames and clears, and renderFrame draws
 * nothing.
 */
#include "support/virtual_platform.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/sdl/sdl_image.h"
#include "orv2/resource.h"
#include "support/app_harness.h"
#include "support/sdl_image_app.h"

#include <algorithm>

namespace qoxtest {

bool RecordingVideoDriver::setVideoMode(int nWidth, int nHeight, int nFlags) {
    m_nModeFlags = nFlags;
    return FakeVideoDriver::setVideoMode(nWidth, nHeight, nFlags);
}

void RecordingVideoDriver::renderFrame() {
    ++m_nFrames;
    GameApp* pApp = GameApp::get();
    // Records -1 for a frame rendered without an application, keeping one entry per frame.
    m_frameCounters.push_back(pApp != nullptr ? pApp->getFrameCounter() : -1);
    if (m_onRender) {
        m_onRender();
    }
}

void RecordingVideoDriver::clear(Color color) {
    m_clears.push_back(color);
}

VirtualPlatform::VirtualPlatform(IAudioDriver* pAudio, ImageFactory* pFactory, int nStartTicks)
    : FakePlatform(new RecordingVideoDriver(), pAudio != nullptr ? pAudio : new FakeAudioDriver(), pFactory) {
    m_nTicks = nStartTicks;
}

VirtualPlatform* VirtualPlatform::withSdlImages(IAudioDriver* pAudio) {
    VirtualPlatform* pPlatform = new VirtualPlatform(pAudio, new SDLImageFactory());
    pPlatform->video()->m_opaque = kSdlOpaqueFormat;
    pPlatform->video()->m_alpha = kSdlAlphaFormat;
    return pPlatform;
}

void VirtualPlatform::delay(int nMilliseconds) {
    m_delays.push_back(nMilliseconds);
    // Advances the clock by the full amount at once: 20 at tick 100 returns immediately with the
    // clock at 120.
    m_nTicks += nMilliseconds;
}

void VirtualPlatform::at(int nPump, const ScriptedEvent& event) {
    // Stable: events of one pump keep the order they were scripted in.
    auto it = std::upper_bound(m_script.begin(), m_script.end(), nPump,
                               [](int n, const std::pair<int, ScriptedEvent>& e) { return n < e.first; });
    // Goes in behind the entries with the same or a lower number: with pumps 1, 3, 3, 5 scripted,
    // a new 3 lands just before the 5. processEvents relies on this order, as it looks at the
    // front entry alone.
    m_script.insert(it, std::make_pair(nPump, event));
}

void VirtualPlatform::processEvents() {
    int nPump = m_nPumps;
    m_pumpTicks.push_back(m_nTicks);
    // Runs before the script is read, so events the hook adds for this pump are still delivered in
    // it.
    if (m_onPump) {
        m_onPump(nPump);
    }
    // An event scripted for a pump already past is delivered at the next one, not lost.
    while (!m_script.empty() && m_script.front().first <= nPump) {
        ScriptedEvent event = m_script.front().second;
        // Copied and removed before delivery, so a handler may script further events without
        // disturbing this one.
        m_script.pop_front();
        deliver(event);
    }
    // Counted last, so during the hook and the deliveries the count is still this pump's own
    // number.
    ++m_nPumps;
}

void VirtualPlatform::deliver(const ScriptedEvent& event) {
    GameApp* pApp = GameApp::get();
    // Without an application the event is dropped; processEvents has already removed it from the
    // script.
    if (pApp == nullptr) {
        return;
    }
    switch (event.kind) {
    case ScriptedEvent::kKeyDown:
        // The character follows only when the application did not take the key press, and c = 0
        // stands for a key without one.
        if (!pApp->onKeyDown(event.a, event.b) && event.c != 0) {
            pApp->onChar(event.c);
        }
        break;
    case ScriptedEvent::kKeyUp:
        pApp->onKeyUp(event.a, event.b);
        break;
    case ScriptedEvent::kMouseMove:
        // The position is stored before the call, so it is already current if the handler asks the
        // platform for it.
        m_nMouseX = event.a;
        m_nMouseY = event.b;
        pApp->onMouseMove(event.a, event.b, true);
        break;
    case ScriptedEvent::kMouseDown:
    case ScriptedEvent::kMouseUp:
        m_nMouseX = event.b;
        m_nMouseY = event.c;
        // The button held is reported as the platform numbers it (1 left, 2 middle, 3 right).
        if (event.kind == ScriptedEvent::kMouseDown) {
            // The application gets the right button as 4, while the platform's own state holds 3;
            // other numbers are the same in both.
            m_nButtonDown = event.a == 4 ? 3 : event.a;
            pApp->onMouseDown(event.a, event.b, event.c);
        } else {
            m_nButtonDown = 0;
            pApp->onMouseUp(event.a, event.b, event.c);
        }
        break;
    case ScriptedEvent::kQuit:
        pApp->onQuitEvent();
        break;
    case ScriptedEvent::kActivated:
        pApp->onAppActivated();
        break;
    case ScriptedEvent::kDeactivated:
        pApp->onAppDeactivated();
        break;
    case ScriptedEvent::kMouseFocusGained:
        pApp->onMouseFocusGained();
        break;
    case ScriptedEvent::kMouseFocusLost:
        pApp->onMouseFocusLost();
        break;
    }
}

TempUser::TempUser() {
    GameApp::openLog(logPath().c_str());
}

TempUser::~TempUser() {
    GameApp::closeLog();
}

std::string TempUser::log() const {
    return readFileBytes(logPath());
}

void mountFiles(GameApp& app, const std::map<std::string, std::string>& files, bool bAtFront) {
    ORV::MemoryResourceProvider* pProvider = new ORV::MemoryResourceProvider();
    for (const auto& file : files) {
        // Each file gets its own copy of exactly its size, with no terminator, so contents with
        // zero bytes survive.
        char* pBytes = new char[file.second.size()];
        std::copy(file.second.begin(), file.second.end(), pBytes);
        pProvider->add(file.first.c_str(), ORV::SmartPtr<ORV::Resource>(
                                               new ORV::Resource(int(file.second.size()), pBytes, true)));
    }
    app.addResourceProvider(pProvider, bAtFront);
}

int countOf(const std::string& sText, const std::string& sNeedle) {
    int nCount = 0;
    // Moves on by one character after a hit, so overlapping matches count: "aa" is found twice in
    // "aaa".
    for (size_t nAt = sText.find(sNeedle); nAt != std::string::npos; nAt = sText.find(sNeedle, nAt + 1)) {
        ++nCount;
    }
    return nCount;
}

} // namespace qoxtest
