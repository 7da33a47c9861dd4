// The workplaces' music as a player hears it through a day. Every track a scene file names on its
// "soundtrack" line is decoded from the committed content with libvorbisfile (the decoder under
// SDL_mixer); it must play at least 90 s before it starts again, and no stretch of it may come
// back within 90 s of looping playback. The independent measure is music_repeats.py (numpy):
// the largest normalised cross-correlation of 8-s windows of the PCM against what the player
// hears up to 90 s later, where an exact repeat scores 1. The title loop, which repeats every
// few seconds by design, shows that the measure finds a repeat.
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const double kLeastLength = 90.0;
// Below an exact repeat with room for the noise of the drums and the encoder: a section that
// comes back with the same notes, accompaniment and bass scores above it.
const double kMostLikeness = 0.9;

fs::path contentData() {
    return fs::path(QOX_SOURCE_DIR) / "qox" / "content" / "data";
}

// The names on the scene files' "soundtrack" lines.
std::vector<std::string> soundtracks() {
    std::vector<std::string> names;
    for (const auto& folder : fs::directory_iterator(contentData())) {
        if (!folder.is_directory()) {
            continue;
        }
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            if (entry.path().extension() != ".scene") {
                continue;
            }
            std::istringstream in(qoxtest::readFileBytes(entry.path().string()));
            std::string sLine;
            while (std::getline(in, sLine)) {
                std::istringstream words(sLine);
                std::string sKey, sName;
                if (words >> sKey >> sName && sKey == "soundtrack") {
                    names.push_back(sName);
                }
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Decoded {
    std::string sPcm; // mono signed 16-bit little-endian samples
    long nRate = 0;
    double fSeconds = 0;
};

// The track decoded whole, its channels mixed to one; empty when it cannot be opened.
Decoded decode(const std::string& sName) {
    Decoded out;
    std::string sPath = (contentData() / "common" / (sName + ".ogg")).string();
    OggVorbis_File vf;
    if (ov_fopen(sPath.c_str(), &vf) != 0) {
        return out;
    }
    vorbis_info* pInfo = ov_info(&vf, -1);
    int nChannels = pInfo->channels;
    out.nRate = pInfo->rate;
    std::vector<char> buffer(1 << 15);
    int nSection = 0;
    long nRead = 0;
    while ((nRead = ov_read(&vf, buffer.data(), int(buffer.size()), 0, 2, 1, &nSection)) > 0) {
        const auto* pSamples = reinterpret_cast<const int16_t*>(buffer.data());
        for (long i = 0; i + nChannels <= nRead / 2; i += nChannels) {
            int nSum = 0;
            for (int c = 0; c < nChannels; ++c) {
                nSum += pSamples[i + c];
            }
            auto nMono = int16_t(nSum / nChannels);
            out.sPcm.push_back(char(nMono & 0xff));
            out.sPcm.push_back(char((nMono >> 8) & 0xff));
        }
    }
    ov_clear(&vf);
    out.fSeconds = double(out.sPcm.size() / 2) / double(out.nRate);
    return out;
}

struct Repeat {
    double fLikeness = -1; // the largest correlation; -1 when the measure failed
    double fWindow = 0;    // where the window starts, s
    double fLag = 0;       // how much later it comes back, s
};

Repeat largestRepeat(const Decoded& track) {
    qoxtest::TempDir dir("music");
    std::string sPcm = dir.file("track.pcm");
    Repeat out;
    if (!qoxtest::writeFileBytes(sPcm, track.sPcm)) {
        return out;
    }
    // The oracles' interpreter (QOX_PYTHON), which has numpy.
    std::string sResult = qoxtest::runCommand(std::string(QOX_PYTHON) + " -B " + std::string(QOX_SOURCE_DIR) +
                                              "/qox/tests/content/music_repeats.py " + sPcm + " " +
                                              std::to_string(track.nRate));
    std::istringstream(sResult) >> out.fLikeness >> out.fWindow >> out.fLag;
    return out;
}

TEST(MusicTest, EveryWorkplaceTrackPlaysNinetySecondsBeforeAnythingInItRepeats) {
    std::vector<std::string> tracks = soundtracks();
    ASSERT_EQ(4u, tracks.size()) << "one soundtrack per workplace";
    for (const std::string& sName : tracks) {
        SCOPED_TRACE(sName);
        Decoded track = decode(sName);
        ASSERT_GT(track.nRate, 0) << "does not decode";
        EXPECT_GE(track.fSeconds, kLeastLength);
        Repeat repeat = largestRepeat(track);
        ASSERT_GE(repeat.fLikeness, 0.0) << "music_repeats.py failed";
        EXPECT_LT(repeat.fLikeness, kMostLikeness)
            << "the window at " << repeat.fWindow << " s comes back " << repeat.fLag << " s later";
    }
}

TEST(MusicTest, TheMeasureFindsTheRepeatOfAShortLoop) {
    Decoded intro = decode("st_intro");
    ASSERT_GT(intro.nRate, 0);
    ASSERT_LT(intro.fSeconds, 30.0) << "the title loop is short; pick another short loop";
    Repeat repeat = largestRepeat(intro);
    EXPECT_GT(repeat.fLikeness, 0.99);
    // It comes back after a whole number of passes of the loop.
    EXPECT_NEAR(0.0, std::remainder(repeat.fLag, intro.fSeconds), 0.01) << repeat.fLag << " s";
}

} // namespace
