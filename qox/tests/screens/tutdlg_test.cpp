// The tutorial dialog on the game's real archives and theme, over a recording mode that stands
// for the play screen: what it shows (the text, the power-up icons asked for by the end marker,
// the OK button), where it stands (raised by 40 pixels, kept there when it regains focus), and
// how it closes (the keys and OK send the id given at construction, before the dialog ends;
// Escape does nothing). The dialogs are drawn by the real renderer and written as pictures.
#include "qox/screens/tutdlg.h"

#include "fenlow/graphics/font.h"
#include "fenlow/graphics/image.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/uitable.h"
#include "qox/screens/powerupinfo.h"
#include "support/game_session.h"
#include "support/recording_mode.h"
#include "support/ui_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kKeyEnter = 13, kKeyEscape = 27, kKeySpace = 32, kKeyPadEnter = 271;

class TutorialDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_session.ok());
        m_pPlay = new qoxtest::RecordingMode(&m_journal, "play");
        m_session.app().startMode(m_pPlay);
        m_session.frames(1);
    }
    // Starts a dialog over the recording mode and runs a frame.
    TutorialDialog* open(const std::string& sText, int nId = 3, bool bCentered = false) {
        TutorialDialog* pDialog = new TutorialDialog(m_pPlay, sText.c_str(), nId, bCentered);
        m_session.app().startMode(pDialog);
        m_session.frames(1);
        return pDialog;
    }
    std::vector<std::string> callbacks() { return qoxtest::linesWith(m_journal, "play:callback"); }

    qoxtest::Journal m_journal; // outlives the session, whose modes write into it
    qoxtest::GameSession m_session{QOX_GAME_DIR};
    qoxtest::RecordingMode* m_pPlay = nullptr; // owned by the application
};

TEST_F(TutorialDialogTest, ATextEndingInThePowerupMarkerShowsTheFourIconsInIndexOrder) {
    TutorialDialog* pDialog = open("Power-ups help in many ways:<POWERUPS>");
    EXPECT_EQ(pDialog->getText(), "Power-ups help in many ways:");
    EXPECT_TRUE(pDialog->hasPowerupRow());
    std::vector<Label*> vLabels = qoxtest::spritesOf<Label>(*pDialog);
    ASSERT_EQ(vLabels.size(), 1u);
    EXPECT_EQ(vLabels[0]->getText(), "Power-ups help in many ways:");
    // The icons are the sprites that are neither the label, the button, the shade nor the frame:
    // four copies of the cached icons with their corner as insertion point, left to right.
    std::vector<std::pair<int, long long>> vIcons;
    std::vector<long long> vWanted;
    for (const char* pCode : PowerupInfoMode::s_apCodes) {
        vWanted.push_back(
            qoxtest::pictureSum(*m_session.app().getImage((std::string("powerup_") + pCode).c_str())));
    }
    ORV::List<ORV::SmartPtr<Sprite>> lSprites = pDialog->getAllSprites();
    for (auto* p = lSprites.getHeadNode(); p; p = p->next) {
        ORV::SmartPtr<Image> pImage = p->value->getImage();
        if (pImage &&
            std::find(vWanted.begin(), vWanted.end(), qoxtest::pictureSum(*pImage)) != vWanted.end()) {
            EXPECT_EQ(pImage->getInsPointX(), 0);
            EXPECT_EQ(pImage->getInsPointY(), 0);
            vIcons.push_back({p->value->getX(), qoxtest::pictureSum(*pImage)});
        }
    }
    std::sort(vIcons.begin(), vIcons.end());
    ASSERT_EQ(vIcons.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(vIcons[i].second, vWanted[i]) << "icon " << i << " is " << PowerupInfoMode::s_apCodes[i];
        EXPECT_GT(vIcons[i].first, vLabels[0]->getScreenRect().left) << "inside the dialog";
    }
    qoxtest::DummyScreen screen(640, 480);
    screen.render();
    EXPECT_TRUE(screen.save("tutdlg_powerups"));
}

TEST_F(TutorialDialogTest, TheMarkerElsewhereIsPlainText) {
    for (const char* pText :
         {"<POWERUPS> at the start", "In <POWERUPS> the middle", "<POWERUPS", "<POWERUPS>x"}) {
        TutorialDialog* pDialog = open(pText);
        EXPECT_EQ(pDialog->getText(), pText);
        EXPECT_FALSE(pDialog->hasPowerupRow()) << pText;
        m_session.key(kKeyEnter);
    }
    TutorialDialog* pOnly = open("<POWERUPS>");
    EXPECT_EQ(pOnly->getText(), "");
    EXPECT_TRUE(pOnly->hasPowerupRow());
}

