// Every screen and dialog a player can meet, on the game's real archives, drawn by the real
// renderer on SDL's dummy video driver and written into the test output folder as
// "screen_<nn>_<what>.bmp", so that one run shows the whole game to be looked at by eye.
// Screens are reached as a player reaches them where that is cheap (the name entry the menu
// forces, clicks on the menu's papers and buttons, keys in the dialogs); the rest are started
// over the stack as the game starts them. Each picture is also checked for being more than one
// flat colour, which is what a screen that failed to draw leaves.
#include "fenlow/app/selectprofile.h"
#include "fenlow/graphics/image.h"
#include "fenlow/platform/sysutil.h"
#include "fenlow/ui/creditsmode.h"
#include "fenlow/ui/dialogmode.h"
#include "fenlow/ui/editbox.h"
#include "fenlow/ui/miscdialogs.h"
#include "fenlow/ui/splashscreen.h"
#include "fenlow/ui/uitable.h"
#include "orv2/error.h"
#include "qox/app/messageexitmode.h"
#include "qox/app/qoxexitconfirmmode.h"
#include "qox/app/qoxplayer.h"
#include "qox/screens/fullpause.h"
#include "qox/screens/gameoptions.h"
#include "qox/screens/gamestatsmode.h"
#include "qox/screens/interlevel.h"
#include "qox/screens/loadingdialog.h"
#include "qox/screens/menumode.h"
#include "qox/screens/postscore.h"
#include "qox/screens/powerupinfo.h"
#include "qox/screens/slideshow.h"
#include "qox/screens/storymanager.h"
#include "qox/screens/tutdlg.h"
#include "qox/screens/weekgoals.h"
#include "qox/screens/welcomedlg.h"
#include "qox/sim/actionspot.h"
#include "qox/sim/character.h"
#include "qox/sim/playmode.h"
#include "support/game_screen.h"
#include "support/play_fixture.h"
#include "support/read_only_folder.h"
#include "support/scripted_player.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kEnter = 13, kEscape = 27, kSpace = 32;
// Frames of a panel's fade: 255 alpha at 128 a second, 16 ms frames, and a little more.
const int kFadeFrames = 130;

// The screen of the test support writes into the engine's output folder, beside this program's:
// the picture "<name>.bmp" moved into ours; its path.
std::string takeIntoOurFolder(const std::string& sName) {
    std::string sPath = std::string(QOX_TEST_OUT_DIR) + "/" + sName + ".bmp";
    const std::string sOurs = "/qox/test-output";
    const size_t nAt = sPath.rfind(sOurs);
    if (nAt != std::string::npos) {
        std::string sWritten = sPath;
        sWritten.replace(nAt, sOurs.size(), "/fenlow/test-output");
        if (sWritten != sPath && std::rename(sWritten.c_str(), sPath.c_str()) != 0) {
            sPath = sWritten;
        }
    }
    return sPath;
}

// Reads the 24-bit BMP a screen wrote and expects at least two colours in it.
void expectNotFlat(const std::string& sPath) {
    FILE* pFile = std::fopen(sPath.c_str(), "rb");
    ASSERT_NE(pFile, nullptr) << sPath;
    std::vector<unsigned char> aBytes;
    unsigned char aBuf[65536];
    size_t n = 0;
    while ((n = std::fread(aBuf, 1, sizeof(aBuf), pFile)) > 0) {
        aBytes.insert(aBytes.end(), aBuf, aBuf + n);
    }
    std::fclose(pFile);
    ASSERT_GT(aBytes.size(), 54u);
    const size_t nOffset = aBytes[10] | (aBytes[11] << 8) | (aBytes[12] << 16);
    ASSERT_LT(nOffset + 3, aBytes.size());
    bool bDiffers = false;
    for (size_t i = nOffset + 3; i + 2 < aBytes.size() && !bDiffers; i += 3) {
        bDiffers = aBytes[i] != aBytes[nOffset] || aBytes[i + 1] != aBytes[nOffset + 1] ||
                   aBytes[i + 2] != aBytes[nOffset + 2];
    }
    EXPECT_TRUE(bDiffers) << sPath << " is one flat colour";
}

class EveryScreenTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_screen.isStarted()) << m_screen.startError(); }

    QOXApp& app() { return m_screen.app(); }
    GameMode* top() { return app().getTopMode(); }
    template <class T>
    T* topAs() {
        return dynamic_cast<T*>(top());
    }
    // The stack's picture as "screen_<what>.bmp" in this program's output folder; a picture of
    // one flat colour fails.
    void shot(const std::string& sWhat) {
        SCOPED_TRACE(sWhat);
        ASSERT_TRUE(m_screen.savePicture("screen_" + sWhat));
        expectNotFlat(takeIntoOurFolder("screen_" + sWhat));
    }
    // Runs frames with the clock moved on (a frame of 16 ms each).
    void settle(int n = 40) {
        for (int i = 0; i < n; ++i) {
            m_screen.platform()->advance(16);
            m_screen.frames(1);
        }
    }
    void moveTo(int nX, int nY) {
        m_screen.platform()->post(qoxtest::ScriptedEvent::move(nX, nY));
        m_screen.frames(2);
    }
    void clickObject(IVisualObject* pObject) {
        int nX = 0, nY = 0;
        pObject->getPosition(nX, nY);
        m_screen.click(nX + pObject->getWidth() / 2, nY + pObject->getHeight() / 2);
        m_screen.frames(2);
    }
    void typeText(const char* pText) {
        for (const char* p = pText; *p != '\0'; ++p) {
            m_screen.key(*p >= 'A' && *p <= 'Z' ? *p | 0x20 : *p, *p);
            m_screen.frames(1);
        }
    }
    // A mode started over the stack and given a few frames.
    template <class T>
    T* push(T* pMode, int nFrames = 2) {
        app().startMode(pMode);
        m_screen.frames(nFrames);
        return pMode;
    }
    // The slides of one of the story's cutscenes.
    SlideList cutscene(int nIndex) {
        StoryManagerMode story(1, 0, &m_player);
        SlideList l;
        if (nIndex < 0) {
            story.getFiredCutscene(l);
        } else {
            story.getCutscenes(nIndex, l);
        }
        return l;
    }
    // A play screen of the workplace, ready and on top with nothing above it; the loading dialog
    // it shows while it builds the day is taken as sLoadingShot when that is given.
    PlayMode* startDay(const char* pScene, int nPlayMode, const char* pLoadingShot = nullptr) {
        PlayMode* pPlay = new PlayMode(pScene, nPlayMode, 1, &m_player, 5);
        app().startMode(pPlay);
        for (int i = 0; i < 400 && !pPlay->isReady(); ++i) {
            m_screen.frames(1);
            if (pLoadingShot != nullptr && topAs<LoadingDialog>() != nullptr) {
                shot(pLoadingShot);
                pLoadingShot = nullptr;
            }
        }
        EXPECT_TRUE(pPlay->isReady()) << pScene;
        for (int i = 0; i < 20 && top() != pPlay; ++i) {
            top()->endMode();
            m_screen.frames(1);
        }
        return pPlay;
    }

    // The day's statistics with these sales over the play screen, counted up and taken as sName.
    void statistics(PlayMode* pPlay, int nSales, const std::string& sName) {
        PlayState& state = *pPlay->getPlayState();
        state.m_nSales = nSales;
        pPlay->updateMoneyDisplay();
        GameStatsMode* pStats = push(new GameStatsMode(&state, &m_player), 3);
        settle(400);
        shot(sName);
        pStats->endMode();
        m_screen.frames(1);
    }
    // The play screen and everything over it closed.
    void endDay(PlayMode* pPlay) {
        pPlay->endModesAbove();
        pPlay->endMode();
        m_screen.frames(2);
    }

    // The four workplaces mid-day, the dialogs of a day over the bar, each day's statistics.
    void workplaces();

    // A message, wrapped at its full width, has its whole frame on the screen.
    void expectWholeFrameOnScreen(DlgMessage* pMessage) {
        EXPECT_GE(pMessage->getContentTable()->getObject(0, 0, 0)->getWidth(), DlgMessage::kMessageWidth);
        ORV::SmartPtr<Table> pFrame = pMessage->getTable()->getFrameTable();
        ASSERT_TRUE(ORV::notNULL(pFrame));
        int nX = 0, nY = 0, nW = 0, nH = 0;
        pFrame->getPosition(nX, nY);
        pFrame->getSize(nW, nH);
        EXPECT_GE(nX, 0);
        EXPECT_LE(nX + nW, app().getScreenWidth());
        EXPECT_GE(nY, 0);
        EXPECT_LE(nY + nH, app().getScreenHeight());
    }

    qoxtest::GameScreen m_screen;
    QOXPlayer m_player;
};

