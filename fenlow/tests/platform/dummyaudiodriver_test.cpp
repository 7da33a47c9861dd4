// The silent audio driver, alone and standing in as the application's audio driver.
#include "fenlow/platform/dummyaudiodriver.h"

#include "fenlow/app/gameapp.h"
#include "support/app_harness.h"

#include <gtest/gtest.h>

#include <string>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;
using qoxtest::AppHarness;

namespace {

TEST(DummyAudioDriver, KeepsVolumesAndPlaysNothing) {
    DummyAudioDriver driver;
    EXPECT_EQ(1.0f, driver.getSoundVolume());
    EXPECT_EQ(1.0f, driver.getMusicVolume());
    // 1.5 and -0.25 lie outside 0 to 1 and are still expected back as given, so a driver that
    // clamped its volumes would fail here.
    const float kVolumes[] = {0.0f, 0.3f, 1.0f, 1.5f, -0.25f};
    for (float fVolume : kVolumes) {
        driver.setSoundVolume(fVolume);
        // Music gets half the sound volume, so for the nonzero entries a setter that wrote the
        // other's value would show.
        driver.setMusicVolume(fVolume / 2);
        EXPECT_EQ(fVolume, driver.getSoundVolume());
        EXPECT_EQ(fVolume / 2, driver.getMusicVolume());
    }
    SmartPtr<Sample> pSample(new DummySample("any"));
    driver.setDisabled(false);
    driver.setPaused(true);
    // The answer is -1 although setDisabled(false) came first, so the silence does not hang on the
    // driver being disabled.
    EXPECT_EQ(-1, driver.playSample(pSample, true, 3));
    EXPECT_EQ(1, pSample->getRefCount()); // the driver keeps no reference
    // The temporary pointer is the test's only handle on this music, so the music calls below must
    // work without the test keeping it alive.
    driver.startMusic(SmartPtr<Music>(new DummyMusic("any")), true);
    driver.setChannelPanning(3, 255, 0);
    driver.setChannelPosition(3, 90.0f, 0.5f);
    driver.setMusicPosition(2.0f);
    driver.stopChannel(-1, 0.5f);
    driver.stopMusicPlayback(0.5f);
    for (int nChannel = -1; nChannel < 16; ++nChannel) {
        EXPECT_FALSE(driver.isChannelPlaying(nChannel)) << nChannel;
    }
    EXPECT_FALSE(driver.isMusicPlaying());
}

TEST(DummyAudioDriver, LoadersLiveFromInitToShutdownAndMakeSilentSounds) {
    AppHarness harness;
    harness.mount({{"beep.wav", "not even a sound"}});
    DummyAudioDriver driver;
    EXPECT_EQ(nullptr, driver.getSampleLoader());
    EXPECT_EQ(nullptr, driver.getMusicLoader());
    ASSERT_TRUE(driver.init());
    ASSERT_TRUE(driver.init()); // again: fresh loaders, nothing leaks
    // Both loaders are borrowed and fetched after the second init, which replaced the first pair;
    // they are not used past shutdown, when the getters give null again.
    IResourceLoader<Sample>* pSamples = driver.getSampleLoader();
    IResourceLoader<Music>* pMusic = driver.getMusicLoader();
    ASSERT_NE(nullptr, pSamples);
    ASSERT_NE(nullptr, pMusic);

    // Names are looked for exactly as passed, no suffix added.
    const std::pair<const char*, bool> kNames[] = {
        {"beep.wav", true}, {"BEEP.WAV", true}, {"beep", false}, {"ghost", false}};
    // Case is ignored, so "BEEP.WAV" finds the mounted beep.wav, and both loaders see that file
    // whatever its content.
    for (const auto& name : kNames) {
        EXPECT_EQ(name.second, pSamples->exists(name.first)) << name.first;
        EXPECT_EQ(name.second, pMusic->exists(name.first)) << name.first;
    }
    // Any name loads, found or not, and nothing is read.
    SmartPtr<Sample> pSample(pSamples->load("ghost"));
    SmartPtr<Music> pTune(pMusic->load("beep.wav"));
    ASSERT_NE(nullptr, dynamic_cast<DummySample*>(pSample.get()));
    ASSERT_NE(nullptr, dynamic_cast<DummyMusic*>(pTune.get()));
    // Unlike the driver, which stores its volumes, the dummy sounds ignore setVolume and go on
    // answering 1.
    pSample->setVolume(0.2f);
    pTune->setVolume(0.2f);
    EXPECT_EQ(1.0f, pSample->getVolume());
    EXPECT_EQ(1.0f, pTune->getVolume());

    driver.shutdown();
    EXPECT_EQ(nullptr, driver.getSampleLoader());
    EXPECT_EQ(nullptr, driver.getMusicLoader());
}

TEST(DummyAudioDriver, StandsInForTheApplicationsAudio) {
    AppHarness harness;
    GameApp& app = harness.app();
    DummyAudioDriver* pSilent = new DummyAudioDriver();
    // The loaders exist only once init has run, so it has to come before the caches are connected.
    ASSERT_TRUE(pSilent->init());
    app.useAudioDriver(pSilent, true, false); // owned and deleted by the application
    app.connectResourceCaches();
    EXPECT_FALSE(app.isAudioAvailable());

    SmartPtr<Sample> pSample = app.getSample("door");
    EXPECT_NE(nullptr, dynamic_cast<DummySample*>(pSample.get()));
    EXPECT_EQ(pSample.get(), app.getSample("door").get()); // cached like any sample
    EXPECT_EQ(-1, app.playSample(pSample, false, -1));
    // The application takes the volume as a whole number and the driver holds a fraction of 255:
    // 51 / 255 = 0.2.
    app.setSoundVolume(51);
    EXPECT_FLOAT_EQ(0.2f, pSilent->getSoundVolume());

    // No music ever plays, so the playlist starts another entry on every step.
    List<String> lNames;
    lNames.append("day");
    lNames.append("night");
    lNames.append("rain");
    pSilent->setPlaylist(lNames);
    String sPrevious = pSilent->getCurrentMusic();
    for (int i = 0; i < 20; ++i) {
        pSilent->updatePlaylist(0.016f);
        String sCurrent = pSilent->getCurrentMusic();
        EXPECT_TRUE(sCurrent == "day" || sCurrent == "night" || sCurrent == "rain") << sCurrent.c_str();
        // A blind pick among three names would get through 20 steps without a repeat only with
        // chance (2/3)^20, about 0.03 percent, so the loop is long enough to show one.
        EXPECT_NE(sPrevious, sCurrent) << i;
        sPrevious = sCurrent;
    }
    app.playMusic("theme", true);
    app.playMusic("theme", true);
    EXPECT_EQ(String("theme"), app.getCurrentMusic());
    pSilent->updatePlaylist(0.016f); // playMusic cleared the playlist
    EXPECT_EQ(String("theme"), app.getCurrentMusic());
}

} // namespace
