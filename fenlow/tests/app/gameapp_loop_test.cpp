// The main loop (GameApp::run and runFrame) on a platform with a virtual clock and a scripted
// event pump: frame pacing, the elapsed time handed to the modes and its clamp, the order of a
// frame's steps, the walk that updates the modes, the deletion of ended modes after the frame
// (not in modal frames), quitting, and the end of a run. Then the engine's start-up on that
// platform (drivers, the silent-audio fallback, caches, built-in resources, default theme,
// pacing), and a short run on the real SDL platform with SDL's dummy video and audio drivers.
#include "fenlow/app/gameapp.h"

#include "fenlow/app/gamemode.h"
#include "fenlow/graphics/bitmapfont.h"
#include "fenlow/platform/dummyaudiodriver.h"
#include "fenlow/sdl/sdl_audio.h"
#include "fenlow/sdl/sdl_image.h"
#include "fenlow/sdl/sdl_platform.h"
#include "fenlow/sdl/sdl_video_base.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"
#include "orv2/random.h"
#include "orv2/resource.h"
#include "support/app_harness.h"
#include "support/recording_mode.h"
#include "support/sdl_stub_video.h"
#include "support/virtual_platform.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;
using qoxtest::Journal;
using qoxtest::RecordingMode;
using qoxtest::ScriptedEvent;
using qoxtest::TempUser;
using qoxtest::VirtualPlatform;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// An application whose init hook adopts the test's platform and applies the pacing the test
// chose, and whose later steps the test may script.
class LoopApp : public GameApp {
public:
    // The journal outlives the application, whose destructor deletes the modes that write into it.
    explicit LoopApp(Journal* pJournal) : m_journal(*pJournal) {}

    void init() override {
        m_journal.push_back("init");
        if (m_pNextPlatform != nullptr) {
            setPlatform(m_pNextPlatform);
            m_pNextPlatform = nullptr;
        }
        if (m_fnInit) {
            m_fnInit();
        }
    }
    void saveSettings() override {
        m_journal.push_back("saveSettings");
        GameApp::saveSettings();
    }

    VirtualPlatform* m_pNextPlatform = nullptr; // adopted by init
    std::function<void()> m_fnInit;             // the rest of the start-up
    Journal& m_journal;                         // the hooks above, and the modes' calls
};

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pApp = new LoopApp(&m_journal);
        m_pPlatform = new VirtualPlatform();
        m_pApp->m_pNextPlatform = m_pPlatform;
    }
    void TearDown() override { delete m_pApp; }

    // A mode on the stack that writes into the application's journal.
    RecordingMode* push(const std::string& sName, int nFlags = GameMode::kActive | GameMode::kVisible) {
        RecordingMode* pMode = new RecordingMode(&m_pApp->m_journal, sName, nFlags);
        m_pApp->startMode(pMode);
        return pMode;
    }
    std::vector<std::string> updates() const { return qoxtest::linesWith(m_pApp->m_journal, "m:update"); }

    TempUser m_user;
    Journal m_journal;
    LoopApp* m_pApp = nullptr;
    VirtualPlatform* m_pPlatform = nullptr; // owned by the application once init ran
};

TEST_F(LoopTest, FramesArePacedFromTheEndOfTheWaitAndOverrunsStartTheNextAtOnce) {
    // Work per frame in ms: the second frame waits 16 - 5, the third overran and the fourth
    // starts at once; the fifth follows an idle frame.
    std::vector<int> work = {0, 5, 30, 0, 0};
    m_pApp->m_fnInit = [&] {
        m_pApp->setFrameRate(60);
        RecordingMode* pMode = push("m");
        pMode->m_actions["update"] = [&] {
            size_t nFrame = qoxtest::linesWith(m_pApp->m_journal, "m:update").size() - 1;
            m_pPlatform->advance(work[nFrame]);
            if (nFrame + 1 == work.size()) {
                m_pApp->quit(7);
            }
        };
    };
    EXPECT_EQ(7, m_pApp->run());

    EXPECT_EQ(16, m_pApp->getFramePeriod());
    EXPECT_THAT(m_pPlatform->m_delays, ElementsAre(16, 16, 11, 16));
    // dt is the time from one frame's start (after its wait) to the next one's.
    EXPECT_THAT(updates(),
                ElementsAre("m:update 16", "m:update 16", "m:update 16", "m:update 30", "m:update 16"));
    EXPECT_EQ(5, m_pPlatform->m_nPumps);
    EXPECT_EQ(5, m_pPlatform->video()->m_nFrames);
    EXPECT_EQ(10, m_pApp->getFrameCounter());
    // The counter is odd while a frame is drawn: one step after the pump, one after the draw.
    EXPECT_THAT(m_pPlatform->video()->m_frameCounters, ElementsAre(1, 3, 5, 7, 9));
}