TEST_F(EveryScreenTest, StartUpLogos) {
    SplashScreen* pSplash = app().newSplashScreen();
    push(pSplash, 1);
    // Each logo is taken in the middle of its hold.
    int nLogo = 0;
    for (int i = 0; i < 3 && m_screen.isOnStack(pSplash); ++i) {
        settle(i == 0 ? 120 : 250);
        if (m_screen.isOnStack(pSplash)) {
            shot("01_logo" + std::to_string(++nLogo));
        }
    }
    EXPECT_GE(nLogo, 2);
}

TEST_F(EveryScreenTest, MenuProfilesOptionsAlbumAndQuestions) {
    // Off the recording mode: the menu at the bottom forces the name entry of a first start.
    m_screen.base()->endMode();
    m_screen.frames(2);
    ASSERT_NE(topAs<CreateProfileDialog>(), nullptr);
    shot("02_name_entry_empty");
    typeText("Rosalind");
    shot("03_name_entry_typed");
    m_screen.key(kEnter);
    m_screen.frames(2);
    if (WelcomeDialog* pWelcome = topAs<WelcomeDialog>()) {
        shot("04_welcome_from_menu");
        m_screen.key(kEnter);
        m_screen.frames(2);
        (void)pWelcome;
    }
    MenuMode* pMenu = topAs<MenuMode>();
    ASSERT_NE(pMenu, nullptr);
    settle();
    shot("05_menu_board");

    // The papers of the board: each game type hovered shows its description.
    Table* pTypes = static_cast<Table*>(pMenu->getSlides(MenuMode::kMenuMain).get(4)->m_pObject.get());
    const char* apType[] = {"story", "on_the_clock", "free_play"};
    for (int i = 0; i < 3; ++i) {
        IVisualObject* pType = pTypes->getObject(0, i, 0).get();
        int nX = 0, nY = 0;
        pType->getPosition(nX, nY);
        moveTo(nX + pType->getWidth() / 2, nY + 10);
        shot(std::string("06_menu_hover_") + apType[i]);
    }
    // The greeting hovered shows the "not me" note.
    {
        int nX = 0, nY = 0;
        pMenu->getPlayerButton()->getPosition(nX, nY);
        moveTo(nX + 20, nY + 10);
        shot("07_menu_hover_player");
        moveTo(5, 5);
    }
    // On the clock: the workplaces, then the day lengths.
    clickObject(pTypes->getObject(0, 1, 0).get());
    settle();
    shot("08_menu_workplaces");
    clickObject(pMenu->getSlides(MenuMode::kMenuWorkplace).get(2)->m_pObject.get());
    settle();
    shot("09_menu_day_lengths");
    {
        Table* pTitle = static_cast<Table*>(pMenu->getSlides(MenuMode::kMenuLength).get(0)->m_pObject.get());
        clickObject(pTitle->getObject(0, 1, 0).get());
        settle();
        pTitle = static_cast<Table*>(pMenu->getSlides(MenuMode::kMenuWorkplace).get(0)->m_pObject.get());
        clickObject(pTitle->getObject(0, 1, 0).get());
        settle();
        EXPECT_EQ(pMenu->getCurrentMenu(), MenuMode::kMenuMain);
    }

    // The story with one in progress asks whether to go on.
    pMenu->getPlayer()->m_bStoryInProgress = true;
    pMenu->getPlayer()->m_nStoryMinutes = 5;
    pMenu->getPlayer()->m_nStoryWorkplace = 1;
    pMenu->getPlayer()->m_nStoryMoney = 840;
    pMenu->getPlayer()->m_nStoryDays = 3;
    clickObject(pTypes->getObject(0, 0, 0).get());
    StartAgainDlg* pAgain = topAs<StartAgainDlg>();
    ASSERT_NE(pAgain, nullptr);
    shot("10_menu_continue_story_question");
    m_screen.key(kEscape);
    m_screen.frames(2);
    settle();

    // The player's paper: the profiles, a new name, the delete question.
    clickObject(pMenu->getPlayerButton().get());
    SelectProfileDialog* pSelect = topAs<SelectProfileDialog>();
    ASSERT_NE(pSelect, nullptr);
    shot("11_profiles_select");
    clickObject(pSelect->getCreateButton().get());
    ASSERT_NE(topAs<CreateProfileDialog>(), nullptr);
    typeText("Bartholomew");
    shot("12_profiles_create");
    m_screen.key(kEnter);
    m_screen.frames(2);
    ASSERT_EQ(top(), pSelect);
    shot("13_profiles_two");
    pSelect->callback(SelectProfileDialog::kIdDelete, 0);
    m_screen.frames(2);
    ASSERT_NE(topAs<DeleteProfileDialog>(), nullptr);
    shot("14_profiles_delete_question");
    m_screen.key(kEscape);
    m_screen.frames(2);
    if (top() != pSelect) {
        top()->endMode();
        m_screen.frames(2);
    }
    pSelect->callback(SelectProfileDialog::kIdCancel, 0);
    m_screen.frames(2);
    ASSERT_EQ(top(), pMenu);
    settle();

    // The bottom bar: options with the difficulty, the credits over them, the album, the exit.
    Table* pBar = static_cast<Table*>(pMenu->getSlides(MenuMode::kMenuMain).getLast()->m_pObject.get());
    clickObject(pBar->getObject(1, 0, 0).get());
    QOXGameOptions* pOptions = topAs<QOXGameOptions>();
    ASSERT_NE(pOptions, nullptr);
    shot("15_options");
    Table* pButtons = pOptions->getButtonsTable().get();
    clickObject(pButtons->getObject(0, pButtons->getCellCount(0) - 1, 0).get());
    ASSERT_NE(topAs<CreditsMode>(), nullptr);
    settle(60);
    shot("16_credits_start");
    settle(600);
    shot("17_credits_later");
    m_screen.key(kEscape);
    m_screen.frames(2);
    ASSERT_EQ(top(), pOptions);
    pOptions->endMode();
    m_screen.frames(2);
    settle();

    // The album as far as the story was seen: every cutscene.
    app().setSetting("LastCutscene", "4");
    SlideshowMode* pAlbum = push(new SlideshowMode(StoryManagerMode(1, 0, &m_player).getAlbum(), true), 3);
    settle(10);
    shot("18_album_page1");
    m_screen.key(kSpace);
    settle(10);
    shot("19_album_page2");
    for (int i = 0; i < 30 && m_screen.isOnStack(pAlbum); ++i) {
        m_screen.key(kSpace);
        settle(4);
        if (i == 6) {
            shot("20_album_page8");
        }
    }
    if (m_screen.isOnStack(pAlbum)) {
        pAlbum->endMode();
        m_screen.frames(2);
    }
    settle();

    // The high-score page: the game waits behind its pause, then offers to go on.
    pMenu->doCommand(MenuMode::kCmdHighScores);
    FullPauseDialog* pPause = topAs<FullPauseDialog>();
    ASSERT_NE(pPause, nullptr);
    m_screen.frames(2);
    shot("20_web_pause_waiting");
    settle(6 * 60);
    EXPECT_TRUE(pPause->getButton()->isVisible());
    shot("20_web_pause_come_back");
    m_screen.key(kEscape);
    m_screen.frames(2);
    ASSERT_EQ(top(), pMenu);
    settle();

    // The quit question over the menu.
    push(new QOXExitConfirmMode(), 2);
    shot("21_quit_question");
}

