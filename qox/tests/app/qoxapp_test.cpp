// The game's application started from the game's folder with the real archives, on a platform
// with a virtual clock whose images are SDL's (the screens are drawn by the real renderer on
// SDL's dummy video driver and written to the test output folder): the first screens with the
// start-up logos, the quit question, the settings written, the fullscreen guard, the resource
// listing switch and the tracking query.
#include "qox/app/qoxapp.h"

#include "fenlow/graphics/font.h"
#include "fenlow/platform/videodriver.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/splashscreen.h"
#include "fenlow/ui/theme.h"
#include "fenlow/ui/uitable.h"
#include "orv2/date.h"
#include "orv2/error.h"
#include "orv2/file.h"
#include "qox/app/helpers.h"
#include "qox/app/messageexitmode.h"
#include "qox/app/qoxdialog.h"
#include "qox/app/qoxexitconfirmmode.h"
#include "qox/app/qoxmode.h"
#include "qox/app/singleinstance.h"
#include "qox/screens/menumode.h"
#include "support/game_session.h"
#include "support/recording_opener.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/ui_screen.h"
#include "support/virtual_game.h"
#include "support/virtual_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using qoxtest::buttonWithId;
using qoxtest::ScriptedEvent;
using qoxtest::VirtualPlatform;

namespace {

const char* const kSettingsTool = "fenlow/tests/support/settings_file.py";

// The game's application on the virtual platform.
using TestApp = qoxtest::VirtualQOXApp;

// A temporary user whose game runs in the game's folder; the per-user files as the program
// chooses them.
class QOXAppTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.ok()) << m_folder.error(); }

    // init, with an exception's message and the log shown when it fails.
    void start(TestApp& app) {
        try {
            app.init();
        } catch (ORV::Exception& e) {
            FAIL() << qoxtest::startFailure(e, m_user);
        }
    }

    // Settings stored before the game starts, written by the independent writer.
    void storeSettings(const std::vector<std::pair<std::string, std::string>>& settings) {
        std::string sArgs = "write '" + std::string(GameApp::getConfigFile().c_str()) + "' current";
        for (const auto& kv : settings) {
            sArgs += " " + qoxtest::toHex(kv.first) + "=" + qoxtest::toHex(kv.second);
        }
        qoxtest::runPython(kSettingsTool, sArgs);
    }
    // A stored setting as the independent reader sees it; "(none)" when it is not stored.
    std::string storedSetting(const std::string& sKey) {
        std::string sOut = qoxtest::runPython(
            kSettingsTool, "check '" + std::string(GameApp::getConfigFile().c_str()) + "'");
        std::string sPrefix = qoxtest::toHex(sKey) + " ";
        size_t nAt = sOut.find(sPrefix);
        while (nAt != std::string::npos && nAt != 0 && sOut[nAt - 1] != '\n') {
            nAt = sOut.find(sPrefix, nAt + 1);
        }
        if (nAt == std::string::npos) {
            return "(none)";
        }
        size_t nStart = nAt + sPrefix.size();
        return qoxtest::fromHex(sOut.substr(nStart, sOut.find('\n', nStart) - nStart));
    }

    // The pointer moves to the middle of the control, and the left button is pressed and
    // released there, one event per frame.
    void clickOn(TestApp& app, Control& control) {
        Rect rect = control.getScreenRect();
        int nX = (rect.left + rect.right) / 2, nY = (rect.top + rect.bottom) / 2;
        app.platform()->post(ScriptedEvent::move(nX, nY));
        app.platform()->post(ScriptedEvent::down(1, nX, nY));
        app.platform()->post(ScriptedEvent::up(1, nX, nY));
        frames(app, 3);
    }
    void frames(TestApp& app, int n) {
        for (int i = 0; i < n; ++i) {
            app.runFrame(m_nLast, m_nNext, false);
        }
    }

    qoxtest::TempUser m_user;
    qoxtest::RecordingOpener m_opener;
    qoxtest::GameFolder m_folder;
    int m_nLast = 0, m_nNext = 0; // the main loop's frame times
};