TEST_F(LoopTest, ARunEndsWithTheSettingsSavedAndTheScreenClearedToBlack) {
    m_pApp->m_fnInit = [&] {
        RecordingMode* pMode = push("m");
        pMode->m_actions["keydown"] = [&] { m_pApp->quit(3); };
        m_pPlatform->at(1, ScriptedEvent::keyDown(97));
        m_pPlatform->video()->m_onRender = [&] { m_pApp->m_journal.push_back("render"); };
    };
    EXPECT_EQ(3, m_pApp->run());
    // The frame in which quit was called is completed: drawn, then the run ends.
    EXPECT_THAT(m_pApp->m_journal,
                ElementsAre("init", "m:start", "m:gain", "m:update 0", "render", "m:update 0",
                            "m:keydown 97 0", "render", "saveSettings", "m:save"));
    ASSERT_EQ(1u, m_pPlatform->video()->m_clears.size());
    EXPECT_EQ(Color(0, 0, 0, 255), m_pPlatform->video()->m_clears[0]);
    EXPECT_EQ(1, m_pPlatform->video()->m_nFlips);
    EXPECT_EQ(3, m_pApp->getExitCode());
}

TEST_F(LoopTest, RunWithoutAPlatformAfterInitFailsItsAssertion) {
    m_pApp->m_pNextPlatform = nullptr;
    EXPECT_EQ("Assertion failed : getPlatform() != NULL",
              qoxtest::thrownMessage<ORV::AssertFailException>([&] { m_pApp->run(); }));
    delete m_pPlatform;
}

// A frame longer than the max frame time under each policy, and the edge of equality.
TEST_F(LoopTest, LongFramesAreHandledByThePolicy) {
    struct Case {
        int nPolicy;
        int nStallMs;
        const char* pExpected; // the update of the frame after the stall, "" when skipped
    };
    const Case cases[] = {
        {GameApp::kLongFrameKeep, 2000, "m:update 2000"}, {GameApp::kLongFrameSkip, 2000, ""},
        {GameApp::kLongFrameSkip, 50, "m:update 50"},     {GameApp::kLongFrameSkip, 51, ""},
        {GameApp::kLongFrameClamp, 2000, "m:update 50"},  {GameApp::kLongFrameClamp, 30, "m:update 30"},
    };
    m_pApp->setPlatform(m_pPlatform);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nPolicy) + " / " + std::to_string(c.nStallMs));
        delete m_pApp;
        m_pApp = new LoopApp(&m_journal);
        m_journal.clear();
        m_pPlatform = new VirtualPlatform();
        m_pApp->setPlatform(m_pPlatform);
        m_pApp->setFrameRate(0);
        m_pApp->setMaxFrameTime(0.05f, c.nPolicy);
        push("m");
        int nLast = m_pApp->getTicks();
        int nNext = nLast;
        m_pApp->runFrame(nLast, nNext, false);
        m_pPlatform->advance(c.nStallMs);
        m_pApp->runFrame(nLast, nNext, false);
        std::vector<std::string> lines = updates();
        ASSERT_GE(lines.size(), 1u);
        EXPECT_EQ(c.pExpected, lines.size() == 2 ? lines[1] : std::string());
        // Skipped or not, the frame pumps and draws.
        EXPECT_EQ(2, m_pPlatform->m_nPumps);
        EXPECT_EQ(2, m_pPlatform->video()->m_nFrames);
    }
}