// The menu while the data folder refuses the saves: the note over the heroine, on the board and
// on the workplaces (it stays while the menus slide).
TEST_F(EveryScreenTest, MenuWhileSavesAreRefused) {
    m_screen.base()->endMode();
    m_screen.frames(2);
    ASSERT_NE(topAs<CreateProfileDialog>(), nullptr);
    typeText("Rosalind");
    m_screen.key(kEnter);
    m_screen.frames(2);
    if (topAs<WelcomeDialog>() != nullptr) {
        m_screen.key(kEnter);
        m_screen.frames(2);
    }
    MenuMode* pMenu = topAs<MenuMode>();
    ASSERT_NE(pMenu, nullptr);
    qoxtest::ReadOnlyFolder readOnly(getParentFolder(GameApp::getConfigFile().c_str()).c_str(),
                                     qoxtest::ReadOnlyFolder::kModes);
    ASSERT_TRUE(readOnly.lock()) << readOnly.reason();
    // The player's paper opened and closed: the menu saves as it is back.
    settle();
    clickObject(pMenu->getPlayerButton().get());
    SelectProfileDialog* pSelect = topAs<SelectProfileDialog>();
    ASSERT_NE(pSelect, nullptr);
    pSelect->callback(SelectProfileDialog::kIdCancel, 0);
    m_screen.frames(2);
    ASSERT_EQ(top(), pMenu);
    settle();
    ASSERT_TRUE(pMenu->getSaveNote()->isVisible());
    moveTo(5, 5);
    shot("05_menu_saves_refused");
    Table* pTypes = static_cast<Table*>(pMenu->getSlides(MenuMode::kMenuMain).get(4)->m_pObject.get());
    clickObject(pTypes->getObject(0, 1, 0).get());
    settle();
    shot("08_menu_workplaces_saves_refused");
}

