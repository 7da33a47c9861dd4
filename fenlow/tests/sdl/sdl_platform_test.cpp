// The SDL platform on SDL's dummy video driver: events pushed into SDL's queue reach a recording
// application as its input calls (keys, characters, Alt+F4, mouse motion and buttons under a
// display scale, activation with audio pausing, quit, redraw requests); polled input state,
// the clock, joysticks that are not there, driver adoption, the order and statistics of
// shutdown, and opening URLs through the replaceable opener and through a stand-in xdg-open
// that records its arguments.
#include "fenlow/sdl/sdl_platform.h"
#include "fenlow/sdl/sdl_theora.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/app/links.h"
#include "fenlow/graphics/font.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/platform/audiodriver.h"
#include "fenlow/platform/mutex.h"
#include "fenlow/sdl/sdl_image.h"
#include "fenlow/sdl/sdl_truetype.h"
#include "fenlow/sdl/sdl_video_base.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"
#include "orv2/resource.h"
#include "support/app_harness.h"
#include "support/fake_drivers.h"
#include "support/file_watch.h"
#include "support/sdl_stub_video.h"
#include "support/user_folders.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;
using qoxtest::readFileBytes;
using qoxtest::thrownMessage;
using Calls = std::vector<std::string>;

namespace {

std::string callText(const char* pFormat, int a = 0, int b = 0, int c = 0) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), pFormat, a, b, c);
    return buf;
}

// An application that writes down every input call it receives.
class RecordingApp : public GameApp {
public:
    bool onKeyDown(int nKey, int nModifiers) override {
        m_calls.push_back(callText("keydown %d %d", nKey, nModifiers));
        return m_bTakeKeys;
    }
    void onKeyUp(int nKey, int nModifiers) override {
        m_calls.push_back(callText("keyup %d %d", nKey, nModifiers));
    }
    void onChar(int nChar) override { m_calls.push_back(callText("char %d", nChar)); }
    void onMouseMove(int nX, int nY, bool bIsMotion) override {
        m_calls.push_back(callText("move %d %d %d", nX, nY, bIsMotion));
    }
    void onMouseDown(int nButton, int nX, int nY) override {
        m_calls.push_back(callText("down %d %d %d", nButton, nX, nY));
    }
    void onMouseUp(int nButton, int nX, int nY) override {
        m_calls.push_back(callText("up %d %d %d", nButton, nX, nY));
    }
    void onQuitEvent() override { m_calls.push_back("quit"); }
    void onAppActivated() override { m_calls.push_back("activated"); }
    void onAppDeactivated() override { m_calls.push_back("deactivated"); }
    void onMouseFocusGained() override { m_calls.push_back("focus+"); }
    void onMouseFocusLost() override { m_calls.push_back("focus-"); }

    // The calls so far; forgets them.
    Calls take() {
        Calls calls;
        calls.swap(m_calls);
        return calls;
    }

    Calls m_calls;            // input calls in order
    bool m_bTakeKeys = false; // what onKeyDown answers
};

// An SDL 3D video driver that draws nothing and writes down what the platform asks of it.
class RecordingVideo : public qoxtest::StubSDLVideo {
public:
    explicit RecordingVideo(Calls* pEvents) : m_pEvents(pEvents) {}
    ~RecordingVideo() override { m_pEvents->push_back("video deleted"); }

    void shutdown() override { m_pEvents->push_back("video shutdown"); }
    const char* getName() override { return "Recording video"; }
    void invalidateScreen() override { ++m_nInvalidations; }
    void setScale(float fScale) override {
        m_scales.push_back(fScale);
        SDL3DVideoDriverBase::setScale(fScale);
    }

    Calls* m_pEvents;            // shared record of shutdowns and deletions
    int m_nInvalidations = 0;    // invalidateScreen calls
    std::vector<float> m_scales; // setScale arguments
};

class RecordingAudio : public qoxtest::FakeAudioDriver {
public:
    explicit RecordingAudio(Calls* pEvents) : m_pEvents(pEvents) {}
    ~RecordingAudio() override { m_pEvents->push_back("audio deleted"); }
    void shutdown() override { m_pEvents->push_back("audio shutdown"); }
    void setPaused(bool bPaused) override { m_paused.push_back(bPaused); }

