// The SDL_mixer 1.2 implementation of the audio interface: SDLSample (a sound effect decoded
// whole into a mixer chunk), SDLMusic (a music stream the mixer decodes while it plays) and
// SDLAudioDriver, which plays them on sixteen mixing channels and one music stream.
//
// Sounds come through the application's resource road from memory: samples are found as
// "<name>.ogg", "<name>.wav" or "<name>.voc", music as "<name>.ogg", "<name>.wav" or
// "<name>.xm" (first found). While the application reports audio as unavailable
// (GameApp::isAudioAvailable), the driver makes no SDL call at all and the loaders make silent
// objects without looking at any resource.
//
// Volume rules: the mixer's channel volume is the sound volume x 128; the mixer's music volume
// is the music volume x the playing music's own factor x 128 (a music's factor is read when it
// starts). Every value is truncated toward zero.
//
// The platform owns the driver. All calls come from the main thread; SDL_mixer mixes on SDL's
// audio thread, which touches nothing of these objects.
#pragma once

#include "fenlow/core/resourceloaderimpl.h"
#include "fenlow/platform/audiodriver.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

// SDL_mixer's sound and music, declared as the library does: only pointers are kept here.
typedef struct Mix_Chunk Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace ORV {
class Resource;
}

// One sound effect: a mixer chunk holding the decoded sound (none when audio was unavailable at
// load time, which makes a silent sample). Owns the chunk.
class SDLSample : public Sample {
public:
    // Loads the named sample. A name not found throws ResourceException "SDLSample::Sample :
    // Resource %s not found [%s]"; bytes SDL_mixer cannot decode throw "SDLSample::Sample :
    // Can't load %s [%s]". A null name fails the assertion "sName".
    explicit SDLSample(const char* sName);
    // Frees the chunk.
    ~SDLSample() override;
    SDLSample(const SDLSample&) = delete;
    SDLSample& operator=(const SDLSample&) = delete;

    // The chunk's own volume 0..1 (0 for a silent sample).
    float getVolume() override;
    // Sets the chunk's own volume, x 128 truncated; nothing for a silent sample.
    void setVolume(float fVolume) override;

    // The decoded sound; null for a silent sample.
    Mix_Chunk* getChunk() const { return m_pChunk; }

private:
    Mix_Chunk* m_pChunk; // owned; null when audio was unavailable at load time
};

// One music stream, played by the mixer straight from the resource bytes this object keeps.
class SDLMusic : public Music {
public:
    // Opens the named music. A name not found throws ResourceException "SDLMusic::Music :
    // Resource %s not found"; bytes SDL_mixer cannot open throw "SDLMusic::Music : Can't load
    // %s [%s]". A null name fails the assertion "sName".
    explicit SDLMusic(const char* sName);
    // Frees the stream, then releases the bytes it played from.
    ~SDLMusic() override;
    SDLMusic(const SDLMusic&) = delete;
    SDLMusic& operator=(const SDLMusic&) = delete;

    // The music's own volume factor (1.0 at load); a change is heard from the next start of
    // this music.
    float getVolume() override { return m_fVolume; }
    void setVolume(float fVolume) override { m_fVolume = fVolume; }

    // The stream; null for a silent music.
    Mix_Music* getMusic() const { return m_pMusic; }

private:
    Mix_Music* m_pMusic;                      // owned; null when audio was unavailable at load time
    ORV::SmartPtr<ORV::Resource> m_pResource; // the bytes the stream reads, for the stream's life
    float m_fVolume;                          // own volume factor
};

class SDLAudioDriver : public IAudioDriver {
public:
    // 22050 Hz, automatic chunk size, all volumes 1.0, not paused, not disabled; the loaders
    // are made now and live as long as the driver.
    SDLAudioDriver();
    // Deletes the loaders; does not close the device (shutdown does).
    ~SDLAudioDriver() override;
    SDLAudioDriver(const SDLAudioDriver&) = delete;
    SDLAudioDriver& operator=(const SDLAudioDriver&) = delete;

    // Both take effect at the next init. A chunk size below 1 means automatic: 2048 samples
    // at exactly 22050 Hz, 4096 at any other frequency.
    void setFrequency(int nHz) { m_nFrequency = nHz; }
    void setChunkSize(int nSamples) { m_nChunkSize = nSamples; }

    // Opens the device (16-bit little-endian stereo) with sixteen mixing channels; false and
    // the log line "A: Audio init failed : <SDL's error>" when it cannot be opened. Resets the
    // three volumes to 1.0 without touching the mixer's own.
    bool init() override;
    void shutdown() override;
    // While disabled, playSample and startMusic do nothing; volumes, pause and stop still act.
    void setDisabled(bool bDisabled) override { m_bDisabled = bDisabled; }
    // The channel used, -1 when nothing plays. A sample started while paused is paused at once.
    // A null sample fails the assertion "notNULL(pSample)".
    int playSample(ORV::SmartPtr<Sample> pSample, bool bLoop, int nChannel) override;
    // A null music fails the assertion "notNULL(pMusic)".
    void startMusic(ORV::SmartPtr<Music> pMusic, bool bLoop) override;
    void setMusicPosition(float fSeconds) override;
    float getSoundVolume() override { return m_fSoundVolume; }
    void setSoundVolume(float fVolume) override;
    float getMusicVolume() override { return m_fMusicVolume; }
    void setMusicVolume(float fVolume) override;
    void setChannelPanning(int nChannel, int nLeft, int nRight) override;
    // Distance 0 removes the effect; otherwise the distance (0..1, clamped) becomes 0..255 and
    // the angle (degrees counter-clockwise from the listener's right, 90 ahead) the mixer's
    // clockwise angle from straight ahead, 0..359.
    void setChannelPosition(int nChannel, float fAngle, float fDistance) override;
    bool isChannelPlaying(int nChannel) override;
    // nChannel -1 is every channel. A fade of 0 or less halts at once; a channel whose volume
    // is 0 halts at once too (the mixer would not fade it out).
    void stopChannel(int nChannel, float fFadeSeconds) override;
    bool isMusicPlaying() override;
    void stopMusicPlayback(float fFadeSeconds) override;
    // Pauses or resumes every mixing channel and the music; remembered for later starts.
    void setPaused(bool bPaused) override;
    IResourceLoader<Sample>* getSampleLoader() override { return m_pSampleLoader; }
    IResourceLoader<Music>* getMusicLoader() override { return m_pMusicLoader; }

    // The mixer's distance byte and angle for setChannelPosition's arguments (distance not 0).
    static int toMixerDistance(float fDistance);
    static int toMixerAngle(float fAngle);

private:
    int m_nFrequency;                                       // Hz for the next init
    int m_nChunkSize;                                       // samples per mix; < 1 automatic
    float m_fSoundVolume;                                   // 0..1
    float m_fMusicVolume;                                   // 0..1
    float m_fPlayingMusicVolume;                            // own factor of the music last started
    bool m_bPaused;                                         // channels and music held
    bool m_bDisabled;                                       // samples and music do not start
    ResourceLoaderImpl<Sample, SDLSample>* m_pSampleLoader; // owned
    ResourceLoaderImpl<Music, SDLMusic>* m_pMusicLoader;    // owned
};