TEST_F(EveryScreenTest, WelcomeAndPostScore) {
    WelcomeDialog* pWelcome = push(new WelcomeDialog(), 3);
    shot("22_welcome");
    EXPECT_EQ(top(), pWelcome);
    pWelcome->endMode();
    m_screen.frames(2);
    EXPECT_FALSE(m_screen.isOnStack(pWelcome));
    m_player.setName("Rosalind");
    push(new PostScoreMode(48210, "A1B2C3", &m_player), 3);
    shot("23_post_score");
    top()->endMode();
    m_screen.frames(1);
    // The display mode that could not be changed, then a start with files of the installation
    // missing: the message whose OK ends the game.
    DlgMessage* pRefused = push(new DlgMessage(nullptr, app().getString("GOD_CantToggle"), -1), 3);
    shot("23_display_mode_refused");
    expectWholeFrameOnScreen(pRefused);
    pRefused->endMode();
    m_screen.frames(1);
    expectWholeFrameOnScreen(push(new MessageExitMode(QOXApp::kCorruptFilesText), 3));
    shot("23_damaged_installation");
}

TEST_F(EveryScreenTest, CutscenesAndBoards) {
    const char* apName[] = {"intro", "to_disco", "to_restaurant", "to_beach", "ending"};
    for (int n = 0; n < 5; ++n) {
        SlideList lSlides = cutscene(n);
        ASSERT_GT(lSlides.getLength(), 0) << apName[n];
        SlideshowMode* pShow = push(new SlideshowMode(lSlides, false), 1);
        // Every page complete: the panels before a page's last are skipped through their fades,
        // the last fades in by itself.
        int nPage = 0;
        for (int i = 0; i < lSlides.getLength() && m_screen.isOnStack(pShow); ++i) {
            const bool bLastOfPage = i + 1 == lSlides.getLength() || lSlides.get(i + 1)->m_bNewPage;
            if (bLastOfPage) {
                m_screen.frames(kFadeFrames);
                shot("24_cutscene_" + std::string(apName[n]) + "_page" + std::to_string(++nPage));
            }
            pShow->skip();
            m_screen.frames(1);
        }
        if (m_screen.isOnStack(pShow)) {
            pShow->endMode();
            m_screen.frames(1);
        }
    }
    SlideshowMode* pFired = push(new SlideshowMode(cutscene(-1), false), 1);
    m_screen.frames(kFadeFrames);
    shot("25_cutscene_fired");
    pFired->endMode();
    m_screen.frames(1);

    const char* apBoard[] = {"bar", "disco", "restaurant", "beach"};
    for (int n = 0; n < 4; ++n) {
        InterLevelMode* pBoard = push(new InterLevelMode(2 + n, 400 + 350 * n, 2500 + 500 * n, n), 3);
        shot(std::string("26_board_") + apBoard[n]);
        pBoard->endMode();
        m_screen.frames(1);
    }
}

