// The story manager: its career flow on a real mode stack (the screens it starts are recording
// modes that the test closes as the player would, adding the day's money and result as the play
// screen does), the goal tables, the album, continuing a stored story, and stored records that
// cannot be played.
#include "qox/screens/storymanager.h"

#include "orv2/error.h"
#include "qox/app/qoxplayer.h"
#include "qox/sim/playmode.h"
#include "support/app_harness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using qoxtest::AppHarness;

namespace {

// A screen known by what it shows.
class Screen : public QOXMode {
public:
    explicit Screen(const std::string& sName) : m_sName(sName) {}
    std::string m_sName;
};

// The screens of the story as recording modes named after what they show: "cut:<first panel>"
// (with the panel count), "board", "day".
class TestStory : public StoryManagerMode {
public:
    using StoryManagerMode::StoryManagerMode;
    int m_nLastSlideCount = 0;
    // The real play screen of the day, for the tests of what it is given.
    GameMode* realDay() { return StoryManagerMode::newDay(); }

protected:
    GameMode* newCutscene(const SlideList& lSlides) override {
        m_nLastSlideCount = lSlides.getLength();
        std::string sName =
            "cut:" + std::string(lSlides.isEmpty() ? "" : lSlides.getFirst()->m_sImage.c_str());
        return new Screen(sName);
    }
    GameMode* newBoard() override { return new Screen("board"); }
    GameMode* newDay() override { return new Screen("day"); }
};

class StoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().setSetting("LastCutscene", "0"); // the game's default
        app().startMode(new Screen("menu"));
        m_pPlayer = static_cast<QOXPlayer*>(getProfileManager()->createProfile("Ada"));
    }
    void TearDown() override { releaseProfileManager(); }

    GameApp& app() { return m_harness.app(); }
    std::string top() {
        Screen* pTop = dynamic_cast<Screen*>(app().getTopMode());
        return pTop != nullptr ? pTop->m_sName : "?";
    }
    TestStory* start(int nDifficulty, int nMinutes) {
        m_pStory = new TestStory(nDifficulty, nMinutes, m_pPlayer);
        app().startMode(m_pStory);
        return m_pStory;
    }
    // The topmost screen closes. A day first reports as the play screen does: a day played to
    // its end closes with its earnings (fired when the result says so); a day left reports
    // that (the money is then booked by the test, as a record holding it would have it).
    void finish(int nMoney = 0, int nResult = 0) {
        if (top() == "day") {
            if (nResult == StoryManagerMode::kResultLeave) {
                m_pStory->addMoney(nMoney);
                m_pStory->setDayResult(nResult);
            } else {
                m_pStory->closeDay(nMoney, nResult != StoryManagerMode::kResultFired);
            }
        }
        app().getTopMode()->endMode();
    }
    void expectRecord(int nWorkplace, int nMoney, int nDays, const char* pWhere) {
        EXPECT_EQ(m_pPlayer->m_nStoryWorkplace, nWorkplace) << pWhere;
        EXPECT_EQ(m_pPlayer->m_nStoryMoney, nMoney) << pWhere;
        EXPECT_EQ(m_pPlayer->m_nStoryDays, nDays) << pWhere;
    }

    AppHarness m_harness;
    QOXPlayer* m_pPlayer = nullptr;
    TestStory* m_pStory = nullptr;
};

TEST_F(StoryTest, CareerFlowFromTheIntroToTheFiring) {
    // Easy, 3-minute days: 2000 a day to keep the job, 50000 to move on.
    start(0, 3);
    EXPECT_TRUE(m_pPlayer->m_bStoryInProgress);
    struct Step {
        int nMoney;           // booked by the day (when the top is a day)
        int nResult;          // reported by the day
        const char* pNextTop; // what the player sees next
        int nWorkplace, nStoredMoney, nDays;
        const char* pLastCutscene;
    } steps[] = {
        {0, 0, "day", 0, 0, 0, "0"},                     // the intro is over
        {20000, 0, "board", 0, 20000, 1, "0"},           // a good day below the advance goal
        {0, 0, "day", 0, 20000, 1, "0"},                 // the board is closed
        {30000, 0, "cut:historieta_e", 1, 0, 2, "1"},    // exactly the advance goal moves on
        {0, 0, "day", 1, 0, 2, "1"},                     // at the disco
        {1999, 2, "cut:historieta_go", 1, 1999, 2, "1"}, // the goal missed: fired, the day not counted
        {0, 0, "menu", 1, 1999, 2, "1"},                 // after the fired cutscene the story ends
    };
    EXPECT_EQ(top(), "cut:historieta_a");
    EXPECT_EQ(m_pStory->m_nLastSlideCount, 4);
    for (const Step& step : steps) {
        std::string sWhere = "before " + std::string(step.pNextTop);
        finish(step.nMoney, step.nResult);
        EXPECT_EQ(top(), step.pNextTop) << sWhere;
        expectRecord(step.nWorkplace, step.nStoredMoney, step.nDays, sWhere.c_str());
        EXPECT_STREQ(app().getSetting("LastCutscene"), step.pLastCutscene) << sWhere;
    }
    // A fired story stays in progress at its workplace with its money.
    EXPECT_TRUE(m_pPlayer->m_bStoryInProgress);
}