TEST_F(QOXAppTest, StartsWithTheRealArchivesAndShutsDownCleanly) {
    {
        TestApp app;
        ASSERT_NO_FATAL_FAILURE(start(app));
        EXPECT_EQ(app.getScreenWidth(), 640);
        // Defaults, with the file merged over them and written back.
        EXPECT_STREQ(app.getSetting("MusicVolume"), "48");
        EXPECT_STREQ(app.getSetting("SoundVolume"), "255");
        EXPECT_STREQ(app.getSetting("Difficulty"), "1");
        EXPECT_STREQ(app.getSetting("LastCutscene"), "0");
        EXPECT_STREQ(app.getSetting("VisitUsEnabled"), "TRUE");
        ORV::Date today;
        today.setToday();
        EXPECT_EQ(std::string(app.getSetting("FirstRunDate")), std::to_string(today.toTimestamp()));
        EXPECT_EQ(app.getMusicVolume(), 48);
        // The default font under two more names (the theme hands out copies: compared by what
        // they draw).
        ORV::SmartPtr<Theme> pTheme = app.getTheme();
        ASSERT_TRUE(pTheme.get() != nullptr);
        ORV::SmartPtr<Font> pDefault = pTheme->getFont("Theme::Default");
        for (const char* pName : {"Theme::Button", "Theme::DialogTitle"}) {
            ORV::SmartPtr<Font> pFont = pTheme->getFont(pName);
            EXPECT_EQ(pFont->getLineHeight(), pDefault->getLineHeight()) << pName;
            EXPECT_EQ(pFont->getTextWidth("Rovia's Rounds"), pDefault->getTextWidth("Rovia's Rounds"))
                << pName;
            EXPECT_EQ(pFont->getColor(), pDefault->getColor()) << pName;
        }
        ASSERT_GE(app.getModeCount(), 1);
        EXPECT_NE(dynamic_cast<MenuMode*>(app.getMode(app.getModeCount() - 1)), nullptr);

        // Frames on the virtual clock, then the window's close box.
        VirtualPlatform* pPlatform = app.platform();
        pPlatform->at(30, ScriptedEvent::of(ScriptedEvent::kQuit));
        int nLast = app.getTicks(), nNext = nLast;
        for (int i = 0; i < 40 && !app.isQuitRequested(); ++i) {
            app.runFrame(nLast, nNext, false);
        }
        app.saveSettings();
    }
    EXPECT_EQ(storedSetting("MusicVolume"), "48");
    std::string sLog = m_user.log();
    (void)sLog;
    // Deleting the application opens the link file: the page about the game beside it.
    EXPECT_EQ(m_opener.m_opened, std::vector<std::string>{std::string(QOX_GAME_DIR) + "/about/index.html"});
}

TEST_F(QOXAppTest, MainMenuIsDrawn) {
    TestApp app;
    ASSERT_NO_FATAL_FAILURE(start(app));
    std::unique_ptr<qoxtest::DummyScreen> pScreen(new qoxtest::DummyScreen(640, 480));
    // The name entry forced on a first start is taken off without focus hooks, so that the menu
    // does not open it again.
    app.setFocusHooksDisabled(true);
    while (app.getModeCount() > 1) {
        app.getTopMode()->endMode();
    }
    app.setFocusHooksDisabled(false);
    int nLast = app.getTicks(), nNext = nLast;
    for (int i = 0; i < 3; ++i) {
        app.runFrame(nLast, nNext, false);
    }
    pScreen->render();
    EXPECT_TRUE(pScreen->save("qoxapp_main_menu"));
}

TEST_F(QOXAppTest, FullscreenGuard) {
    struct Case {
        const char* pFullscreen;
        const char* pFailedBefore; // null: the key is not stored
        bool bStartsFullscreen;
        const char* pFailedAfter;
    } cases[] = {{"TRUE", nullptr, true, "FALSE"},
                 {"TRUE", "TRUE", false, "TRUE"},
                 {"FALSE", nullptr, false, "(none)"}};
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> settings = {{"Fullscreen", c.pFullscreen}};
        if (c.pFailedBefore != nullptr) {
            settings.push_back({"FullScreenFailed", c.pFailedBefore});
        }
        storeSettings(settings);
        {
            TestApp app;
            ASSERT_NO_FATAL_FAILURE(start(app));
            EXPECT_EQ((app.platform()->video()->m_nModeFlags & 1) != 0, c.bStartsFullscreen) << c.pFullscreen;
            EXPECT_EQ(storedSetting("FullScreenFailed"), c.pFailedAfter) << c.pFullscreen;
            EXPECT_STREQ(app.getSetting("Fullscreen"), c.pFullscreen);
            // Reaching fullscreen later clears a mark left by an earlier start.
            app.setFullscreen(true);
            if (c.pFailedBefore != nullptr) {
                EXPECT_EQ(storedSetting("FullScreenFailed"), "FALSE") << c.pFullscreen;
            }
        }
        ORV::File::remove(GameApp::getConfigFile().c_str());
    }
}

