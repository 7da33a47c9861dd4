// The power-up info dialog on the game's real archives and theme: for each power-up its icon,
// its title picture (copies placed by their corner, the cached pictures left as they were), its
// two-line explanation in the game's label style and OK, drawn by the real renderer and written
// as pictures; the answers that close it (and Escape, which does not) and the cursor hidden
// again; and the play screen opening it the first time a player picks a power-up up, only then.
#include "qox/screens/powerupinfo.h"

#include "fenlow/graphics/font.h"
#include "fenlow/graphics/image.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/uitable.h"
#include "qox/app/qoxplayer.h"
#include "qox/sim/playmode.h"
#include "support/game_session.h"
#include "support/recording_mode.h"
#include "support/ui_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kKeyEnter = 13, kKeyEscape = 27, kKeySpace = 32, kKeyPadEnter = 271;

class PowerupInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_session.ok());
        m_pBelow = new qoxtest::RecordingMode(&m_journal, "below");
        m_session.app().startMode(m_pBelow);
        m_session.frames(1);
    }
    PowerupInfoMode* open(int nPowerup) {
        PowerupInfoMode* pDialog = new PowerupInfoMode(nPowerup);
        m_session.app().startMode(pDialog);
        m_session.frames(1);
        return pDialog;
    }

    qoxtest::Journal m_journal; // outlives the session, whose modes write into it
    qoxtest::GameSession m_session{QOX_GAME_DIR};
    qoxtest::RecordingMode* m_pBelow = nullptr; // owned by the application
};

TEST_F(PowerupInfoTest, EachPowerupShowsItsIconTitleAndTwoLineText) {
    GameApp& app = m_session.app();
    for (int i = 0; i < PowerupInfoMode::kPowerupCount; ++i) {
        std::string sCode = PowerupInfoMode::s_apCodes[i];
        ORV::SmartPtr<Image> pIcon = app.getImage(("powerup_" + sCode).c_str());
        ORV::SmartPtr<Image> pTitle = app.getImage(("text_powerup_" + sCode).c_str());
        // The play screen centres the title on its message line: the dialog must not move it.
        pTitle->setInsPoint(pTitle->getWidth() / 2, pTitle->getHeight() / 2);
        PowerupInfoMode* pDialog = open(i);
        EXPECT_EQ(pTitle->getInsPointX(), pTitle->getWidth() / 2) << sCode;
        EXPECT_EQ(pTitle->getInsPointY(), pTitle->getHeight() / 2) << sCode;
        // Top to bottom: icon, title, text, OK, each centred in the frame.
        Sprite* pIconSprite = nullptr;
        Sprite* pTitleSprite = nullptr;
        for (Sprite* pSprite : qoxtest::spritesOf<Sprite>(*pDialog)) {
            ORV::SmartPtr<Image> pImage = pSprite->getImage();
            if (!pImage || dynamic_cast<Label*>(pSprite) != nullptr ||
                dynamic_cast<Button*>(pSprite) != nullptr) {
                continue;
            }
            long long nSum = qoxtest::pictureSum(*pImage);
            if (nSum == qoxtest::pictureSum(*pIcon)) {
                pIconSprite = pSprite;
            } else if (nSum == qoxtest::pictureSum(*pTitle)) {
                pTitleSprite = pSprite;
            }
        }
        ASSERT_NE(pIconSprite, nullptr) << sCode;
        ASSERT_NE(pTitleSprite, nullptr) << sCode;
        EXPECT_EQ(pIconSprite->getImage()->getInsPointX(), 0);
        EXPECT_EQ(pTitleSprite->getImage()->getInsPointY(), 0);
        std::vector<Label*> vLabels = qoxtest::spritesOf<Label>(*pDialog);
        std::vector<Button*> vButtons = qoxtest::spritesOf<Button>(*pDialog);
        ASSERT_EQ(vLabels.size(), 1u);
        ASSERT_EQ(vButtons.size(), 1u);
        Label& text = *vLabels[0];
        EXPECT_EQ(text.getText(), app.getString(PowerupInfoMode::s_apTextKeys[i]));
        EXPECT_EQ(text.getLines(), 2) << sCode;
        EXPECT_EQ(text.getFixedWidth(), 500);
        EXPECT_EQ(text.getFont()->getColor(), Color(0, 0, 0, 255));
        EXPECT_TRUE(text.getFont()->hasShadow());
        EXPECT_EQ(text.getFont()->getShadowColor(), Color(255, 128, 0, 255));
        EXPECT_LT(pIconSprite->getY(), pTitleSprite->getY());
        EXPECT_LT(pTitleSprite->getY(), text.getScreenRect().top);
        EXPECT_LT(text.getScreenRect().bottom, vButtons[0]->getScreenRect().bottom);
        int nX = 0, nY = 0, nW = 0, nH = 0;
        pDialog->getTable()->getPosition(nX, nY);
        pDialog->getTable()->getSize(nW, nH);
        EXPECT_EQ(nX, (640 - nW) / 2) << sCode;
        EXPECT_EQ(nY, (480 - nH) / 2) << sCode;
        EXPECT_TRUE(app.isCursorVisible());
        {
            qoxtest::DummyScreen screen(640, 480);
            screen.render();
            EXPECT_TRUE(screen.save("powerupinfo_" + sCode));
        }
        m_session.key(kKeyEnter);
        ASSERT_EQ(m_session.top(), m_pBelow);
    }
}

