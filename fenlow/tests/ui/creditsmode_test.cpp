// The credits screen on a 640 x 480 screen of the test doubles: its defaults and the dark
// strength's limits, the line counting of text items, the darkened background and the graded
// strips, scroll positions frame by frame (with the fraction of a pixel carried), items
// entering below each other and leaving at the top, the end, an empty queue, and the releases
// that end it.
#include "fenlow/ui/creditsmode.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/image.h"
#include "fenlow/ui/label.h"
#include "orv2/error.h"
#include "support/app_harness.h"
#include "support/exception_text.h"
#include "support/glyph_sheet.h"
#include "support/recording_mode.h"
#include "support/ui_theme_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using ORV::SmartPtr;

namespace {

using Lines = std::vector<std::string>;

class CreditsModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        qoxtest::mountSystemFont(m_harness);
        qoxtest::installThemeFixture(app());
        m_harness.mount({{"credits_strings.txt", "CR_Team Made by\\nthe team\n"}});
        app().loadStringTable("credits_strings.txt");
        SmartPtr<Image> pBack = app().createImage(640, 480, 0);
        pBack->fill(Color(200, 100, 50, 255));
        app().addImage("credits_back", pBack);
        app().startMode(new qoxtest::RecordingMode(&m_journal, "menu"));
        m_pCredits = new CreditsMode();
        m_pCredits->setBackground("credits_back");
    }
    void TearDown() override {
        if (m_pCredits->getState() == GameMode::kStateNew) {
            delete m_pCredits; // never started: still the test's
        }
    }

    GameApp& app() { return m_harness.app(); }
    // The item's top row.
    static int topOf(const SmartPtr<IVisualObject>& pItem) {
        int nX = 0;
        int nY = 0;
        pItem->getPosition(nX, nY);
        return nY;
    }

    qoxtest::Journal m_journal; // outlives the application, which deletes the modes
    qoxtest::AppHarness m_harness;
    CreditsMode* m_pCredits = nullptr; // the test's until started, then the application's
};

TEST_F(CreditsModeTest, DefaultsAndTheDarkStrengthsLimits) {
    EXPECT_EQ(m_pCredits->getTextTop(), 50);
    EXPECT_EQ(m_pCredits->getTextBottom(), 430);
    EXPECT_FLOAT_EQ(m_pCredits->getScrollSpeed(), 30.0f);
    EXPECT_EQ(m_pCredits->getDarkStrength(), 192);
    EXPECT_FALSE(m_pCredits->isFinished());
    EXPECT_EQ(qoxtest::exceptionText([&] { m_pCredits->setDarkStrength(-1); }),
              "AssertFailException: Assertion failed : m_nDarkStrength >= 0");
    EXPECT_EQ(qoxtest::exceptionText([&] { m_pCredits->setDarkStrength(256); }),
              "AssertFailException: Assertion failed : m_nDarkStrength <= 255");
    EXPECT_EQ(m_pCredits->getDarkStrength(), 192);
    m_pCredits->setDarkStrength(0);
    m_pCredits->setDarkStrength(255);
    EXPECT_EQ(m_pCredits->getDarkStrength(), 255);
}

TEST_F(CreditsModeTest, TextItemsCountTheirLinesAndADashLineShowsEmpty) {
    struct Case {
        const char* pText;
        const char* pShown;
        int nLines;
    };
    const Case cases[] = {
        {"A\n-\nB", "A\n\nB", 3},            // a dash stands for a blank line that counts
        {"A\n\nB", "A\n\nB", 2},             // a blank line does not count
        {"Single", "Single", 1},             //
        {"CR_Team", "Made by\nthe team", 2}, // a string-table key gives its text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pText);
        SmartPtr<Label> pLabel = m_pCredits->addText(c.pText, false);
        EXPECT_EQ(pLabel->getText(), c.pShown);
        EXPECT_EQ(pLabel->getLines(), c.nLines);
        EXPECT_EQ(pLabel->getZ(), 10);
        EXPECT_TRUE(m_pCredits->isSpriteAdded(pLabel));
        EXPECT_TRUE(pLabel->isVisible()); // not queued: the caller's to place
    }
    EXPECT_TRUE(m_pCredits->getPendingItems().isEmpty());
    // Queued items wait hidden off the screen.
    SmartPtr<Label> pQueued = m_pCredits->addText("Later", true);
    EXPECT_FALSE(pQueued->isVisible());
    EXPECT_EQ(pQueued->getPosition(), Point(740.0f, 580.0f));
    EXPECT_EQ(m_pCredits->getPendingItems().getLength(), 1);
}