TEST_F(StoryTest, TheLastWorkplaceLeadsToTheEndingAndAFinishedStoryShowsItAgain) {
    m_pPlayer->m_bStoryInProgress = true;
    m_pPlayer->m_nStoryMinutes = 5;
    m_pPlayer->m_nStoryWorkplace = 3;
    m_pPlayer->m_nStoryDifficulty = 2;
    m_pPlayer->m_nStoryMoney = 74000;
    m_pPlayer->m_nStoryDays = 40;
    start(0, 15); // continuing: the arguments do not touch the record
    EXPECT_EQ(m_pPlayer->m_nStoryMinutes, 5);
    EXPECT_EQ(top(), "day");
    finish(1000);
    EXPECT_EQ(top(), "cut:historieta_q");
    EXPECT_EQ(m_pStory->m_nLastSlideCount, 13);
    expectRecord(4, 0, 41, "ending");
    EXPECT_STREQ(app().getSetting("LastCutscene"), "4");
    finish();
    EXPECT_EQ(top(), "menu");

    // Continued again: the ending once more, no day, back to the menu.
    start(0, 0);
    EXPECT_EQ(top(), "cut:historieta_q");
    finish();
    EXPECT_EQ(top(), "menu");
}

TEST_F(StoryTest, LeavingADayReturnsAtOnceAndTheStoryContinuesThereAfterARestart) {
    start(1, 10);
    finish();        // intro
    finish(3000, 1); // the player leaves the day through the pause menu
    EXPECT_EQ(top(), "menu");
    expectRecord(0, 3000, 0, "left");
    m_pPlayer->m_nStoryWorkplace = 2;

    // The record goes through the stored profiles, as between two runs.
    getProfileManager()->saveProfiles();
    releaseProfileManager();
    m_pPlayer = static_cast<QOXPlayer*>(getProfileManager()->getProfile("ada"));
    ASSERT_TRUE(m_pPlayer->m_bStoryInProgress);
    TestStory* pStory = start(m_pPlayer->m_nStoryDifficulty, m_pPlayer->m_nStoryMinutes);
    EXPECT_EQ(top(), "day");
    std::unique_ptr<PlayMode> pDay(static_cast<PlayMode*>(pStory->realDay()));
    EXPECT_EQ(pDay->getSceneName(), "restaurant");
    EXPECT_EQ(pDay->getMode(), 0);
    EXPECT_EQ(pDay->getStoryManager(), pStory);
    PlayState* pState = pDay->getPlayState();
    EXPECT_EQ(pState->m_nDifficulty, 1);
    EXPECT_EQ(pState->m_nSalesGoal, 7500);
    EXPECT_EQ(pState->m_nWorkplaceMoney, 3000);
    EXPECT_EQ(pState->m_nWorkplace, 2);
    EXPECT_EQ(pState->m_fDayLength, 600.0f);
}

// The day's result reaches the settings file as the day closes, before any screen follows.
TEST_F(StoryTest, ADaysResultIsInTheSettingsFileAsSoonAsTheDayCloses) {
    start(0, 3);
    finish(); // the intro
    ASSERT_EQ(top(), "day");
    m_pStory->closeDay(50000, true);
    EXPECT_EQ(top(), "day");
    app().clearSettings();
    app().loadSettingsFrom(GameApp::getConfigFile().c_str());
    EXPECT_STREQ(app().getSetting("LastCutscene"), "1");
    ProfileManagerImpl<QOXPlayer> stored;
    stored.loadProfiles();
    ASSERT_TRUE(stored.hasProfile("ada"));
    QOXPlayer* pStored = static_cast<QOXPlayer*>(stored.getProfile("ada"));
    EXPECT_EQ(pStored->m_nStoryWorkplace, 1);
    EXPECT_EQ(pStored->m_nStoryMoney, 0);
    EXPECT_EQ(pStored->m_nStoryDays, 1);
}

TEST_F(StoryTest, AnOlderStoryDoesNotLowerTheAlbumsReach) {
    app().setSetting("LastCutscene", "3");
    start(0, 3);
    EXPECT_EQ(top(), "cut:historieta_a");
    EXPECT_STREQ(app().getSetting("LastCutscene"), "3");
}