TEST_F(PowerupInfoTest, EnterSpacePadEnterAndOkCloseItEscapeDoesNot) {
    const struct {
        int nKey; // 0: a click on OK
        const char* pName;
    } kCases[] = {{kKeyEnter, "Enter"}, {kKeySpace, "Space"}, {kKeyPadEnter, "keypad Enter"}, {0, "OK"}};
    for (const auto& c : kCases) {
        PowerupInfoMode* pDialog = open(1);
        m_session.key(kKeyEscape);
        EXPECT_EQ(m_session.top(), pDialog) << "Escape leaves it open";
        if (c.nKey != 0) {
            m_session.key(c.nKey);
        } else {
            Rect r = qoxtest::spritesOf<Button>(*pDialog)[0]->getScreenRect();
            m_session.click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        }
        EXPECT_EQ(m_session.top(), m_pBelow) << c.pName;
        EXPECT_FALSE(m_session.app().isCursorVisible()) << c.pName << ": the cursor is hidden again";
    }
    EXPECT_TRUE(qoxtest::linesWith(m_journal, "below:callback").empty()) << "nobody is told";
}

TEST_F(PowerupInfoTest, ThePlayScreenExplainsAPowerupOnlyTheFirstTimeAPlayerPicksItUp) {
    QOXPlayer player;
    PlayMode* pPlay = new PlayMode("bar", 1, 1, &player, 5);
    m_session.app().startMode(pPlay);
    ASSERT_TRUE(m_session.runUntil([&] { return pPlay->isReady(); }, 300));
    pPlay->activatePowerup(2);
    m_session.frames(1);
    PowerupInfoMode* pInfo = dynamic_cast<PowerupInfoMode*>(m_session.top());
    ASSERT_NE(pInfo, nullptr);
    EXPECT_TRUE(player.getFlags().get(2)) << "the explanation is recorded as seen";
    std::vector<Label*> vLabels = qoxtest::spritesOf<Label>(*pInfo);
    ASSERT_EQ(vLabels.size(), 1u);
    EXPECT_EQ(vLabels[0]->getText(), m_session.app().getString("PowerupSoapHands"));
    {
        qoxtest::DummyScreen screen(640, 480);
        screen.render();
        EXPECT_TRUE(screen.save("powerupinfo_over_the_bar"));
    }
    m_session.key(kKeySpace);
    ASSERT_EQ(m_session.top(), pPlay);
    pPlay->activatePowerup(2);
    m_session.frames(1);
    EXPECT_EQ(m_session.top(), pPlay) << "seen before: no explanation";
    pPlay->activatePowerup(1);
    m_session.frames(1);
    EXPECT_NE(dynamic_cast<PowerupInfoMode*>(m_session.top()), nullptr) << "another power-up is new";
}

} // namespace
