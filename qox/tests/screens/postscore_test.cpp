// The score-posting dialog on the game's real content and its layout file: the name it starts
// with, the post button following the name as it is typed and deleted, the score, the edit-box
// picture provided once, a post that reaches the browser with every value URL-encoded and the
// name kept in the player record, cancel, and layout files that lack an item or give it the wrong
// type. The dialog is written as a picture.
#include "qox/screens/postscore.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/app/links.h"
#include "fenlow/graphics/image.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/editbox.h"
#include "fenlow/ui/label.h"
#include "orv2/error.h"
#include "qox/app/qoxplayer.h"
#include "support/game_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const int kBackspace = 8;

class PostScoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_screen.isStarted()) << m_screen.startError();
        m_player.setName("Mia");
    }

    PostScoreMode* start(int nScore, const char* pCode) {
        PostScoreMode* pDialog = new PostScoreMode(nScore, pCode, &m_player);
        m_screen.app().startMode(pDialog);
        m_screen.frames(1);
        return pDialog;
    }
    void type(const std::string& sText) {
        for (char c : sText) {
            m_screen.key(static_cast<unsigned char>(c), static_cast<unsigned char>(c));
        }
        m_screen.frames(2);
    }

    qoxtest::GameScreen m_screen;
    QOXPlayer m_player;
};

TEST_F(PostScoreTest, NameScoreAndThePostButtonFollowingTheName) {
    PostScoreMode* pDialog = start(1250, "ABCD");
    // No post name yet: the profile name, which becomes the post name.
    EXPECT_STREQ(pDialog->getNameEdit()->getText().c_str(), "Mia");
    EXPECT_TRUE(pDialog->getNameEdit()->hasFocus());
    EXPECT_STREQ(pDialog->getScoreLabel()->getText().c_str(), "$1250");
    EXPECT_TRUE(pDialog->getPostButton()->isEnabled());
    EXPECT_TRUE(m_screen.savePicture("postscore_dialog"));
    for (int i = 0; i < 3; ++i) {
        m_screen.key(kBackspace);
    }
    m_screen.frames(2);
    EXPECT_STREQ(pDialog->getNameEdit()->getText().c_str(), "");
    EXPECT_FALSE(pDialog->getPostButton()->isEnabled());
    type("Z");
    EXPECT_TRUE(pDialog->getPostButton()->isEnabled());
    // Cancel ends it; the name typed is not stored.
    Button* pCancel = nullptr;
    ORV::List<ORV::SmartPtr<Control>> lControls = pDialog->getControls();
    for (int i = 0; i < lControls.getLength(); ++i) {
        Button* pButton = dynamic_cast<Button*>(lControls.get(i).get());
        if (pButton != nullptr && pButton != pDialog->getPostButton().get()) {
            pCancel = pButton;
        }
    }
    ASSERT_NE(pCancel, nullptr);
    m_screen.clickControl(pCancel);
    EXPECT_TRUE(m_screen.framesUntilGone(pDialog, 3));
    EXPECT_STREQ(m_player.m_sPostName.c_str(), "Mia");
    EXPECT_TRUE(m_screen.opened().empty());
}

TEST_F(PostScoreTest, PostSendsEncodedValuesAndKeepsTheName) {
    m_player.m_sPostName = "Old";
    PostScoreMode* pDialog = start(987, "KQ&=?");
    // A player who posted before sees that name.
    EXPECT_STREQ(pDialog->getNameEdit()->getText().c_str(), "Old");
    for (int i = 0; i < 3; ++i) {
        m_screen.key(kBackspace);
    }
    type("Al&Bo?x=1");
    ASSERT_STREQ(pDialog->getNameEdit()->getText().c_str(), "Al&Bo?x=1");
    m_screen.clickControl(pDialog->getPostButton().get());
    EXPECT_TRUE(m_screen.framesUntilGone(pDialog, 3));
    ASSERT_EQ(m_screen.opened().size(), 1u);
    EXPECT_EQ(m_screen.opened()[0], std::string(getHighScorePageSpec().c_str()) +
                                        "&name=Al%26Bo%3Fx%3D1&score=987&code=KQ%26%3D%3F");
    EXPECT_STREQ(m_player.m_sPostName.c_str(), "Al&Bo?x=1");
    std::string sLog = m_screen.log();
    EXPECT_NE(sLog.find("B: >PSM\n"), std::string::npos);
    EXPECT_NE(sLog.find("B: <PSM\n"), std::string::npos);
}

TEST_F(PostScoreTest, EditBackPictureIsProvidedOnce) {
    EXPECT_FALSE(m_screen.app().imageExists(PostScoreMode::kEditBackImage));
    PostScoreMode* pDialog = start(1, "");
    ORV::SmartPtr<Image> pBack = m_screen.app().getImage(PostScoreMode::kEditBackImage);
    EXPECT_EQ(pBack->getWidth(), 150);
    EXPECT_EQ(pBack->getHeight(), 28);
    EXPECT_EQ(pBack->getAlpha(), 128);
    pDialog->endMode();
    m_screen.frames(1);
    start(2, "");
    EXPECT_EQ(m_screen.app().getImage(PostScoreMode::kEditBackImage).get(), pBack.get());
}

TEST_F(PostScoreTest, LayoutWithoutAnItemOrWithTheWrongTypeIsRefused) {
    const char* const apLayouts[] = {
        // No TotalScore.
        "table\n{\neditbox name:PostName\n{\nwidth 100\n}\nbutton name:BtnPost\n{\ntext Post\n}\n"
        "button name:BtnCancel\n{\ntext Cancel\n}\n}\n",
        // PostName is a label.
        "table\n{\nlabel name:PostName\n{\ntext x\n}\nbutton name:BtnPost\n{\ntext Post\n}\n"
        "button name:BtnCancel\n{\ntext Cancel\n}\nlabel name:TotalScore\n{\ntext $0\n}\n}\n",
    };
    for (const char* pLayout : apLayouts) {
        m_screen.mountInFront({{"postscore.ui", pLayout}});
        PostScoreMode* pDialog = new PostScoreMode(5, "", &m_player);
        try {
            m_screen.app().startMode(pDialog);
            ADD_FAILURE() << "accepted:\n" << pLayout;
        } catch (const ORV::FatalErrorException& e) {
            EXPECT_NE(std::string(e.getMessage()).find("postscore.ui : item '"), std::string::npos)
                << e.getMessage();
        }
        if (m_screen.isOnStack(pDialog)) {
            pDialog->endMode();
            m_screen.frames(1);
        }
    }
}

} // namespace