TEST_F(QOXAppTest, ResourceListOnlyForExactlyTRUE) {
    for (const char* pValue : {"true", "TRUE"}) {
        m_user.folders().setEnv("QOX_LIST_RESOURCES", pValue);
        TestApp app;
        app.mountDataFiles();
        std::string sLog = m_user.log();
        bool bListed = sLog.find("bubble.theme") != std::string::npos &&
                       sLog.find("CAPTIONLOADING") != std::string::npos;
        EXPECT_EQ(bListed, std::string(pValue) == "TRUE") << pValue;
    }
}

TEST_F(QOXAppTest, TrackingQueryCountsHoursSinceTheFirstRun) {
    TestApp app;
    ORV::Date today;
    today.setToday();
    for (int nDays : {0, 3, 10}) {
        app.setSetting("FirstRunDate", std::to_string(today.toTimestamp() - nDays * 86400).c_str());
        EXPECT_EQ(std::string(app.trackingQuery().c_str()), "custom1=10_" + std::to_string(nDays * 24) + "_");
    }
    // Stored dates at the ends of the int range (and beyond, read as those ends) are far from
    // today but still a number of hours.
    for (const char* pStored : {"-2147483648", "2147483647", "-99999999999"}) {
        long long nStored = std::max(-2147483648LL, std::min(2147483647LL, std::stoll(pStored)));
        app.setSetting("FirstRunDate", pStored);
        EXPECT_EQ(std::string(app.trackingQuery().c_str()),
                  "custom1=10_" + std::to_string((today.toTimestamp() - nStored) / 3600) + "_")
            << pStored;
    }
}

// A second start of the game asks the running one to come forward: the platform raises the
// window, except in fullscreen, where the game is in front of everything already; every request
// is counted as answered.
TEST_F(QOXAppTest, RaiseRequestsBringTheWindowForwardUnlessFullscreen) {
    TestApp app;
    ASSERT_NO_FATAL_FAILURE(start(app));
    const std::string sLockName = "qox-test-qoxapp-raise-" + std::to_string(getpid());
    SingleInstance lock(sLockName.c_str());
    ASSERT_TRUE(lock.acquire());
    app.setInstanceLock(&lock);
    app.pollProcessRequests();
    EXPECT_EQ(app.getRaiseCount(), 0);
    EXPECT_EQ(app.platform()->m_nRaises, 0);

    struct Case {
        bool bFullscreen;
        int nRaisesAfter; // the platform's raiseWindow calls so far
    } cases[] = {{false, 1}, {true, 1}, {false, 2}};
    int nRequests = 0;
    for (const Case& c : cases) {
        app.setFullscreen(c.bFullscreen);
        {
            SingleInstance second(sLockName.c_str());
            EXPECT_FALSE(second.acquire());
        }
        app.pollProcessRequests();
        EXPECT_EQ(app.getRaiseCount(), ++nRequests) << c.bFullscreen;
        EXPECT_EQ(app.platform()->m_nRaises, c.nRaisesAfter) << c.bFullscreen;
    }
    app.setInstanceLock(nullptr);
}