    Calls* m_pEvents;           // shared record of shutdowns and deletions
    std::vector<bool> m_paused; // setPaused arguments
};

// The SDL platform with SDL's application state under the test's control (the dummy video
// driver is always active, and pushed activation events do not change SDL's state).
class TestPlatform : public SDLPlatform {
public:
    int m_nAppState = SDL_APPMOUSEFOCUS | SDL_APPINPUTFOCUS | SDL_APPACTIVE; // what SDL would report

protected:
    int getAppState() override { return m_nAppState; }
};

void push(SDL_Event& event) {
    ASSERT_EQ(0, SDL_PushEvent(&event));
}

void pushKey(Uint8 nType, SDLKey sym, int nMod, Uint16 nUnicode) {
    SDL_Event event = {};
    event.type = nType;
    event.key.type = nType;
    event.key.state = nType == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = static_cast<SDLMod>(nMod);
    event.key.keysym.unicode = nUnicode;
    push(event);
}

void pushButton(Uint8 nType, Uint8 nButton, Uint16 nX, Uint16 nY) {
    SDL_Event event = {};
    event.type = nType;
    event.button.type = nType;
    event.button.button = nButton;
    event.button.state = nType == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = nX;
    event.button.y = nY;
    push(event);
}

void pushActive(Uint8 nGain, Uint8 nState) {
    SDL_Event event = {};
    event.type = SDL_ACTIVEEVENT;
    event.active.gain = nGain;
    event.active.state = nState;
    push(event);
}

void pushType(Uint8 nType) {
    SDL_Event event = {};
    event.type = nType;
    push(event);
}

Calls s_openedURLs; // targets given to recordURL

// Records the target; answers false for targets that end in "!".
bool recordURL(const char* pTarget) {
    s_openedURLs.push_back(pTarget);
    std::string s = pTarget;
    return s.empty() || s.back() != '!';
}

// A started platform adopted by a recording application, with recording drivers and a
// 320 x 240 window on SDL's dummy video driver; the log goes to a temporary folder.
class SDLPlatformTest : public ::testing::Test {
protected:
    SDLPlatformTest() {
        GameApp::openLog(logPath().c_str());
        m_pApp = new RecordingApp();
        m_pPlatform = new TestPlatform();
        m_pApp->setPlatform(m_pPlatform);
        m_pVideo = new RecordingVideo(&m_events);
        m_pAudio = new RecordingAudio(&m_events);
        m_pPlatform->setVideoDriver(m_pVideo);
        m_pPlatform->setAudioDriver(m_pAudio);
        m_pApp->useAudioDriver(m_pAudio, false, true);
    }

    void SetUp() override {
        ASSERT_EQ(0, m_pPlatform->init());
        ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO));
        ASSERT_NE(nullptr, SDL_SetVideoMode(320, 240, 32, 0));
        // Whatever SDL queued while the window opened is not the test's.
        m_pPlatform->processEvents();
        m_pApp->take();
    }

    ~SDLPlatformTest() override {
        delete m_pApp;
        GameApp::closeLog();
        SDLPlatform::setURLOpener(nullptr);
        s_openedURLs.clear();
    }

    std::string logPath() const { return m_folders.path("platform.log"); }
    std::string readLog() const { return readFileBytes(logPath()); }

    // The pointer as SDL knows it, in window pixels.
    static std::pair<int, int> sdlMouse() {
        int nX = -1;
        int nY = -1;
        SDL_GetMouseState(&nX, &nY);
        return {nX, nY};
    }

    qoxtest::UserFolders m_folders; // HOME and XDG folders in a temporary folder
    Calls m_events;                 // shutdowns and deletions of the drivers, in order
    RecordingApp* m_pApp;           // owns the platform
    TestPlatform* m_pPlatform;      // owns the drivers
    RecordingVideo* m_pVideo;
    RecordingAudio* m_pAudio;
};

// ---- Keys ----

