/*
 * Connects SDL 1.2 to the application: queued events become calls on the application object, while
 * clock, key, mouse and joystick queries are answered from SDL's state. Window pixels are divided
 * by the platform's scale on the way in and multiplied by it when the pointer is warped. The event
 * pump, the mouse queries and the warp share one stored pointer position, and the pointer mode
 * decides who may change it. init comes before the pump; shutdown releases drivers and joysticks
 * before it stops SDL itself.
 */
#include "fenlow/sdl/sdl_platform.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/app/links.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/platform/audiodriver.h"
#include "fenlow/platform/videodriver.h"
#include "fenlow/sdl/sdl_image.h"
#include "fenlow/sdl/sdl_mutex.h"
#include "fenlow/sdl/sdl_theora.h"
#include "fenlow/sdl/sdl_truetype.h"
#include "fenlow/sdl/sdl_video_base.h"
#include "fenlow/sdl/sdl_window.h"
#include "orv2/error.h"
#include "orv2/str.h"

#include <SDL.h>

#include <cmath>

using ORV::List;
using ORV::String;

namespace {

// The application's button bit of an SDL button number: 0 none, 1 left, 2 middle, 3 right, 4
// wheel up, 5 wheel down. Higher numbers (horizontal wheel, side buttons) have no bit and are
// not delivered.
const int kButtonBits[] = {0, kMouseLeft, kMouseMiddle, kMouseRight, kMouseWheelUp, kMouseWheelDown};
// Taken from the table, so the bounds check in handleMouseButton follows when an entry is added;
// with six entries, button 6 is the first one refused.
const int kButtonBitCount = sizeof(kButtonBits) / sizeof(kButtonBits[0]);

// Window pixels -> logical pixels, truncated toward zero.
int toLogical(int nWindow, float fScale) {
    // Window x 101 at scale 2.0 gives 50, and -3 gives -1 rather than -2.
    return static_cast<int>(nWindow / static_cast<double>(fScale));
}

// Logical pixels -> a window coordinate for SDL_WarpMouse: truncated toward zero and clamped to
// 0..32767 (SDL keeps pointer coordinates as signed 16-bit values), so a position left of or
// above the window stays at its edge instead of wrapping round to the far side.
Uint16 toWindowCoordinate(int nLogical, float fScale) {
    // At scale 1.5, logical 33 becomes 49.5 and then 49; at scale 2.0, logical 30000 becomes 60000
    // and ends at 32767.
    double fWindow = std::trunc(nLogical * static_cast<double>(fScale));
    // Written as a negated comparison so that a NaN also ends at 0; converting one to Uint16 would
    // be undefined.
    if (!(fWindow > 0.0)) {
        return 0;
    }
    return fWindow >= 32767.0 ? 32767 : static_cast<Uint16>(fWindow);
}

} // namespace

// Shared by all platform objects and kept across shutdown.
SDLPlatform::URLOpener SDLPlatform::s_pURLOpener = nullptr;

// The application pointer is read once here and not refreshed later. When it is null, events are
// still taken off SDL's queue but reach nobody.
SDLPlatform::SDLPlatform()
    : m_pApp(GameApp::get()), m_pVideoDriver(nullptr), m_pAudioDriver(nullptr), m_pImageFactory(nullptr),
      m_nMouseX(0), m_nMouseY(0), m_bAppActive(true), m_nPointerMode(0), m_hJoysticks(97) {
    ORV_TRACE("SDLPlatform::SDLPlatform");
    m_pImageFactory = new SDLImageFactory();
    registerTrueTypeFontFactory();
}

SDLPlatform::~SDLPlatform() {
    shutdown();
}

int SDLPlatform::init() {
    ORV_TRACE("SDLPlatform::init");
    // Must succeed before any subsystem is started, hence the exception; a joystick failure below
    // is only returned, and getJoystick tries to start that subsystem again on demand.
    if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0) {
        ORV_THROW(ORV::FatalErrorException,
                  String::format("Could not initialize SDL : %s", SDL_GetError()).c_str());
    }
    return SDL_InitSubSystem(SDL_INIT_JOYSTICK);
}

