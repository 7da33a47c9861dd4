#include "fenlow/sdl/sdl_audio.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"
#include "orv2/resource.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

using ORV::Resource;
using ORV::SmartPtr;
using ORV::String;

namespace {

const char* s_sampleSuffixes[] = {".ogg", ".wav", ".voc", nullptr};
const char* s_musicSuffixes[] = {".ogg", ".wav", ".xm", nullptr};

// Every SDL call of the audio classes waits for this: the application's verdict on whether the
// platform's audio driver started.
bool isAudioUp() {
    GameApp* pApp = GameApp::get();
    return pApp != nullptr && pApp->isAudioAvailable();
}

// 0..1 to the mixer's 0..128, truncated.
int toMixerVolume(float fVolume) {
    return static_cast<int>(fVolume * MIX_MAX_VOLUME);
}

// A memory stream over the bytes of the resource found at sPath, which pResource keeps; pWho
// heads the messages of what goes wrong.
SDL_RWops* openSoundStream(const char* pWho, const char* sName, const String& sPath,
                           SmartPtr<Resource>& pResource) {
    ORV_TRACE("openSoundStream");
    pResource = GameApp::get()->getResource(sPath.c_str());
    ORV_ASSERT(pResource);
    SDL_RWops* pStream = SDL_RWFromMem(pResource->getData(), pResource->getSize());
    if (pStream == nullptr) {
        ORV_THROW(ORV::ResourceException, String::format("%s : Can't create RWOps for %s, size %d [%s]", pWho,
                                                         sName, pResource->getSize(), SDL_GetError())
                                              .c_str());
    }
    return pStream;
}

[[noreturn]] void throwUndecodable(const char* pWho, const char* sName) {
    ORV_THROW(ORV::ResourceException,
              String::format("%s : Can't load %s [%s]", pWho, sName, SDL_GetError()).c_str());
}

} // namespace

// ---- SDLSample ----

SDLSample::SDLSample(const char* sName) : m_pChunk(nullptr) {
    ORV_TRACE("SDLSample::SDLSample");
    ORV_ASSERT(sName);
    ORV::setTraceArg("[");
    ORV::appendTraceArg(sName);
    ORV::appendTraceArg("]");
    if (!isAudioUp()) {
        return;
    }
    GameApp* pApp = GameApp::get();
    String sPath = pApp->getResourcePath(sName, s_sampleSuffixes);
    if (sPath == "") {
        ORV_THROW(
            ORV::ResourceException,
            String::format("SDLSample::Sample : Resource %s not found [%s]", sName, SDL_GetError()).c_str());
    }
    SmartPtr<Resource> pResource;
    SDL_RWops* pStream = openSoundStream("SDLSample::Sample", sName, sPath, pResource);
    m_pChunk = Mix_LoadWAV_RW(pStream, 0);
    // The chunk holds decoded sound of its own: the stream and the bytes can go now.
    SDL_FreeRW(pStream);
    if (m_pChunk == nullptr) {
        throwUndecodable("SDLSample::Sample", sName);
    }
}

SDLSample::~SDLSample() {
    if (m_pChunk != nullptr) {
        Mix_FreeChunk(m_pChunk);
    }
}

float SDLSample::getVolume() {
    ORV_TRACE("SDLSample::getVolume");
    if (m_pChunk == nullptr) {
        return 0.0f;
    }
    return Mix_VolumeChunk(m_pChunk, -1) / static_cast<float>(MIX_MAX_VOLUME);
}

void SDLSample::setVolume(float fVolume) {
    ORV_TRACE("SDLSample::setVolume");
    if (m_pChunk != nullptr) {
        Mix_VolumeChunk(m_pChunk, toMixerVolume(fVolume));
    }
}

// ---- SDLMusic ----

SDLMusic::SDLMusic(const char* sName) : m_pMusic(nullptr), m_fVolume(1.0f) {
    ORV_TRACE("SDLMusic::SDLMusic");
    ORV_ASSERT(sName);
    ORV::setTraceArg(sName);
    if (!isAudioUp()) {
        return;
    }
    GameApp* pApp = GameApp::get();
    String sPath = pApp->getResourcePath(sName, s_musicSuffixes);
    if (sPath == "") {
        ORV_THROW(ORV::ResourceException,
                  String::format("SDLMusic::Music : Resource %s not found", sName).c_str());
    }
    SDL_RWops* pStream = openSoundStream("SDLMusic::Music", sName, sPath, m_pResource);
    // The mixer reads the stream while the music plays and closes it with the music (and at
    // once when it cannot open it); the bytes stay with this object until then.
    m_pMusic = Mix_LoadMUSType_RW(pStream, MUS_NONE, 1);
    if (m_pMusic == nullptr) {
        throwUndecodable("SDLMusic::Music", sName);
    }
}

