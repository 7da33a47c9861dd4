// SDLPlatform: the engine's platform on SDL 1.2 and the Linux desktop. It starts and stops SDL,
// pumps SDL's events once per frame into the application's input calls, answers the polled
// input state (keys, modifiers, mouse, joysticks) and the millisecond clock, and opens
// documents and web addresses with the desktop's handler (xdg-open).
//
// Made once by the game's start-up hook, after the application object (whose pointer it keeps
// for the event pump). It creates the SDL image factory and registers a new TrueType font
// factory with the theme as "TrueType". The game then hands it one video and one audio driver.
// The platform owns the video driver, the audio driver and the image factory and deletes them
// in shutdown, which may run more than once (after a crash, then again from the destructor).
// Joysticks are opened on first use and closed by shutdown.
//
// Pointer modes: mode 0 (the game's) follows the pointer through SDL's mouse state. With bit 0
// (kPointerFromButtons) the position changes only with button events and setMousePosition;
// mode 2 (kPointerFromSystem) asks for the pointer in screen coordinates, which SDL 1.2 cannot
// give, so it reads SDL's mouse state as mode 0 does. There is no window procedure to hook on
// this desktop: installWindowHook does nothing.
//
// Main thread only.
#pragma once

#include "fenlow/platform/platform.h"
#include "orv2/hash_impl.h"

class GameApp;
union SDL_Event;
struct _SDL_Joystick;
typedef struct _SDL_Joystick SDL_Joystick;

class SDLPlatform : public IPlatform {
public:
    // Bits of the pointer mode.
    enum PointerMode { kPointerFromButtons = 1, kPointerFromSystem = 2 };
    // The system's double-click time in milliseconds.
    static constexpr int kDoubleClickTime = 500;

    // How openURL hands a target to the desktop (true when it was handed on); replaceable so
    // that tests launch nothing.
    typedef bool (*URLOpener)(const char* pTarget);

    // Scale 1.0, no drivers, mouse at (0, 0), application active, pointer mode 0; takes the
    // application from GameApp::get, creates the SDL image factory and registers a new TrueType
    // font factory as "TrueType".
    SDLPlatform();
    // Shuts down (when that has not happened yet, it does now).
    ~SDLPlatform() override;
    SDLPlatform(const SDLPlatform&) = delete;
    SDLPlatform& operator=(const SDLPlatform&) = delete;

    // Starts SDL without its fatal-signal handlers and without subsystems, then the joystick
    // subsystem, whose result (0 success, negative failure) is returned; video and audio are
    // started by their drivers. A failing SDL_Init throws FatalErrorException "Could not
    // initialize SDL : <SDL's error>".
    int init() override;
    // Logs the TrueType font cache statistics ("S: Font cache : ..."), shuts the video and then
    // the audio driver down, deletes the image factory, the video driver and the audio driver,
    // closes the joysticks and stops SDL. A second run finds nothing left but the log line.
    void shutdown() override;
    const char* getName() override { return "SDL Platform v1.0"; }
    // Drains SDL's event queue into the application's input calls, then takes the pointer
    // position from SDL and updates the joysticks.
    void processEvents() override;
    int getTicks() override;
    void delay(int nMilliseconds) override;
    // nButton 1..8; anything else is not down.
    bool isMouseButtonDown(int nButton) override;
    bool isKeyDown(int nKey) override;
    int getModifiers() override;
    int getDoubleClickTime() override { return kDoubleClickTime; }
    void getMousePosition(int* pX, int* pY) override;
    // Warps the pointer to the window pixel (x * scale, y * scale), each clamped to 0..32767,
    // then stores (x, y) as the mouse position.
    void setMousePosition(int nX, int nY) override;
    int getJoystickCount() override;
    // "" for a joystick that does not exist.
    const char* getJoystickName(int nJoystick) override;
    // The joystick queries answer 0, 0.0 or false for a joystick that cannot be opened.
    int getJoystickAxisCount(int nJoystick) override;
    int getJoystickButtonCount(int nJoystick) override;
    // The raw axis value, -32768..32767.
    float getJoystickAxis(int nAxis, int nJoystick) override;
    bool isJoystickButtonDown(int nButton, int nJoystick) override;
    // Hands the target to the URL opener and returns its answer: by default xdg-open with the
    // target as its one argument, started without a shell, its output in the log, and waited
    // for only as long as it may take to fail (launchDesktopOpener, fenlow/app/links.h). A null
    // target does nothing and answers false.
    bool openURL(const char* pTarget) override;
    MutexImpl* createMutexImpl() override;
    // A new Ogg Theora player (SDLTheoraVideo, sdl_theora.h) that the caller owns.
    IVideoSpriteImpl* createVideoPlayer() override;
    IVideoDriver* getVideoDriver() override { return m_pVideoDriver; }
    IAudioDriver* getAudioDriver() override { return m_pAudioDriver; }
    ImageFactory* getImageFactory() override { return m_pImageFactory; }

    // Adopts the video driver (once; a second call fails "Assertion failed : !m_pVideoDriver"):
    // an SDL video driver learns its platform, and the driver gets the current scale.
    void setVideoDriver(IVideoDriver* pDriver);
    // Adopts the audio driver (once; a second call fails "Assertion failed : !m_pAudioDriver").
    void setAudioDriver(IAudioDriver* pDriver);
    // The application the events go to.
    GameApp* getApp() const { return m_pApp; }

    void setPointerModeBits(int nBits) { m_nPointerMode |= nBits; }
    void clearPointerModeBits(int nBits) { m_nPointerMode &= ~nBits; }
    int getPointerMode() const { return m_nPointerMode; }
    // Called by the video driver after each mode change; nothing to hook on this desktop.
    void installWindowHook() {}
    // Brings the window forward and asks the window manager to give it the focus (restoring it
    // when it was iconified). True when the request went out: false without a window or on a
    // display other than X11 (SDL's dummy driver, for one).
    bool raiseWindow() override;

    // The opened joystick of that SDL index, opened (and kept) on first use; null when it cannot
    // be opened, in which case nothing is kept and the next call tries again.
    SDL_Joystick* getJoystick(int nIndex);
    // Joysticks opened and kept.
    int getOpenJoystickCount() const { return m_hJoysticks.getValues().getLength(); }
    // Takes the pointer position from SDL's mouse state (window pixels divided by the scale,
    // truncated toward zero); nothing while the position comes from button events.
    void updateMousePosition();

    // Replaces the URL opener; null restores the default (launchDesktopOpener).
    static void setURLOpener(URLOpener pOpener);

protected:
    // SDL's application state (SDL_APPMOUSEFOCUS, SDL_APPINPUTFOCUS, SDL_APPACTIVE bits).
    virtual int getAppState();

private:
    // The handling of one event of the pump.
    void handleActiveEvent(const SDL_Event& event);
    void handleKeyDown(const SDL_Event& event);
    void handleMouseButton(const SDL_Event& event);

    GameApp* m_pApp;                    // receives the input; not owned, null without one
    IVideoDriver* m_pVideoDriver;       // owned; null until set and after shutdown
    IAudioDriver* m_pAudioDriver;       // owned; null until set and after shutdown
    ImageFactory* m_pImageFactory;      // owned; the SDL image factory until shutdown
    int m_nMouseX;                      // last known pointer position, logical pixels
    int m_nMouseY;                      //
    bool m_bAppActive;                  // the window last had input focus and was not iconified
    int m_nPointerMode;                 // PointerMode bits, 0 for the game
    ORV::Hash<int, void*> m_hJoysticks; // SDL joystick index -> opened SDL_Joystick

    static URLOpener s_pURLOpener; // null: the default opener
};
