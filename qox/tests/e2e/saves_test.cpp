// What the player did survives every way the game ends. The game runs on the real content and
// is played as a person plays it (clicks, keys and the word the play screen knows); it is ended
// on the screens after a story day (the statistics, the board, the next workplace's cutscene,
// the firing) and during a day, by the quit question after the window's close box or the
// menu's exit button, by SIGINT and by SIGTERM, each time as the program ends a run
// (GameApp::finishRun, then the application deleted), and started again on the same user's
// folders: the record holds the story as the day left it, and nothing of a day in progress.
// While the disk refuses the saves the player is told: on the menu, and in a message box when
// the progress is lost as the game ends.
#include "fenlow/app/profilemanager.h"
#include "fenlow/app/selectprofile.h"
#include "fenlow/graphics/font.h"
#include "fenlow/ui/editbox.h"
#include "fenlow/ui/gameoptions.h"
#include "fenlow/ui/miscdialogs.h"
#include "fenlow/ui/splashscreen.h"
#include "fenlow/ui/theme.h"
#include "qox/app/entry.h"
#include "qox/app/qoxexitconfirmmode.h"
#include "qox/app/qoxplayer.h"
#include "qox/screens/gameoptions.h"
#include "qox/screens/gamestatsmode.h"
#include "qox/screens/interlevel.h"
#include "qox/screens/menumode.h"
#include "qox/screens/playernote.h"
#include "qox/screens/powerupinfo.h"
#include "qox/screens/savenote.h"
#include "qox/screens/slideshow.h"
#include "qox/screens/weekgoals.h"
#include "qox/screens/welcomedlg.h"
#include "qox/sim/mug.h"
#include "qox/sim/playmode.h"
#include "support/full_disk.h"
#include "support/game_session.h"
#include "support/read_only_folder.h"
#include "support/ui_screen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using qoxtest::GameSession;
using qoxtest::ScriptedEvent;