TEST_F(SDLPlatformTest, KeyPressesBecomeKeyDownCharAndQuitCalls) {
    struct Case {
        SDLKey sym;
        int nMod;
        Uint16 nUnicode;
        bool bAppTakes;
        Calls expected;
    };
    const Case cases[] = {
        {SDLK_F4, KMOD_LALT, 0, false, {"quit"}},
        {SDLK_F4, KMOD_RALT | KMOD_LSHIFT, 0, false, {"quit"}},
        {SDLK_F4, 0, 0, false, {"keydown 285 0"}},
        {SDLK_F4, KMOD_LCTRL, 0, false, {"keydown 285 64"}},
        {SDLK_a, 0, 'a', false, {"keydown 97 0", "char 97"}},
        {SDLK_a, KMOD_LSHIFT, 'A', false, {"keydown 97 1", "char 65"}},
        {SDLK_e, KMOD_RALT, 0x20AC, false, {"keydown 101 512", "char 8364"}},
        {SDLK_a, 0, 'a', true, {"keydown 97 0"}},
        {SDLK_F1, 0, 0, false, {"keydown 282 0"}},
        {SDLK_RETURN, KMOD_LALT, '\r', true, {"keydown 13 256"}},
    };
    for (const Case& c : cases) {
        m_pApp->m_bTakeKeys = c.bAppTakes;
        pushKey(SDL_KEYDOWN, c.sym, c.nMod, c.nUnicode);
        m_pPlatform->processEvents();
        EXPECT_EQ(c.expected, m_pApp->take()) << "key " << c.sym << " mod " << c.nMod;
    }
}

TEST_F(SDLPlatformTest, KeyReleasesAreKeyUpCallsAlsoForAltF4) {
    pushKey(SDL_KEYUP, SDLK_a, KMOD_LSHIFT, 'A');
    pushKey(SDL_KEYUP, SDLK_F4, KMOD_LALT, 0);
    m_pPlatform->processEvents();
    EXPECT_EQ(Calls({"keyup 97 1", "keyup 285 256"}), m_pApp->take());
}

// ---- Mouse ----

TEST_F(SDLPlatformTest, ButtonsArriveAsBitsAtThePointersPositionNotTheEvents) {
    SDL_WarpMouse(30, 20);
    const Uint8 buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT, SDL_BUTTON_WHEELUP,
                             SDL_BUTTON_WHEELDOWN};
    for (Uint8 nButton : buttons) {
        pushButton(SDL_MOUSEBUTTONDOWN, nButton, 300, 200);
        pushButton(SDL_MOUSEBUTTONUP, nButton, 301, 201);
    }
    // Extra buttons (horizontal wheel, side buttons) have no bit and are not delivered.
    pushButton(SDL_MOUSEBUTTONDOWN, 6, 300, 200);
    pushButton(SDL_MOUSEBUTTONUP, 8, 300, 200);
    m_pPlatform->processEvents();
    EXPECT_EQ(
        Calls({"move 30 20 1", "down 1 30 20", "up 1 30 20", "down 2 30 20", "up 2 30 20", "down 4 30 20",
               "up 4 30 20", "down 8 30 20", "up 8 30 20", "down 16 30 20", "up 16 30 20"}),
        m_pApp->take());
}

TEST_F(SDLPlatformTest, DisplayScaleDividesWindowPixelsAndMultipliesWarps) {
    m_pPlatform->setScale(2.0f);
    EXPECT_EQ(2.0f, m_pVideo->getScale());
    SDL_WarpMouse(101, 51);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 101, 51);
    m_pPlatform->processEvents();
    EXPECT_EQ(Calls({"move 50 25 1", "down 1 50 25"}), m_pApp->take());
    int nX = 0;
    int nY = 0;
    m_pPlatform->getMousePosition(&nX, &nY);
    EXPECT_EQ(std::make_pair(50, 25), std::make_pair(nX, nY));
    m_pPlatform->getMousePosition(nullptr, &nY); // either pointer may be null
    m_pPlatform->getMousePosition(&nX, nullptr);

    m_pPlatform->setMousePosition(60, 35);
    EXPECT_EQ(std::make_pair(120, 70), sdlMouse());
    m_pPlatform->getMousePosition(&nX, &nY);
    EXPECT_EQ(std::make_pair(60, 35), std::make_pair(nX, nY));

    m_pPlatform->setScale(1.5f);
    m_pPlatform->setMousePosition(7, 9); // 10.5 and 13.5 truncated
    EXPECT_EQ(std::make_pair(10, 13), sdlMouse());
}

