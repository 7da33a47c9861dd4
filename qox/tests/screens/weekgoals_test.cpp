// The week card at the start of a story day, on the game's real content: what each row shows for
// a table of days, the keys and the pointer that close it (and Escape that does not), and a card
// written as a picture.
#include "qox/screens/weekgoals.h"

#include "fenlow/graphics/image.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/uitable.h"
#include "qox/sim/playstate.h"
#include "support/game_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class WeekGoalTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_screen.isStarted()) << m_screen.startError(); }

    WeekGoalDialog* start(int nDays, int nWorkplace, int nGoal, float fLength, int nDifficulty) {
        m_state.m_nDayCount = nDays;
        m_state.m_nWorkplace = nWorkplace;
        m_state.m_nSalesGoal = nGoal;
        m_state.m_fDayLength = fLength;
        m_state.m_nDifficulty = nDifficulty;
        WeekGoalDialog* pCard = new WeekGoalDialog(&m_state);
        m_screen.app().startMode(pCard);
        m_screen.frames(1);
        return pCard;
    }
    // The object of a card row's right cell, as a sprite.
    static Sprite* rightCell(WeekGoalDialog* pCard, int nRow) {
        return dynamic_cast<Sprite*>(pCard->getTable()->getObject(nRow, 1, 0).get());
    }
    static std::string rowText(WeekGoalDialog* pCard, int nRow) {
        Label* pLabel = dynamic_cast<Label*>(rightCell(pCard, nRow));
        return pLabel != nullptr ? pLabel->getText().c_str() : "(no label)";
    }
    static std::string rowImage(WeekGoalDialog* pCard, int nRow) {
        Sprite* pSprite = rightCell(pCard, nRow);
        return pSprite != nullptr && pSprite->getImage() ? pSprite->getImage()->getName().c_str() : "(none)";
    }

    qoxtest::GameScreen m_screen;
    PlayState m_state;
};

TEST_F(WeekGoalTest, RowsShowTheDay) {
    struct Case {
        int nDays, nWorkplace, nGoal;
        float fLength;
        int nDifficulty;
        const char *pWeek, *pPlace, *pGoal, *pTime, *pDifficulty;
    };
    // The first day of a story is week 1; a day length that is not whole minutes is truncated.
    const Case cases[] = {
        {0, 0, 2500, 300.0f, 0, "1", "The Old Barrel", "$2500", "text_5min", "text_easy"},
        {6, 1, 7500, 600.0f, 1, "7", "Neon Nights", "$7500", "text_10min", "text_medium"},
        {11, 2, 3000, 190.0f, 2, "12", "Casa Verde", "$3000", "text_3min", "text_hard"},
        {29, 3, 100000, 910.0f, 3, "30", "Sunny Palms", "$100000", "text_15min", "text_impossible"},
    };
    for (const Case& c : cases) {
        WeekGoalDialog* pCard = start(c.nDays, c.nWorkplace, c.nGoal, c.fLength, c.nDifficulty);
        EXPECT_EQ(rowText(pCard, 0), c.pWeek);
        EXPECT_EQ(rowText(pCard, 1), c.pPlace);
        EXPECT_EQ(rowText(pCard, 2), c.pGoal);
        EXPECT_EQ(rowImage(pCard, 4), c.pTime);
        EXPECT_EQ(rowImage(pCard, 5), c.pDifficulty);
        if (c.nDays == 29) {
            EXPECT_TRUE(m_screen.savePicture("weekgoal_card"));
        }
        pCard->endMode();
        m_screen.frames(1);
    }
}

TEST_F(WeekGoalTest, GoKeysAndPointerCloseItButNotEscape) {
    struct Case {
        const char* pWhat;
        int nKey; // 0: click "go"
        bool bCloses;
    };
    const Case cases[] = {{"Escape", 27, false}, {"a letter", 'g', false},    {"Enter", 13, true},
                          {"Space", 32, true},   {"keypad Enter", 271, true}, {"go", 0, true}};
    for (const Case& c : cases) {
        WeekGoalDialog* pCard = start(0, 0, 2000, 180.0f, 0);
        EXPECT_EQ(m_screen.closedBy(pCard, c.nKey), c.bCloses) << c.pWhat;
    }
}

} // namespace