namespace {

const int kKeyEscape = 27, kKeyReturn = 13;

// The message boxes the game showed (caption, text), in order.
std::vector<std::pair<std::string, std::string>> s_boxes;

bool recordBox(const char* pCaption, const char* pText) {
    s_boxes.emplace_back(pCaption, pText);
    return true;
}

// How the program is ended.
enum class Way { kCloseWindow, kQuitButton, kInterrupt, kTerminate };

class SavesTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_boxes.clear();
        GameApp::setMessageBoxPresenter(recordBox);
    }
    void TearDown() override {
        m_pSession.reset();
        GameApp::setMessageBoxPresenter(nullptr);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }

    // The game starts on the user's folders; its logos are clicked away.
    void start() {
        m_pSession.reset(new GameSession(QOX_GAME_DIR, m_user, true));
        ASSERT_TRUE(session().ok());
        installTerminationHandlers();
        for (int i = 0; i < 6 && topAs<SplashScreen>() != nullptr; ++i) {
            session().frames(30);
            session().click(320, 240);
        }
        ASSERT_EQ(topAs<SplashScreen>(), nullptr);
        ASSERT_TRUE(app().isExitConfirmEnabled());
    }
    // The program ends the way given.
    void end(Way way) {
        if (way == Way::kCloseWindow || way == Way::kQuitButton) {
            if (way == Way::kCloseWindow) {
                session().platform().post(ScriptedEvent::of(ScriptedEvent::kQuit));
                session().frames(2);
            } else {
                ASSERT_EQ(app().getTopMode(), &menu());
                settle();
                Table* pBar =
                    static_cast<Table*>(menu().getSlides(MenuMode::kMenuMain).getLast()->m_pObject.get());
                session().clickOn(*pBar->getObject(1, 2, 0)); // exit
            }
            QOXExitConfirmMode* pQuestion = topAs<QOXExitConfirmMode>();
            ASSERT_NE(pQuestion, nullptr);
            session().clickOn(*qoxtest::buttonWithId(*pQuestion, ExitConfirmMode::kIdYes));
        } else {
            std::raise(way == Way::kInterrupt ? SIGINT : SIGTERM);
            session().frames(1);
        }
        ASSERT_TRUE(app().isQuitRequested());
        EXPECT_EQ(app().finishRun(), 0);
        m_pSession.reset();
    }
    // The program ends the way given and starts again; the menu greets the player.
    void endAndRestart(Way way) {
        ASSERT_NO_FATAL_FAILURE(end(way));
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_EQ(app().getTopMode(), &menu());
    }
    std::string settingsFolder() { return m_user.folders().path("data/Zorbel/Tumblewharf"); }
    std::string settingsFile() { return settingsFolder() + "/qoxconfig.dat"; }

    GameSession& session() { return *m_pSession; }
    QOXApp& app() { return session().app(); }
    MenuMode& menu() { return *static_cast<MenuMode*>(app().getMode(app().getModeCount() - 1)); }
    QOXPlayer& record() { return *menu().getPlayer(); }
    template <class T>
    T* topAs() {
        return dynamic_cast<T*>(app().getTopMode());
    }
    PlayMode* day() {
        for (int i = 0; i < app().getModeCount(); ++i) {
            if (PlayMode* p = dynamic_cast<PlayMode*>(app().getMode(i))) {
                return p;
            }
        }
        return nullptr;
    }
    // Frames until the focus guards and slides are over.
    void settle() { session().frames(40); }
    // The options opened from the menu and closed with their OK: the menu saves as it is back.
    void visitOptions() {
        settle();
        Table* pBar = static_cast<Table*>(menu().getSlides(MenuMode::kMenuMain).getLast()->m_pObject.get());
        session().clickOn(*pBar->getObject(1, 0, 0));
        QOXGameOptions* pOptions = topAs<QOXGameOptions>();
        ASSERT_NE(pOptions, nullptr);
        session().frames(2);
        session().clickOn(*qoxtest::buttonWithId(*pOptions, GameOptionsDialog::kIdContinue));
        ASSERT_EQ(app().getTopMode(), &menu());
        session().frames(2);
    }
    bool waitFor(const std::function<bool()>& fnDone) { return session().runUntil(fnDone, 4000); }

    // The first start's name entry and welcome.
    void createPlayer(const char* pName) {
        ASSERT_TRUE(waitFor([&] { return topAs<CreateProfileDialog>() != nullptr; }));
        session().type(pName);
        session().key(kKeyReturn);
        ASSERT_NE(topAs<WelcomeDialog>(), nullptr);
        settle();
        session().key(kKeyReturn);
        ASSERT_EQ(app().getTopMode(), &menu());
    }
    // "career" on the menu: a new story of 3-minute days (after its intro), or the story in
    // progress continued.
    void career(bool bContinue) {
        settle();
        Table* pTypes = static_cast<Table*>(menu().getSlides(MenuMode::kMenuMain).get(4)->m_pObject.get());
        session().clickOn(*pTypes->getObject(0, 0, 0));
        if (bContinue) {
            ASSERT_NE(topAs<StartAgainDlg>(), nullptr);
            session().clickOn(*qoxtest::buttonWithId(*topAs<StartAgainDlg>(), StartAgainDlg::kIdContinue));
            return;
        }
        settle();
        session().clickOn(*menu().getSlides(MenuMode::kMenuLength).get(2)->m_pObject); // 5 minutes
        ASSERT_TRUE(waitFor([&] { return topAs<SlideshowMode>() != nullptr; }));
        session().frames(2);
        session().key(kKeyEscape);
    }
    // The day's week card closed: the day runs.
    PlayMode& startDay() {
        EXPECT_TRUE(waitFor([&] { return topAs<WeekGoalDialog>() != nullptr; }));
        session().key(kKeyReturn);
        EXPECT_NE(topAs<PlayMode>(), nullptr);
        return *day();
    }
    // The day ends: reaching its goal (the word the play screen knows), or below its goal when
    // its clock runs out with these sales. The statistics come up.
    void endDay(PlayMode& playing, int nSalesBelowGoal = -1) {
        if (nSalesBelowGoal < 0) {
            session().type("pass");
        } else {
            playing.getPlayState()->m_nSales = nSalesBelowGoal;
            playing.getPlayState()->m_fElapsed = playing.getPlayState()->m_fDayLength;
        }
        ASSERT_TRUE(waitFor([&] { return topAs<GameStatsMode>() != nullptr; }));
    }
    // The statistics count up and are closed with "ok"; what they counted as the day's
    // earnings.
    int closeStatistics() {
        GameStatsMode* pStats = topAs<GameStatsMode>();
        EXPECT_TRUE(waitFor([&] { return pStats->getOkButton()->isEnabled(); }));
        int nEarnings = pStats->getEarnDigits()->getValue();
        session().clickOn(*pStats->getOkButton());
        return nEarnings;
    }
    void expectRecord(int nWorkplace, int nMoney, int nDays, const char* pWhere) {
        EXPECT_TRUE(record().m_bStoryInProgress) << pWhere;
        EXPECT_EQ(record().m_nStoryWorkplace, nWorkplace) << pWhere;
        EXPECT_EQ(record().m_nStoryMoney, nMoney) << pWhere;
        EXPECT_EQ(record().m_nStoryDays, nDays) << pWhere;
    }

    qoxtest::TempUser m_user;
    std::unique_ptr<GameSession> m_pSession;
};