TEST_F(SDLPlatformTest, WarpsLeftOfOrAboveTheWindowStopAtItsEdge) {
    // A negative coordinate taken as an unsigned 16-bit value wraps round: -40000 would become
    // 25536 and put the pointer at the window's right edge.
    const int cases[][4] = {{-3, 7, 0, 7}, {12, -1, 12, 0}, {-40000, -70000, 0, 0}, {70000, 5, 319, 5}};
    for (const auto& c : cases) {
        SDL_WarpMouse(100, 100);
        m_pPlatform->setMousePosition(c[0], c[1]);
        EXPECT_EQ(std::make_pair(c[2], c[3]), sdlMouse()) << c[0] << ", " << c[1];
    }
}

TEST_F(SDLPlatformTest, ThePumpFollowsThePointerAlsoWithoutMotionEvents) {
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    SDL_WarpMouse(40, 30);
    SDL_EventState(SDL_MOUSEMOTION, SDL_ENABLE);
    m_pPlatform->processEvents();
    EXPECT_TRUE(m_pApp->take().empty());
    int nX = 0;
    int nY = 0;
    m_pPlatform->getMousePosition(&nX, &nY);
    EXPECT_EQ(std::make_pair(40, 30), std::make_pair(nX, nY));
}

TEST_F(SDLPlatformTest, PositionFromButtonsModeTakesTheEventsCoordinatesOnly) {
    m_pPlatform->setPointerModeBits(SDLPlatform::kPointerFromButtons);
    EXPECT_EQ(1, m_pPlatform->getPointerMode());
    m_pPlatform->setScale(2.0f);
    SDL_WarpMouse(10, 10); // a motion: delivered at the position the buttons left
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 101, 51);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 103, 55);
    m_pPlatform->processEvents();
    EXPECT_EQ(Calls({"move 0 0 1", "move 50 25 1", "down 4 50 25", "move 51 27 1", "up 4 51 27"}),
              m_pApp->take());
    int nX = 0;
    int nY = 0;
    m_pPlatform->getMousePosition(&nX, &nY);
    EXPECT_EQ(std::make_pair(51, 27), std::make_pair(nX, nY));
    m_pPlatform->clearPointerModeBits(SDLPlatform::kPointerFromButtons);
    EXPECT_EQ(0, m_pPlatform->getPointerMode());
    m_pPlatform->processEvents();
    m_pPlatform->getMousePosition(&nX, &nY);
    EXPECT_EQ(std::make_pair(5, 5), std::make_pair(nX, nY));
}

// ---- Activation, quit, redraws ----

TEST_F(SDLPlatformTest, ActivationChangesPauseAudioAndCallTheHooksOncePerChange) {
    const int kAll = SDL_APPMOUSEFOCUS | SDL_APPINPUTFOCUS | SDL_APPACTIVE;
    struct Step {
        int nAppState;
        Uint8 nGain;
        Uint8 nEventState;
        Calls expected;
        std::vector<bool> paused;
    };
    const Step steps[] = {
        // A pure mouse-focus change leaves the active state alone.
        {kAll, 1, SDL_APPMOUSEFOCUS, {"focus+"}, {}},
        {kAll & ~SDL_APPINPUTFOCUS, 0, SDL_APPINPUTFOCUS, {"deactivated"}, {true}},
        {kAll & ~SDL_APPINPUTFOCUS, 0, SDL_APPINPUTFOCUS, {}, {}},
        // Restored from the task bar but still without input focus: not active yet.
        {SDL_APPACTIVE, 1, SDL_APPACTIVE, {}, {}},
        {kAll, 1, SDL_APPINPUTFOCUS | SDL_APPACTIVE, {"activated"}, {false}},
        {SDL_APPINPUTFOCUS, 0, SDL_APPACTIVE | SDL_APPMOUSEFOCUS, {"deactivated", "focus-"}, {true}},
        {kAll, 1, SDL_APPACTIVE | SDL_APPMOUSEFOCUS, {"activated", "focus+"}, {false}},
    };
    int nStep = 0;
    for (const Step& s : steps) {
        m_pPlatform->m_nAppState = s.nAppState;
        int nInvalidations = m_pVideo->m_nInvalidations;
        m_pAudio->m_paused.clear();
        pushActive(s.nGain, s.nEventState);
        m_pPlatform->processEvents();
        EXPECT_EQ(s.expected, m_pApp->take()) << "step " << nStep;
        EXPECT_EQ(s.paused, m_pAudio->m_paused) << "step " << nStep;
        EXPECT_EQ(nInvalidations + 1, m_pVideo->m_nInvalidations) << "step " << nStep;
        ++nStep;
    }
}