TEST_F(LoopTest, SkipNextUpdateAndDisabledDrawingLeaveTheRestOfTheFrame) {
    m_pApp->setPlatform(m_pPlatform);
    push("m");
    int nLast = m_pApp->getTicks();
    int nNext = nLast;
    m_pApp->setSkipNextUpdate(true);
    m_pApp->runFrame(nLast, nNext, false);
    m_pApp->runFrame(nLast, nNext, false);
    EXPECT_EQ(1u, updates().size());
    m_pApp->setDrawEnabled(false);
    m_pApp->runFrame(nLast, nNext, false);
    EXPECT_EQ(2, m_pPlatform->video()->m_nFrames);
    EXPECT_EQ(3, m_pPlatform->m_nPumps);
    EXPECT_EQ(6, m_pApp->getFrameCounter());
}

TEST_F(LoopTest, AnEmptyStackIsNeitherUpdatedNorDrawnButEventsArePumped) {
    m_pApp->m_fnInit = [&] {
        m_pPlatform->m_onPump = [&](int nPump) {
            if (nPump == 2) {
                m_pApp->quit(0);
            }
        };
    };
    EXPECT_EQ(0, m_pApp->run());
    EXPECT_EQ(3, m_pPlatform->m_nPumps);
    EXPECT_EQ(0, m_pPlatform->video()->m_nFrames);
    EXPECT_EQ(6, m_pApp->getFrameCounter());
}

TEST_F(LoopTest, WithoutAFrameRateFramesRunBackToBack) {
    for (int nFps : {0, -5}) {
        m_pPlatform->m_delays.clear();
        m_pApp->setFrameRate(nFps);
        EXPECT_EQ(0, m_pApp->getFramePeriod());
    }
    m_pApp->m_fnInit = [&] {
        RecordingMode* pMode = push("m");
        pMode->m_actions["update"] = [&] {
            if (updates().size() == 3) {
                m_pApp->quit(0);
            }
        };
    };
    m_pApp->run();
    EXPECT_TRUE(m_pPlatform->m_delays.empty());
}

TEST_F(LoopTest, AModeEndedDuringAFrameIsReadableUntilAfterTheDrawThenDeleted) {
    bool bDeleted = false;
    bool bAliveAtDraw = false;
    m_pApp->m_fnInit = [&] {
        push("bottom");
        RecordingMode* pMode = push("m");
        pMode->m_pDeleted = &bDeleted;
        pMode->m_actions["update"] = [pMode] { pMode->endMode(); };
        m_pPlatform->video()->m_onRender = [&] {
            if (m_pPlatform->video()->m_nFrames == 1) {
                bAliveAtDraw = !bDeleted;
            }
        };
        m_pPlatform->m_onPump = [&, pMode](int nPump) {
            if (nPump == 0) {
                // Ended in this frame's update, off the stack, not yet deleted.
                EXPECT_FALSE(bDeleted);
                EXPECT_EQ(GameMode::kStateEnded, pMode->getState());
                EXPECT_NE(pMode, m_pApp->getTopMode());
            } else {
                EXPECT_TRUE(bDeleted);
                m_pApp->quit(0);
            }
        };
    };
    m_pApp->run();
    EXPECT_TRUE(bAliveAtDraw);
    EXPECT_TRUE(bDeleted);
    EXPECT_THAT(qoxtest::linesWith(m_pApp->m_journal, "m:"),
                ElementsAre("m:start", "m:gain", "m:update 0", "m:end", "m:deleted"));
}

TEST_F(LoopTest, ModesEndedInModalFramesWaitForTheNextOrdinaryFrame) {
    m_pApp->setPlatform(m_pPlatform);
    RecordingMode* pBelow = push("below", GameMode::kActive | GameMode::kVisible | GameMode::kUpdateBelow);
    RecordingMode* pModal = new RecordingMode(&m_pApp->m_journal, "modal");
    bool bDeleted = false;
    pModal->m_pDeleted = &bDeleted;
    pModal->m_actions["update"] = [&] {
        if (qoxtest::linesWith(m_pApp->m_journal, "modal:update").size() == 3) {
            pModal->endMode();
        }
    };
    GameMode* pTop = m_pApp->runModal(pModal);
    EXPECT_EQ(pBelow, pTop);
    // Drawn over the modes below, which stay frozen.
    EXPECT_EQ(GameMode::kActive | GameMode::kVisible | GameMode::kDrawBelow, pModal->getFlags());
    EXPECT_TRUE(qoxtest::linesWith(m_pApp->m_journal, "below:update").empty());
    EXPECT_EQ(3, m_pPlatform->video()->m_nFrames);
    // The ended modal mode is still there for the caller to read.
    EXPECT_FALSE(bDeleted);
    EXPECT_EQ(GameMode::kStateEnded, pModal->getState());
    int nLast = m_pApp->getTicks();
    int nNext = nLast;
    m_pApp->runFrame(nLast, nNext, false);
    EXPECT_TRUE(bDeleted);
}