// A crash ended the last run: the crash handler kept its log beside the log as the pending
// report. The next start offers it to the report page, and deletes it only once it was handed
// on; otherwise it is kept for the start after.
TEST_F(QOXAppTest, TheReportOfTheLastRunsCrashIsOfferedAtStart) {
    const std::string sPending = std::string(GameApp::getLogFilePath().c_str()) + ".crash";
    for (bool bHandedOn : {false, true}) {
        SCOPED_TRACE(bHandedOn);
        ASSERT_TRUE(qoxtest::writeFileBytes(sPending, "\nM: == STARTUP ==\nB: >oIA\nM: ** SIG 11 [B]M: ----- "
                                                      "Stack trace -----\nM: [00] PlayMode::update [x 1]\n"));
        m_opener.m_bResult = bHandedOn;
        m_opener.m_opened.clear();
        {
            TestApp app;
            ASSERT_NO_FATAL_FAILURE(start(app));
            ASSERT_EQ(m_opener.m_opened.size(), 1u);
            const std::string& sUrl = m_opener.m_opened[0];
            EXPECT_EQ(sUrl.rfind(std::string(QOXApp::kCrashReportURL) + "&rpt=", 0), 0u) << sUrl;
            std::string sReport = qoxtest::fromHex(
                qoxtest::runPython("fenlow/tests/support/crash_report.py", "decode '" + sUrl + "'"));
            EXPECT_NE(sReport.find("M: ** SIG 11 [B]M: ----- Stack trace -----\n"), std::string::npos)
                << sReport;
        }
        EXPECT_EQ(ORV::File::exists(sPending.c_str()), !bHandedOn);
        std::string sLog = m_user.log();
        EXPECT_NE(sLog.find("B: The last run crashed\n"), std::string::npos);
        EXPECT_NE(
            sLog.find(bHandedOn ? "U: Pending crash report sent\n" : "U: Pending crash report not sent\n"),
            std::string::npos)
            << sLog;
    }
}

} // namespace

namespace {

// A game mode that counts its ticks.
class CountingMode : public QOXMode {
public:
    using QOXMode::QOXMode;
    void update(float fDt) override { ++m_nTicks; }
    int m_nTicks = 0;
};

TEST_F(QOXAppTest, DialogLabelsWearTheGameStyleAndModesAreAlwaysVisible) {
    TestApp app;
    ASSERT_NO_FATAL_FAILURE(start(app));
    CountingMode* pHidden = new CountingMode(0);
    EXPECT_EQ(pHidden->getFlags(), GameMode::kVisible);
    app.startMode(pHidden);
    int nLast = app.getTicks(), nNext = nLast;
    app.runFrame(nLast, nNext, false);
    EXPECT_EQ(pHidden->m_nTicks, 0);
    pHidden->addFlags(GameMode::kActive);
    app.runFrame(nLast, nNext, false);
    EXPECT_EQ(pHidden->m_nTicks, 1);
    EXPECT_EQ(CountingMode().getFlags(), GameMode::kActive | GameMode::kVisible);

    QOXDialog* pDialog = new QOXDialog();
    app.startMode(pDialog);
    ORV::SmartPtr<Label> pStyled = pDialog->addLabel(app.getString("ECD_QueryExit0"), Table::kAlignMiddle);
    pDialog->getTable()->newRow();
    ORV::SmartPtr<Label> pPlain =
        pDialog->addLabelTo(pDialog->getTable(), app.getString("ECD_QueryExit1"), Table::kAlignMiddle);
    EXPECT_TRUE(pStyled->getFont()->hasShadow());
    EXPECT_EQ(pStyled->getFont()->getColor(), Color(0, 0, 0, 255));
    EXPECT_EQ(pStyled->getFont()->getShadowColor(), Color(255, 128, 0, 255));
    // The plain label keeps the theme's colours.
    ORV::SmartPtr<Font> pDefault = app.getTheme()->getFont("Theme::Default");
    EXPECT_EQ(pPlain->getFont()->getColor(), pDefault->getColor());
    EXPECT_EQ(pPlain->getFont()->getShadowColor(), pDefault->getShadowColor());
    EXPECT_NE(pStyled->getFont().get(), pPlain->getFont().get());
    pDialog->centerOnScreen(false);
    std::unique_ptr<qoxtest::DummyScreen> pScreen(new qoxtest::DummyScreen(640, 480));
    pScreen->render();
    EXPECT_TRUE(pScreen->save("qoxapp_dialog_labels"));
}

TEST_F(QOXAppTest, MessageExitEndsTheGameWhenClosed) {
    TestApp app;
    ASSERT_NO_FATAL_FAILURE(start(app));
    MessageExitMode* pMessage = new MessageExitMode(QOXApp::kCorruptFilesText);
    app.startMode(pMessage);
    std::unique_ptr<qoxtest::DummyScreen> pScreen(new qoxtest::DummyScreen(640, 480));
    int nLast = app.getTicks(), nNext = nLast;
    app.runFrame(nLast, nNext, false);
    pScreen->render();
    EXPECT_TRUE(pScreen->save("qoxapp_corrupt_files"));
    int nModes = app.getModeCount();
    EXPECT_GE(nModes, 2);
    // A click on its one button closes the message; the modes below stay, and the game ends all
    // the same.
    ORV::List<ORV::SmartPtr<Control>> lControls = pMessage->getControls();
    ASSERT_EQ(lControls.getLength(), 1);
    ORV::SmartPtr<Control> pOk = lControls.get(0);
    int nX = pOk->getX() + pOk->getWidth() / 2, nY = pOk->getY() + pOk->getHeight() / 2;
    EXPECT_EQ(pMessage->getControlAt(nX, nY).get(), pOk.get());
    app.platform()->post(ScriptedEvent::move(nX, nY));
    app.platform()->post(ScriptedEvent::down(1, nX, nY));
    app.platform()->post(ScriptedEvent::up(1, nX, nY));
    for (int i = 0; i < 4 && !app.isQuitRequested(); ++i) {
        app.runFrame(nLast, nNext, false);
    }
    EXPECT_TRUE(app.isQuitRequested());
    EXPECT_EQ(app.getExitCode(), 1);
    EXPECT_EQ(app.getModeCount(), nModes - 1);
}

} // namespace

