// SDLTheoraVideo on real Ogg Theora + Vorbis files (tests/data/video, made by make_videos.py
// there with Debian's ffmpeg): pictures of the three chroma layouts checked pixel by pixel
// against the colours expected.txt computes from ffmpeg's own decoding, the picture region of a
// cropped stream, frame timing by the playback clock and by the mixer, dropped frames, the end
// of the stream, broken and cut files, and the soundtrack through the mixer callback:
// passed through, resampled, mono to stereo, mixed at a volume or copied, in pieces.
//
// SDL_mixer runs on SDL's dummy audio driver. Most tests pause the device and call the
// callback themselves, so the mixer's clock is under the test's control.
#include "fenlow/sdl/sdl_theora.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/platform/mutex.h"
#include "fenlow/sdl/sdl_mutex.h"
#include "support/app_harness.h"
#include "support/sdl_image_app.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using ORV::SmartPtr;
using qoxtest::readFileBytes;
using qoxtest::SdlImageApp;
using qoxtest::writeFileBytes;

namespace {

std::string videoPath(const std::string& sName) {
    return std::string(QOX_TEST_DATA_DIR) + "/video/" + sName;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// expected.txt: video -> frame index -> colour.
std::map<std::string, std::map<int, Rgb>> readExpected() {
    std::map<std::string, std::map<int, Rgb>> expected;
    std::istringstream in(readFileBytes(videoPath("expected.txt")));
    std::string sLine;
    while (std::getline(in, sLine)) {
        if (sLine.empty() || sLine[0] == '#') {
            continue;
        }
        std::istringstream fields(sLine);
        std::string sName;
        int nFrame, nY, nU, nV;
        Rgb c;
        fields >> sName >> nFrame >> nY >> nU >> nV >> c.r >> c.g >> c.b;
        expected[sName][nFrame] = c;
    }
    return expected;
}

// Every pixel of the image: (r, g, b) with alpha checked to be 255.
std::vector<Rgb> pixelsOf(Image* pImage) {
    std::vector<Rgb> pixels;
    pImage->lock();
    for (int y = 0; y < pImage->getPixelHeight(); ++y) {
        for (int x = 0; x < pImage->getPixelWidth(); ++x) {
            Color c = pImage->readPixel(x, y);
            EXPECT_EQ(255, c.a);
            pixels.push_back(Rgb{c.r, c.g, c.b});
        }
    }
    pImage->unlock();
    return pixels;
}

// The frame index of a presentation time: libtheora's granule time is the end of a frame.
int frameIndex(double fTime, int nFps) {
    return static_cast<int>(std::lround(fTime * nFps)) - 1;
}

// The mixer on SDL's dummy driver at 44100 Hz, 16-bit stereo; the device is paused so that only
// the test calls the post-mix callback (bPaused false lets SDL's audio thread run it).
class MixerScope {
public:
    explicit MixerScope(bool bPaused = true, int nFrequency = 44100) {
        m_bOpen = Mix_OpenAudio(nFrequency, AUDIO_S16LSB, 2, 4096) == 0;
        if (m_bOpen && bPaused) {
            SDL_PauseAudio(1);
        }
    }
    ~MixerScope() {
        if (m_bOpen) {
            Mix_CloseAudio();
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool isOpen() const { return m_bOpen; }

private:
    bool m_bOpen; // Mix_OpenAudio succeeded
};

// nBytes of mixer output after the callback ran over silence.
std::vector<int16_t> mixOut(SDLTheoraVideo& player, int nBytes) {
    std::vector<int16_t> out(static_cast<size_t>(nBytes / 2), 0);
    theoraMixCallback(&player, reinterpret_cast<unsigned char*>(out.data()), nBytes);
    return out;
}

int countOf(const std::string& sText, const std::string& sWhat) {
    int nCount = 0;
    for (size_t nPos = sText.find(sWhat); nPos != std::string::npos; nPos = sText.find(sWhat, nPos + 1)) {
        ++nCount;
    }
    return nCount;
}

class SDLTheoraTest : public ::testing::Test {
protected:
    SdlImageApp m_app;
};

// ---- Pictures ----

struct SolidCase {
    const char* pName;
    int nFps;
    int nFrames;
};

void PrintTo(const SolidCase& sc, std::ostream* pOut) {
    *pOut << sc.pName;
}

class SolidVideoTest : public SDLTheoraTest, public ::testing::WithParamInterface<SolidCase> {};

// Every frame of the solid-colour videos, shown one by one at small steps of the playback clock
// (no mixer runs), is exactly the colour of the YUV tables for ffmpeg's decoding of it.
TEST_P(SolidVideoTest, EveryFrameHasTheTablesColour) {
    const SolidCase& sc = GetParam();
    std::map<int, Rgb> expected = readExpected()[sc.pName];
    ASSERT_EQ(static_cast<size_t>(sc.nFrames), expected.size());

    SDLTheoraVideo player;
    ASSERT_TRUE(player.open(videoPath(sc.pName).c_str()));
    EXPECT_EQ(64, player.getWidth());
    EXPECT_EQ(48, player.getHeight());
    EXPECT_FALSE(player.isAudioOut());

    std::vector<int> shown;
    for (int nStep = 0; nStep < sc.nFrames * 4 + 8 && !player.isFinished(); ++nStep) {
        SmartPtr<Image> pImage = player.update(0.25f / sc.nFps);
        if (pImage == nullptr) {
            continue;
        }
        const int nFrame = frameIndex(player.getVideoTime(), sc.nFps);
        shown.push_back(nFrame);
        ASSERT_EQ(64, pImage->getWidth());
        ASSERT_EQ(48, pImage->getHeight());
        const Rgb want = expected[nFrame];
        for (const Rgb& c : pixelsOf(pImage)) {
            ASSERT_EQ(want, c) << sc.pName << " frame " << nFrame;
        }
    }
    EXPECT_TRUE(player.isFinished());
    ASSERT_EQ(static_cast<size_t>(sc.nFrames), shown.size());
    for (int i = 0; i < sc.nFrames; ++i) {
        EXPECT_EQ(i, shown[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SolidVideoTest,
                         ::testing::Values(SolidCase{"solid420_stereo44.ogv", 12, 12},
                                           SolidCase{"solid422_mono22.ogv", 12, 12},
                                           SolidCase{"solid444_stereo48.ogv", 12, 12},
                                           SolidCase{"grey420_silent.ogv", 10, 20}),
                         [](const ::testing::TestParamInfo<SolidCase>& caseInfo) {
                             std::string sName = caseInfo.param.pName;
                             return sName.substr(0, sName.find('.'));
                         });

// The cropped stream shows the 47 x 23 picture at (16, 8) of the coded 80 x 48 frame: exactly
// that part of the full frame, the odd last column and row included.
TEST_F(SDLTheoraTest, PictureRegionInsideTheCodedFrame) {
    SDLTheoraVideo full;
    SDLTheoraVideo crop;
    ASSERT_TRUE(full.open(videoPath("blocks420.ogv").c_str()));
    ASSERT_TRUE(crop.open(videoPath("blocks420_crop.ogv").c_str()));
    EXPECT_EQ(80, full.getWidth());
    EXPECT_EQ(48, full.getHeight());
    EXPECT_EQ(47, crop.getWidth());
    EXPECT_EQ(23, crop.getHeight());

    SmartPtr<Image> pFull = full.update(0.1f);
    SmartPtr<Image> pCrop = crop.update(0.1f);
    ASSERT_TRUE(pFull != nullptr);
    ASSERT_TRUE(pCrop != nullptr);
    std::vector<Rgb> fullPixels = pixelsOf(pFull);
    std::vector<Rgb> cropPixels = pixelsOf(pCrop);
    ASSERT_EQ(47u * 23u, cropPixels.size());
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 47; ++x) {
            ASSERT_EQ(fullPixels[(8 + y) * 80 + 16 + x], cropPixels[y * 47 + x]) << x << ", " << y;
        }
    }
}

// ---- Timing by the playback clock ----

// Without sound the picture follows the playback time: each update shows the first frame whose
// presentation time is at or past the time played, with that frame's colour; an update that
// brings no new frame returns null.
TEST_F(SDLTheoraTest, SilentVideoFollowsThePlaybackClock) {
    std::map<int, Rgb> greys = readExpected()["grey420_silent.ogv"];
    SDLTheoraVideo player;
    ASSERT_TRUE(player.open(videoPath("grey420_silent.ogv").c_str()));
    EXPECT_FALSE(player.hasAudioStream());

    // 10 frames per second, frame k presented until (k + 1) / 10 s.
    const struct {
        float fStep;
        int nFrame; // -1: no new frame
    } kSteps[] = {{0.25f, 2}, {0.01f, -1}, {0.24f, 4}, {0.5f, 9}, {0.05f, 10}, {0.05f, -1}};
    for (const auto& step : kSteps) {
        SmartPtr<Image> pImage = player.update(step.fStep);
        if (step.nFrame < 0) {
            EXPECT_TRUE(pImage == nullptr) << "at " << player.getPlaybackTime();
            continue;
        }
        ASSERT_TRUE(pImage != nullptr) << "at " << player.getPlaybackTime();
        EXPECT_EQ(step.nFrame, frameIndex(player.getVideoTime(), 10));
        EXPECT_EQ(greys[step.nFrame], pixelsOf(pImage)[0]);
    }
    EXPECT_FALSE(player.isFinished());
}

// A frame decoded behind the target is dropped, and each drop lowers the post-processing level
// by one (the lowering takes effect at the next packet), never below 0 and never back up.
TEST_F(SDLTheoraTest, DroppedFramesLowerPostProcessing) {
    SDLTheoraVideo player;
    ASSERT_TRUE(player.open(videoPath("grey420_silent.ogv").c_str()));
    const int nMax = player.getMaxPostProcessingLevel();
    ASSERT_GT(nMax, 0);
    EXPECT_EQ(nMax, player.getPostProcessingLevel());

    // Frames 0..2 (shown until 0.1, 0.2, 0.3 s) are behind 0.35 s; frame 3 is shown.
    SmartPtr<Image> pImage = player.update(0.35f);
    ASSERT_TRUE(pImage != nullptr);
    EXPECT_EQ(3, frameIndex(player.getVideoTime(), 10));
    EXPECT_EQ(std::max(0, nMax - 3), player.getPostProcessingLevel());

    // In step again: no more drops.
    player.update(0.1f);
    EXPECT_EQ(std::max(0, nMax - 3), player.getPostProcessingLevel());

    // Far behind: down to 0 at most.
    player.update(1.2f);
    EXPECT_EQ(std::max(0, nMax - 3 - 11), player.getPostProcessingLevel());
}

// The update that finds the end of the stream reports finished; later updates return null and
// stay finished. A file cut short (no end-of-stream pages) ends the same way.
TEST_F(SDLTheoraTest, EndOfStreamAndOfAFileCutShort) {
    const std::string sWhole = readFileBytes(videoPath("grey420_silent.ogv"));
    const std::string sCut = std::string(QOX_TEST_OUT_DIR) + "/theora_cut.ogv";
    writeFileBytes(sCut, sWhole.size() > 600 ? sWhole.substr(0, sWhole.size() - 600) : std::string());

    for (const std::string& sPath : {videoPath("grey420_silent.ogv"), sCut}) {
        SDLTheoraVideo player;
        ASSERT_TRUE(player.open(sPath.c_str()));
        int nFrames = 0;
        int nUpdates = 0;
        // Half a frame per update: every frame is due before it falls behind.
        for (; nUpdates < 100 && !player.isFinished(); ++nUpdates) {
            if (player.update(0.05f) != nullptr) {
                ++nFrames;
            }
        }
        EXPECT_TRUE(player.isFinished()) << sPath;
        EXPECT_LT(nUpdates, 50) << sPath;
        if (sPath == sCut) {
            EXPECT_GT(nFrames, 3);
            EXPECT_LT(nFrames, 20);
        } else {
            EXPECT_EQ(20, nFrames);
        }
        EXPECT_TRUE(player.update(0.1f) == nullptr);
        EXPECT_TRUE(player.isFinished());
    }
}

// ---- Opening ----

// A missing file, a file that is no Ogg stream and files cut inside their headers: open
// answers without throwing, and a player that failed to open is destroyed without touching the
// decoders it never started (AddressSanitizer watches). A file without streams opens as 0 x 0
// and ends at its first update.
TEST_F(SDLTheoraTest, BrokenAndMissingFiles) {
    {
        SDLTheoraVideo player;
        EXPECT_FALSE(player.open((std::string(QOX_TEST_OUT_DIR) + "/no_such_video.ogv").c_str()));
        EXPECT_TRUE(player.update(0.1f) == nullptr);
        EXPECT_TRUE(player.isFinished());
    }
    {
        const std::string sPath = std::string(QOX_TEST_OUT_DIR) + "/not_ogg.ogv";
        writeFileBytes(sPath, std::string(5000, 'x'));
        SDLTheoraVideo player;
        ASSERT_TRUE(player.open(sPath.c_str()));
        EXPECT_EQ(0, player.getWidth());
        EXPECT_EQ(0, player.getHeight());
        EXPECT_TRUE(player.update(0.1f) == nullptr);
        EXPECT_TRUE(player.isFinished());
    }
    // Cut inside the header pages of a video with sound, and of one without.
    for (const char* pName : {"solid420_stereo44.ogv", "grey420_silent.ogv"}) {
        const std::string sWhole = readFileBytes(videoPath(pName));
        for (size_t nLength : {size_t(60), size_t(200), size_t(1000), size_t(3500)}) {
            const std::string sPath = std::string(QOX_TEST_OUT_DIR) + "/cut_headers.ogv";
            writeFileBytes(sPath, sWhole.substr(0, nLength));
            auto pPlayer = std::make_unique<SDLTheoraVideo>();
            if (pPlayer->open(sPath.c_str())) {
                // Whatever the cut left: playing it ends.
                for (int i = 0; i < 50 && !pPlayer->isFinished(); ++i) {
                    pPlayer->update(0.1f);
                }
                EXPECT_TRUE(pPlayer->isFinished()) << pName << " cut at " << nLength;
            }
            pPlayer.reset();
        }
    }
}

// ---- The picture outlives the player ----

// The image is one image updated in place: a holder of an earlier frame sees the new one, and
// the last frame stays readable after the player is gone.
TEST_F(SDLTheoraTest, ImageIsUpdatedInPlaceAndOutlivesThePlayer) {
    std::map<int, Rgb> greys = readExpected()["grey420_silent.ogv"];
    auto pPlayer = std::make_unique<SDLTheoraVideo>();
    ASSERT_TRUE(pPlayer->open(videoPath("grey420_silent.ogv").c_str()));
    SmartPtr<Image> pFirst = pPlayer->update(0.05f);
    ASSERT_TRUE(pFirst != nullptr);
    EXPECT_EQ(greys[0], pixelsOf(pFirst)[0]);
    SmartPtr<Image> pSecond = pPlayer->update(0.1f);
    ASSERT_TRUE(pSecond != nullptr);
    EXPECT_EQ(pFirst.get(), pSecond.get());
    EXPECT_EQ(greys[1], pixelsOf(pFirst)[0]);
    EXPECT_EQ(32, pFirst->getPixelFormat().m_nBitsPerPixel);

    pPlayer.reset();
    std::vector<Rgb> pixels = pixelsOf(pSecond);
    ASSERT_EQ(64u * 48u, pixels.size());
    for (const Rgb& c : pixels) {
        ASSERT_EQ(greys[1], c);
    }
}

// ---- Sound ----

// Without a running mixer nothing would consume the sound: a video with sound plays on its own
// clock instead of waiting for a mixer time that never moves.
TEST_F(SDLTheoraTest, WithoutAMixerTheVideoFollowsItsOwnClock) {
    SDLTheoraVideo player;
    ASSERT_TRUE(player.open(videoPath("solid420_stereo44.ogv").c_str()));
    EXPECT_FALSE(player.isAudioOut());
    SmartPtr<Image> pImage = player.update(0.5f);
    ASSERT_TRUE(pImage != nullptr);
    EXPECT_GE(player.getVideoTime(), 0.5);
    EXPECT_LT(player.getVideoTime(), 0.5 + 1.0 / 12);
    EXPECT_NE(std::string::npos, m_app.harness().readLog().find(
                                     "TH: No mixer to play the sound on, video follows its own clock\n"));
}

// With sound, the picture follows the time of the sound the mixer has taken, not the playback
// clock: nothing is shown before the mixer asked for sound, and each shown frame is the first
// one at or past the mixer's time.
TEST_F(SDLTheoraTest, VideoFollowsTheMixer) {
    MixerScope mixer;
    ASSERT_TRUE(mixer.isOpen());
    SDLTheoraVideo player;
    ASSERT_TRUE(player.open(videoPath("solid420_stereo44.ogv").c_str()));
    ASSERT_TRUE(player.isAudioOut());
    EXPECT_TRUE(player.update(0.5f) == nullptr);
    EXPECT_GE(player.getAudioBuffered(), 0.25f);

    int nShown = 0;
    for (int i = 0; i < 20 && !player.isFinished(); ++i) {
        mixOut(player, 10000); // about 57 ms of 44100 Hz stereo
        const float fMixer = player.getMixerTime();
        EXPECT_FLOAT_EQ((i + 1) * 10000 / 176400.0f, fMixer);
        SmartPtr<Image> pImage = player.update(1.0f);
        EXPECT_GE(player.getAudioBuffered(), std::min(fMixer + 0.25f, 0.9f));
        if (pImage != nullptr) {
            ++nShown;
            EXPECT_GE(player.getVideoTime(), fMixer);
            EXPECT_LT(player.getVideoTime() - 1.0 / 12, fMixer);
        }
    }
    EXPECT_GE(nShown, 10);
}

// A soundtrack at the mixer's rate, format and channels passes through unchanged: copied over
// the output when exclusive, mixed at the player's volume otherwise (SDL's volume scaling of
// 16-bit samples: s x volume / 128). The left channel carries the tone, the right is silent.
TEST_F(SDLTheoraTest, MatchingSoundPassesThrough) {
    MixerScope mixer;
    ASSERT_TRUE(mixer.isOpen());
    SDLTheoraVideo copied;
    SDLTheoraVideo mixedFull;
    SDLTheoraVideo mixedHalf;
    for (SDLTheoraVideo* pPlayer : {&copied, &mixedFull, &mixedHalf}) {
        ASSERT_TRUE(pPlayer->open(videoPath("solid420_stereo44.ogv").c_str()));
        EXPECT_FALSE(pPlayer->isConvertingAudio());
        pPlayer->update(0.0f);
    }
    EXPECT_NE(std::string::npos, m_app.harness().readLog().find("TH: Not converting audio\n"));
    copied.setExclusiveAudio(true);
    EXPECT_TRUE(copied.isExclusiveAudio());
    mixedFull.setVolume(1.0f);
    mixedHalf.setVolume(0.5f);
    EXPECT_EQ(128, mixedFull.getVolume());
    EXPECT_EQ(64, mixedHalf.getVolume());

    const int kBytes = 4096 * 4;
    std::vector<int16_t> a = mixOut(copied, kBytes);
    std::vector<int16_t> b = mixOut(mixedFull, kBytes);
    std::vector<int16_t> c = mixOut(mixedHalf, kBytes);
    int nLeftPeak = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i], b[i]) << i;
        ASSERT_EQ(a[i] * 64 / 128, c[i]) << i;
        if (i % 2 == 1) {
            ASSERT_LE(std::abs(a[i]), 64) << "right channel at frame " << i / 2;
        } else {
            nLeftPeak = std::max(nLeftPeak, std::abs(static_cast<int>(a[i])));
        }
    }
    EXPECT_GT(nLeftPeak, 10000);
}

// Exclusive sound replaces the mixer's output for the bytes it supplies; past the queued sound
// (an underrun) the output keeps what the mixer made.
TEST_F(SDLTheoraTest, ExclusiveSoundReplacesTheOutputUntilItRunsOut) {
    MixerScope mixer;
    ASSERT_TRUE(mixer.isOpen());
    SDLTheoraVideo player;
    ASSERT_TRUE(player.open(videoPath("solid420_stereo44.ogv").c_str()));
    player.setExclusiveAudio(true);
    player.update(0.0f);
    const int nQueued = static_cast<int>(std::lround(player.getAudioBuffered() * 176400)) & ~3;
    ASSERT_GT(nQueued, 0);

    std::vector<int16_t> out(static_cast<size_t>(nQueued + 8000) / 2, 7777);
    theoraMixCallback(&player, reinterpret_cast<unsigned char*>(out.data()), nQueued + 8000);
    int nTouched = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] != 7777) {
            nTouched = static_cast<int>(i) + 1;
        }
    }
    EXPECT_LE(nTouched * 2, nQueued);
    EXPECT_GT(nTouched * 2, nQueued - 64);
    EXPECT_EQ(7777, out.back());
    EXPECT_NE(std::string::npos, m_app.harness().readLog().find("Mix: underrun - need "));
}

