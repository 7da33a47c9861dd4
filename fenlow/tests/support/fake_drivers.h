// Test doubles of the three driver interfaces: a platform with a settable clock and mouse, a
// video driver that records what it is told, and an audio driver whose loaders make named
// silent sounds and count their loads. The platform owns the drivers and the image factory it
// hands out (a MemImageFactory unless another is given), as the real platform does.
#pragma once

#include "fenlow/platform/audiodriver.h"
#include "fenlow/platform/platform.h"
#include "fenlow/platform/videodriver.h"
#include "orv2/str.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace qoxtest {

class FakeVideoDriver : public IVideoDriver {
public:
    FakeVideoDriver();

    void init(ORV::SmartPtr<Image> pIcon) override {}
    void shutdown() override { ++m_nShutdowns; }
    const char* getName() override { return "Fake Video"; }
    bool isAvailable() override { return true; }
    bool setVideoMode(int nWidth, int nHeight, int nFlags) override;
    bool isFullscreen() override { return m_bFullscreen; }
    void setFullscreen(bool bFullscreen) override { m_bFullscreen = bFullscreen; }
    int getBitsPerPixel() override { return 32; }
    void setBitsPerPixel(int nBitsPerPixel) override {}
    PixelFormat getOpaquePixelFormat() override { return m_opaque; }
    PixelFormat getAlphaPixelFormat() override { return m_alpha; }
    void setCaption(const char* pUtf8) override { m_sCaption = pUtf8 ? pUtf8 : ""; }
    void toggleFullscreen() override { m_bFullscreen = !m_bFullscreen; }
    void minimize() override { ++m_nMinimizes; }
    void renderFrame() override {}
    void flipScreen() override {}
    void clear(Color color) override {}
    void clearAll(Color color) override {}
    int getWidth() override { return m_nWidth; }
    int getHeight() override { return m_nHeight; }
    void getSize(int* pW, int* pH) override;
    int setOption(int nOption) override { return 0; }
    void invalidateScreen() override {}
    void setCursorImage(ORV::SmartPtr<Image> pImage) override { m_pCursor = pImage; }
    ORV::SmartPtr<Sprite> getCursorSprite() override;
    void setCursorVisible(bool bVisible) override { m_bCursorVisible = bVisible; }
    bool isCursorVisible() override { return m_bCursorVisible; }
    void updateSystemCursor(bool bAppInactive) override { m_systemCursorCalls.push_back(bAppInactive); }
    void setViewOrigin(int nX, int nY) override {}
    void prepareImage(Image* pImage) override {}

    PixelFormat m_opaque;                  // handed out as the opaque layout
    PixelFormat m_alpha;                   // handed out as the alpha layout
    bool m_bFullscreen;                    // current mode
    int m_nWidth;                          // logical screen width
    int m_nHeight;                         // logical screen height
    int m_nMinimizes;                      // minimize calls
    int m_nShutdowns;                      // shutdown calls
    std::string m_sCaption;                // last caption
    ORV::SmartPtr<Image> m_pCursor;        // last cursor image
    bool m_bCursorVisible;                 // cursor state
    std::vector<bool> m_systemCursorCalls; // updateSystemCursor arguments in order
};

// A named silent sound; counts the live ones so tests see when caches release them.
class FakeSample : public Sample {
public:
    explicit FakeSample(const ORV::String& sName) : m_sName(sName) { ++s_nLive; }
    ~FakeSample() override { --s_nLive; }
    float getVolume() override { return 1.0f; }
    void setVolume(float fVolume) override {}

    ORV::String m_sName; // the name it was loaded under
    static int s_nLive;  // FakeSamples alive
};

class FakeMusic : public Music {
public:
    explicit FakeMusic(const ORV::String& sName) : m_sName(sName) {}
    float getVolume() override { return 1.0f; }
    void setVolume(float fVolume) override {}

    ORV::String m_sName; // the name it was loaded under
};

// Makes T(name) for every name not in m_missing; those throw ResourceException.
template <class Base, class T>
class CountingLoader : public IResourceLoader<Base> {
public:
    Base* load(const ORV::String& sName) override {
        ++m_nLoads;
        if (m_missing.count(sName.c_str()) != 0) {
            ORV_THROW(ORV::ResourceException, (ORV::String("missing ") + sName).c_str());
        }
        return new T(sName);
    }
    bool exists(const ORV::String& sName) override { return m_missing.count(sName.c_str()) == 0; }

    int m_nLoads = 0;                // load calls
    std::set<std::string> m_missing; // names that fail
};

class FakeAudioDriver : public IAudioDriver {
public:
    FakeAudioDriver();