void SDLPlatform::shutdown() {
    ORV_TRACE("SDLPlatform::shutdown");
    // Asks for the application afresh instead of using m_pApp, and skips the log line when there
    // is none.
    if (GameApp::get() != nullptr) {
        int nHits = SDLTTFFactory::getCacheHits();
        int nMisses = SDLTTFFactory::getCacheMisses();
        int nTotal = nHits + nMisses;
        // 3 hits and 1 miss give 75.0; the test avoids dividing by zero when no font was looked
        // up.
        double fPercent = nTotal > 0 ? nHits * 100.0 / nTotal : 0.0;
        GameApp::log("S: Font cache : %d hits (%.1lf%%), %d misses\n", nHits, fPercent, nMisses);
    }
    // Both drivers are shut down before either is deleted. The pointers are set to null after
    // deletion, which makes a repeated run skip these steps.
    if (m_pVideoDriver != nullptr) {
        m_pVideoDriver->shutdown();
    }
    if (m_pAudioDriver != nullptr) {
        m_pAudioDriver->shutdown();
    }
    delete m_pImageFactory;
    m_pImageFactory = nullptr;
    delete m_pVideoDriver;
    m_pVideoDriver = nullptr;
    delete m_pAudioDriver;
    m_pAudioDriver = nullptr;

    // Joysticks have to be closed while their subsystem is still running. Clearing the table
    // afterwards keeps a second run from closing the same handles again.
    List<void*> lJoysticks = m_hJoysticks.getValues();
    for (int i = 0; i < lJoysticks.getLength(); ++i) {
        SDL_JoystickClose(static_cast<SDL_Joystick*>(lJoysticks.get(i)));
    }
    m_hJoysticks.clear();

    if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    // With 0 as its argument SDL_WasInit returns the mask of all running subsystems, so this asks
    // whether anything is still up.
    if (SDL_WasInit(0) != 0) {
        SDL_Quit();
    }
}

// ---- Event pump ----

void SDLPlatform::processEvents() {
    // Events are delivered in queue order, and the loop ends only when the queue is empty.
    ORV_TRACE("SDLPlatform::processEvents");
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_ACTIVEEVENT:
            handleActiveEvent(event);
            break;
        case SDL_KEYDOWN:
            handleKeyDown(event);
            break;
        case SDL_KEYUP:
            if (m_pApp != nullptr) {
                m_pApp->onKeyUp(event.key.keysym.sym, event.key.keysym.mod);
            }
            break;
        case SDL_MOUSEMOTION:
            // The event's own coordinates are stale when several motions queue up: the state is
            // what counts.
            updateMousePosition();
            // With kPointerFromButtons set, the update above changes nothing, so the application
            // is told the old position again.
            if (m_pApp != nullptr) {
                m_pApp->onMouseMove(m_nMouseX, m_nMouseY, true);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            handleMouseButton(event);
            break;
        case SDL_QUIT:
            if (m_pApp != nullptr) {
                m_pApp->onQuitEvent();
            }
            break;
        case SDL_VIDEORESIZE:
            if (m_pVideoDriver != nullptr) {
                m_pVideoDriver->invalidateScreen();
            }
            break;
        default:
            // Joysticks are polled; expose, system and user events mean nothing here.
            break;
        }
    }
    // Runs even when no event came, so the stored position is fresh once per pump, including after
    // a warp.
    updateMousePosition();
    // The axis and button queries read values that SDL refreshes here; without a running subsystem
    // there is nothing to refresh.
    if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0) {
        SDL_JoystickUpdate();
    }
}

void SDLPlatform::handleActiveEvent(const SDL_Event& event) {
    ORV_TRACE("SDLPlatform::handleActiveEvent");
    // Done for any focus or visibility change, before the application hears of it.
    if (m_pVideoDriver != nullptr) {
        m_pVideoDriver->invalidateScreen();
    }
    int nState = getAppState();
    // Both bits are needed: a visible window without the keyboard focus counts as inactive, and so
    // does an iconified one.
    bool bActive = (nState & SDL_APPINPUTFOCUS) != 0 && (nState & SDL_APPACTIVE) != 0;
    // Only a change is reported. The flag starts out true, so gaining focus at start-up triggers
    // no activation call, and several events with the same outcome cause one call. Audio is paused
    // or resumed before the application is notified.
    if (bActive != m_bAppActive && m_pApp != nullptr) {
        IAudioDriver* pAudio = m_pApp->getAudioDriver();
        if (pAudio != nullptr) {
            pAudio->setPaused(!bActive);
        }
        if (bActive) {
            m_pApp->onAppActivated();
        } else {
            m_pApp->onAppDeactivated();
        }
    }
    m_bAppActive = bActive;
    // The event's state is a mask of what changed and gain tells the direction, so mouse focus is
    // handled apart from activation; one event may cause both kinds of call.
    if ((event.active.state & SDL_APPMOUSEFOCUS) != 0 && m_pApp != nullptr) {
        if (event.active.gain != 0) {
            m_pApp->onMouseFocusGained();
        } else {
            m_pApp->onMouseFocusLost();
        }
    }
}

