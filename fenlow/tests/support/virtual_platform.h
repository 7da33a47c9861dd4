// A platform for running the real main loop (GameApp::run, runFrame, runModal) deterministically:
// its clock is virtual (delay advances getTicks and is recorded; work inside a frame can advance
// it too) and its event pump delivers a script of input events, each at the pump (frame) it is
// due, through the same application entry points and in the same way as the SDL platform (a key
// press nobody takes that carries a character is followed by onChar; button events move the
// pointer first, and a press is reported as the button held until its release). A recording
// video driver counts what the loop draws and clears.
//
// The platform owns its drivers and image factory (a MemImageFactory unless another is given),
// as the real platform does.
#pragma once

#include "support/fake_drivers.h"
#include "support/user_folders.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

class GameApp;

namespace qoxtest {

// One scripted input event.
struct ScriptedEvent {
    enum Kind {
        kKeyDown,          // a = key, b = modifiers, c = character (0 none)
        kKeyUp,            // a = key, b = modifiers
        kMouseMove,        // a, b = position
        kMouseDown,        // a = button bit, b, c = position
        kMouseUp,          // a = button bit, b, c = position
        kQuit,             // the window's close box
        kActivated,        // the window gained focus and activation
        kDeactivated,      // the window lost them
        kMouseFocusGained, // the pointer entered the window
        kMouseFocusLost    // the pointer left it
    };
    Kind kind;
    int a;
    int b;
    int c;

    static ScriptedEvent keyDown(int nKey, int nModifiers = 0, int nChar = 0) {
        return {kKeyDown, nKey, nModifiers, nChar};
    }
    static ScriptedEvent keyUp(int nKey, int nModifiers = 0) { return {kKeyUp, nKey, nModifiers, 0}; }
    static ScriptedEvent move(int nX, int nY) { return {kMouseMove, nX, nY, 0}; }
    static ScriptedEvent down(int nButton, int nX, int nY) { return {kMouseDown, nButton, nX, nY}; }
    static ScriptedEvent up(int nButton, int nX, int nY) { return {kMouseUp, nButton, nX, nY}; }
    static ScriptedEvent of(Kind kind) { return {kind, 0, 0, 0}; }
};

// Counts the frames and the end-of-run clear, keeps the mode flags it was set to; other calls as
// FakeVideoDriver.
class RecordingVideoDriver : public FakeVideoDriver {
public:
    bool setVideoMode(int nWidth, int nHeight, int nFlags) override;
    void renderFrame() override;
    void clear(Color color) override;
    void flipScreen() override { ++m_nFlips; }
    void invalidateScreen() override { ++m_nInvalidates; }

    int m_nModeFlags = -1;            // flags of the last setVideoMode; -1 none
    int m_nFrames = 0;                // renderFrame calls
    int m_nFlips = 0;                 // flipScreen calls
    int m_nInvalidates = 0;           // invalidateScreen calls
    std::vector<Color> m_clears;      // clear colours in order
    std::vector<int> m_frameCounters; // GameApp::getFrameCounter at each renderFrame
    std::function<void()> m_onRender; // called inside each renderFrame, when set
};

class VirtualPlatform : public FakePlatform {
public:
    // A RecordingVideoDriver, the audio driver given (a FakeAudioDriver when null) and the image
    // factory given (a MemImageFactory when null), all owned. The clock starts at nStartTicks.
    explicit VirtualPlatform(IAudioDriver* pAudio = nullptr, ImageFactory* pFactory = nullptr,
                             int nStartTicks = 1000);
    // A platform whose images are SDL surfaces decoded by SDL_image (the SDL platform's image
    // factory, with the video driver reporting the SDL drivers' pixel layouts), so that PNG
    // resources such as the built-in font sheet load.
    static VirtualPlatform* withSdlImages(IAudioDriver* pAudio = nullptr);

    int init() override {
        ++m_nInits;
        return 0;
    }
    // Delivers the events due at this pump (in the order scripted), then counts the pump.
    void processEvents() override;
    // Advances the clock and records the wait.
    void delay(int nMilliseconds) override;

    RecordingVideoDriver* video() { return static_cast<RecordingVideoDriver*>(m_pVideo); }
    // Work that takes time inside a frame: the clock moves without a wait being recorded.
    void advance(int nMilliseconds) { m_nTicks += nMilliseconds; }
    // The event is delivered at pump nPump (0 is the first frame's pump); events of pumps that
    // have passed go out at the next one.
    void at(int nPump, const ScriptedEvent& event);
    // The event goes out at the next pump.
    void post(const ScriptedEvent& event) { at(m_nPumps, event); }
    // Events not delivered yet.
    int pending() const { return static_cast<int>(m_script.size()); }
    // Sends one event to the application now, as a pump would.
    void deliver(const ScriptedEvent& event);

    int m_nInits = 0;                                   // init calls
    int m_nPumps = 0;                                   // processEvents calls
    std::vector<int> m_delays;                          // delay arguments in order
    std::vector<int> m_pumpTicks;                       // the clock at each pump
    std::function<void(int)> m_onPump;                  // called with the pump number before its events
    std::deque<std::pair<int, ScriptedEvent>> m_script; // (pump, event), in delivery order
};

// A temporary user for one test: the per-user folders in a fresh temporary folder (UserFolders)
// and the application log open in it; the log is closed again when the object goes.
class TempUser {
public:
    TempUser();
    ~TempUser();
    TempUser(const TempUser&) = delete;
    TempUser& operator=(const TempUser&) = delete;

    UserFolders& folders() { return m_folders; }
    std::string logPath() const { return m_folders.path("test.log"); }
    // The log so far.
    std::string log() const;

private:
    UserFolders m_folders; // HOME and the XDG folders
};

// Mounts a new memory provider holding the files (name -> bytes) at the end of the application's
// lookup order, or at its front; the application owns it.
void mountFiles(GameApp& app, const std::map<std::string, std::string>& files, bool bAtFront = false);

// The number of times sNeedle occurs in sText.
int countOf(const std::string& sText, const std::string& sNeedle);

} // namespace qoxtest