TEST_F(SDLPlatformTest, ActivationWithoutAnAudioDriverStillCallsTheHooks) {
    m_pApp->useAudioDriver(nullptr, false, false);
    m_pPlatform->m_nAppState = SDL_APPACTIVE;
    pushActive(0, SDL_APPINPUTFOCUS);
    m_pPlatform->processEvents();
    m_pPlatform->m_nAppState = SDL_APPINPUTFOCUS | SDL_APPACTIVE;
    pushActive(1, SDL_APPINPUTFOCUS);
    m_pPlatform->processEvents();
    EXPECT_EQ(Calls({"deactivated", "activated"}), m_pApp->take());
    EXPECT_TRUE(m_pAudio->m_paused.empty());
}

TEST_F(SDLPlatformTest, QuitResizeAndOtherEvents) {
    pushType(SDL_QUIT);
    pushType(SDL_VIDEORESIZE);
    pushType(SDL_VIDEOEXPOSE);
    pushType(SDL_USEREVENT);
    pushType(SDL_JOYBUTTONDOWN);
    int nInvalidations = m_pVideo->m_nInvalidations;
    m_pPlatform->processEvents();
    EXPECT_EQ(Calls({"quit"}), m_pApp->take());
    EXPECT_EQ(nInvalidations + 1, m_pVideo->m_nInvalidations);
    // The queue is drained: a second pump finds nothing.
    m_pPlatform->processEvents();
    EXPECT_TRUE(m_pApp->take().empty());
}

// ---- Polled state and clock ----

TEST_F(SDLPlatformTest, KeyAndButtonStateWithOutOfRangeQueriesFalse) {
    int nLength = 0;
    Uint8* pKeys = SDL_GetKeyState(&nLength);
    ASSERT_NE(nullptr, pKeys);
    ASSERT_GT(nLength, static_cast<int>(SDLK_z));
    pKeys[SDLK_z] = 1;
    pKeys[SDLK_y] = 2; // only 1 means down
    EXPECT_TRUE(m_pPlatform->isKeyDown(SDLK_z));
    EXPECT_FALSE(m_pPlatform->isKeyDown(SDLK_y));
    EXPECT_FALSE(m_pPlatform->isKeyDown(SDLK_x));
    EXPECT_FALSE(m_pPlatform->isKeyDown(-1));
    EXPECT_FALSE(m_pPlatform->isKeyDown(nLength));
    EXPECT_FALSE(m_pPlatform->isKeyDown(1 << 30));
    pKeys[SDLK_z] = 0;
    pKeys[SDLK_y] = 0;

    SDL_SetModState(static_cast<SDLMod>(KMOD_LSHIFT | KMOD_RCTRL));
    EXPECT_EQ(KMOD_LSHIFT | KMOD_RCTRL, m_pPlatform->getModifiers());
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(0, m_pPlatform->getModifiers());

    for (int nButton : {-1, 0, 1, 2, 3, 9, 40}) {
        EXPECT_FALSE(m_pPlatform->isMouseButtonDown(nButton)) << nButton;
    }
    EXPECT_EQ(500, m_pPlatform->getDoubleClickTime());
}

TEST_F(SDLPlatformTest, ClockCountsMillisecondsAndDelayWaitsAtLeastAsLong) {
    int nBefore = m_pPlatform->getTicks();
    EXPECT_GE(nBefore, 0);
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    m_pPlatform->delay(30);
    timespec end;
    clock_gettime(CLOCK_MONOTONIC, &end);
    int nAfter = m_pPlatform->getTicks();
    long nElapsedMs = (end.tv_sec - start.tv_sec) * 1000 + (end.tv_nsec - start.tv_nsec) / 1000000;
    EXPECT_GE(nElapsedMs, 29);
    EXPECT_GE(nAfter - nBefore, 30);
    m_pPlatform->delay(-5); // no wait, no wrap-around into a very long one
}