void SDLPlatform::handleKeyDown(const SDL_Event& event) {
    ORV_TRACE("SDLPlatform::handleKeyDown");
    if (m_pApp == nullptr) {
        return;
    }
    const SDL_keysym& key = event.key.keysym;
    // Alt+F4 is turned into a quit request here and never reaches onKeyDown.
    if (key.sym == SDLK_F4 && (key.mod & KMOD_ALT) != 0) {
        m_pApp->onQuitEvent();
        return;
    }
    // A key press that onKeyDown reports as handled produces no character. The unicode value is 0
    // for keys without one, such as the arrows, and whenever SDL's unicode translation is off.
    if (!m_pApp->onKeyDown(key.sym, key.mod) && key.unicode != 0) {
        m_pApp->onChar(key.unicode);
    }
}

void SDLPlatform::handleMouseButton(const SDL_Event& event) {
    ORV_TRACE("SDLPlatform::handleMouseButton");
    const SDL_MouseButtonEvent& button = event.button;
    if (button.button >= kButtonBitCount || m_pApp == nullptr) {
        return;
    }
    // In this mode the click's own coordinates are the only source of movement, so the application
    // gets a move to that point before the button call. Otherwise the current mouse state is used,
    // which may already be past the point of the click.
    if ((m_nPointerMode & kPointerFromButtons) != 0) {
        m_nMouseX = toLogical(button.x, getScale());
        m_nMouseY = toLogical(button.y, getScale());
        m_pApp->onMouseMove(m_nMouseX, m_nMouseY, true);
    } else {
        updateMousePosition();
    }
    int nBit = kButtonBits[button.button];
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        m_pApp->onMouseDown(nBit, m_nMouseX, m_nMouseY);
    } else {
        m_pApp->onMouseUp(nBit, m_nMouseX, m_nMouseY);
    }
}

int SDLPlatform::getAppState() {
    ORV_TRACE("SDLPlatform::getAppState");
    // Virtual, so a subclass can supply another state to handleActiveEvent.
    return SDL_GetAppState();
}

void SDLPlatform::updateMousePosition() {
    ORV_TRACE("SDLPlatform::updateMousePosition");
    // Leaves the position last set by a button event or setMousePosition untouched.
    if ((m_nPointerMode & kPointerFromButtons) != 0) {
        return;
    }
    int nX = 0;
    int nY = 0;
    SDL_GetMouseState(&nX, &nY);
    m_nMouseX = toLogical(nX, getScale());
    m_nMouseY = toLogical(nY, getScale());
}

// ---- Clock and input state ----

int SDLPlatform::getTicks() {
    ORV_TRACE("SDLPlatform::getTicks");
    return static_cast<int>(SDL_GetTicks());
}

void SDLPlatform::delay(int nMilliseconds) {
    ORV_TRACE("SDLPlatform::delay");
    // A negative time would turn into a huge unsigned one, -1 into about 49 days, so it becomes 0.
    SDL_Delay(nMilliseconds > 0 ? static_cast<Uint32>(nMilliseconds) : 0);
}

bool SDLPlatform::isMouseButtonDown(int nButton) {
    ORV_TRACE("SDLPlatform::isMouseButtonDown");
    // Takes SDL's button number, not the application's button bit: SDL_BUTTON(3) is 1 shifted left
    // by 2, mask 4. The range keeps the shift within the eight bits SDL reports.
    if (nButton < 1 || nButton > 8) {
        return false;
    }
    return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(nButton)) != 0;
}

bool SDLPlatform::isKeyDown(int nKey) {
    ORV_TRACE("SDLPlatform::isKeyDown");
    int nLength = 0;
    const Uint8* pKeys = SDL_GetKeyState(&nLength);
    // The key code indexes SDL's own array, whose length is checked because the caller may pass
    // any number.
    if (pKeys == nullptr || nKey < 0 || nKey >= nLength) {
        return false;
    }
    return pKeys[nKey] == 1;
}

int SDLPlatform::getModifiers() {
    ORV_TRACE("SDLPlatform::getModifiers");
    return SDL_GetModState();
}

void SDLPlatform::getMousePosition(int* pX, int* pY) {
    ORV_TRACE("SDLPlatform::getMousePosition");
    // Answers from the stored position without asking SDL; either pointer may be null when only
    // one coordinate is wanted.
    if (pX != nullptr) {
        *pX = m_nMouseX;
    }
    if (pY != nullptr) {
        *pY = m_nMouseY;
    }
}

void SDLPlatform::setMousePosition(int nX, int nY) {
    ORV_TRACE("SDLPlatform::setMousePosition");
    SDL_WarpMouse(toWindowCoordinate(nX, getScale()), toWindowCoordinate(nY, getScale()));
    // Stored unclamped: x = -5 warps the pointer to 0 but is remembered as -5 until the position
    // is next read from SDL or set by a button event.
    m_nMouseX = nX;
    m_nMouseY = nY;
}

// ---- Joysticks ----

