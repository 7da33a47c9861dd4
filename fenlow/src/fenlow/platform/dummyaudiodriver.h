// The silent audio driver: the application's stand-in when audio is switched off or the
// platform's audio driver does not start. It plays nothing, keeps the volumes it is given, and
// hands out loaders whose samples and music are silent objects made for any name, so code that
// loads and plays sounds runs unchanged. Music by name and the playlist are the base class's:
// since no music ever plays here, every playlist step starts (silently) another entry.
//
// The application owns it. Main thread only.
#pragma once

#include "fenlow/core/resourceloaderimpl.h"
#include "fenlow/platform/audiodriver.h"

// A sample that never sounds; its volume is always 1.0.
class DummySample : public Sample {
public:
    // Any name, nothing is looked up.
    explicit DummySample(const char* sName) {}
    float getVolume() override { return 1.0f; }
    void setVolume(float fVolume) override {}
};

// A music that never sounds; its volume is always 1.0.
class DummyMusic : public Music {
public:
    // Any name, nothing is looked up.
    explicit DummyMusic(const char* sName) {}
    float getVolume() override { return 1.0f; }
    void setVolume(float fVolume) override {}
};

class DummyAudioDriver : public IAudioDriver {
public:
    // Both volumes 1.0; no loaders until init.
    DummyAudioDriver();
    // shutdown, then the base.
    ~DummyAudioDriver() override;
    DummyAudioDriver(const DummyAudioDriver&) = delete;
    DummyAudioDriver& operator=(const DummyAudioDriver&) = delete;

    // Makes the loaders (their exists looks for a name exactly as passed); always true.
    bool init() override;
    // Deletes the loaders.
    void shutdown() override;
    void setDisabled(bool bDisabled) override {}
    // Always -1.
    int playSample(ORV::SmartPtr<Sample> pSample, bool bLoop, int nChannel) override { return -1; }
    void startMusic(ORV::SmartPtr<Music> pMusic, bool bLoop) override {}
    void setMusicPosition(float fSeconds) override {}
    float getSoundVolume() override { return m_fSoundVolume; }
    void setSoundVolume(float fVolume) override { m_fSoundVolume = fVolume; }
    float getMusicVolume() override { return m_fMusicVolume; }
    void setMusicVolume(float fVolume) override { m_fMusicVolume = fVolume; }
    void setChannelPanning(int nChannel, int nLeft, int nRight) override {}
    void setChannelPosition(int nChannel, float fAngle, float fDistance) override {}
    bool isChannelPlaying(int nChannel) override { return false; }
    void stopChannel(int nChannel, float fFadeSeconds) override {}
    bool isMusicPlaying() override { return false; }
    void stopMusicPlayback(float fFadeSeconds) override {}
    void setPaused(bool bPaused) override {}
    // Null before init and after shutdown.
    IResourceLoader<Sample>* getSampleLoader() override { return m_pSampleLoader; }
    IResourceLoader<Music>* getMusicLoader() override { return m_pMusicLoader; }

private:
    float m_fSoundVolume;                                     // last set, 1.0 at first
    float m_fMusicVolume;                                     // last set, 1.0 at first
    ResourceLoaderImpl<Sample, DummySample>* m_pSampleLoader; // owned; null outside init..shutdown
    ResourceLoaderImpl<Music, DummyMusic>* m_pMusicLoader;    // owned; null outside init..shutdown
};