TEST_F(EveryScreenTest, WorkplacesMidDayWithTheirDialogs) {
    try {
        workplaces();
    } catch (const ORV::Exception& e) {
        FAIL() << e.getClassName() << ": " << e.getMessage() << " [" << e.getFile() << ":" << e.getLine()
               << "]";
    }
}

void EveryScreenTest::workplaces() {
    const char* apScene[] = {"bar", "disco", "restaurant", "playa"};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(apScene[n]);
        PlayMode* pPlay = startDay(apScene[n], 1, n == 0 ? "27_day_loading" : nullptr);
        ASSERT_TRUE(pPlay->isReady());
        // Twenty seconds of the day: customers come in and wait.
        for (int i = 0; i < 20 * 60 && top() == pPlay; ++i) {
            m_screen.frames(1);
        }
        while (top() != pPlay) {
            top()->endMode();
            m_screen.frames(1);
        }
        PlayState& state = *pPlay->getPlayState();
        // Money left on the counter and a power-up offered on the first free spots.
        int nMoneySpot = -1;
        CharacterSpot* pPowerupSpot = nullptr;
        for (int i = 0; i < state.m_lCharSpots.getLength(); ++i) {
            ORV::SmartPtr<CharacterSpot> pSpot = state.m_lCharSpots.get(i);
            int nX = 0, nY = 0, nZ = 0;
            pSpot->getPlacement(nX, nY, nZ);
            if (nMoneySpot < 0 && !state.m_lCharacters.get(i)) {
                nMoneySpot = i;
                pSpot->addPickable(new PaymentObject(pPlay, nX + 20, nY + 12, nZ - 1, 12));
            } else if (!state.m_lCharacters.get(i)) {
                pPlay->trySpawnPowerup(pSpot, n);
                pPowerupSpot = pSpot.get();
                break;
            }
        }
        pPlay->addMoney(-1, 0, 35 + 20 * n);
        m_screen.frames(30);
        shot("27_day_" + std::string(apScene[n]));
        if (n == 1 && pPowerupSpot != nullptr) {
            // The power-up clicked: she walks over and takes it, its explanation comes the first
            // time, then its message and its icon in the HUD's right-hand bubble.
            const Rect& r = pPowerupSpot->getRect();
            int nX = 0, nY = 0;
            ASSERT_TRUE(qoxtest::pointFor(
                *pPlay, pPowerupSpot,
                Rect(r.left + 4, pPlay->getCharPosY() + 1, r.right - 4, pPlay->getCharPosY() + 40), nX, nY));
            m_screen.click(nX, nY);
            for (int i = 0; i < 10 * 60 && state.m_nActivePowerup < 0; ++i) {
                settle(1);
            }
            ASSERT_GE(state.m_nActivePowerup, 0);
            while (top() != pPlay) {
                top()->endMode();
                m_screen.frames(1);
            }
            settle(10);
            shot("27_day_disco_powerup_taken");
        }
        if (n == 0) {
            // The day's dialogs over the bar: the power-up info, the week card, the options the
            // play screen opens as its pause menu, the quit question.
            PowerupInfoMode* pInfo = push(new PowerupInfoMode(1), 3);
            shot("28_powerup_info");
            pInfo->endMode();
            m_screen.frames(1);
            state.m_nDayCount = 2;
            state.m_nSalesGoal = 450;
            state.m_fDayLength = 300.0f;
            WeekGoalDialog* pCard = push(new WeekGoalDialog(&state), 3);
            shot("29_week_card");
            pCard->endMode();
            m_screen.frames(1);
            QOXGameOptions* pOptions = push(new QOXGameOptions(pPlay, 2, 1), 3);
            shot("30_play_options");
            pOptions->endMode();
            m_screen.frames(1);
            ExitConfirmMode* pQuit = push(new QOXExitConfirmMode(), 3);
            shot("31_play_quit_question");
            pQuit->endMode();
            m_screen.frames(1);
        }
        // The day's statistics.
        statistics(pPlay, 310 + 40 * n, "32_day_statistics_" + std::string(apScene[n]));
        endDay(pPlay);
    }
}