// The story's goals on the default difficulty (1) with 5-minute days: 3500 a day, 75000 to
// move on.
TEST_F(SavesTest, AFinishedStoryDaySurvivesEveryEndAndADayInProgressLeavesNothing) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(createPlayer("Fay"));

    // Ended on the statistics by the window's close box: the day's sales and the bonus of its
    // clean glasses are kept, the day counted.
    career(false);
    PlayMode* pDay = &startDay();
    ASSERT_NO_FATAL_FAILURE(endDay(*pDay));
    int nClean = 0;
    for (auto* p = pDay->getPlayState()->m_lMugs.getHeadNode(); p != nullptr; p = p->next) {
        nClean += p->value->isClean() && p->value->isEmpty();
    }
    int nMoney = 3500 + 20 * nClean;
    ASSERT_NO_FATAL_FAILURE(endAndRestart(Way::kCloseWindow));
    expectRecord(0, nMoney, 1, "ended on the statistics");

    // Ended on the board by SIGTERM: what the statistics counted is kept.
    career(true);
    ASSERT_NO_FATAL_FAILURE(endDay(startDay()));
    nMoney += closeStatistics();
    ASSERT_TRUE(waitFor([&] { return topAs<InterLevelMode>() != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(endAndRestart(Way::kTerminate));
    expectRecord(0, nMoney, 2, "ended on the board");

    // Ended on the next workplace's cutscene by SIGINT: the move is kept, and the album reaches
    // the cutscene.
    career(true);
    pDay = &startDay();
    record().m_nStoryMoney = 72000;
    ASSERT_NO_FATAL_FAILURE(endDay(*pDay));
    closeStatistics();
    ASSERT_TRUE(waitFor([&] { return topAs<SlideshowMode>() != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(endAndRestart(Way::kInterrupt));
    expectRecord(1, 0, 3, "ended on the cutscene to the disco");
    EXPECT_STREQ(app().getSetting("LastCutscene"), "1");

    // Ended on the firing by the close box: the story stays at the disco, the day not counted.
    career(true);
    ASSERT_NO_FATAL_FAILURE(endDay(startDay(), 100));
    ASSERT_TRUE(waitFor([&] { return topAs<SlideshowMode>() != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(endAndRestart(Way::kCloseWindow));
    expectRecord(1, 0, 3, "ended on the firing");

    // Ended during a day, by SIGTERM, then by the menu's exit: nothing of the day counts, but
    // the explanation of the power-up picked up that day was seen.
    EXPECT_TRUE(record().getFlags().isEmpty());
    career(true);
    pDay = &startDay();
    pDay->getPlayState()->m_nSales = 9000;
    pDay->activatePowerup(1); // what picking up a happy hour does
    ASSERT_TRUE(waitFor([&] { return topAs<PowerupInfoMode>() != nullptr; }));
    session().frames(40);
    session().key(kKeyReturn);
    ASSERT_EQ(topAs<PlayMode>(), pDay);
    session().frames(30);
    ASSERT_NO_FATAL_FAILURE(endAndRestart(Way::kTerminate));
    expectRecord(1, 0, 3, "ended during a day");
    EXPECT_TRUE(record().testAndSetFlag(1)) << "the explanation is not shown again";
    ASSERT_NO_FATAL_FAILURE(endAndRestart(Way::kQuitButton));
    expectRecord(1, 0, 3, "ended on the menu");
}

// A full disk (a real one where a filesystem can be mounted, else a failing disk writer): the
// game starts, plays and starts a story day while every save is refused (logged, the old file
// untouched); with room again the next save writes what the game held.
class FullDiskTest : public SavesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FullDiskTest, TheGameGoesOnAndTheNextSaveWrites) {
    std::unique_ptr<qoxtest::FullDisk> pDisk;
    if (GetParam()) {
        pDisk.reset(new qoxtest::TmpfsDisk(m_user.folders().path("data")));
        if (!pDisk->ready()) {
            GTEST_SKIP() << pDisk->reason() << "; the failing disk writer stands in";
        }
    } else {
        pDisk.reset(new qoxtest::FailingDiskWriter());
    }
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(createPlayer("Fay"));
    ASSERT_NO_FATAL_FAILURE(end(Way::kCloseWindow));
    const std::string sBefore = qoxtest::readFileBytes(settingsFile());
    ASSERT_FALSE(sBefore.empty());

    pDisk->fill();
    size_t nLogBefore = m_user.log().size();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(app().getTopMode(), &menu());
    career(false);
    PlayMode& playing = startDay();
    std::string sLog = m_user.log().substr(nLogBefore);
    EXPECT_GE(
        qoxtest::countOf(sLog, "G: Settings not saved : " + settingsFile() + ".tmp : " + pDisk->refusal()),
        3)
        << sLog; // the start, the menu, the story's first day
    EXPECT_EQ(sBefore, qoxtest::readFileBytes(settingsFile()));

    pDisk->free();
    ASSERT_NO_FATAL_FAILURE(endDay(playing));
    EXPECT_NE(sBefore, qoxtest::readFileBytes(settingsFile()));
    closeStatistics();
    ASSERT_NO_FATAL_FAILURE(endAndRestart(Way::kTerminate));
    EXPECT_EQ(record().m_nStoryDays, 1);
    m_pSession.reset(); // before the disk goes
}

std::string diskName(const ::testing::TestParamInfo<bool>& param) {
    return param.param ? "Tmpfs" : "FailingWriter";
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDiskTest, ::testing::Values(true, false), diskName);

// A story day that ends while the data folder refuses the settings file: made read-only (the
// kernel refuses, also to root), then removed. The game plays on to the statistics, the refusal
// is logged with why, and what the day booked reaches the file at the next chance: the quit,
// once the folder can be written again; a removed folder is made again at the day's end, as the
// start makes it, and takes the day at once.
TEST_F(SavesTest, ADayThatEndsWhileTheDataFolderRefusesTheFileIsSavedAtTheNextChance) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(createPlayer("Fay"));
    const std::string sFolder = m_user.folders().path("data/Zorbel/Tumblewharf");
    qoxtest::ReadOnlyFolder readOnly(sFolder, qoxtest::ReadOnlyFolder::kModes);

    career(false);
    PlayMode* pDay = &startDay();
    ASSERT_TRUE(readOnly.lock()) << readOnly.reason();
    const std::string sBefore = qoxtest::readFileBytes(settingsFile());
    size_t nLogBefore = m_user.log().size();
    ASSERT_NO_FATAL_FAILURE(endDay(*pDay));
    std::string sLog = m_user.log().substr(nLogBefore);
    EXPECT_GE(qoxtest::countOf(sLog, "G: Settings not saved : " + settingsFile() +
                                         ".tmp : " + readOnly.refusal() + "\n"),
              1)
        << sLog;
    EXPECT_EQ(sBefore, qoxtest::readFileBytes(settingsFile()));
    int nMoney = record().m_nStoryMoney; // what the day booked
    EXPECT_GT(nMoney, 0);
    closeStatistics();
    ASSERT_TRUE(waitFor([&] { return topAs<InterLevelMode>() != nullptr; }));
    readOnly.unlock();
    ASSERT_NO_FATAL_FAILURE(endAndRestart(Way::kCloseWindow));
    expectRecord(0, nMoney, 1, "the day ended in a read-only folder");

    career(true);
    pDay = &startDay();
    ASSERT_GT(std::filesystem::remove_all(m_user.folders().path("data/Zorbel")), 0u);
    nLogBefore = m_user.log().size();
    ASSERT_NO_FATAL_FAILURE(endDay(*pDay));
    sLog = m_user.log().substr(nLogBefore);
    EXPECT_EQ(1, qoxtest::countOf(sLog, "G: Settings folder " + sFolder + " was missing : made again\n"))
        << sLog;
    EXPECT_EQ(0, qoxtest::countOf(sLog, "G: Settings not saved")) << sLog;
    EXPECT_FALSE(qoxtest::readFileBytes(settingsFile()).empty());
    nMoney = record().m_nStoryMoney;
    ASSERT_NO_FATAL_FAILURE(endAndRestart(Way::kTerminate));
    expectRecord(0, nMoney, 2, "the day ended after the folder was removed");
}

// A data folder that is there but cannot be written at the start: the saved player is greeted
// (no second, empty store begins in the home folder), the log says that saves will be refused
// and why, and a day can be played.
TEST_F(SavesTest, AReadOnlyDataFolderAtTheStartStillShowsTheSavedPlayer) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(createPlayer("Fay"));
    ASSERT_NO_FATAL_FAILURE(end(Way::kCloseWindow));
    const std::string sBefore = qoxtest::readFileBytes(settingsFile());
    qoxtest::ReadOnlyFolder readOnly(m_user.folders().path("data/Zorbel/Tumblewharf"),
                                     qoxtest::ReadOnlyFolder::kModes);
    ASSERT_TRUE(readOnly.lock()) << readOnly.reason();

    size_t nLogBefore = m_user.log().size();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(app().getTopMode(), &menu());
    EXPECT_STREQ("Fay", record().getName().c_str());
    EXPECT_TRUE(menu().getSaveNote()->isVisible()) << "the menu tells the player at once";
    EXPECT_EQ(1, qoxtest::countOf(m_user.log().substr(nLogBefore),
                                  "G: Saves will be refused while the settings folder cannot be written : " +
                                      settingsFile() + ".tmp : " + readOnly.refusal() + "\n"))
        << m_user.log().substr(nLogBefore);
    career(false);
    ASSERT_NO_FATAL_FAILURE(endDay(startDay()));
    EXPECT_EQ(sBefore, qoxtest::readFileBytes(settingsFile()));
    EXPECT_EQ(std::vector<std::string>{}, qoxtest::listFolder(m_user.folders().path("home")));
    m_pSession.reset();
}

// The menu tells the player while the data folder refuses the saves: not before a save was
// refused, then what cannot be saved, where and why, written within the note; the note goes once
// the folder takes files again and a save went through.
TEST_F(SavesTest, WhileSavesAreRefusedTheMenuSaysWhereAndWhyUntilASaveGoesThrough) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(createPlayer("Fay"));
    SaveNote& note = *menu().getSaveNote();
    EXPECT_FALSE(note.isVisible());
    qoxtest::ReadOnlyFolder readOnly(settingsFolder(), qoxtest::ReadOnlyFolder::kModes);
    ASSERT_TRUE(readOnly.lock()) << readOnly.reason();
    settle();
    EXPECT_FALSE(note.isVisible()) << "nothing was refused yet";

    ASSERT_NO_FATAL_FAILURE(visitOptions());
    ASSERT_TRUE(note.isVisible());
    EXPECT_EQ(settingsFolder() + " (Permission denied)", note.getRefusal().c_str());
    // The whole text within the note's lines and columns: the folder's path broken only after
    // its "/".
    ORV::SmartPtr<Font> pFont = app().getTheme()->getFont("Rovia::NoteText");
    std::string sWritten;
    for (int i = 0; i < note.getLines().getLength(); ++i) {
        std::string sLine = note.getLines().get(i).c_str();
        EXPECT_LE(pFont->getTextWidth(sLine.c_str()), SaveNote::kWritingRight - SaveNote::kWritingLeft)
            << sLine;
        sWritten += (sWritten.empty() || sWritten.back() == '/' ? "" : " ") + sLine;
    }
    EXPECT_LE(note.getLines().getLength(), SaveNote::kMaxLines);
    EXPECT_EQ(std::string(app().formatString("SaveNoteText", "%s", note.getRefusal().c_str()).c_str()),
              sWritten);

    readOnly.unlock();
    settle();
    EXPECT_TRUE(note.isVisible()) << "until a save goes through";
    ASSERT_NO_FATAL_FAILURE(visitOptions());
    EXPECT_FALSE(note.isVisible());
}

// The game ends while the data folder refuses the last save: what the players did since the
// last save is lost, and the log says so. Ended by the player (the quit question after the
// menu's exit button or the window's close box), a message box tells them where and why before
// the window goes; ended by SIGINT or SIGTERM, nobody may be there to close it, and none is
// shown. A last save that goes through shows none either.
TEST_F(SavesTest, ALastSaveThatIsRefusedIsToldInAMessageBoxUnlessASignalEndedTheGame) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(createPlayer("Fay"));
    ASSERT_NO_FATAL_FAILURE(end(Way::kQuitButton));
    EXPECT_EQ(0u, s_boxes.size()) << "nothing was lost";
    const std::string sWhere = settingsFolder() + " (Permission denied)";
    struct Case {
        const char* pWhat;
        Way way;
        bool bBox;
    } cases[] = {
        {"the menu's exit", Way::kQuitButton, true},
        {"the window's close box", Way::kCloseWindow, true},
        {"SIGINT", Way::kInterrupt, false},
        {"SIGTERM", Way::kTerminate, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pWhat);
        s_boxes.clear();
        ASSERT_NO_FATAL_FAILURE(start());
        qoxtest::ReadOnlyFolder readOnly(settingsFolder(), qoxtest::ReadOnlyFolder::kModes);
        ASSERT_TRUE(readOnly.lock()) << readOnly.reason();
        size_t nLogBefore = m_user.log().size();
        ASSERT_NO_FATAL_FAILURE(end(c.way));
        EXPECT_EQ(1, qoxtest::countOf(m_user.log().substr(nLogBefore),
                                      "B: The progress since the last save is lost : " + sWhere + "\n"))
            << m_user.log().substr(nLogBefore);
        if (c.bBox) {
            ASSERT_EQ(1u, s_boxes.size());
            EXPECT_EQ("Rovia's Rounds", s_boxes[0].first);
            EXPECT_EQ("Your progress since the last save could not be saved in " + sWhere +
                          ", so it is lost.\n\nPlease make sure that the game can write there before you "
                          "play again.",
                      s_boxes[0].second);
        } else {
            EXPECT_EQ(0u, s_boxes.size()) << s_boxes[0].second;
        }
    }
}

// A pipe or a folder where the settings file belongs: the game starts on its defaults without
// waiting for the pipe's other end, plays, ends, and leaves what stood there in place.
TEST_F(SavesTest, APipeOrAFolderAtTheSettingsFileDoesNotHoldTheGame) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(end(Way::kTerminate));
    struct Case {
        const char* pWhat;
        int (*fnMake)(const char*);
        bool (*fnIs)(mode_t);
    } cases[] = {
        {"pipe", [](const char* p) { return mkfifo(p, 0600); }, [](mode_t m) { return S_ISFIFO(m) != 0; }},
        {"folder", [](const char* p) { return mkdir(p, 0700); }, [](mode_t m) { return S_ISDIR(m) != 0; }},
    };
    const std::string sRefused =
        "G: " + settingsFile() + " is not a regular file, left in place; using defaults\n";
    int nStarts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pWhat);
        ASSERT_EQ(0, std::remove(settingsFile().c_str()));
        ASSERT_EQ(0, c.fnMake(settingsFile().c_str()));
        alarm(120); // a start that waits on the pipe ends the test instead of hanging it
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(createPlayer("Fay"));
        ASSERT_NO_FATAL_FAILURE(end(Way::kTerminate));
        alarm(0);
        struct stat info;
        ASSERT_EQ(0, stat(settingsFile().c_str(), &info));
        EXPECT_TRUE(c.fnIs(info.st_mode));
        EXPECT_EQ(++nStarts, qoxtest::countOf(m_user.log(), sRefused));
    }
}