SDL_Joystick* SDLPlatform::getJoystick(int nIndex) {
    ORV_TRACE("SDLPlatform::getJoystick");
    if (m_hJoysticks.hasKey(nIndex)) {
        return static_cast<SDL_Joystick*>(m_hJoysticks.get(nIndex));
    }
    // Starts the subsystem here when it is not running, for instance because it failed in init.
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0 && SDL_InitSubSystem(SDL_INIT_JOYSTICK) < 0) {
        return nullptr;
    }
    SDL_Joystick* pJoystick = SDL_JoystickOpen(nIndex);
    if (pJoystick != nullptr) {
        m_hJoysticks.set(nIndex, pJoystick);
    }
    return pJoystick;
}

int SDLPlatform::getJoystickCount() {
    ORV_TRACE("SDLPlatform::getJoystickCount");
    return SDL_NumJoysticks();
}

const char* SDLPlatform::getJoystickName(int nJoystick) {
    ORV_TRACE("SDLPlatform::getJoystickName");
    // Looks the name up by index without opening the joystick, unlike the queries below.
    const char* pName = SDL_JoystickName(nJoystick);
    return pName != nullptr ? pName : "";
}

int SDLPlatform::getJoystickAxisCount(int nJoystick) {
    ORV_TRACE("SDLPlatform::getJoystickAxisCount");
    // Goes through getJoystick, so even asking for a count opens the device and keeps it open
    // until shutdown.
    SDL_Joystick* pJoystick = getJoystick(nJoystick);
    return pJoystick != nullptr ? SDL_JoystickNumAxes(pJoystick) : 0;
}

int SDLPlatform::getJoystickButtonCount(int nJoystick) {
    ORV_TRACE("SDLPlatform::getJoystickButtonCount");
    SDL_Joystick* pJoystick = getJoystick(nJoystick);
    return pJoystick != nullptr ? SDL_JoystickNumButtons(pJoystick) : 0;
}

float SDLPlatform::getJoystickAxis(int nAxis, int nJoystick) {
    ORV_TRACE("SDLPlatform::getJoystickAxis");
    SDL_Joystick* pJoystick = getJoystick(nJoystick);
    // Only the type changes, not the range: a raw 16384 is returned as 16384.0.
    return pJoystick != nullptr ? static_cast<float>(SDL_JoystickGetAxis(pJoystick, nAxis)) : 0.0f;
}

bool SDLPlatform::isJoystickButtonDown(int nButton, int nJoystick) {
    ORV_TRACE("SDLPlatform::isJoystickButtonDown");
    SDL_Joystick* pJoystick = getJoystick(nJoystick);
    return pJoystick != nullptr && SDL_JoystickGetButton(pJoystick, nButton) != 0;
}

// ---- Shell and factories ----

bool SDLPlatform::openURL(const char* pTarget) {
    ORV_TRACE("SDLPlatform::openURL");
    if (pTarget == nullptr) {
        return false;
    }
    String sTarget(pTarget);
    // The opener is chosen at each call, so setURLOpener takes effect from the next one.
    return (s_pURLOpener != nullptr ? s_pURLOpener : launchDesktopOpener)(sTarget.c_str());
}

bool SDLPlatform::raiseWindow() {
    ORV_TRACE("SDLPlatform::raiseWindow");
    return raiseSdlWindow();
}

void SDLPlatform::setURLOpener(URLOpener pOpener) {
    ORV_TRACE("SDLPlatform::setURLOpener");
    s_pURLOpener = pOpener;
}

MutexImpl* SDLPlatform::createMutexImpl() {
    ORV_TRACE("SDLPlatform::createMutexImpl");
    return new SDLMutexImpl();
}

IVideoSpriteImpl* SDLPlatform::createVideoPlayer() {
    ORV_TRACE("SDLPlatform::createVideoPlayer");
    return new SDLTheoraVideo();
}

// ---- Drivers ----

void SDLPlatform::setVideoDriver(IVideoDriver* pDriver) {
    ORV_TRACE("SDLPlatform::setVideoDriver");
    // Checked before the assignment, so a refused second driver does not displace the first, which
    // the platform still has to delete. After shutdown the pointer is null and a driver can be set
    // again.
    ORV_ASSERT(!m_pVideoDriver);
    m_pVideoDriver = pDriver;
    // The cast gives null for a null driver or one that is not SDL-based; such a driver still gets
    // the scale, but no link to the platform.
    SDLVideoDriverBase* pSDLDriver = dynamic_cast<SDLVideoDriverBase*>(pDriver);
    if (pSDLDriver != nullptr) {
        pSDLDriver->setPlatform(this);
    }
    if (pDriver != nullptr) {
        pDriver->setScale(getScale());
    }
}

void SDLPlatform::setAudioDriver(IAudioDriver* pDriver) {
    ORV_TRACE("SDLPlatform::setAudioDriver");
    // Same rule as for the video driver, but audio needs neither the scale nor a link back.
    ORV_ASSERT(!m_pAudioDriver);
    m_pAudioDriver = pDriver;
}