// A mono 22050 Hz soundtrack on the 44100 Hz stereo mixer steps half a source frame per output
// frame: each source sample fills both channels of two consecutive output frames. A request
// larger than the conversion buffer is served in pieces, completely.
TEST_F(SDLTheoraTest, MonoAtHalfTheRateFillsTwoStereoFrames) {
    MixerScope mixer;
    ASSERT_TRUE(mixer.isOpen());
    SDLTheoraVideo player;
    ASSERT_TRUE(player.open(videoPath("solid422_mono22.ogv").c_str()));
    ASSERT_TRUE(player.isConvertingAudio());
    EXPECT_FLOAT_EQ(0.5f, player.getResampleStep());
    const std::string sLog = m_app.harness().readLog();
    EXPECT_NE(std::string::npos, sLog.find("TH: Converting audio from 32784, 1, 22050 to 32784, 44100, 2\n"));
    EXPECT_NE(std::string::npos, sLog.find("TH: Resample rate = 0.500000\n"));
    player.setExclusiveAudio(true);
    player.update(0.0f);
    ASSERT_GT(player.getAudioBuffered() * 44100 * 4, 40000.0f);

    // 40000 bytes: more than the 32768-byte conversion buffer.
    const size_t nLogBefore = m_app.harness().readLog().size();
    std::vector<int16_t> out = mixOut(player, 40000);
    const std::string sMixLog = m_app.harness().readLog().substr(nLogBefore);
    EXPECT_EQ(std::string::npos, sMixLog.find("underrun"));
    EXPECT_GE(countOf(sMixLog, "Mix: Consumed "), 2);
    int nPeak = 0;
    for (size_t f = 0; f + 3 < out.size(); f += 4) {
        // Frames f/2 and f/2 + 1: (L, R, L, R) all one source sample.
        ASSERT_EQ(out[f], out[f + 1]) << f;
        ASSERT_EQ(out[f], out[f + 2]) << f;
        ASSERT_EQ(out[f], out[f + 3]) << f;
        nPeak = std::max(nPeak, std::abs(static_cast<int>(out[f])));
    }
    EXPECT_GT(nPeak, 10000);
    EXPECT_NE(0, out[out.size() - 1]);
}