TEST_F(LoopTest, TheUpdateWalksDownThroughUpdateBelowAndTicksEachModeOnce) {
    m_pApp->setPlatform(m_pPlatform);
    const int kShown = GameMode::kActive | GameMode::kVisible;
    push("bottom", kShown);
    push("hidden", GameMode::kUpdateBelow); // inactive: not ticked, but passes the walk on
    push("middle", kShown);                 // no update-below: the walk ends here
    RecordingMode* pTop = push("top", kShown | GameMode::kUpdateBelow);
    m_pApp->m_journal.clear();
    m_pApp->update(0.01f);
    EXPECT_THAT(m_pApp->m_journal, ElementsAre("top:update 10", "middle:update 10"));

    m_pApp->getMode(1)->addFlags(GameMode::kUpdateBelow);
    m_pApp->m_journal.clear();
    m_pApp->update(0.01f);
    EXPECT_THAT(qoxtest::linesWith(m_pApp->m_journal, ""),
                ElementsAre("top:update 10", "middle:update 10", "bottom:update 10"));

    // A mode pushed by the top during its tick sits above the walk; the top is not ticked twice.
    pTop->m_actions["update"] = [&, pTop] {
        pTop->m_actions["update"] = nullptr;
        push("pushed", kShown | GameMode::kUpdateBelow);
    };
    m_pApp->m_journal.clear();
    m_pApp->update(0.01f);
    EXPECT_THAT(qoxtest::linesWith(m_pApp->m_journal, ""),
                ElementsAre("top:update 10", "top:lose", "pushed:start", "pushed:gain", "middle:update 10",
                            "bottom:update 10"));
}

// ---- Engine start-up ----

// An audio driver whose start-up result the test chooses; counts its starts.
class StartingAudio : public qoxtest::FakeAudioDriver {
public:
    explicit StartingAudio(bool bStarts) : m_bStarts(bStarts) {}
    bool init() override {
        ++m_nInits;
        return m_bStarts;
    }
    bool m_bStarts;
    int m_nInits = 0;
};

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override { m_pApp = new GameApp(); }
    void TearDown() override { delete m_pApp; }

    // The SDL image platform with the audio driver, set on the application.
    VirtualPlatform* adopt(IAudioDriver* pAudio) {
        VirtualPlatform* pPlatform = VirtualPlatform::withSdlImages(pAudio);
        m_pApp->setPlatform(pPlatform);
        return pPlatform;
    }

    TempUser m_user;
    GameApp* m_pApp = nullptr;
};