TEST_F(EveryScreenTest, StoryFreePlayAndClosingTime) {
    // A story day mid-day: the sales counter counts towards the week's goal.
    PlayMode* pStory = startDay("playa", 0);
    ASSERT_TRUE(pStory->isReady());
    settle(300);
    pStory->addMoney(-1, 0, 1200);
    settle(30);
    shot("40_day_story");
    // Its statistics add the goal, the day's earnings and the money saved at the workplace; a
    // missed goal blinks the sales before the statistics close themselves.
    PlayState& story = *pStory->getPlayState();
    story.m_nSalesGoal = 2000;
    story.m_nWorkplaceMoney = 5400;
    statistics(pStory, 2450, "41_day_statistics_story");
    story.m_nSales = 900;
    pStory->updateMoneyDisplay();
    GameStatsMode* pMissed = push(new GameStatsMode(&story, &m_player), 3);
    for (int i = 0; i < 600 && m_screen.isOnStack(pMissed) && !pMissed->isBlinking(); ++i) {
        settle(1);
    }
    ASSERT_TRUE(m_screen.isOnStack(pMissed) && pMissed->isBlinking());
    settle(6);
    shot("42_day_statistics_story_missed");
    if (m_screen.isOnStack(pMissed)) {
        pMissed->endMode();
        m_screen.frames(1);
    }
    endDay(pStory);

    // Free play: the clock's bubble says so; its statistics count the time played.
    PlayMode* pFree = startDay("restaurant", 2);
    ASSERT_TRUE(pFree->isReady());
    settle(300);
    shot("36_day_free_play");
    statistics(pFree, 275, "37_day_statistics_free_play");
    endDay(pFree);

    // A timed day at its end: closing time, then the mugs to clean up once the customers are gone.
    PlayMode* pTimed = startDay("disco", 1);
    ASSERT_TRUE(pTimed->isReady());
    settle(600);
    PlayState& timed = *pTimed->getPlayState();
    timed.m_fElapsed = timed.m_fDayLength - 0.2f;
    for (int i = 0; i < 120 && !timed.m_bClosing; ++i) {
        settle(1);
    }
    ASSERT_TRUE(timed.m_bClosing);
    settle(20);
    shot("38_day_closing_time");
    for (int i = 0; i < 60 * 60 && !timed.m_bCleanupShown && top() == pTimed; ++i) {
        settle(1);
    }
    if (timed.m_bCleanupShown) {
        settle(20);
        shot("39_day_clean_up");
    }
}

