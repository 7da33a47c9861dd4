// IAudioDriver: the engine's sound card: sound samples on mixing channels, one music stream,
// and the loaders that turn resource names into Sample and Music objects; with Sample and
// Music, the shared sound objects those loaders make.
//
// The platform owns its audio driver (or the application its silent stand-in). Besides the
// pure operations, the base keeps the name of the current music and a playlist, and implements
// playing music by name and stepping the playlist on top of the pure operations, so every
// driver behaves alike there. Main thread only.
#pragma once

#include "fenlow/core/rescache.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

// A loaded sound effect. Held through SmartPtr; the drivers' classes carry the data.
class Sample : public ORV::RefCountedObject {
public:
    // 0..1.
    virtual float getVolume() = 0;
    virtual void setVolume(float fVolume) = 0;
};

// A loaded music stream. Its volume is a factor of its own, multiplied with the driver's music
// volume while it plays.
class Music : public ORV::RefCountedObject {
public:
    virtual float getVolume() = 0;
    virtual void setVolume(float fVolume) = 0;
};

class IAudioDriver {
public:
    // No current music, empty playlist.
    IAudioDriver() {}
    virtual ~IAudioDriver() {}

    // Opens the device; false when it cannot be opened.
    virtual bool init() = 0;
    virtual void shutdown() = 0;
    // While disabled, samples and music do not start.
    virtual void setDisabled(bool bDisabled) = 0;
    // The channel used, -1 when nothing plays; nChannel -1 takes any free channel.
    virtual int playSample(ORV::SmartPtr<Sample> pSample, bool bLoop, int nChannel) = 0;
    virtual void startMusic(ORV::SmartPtr<Music> pMusic, bool bLoop) = 0;
    virtual void setMusicPosition(float fSeconds) = 0;
    // Volumes 0..1.
    virtual float getSoundVolume() = 0;
    virtual void setSoundVolume(float fVolume) = 0;
    virtual float getMusicVolume() = 0;
    virtual void setMusicVolume(float fVolume) = 0;
    // Left and right 0..255.
    virtual void setChannelPanning(int nChannel, int nLeft, int nRight) = 0;
    // Angle in degrees counter-clockwise from the listener's right; distance 0..1, 0 removes
    // the effect.
    virtual void setChannelPosition(int nChannel, float fAngle, float fDistance) = 0;
    virtual bool isChannelPlaying(int nChannel) = 0;
    // nChannel -1 stops every channel; a fade of 0 or less stops at once.
    virtual void stopChannel(int nChannel, float fFadeSeconds) = 0;
    virtual bool isMusicPlaying() = 0;
    virtual void stopMusicPlayback(float fFadeSeconds) = 0;
    virtual void setPaused(bool bPaused) = 0;
    // The driver's loaders, owned by the driver.
    virtual IResourceLoader<Sample>* getSampleLoader() = 0;
    virtual IResourceLoader<Music>* getMusicLoader() = 0;

    // Starts the named music (fetched through the application's music cache) after clearing the
    // playlist; nothing when that music is the current one and still playing.
    void playMusic(const char* pName, bool bLoop);
    // Halts the music at once, forgets its name and clears the playlist.
    void stopMusic();
    // Stops the music, takes a copy of the names and starts one of them at once.
    void setPlaylist(const ORV::List<ORV::String>& lNames);
    // Once per frame: when no music plays and a playlist is set, starts an entry other than the
    // current music (the only entry of a one-entry list), without looping.
    void updatePlaylist(float fSeconds);
    ORV::String getCurrentMusic() const { return m_sCurrentMusic; }

private:
    ORV::String m_sCurrentMusic;        // name of the music last started by name or playlist
    ORV::List<ORV::String> m_lPlaylist; // music names to draw from when nothing plays
};