TEST_F(StoryTest, StoredStoriesThatCannotBePlayedAreResetWithALogLine) {
    struct Case {
        int nMinutes, nWorkplace, nDifficulty, nMoney, nDays;
    } cases[] = {{7, 0, 0, 0, 0}, {0, 1, 1, 10, 3}, {5, -1, 0, 0, 0},  {5, 5, 0, 0, 0},
                 {5, 0, 4, 0, 0}, {5, 0, -1, 0, 0}, {5, 0, 0, -20, 0}, {5, 0, 0, 0, -1}};
    for (const Case& c : cases) {
        m_pPlayer->m_bStoryInProgress = true;
        m_pPlayer->m_nStoryMinutes = c.nMinutes;
        m_pPlayer->m_nStoryWorkplace = c.nWorkplace;
        m_pPlayer->m_nStoryDifficulty = c.nDifficulty;
        m_pPlayer->m_nStoryMoney = c.nMoney;
        m_pPlayer->m_nStoryDays = c.nDays;
        std::string sBefore = m_harness.readLog();
        EXPECT_NO_THROW(start(0, 0)) << c.nMinutes << " " << c.nWorkplace;
        EXPECT_EQ(top(), "menu");
        EXPECT_FALSE(m_pPlayer->m_bStoryInProgress);
        EXPECT_EQ(m_pPlayer->m_nStoryMinutes, 0);
        std::string sLog = m_harness.readLog().substr(sBefore.size());
        EXPECT_NE(sLog.find("B: Stored story out of range (minutes " + std::to_string(c.nMinutes) +
                            ", workplace " + std::to_string(c.nWorkplace)),
                  std::string::npos)
            << sLog;
    }
    // A valid story at the last workplace passes.
    m_pPlayer->m_bStoryInProgress = true;
    m_pPlayer->m_nStoryMinutes = 15;
    m_pPlayer->m_nStoryWorkplace = 3;
    m_pPlayer->m_nStoryDifficulty = 3;
    m_pPlayer->m_nStoryMoney = 0;
    start(0, 0);
    EXPECT_EQ(top(), "day");
}

TEST_F(StoryTest, GoalsByDifficultyAndDayLength) {
    // The daily sales goal by difficulty (rows) and day length (columns), and the money that
    // moves the story on by day length, as the career's rules give them.
    const int kMinutes[4] = {3, 5, 10, 15};
    const int kSalesGoal[4][4] = {{2000, 2500, 5000, 7500},
                                  {2500, 3500, 7500, 10000},
                                  {3000, 4000, 9000, 12500},
                                  {100000, 100000, 100000, 100000}};
    const int kAdvanceGoal[4] = {50000, 75000, 150000, 150000};
    for (int nDifficulty = 0; nDifficulty < 4; ++nDifficulty) {
        for (int nTime = 0; nTime < 4; ++nTime) {
            SCOPED_TRACE(std::to_string(nDifficulty) + " " + std::to_string(kMinutes[nTime]));
            m_pPlayer->m_bStoryInProgress = false;
            TestStory story(nDifficulty, kMinutes[nTime], m_pPlayer);
            EXPECT_EQ(story.getTimeIndex(), nTime);
            EXPECT_EQ(story.getSalesGoal(), kSalesGoal[nDifficulty][nTime]);
            EXPECT_EQ(story.getAdvanceGoal(), kAdvanceGoal[nTime]);
        }
    }
    m_pPlayer->m_nStoryMinutes = 4;
    TestStory story(0, 0, m_pPlayer);
    try {
        story.getSalesGoal();
        FAIL() << "no exception";
    } catch (ORV::FatalErrorException& e) {
        EXPECT_STREQ(e.getMessage(), "Invalid time 4");
    }
}

TEST_F(StoryTest, AlbumReachesAsFarAsTheLastCutsceneSeen) {
    struct Case {
        const char* pLast;
        int nSlides, nPages;
    } cases[] = {{"0", 4, 2}, {"1", 8, 3}, {"4", 17, 8}, {"9", 17, 8}, {"", 4, 2}, {"-1", 0, 0}};
    for (const Case& c : cases) {
        app().setSetting("LastCutscene", c.pLast);
        StoryManagerMode story(0, 0, nullptr);
        SlideList lAlbum = story.getAlbum();
        int nPages = 0;
        for (auto* pNode = lAlbum.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
            nPages += pNode->value->m_bNewPage ? 1 : 0;
            if (pNode->next != nullptr) {
                EXPECT_NE(pNode->value->m_sImage, pNode->next->value->m_sImage);
            }
        }
        EXPECT_EQ(lAlbum.getLength(), c.nSlides) << c.pLast;
        EXPECT_EQ(nPages, c.nPages) << c.pLast;
    }
    // Captions come from the string table; the fired panel is its own cutscene.
    StoryManagerMode story(0, 0, nullptr);
    SlideList lOut;
    story.getCutscenes(3, lOut);
    story.getCutscenes(5, lOut);
    story.getFiredCutscene(lOut);
    ASSERT_EQ(lOut.getLength(), 5);
    EXPECT_EQ(lOut.get(1)->m_sImage, "historieta_p");
    EXPECT_EQ(lOut.get(1)->m_sText, "CutRestToBeach2");
    EXPECT_EQ(lOut.get(1)->m_nX, 20);
    EXPECT_TRUE(lOut.get(1)->m_bNewPage);
    EXPECT_EQ(lOut.get(4)->m_sImage, "historieta_go");
    EXPECT_EQ(lOut.get(4)->m_nY, 30);
}

} // namespace