SDLMusic::~SDLMusic() {
    if (m_pMusic != nullptr) {
        Mix_FreeMusic(m_pMusic);
    }
}

// ---- SDLAudioDriver ----

SDLAudioDriver::SDLAudioDriver()
    : m_nFrequency(22050), m_nChunkSize(-1), m_fSoundVolume(1.0f), m_fMusicVolume(1.0f),
      m_fPlayingMusicVolume(1.0f), m_bPaused(false), m_bDisabled(false),
      m_pSampleLoader(new ResourceLoaderImpl<Sample, SDLSample>(s_sampleSuffixes)),
      m_pMusicLoader(new ResourceLoaderImpl<Music, SDLMusic>(s_musicSuffixes)) {
    ORV_TRACE("SDLAudioDriver::SDLAudioDriver");
}

SDLAudioDriver::~SDLAudioDriver() {
    delete m_pSampleLoader;
    delete m_pMusicLoader;
}

bool SDLAudioDriver::init() {
    ORV_TRACE("SDLAudioDriver::init");
    int nChunkSize = m_nChunkSize;
    if (nChunkSize < 1) {
        nChunkSize = m_nFrequency == 22050 ? 2048 : 4096;
    }
    if (Mix_OpenAudio(m_nFrequency, AUDIO_S16LSB, 2, nChunkSize) < 0) {
        GameApp::log("A: Audio init failed : %s\n", SDL_GetError());
        return false;
    }
    Mix_AllocateChannels(16);
    m_fSoundVolume = 1.0f;
    m_fMusicVolume = 1.0f;
    m_fPlayingMusicVolume = 1.0f;
    return true;
}

void SDLAudioDriver::shutdown() {
    ORV_TRACE("SDLAudioDriver::shutdown");
    if (isAudioUp()) {
        Mix_CloseAudio();
    }
}

int SDLAudioDriver::playSample(SmartPtr<Sample> pSample, bool bLoop, int nChannel) {
    ORV_TRACE("SDLAudioDriver::playSample");
    if (m_bDisabled || !isAudioUp()) {
        return -1;
    }
    ORV_ASSERT(notNULL(pSample));
    SDLSample* pSdlSample = dynamic_cast<SDLSample*>(pSample.get());
    // A silent sample (null chunk) is refused by the mixer: nothing plays, the result is -1.
    Mix_Chunk* pChunk = pSdlSample != nullptr ? pSdlSample->getChunk() : nullptr;
    int nUsed = Mix_PlayChannelTimed(nChannel, pChunk, bLoop ? -1 : 0, -1);
    setPaused(m_bPaused);
    return nUsed;
}

void SDLAudioDriver::startMusic(SmartPtr<Music> pMusic, bool bLoop) {
    ORV_TRACE("SDLAudioDriver::startMusic");
    if (m_bDisabled || !isAudioUp()) {
        return;
    }
    ORV_ASSERT(notNULL(pMusic));
    SDLMusic* pSdlMusic = dynamic_cast<SDLMusic*>(pMusic.get());
    Mix_PlayMusic(pSdlMusic != nullptr ? pSdlMusic->getMusic() : nullptr, bLoop ? -1 : 0);
    m_fPlayingMusicVolume = pMusic->getVolume();
    setMusicVolume(m_fMusicVolume);
    setPaused(m_bPaused);
}

void SDLAudioDriver::setMusicPosition(float fSeconds) {
    ORV_TRACE("SDLAudioDriver::setMusicPosition");
    if (isMusicPlaying()) {
        Mix_SetMusicPosition(static_cast<double>(fSeconds));
    }
}

void SDLAudioDriver::setSoundVolume(float fVolume) {
    ORV_TRACE("SDLAudioDriver::setSoundVolume");
    m_fSoundVolume = fVolume;
    if (isAudioUp()) {
        Mix_Volume(-1, toMixerVolume(fVolume));
    }
}

void SDLAudioDriver::setMusicVolume(float fVolume) {
    ORV_TRACE("SDLAudioDriver::setMusicVolume");
    m_fMusicVolume = fVolume;
    if (isAudioUp()) {
        Mix_VolumeMusic(toMixerVolume(m_fMusicVolume * m_fPlayingMusicVolume));
    }
}