// Stored names that typing could not have made: one of 1,000 characters (the current player's)
// is read shortened to the limit of typing, an empty one is refused; the game starts, shows the
// menu and greets the player on the note.
TEST_F(SavesTest, AStoredNameOfAnyLengthLetsTheGameStart) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(createPlayer("Fay"));
    const std::string sLong = std::string(999, 'W') + "Z";
    getProfileManager()->createProfile(sLong.c_str());
    getProfileManager()->createProfile("");
    app().setSetting(ProfileManager::kCurrentPlayerKey, sLong.c_str());
    writeProfiles();
    ASSERT_NO_FATAL_FAILURE(endAndRestart(Way::kCloseWindow));

    const int nLimit = ProfileManager::getMaxNameLength();
    EXPECT_EQ(nLimit, 16); // the game's string "CPD_MaxNameLength"
    EXPECT_EQ(std::string(record().getName().c_str()), std::string(nLimit, 'W'));
    EXPECT_EQ(getProfileManager()->getProfileCount(), 2);
    EXPECT_TRUE(getProfileManager()->hasProfile("fay"));
    PlayerNote& note = *menu().getPlayerButton();
    EXPECT_EQ(std::string(note.getText().c_str()), "Welcome, " + std::string(nLimit, 'W') + "!");
    EXPECT_EQ(note.getWidth(), 290);
    EXPECT_NE(std::string::npos, m_user.log().find("P: Profile 3 refused (no name)"));
    qoxtest::DummyScreen screen(640, 480);
    screen.render();
    EXPECT_TRUE(screen.save("menu_stored_name_of_1000_characters"));

    // The player selection lists both names within its rows.
    settle();
    session().clickOn(note);
    SelectProfileDialog* pSelect = topAs<SelectProfileDialog>();
    ASSERT_NE(pSelect, nullptr);
    session().frames(2);
    for (Button* pRow : qoxtest::spritesOf<ToggleButton>(*pSelect)) {
        if (pRow->isVisible()) {
            EXPECT_EQ(pRow->getWidth(), 260) << pRow->getText().c_str();
        }
    }
    screen.render();
    EXPECT_TRUE(screen.save("select_player_stored_names"));
}

} // namespace
