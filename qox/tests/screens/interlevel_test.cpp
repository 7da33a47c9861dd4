// The board between story days on the game's real content: the note's text against the string
// table's sentences written out by hand, the week word, the chart's columns, a faulty
// translation that must not be used as a format, and "continue" pressed by the pointer. A board
// is written as a picture.
#include "qox/screens/interlevel.h"

#include "fenlow/graphics/image.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/label.h"
#include "qox/app/helpers.h"
#include "support/game_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class InterLevelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_screen.isStarted()) << m_screen.startError(); }

    InterLevelMode* start(int nDays, int nMoney, int nGoal, int nWorkplace) {
        InterLevelMode* pBoard = new InterLevelMode(nDays, nMoney, nGoal, nWorkplace);
        m_screen.app().startMode(pBoard);
        m_screen.frames(1);
        return pBoard;
    }
    // Stacks drawn from the chart's base while above the top, each step half a stack picture's
    // height plus 3 (both stack pictures are checked to be of one height).
    int expectedStacks(int nTop) {
        int nH = m_screen.app().getImage("dollarstack_1")->getHeight();
        EXPECT_EQ(nH, m_screen.app().getImage("dollarstack_2")->getHeight());
        int n = 0;
        for (int y = InterLevelMode::kChartBase; y > nTop; y -= nH / 2 + 3) {
            ++n;
        }
        return n;
    }

    qoxtest::GameScreen m_screen;
};

TEST_F(InterLevelTest, NoteSentencesAndWeekWord) {
    struct Case {
        int nDays, nMoney, nGoal, nWorkplace, nVariant;
        const char* pNote;
    };
    const Case cases[] = {
        {1, 0, 50000, 0, 1,
         "Your story has lasted 1 week so far. Keep saving!\n\nYou have saved $0 at this job. Still $50000 "
         "to "
         "go. Then it is off to the city lights!"},
        {2, 23456, 75000, 2, 4,
         "That makes 2 weeks behind the counters since the start. The dream is getting closer.\n\nYour pay "
         "here adds up to $23456. Only $51544 missing. Next stop: the beach."},
        {14, 149999, 150000, 3, 3,
         "You have served for 14 weeks in all, counting every job. A little more effort!\n\nThis job has "
         "filled the piggy bank with $149999. Another $1 and you can move on. Then the keys are yours."},
    };
    for (const Case& c : cases) {
        InterLevelMode* pBoard = start(c.nDays, c.nMoney, c.nGoal, c.nWorkplace);
        int v = c.nVariant;
        EXPECT_STREQ(pBoard->composeNote(v, v, v, v, v).c_str(), c.pNote) << c.nDays;
        pBoard->endMode();
        m_screen.frames(1);
    }
}

TEST_F(InterLevelTest, ChartColumnsAndPicture) {
    setGameSeed(11);
    InterLevelMode* pBoard = start(3, 23456, 75000, 1);
    EXPECT_EQ(pBoard->getNeededStacks(), expectedStacks(InterLevelMode::kChartTop));
    // 23456 * 190 / 75000 = 59 (integer): the savings column reaches 250 - 59.
    EXPECT_EQ(pBoard->getSavingsStacks(), expectedStacks(191));
    EXPECT_LT(pBoard->getSavingsStacks(), pBoard->getNeededStacks());
    // The note stays inside its 13 lines at 180 pixels.
    ORV::SmartPtr<Label> pNote = pBoard->getNoteLabel();
    EXPECT_EQ(pNote->getLines(), 13);
    EXPECT_LE(pNote->getFont()->wrapText(pBoard->getNote().c_str(), 180).getLength(), 13);
    EXPECT_EQ(pNote->getFont()->getColor(), Color(0, 0, 0, 255));
    EXPECT_TRUE(m_screen.savePicture("interlevel_board"));
    pBoard->endMode();
    m_screen.frames(1);

    // Nothing saved yet: the savings column is empty; a goal of 0 cannot divide by zero.
    pBoard = start(1, 0, 50000, 0);
    EXPECT_EQ(pBoard->getSavingsStacks(), 0);
    pBoard->endMode();
    m_screen.frames(1);
    pBoard = start(1, 10, 0, 0);
    EXPECT_EQ(pBoard->getSavingsStacks(), expectedStacks(InterLevelMode::kChartTop));
}

TEST_F(InterLevelTest, FaultyTranslationsAreNotUsedAsFormats) {
    m_screen.mountInFront({{"faulty.txt", "ILLeft1 %s worked for %d\nILColl1 Saved %s!\nILNeed1 %d %d\n"}});
    m_screen.app().loadStringTable("faulty.txt");
    InterLevelMode* pBoard = start(5, 1000, 50000, 0);
    EXPECT_STREQ(pBoard->composeNote(1, 1, 1, 1, 1).c_str(),
                 "ILLeft1 Keep saving!\n\nILColl1 ILNeed1 Then it is off to the city lights!");
    std::string sLog = m_screen.log();
    EXPECT_NE(sLog.find("G: String ILColl1 does not take %d\n"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("G: String ILLeft1 does not take %d%s\n"), std::string::npos);
}

TEST_F(InterLevelTest, ContinueEndsTheBoard) {
    InterLevelMode* pBoard = start(4, 5000, 50000, 0);
    ORV::List<ORV::SmartPtr<Control>> lControls = pBoard->getControls();
    ASSERT_EQ(lControls.getLength(), 1);
    Rect rect = lControls.get(0)->getScreenRect();
    EXPECT_EQ(rect.left, 490 - lControls.get(0)->getImage()->getInsPointX());
    m_screen.journal().clear();
    m_screen.clickControl(lControls.get(0).get());
    EXPECT_TRUE(m_screen.framesUntilGone(pBoard, 4));
    EXPECT_EQ(m_screen.journal().front(), "base:gain");
}

} // namespace