TEST_F(StartUpTest, StartsThePlatformTheVideoModeAndTheAudioDriverAndLogsEachStep) {
    StartingAudio* pAudio = new StartingAudio(true);
    VirtualPlatform* pPlatform = adopt(pAudio);
    m_pApp->setSetting("MusicVolume", "51");
    m_pApp->setSetting("SoundVolume", "102");
    testing::internal::CaptureStderr();
    m_pApp->initSystems(640, 480, 0x8, nullptr);
    std::string sWarnings = testing::internal::GetCapturedStderr();

    EXPECT_EQ(1, pPlatform->m_nInits);
    EXPECT_EQ(0x8, pPlatform->video()->m_nModeFlags);
    EXPECT_EQ(640, m_pApp->getScreenWidth());
    EXPECT_EQ(pPlatform->m_pVideo, Sprite::getVideoDriver());
    EXPECT_EQ(1, pAudio->m_nInits);
    EXPECT_TRUE(m_pApp->isAudioAvailable());
    EXPECT_EQ(pAudio, m_pApp->getAudioDriver());
    EXPECT_FLOAT_EQ(51 / 255.0f, pAudio->m_fMusicVolume);
    EXPECT_FLOAT_EQ(102 / 255.0f, pAudio->m_fSoundVolume);
    EXPECT_EQ(60, m_pApp->getFrameRate());
    EXPECT_EQ(16, m_pApp->getFramePeriod());
    EXPECT_FLOAT_EQ(0.05f, m_pApp->getMaxFrameTime());
    EXPECT_EQ(GameApp::kLongFrameClamp, m_pApp->getLongFramePolicy());
    EXPECT_THAT(m_user.log(), HasSubstr("G: Init platform : Fake Platform\nG: Init video : Fake Video\n"
                                        "G: Init audio : OK\nG: Init done\n"));

    // The default theme's system font is cut from the built-in sheet: every row whole.
    EXPECT_EQ("", sWarnings);
    SmartPtr<Theme> pTheme = m_pApp->getTheme();
    ASSERT_TRUE(notNULL(pTheme));
    SmartPtr<Font> pFont = pTheme->getFont("System::DefaultFont");
    for (const char* pChars :
         {"AZaz09", "\xD1\xF1\xE4\xDB", ",.;:=_'\"", "\xA1!\xBF?(){}[]", "@#$%&\\~|", "+-*/<>\xAA\xBA"}) {
        for (const char* p = pChars; *p != '\0'; ++p) {
            EXPECT_TRUE(pFont->hasGlyph(*p)) << "glyph " << int(static_cast<unsigned char>(*p));
        }
    }
    EXPECT_FALSE(pFont->hasGlyph('\x01'));
    EXPECT_GT(pFont->getTextWidth("Rovia"), pFont->getTextWidth("Ro"));
}