void SDLAudioDriver::setChannelPanning(int nChannel, int nLeft, int nRight) {
    ORV_TRACE("SDLAudioDriver::setChannelPanning");
    if (isAudioUp()) {
        Mix_SetPanning(nChannel, static_cast<Uint8>(nLeft), static_cast<Uint8>(nRight));
    }
}

void SDLAudioDriver::setChannelPosition(int nChannel, float fAngle, float fDistance) {
    ORV_TRACE("SDLAudioDriver::setChannelPosition");
    if (!isAudioUp()) {
        return;
    }
    if (fDistance == 0.0f) {
        Mix_SetPosition(nChannel, 0, 0);
        return;
    }
    Mix_SetPosition(nChannel, static_cast<Sint16>(toMixerAngle(fAngle)),
                    static_cast<Uint8>(toMixerDistance(fDistance)));
}

int SDLAudioDriver::toMixerDistance(float fDistance) {
    ORV_TRACE("SDLAudioDriver::toMixerDistance");
    // Out of range is held at the nearest end: wrapping would make a sound beyond the farthest
    // distance loud again.
    float fByte = fDistance * 255.0f;
    if (!(fByte > 0.0f)) {
        return 0;
    }
    if (fByte >= 255.0f) {
        return 255;
    }
    return static_cast<int>(fByte);
}

int SDLAudioDriver::toMixerAngle(float fAngle) {
    ORV_TRACE("SDLAudioDriver::toMixerAngle");
    // The mixer counts clockwise from straight ahead and takes a negative angle's magnitude, so
    // a sound on the left (-90) would be heard on the right: hand it 0..359 instead.
    double dAngle = 90.0 - static_cast<double>(fAngle);
    if (!std::isfinite(dAngle)) {
        return 0;
    }
    int nAngle = static_cast<int>(std::fmod(dAngle, 360.0));
    return nAngle < 0 ? nAngle + 360 : nAngle;
}

bool SDLAudioDriver::isChannelPlaying(int nChannel) {
    ORV_TRACE("SDLAudioDriver::isChannelPlaying");
    if (!isAudioUp() || nChannel < 0) {
        return false;
    }
    return Mix_Playing(nChannel) != 0;
}

void SDLAudioDriver::stopChannel(int nChannel, float fFadeSeconds) {
    ORV_TRACE("SDLAudioDriver::stopChannel");
    if (!isAudioUp()) {
        return;
    }
    if (fFadeSeconds <= 0.0f) {
        Mix_HaltChannel(nChannel);
        return;
    }
    Mix_FadeOutChannel(nChannel, static_cast<int>(fFadeSeconds * 1000.0f));
    // The mixer never fades a channel whose volume is 0, so a looping sample there would keep
    // its channel for good: nothing of it is heard, so it halts at once instead.
    int nChannels = Mix_AllocateChannels(-1);
    for (int i = 0; i < nChannels; ++i) {
        if ((nChannel == -1 || nChannel == i) && Mix_Volume(i, -1) == 0) {
            Mix_HaltChannel(i);
        }
    }
}

bool SDLAudioDriver::isMusicPlaying() {
    ORV_TRACE("SDLAudioDriver::isMusicPlaying");
    return isAudioUp() && Mix_PlayingMusic() != 0;
}

void SDLAudioDriver::stopMusicPlayback(float fFadeSeconds) {
    ORV_TRACE("SDLAudioDriver::stopMusicPlayback");
    if (!isAudioUp()) {
        return;
    }
    if (fFadeSeconds > 0.0f) {
        Mix_FadeOutMusic(static_cast<int>(fFadeSeconds * 1000.0f));
    } else {
        Mix_HaltMusic();
    }
}

void SDLAudioDriver::setPaused(bool bPaused) {
    ORV_TRACE("SDLAudioDriver::setPaused");
    m_bPaused = bPaused;
    if (!isAudioUp()) {
        return;
    }
    // SDL_mixer 1.2 records a channel's pause as the value of SDL_GetTicks() and reads 0 as "not
    // paused", and the tick count starts at 0 when the audio device opens: a pause made in that
    // first millisecond would be lost, so it waits for the clock to leave 0.
    while (bPaused && SDL_GetTicks() == 0) {
        SDL_Delay(1);
    }
    int nChannels = Mix_AllocateChannels(-1);
    for (int i = 0; i < nChannels; ++i) {
        if (bPaused) {
            Mix_Pause(i);
        } else {
            Mix_Resume(i);
        }
    }
    if (bPaused) {
        Mix_PauseMusic();
    } else {
        Mix_ResumeMusic();
    }
}