// A stereo soundtrack at 48000 Hz steps whole stereo frames: the silent right channel stays
// silent and the tone stays on the left, across chunk and request boundaries.
TEST_F(SDLTheoraTest, ResampledStereoStaysStereo) {
    MixerScope mixer;
    ASSERT_TRUE(mixer.isOpen());
    SDLTheoraVideo player;
    ASSERT_TRUE(player.open(videoPath("solid444_stereo48.ogv").c_str()));
    ASSERT_TRUE(player.isConvertingAudio());
    EXPECT_FLOAT_EQ(48000.0f / 44100.0f, player.getResampleStep());
    player.setExclusiveAudio(true);

    int nLeftPeak = 0;
    int nRightPeak = 0;
    int nFrames = 0;
    for (int i = 0; i < 12; ++i) {
        player.update(0.0f);
        std::vector<int16_t> out = mixOut(player, 4100); // not a multiple of any chunk
        for (size_t f = 0; f + 1 < out.size(); f += 2) {
            nLeftPeak = std::max(nLeftPeak, std::abs(static_cast<int>(out[f])));
            nRightPeak = std::max(nRightPeak, std::abs(static_cast<int>(out[f + 1])));
            ++nFrames;
        }
    }
    EXPECT_EQ(12 * 4100 / 4, nFrames);
    EXPECT_GT(nLeftPeak, 10000);
    EXPECT_LT(nRightPeak, 200);
}