TEST_F(EveryScreenTest, TutorialDialogAndHint) {
    PlayMode* pPlay = new PlayMode("disco", 3, 0, &m_player, 5);
    app().startMode(pPlay);
    TutorialDialog* pDialog = nullptr;
    for (int i = 0; i < 60 * 60 && pDialog == nullptr; ++i) {
        m_screen.frames(1);
        pDialog = topAs<TutorialDialog>();
    }
    ASSERT_NE(pDialog, nullptr);
    shot("33_tutorial_first_step");
    m_screen.key(kEnter);
    m_screen.frames(60);
    shot("34_tutorial_first_hint");
    // The next step's dialog comes when the first goal is reached; the powered-up texts show
    // their icons in a dialog of its own.
    TutorialDialog* pIcons = push(new TutorialDialog(pPlay, app().getString("TutBonusDesc"), 0, true), 3);
    shot("35_tutorial_powerups");
    pIcons->endMode();
    m_screen.frames(1);
    // Every other step's text in its dialog, as the steps open them.
    for (const char* pStep : {"PutGlass", "FillGlass", "WaitCust", "ServeBeer", "WaitBeer", "CleanMug",
                              "TakeCup", "WaitCoffee", "Collect", "CashDesc", "EndText"}) {
        const std::string sKey = std::string("Tut") + pStep;
        TutorialDialog* pStepDialog =
            push(new TutorialDialog(pPlay, app().getString(sKey.c_str()), 0, false), 3);
        shot("35_tutorial_step_" + std::string(pStep));
        pStepDialog->endMode();
        m_screen.frames(1);
    }
}

// A day in full swing, served by the scripted player through clicks: customers holding and
// drinking their drinks, thinking of the next, the bonus stars over a quick service, a drunk one
// waiting for coffee, the clicks queued. A picture every half minute of a timed day at the
// restaurant (two coffee machines, both kinds of drinks).
TEST(EveryScreenServedTest, ADayInFullSwing) {
    qoxtest::ScriptedPlayer player("Ada");
    ASSERT_TRUE(player.isStarted()) << player.startError();
    int nShots = 0;
    player.setDayWatcher([&](PlayMode&, int nDayFrame) {
        if (nDayFrame > 0 && nDayFrame % (30 * 60) == 0 && nDayFrame <= 150 * 60) {
            const std::string sName = "screen_43_day_served_" + std::to_string(nDayFrame / 60) + "s";
            SCOPED_TRACE(sName);
            ASSERT_TRUE(player.savePicture(sName));
            expectNotFlat(takeIntoOurFolder(sName));
            ++nShots;
        }
    });
    qoxtest::GameChoice choice;
    choice.nKind = qoxtest::GameChoice::kTimed;
    choice.nScene = 2;
    choice.nMinutes = 3;
    EXPECT_TRUE(player.playGame(choice, 60 * 60 * 5));
    EXPECT_EQ(player.faults(), std::vector<std::string>());
    EXPECT_EQ(nShots, 5);
}

// The pictures of a day depend on nothing but the seed: the same seed in two games of one
// process draws the same customers, mugs and sparkles.
TEST(EveryScreenReplayTest, ADayFromTheSameSeedLooksTheSameTwice) {
    std::string asPictures[2];
    for (int nRun = 0; nRun < 2; ++nRun) {
        qoxtest::GameScreen screen(11);
        ASSERT_TRUE(screen.isStarted()) << screen.startError();
        QOXPlayer player;
        PlayMode* pPlay = new PlayMode("bar", 1, 1, &player, 5);
        screen.app().startMode(pPlay);
        for (int i = 0; i < 400 && !pPlay->isReady(); ++i) {
            screen.frames(1);
        }
        ASSERT_TRUE(pPlay->isReady());
        // Ten seconds of the day: customers come in with their looks and their mugs.
        screen.frames(10 * 60);
        const std::string sName = "replay_day_bar_" + std::to_string(nRun);
        ASSERT_TRUE(screen.savePicture(sName));
        asPictures[nRun] = qoxtest::readFileBytes(takeIntoOurFolder(sName));
    }
    EXPECT_FALSE(asPictures[0].empty());
    EXPECT_TRUE(asPictures[0] == asPictures[1]) << "the two days' pictures differ";
}

} // namespace