    bool init() override { return true; }
    void shutdown() override {}
    void setDisabled(bool bDisabled) override {}
    int playSample(ORV::SmartPtr<Sample> pSample, bool bLoop, int nChannel) override;
    void startMusic(ORV::SmartPtr<Music> pMusic, bool bLoop) override;
    void setMusicPosition(float fSeconds) override {}
    float getSoundVolume() override { return m_fSoundVolume; }
    void setSoundVolume(float fVolume) override { m_fSoundVolume = fVolume; }
    float getMusicVolume() override { return m_fMusicVolume; }
    void setMusicVolume(float fVolume) override { m_fMusicVolume = fVolume; }
    void setChannelPanning(int nChannel, int nLeft, int nRight) override;
    void setChannelPosition(int nChannel, float fAngle, float fDistance) override {}
    bool isChannelPlaying(int nChannel) override { return false; }
    void stopChannel(int nChannel, float fFadeSeconds) override { m_stoppedChannels.push_back(nChannel); }
    bool isMusicPlaying() override { return m_bMusicPlaying; }
    void stopMusicPlayback(float fFadeSeconds) override;
    void setPaused(bool bPaused) override {}
    IResourceLoader<Sample>* getSampleLoader() override { return &m_sampleLoader; }
    IResourceLoader<Music>* getMusicLoader() override { return &m_musicLoader; }

    CountingLoader<Sample, FakeSample> m_sampleLoader; // makes FakeSamples
    CountingLoader<Music, FakeMusic> m_musicLoader;    // makes FakeMusic
    int m_nNextChannel;                                // channel the next playSample reports; -1 none
    std::vector<std::string> m_played;                 // names of the samples played
    std::vector<std::string> m_started;                // names of the music started
    std::vector<std::vector<int>> m_panning;           // (channel, left, right) per call
    std::vector<int> m_stoppedChannels;                // stopChannel arguments
    int m_nMusicHalts;                                 // stopMusicPlayback calls
    bool m_bMusicPlaying;                              // what isMusicPlaying answers
    float m_fSoundVolume;                              // last set
    float m_fMusicVolume;                              // last set
};

class FakePlatform : public IPlatform {
public:
    // Owns the three; a null factory gets a MemImageFactory.
    FakePlatform(FakeVideoDriver* pVideo, IAudioDriver* pAudio, ImageFactory* pFactory = nullptr);
    ~FakePlatform() override;

    int init() override { return 0; }
    void shutdown() override {
        ++m_nShutdowns;
        if (m_onShutdown) {
            m_onShutdown();
        }
    }
    const char* getName() override { return "Fake Platform"; }
    void processEvents() override {}
    int getTicks() override { return m_nTicks; }
    void delay(int nMilliseconds) override { m_nTicks += nMilliseconds; }
    bool isMouseButtonDown(int nButton) override { return nButton == m_nButtonDown; }
    bool isKeyDown(int nKey) override { return nKey == m_nKeyDown; }
    int getModifiers() override { return m_nModifiers; }
    int getDoubleClickTime() override { return 500; }
    void getMousePosition(int* pX, int* pY) override;
    void setMousePosition(int nX, int nY) override;
    int getJoystickCount() override { return 1; }
    const char* getJoystickName(int nJoystick) override { return "Stick"; }
    int getJoystickAxisCount(int nJoystick) override { return 2; }
    int getJoystickButtonCount(int nJoystick) override { return 4; }
    float getJoystickAxis(int nAxis, int nJoystick) override { return float(nAxis * 100 + nJoystick); }
    bool isJoystickButtonDown(int nButton, int nJoystick) override { return nButton == 3 && nJoystick == 1; }
    bool openURL(const char* pTarget) override { return true; }
    // Counts the request; there is a window to raise.
    bool raiseWindow() override {
        ++m_nRaises;
        return true;
    }
    MutexImpl* createMutexImpl() override { return nullptr; }
    IVideoSpriteImpl* createVideoPlayer() override { return nullptr; }
    IVideoDriver* getVideoDriver() override { return m_pVideo; }
    IAudioDriver* getAudioDriver() override { return m_pAudio; }
    ImageFactory* getImageFactory() override { return m_pFactory; }

    FakeVideoDriver* m_pVideo; // owned
    IAudioDriver* m_pAudio;    // owned
    ImageFactory* m_pFactory;  // owned
    int m_nTicks;              // the clock
    int m_nMouseX;             // logical pointer position
    int m_nMouseY;
    int m_nButtonDown;                  // the one button reported down
    int m_nKeyDown;                     // the one key reported down
    int m_nModifiers;                   // modifier mask
    int m_nShutdowns;                   // shutdown calls
    std::function<void()> m_onShutdown; // called inside each shutdown, when set
    int m_nRaises;                      // raiseWindow calls
    static int s_nDeleted;              // FakePlatforms destroyed
};

} // namespace qoxtest