// SDL's audio thread drives the mixer for real (dummy driver): the video plays to its end in
// step with the sound, and the log lines of both threads stay whole.
TEST_F(SDLTheoraTest, PlaysToTheEndOnTheAudioThread) {
    // The log lock gets a real mutex from a platform that can make one.
    struct MutexPlatform : qoxtest::FakePlatform {
        MutexPlatform() : FakePlatform(new qoxtest::FakeVideoDriver(), new qoxtest::FakeAudioDriver()) {}
        MutexImpl* createMutexImpl() override { return new SDLMutexImpl(); }
    } mutexPlatform;
    m_app.app().setPlatform(&mutexPlatform);
    g_logMutex.lock();
    g_logMutex.unlock();
    m_app.app().setPlatform(m_app.harness().platform());

    MixerScope mixer(false);
    ASSERT_TRUE(mixer.isOpen());
    SDLTheoraVideo player;
    ASSERT_TRUE(player.open(videoPath("solid420_stereo44.ogv").c_str()));
    int nShown = 0;
    // Until the end, however slowly a busy machine lets the audio thread run (a minute at most).
    for (int i = 0; i < 6000 && !player.isFinished(); ++i) {
        if (player.update(0.02f) != nullptr) {
            ++nShown;
        }
        SDL_Delay(10);
    }
    EXPECT_TRUE(player.isFinished());
    EXPECT_GT(nShown, 5);
    EXPECT_GT(player.getMixerTime(), 0.9f);

    std::istringstream log(m_app.harness().readLog());
    std::string sLine;
    int nMixLines = 0;
    while (std::getline(log, sLine)) {
        const bool bKnown = sLine.rfind("TH: ", 0) == 0 || sLine.rfind("Mix: ", 0) == 0 ||
                            sLine.rfind("G: ", 0) == 0 || sLine.empty();
        if (!bKnown) {
            ADD_FAILURE() << "mangled log line: " << sLine;
        }
        nMixLines += sLine.rfind("Mix: Requested ", 0) == 0 ? 1 : 0;
    }
    EXPECT_GT(nMixLines, 5);
}

} // namespace
