// The shared part of every audio driver: music by name, the current music and the playlist.
#include "fenlow/platform/audiodriver.h"

#include "fenlow/app/gameapp.h"
#include "support/app_harness.h"
#include "support/fake_drivers.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

using ORV::List;
using ORV::String;
using qoxtest::AppHarness;
using qoxtest::FakeAudioDriver;

namespace {

// Builds the list that setPlaylist takes, in the given order and with repeats kept; the last test
// needs a list of three equal names.
List<String> names(std::initializer_list<const char*> texts) {
    List<String> lNames;
    for (const char* pText : texts) {
        lNames.append(pText);
    }
    return lNames;
}

class AudioDriverTest : public ::testing::Test {
protected:
    void SetUp() override { m_pAudio = m_harness.audio(); }
    AppHarness m_harness;
    // Comes from the harness and is not deleted here. Each test gets a fresh fixture, so the
    // counts below cover one test only.
    FakeAudioDriver* m_pAudio = nullptr;
};

TEST_F(AudioDriverTest, PlayMusicDoesNotRestartWhatIsPlaying) {
    m_pAudio->playMusic("theme", true);
    // Starting a music does not set this flag in the fake, so each test sets it by hand to say
    // whether something is playing.
    m_pAudio->m_bMusicPlaying = true;
    m_pAudio->playMusic("theme", true);
    EXPECT_EQ(1u, m_pAudio->m_started.size());
    m_pAudio->m_bMusicPlaying = false; // it ended
    m_pAudio->playMusic("theme", true);
    EXPECT_EQ(2u, m_pAudio->m_started.size());
    // Two starts but one load: the second start reuses what the first one loaded.
    EXPECT_EQ(1, m_pAudio->m_musicLoader.m_nLoads); // through the application's music cache
    EXPECT_EQ(String("theme"), m_pAudio->getCurrentMusic());
}

TEST_F(AudioDriverTest, PlayMusicAndStopMusicClearThePlaylist) {
    m_pAudio->setPlaylist(names({"a", "b", "c"}));
    m_pAudio->m_bMusicPlaying = true;
    m_pAudio->playMusic("menu", false);
    m_pAudio->m_bMusicPlaying = false;
    // Nothing plays now, so a playlist still held would start a third music. The two starts are
    // the entry begun by setPlaylist and "menu".
    m_pAudio->updatePlaylist(0.1f);
    EXPECT_EQ("menu", m_pAudio->m_started.back());
    EXPECT_EQ(2u, m_pAudio->m_started.size());

    m_pAudio->setPlaylist(names({"a", "b", "c"}));
    m_pAudio->stopMusic();
    EXPECT_EQ(String(""), m_pAudio->getCurrentMusic());
    // Counted after setPlaylist, which has already started an entry, so that only a start made by
    // the update would show.
    size_t nStarted = m_pAudio->m_started.size();
    m_pAudio->updatePlaylist(0.1f);
    EXPECT_EQ(nStarted, m_pAudio->m_started.size());
}

TEST_F(AudioDriverTest, SetPlaylistStopsTheMusicAndStartsAnEntryAtOnce) {
    m_pAudio->playMusic("menu", true);
    m_pAudio->m_bMusicPlaying = true;
    // Taken just before setPlaylist, so halts from the earlier playMusic do not count.
    int nHalts = m_pAudio->m_nMusicHalts;
    m_pAudio->setPlaylist(names({"a", "b", "c"}));
    EXPECT_EQ(nHalts + 1, m_pAudio->m_nMusicHalts);
    ASSERT_EQ(2u, m_pAudio->m_started.size());
    std::string sFirst = m_pAudio->m_started.back();
    // The first entry may be any of the three; the test fixes no order.
    EXPECT_TRUE(sFirst == "a" || sFirst == "b" || sFirst == "c");
    EXPECT_EQ(String(sFirst.c_str()), m_pAudio->getCurrentMusic());
}

TEST_F(AudioDriverTest, PlaylistStepsOnlyWhenNothingPlaysAndNeverRepeats) {
    m_pAudio->setPlaylist(names({"a", "b"}));
    m_pAudio->m_bMusicPlaying = true;
    m_pAudio->updatePlaylist(0.1f);
    EXPECT_EQ(1u, m_pAudio->m_started.size());
    m_pAudio->m_bMusicPlaying = false;
    for (int i = 0; i < 20; ++i) {
        m_pAudio->updatePlaylist(0.1f);
    }
    // One start from setPlaylist plus one from each of the 20 updates. With two entries, never
    // repeating means strict alternation.
    ASSERT_EQ(21u, m_pAudio->m_started.size());
    for (size_t i = 1; i < m_pAudio->m_started.size(); ++i) {
        EXPECT_NE(m_pAudio->m_started[i - 1], m_pAudio->m_started[i]) << i;
    }
}

TEST_F(AudioDriverTest, OneEntryRepeatsAndARepeatedNameStillEnds) {
    m_pAudio->setPlaylist(names({"solo"}));
    m_pAudio->updatePlaylist(0.1f);
    EXPECT_EQ((std::vector<std::string>{"solo", "solo"}), m_pAudio->m_started);
    // Every entry equals the current music: it plays again instead of drawing for ever.
    m_pAudio->setPlaylist(names({"same", "same", "same"}));
    // This call has to return even though no entry differs from the current music.
    m_pAudio->updatePlaylist(0.1f);
    EXPECT_EQ("same", m_pAudio->m_started.back());
}

} // namespace
