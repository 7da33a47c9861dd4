// IPlatform: the engine's window system, event pump, polled input state, clock, shell and
// factories, behind one abstract interface so that nothing above the platform layer sees the
// operating system or SDL.
//
// The application owns its platform (GameApp::setPlatform); the platform in turn owns the video
// driver, the audio driver and the image factory that it hands out. The base keeps the display
// scale (physical window pixels per logical pixel) and forwards it to the video driver; every
// other operation belongs to the implementation. Main thread only.
#pragma once

class IVideoDriver;
class IAudioDriver;
class ImageFactory;
class MutexImpl;
class IVideoSpriteImpl;

// The mouse-button bits of input events (GameApp::onMouseDown and onMouseUp, and the modes' and
// sprites' handlers they call).
enum MouseButton {
    kMouseLeft = 1,
    kMouseMiddle = 2,
    kMouseRight = 4,
    kMouseWheelUp = 8,
    kMouseWheelDown = 16
};

class IPlatform {
public:
    // Display scale 1.0.
    IPlatform();
    virtual ~IPlatform() {}

    // Stores the scale and, when a video driver exists, gives it the same value.
    virtual void setScale(float fScale);
    virtual float getScale() { return m_fScale; }

    // Starts the window system; the result is the implementation's status.
    virtual int init() = 0;
    // Releases the drivers and the window system; safe to call more than once.
    virtual void shutdown() = 0;
    virtual const char* getName() = 0;
    // Pumps the pending window events into the application's input dispatch.
    virtual void processEvents() = 0;
    // Milliseconds of the platform clock.
    virtual int getTicks() = 0;
    virtual void delay(int nMilliseconds) = 0;
    // nButton is the 1-based button number (1 left, 2 middle, 3 right).
    virtual bool isMouseButtonDown(int nButton) = 0;
    // nKey is an SDL key symbol; symbols out of range are not down.
    virtual bool isKeyDown(int nKey) = 0;
    // SDL modifier mask of the keyboard state.
    virtual int getModifiers() = 0;
    virtual int getDoubleClickTime() = 0;
    // The pointer in logical pixels; either pointer may be null.
    virtual void getMousePosition(int* pX, int* pY) = 0;
    virtual void setMousePosition(int nX, int nY) = 0;
    virtual int getJoystickCount() = 0;
    virtual const char* getJoystickName(int nJoystick) = 0;
    virtual int getJoystickAxisCount(int nJoystick) = 0;
    virtual int getJoystickButtonCount(int nJoystick) = 0;
    // The axis or button number comes first, the joystick index second.
    virtual float getJoystickAxis(int nAxis, int nJoystick) = 0;
    virtual bool isJoystickButtonDown(int nButton, int nJoystick) = 0;
    // Opens a document or web address with the desktop's handler; true when it was handed on
    // (false when the handler is missing or failed).
    virtual bool openURL(const char* pTarget) = 0;
    // Brings the application's window forward and asks the window system to give it the focus
    // (restoring it when it was iconified). True when the request went out; false when there is
    // no window or the window system takes no such request.
    virtual bool raiseWindow() = 0;
    // New objects that the caller owns: a mutex, and a video player for a video sprite (null when
    // the platform cannot play video).
    virtual MutexImpl* createMutexImpl() = 0;
    virtual IVideoSpriteImpl* createVideoPlayer() = 0;
    // The drivers and the factory the platform owns; null when not set.
    virtual IVideoDriver* getVideoDriver() = 0;
    virtual IAudioDriver* getAudioDriver() = 0;
    virtual ImageFactory* getImageFactory() = 0;

private:
    float m_fScale; // physical window pixels per logical pixel
};
