// A GameApp on test doubles for the duration of a test: the per-user folders point into a
// fresh temporary folder (UserFolders), the log is opened there before the application is
// made, and the application gets a FakePlatform with a FakeVideoDriver, a FakeAudioDriver (as
// the audio driver in use, available) and a MemImageFactory, with the caches connected to
// their loaders. Everything goes when the harness goes.
#pragma once

#include "fenlow/app/gameapp.h"
#include "orv2/resource.h"
#include "support/exception_text.h"
#include "support/fake_drivers.h"
#include "support/mem_image.h"
#include "support/temp_dir.h"
#include "support/user_folders.h"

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
    // The pointer as a person moves it: the platform's position (and the button held, as a bit:
    // left 1, middle 2, right 4), then the application's dispatch.
    void movePointer(int nX, int nY);
    void pressPointer(int nButton, int nX, int nY);
    void releasePointer(int nButton, int nX, int nY);
    // Press and release at the middle of the rectangle.
    void clickAt(const Rect& rect);

    // The temporary folder (no trailing "/").
    const std::string& dir() const { return m_folders.root(); }
    std::string logPath() const { return m_folders.path("test.log"); }
    // The log's content so far ("" when there is none).
    std::string readLog() const;

private:
    UserFolders m_folders;     // the temporary folder and the per-user folders in it
    GameApp* m_pApp;           // owned
    FakePlatform* m_pPlatform; // owned by the application
};

} // namespace qoxtest
