// The application object: the singleton, its lifetime and log lines, the log itself, the
// getters and the pass-throughs to the platform and its drivers.
#include "fenlow/app/gameapp.h"

#include "orv2/resource.h"
#include "support/app_harness.h"
#include "support/fake_drivers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;
using qoxtest::AppHarness;
using qoxtest::FakeAudioDriver;
using qoxtest::FakePlatform;
using qoxtest::FakeVideoDriver;

namespace {

// Passes wherever the part stands; a test that needs text at the very start compares the result of
// find with 0 instead.
bool contains(const std::string& sText, const std::string& sPart) {
    return sText.find(sPart) != std::string::npos;
}

// The per-user folders in a temporary folder and no log open, for tests that build their
// GameApp by hand.
class BareAppTest : public ::testing::Test {
protected:
    // The log is static state of GameApp and outlives any one instance, so it is closed before and
    // after each test. Otherwise a log left open by an earlier test would receive this one's
    // messages and change the path it reads.
    void SetUp() override {
        m_sDir = m_folders.root();
        GameApp::closeLog();
    }
    void TearDown() override { GameApp::closeLog(); }

    qoxtest::UserFolders m_folders; // HOME, XDG_DATA_HOME and XDG_CONFIG_HOME
    std::string m_sDir;             // the folder holding them
};

// Covers the whole life of the singleton pointer: null, set by the constructor, null again after
// delete. In between there is an application without a platform, whose driver getters must return
// null rather than reach through the missing platform.
TEST_F(BareAppTest, InstanceLivesFromConstructorToDestructor) {
    EXPECT_EQ(nullptr, GameApp::get());
    GameApp* pApp = new GameApp();
    EXPECT_EQ(pApp, GameApp::get());
    EXPECT_EQ(nullptr, pApp->getPlatform());
    EXPECT_EQ(nullptr, pApp->getVideoDriver());
    EXPECT_EQ(nullptr, pApp->getAudioDriver());
    EXPECT_FALSE(pApp->isAudioAvailable());
    EXPECT_EQ(0, pApp->getFrameCounter());
    EXPECT_EQ(0, pApp->getFrameRate());
    delete pApp;
    EXPECT_EQ(nullptr, GameApp::get());
}

TEST_F(BareAppTest, DefaultLogGoesToTheUserDataFolder) {
    // With no log open the path getter answers with this fixed name; constructing the application
    // then opens the default log.
    EXPECT_EQ(String("dummy.log"), GameApp::getLogFilePath());
    GameApp* pApp = new GameApp();
    std::string sLog = m_sDir + "/data/Fenlow/fenlow.log";
    EXPECT_EQ(String(sLog.c_str()), GameApp::getLogFilePath());
    delete pApp;
    // The file is read only after the delete, because the destructor writes the shutdown lines
    // checked below.
    std::string sText = qoxtest::readFileBytes(sLog);
    // A find result of 0 means the log begins with these lines, so nothing was written ahead of
    // them.
    EXPECT_EQ(0u, sText.find("G: Init Zorbel Fenlow 1.4.0\nG: OS "));
    EXPECT_TRUE(contains(sText, "\nG: RAM "));
    EXPECT_TRUE(contains(sText, "\n\nG: Shutdown\nG: RAM "));
    EXPECT_TRUE(contains(sText, "G: ...resources\nG: ...platform\nG: Quit\n"));
}

// The first argument gives the file's base name and the second its folder under the data folder.
// No GameApp exists here: choosing the log and writing to it both work through static calls.
TEST_F(BareAppTest, SetLogFilePutsThePrefixedLogInTheAppFolder) {
    GameApp::setLogFile("qox", "QOX Game");
    std::string sLog = m_sDir + "/data/QOX Game/qox.log";
    EXPECT_EQ(String(sLog.c_str()), GameApp::getLogFilePath());
    GameApp::log("M: %s\n", "hello");
    EXPECT_EQ("M: hello\n", qoxtest::readFileBytes(sLog));
}

TEST_F(BareAppTest, LogAppendsTextUnchangedAndOnlyWhileOpen) {
    std::string sLog = m_sDir + "/plain.log";
    // No log is open yet, so this message is dropped and not held back: the exact comparison
    // further down has no trace of it.
    GameApp::log("lost %d\n", 1);
    GameApp::openLog(sLog.c_str());
    struct stat info;
    EXPECT_NE(0, stat(sLog.c_str(), &info)); // created by the first message only
    GameApp::log("D: part ");
    GameApp::log("%s=%d", "x", 42);
    GameApp::log("\n");
    EXPECT_EQ("D: part x=42\n", qoxtest::readFileBytes(sLog));
    EXPECT_EQ(String(sLog.c_str()), GameApp::getLogFilePath());
    EXPECT_NE(nullptr, GameApp::getLogFile());

    // Messages longer than 4095 characters are cut.
    std::string sLong(5000, 'a');
    GameApp::log("%s", sLong.c_str());
    // The 5000 characters lose their last 905, while the 13 already in the file stay as they were.
    EXPECT_EQ(std::string("D: part x=42\n") + std::string(4095, 'a'), qoxtest::readFileBytes(sLog));

    GameApp::closeLog();
    GameApp::log("after close\n");
    // 13 is the length of "D: part x=42" with its line break. An unchanged total of 4108 bytes
    // shows that the message sent after closing was not written.
    EXPECT_EQ(13u + 4095u, qoxtest::readFileBytes(sLog).size());
    EXPECT_EQ(String("dummy.log"), GameApp::getLogFilePath());

    // A reopened log appends to what the file holds.
    GameApp::openLog(sLog.c_str());
    GameApp::log("again\n");
    // The new text must follow directly on the cut message, which had no line break of its own.
    // Opening with truncation would lose the run of letters and fail here.
    EXPECT_TRUE(contains(qoxtest::readFileBytes(sLog), std::string(4095, 'a') + "again\n"));
}

// Ownership at destruction: the application deletes its platform, the providers added with either
// flag value, and the audio driver handed over as owned. The counters are locals reached by
// pointer, so they can still be read once the counted objects are gone.
TEST_F(BareAppTest, DestructorDeletesPlatformProvidersAndOwnedSilentAudio) {
    // A provider that reports its deletion.
    struct CountingProvider : public ORV::MemoryResourceProvider {
        explicit CountingProvider(int* pDeleted) : m_pDeleted(pDeleted) {}
        ~CountingProvider() override { ++*m_pDeleted; }
        int* m_pDeleted;
    };
    struct CountingAudio : public FakeAudioDriver {
        explicit CountingAudio(int* pDeleted) : m_pDeleted(pDeleted) {}
        ~CountingAudio() override { ++*m_pDeleted; }
        int* m_pDeleted;
    };
    int nProviders = 0;
    int nAudio = 0;
    // This counter is static and keeps growing from test to test, so only the difference from its
    // present value means anything.
    int nPlatforms = FakePlatform::s_nDeleted;
    GameApp* pApp = new GameApp();
    pApp->setPlatform(new FakePlatform(new FakeVideoDriver(), new FakeAudioDriver()));
    pApp->addResourceProvider(new CountingProvider(&nProviders), false);
    pApp->addResourceProvider(new CountingProvider(&nProviders), true);
    pApp->useAudioDriver(new CountingAudio(&nAudio), true, false);
    pApp->useAudioDriver(new CountingAudio(&nAudio), true, false); // the first owned one goes
    EXPECT_EQ(1, nAudio);
    delete pApp;
    EXPECT_EQ(2, nProviders);
    EXPECT_EQ(2, nAudio);
    EXPECT_EQ(nPlatforms + 1, FakePlatform::s_nDeleted);
}

// An application that never got a platform must accept these calls: playing reports -1 for no
// channel, and the volume is remembered although no driver can take it. The last call has no
// expectation; returning from it is the check.
TEST_F(BareAppTest, AudioCallsBeforeStartUpDoNothing) {
    GameApp app;
    EXPECT_EQ(-1, app.playSample(nullptr, false, -1));
    app.stopAllSounds();
    app.setMusicVolume(200);
    EXPECT_EQ(200, app.getMusicVolume());
    EXPECT_EQ(String(""), app.getCurrentMusic());
    EXPECT_FALSE(app.isFullscreen());
    app.setFullscreen(true);
}

// ---- With the fake platform ----

class GameAppTest : public ::testing::Test {
protected:
    GameApp& app() { return m_harness.app(); }
    AppHarness m_harness;
};

// The list is copied on the way in and on the way out. Appending to the caller's list afterwards,
// or clearing the returned one, leaves the stored four arguments alone.
TEST_F(GameAppTest, ArgumentsAreCopies) {
    List<String> lArgs("--hidden", "--pw", "a", "b");
    app().setArguments(lArgs);
    lArgs.append("later");
    List<String> lGot = app().getArguments();
    EXPECT_EQ(String("--hidden,--pw,a,b"), lGot.join(","));
    lGot.clear();
    EXPECT_EQ(4, app().getArguments().getLength());
}

TEST_F(GameAppTest, ClockFrameRateAndInputComeFromThePlatform) {
    FakePlatform* pPlatform = m_harness.platform();
    pPlatform->m_nTicks = 1234;
    EXPECT_EQ(1234, app().getTicks());
    app().setFrameRate(60);
    EXPECT_EQ(60, app().getFrameRate());

    pPlatform->setMousePosition(12, 34);
    int nX = 0;
    int nY = 0;
    // Either output pointer may be null, so a caller can ask for one coordinate only.
    app().getMousePosition(&nX, nullptr);
    app().getMousePosition(nullptr, &nY);
    EXPECT_EQ(12, nX);
    EXPECT_EQ(34, nY);
    EXPECT_EQ(Point(12, 34), app().getMousePoint());
    app().setMousePosition(5, 6);
    EXPECT_EQ(5, pPlatform->m_nMouseX);

    pPlatform->m_nButtonDown = 3;
    pPlatform->m_nKeyDown = 27;
    pPlatform->m_nModifiers = 0x40;
    EXPECT_TRUE(app().isMouseButtonDown(3));
    EXPECT_FALSE(app().isMouseButtonDown(1));
    EXPECT_TRUE(app().isKeyDown(27));
    EXPECT_EQ(0x40, app().getModifiers());
    // The application takes the joystick first; the platform the axis or button first.
    EXPECT_EQ(201.0f, app().getJoystickAxis(1, 2));
    EXPECT_TRUE(app().isJoystickButtonDown(1, 3));
    // The same numbers exchanged must give false, which catches joystick and button being passed
    // on in the wrong order.
    EXPECT_FALSE(app().isJoystickButtonDown(3, 1));
    EXPECT_EQ(String("Stick"), app().getJoystickName(0));
    EXPECT_EQ(1, app().getJoystickCount());
    EXPECT_EQ(2, app().getJoystickAxisCount(0));
    EXPECT_EQ(4, app().getJoystickButtonCount(0));
}

// Counts onVideoModeChanged.
class ModeWatchingApp : public GameApp {
public:
    void onVideoModeChanged() override { ++m_nChanges; }
    int m_nChanges = 0;
};

TEST_F(BareAppTest, ScreenCallsReachTheVideoDriverAndReportModeChanges) {
    GameApp::openLog((m_sDir + "/screen.log").c_str());
    ModeWatchingApp app;
    FakeVideoDriver* pVideo = new FakeVideoDriver();
    app.setPlatform(new FakePlatform(pVideo, new FakeAudioDriver()));
    EXPECT_EQ(pVideo, app.getVideoDriver());
    app.setFullscreen(true);
    EXPECT_TRUE(app.isFullscreen());
    app.toggleFullscreen();
    EXPECT_FALSE(pVideo->m_bFullscreen);
    EXPECT_EQ(2, app.m_nChanges);

    // Written straight into the fake, so the application has no part in it. The count going from 2
    // to 4 below therefore comes from minimizeApp alone.
    pVideo->m_bFullscreen = true;
    GameApp::minimizeApp(); // leaves fullscreen first
    EXPECT_FALSE(pVideo->m_bFullscreen);
    EXPECT_EQ(1, pVideo->m_nMinimizes);
    EXPECT_EQ(4, app.m_nChanges);

    // The two escaped bytes are one accented letter in UTF-8, and the caption must reach the
    // driver byte for byte.
    app.setWindowCaption("Rovia \xc3\xa9");
    EXPECT_EQ("Rovia \xc3\xa9", pVideo->m_sCaption);
    app.showCursor(false);
    EXPECT_FALSE(app.isCursorVisible());
    pVideo->m_nWidth = 800;
    pVideo->m_nHeight = 600;
    EXPECT_EQ(800, app.getScreenWidth());
    EXPECT_EQ(600, app.getScreenHeight());
    int nW = 0;
    int nH = 0;
    app.getScreenSize(&nW, &nH);
    EXPECT_EQ(600, nH);
    app.onMouseFocusGained();
    app.onMouseFocusLost();
    // Gaining the mouse turns the system cursor off and losing it turns it on again, in that
    // order.
    EXPECT_EQ((std::vector<bool>{false, true}), pVideo->m_systemCursorCalls);
}

TEST_F(GameAppTest, SoundCallsReachTheAudioDriverInUse) {
    FakeAudioDriver* pAudio = m_harness.audio();
    EXPECT_EQ(pAudio, app().getAudioDriver());
    EXPECT_TRUE(app().isAudioAvailable());
    app().setMusicVolume(51);
    app().setSoundVolume(255);
    // Volumes run from 0 to 255 in the application and from 0 to 1 in the driver: 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(0.2f, pAudio->m_fMusicVolume);
    EXPECT_FLOAT_EQ(1.0f, pAudio->m_fSoundVolume);
    EXPECT_EQ(51, app().getMusicVolume());
    app().stopSample(4);
    app().stopAllSounds();
    // Stopping everything reaches the driver as channel -1 and also halts the music once, which is
    // why the explicit haltMusic below brings the count to 2.
    EXPECT_EQ((std::vector<int>{4, -1}), pAudio->m_stoppedChannels);
    EXPECT_EQ(1, pAudio->m_nMusicHalts);
    app().haltMusic();
    EXPECT_EQ(2, pAudio->m_nMusicHalts);
    app().playMusic("theme", true);
    EXPECT_EQ(String("theme"), app().getCurrentMusic());
    app().startMusic(app().getMusic("other"), false);
    EXPECT_EQ((std::vector<std::string>{"theme", "other"}), pAudio->m_started);
}

// The limit includes the terminating zero: 1023 characters come back whole, while 1024 give an
// empty string, not a shortened value. An empty result therefore does not tell an unset variable
// from one that is too long.
TEST_F(GameAppTest, EnvironmentVariablesFitIn1024Bytes) {
    setenv("QOX_TEST_SHORT", "value", 1);
    setenv("QOX_TEST_LONG", std::string(1024, 'x').c_str(), 1);
    setenv("QOX_TEST_EDGE", std::string(1023, 'y').c_str(), 1);
    EXPECT_EQ(String("value"), GameApp::getEnvironmentVariable("QOX_TEST_SHORT"));
    EXPECT_EQ(String(""), GameApp::getEnvironmentVariable("QOX_TEST_LONG"));
    EXPECT_EQ(1023, GameApp::getEnvironmentVariable("QOX_TEST_EDGE").length());
    EXPECT_EQ(String(""), GameApp::getEnvironmentVariable("QOX_TEST_UNSET_VARIABLE"));
    unsetenv("QOX_TEST_SHORT");
    unsetenv("QOX_TEST_LONG");
    unsetenv("QOX_TEST_EDGE");
}

TEST_F(GameAppTest, MemoryFiguresMatchTheKernel) {
    std::ifstream meminfo("/proc/meminfo");
    std::string sKey;
    long nKB = 0;
    std::string sUnit;
    // Reads key, number and unit together until the wanted key turns up, so the body is empty. If
    // the file cannot be read the loop ends as well, and the assertion on the key stops the test.
    while (meminfo >> sKey >> nKB >> sUnit && sKey != "MemTotal:") {
    }
    ASSERT_EQ("MemTotal:", sKey);
    // The shift turns kilobytes into megabytes, for example 2097152 into 2048; the tolerance of 1
    // allows for different rounding.
    EXPECT_NEAR(nKB >> 10, GameApp::getTotalMemoryMB(), 1);
    EXPECT_GT(GameApp::getFreeMemoryMB(), 0);
    EXPECT_LE(GameApp::getFreeMemoryMB(), GameApp::getTotalMemoryMB());
}

std::vector<std::string> s_presented; // caption and text of each message box presented

// Building a string from a null pointer is undefined, so this relies on showMessageBox replacing
// null arguments with empty text first. The entry "|" expected below comes from that case.
bool presentToList(const char* pCaption, const char* pText) {
    s_presented.push_back(std::string(pCaption) + "|" + pText);
    return true;
}

TEST_F(GameAppTest, MessageBoxGoesToStandardErrorAndThenToThePresenter) {
    testing::internal::CaptureStderr();
    GameApp::showMessageBox("Initialization error", "No video mode");
    EXPECT_EQ("Initialization error: No video mode\n", testing::internal::GetCapturedStderr());
    // With a presenter the line is kept, and the window shows the same text.
    GameApp::setMessageBoxPresenter(presentToList);
    testing::internal::CaptureStderr();
    GameApp::showMessageBox("QOX", "Resource file common.dat is damaged");
    GameApp::showMessageBox(nullptr, nullptr);
    EXPECT_EQ("QOX: Resource file common.dat is damaged\n: \n", testing::internal::GetCapturedStderr());
    // The presenter is static and would stay set for later tests. The message after this must not
    // reach the list, just as the one sent before the presenter was set did not.
    GameApp::setMessageBoxPresenter(nullptr);
    GameApp::showMessageBox("After", "none");
    EXPECT_EQ(s_presented, (std::vector<std::string>{"QOX|Resource file common.dat is damaged", "|"}));
}

// A platform whose shutdown announces itself and, like a crash during shutdown, calls the
// emergency exit again.
class ReenteringPlatform : public FakePlatform {
public:
    ReenteringPlatform() : FakePlatform(new FakeVideoDriver(), new FakeAudioDriver()) {}
    void shutdown() override {
        fprintf(stderr, "shutdown\n");
        // The nested call must not start a second shutdown. Without that guard the two functions
        // would call each other endlessly and the line above would be printed more than once,
        // which the death test's pattern rejects.
        GameApp::emergencyExit();
    }
};

TEST_F(GameAppTest, EmergencyExitShutsThePlatformDownOnceAndExitsWithOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs the whole test again, harness included, and never gets to remove the
    // harness's folder: it makes it inside this one, which goes with this harness.
    const char* pOldTmp = std::getenv("TMPDIR");
    // Copied because the setenv call below may invalidate the text getenv returned. Afterwards the
    // old pointer is only compared with null.
    const std::string sOldTmp = pOldTmp != nullptr ? pOldTmp : "";
    setenv("TMPDIR", m_harness.dir().c_str(), 1);
    // The block runs in the child process only, so the parent's harness keeps its own platform.
    // The pattern is anchored at both ends: exactly one shutdown line and nothing else on standard
    // error.
    EXPECT_EXIT(
        {
            delete m_harness.platform();
            app().setPlatform(new ReenteringPlatform());
            GameApp::emergencyExit();
        },
        ::testing::ExitedWithCode(1), "^shutdown\n$");
    if (pOldTmp != nullptr) {
        setenv("TMPDIR", sOldTmp.c_str(), 1);
    } else {
        // A variable that was not set before is removed, since setting it to an empty string would
        // leave a different environment behind.
        unsetenv("TMPDIR");
    }
}

} // namespace