TEST_F(StartUpTest, AudioThatIsDisabledMissingOrFailingFallsBackToTheSilentDriver) {
    struct Case {
        const char* pName;
        bool bHasDriver;
        bool bStarts;
        int nFlags;
        const char* pOutcome;
        int nInits; // starts of the platform's driver
    };
    const Case cases[] = {
        {"disabled by flag", true, true, GameApp::kVideoFlagNoAudio, "DISABLED", 0},
        {"no driver", false, true, 0, "DISABLED", 0},
        {"failing", true, false, 0, "FAIL", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        TearDown();
        SetUp();
        StartingAudio* pAudio = new StartingAudio(c.bStarts);
        VirtualPlatform* pPlatform = adopt(pAudio);
        if (!c.bHasDriver) {
            delete pAudio;
            pPlatform->m_pAudio = nullptr;
        }
        m_pApp->initSystems(640, 480, c.nFlags, nullptr);
        if (c.bHasDriver) {
            EXPECT_EQ(c.nInits, pAudio->m_nInits);
        }
        EXPECT_FALSE(m_pApp->isAudioAvailable());
        ASSERT_NE(nullptr, dynamic_cast<DummyAudioDriver*>(m_pApp->getAudioDriver()));
        EXPECT_THAT(m_user.log(), HasSubstr(std::string("G: Init audio : ") + c.pOutcome +
                                            "\nG: Using dummy audio driver\n"));
        // Sound calls run silently through the silent driver's loaders.
        SmartPtr<Sample> pSample = m_pApp->getSample("clink.ogg");
        EXPECT_TRUE(notNULL(pSample));
        EXPECT_EQ(-1, m_pApp->playSample(pSample, false, -1));
        m_pApp->setSoundVolume(10);
        EXPECT_EQ(10, m_pApp->getSoundVolume());
    }
}

TEST_F(StartUpTest, MissingPlatformOrVideoDriverIsFatal) {
    EXPECT_EQ("No platform specified", qoxtest::thrownMessage<ORV::FatalErrorException>(
                                           [&] { m_pApp->initSystems(640, 480, 0, nullptr); }));
    VirtualPlatform* pPlatform = adopt(nullptr);
    delete pPlatform->m_pVideo;
    pPlatform->m_pVideo = nullptr;
    EXPECT_EQ("No video driver specified", qoxtest::thrownMessage<ORV::FatalErrorException>(
                                               [&] { m_pApp->initSystems(640, 480, 0, nullptr); }));
    EXPECT_EQ(1, pPlatform->m_nInits);
}

TEST_F(StartUpTest, VideoFlagsCanComeFromTheSettings) {
    VirtualPlatform* pPlatform = adopt(nullptr);
    m_pApp->setSetting("Fullscreen", "true");
    m_pApp->setSetting("BPP", "24");
    m_pApp->initSystems(640, 480, GameApp::kVideoFlagsFromSettings, nullptr);
    EXPECT_EQ(0x1 | 0x8, pPlatform->video()->m_nModeFlags);
}

TEST_F(StartUpTest, TheCLibraryRandFollowsTheDefaultSeedThroughStartUp) {
    // The seed set before start-up decides rand's sequence after it: the same seed replays it,
    // another seed changes it.
    auto drawsAfterStartUp = [&](unsigned nSeed) {
        TearDown();
        SetUp();
        adopt(nullptr);
        ORV::seedDefaultRandom(nSeed);
        m_pApp->initSystems(640, 480, 0, nullptr);
        std::vector<int> v;
        for (int i = 0; i < 4; ++i) {
            v.push_back(std::rand());
        }
        return v;
    };
    std::vector<int> vFirst = drawsAfterStartUp(99);
    EXPECT_EQ(vFirst, drawsAfterStartUp(99));
    EXPECT_NE(vFirst, drawsAfterStartUp(100));
}

TEST_F(StartUpTest, BuiltInResourcesComeFirstAndTheOverlayPatchIsKept) {
    adopt(nullptr);
    // A provider mounted before start-up that also has the system font's name.
    ORV::MemoryResourceProvider* pArchive = new ORV::MemoryResourceProvider();
    char* pBytes = new char[3]{'x', 'y', 'z'};
    pArchive->add("Fenlow::SystemFont.png", SmartPtr<ORV::Resource>(new ORV::Resource(3, pBytes, true)));
    m_pApp->addResourceProvider(pArchive, false);
    m_pApp->initSystems(640, 480, 0, nullptr);

    SmartPtr<ORV::Resource> pSheet = m_pApp->getResource("Fenlow::SystemFont.png");
    ASSERT_GT(pSheet->getSize(), 8);
    EXPECT_EQ(0, std::memcmp(pSheet->getData(), "\x89PNG\r\n\x1a\n", 8));

    SmartPtr<Image> pPatch = m_pApp->getImage("greyoverlaypatch");
    EXPECT_EQ(80, pPatch->getWidth());
    EXPECT_EQ(60, pPatch->getHeight());
    EXPECT_EQ(128, pPatch->getAlpha());
    EXPECT_EQ(Color(0, 0, 0, 255), pPatch->getPixel(40, 30));
    pPatch = nullptr;
    m_pApp->purgeImagesNotIn(List<String>());
    EXPECT_TRUE(m_pApp->isImageCached("greyoverlaypatch"));
}

// A factory that stands in for an earlier registration and refuses every font.
class RefusingFontFactory : public FontFactory {
public:
    SmartPtr<Font> createFont(const List<String>&) override {
        ORV_THROW(ORV::FatalErrorException, "stale factory");
    }
};

TEST_F(StartUpTest, RegistersBothBitmapFontFactories) {
    adopt(nullptr);
    // The registry outlives applications: stale factories must be replaced, not kept.
    Theme::registerFontFactory("SimpleFont", new RefusingFontFactory());
    Theme::registerFontFactory("BitmapFont", new RefusingFontFactory());
    m_pApp->initSystems(640, 480, 0, nullptr);

    List<String> lSheet;
    lSheet.append("Fenlow::SystemFont");
    SmartPtr<Font> pSimple = Theme::createFont("simplefont", lSheet);
    EXPECT_NE(nullptr, dynamic_cast<SimpleFont*>(pSimple.get()));
    SmartPtr<Font> pBitmap = Theme::createFont("BITMAPFONT", lSheet);
    EXPECT_NE(nullptr, dynamic_cast<BitmapFont*>(pBitmap.get()));
    EXPECT_TRUE(pBitmap->hasGlyph('A'));
}

TEST(GameAppLogTest, MessagesFromOutsideAreLoggedAsTextAndTheSystemLinesHaveTheirPrefixes) {
    TempUser user;
    {
        GameApp app;
        testing::internal::CaptureStderr();
        GameApp::showMessageBox("Oops %s%n", "100% %d done");
        EXPECT_EQ("Oops %s%n: 100% %d done\n", testing::internal::GetCapturedStderr());
    }
    std::string sLog = user.log();
    EXPECT_THAT(sLog, HasSubstr("G: Message box : Oops %s%n : 100% %d done\n"));
    EXPECT_THAT(sLog, HasSubstr("G: Init Zorbel Fenlow 1.4.0\nG: OS Linux "));
    EXPECT_THAT(sLog, ::testing::ContainsRegex("G: RAM [0-9]+/[1-9][0-9]*\n"));
    EXPECT_THAT(sLog, HasSubstr("G: Shutdown\nG: RAM "));
    EXPECT_GT(GameApp::getTotalMemoryMB(), 0);
    EXPECT_LE(GameApp::getFreeMemoryMB(), GameApp::getTotalMemoryMB());
}

// ---- The real SDL platform ----

// A video driver that sets real modes on SDL's dummy video driver and only counts frames.
class DummySDLVideo : public qoxtest::DummySDLVideo {
public:
    void renderFrame() override { ++m_nFrames; }

    int m_nFrames = 0; // renderFrame calls
};

// The game's start-up on the SDL platform: SDL video and SDL_mixer audio drivers, 320 x 240.
class SDLApp : public GameApp {
public:
    explicit SDLApp(Journal* pJournal) : m_journal(*pJournal) {}

    void init() override {
        SDLPlatform* pPlatform = new SDLPlatform();
        setPlatform(pPlatform);
        m_pVideo = new DummySDLVideo();
        pPlatform->setVideoDriver(m_pVideo);
        SDLAudioDriver* pAudio = new SDLAudioDriver();
        pAudio->setFrequency(22050);
        pPlatform->setAudioDriver(pAudio);
        initSystems(320, 240, 0, nullptr);
        m_nStart = getTicks();
        RecordingMode* pMode = new RecordingMode(&m_journal, "m");
        pMode->m_answers["keydown"] = true;
        pMode->m_actions["update"] = [this] {
            if (qoxtest::linesWith(m_journal, "m:update").size() == 3) {
                // Through SDL's own queue: a key, then the window's close box.
                SDL_Event key = {};
                key.type = SDL_KEYDOWN;
                key.key.keysym.sym = SDLK_a;
                key.key.keysym.unicode = 'a';
                SDL_PushEvent(&key);
                SDL_Event quit = {};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
        };
        startMode(pMode);
    }

    DummySDLVideo* m_pVideo = nullptr;
    int m_nStart = 0;
    Journal& m_journal;
};

TEST(SDLLoopTest, AShortRunOnTheSDLPlatformWithAndWithoutAudio) {
    for (const char* pAudioDriver : {"dummy", "no-such-audio-driver"}) {
        SCOPED_TRACE(pAudioDriver);
        TempUser user;
        user.folders().setEnv("SDL_VIDEODRIVER", "dummy");
        user.folders().setEnv("SDL_AUDIODRIVER", pAudioDriver);
        Journal journal;
        SDLApp* pApp = new SDLApp(&journal);
        // The close box ends the run (no exit confirmation): exit code 1.
        EXPECT_EQ(1, pApp->run());
        bool bAudio = std::string(pAudioDriver) == "dummy";
        EXPECT_EQ(bAudio, pApp->isAudioAvailable());
        EXPECT_EQ(bAudio, dynamic_cast<DummyAudioDriver*>(pApp->getAudioDriver()) == nullptr);
        // The close box came in the third frame, which is completed.
        EXPECT_EQ(3, pApp->m_pVideo->m_nFrames);
        EXPECT_THAT(qoxtest::linesWith(pApp->m_journal, "m:keydown"), ElementsAre("m:keydown 97 0"));
        // Each frame waited for its period.
        EXPECT_GE(pApp->getTicks() - pApp->m_nStart, 3 * 16);
        delete pApp;
        std::string sLog = user.log();
        EXPECT_THAT(sLog, HasSubstr(bAudio ? "G: Init audio : OK\n"
                                           : "G: Init audio : FAIL\nG: Using dummy audio driver\n"));
        EXPECT_THAT(sLog, HasSubstr("G: ...modes\nG: ...resources\nG: ...platform\n"));
        EXPECT_THAT(sLog, ::testing::EndsWith("G: Quit\n"));
    }
}

} // namespace