TEST_F(SDLPlatformTest, MissingJoysticksAnswerNothingAndAreNotKept) {
    int nMissing = m_pPlatform->getJoystickCount() + 2;
    EXPECT_EQ(SDL_NumJoysticks(), m_pPlatform->getJoystickCount());
    for (int nRound = 0; nRound < 2; ++nRound) {
        EXPECT_EQ(nullptr, m_pPlatform->getJoystick(nMissing));
        EXPECT_EQ(0, m_pPlatform->getJoystickAxisCount(nMissing));
        EXPECT_EQ(0, m_pPlatform->getJoystickButtonCount(nMissing));
        EXPECT_EQ(0.0f, m_pPlatform->getJoystickAxis(0, nMissing));
        EXPECT_FALSE(m_pPlatform->isJoystickButtonDown(0, nMissing));
        EXPECT_STREQ("", m_pPlatform->getJoystickName(nMissing));
        EXPECT_EQ(0, m_pPlatform->getOpenJoystickCount());
    }
    EXPECT_EQ(String(""), m_pApp->getJoystickName(-1));
}

// ---- Drivers, factories, shutdown ----

TEST_F(SDLPlatformTest, DriversAreAdoptedOnceWithThePlatformsScale) {
    EXPECT_STREQ("SDL Platform v1.0", m_pPlatform->getName());
    EXPECT_EQ(m_pApp, m_pPlatform->getApp());
    EXPECT_EQ(m_pPlatform, m_pVideo->getPlatform());
    EXPECT_EQ(std::vector<float>({1.0f}), m_pVideo->m_scales);
    EXPECT_EQ(m_pVideo, m_pApp->getVideoDriver());
    EXPECT_NE(nullptr, dynamic_cast<SDLImageFactory*>(m_pPlatform->getImageFactory()));

    Calls spare;
    RecordingVideo video(&spare);
    EXPECT_EQ("Assertion failed : !m_pVideoDriver",
              thrownMessage<ORV::AssertFailException>([&] { m_pPlatform->setVideoDriver(&video); }));
    RecordingAudio audio(&spare);
    EXPECT_EQ("Assertion failed : !m_pAudioDriver",
              thrownMessage<ORV::AssertFailException>([&] { m_pPlatform->setAudioDriver(&audio); }));
    EXPECT_EQ(m_pVideo, m_pPlatform->getVideoDriver());
    EXPECT_EQ(m_pAudio, m_pPlatform->getAudioDriver());

    // A driver adopted later gets the scale set before.
    TestPlatform* pOther = new TestPlatform();
    pOther->setScale(1.5f);
    RecordingVideo* pLate = new RecordingVideo(&spare);
    pOther->setVideoDriver(pLate);
    EXPECT_EQ(std::vector<float>({1.5f}), pLate->m_scales);
    EXPECT_EQ(pOther, pLate->getPlatform());
    delete pOther;
    EXPECT_EQ(Calls({"video shutdown", "video deleted"}), spare);
}

TEST_F(SDLPlatformTest, MutexImplementationsAreSDLMutexesAndVideoPlayersAreTheora) {
    MutexImpl* pImpl = m_pPlatform->createMutexImpl();
    ASSERT_NE(nullptr, pImpl);
    EXPECT_EQ(0, pImpl->lock());
    EXPECT_EQ(0, pImpl->unlock());
    delete pImpl;
    Mutex mutex; // takes its implementation from the application's platform
    EXPECT_EQ(0, mutex.lock());
    EXPECT_EQ(0, mutex.unlock());
    IVideoSpriteImpl* pPlayer = m_pPlatform->createVideoPlayer();
    ASSERT_NE(nullptr, pPlayer);
    EXPECT_NE(nullptr, dynamic_cast<SDLTheoraVideo*>(pPlayer));
    delete pPlayer;
}