TEST_F(CreditsModeTest, TheBackgroundIsDarkenedAndGradedStripsCoverTheEdges) {
    m_pCredits->addSpace(10);
    app().showCursor(true);
    app().startMode(m_pCredits);
    EXPECT_FALSE(app().isCursorVisible());
    EXPECT_EQ(app().getFrameRate(), 60);
    std::vector<std::string> strips;
    ORV::List<SmartPtr<Sprite>> lSprites = m_pCredits->getAllSprites();
    int nBackgrounds = 0;
    for (int i = 0; i < lSprites.getLength(); ++i) {
        SmartPtr<Sprite> pSprite = lSprites.get(i);
        if (pSprite->getZ() == -2000) {
            ++nBackgrounds;
            EXPECT_EQ(pSprite->getImage(), app().getImage("credits_back"));
            EXPECT_EQ(pSprite->getTint(), Color(63, 63, 63, 255));
        } else if (pSprite->getZ() == 200) {
            EXPECT_EQ(pSprite->getTint(), Color(63, 63, 63, 255));
            // The strip repeats the picture's own rows where they lie.
            EXPECT_EQ(pSprite->getImage()->getWidth(), 640);
            int nY = int(pSprite->getPosition().y);
            strips.push_back(std::to_string(nY) + "+" + std::to_string(pSprite->getImage()->getHeight()) +
                             "@" + std::to_string(int(pSprite->getAlpha() * 255.0f + 0.5f)));
        }
    }
    EXPECT_EQ(nBackgrounds, 1);
    ASSERT_EQ(strips.size(), 52u);
    auto has = [&](const std::string& s) {
        return std::find(strips.begin(), strips.end(), s) != strips.end();
    };
    // Nearly opaque at both edges of the text area, nearly clear 120 to 125 rows inside.
    EXPECT_TRUE(has("425+5@245"));
    EXPECT_TRUE(has("50+5@245"));
    EXPECT_TRUE(has("305+5@5"));
    EXPECT_TRUE(has("170+5@5"));
    EXPECT_TRUE(has("0+50@255"));
    EXPECT_TRUE(has("430+50@255"));
    // The first item entered at once, centred with its top on the bottom edge.
    ASSERT_EQ(m_pCredits->getActiveItems().getLength(), 1);
    SmartPtr<IVisualObject> pItem = m_pCredits->getActiveItems().get(0);
    EXPECT_TRUE(pItem->isVisible());
    EXPECT_EQ(pItem->getPosition(), Point(315.0f, 430.0f));
    m_pCredits->endMode();
    EXPECT_TRUE(app().isCursorVisible());
}

TEST_F(CreditsModeTest, ItemsRiseEnterBelowEachOtherAndLeaveAtTheTop) {
    m_pCredits->addImageSprite(app().createImage(40, 40, 1), true);
    m_pCredits->addSpace(20);
    ORV::List<SmartPtr<IVisualObject>> lItems = m_pCredits->getPendingItems();
    SmartPtr<IVisualObject> pA = lItems.get(0);
    SmartPtr<IVisualObject> pB = lItems.get(1);
    app().startMode(m_pCredits);
    // 15 rows a frame. A enters at 430; B once A's bottom is at or above row 430; each leaves
    // when its bottom reaches row 50.
    struct Step {
        int nFrame;
        int nA; // top row; -1 gone from the column
        int nB; // top row; 580 parked; -1 gone
    };
    const Step steps[] = {
        {0, 430, 580}, {2, 400, 580}, {3, 385, 430}, {4, 370, 415},
        {27, 25, 70},  {28, -1, 55},  {29, -1, 40},  {30, -1, -1},
    };
    int nFrame = 0;
    for (const Step& step : steps) {
        while (nFrame < step.nFrame) {
            ASSERT_FALSE(m_pCredits->isFinished());
            m_pCredits->tick(0.5f);
            ++nFrame;
        }
        SCOPED_TRACE(nFrame);
        const ORV::List<SmartPtr<IVisualObject>>& lActive = m_pCredits->getActiveItems();
        EXPECT_EQ(lActive.indexOf(pA) >= 0 ? topOf(pA) : -1, step.nA);
        EXPECT_EQ(lActive.indexOf(pB) >= 0 || m_pCredits->getPendingItems().indexOf(pB) >= 0 ? topOf(pB) : -1,
                  step.nB);
    }
    // A left the column without its last move and stays where it was, a sprite of the mode
    // under the top strip.
    EXPECT_EQ(topOf(pA), 25);
    EXPECT_TRUE(m_pCredits->isFinished());
    EXPECT_EQ(m_pCredits->getState(), GameMode::kStateEnded);
}

TEST_F(CreditsModeTest, FractionsOfAPixelAreCarriedToTheNextFrame) {
    m_pCredits->addSpace(10);
    app().startMode(m_pCredits);
    SmartPtr<IVisualObject> pItem = m_pCredits->getActiveItems().get(0);
    const int expected[] = {430, 429, 429, 428}; // 0.6, 1.2, 0.8 and 1.4 pixels due
    for (int nTop : expected) {
        m_pCredits->tick(0.02f);
        EXPECT_EQ(topOf(pItem), nTop);
    }
}

TEST_F(CreditsModeTest, AnEmptyQueueEndsInTheFirstFrameOrStaysFinished) {
    for (bool bEnd : {true, false}) {
        SCOPED_TRACE(bEnd);
        CreditsMode* pCredits = new CreditsMode();
        pCredits->setBackground("credits_back");
        pCredits->setEndWhenDone(bEnd);
        app().startMode(pCredits);
        EXPECT_TRUE(pCredits->getActiveItems().isEmpty());
        pCredits->tick(0.02f);
        EXPECT_TRUE(pCredits->isFinished());
        EXPECT_EQ(pCredits->getState(), bEnd ? GameMode::kStateEnded : GameMode::kStateRunning);
        if (!bEnd) {
            pCredits->tick(0.02f); // finished: nothing more happens
            pCredits->endMode();
        }
    }
}

TEST_F(CreditsModeTest, AKeyOrButtonReleaseEndsTheScreenAPressDoesNot) {
    m_pCredits->addSpace(10);
    app().startMode(m_pCredits);
    EXPECT_FALSE(app().onKeyDown('x', 0));
    EXPECT_EQ(app().getTopMode(), m_pCredits);
    app().onKeyUp('x', 0);
    EXPECT_EQ(m_pCredits->getState(), GameMode::kStateEnded);

    CreditsMode* pCredits = new CreditsMode();
    pCredits->setBackground("credits_back");
    pCredits->addSpace(10);
    app().startMode(pCredits);
    app().onMouseDown(1, 5, 5);
    EXPECT_EQ(app().getTopMode(), pCredits);
    app().onMouseUp(1, 5, 5);
    EXPECT_EQ(pCredits->getState(), GameMode::kStateEnded);
}

} // namespace