namespace {

// What a start-up logo is: its picture, its hold, whether it fades in, its sound.
struct Logo {
    std::string sName;
    float fHold;
    bool bFadesIn;
    std::string sSound;
    bool operator==(const Logo& o) const {
        return sName == o.sName && fHold == o.fHold && bFadesIn == o.bFadesIn && sSound == o.sSound;
    }
};

// The mode's button with the id; null when it has none.
std::ostream& operator<<(std::ostream& os, const Logo& logo) {
    return os << logo.sName << " " << logo.fHold << (logo.bFadesIn ? " fades in " : " at once ")
              << logo.sSound;
}

TEST_F(QOXAppTest, StartUpLogosAboveTheMenuThenQuitRequestsAsk) {
    struct Case {
        bool bThirdPartyLogo; // a picture "3p_splash" comes with the data
        std::vector<Logo> logos;
    } cases[] = {
        {false, {{"zorb", 3.0f, true, "logo"}, {"pantalla", 3.0f, false, "st_intro"}}},
        {true,
         {{"3p_splash", 3.0f, true, ""},
          {"zorb", 3.0f, true, "logo"},
          {"pantalla", 3.0f, false, "st_intro"}}},
    };
    for (const Case& c : cases) {
        TestApp app;
        if (c.bThirdPartyLogo) {
            // Any picture will do: the maker's own logo under the other name, mounted before the
            // start as the data would bring it.
            qoxtest::mountFiles(
                app,
                {{"3p_splash.png",
                  qoxtest::readFileBytes(std::string(QOX_SOURCE_DIR) + "/qox/content/data/common/zorb.png")}},
                true);
        }
        ASSERT_NO_FATAL_FAILURE(start(app));
        // The menu at the bottom (with the name entry of a first start above it), the logos on top.
        SplashScreen* pSplash = dynamic_cast<SplashScreen*>(app.getTopMode());
        ASSERT_NE(pSplash, nullptr);
        EXPECT_NE(dynamic_cast<MenuMode*>(app.getMode(app.getModeCount() - 1)), nullptr);
        EXPECT_FALSE(app.isExitConfirmEnabled());
        // Each logo is looked at once it is fully shown, then clicked away.
        m_nLast = m_nNext = app.getTicks();
        std::vector<Logo> seen;
        for (int i = 0; i < 10 && app.getTopMode() == pSplash; ++i) {
            frames(app, 45);
            const SSLogoInfo* pLogo = pSplash->getCurrentLogo();
            ASSERT_NE(pLogo, nullptr);
            EXPECT_EQ(pSplash->getPhase(), SplashScreen::kHolding) << pLogo->sName.c_str();
            seen.push_back(
                {pLogo->sName.c_str(), pLogo->fHold, pLogo->fFadeInRate < 1000.0f, pLogo->sSound.c_str()});
            app.platform()->post(ScriptedEvent::down(1, 320, 240));
            app.platform()->post(ScriptedEvent::up(1, 320, 240));
            frames(app, 3);
        }
        EXPECT_EQ(seen, c.logos);
        EXPECT_TRUE(app.isExitConfirmEnabled());
        EXPECT_EQ(std::string(app.getCurrentMusic().c_str()), "st_intro");
    }
}

TEST_F(QOXAppTest, QuitQuestionAsksWithTheGamesTextsAndYesEndsTheGame) {
    TestApp app;
    ASSERT_NO_FATAL_FAILURE(start(app));
    m_nLast = m_nNext = app.getTicks();
    // The logos are clicked away; the menu greets a first start with the name entry.
    for (int i = 0; i < 4 && dynamic_cast<SplashScreen*>(app.getTopMode()) != nullptr; ++i) {
        frames(app, 30);
        app.platform()->post(ScriptedEvent::down(1, 320, 240));
        app.platform()->post(ScriptedEvent::up(1, 320, 240));
        frames(app, 3);
    }
    ASSERT_EQ(dynamic_cast<SplashScreen*>(app.getTopMode()), nullptr);
    GameMode* pBelow = app.getTopMode();

    std::set<std::string> expected, shown;
    for (int i = 0; i < QOXExitConfirmMode::kQueryCount; ++i) {
        expected.insert(app.getString(ORV::String::format("ECD_QueryExit%d", i).c_str()));
    }
    EXPECT_EQ(expected.size(), 5u) << "five different questions";
    // The window's close box asks; "no" closes the question and the next close asks again.
    // The question is the game's random source's next draw modulo five: a seed for each of the
    // five (found with the reference MT19937, std::mt19937) shows every question once.
    QOXExitConfirmMode* pQuestion = nullptr;
    for (int nAsked = 0; nAsked < QOXExitConfirmMode::kQueryCount; ++nAsked) {
        unsigned nSeed = 1;
        while (static_cast<int>(std::mt19937(nSeed)() % QOXExitConfirmMode::kQueryCount) != nAsked) {
            ++nSeed;
        }
        setGameSeed(nSeed);
        app.platform()->post(ScriptedEvent::of(ScriptedEvent::kQuit));
        frames(app, 2);
        pQuestion = dynamic_cast<QOXExitConfirmMode*>(app.getTopMode());
        ASSERT_NE(pQuestion, nullptr) << "close " << nAsked;
        std::vector<Label*> vLabels = qoxtest::spritesOf<Label>(*pQuestion);
        ASSERT_EQ(vLabels.size(), 1u);
        EXPECT_STREQ(vLabels[0]->getText().c_str(),
                     app.getString(ORV::String::format("ECD_QueryExit%d", nAsked).c_str()));
        shown.insert(vLabels[0]->getText().c_str());
        if (nAsked == 0) {
            // Escape is no answer.
            app.platform()->post(ScriptedEvent::keyDown(27));
            app.platform()->post(ScriptedEvent::keyUp(27));
            frames(app, 3);
            EXPECT_EQ(app.getTopMode(), pQuestion);
        }
        Button* pNo = buttonWithId(*pQuestion, ExitConfirmMode::kIdNo);
        ASSERT_NE(pNo, nullptr);
        clickOn(app, *pNo);
        ASSERT_EQ(app.getTopMode(), pBelow) << "close " << nAsked;
        EXPECT_FALSE(app.isQuitRequested());
    }
    EXPECT_EQ(shown, expected);

    app.platform()->post(ScriptedEvent::of(ScriptedEvent::kQuit));
    frames(app, 2);
    pQuestion = dynamic_cast<QOXExitConfirmMode*>(app.getTopMode());
    ASSERT_NE(pQuestion, nullptr);
    std::unique_ptr<qoxtest::DummyScreen> pScreen(new qoxtest::DummyScreen(640, 480));
    pScreen->render();
    EXPECT_TRUE(pScreen->save("qoxapp_quit_question"));
    Button* pYes = buttonWithId(*pQuestion, ExitConfirmMode::kIdYes);
    ASSERT_NE(pYes, nullptr);
    clickOn(app, *pYes);
    EXPECT_TRUE(app.isQuitRequested());
    EXPECT_EQ(app.getExitCode(), 0);
    // The question stays on the screen until the loop stops.
    EXPECT_EQ(app.getTopMode(), pQuestion);
}

} // namespace
