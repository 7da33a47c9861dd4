// A GameApp on test doubles for the duration of a test: the per-user folders (HOME,
// XDG_DATA_HOME, XDG_CONFIG_HOME) point into a fresh temporary folder, the log is opened there
// before the application is made, and the application gets a FakePlatform with a
// FakeVideoDriver, a FakeAudioDriver (as the audio driver in use, available) and a
// MemImageFactory, with the caches connected to their loaders. Everything goes when the
// harness goes.
#pragma once

#include "fenlow/app/gameapp.h"
#include "orv2/resource.h"
#include "support/fake_drivers.h"
#include "support/mem_image.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qoxtest {

class AppHarness {
public:
    AppHarness();
    ~AppHarness();
    AppHarness(const AppHarness&) = delete;
    AppHarness& operator=(const AppHarness&) = delete;

    GameApp& app() { return *m_pApp; }
    FakePlatform* platform() { return m_pPlatform; }
    FakeVideoDriver* video() { return m_pPlatform->m_pVideo; }
    FakeAudioDriver* audio() { return static_cast<FakeAudioDriver*>(m_pPlatform->m_pAudio); }
    MemImageFactory* factory() { return static_cast<MemImageFactory*>(m_pPlatform->m_pFactory); }

    // A new memory provider holding the files (name -> bytes), mounted at the front or the back.
    ORV::MemoryResourceProvider* mount(const std::map<std::string, std::string>& files,
                                       bool bAtFront = false);
    // The temporary folder (no trailing "/").
    const std::string& dir() const { return m_sDir; }
    std::string logPath() const { return m_sDir + "/test.log"; }
    // The log's content so far ("" when there is none).
    std::string readLog() const;

private:
    std::string m_sDir;                                                      // temporary folder
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_env; // name, (was set, value)
    GameApp* m_pApp;                                                         // owned
    FakePlatform* m_pPlatform;                                               // owned by the application
};

// The message of the exception of class E that fnRun throws; "(no exception)" when it throws
// none.
template <class E>
std::string thrownMessage(const std::function<void()>& fnRun) {
    try {
        fnRun();
    } catch (const E& e) {
        return e.getMessage();
    }
    return "(no exception)";
}

// The bytes of a file on disk ("" when it cannot be read).
std::string readFileBytes(const std::string& sPath);
// Writes the bytes to a file (creating or replacing it).
void writeFileBytes(const std::string& sPath, const std::string& sBytes);
// Removes a folder and everything in it.
void removeTree(const std::string& sPath);

} // namespace qoxtest