TEST_F(SDLPlatformTest, ShutdownLogsFontStatisticsThenStopsAndDeletesInOrder) {
    int nHits = SDLTTFFactory::getCacheHits();
    int nMisses = SDLTTFFactory::getCacheMisses();
    m_pPlatform->shutdown();
    EXPECT_EQ(Calls({"video shutdown", "audio shutdown", "video deleted", "audio deleted"}), m_events);
    EXPECT_EQ(nullptr, m_pPlatform->getVideoDriver());
    EXPECT_EQ(nullptr, m_pPlatform->getAudioDriver());
    EXPECT_EQ(nullptr, m_pPlatform->getImageFactory());
    EXPECT_EQ(0u, SDL_WasInit(0));
    char line[128];
    std::snprintf(line, sizeof(line), "S: Font cache : %d hits (%.1f%%), %d misses\n", nHits,
                  nHits + nMisses > 0 ? 100.0 * nHits / (nHits + nMisses) : 0.0, nMisses);
    std::string sLog = readLog();
    EXPECT_NE(std::string::npos, sLog.find(line)) << sLog;
    if (nHits == 0 && nMisses == 0) {
        EXPECT_STREQ("S: Font cache : 0 hits (0.0%), 0 misses\n", line);
    }

    // Again (as the destructor does after a crash's shutdown): only the statistics line.
    m_pPlatform->shutdown();
    EXPECT_EQ(4u, m_events.size());
    std::string sAgain = readLog().substr(sLog.size());
    EXPECT_EQ(line, sAgain);
}

TEST_F(SDLPlatformTest, DeletingThePlatformShutsItDown) {
    m_pApp->setPlatform(nullptr);
    m_pApp->useAudioDriver(nullptr, false, false);
    delete m_pPlatform;
    EXPECT_EQ(Calls({"video shutdown", "audio shutdown", "video deleted", "audio deleted"}), m_events);
    EXPECT_EQ(0u, SDL_WasInit(0));
}

TEST_F(SDLPlatformTest, TheTrueTypeFactoryIsRegisteredAndItsCacheCountedAtShutdown) {
    ORV::MemoryResourceProvider* pFonts = new ORV::MemoryResourceProvider();
    std::string sFace = readFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(sFace.empty());
    SmartPtr<ORV::Resource> pRes(new ORV::Resource(static_cast<int>(sFace.size()), nullptr, true));
    std::copy(sFace.begin(), sFace.end(), pRes->getData());
    pFonts->add("fonts/sans.ttf", pRes);
    m_pApp->addResourceProvider(pFonts, false);

    int nHits = SDLTTFFactory::getCacheHits();
    int nMisses = SDLTTFFactory::getCacheMisses();
    List<String> lArgs;
    lArgs.append("fonts/sans.ttf");
    lArgs.append("12");
    {
        SmartPtr<Font> pFirst = Theme::createFont("TrueType", lArgs);
        SmartPtr<Font> pSecond = Theme::createFont("truetype", lArgs);
        EXPECT_NE(nullptr, dynamic_cast<SDLTTFFactory*>(pFirst->getFactory().get()));
        List<String> lMissing;
        lMissing.append("fonts/none.ttf");
        lMissing.append("12");
        EXPECT_THROW(Theme::createFont("TrueType", lMissing), ORV::ResourceException);
    }
    ASSERT_EQ(nHits + 1, SDLTTFFactory::getCacheHits());
    ASSERT_EQ(nMisses + 2, SDLTTFFactory::getCacheMisses());
    m_pPlatform->shutdown();
    std::string sLog = readLog();
    if (nHits == 0 && nMisses == 0) {
        EXPECT_NE(std::string::npos, sLog.find("S: Font cache : 1 hits (33.3%), 2 misses\n")) << sLog;
    } else {
        EXPECT_NE(std::string::npos, sLog.find("S: Font cache : ")) << sLog;
    }
}

// ---- URLs ----

TEST_F(SDLPlatformTest, OpenURLHandsTheTargetToTheReplaceableOpener) {
    SDLPlatform::setURLOpener(recordURL);
    EXPECT_TRUE(m_pPlatform->openURL("https://example.org/scores?name=Rovia&x='1' \"2\""));
    EXPECT_FALSE(m_pPlatform->openURL(nullptr));
    EXPECT_TRUE(m_pPlatform->openURL(""));
    EXPECT_FALSE(m_pPlatform->openURL("https://example.org/refused!"));
    EXPECT_EQ(
        Calls({"https://example.org/scores?name=Rovia&x='1' \"2\"", "", "https://example.org/refused!"}),
        s_openedURLs);
}