TEST_F(TutorialDialogTest, TheLabelIsAsHighAsTheWrappedTextAndWearsTheGameStyle) {
    std::string sLong;
    for (int i = 0; i < 12; ++i) {
        sLong += "Rovia carries one mug in each hand and serves them quickly. ";
    }
    for (const std::string& sText : {std::string("Short."), sLong}) {
        TutorialDialog* pDialog = open(sText);
        std::vector<Label*> vLabels = qoxtest::spritesOf<Label>(*pDialog);
        ASSERT_EQ(vLabels.size(), 1u);
        Label& label = *vLabels[0];
        EXPECT_EQ(label.getFixedWidth(), TutorialDialog::kTextWidth);
        EXPECT_EQ(label.getLines(),
                  label.getFont()->wrapText(sText.c_str(), TutorialDialog::kTextWidth).getLength());
        EXPECT_EQ(label.getFont()->getColor(), Color(0, 0, 0, 255));
        EXPECT_TRUE(label.getFont()->hasShadow());
        EXPECT_EQ(label.getFont()->getShadowColor(), Color(255, 128, 0, 255));
        m_session.key(kKeyEnter);
    }
    EXPECT_GT(qoxtest::spritesOf<Label>(*open(sLong))[0]->getLines(), 3) << "the long text wraps";
    qoxtest::DummyScreen screen(640, 480);
    screen.render();
    EXPECT_TRUE(screen.save("tutdlg_long_text"));
}

TEST_F(TutorialDialogTest, ItStandsFortyPixelsAboveTheCentreAndStaysThere) {
    TutorialDialog* pCentred = open("Centred.", 3, true);
    int nX = 0, nY = 0, nW = 0, nH = 0;
    pCentred->getTable()->getPosition(nX, nY);
    pCentred->getTable()->getSize(nW, nH);
    EXPECT_EQ(nX, (640 - nW) / 2);
    EXPECT_EQ(nY, (480 - nH) / 2);
    m_session.key(kKeyEnter);

    TutorialDialog* pRaised = open("Centred.", 3, false);
    int nRx = 0, nRy = 0;
    pRaised->getTable()->getPosition(nRx, nRy);
    EXPECT_EQ(nRx, nX);
    EXPECT_EQ(nRy, nY - TutorialDialog::kRaise);
    // Another dialog over it and gone again: it regains focus where it stood.
    TutorialDialog* pOver = new TutorialDialog(nullptr, "Over.", 3, true);
    m_session.app().startMode(pOver);
    m_session.frames(1);
    m_session.key(kKeyEnter);
    ASSERT_EQ(m_session.top(), pRaised);
    int nAx = 0, nAy = 0;
    pRaised->getTable()->getPosition(nAx, nAy);
    EXPECT_EQ(nAx, nRx);
    EXPECT_EQ(nAy, nRy);
    EXPECT_TRUE(m_session.app().isCursorVisible());
}

TEST_F(TutorialDialogTest, EnterSpacePadEnterAndOkSendTheGivenIdBeforeTheDialogEnds) {
    enum How { kKey, kOk };
    const struct {
        How how;
        int nKey;
        const char* pName;
    } kCases[] = {{kKey, kKeyEnter, "Enter"},
                  {kKey, kKeySpace, "Space"},
                  {kKey, kKeyPadEnter, "keypad Enter"},
                  {kOk, 0, "OK"}};
    for (const auto& c : kCases) {
        m_journal.clear();
        TutorialDialog* pDialog = open("Close me.", 7);
        GameMode* pTopWhenTold = nullptr;
        m_pPlay->m_actions["callback"] = [&] { pTopWhenTold = m_session.top(); };
        if (c.how == kKey) {
            m_session.key(c.nKey);
        } else {
            std::vector<Button*> vButtons = qoxtest::spritesOf<Button>(*pDialog);
            ASSERT_EQ(vButtons.size(), 1u);
            Rect r = vButtons[0]->getScreenRect();
            m_session.click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        }
        EXPECT_EQ(callbacks(), std::vector<std::string>{"play:callback 7 0"}) << c.pName;
        EXPECT_EQ(pTopWhenTold, pDialog) << c.pName << ": the target hears while the dialog is on top";
        EXPECT_EQ(m_session.top(), m_pPlay) << c.pName;
        m_pPlay->m_actions.erase("callback");
    }
    // Escape and other keys leave it open.
    m_journal.clear();
    TutorialDialog* pDialog = open("Stay.", 7);
    m_session.key(kKeyEscape);
    m_session.key('a');
    EXPECT_EQ(m_session.top(), pDialog);
    EXPECT_TRUE(callbacks().empty());
}

} // namespace
