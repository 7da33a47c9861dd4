// SDLAudioDriver, SDLSample and SDLMusic on SDL_mixer over SDL's "dummy" audio device, and over
// its "disk" device where a test listens to what was mixed: the sounds of tests/data/audio
// (made by make_sounds.py there: sines of amplitude 16000) are played and the peaks of the
// captured left and right channels are compared with what the mixer's own rules make of them.
#include "fenlow/sdl/sdl_audio.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/platform/dummyaudiodriver.h"
#include "orv2/error.h"
#include "support/app_harness.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using ORV::SmartPtr;
using ORV::String;
using qoxtest::AppHarness;
using qoxtest::readFileBytes;
using qoxtest::thrownMessage;

namespace {

const int kAmplitude = 16000; // of every sine in tests/data/audio

std::string soundBytes(const char* pFile) {
    std::string sBytes = readFileBytes(std::string(QOX_TEST_DATA_DIR) + "/audio/" + pFile);
    EXPECT_FALSE(sBytes.empty()) << pFile;
    return sBytes;
}

// Sets environment variables until it goes, then puts the old values back.
class ScopedEnv {
public:
    ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> vars) {
        for (const auto& var : vars) {
            const char* pOld = std::getenv(var.first);
            m_saved.push_back({var.first, {pOld != nullptr, pOld != nullptr ? pOld : ""}});
            setenv(var.first, var.second, 1);
        }
    }
    ~ScopedEnv() {
        for (const auto& saved : m_saved) {
            if (saved.second.first) {
                setenv(saved.first.c_str(), saved.second.second.c_str(), 1);
            } else {
                unsetenv(saved.first.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_saved; // name, (was set, value)
};

// Polls until fnDone (a state of SDL's audio thread) holds; whether it held. The minute is only
// a guard for a fault: a busy machine may starve the audio thread for seconds.
bool waitFor(const std::function<bool()>& fnDone) {
    for (int i = 0; i < 12000 && !fnDone(); ++i) {
        SDL_Delay(5);
    }
    return fnDone();
}

// The largest magnitudes of the left and right samples of a 16-bit little-endian stereo capture.
struct Peaks {
    int nLeft = 0;
    int nRight = 0;
};

Peaks peaksOf(const std::string& sRaw) {
    Peaks peaks;
    for (size_t i = 0; i + 4 <= sRaw.size(); i += 4) {
        auto sample = [&](size_t n) {
            return std::abs(static_cast<int16_t>(static_cast<uint8_t>(sRaw[n]) |
                                                 (static_cast<uint8_t>(sRaw[n + 1]) << 8)));
        };
        peaks.nLeft = std::max(peaks.nLeft, sample(i));
        peaks.nRight = std::max(peaks.nRight, sample(i + 2));
    }
    return peaks;
}

// The application on fake drivers, with the SDL driver under test as its audio driver and the
// test sounds mounted: "beep" (0.1 s) as a sample and as a music, "tune" (1 s loud, then 1 s at
// a quarter of that) as a music.
class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_harness.mount({{"beep.wav", soundBytes("beep.wav")}, {"tune.ogg", soundBytes("steps.ogg")}});
    }

    void TearDown() override {
        if (app().isAudioAvailable()) {
            m_driver.shutdown();
        }
        app().useAudioDriver(nullptr, false, false);
    }

    GameApp& app() { return m_harness.app(); }

    // Opens the device as the engine's start-up does and makes the driver the one in use.
    bool open(int nFrequency = 22050, int nChunkSize = -1) {
        m_driver.setFrequency(nFrequency);
        m_driver.setChunkSize(nChunkSize);
        bool bOk = m_driver.init();
        app().useAudioDriver(&m_driver, false, bOk);
        app().connectResourceCaches();
        return bOk;
    }

    void close() {
        m_driver.shutdown();
        app().useAudioDriver(&m_driver, false, false);
    }

    // Mixes what fnPlay starts into a file until every channel and the music are done, and
    // returns the peaks heard. fnPlay runs with the mixer held, so nothing is mixed before it
    // has set everything up.
    Peaks listen(const std::function<void()>& fnPlay) {
        std::string sFile = m_harness.dir() + "/mixed.raw";
        ScopedEnv env(
            {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", sFile.c_str()}, {"SDL_DISKAUDIODELAY", "5"}});
        EXPECT_TRUE(open());
        SDL_LockAudio();
        fnPlay();
        SDL_UnlockAudio();
        EXPECT_TRUE(waitFor([] { return Mix_Playing(-1) == 0 && Mix_PlayingMusic() == 0; }));
        close();
        return peaksOf(readFileBytes(sFile));
    }

    ScopedEnv m_env{{"SDL_AUDIODRIVER", "dummy"}}; // no sound card needed, whoever runs the test
    SDLAudioDriver m_driver;                       // outlives the application, which only borrows it
    AppHarness m_harness;
    SmartPtr<Sample> m_pQuiet; // a sample kept out of the cache
};

// ---- Opening the device ----

TEST_F(SdlAudioTest, InitOpensSixteenChannelsWithTheChunkSizeOfItsFrequency) {
    struct Case {
        int nFrequency;
        int nChunkSize; // as set; below 1 automatic
        int nExpected;  // samples per mix
    };
    const Case kCases[] = {{22050, -1, 2048}, {44100, -1, 4096}, {22050, 1024, 1024}, {11025, 0, 4096}};
    static std::atomic<int> s_nMixBytes(0); // written on the audio thread
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.nFrequency << " Hz, chunk size " << c.nChunkSize);
        ASSERT_TRUE(open(c.nFrequency, c.nChunkSize));
        s_nMixBytes = 0;
        Mix_SetPostMix([](void*, Uint8*, int nLen) { s_nMixBytes = nLen; }, nullptr);
        EXPECT_TRUE(waitFor([] { return s_nMixBytes != 0; }));
        Mix_SetPostMix(nullptr, nullptr);
        EXPECT_EQ(c.nExpected * 4, s_nMixBytes); // 16-bit stereo
        int nFrequency = 0, nChannels = 0;
        Uint16 nFormat = 0;
        Mix_QuerySpec(&nFrequency, &nFormat, &nChannels);
        EXPECT_EQ(c.nFrequency, nFrequency);
        EXPECT_EQ(AUDIO_S16LSB, nFormat);
        EXPECT_EQ(2, nChannels);
        EXPECT_EQ(16, Mix_AllocateChannels(-1));
        close();
    }
}

TEST_F(SdlAudioTest, AFailedOpenIsLoggedAndTheSilentDriverStandsIn) {
    {
        ScopedEnv env({{"SDL_AUDIODRIVER", "no-such-device"}});
        EXPECT_FALSE(open());
        std::string sError = SDL_GetError();
        EXPECT_NE(std::string::npos, m_harness.readLog().find("A: Audio init failed : " + sError + "\n"));
        // SDL keeps its audio half-started after a failed open; later opens need it fresh.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    EXPECT_FALSE(m_driver.isMusicPlaying());
    EXPECT_EQ(-1, m_driver.playSample(SmartPtr<Sample>(new DummySample("x")), false, -1));

    DummyAudioDriver* pSilent = new DummyAudioDriver();
    ASSERT_TRUE(pSilent->init());
    app().useAudioDriver(pSilent, true, false);
    app().connectResourceCaches();
    SmartPtr<Sample> pSample = app().getSample("beep");
    EXPECT_NE(nullptr, dynamic_cast<DummySample*>(pSample.get()));
    EXPECT_EQ(-1, app().playSample(pSample, false, -1));
    app().playMusic("tune", true);
    EXPECT_EQ(String("tune"), app().getCurrentMusic());
    EXPECT_EQ(0u, SDL_WasInit(SDL_INIT_AUDIO));
}

// ---- Loading ----

TEST_F(SdlAudioTest, LoadersTryTheirSuffixesInOrder) {
    m_harness.mount({{"twin.ogg", soundBytes("beep.ogg")},
                     {"twin.wav", soundBytes("beep.wav")},
                     {"blip.voc", "?"},
                     {"mod.xm", "?"}});
    ASSERT_TRUE(open());
    IResourceLoader<Sample>* pSamples = m_driver.getSampleLoader();
    IResourceLoader<Music>* pMusic = m_driver.getMusicLoader();
    struct Case {
        const char* pName;
        bool bSample; // found by the sample loader
        bool bMusic;  // found by the music loader
    };
    const Case kCases[] = {{"twin", true, true},  {"beep", true, true}, {"beep.wav", false, false},
                           {"blip", true, false}, {"mod", false, true}, {"nothing", false, false}};
    for (const Case& c : kCases) {
        EXPECT_EQ(c.bSample, pSamples->exists(c.pName)) << c.pName;
        EXPECT_EQ(c.bMusic, pMusic->exists(c.pName)) << c.pName;
    }
    // ".ogg" comes before ".wav": the 0.2 s sine of beep.ogg, decoded to 16-bit stereo at
    // 22050 Hz, and not the 0.1 s of beep.wav.
    SmartPtr<Sample> pTwin = app().getSample("twin");
    EXPECT_EQ(4410u * 4, dynamic_cast<SDLSample*>(pTwin.get())->getChunk()->alen);
    SmartPtr<Sample> pBeep = app().getSample("beep");
    EXPECT_EQ(2205u * 4, dynamic_cast<SDLSample*>(pBeep.get())->getChunk()->alen);
}

TEST_F(SdlAudioTest, LoadFailuresNameTheSound) {
    m_harness.mount({{"junk.wav", "RIFF but not a sound at all"}});
    ASSERT_TRUE(open());
    struct Case {
        const char* pName;
        bool bSample;
        const char* pMessage; // the start of the message
        const char* pArg;     // the loading frame's argument text
    };
    const Case kCases[] = {
        {"ghost", true, "SDLSample::Sample : Resource ghost not found [", "[ghost]"},
        {"junk", true, "SDLSample::Sample : Can't load junk [", "[junk]"},
        {"ghost", false, "SDLMusic::Music : Resource ghost not found", "ghost"},
        {"junk", false, "SDLMusic::Music : Can't load junk [", "junk"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pMessage);
        try {
            if (c.bSample) {
                m_driver.getSampleLoader()->load(c.pName);
            } else {
                m_driver.getMusicLoader()->load(c.pName);
            }
            ADD_FAILURE() << "no exception";
        } catch (const ORV::ResourceException& e) {
            EXPECT_EQ(0u, std::string(e.getMessage()).find(c.pMessage)) << e.getMessage();
            bool bNamed = false;
            for (int i = 0; i < e.getTrace().getCount(); ++i) {
                bNamed = bNamed || std::string(e.getTrace().getArg(i)) == c.pArg;
            }
            EXPECT_TRUE(bNamed);
        }
    }
    EXPECT_EQ("Assertion failed : sName",
              thrownMessage<ORV::AssertFailException>([] { SDLSample sample(nullptr); }));
    EXPECT_EQ("Assertion failed : sName",
              thrownMessage<ORV::AssertFailException>([] { SDLMusic music(nullptr); }));
}

TEST_F(SdlAudioTest, WithoutAudioNothingReachesSdl) {
    app().useAudioDriver(&m_driver, false, false);
    app().connectResourceCaches();
    // Silent objects for any name, found or not.
    SmartPtr<Sample> pSample = app().getSample("ghost");
    SmartPtr<Music> pMusic = app().getMusic("ghost");
    EXPECT_EQ(nullptr, dynamic_cast<SDLSample*>(pSample.get())->getChunk());
    EXPECT_EQ(0.0f, pSample->getVolume());
    EXPECT_EQ(nullptr, dynamic_cast<SDLMusic*>(pMusic.get())->getMusic());
    EXPECT_EQ(-1, m_driver.playSample(pSample, true, -1));
    m_driver.startMusic(pMusic, true);
    m_driver.setSoundVolume(0.5f);
    m_driver.setMusicVolume(0.25f);
    m_driver.setChannelPanning(0, 255, 0);
    m_driver.setChannelPosition(0, 45.0f, 0.5f);
    m_driver.setMusicPosition(1.0f);
    m_driver.setPaused(true);
    m_driver.stopChannel(-1, 0.5f);
    m_driver.stopMusicPlayback(0.0f);
    EXPECT_FALSE(m_driver.isChannelPlaying(0));
    EXPECT_FALSE(m_driver.isMusicPlaying());
    EXPECT_EQ(0.5f, m_driver.getSoundVolume());
    EXPECT_EQ(0.25f, m_driver.getMusicVolume());
    EXPECT_EQ(0u, SDL_WasInit(SDL_INIT_AUDIO));
}

// ---- Playing, volumes, pause and stop on the dummy device ----

TEST_F(SdlAudioTest, VolumesReachTheMixerTruncated) {
    ASSERT_TRUE(open());
    SmartPtr<Music> pMusic = app().getMusic("tune");
    struct Case {
        float fVolume;
        float fMusicFactor; // the music's own volume
        int nSound;         // mixer volume of every channel
        int nMusic;         // mixer music volume
    };
    const Case kCases[] = {{1.0f, 1.0f, 128, 128},
                           {0.5f, 1.0f, 64, 64},
                           {0.3f, 1.0f, 38, 38},
                           {0.75f, 0.5f, 96, 48},
                           {0.0f, 0.5f, 0, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.fVolume << " x " << c.fMusicFactor);
        m_driver.setSoundVolume(c.fVolume);
        pMusic->setVolume(c.fMusicFactor);
        m_driver.startMusic(pMusic, true);
        m_driver.setMusicVolume(c.fVolume);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(c.nSound, Mix_Volume(i, -1)) << i;
        }
        EXPECT_EQ(c.nMusic, Mix_VolumeMusic(-1));
        EXPECT_EQ(c.fVolume, m_driver.getSoundVolume());
        EXPECT_EQ(c.fVolume, m_driver.getMusicVolume());
    }
    // A music's own volume counts from its next start.
    pMusic->setVolume(0.25f);
    m_driver.setMusicVolume(1.0f);
    EXPECT_EQ(64, Mix_VolumeMusic(-1));
    m_driver.startMusic(pMusic, true);
    EXPECT_EQ(32, Mix_VolumeMusic(-1));

    SmartPtr<Sample> pSample = app().getSample("beep");
    pSample->setVolume(0.3f);
    EXPECT_EQ(38.0f / 128, pSample->getVolume());

    // A fresh open starts from full volumes again.
    close();
    ASSERT_TRUE(open());
    EXPECT_EQ(1.0f, m_driver.getSoundVolume());
    EXPECT_EQ(1.0f, m_driver.getMusicVolume());
}

TEST_F(SdlAudioTest, WhatStartsWhilePausedIsPausedAtOnce) {
    ASSERT_TRUE(open());
    SmartPtr<Sample> pSample = app().getSample("beep");
    m_driver.setPaused(true);
    int nFirst = m_driver.playSample(pSample, true, -1);
    int nSeventh = m_driver.playSample(pSample, true, 7);
    m_driver.startMusic(app().getMusic("tune"), true);
    EXPECT_EQ(0, nFirst);
    EXPECT_EQ(7, nSeventh);
    EXPECT_EQ(2, Mix_Paused(-1));
    EXPECT_TRUE(Mix_Paused(nFirst) && Mix_Paused(nSeventh));
    EXPECT_TRUE(Mix_PausedMusic());
    EXPECT_TRUE(m_driver.isChannelPlaying(7));
    EXPECT_TRUE(m_driver.isMusicPlaying());

    m_driver.setPaused(false);
    EXPECT_EQ(0, Mix_Paused(-1));
    EXPECT_FALSE(Mix_PausedMusic());
    EXPECT_FALSE(m_driver.isChannelPlaying(-1));
}

TEST_F(SdlAudioTest, WhileDisabledNothingStartsButTheMixerStillObeys) {
    ASSERT_TRUE(open());
    SmartPtr<Sample> pSample = app().getSample("beep");
    int nChannel = m_driver.playSample(pSample, true, -1);
    ASSERT_NE(-1, nChannel);
    m_driver.setDisabled(true);
    EXPECT_EQ(-1, m_driver.playSample(pSample, true, -1));
    m_driver.startMusic(app().getMusic("tune"), true);
    EXPECT_FALSE(m_driver.isMusicPlaying());
    EXPECT_EQ(1, Mix_Playing(-1));
    m_driver.setSoundVolume(0.5f);
    EXPECT_EQ(64, Mix_Volume(nChannel, -1));
    m_driver.setPaused(true);
    EXPECT_TRUE(Mix_Paused(nChannel));
    m_driver.stopChannel(nChannel, 0.0f);
    EXPECT_FALSE(m_driver.isChannelPlaying(nChannel));
    m_driver.setDisabled(false);
    EXPECT_NE(-1, m_driver.playSample(pSample, false, -1));
}

TEST_F(SdlAudioTest, StopsHaltAtOnceOrFadeOut) {
    ASSERT_TRUE(open());
    SmartPtr<Sample> pSample = app().getSample("beep");
    SmartPtr<Music> pMusic = app().getMusic("tune");
    struct Case {
        const char* pName;
        float fSoundVolume;
        float fFade;  // seconds
        bool bFading; // still sounding right after the call, ending by itself
    };
    const Case kCases[] = {{"no fade", 1.0f, 0.0f, false},
                           {"negative fade", 1.0f, -1.0f, false},
                           {"fade", 1.0f, 0.2f, true},
                           {"fade of a channel at volume 0", 0.0f, 0.2f, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pName);
        m_driver.setSoundVolume(c.fSoundVolume);
        int nChannel = m_driver.playSample(pSample, true, -1); // loops until stopped
        ASSERT_NE(-1, nChannel);
        SDL_LockAudio(); // no mixing, so no fade can end, until the state is read
        m_driver.stopChannel(nChannel, c.fFade);
        EXPECT_EQ(c.bFading, m_driver.isChannelPlaying(nChannel));
        EXPECT_EQ(c.bFading ? MIX_FADING_OUT : MIX_NO_FADING, Mix_FadingChannel(nChannel));
        SDL_UnlockAudio();
        EXPECT_TRUE(waitFor([&] { return !m_driver.isChannelPlaying(nChannel); }));

        if (c.fSoundVolume > 0.0f) {
            m_driver.startMusic(pMusic, true);
            SDL_LockAudio();
            m_driver.stopMusicPlayback(c.fFade);
            EXPECT_EQ(c.bFading, m_driver.isMusicPlaying());
            EXPECT_EQ(c.bFading ? MIX_FADING_OUT : MIX_NO_FADING, Mix_FadingMusic());
            SDL_UnlockAudio();
            EXPECT_TRUE(waitFor([&] { return !m_driver.isMusicPlaying(); }));
        }
    }
    // -1 is every channel.
    m_driver.setSoundVolume(1.0f);
    m_driver.playSample(pSample, true, -1);
    m_driver.playSample(pSample, true, -1);
    m_driver.stopChannel(-1, 0.0f);
    EXPECT_EQ(0, Mix_Playing(-1));
}

TEST_F(SdlAudioTest, NullSoundsAreRefused) {
    ASSERT_TRUE(open());
    EXPECT_EQ("Assertion failed : notNULL(pSample)", thrownMessage<ORV::AssertFailException>([&] {
                  m_driver.playSample(SmartPtr<Sample>(), false, -1);
              }));
    EXPECT_EQ("Assertion failed : notNULL(pMusic)", thrownMessage<ORV::AssertFailException>([&] {
                  m_driver.startMusic(SmartPtr<Music>(), false);
              }));
}

TEST_F(SdlAudioTest, MusicByNameAndAOneEntryPlaylistThroughTheMixer) {
    ASSERT_TRUE(open());
    app().playMusic("tune", true);
    EXPECT_TRUE(m_driver.isMusicPlaying());
    EXPECT_EQ(String("tune"), m_driver.getCurrentMusic());
    m_driver.stopMusic();
    EXPECT_FALSE(m_driver.isMusicPlaying());
    EXPECT_EQ(String(""), m_driver.getCurrentMusic());

    // "beep" lasts 0.1 s; the playlist starts it again once it has ended.
    ORV::List<String> lNames;
    lNames.append("beep");
    m_driver.setPlaylist(lNames);
    EXPECT_TRUE(m_driver.isMusicPlaying());
    ASSERT_TRUE(waitFor([&] { return !m_driver.isMusicPlaying(); }));
    m_driver.updatePlaylist(0.016f);
    EXPECT_TRUE(m_driver.isMusicPlaying());
    EXPECT_EQ(String("beep"), m_driver.getCurrentMusic());
}

// ---- Positions and what is heard ----

TEST(SdlAudioMapping, PositionsBecomeTheMixersAngleAndDistance) {
    // Angles: degrees counter-clockwise from the right; the mixer's clockwise from ahead.
    const std::pair<float, int> kAngles[] = {{90.0f, 0},    {0.0f, 90},  {180.0f, 270}, {270.0f, 180},
                                             {-90.0f, 180}, {450.0f, 0}, {89.5f, 0},    {300.7f, 150}};
    for (const auto& a : kAngles) {
        EXPECT_EQ(a.second, SDLAudioDriver::toMixerAngle(a.first)) << a.first;
    }
    // Distances 0..1 to 0..255, truncated; out of range held at the ends.
    const std::pair<float, int> kDistances[] = {{1.0f, 255}, {0.5f, 127}, {0.01f, 2},  {1.004f, 255},
                                                {1.5f, 255}, {-0.5f, 0},  {-0.001f, 0}};
    for (const auto& d : kDistances) {
        EXPECT_EQ(d.second, SDLAudioDriver::toMixerDistance(d.first)) << d.first;
    }
}

TEST_F(SdlAudioTest, WhatIsHeardFollowsVolumesPanningAndPosition) {
    Peaks full = listen([&] { m_driver.playSample(app().getSample("beep"), false, -1); });
    // The sine's peak falls between samples: just under its amplitude.
    EXPECT_NEAR(kAmplitude, full.nLeft, kAmplitude / 100);
    EXPECT_EQ(full.nLeft, full.nRight);

    auto playThen = [&](const std::function<void(int)>& fnAdjust) {
        return [&, fnAdjust] { fnAdjust(m_driver.playSample(app().getSample("beep"), false, -1)); };
    };
    auto music = [&](float fFactor, float fVolume) {
        return [&, fFactor, fVolume] {
            SmartPtr<Music> pMusic = app().getMusic("beep");
            pMusic->setVolume(fFactor);
            m_driver.setMusicVolume(fVolume);
            m_driver.startMusic(pMusic, false);
        };
    };
    // The mixer scales by volume / 128 (channel and chunk volumes multiply), by
    // (255 - distance) / 255 for a position, and silences the far side of a sound at 90 degrees.
    const double kNear = 253.0 / 255; // distance byte 2
    const double kHalf = 128.0 / 255; // distance byte 127
    struct Case {
        const char* pName;
        std::function<void()> fnPlay;
        double dLeft; // share of the full peak
        double dRight;
    };
    const Case kCases[] = {
        {"sound volume 0.5",
         [&] {
             m_driver.setSoundVolume(0.5f);
             m_driver.playSample(app().getSample("beep"), false, -1);
         },
         0.5, 0.5},
        {"sample volume 0.5 at sound volume 0.5",
         [&] {
             // A sample of its own, so the cached one keeps its full volume.
             m_pQuiet = m_driver.getSampleLoader()->load("beep");
             m_pQuiet->setVolume(0.5f);
             m_driver.setSoundVolume(0.5f);
             m_driver.playSample(m_pQuiet, false, -1);
         },
         0.25, 0.25},
        {"panned left", playThen([&](int nCh) { m_driver.setChannelPanning(nCh, 255, 0); }), 1.0, 0.0},
        {"to the right", playThen([&](int nCh) { m_driver.setChannelPosition(nCh, 0.0f, 0.01f); }), 0.0,
         kNear},
        {"to the left", playThen([&](int nCh) { m_driver.setChannelPosition(nCh, 180.0f, 0.01f); }), kNear,
         0.0},
        {"ahead at half distance", playThen([&](int nCh) { m_driver.setChannelPosition(nCh, 90.0f, 0.5f); }),
         kHalf, kHalf},
        {"ahead at the farthest", playThen([&](int nCh) { m_driver.setChannelPosition(nCh, 90.0f, 1.0f); }),
         0.0, 0.0},
        {"beyond the farthest", playThen([&](int nCh) { m_driver.setChannelPosition(nCh, 90.0f, 1.5f); }),
         0.0, 0.0},
        {"nearer than near", playThen([&](int nCh) { m_driver.setChannelPosition(nCh, 90.0f, -0.5f); }), 1.0,
         1.0},
        {"distance 0 removes the position", playThen([&](int nCh) {
             m_driver.setChannelPosition(nCh, 0.0f, 0.5f);
             m_driver.setChannelPosition(nCh, 0.0f, 0.0f);
         }),
         1.0, 1.0},
        {"music volume 0.5 x its own 0.5", music(0.5f, 0.5f), 0.25, 0.25},
        {"music volume 0.25 x its own 1.0", music(1.0f, 0.25f), 0.25, 0.25},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pName);
        Peaks heard = listen(c.fnPlay);
        EXPECT_NEAR(c.dLeft * full.nLeft, heard.nLeft, full.nLeft * 0.02);
        EXPECT_NEAR(c.dRight * full.nRight, heard.nRight, full.nRight * 0.02);
    }
}

TEST_F(SdlAudioTest, MusicPositionSkipsAhead) {
    // "tune": 1 s at full amplitude, then 1 s at a quarter (lossy OGG: peaks are near, not exact).
    Peaks whole = listen([&] { m_driver.startMusic(app().getMusic("tune"), false); });
    EXPECT_NEAR(kAmplitude, whole.nLeft, kAmplitude * 0.1);
    Peaks skipped = listen([&] {
        m_driver.startMusic(app().getMusic("tune"), false);
        m_driver.setMusicPosition(1.2f);
    });
    EXPECT_NEAR(kAmplitude / 4, skipped.nLeft, kAmplitude * 0.05);
    EXPECT_NEAR(kAmplitude / 4, skipped.nRight, kAmplitude * 0.05);
}

} // namespace