// A stand-in xdg-open early in PATH writes its argument count, its arguments and whether it
// inherited descriptor 57, then waits for a release file before it marks itself done; the test
// waits for each file as it appears.
TEST_F(SDLPlatformTest, DefaultOpenerStartsXdgOpenWithOneArgumentWithoutWaitingOrLeavingChildren) {
    std::string sBin = m_folders.path("bin");
    ASSERT_EQ(0, mkdir(sBin.c_str(), 0700));
    ASSERT_TRUE(qoxtest::writeFileBytes(
        sBin + "/xdg-open", "#!/bin/sh\n"
                            "dir=$(dirname \"$0\")\n"
                            "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done\n"
                            "  if [ -e /proc/$$/fd/57 ]; then echo inherited; else echo closed; fi\n"
                            "} > \"$dir/args.tmp\"\n"
                            "mv \"$dir/args.tmp\" \"$dir/args\"\n"
                            "i=0\n"
                            "while [ ! -e \"$dir/release\" ] && [ $i -lt 2400 ]; do sleep 0.05; "
                            "i=$((i+1)); done\n"
                            ": > \"$dir/done\"\n"));
    ASSERT_EQ(0, chmod((sBin + "/xdg-open").c_str(), 0700));
    const char* pPath = std::getenv("PATH");
    m_folders.setEnv("PATH", (sBin + ":" + (pPath != nullptr ? pPath : "/usr/bin:/bin")).c_str());
    int nProbe = open("/dev/null", O_RDONLY);
    ASSERT_GE(nProbe, 0);
    ASSERT_EQ(57, dup2(nProbe, 57));

    const char* pTarget = "http://example.org/a b;touch $HOME/x `id` $(id) 'q' \"r\"";
    qoxtest::FileWatch watch(sBin);
    // No wait for a failure: openURL returns as soon as the program started.
    int nWait = getDesktopOpenerWait();
    setDesktopOpenerWait(0);
    EXPECT_TRUE(m_pPlatform->openURL(pTarget));
    setDesktopOpenerWait(nWait);
    close(57);
    close(nProbe);
    // Nothing of ours is left to reap: the launcher's middle process is gone already.
    errno = 0;
    EXPECT_EQ(-1, waitpid(-1, nullptr, WNOHANG));
    EXPECT_EQ(ECHILD, errno);

    std::string sArgs;
    watch.waitUntil([&] { return !(sArgs = readFileBytes(sBin + "/args")).empty(); });
    EXPECT_EQ(std::string("1\n") + pTarget + "\nclosed\n", sArgs);
    // openURL returned while the program still waits for its release.
    EXPECT_NE(0, access((sBin + "/done").c_str(), F_OK));
    ASSERT_TRUE(qoxtest::writeFileBytes(sBin + "/release", ""));
    EXPECT_TRUE(watch.waitUntil([&] { return access((sBin + "/done").c_str(), F_OK) == 0; }));
    EXPECT_EQ(-1, access(m_folders.path("home/x").c_str(), F_OK));
}

// The default opener on a desktop without a browser: xdg-open missing, or failing as it does
// when it finds no browser (its complaint goes to the log). openURL answers false at once; the
// wait is only a bound, given generously here.
TEST_F(SDLPlatformTest, DefaultOpenerReportsAMissingOrFailingXdgOpen) {
    std::string sBin = m_folders.path("bin");
    ASSERT_EQ(0, mkdir(sBin.c_str(), 0700));
    int nWait = getDesktopOpenerWait();
    setDesktopOpenerWait(600000);
    m_folders.setEnv("PATH", sBin.c_str());
    EXPECT_FALSE(m_pPlatform->openURL("https://example.org/missing"));
    ASSERT_TRUE(qoxtest::writeFileBytes(sBin + "/xdg-open",
                                        "#!/bin/sh\n"
                                        "echo \"xdg-open: no method available for opening '$1'\"\n"
                                        "exit 3\n"));
    ASSERT_EQ(0, chmod((sBin + "/xdg-open").c_str(), 0700));
    EXPECT_FALSE(m_pPlatform->openURL("https://example.org/failing"));
    setDesktopOpenerWait(nWait);
    std::string sLog = readLog();
    EXPECT_NE(sLog.find("U: Opener failed : https://example.org/missing\n"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("xdg-open: no method available for opening 'https://example.org/failing'\n"
                        "U: Opener failed : https://example.org/failing\n"),
              std::string::npos)
        << sLog;
    errno = 0;
    EXPECT_EQ(-1, waitpid(-1, nullptr, WNOHANG));
    EXPECT_EQ(ECHILD, errno);
}

} // namespace
