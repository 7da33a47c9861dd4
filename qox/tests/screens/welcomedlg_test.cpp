// The welcome dialog on the game's real content: the text wrapped at 400 pixels with the label
// as high as its lines, the two blocks side by side and centred in their row, the keys and the
// pointer that close it (and Escape that does not), and the dialog drawn: its text's letters in
// the picture.
#include "qox/screens/welcomedlg.h"

#include "fenlow/graphics/font.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/uitable.h"
#include "support/game_screen.h"

#include <gtest/gtest.h>

namespace {

class WelcomeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_screen.isStarted()) << m_screen.startError(); }

    WelcomeDialog* start() {
        WelcomeDialog* pDialog = new WelcomeDialog();
        m_screen.app().startMode(pDialog);
        m_screen.frames(1);
        return pDialog;
    }

    qoxtest::GameScreen m_screen;
};

TEST_F(WelcomeTest, TextWrapsAndBlocksStandSideBySide) {
    // A longer text than the game's own, so that it takes several lines.
    m_screen.mountInFront(
        {{"long.txt", "Welcome A warm welcome to the bar! Rovia is ready for her first shift, the "
                      "taps are cold and the coffee is hot. Take the tutorial first to learn how "
                      "to fill, serve and wash, or start the story and help her save up for a "
                      "bar on the beach.\n"}});
    m_screen.app().loadStringTable("long.txt");
    WelcomeDialog* pDialog = start();
    ORV::SmartPtr<Label> pText = pDialog->getTextLabel();
    int nLines = pText->getFont()->wrapText(m_screen.app().getString("Welcome"), 400).getLength();
    EXPECT_GE(nLines, 3);
    EXPECT_EQ(pText->getLines(), nLines);
    EXPECT_LE(pText->getWidth(), 400 + 2 * pText->getPadding());
    // The game's dialog style.
    EXPECT_EQ(pText->getFont()->getShadowColor(), Color(255, 128, 0, 255));
    // Left block (logo and picture) and right block (text and OK) in one row, each centred
    // vertically in it.
    ORV::SmartPtr<Table> pLayout = pDialog->getTable();
    ASSERT_EQ(pLayout->getRowCount(), 1);
    ASSERT_EQ(pLayout->getCellCount(0), 2);
    auto middle = [&](int nCell) {
        ORV::SmartPtr<IVisualObject> pBlock = pLayout->getObject(0, nCell, 0);
        return pBlock->getPosition().y + pBlock->getSize().y / 2;
    };
    EXPECT_NEAR(middle(0), middle(1), 1.0f);
    EXPECT_LT(pLayout->getObject(0, 0, 0)->getPosition().x, pLayout->getObject(0, 1, 0)->getPosition().x);
    EXPECT_TRUE(m_screen.savePicture("welcome_long_text"));
}

TEST_F(WelcomeTest, DrawnWithTheGamesText) {
    WelcomeDialog* pDialog = start();
    ASSERT_TRUE(m_screen.savePicture("welcome_dialog"));
    // In the text's area the letters are drawn: black strokes with the orange shadow beside
    // them, over the dialog's paper.
    Rect area = pDialog->getTextLabel()->getScreenPixelRect();
    ASSERT_GT(area.getWidth(), 100);
    ASSERT_GT(area.getHeight(), 10);
    int nInk = 0, nShadow = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            Color c = m_screen.pixel(x, y);
            nInk += c.r < 70 && c.g < 70 && c.b < 70;
            nShadow += c.r > 200 && c.g > 80 && c.g < 180 && c.b < 90;
        }
    }
    int nArea = area.getWidth() * area.getHeight();
    EXPECT_GT(nInk, nArea / 50) << "of " << nArea;
    EXPECT_GT(nShadow, nArea / 100) << "of " << nArea;
}

TEST_F(WelcomeTest, OkKeysAndPointerCloseItButNotEscape) {
    struct Case {
        const char* pWhat;
        int nKey; // 0: click OK
        bool bCloses;
    };
    const Case cases[] = {{"Escape", 27, false},
                          {"Enter", 13, true},
                          {"Space", 32, true},
                          {"keypad Enter", 271, true},
                          {"OK", 0, true}};
    for (const Case& c : cases) {
        WelcomeDialog* pDialog = start();
        m_screen.journal().clear();
        EXPECT_EQ(m_screen.closedBy(pDialog, c.nKey), c.bCloses) << c.pWhat;
    }
}

} // namespace
