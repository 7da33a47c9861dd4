// The pause shown while a web page is open, on the game's real content and the virtual clock:
// the waiting message with the audio paused and no button, the button and the "come back" text
// after five seconds of frames, and resuming by the button or by a key (not Enter alone), which
// puts the window back into the fullscreen state the pause came up in and resumes the audio.
// Both states are written as pictures.
#include "qox/screens/fullpause.h"

#include "fenlow/graphics/font.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/label.h"
#include "support/game_screen.h"
#include "support/recording_audio.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Also remembers whether the audio is paused.
class PausableAudio : public qoxtest::RecordingAudioDriver {
public:
    using RecordingAudioDriver::RecordingAudioDriver;
    void setPaused(bool bPaused) override { m_bPaused = bPaused; }
    bool m_bPaused = false;
};

const int kKeyEnter = 13, kKeyEscape = 27, kKeySpace = 32;

class FullPauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_screen.isStarted()) << m_screen.startError();
        m_pAudio.reset(new PausableAudio(m_screen.app()));
    }

    // The pause comes up as the menu brings it up before a page opens: on top while the window
    // is still in the state given, which it then leaves (minimized, out of fullscreen).
    FullPauseDialog* start(bool bFullscreen) {
        QOXApp& app = m_screen.app();
        app.setFullscreen(bFullscreen);
        app.showPauseDialog();
        FullPauseDialog* pDialog = dynamic_cast<FullPauseDialog*>(app.getTopMode());
        GameApp::minimizeApp();
        m_screen.frames(1);
        return pDialog;
    }
    // Frames until the button shows (at most 10 s); the seconds of the virtual clock it took.
    float secondsUntilButton(FullPauseDialog* pDialog) {
        int nStart = m_screen.app().getTicks();
        for (int i = 0; i < 1000 && !pDialog->getButton()->isVisible(); ++i) {
            m_screen.frames(1);
        }
        return (m_screen.app().getTicks() - nStart) / 1000.0f;
    }
    bool fullscreen() { return m_screen.app().isFullscreen(); }

    qoxtest::GameScreen m_screen;
    std::unique_ptr<PausableAudio> m_pAudio; // made after the game, gone before it
};

TEST_F(FullPauseTest, WaitsFiveSecondsThenOffersTheButtonThatResumes) {
    FullPauseDialog* pDialog = start(true);
    ASSERT_NE(pDialog, nullptr);
    EXPECT_TRUE(pDialog->wasFullscreen());
    EXPECT_FALSE(fullscreen());
    EXPECT_TRUE(m_pAudio->m_bPaused);
    ORV::SmartPtr<Label> pLabel = pDialog->getLabel();
    EXPECT_EQ(pLabel->getText(), m_screen.app().getString("WaitForURL"));
    int nLines = pLabel->getFont()->wrapText(m_screen.app().getString("WaitForURL"), 500).getLength();
    EXPECT_GE(nLines, 2);
    EXPECT_EQ(pLabel->getLines(), nLines);
    EXPECT_FALSE(pDialog->getButton()->isVisible());
    EXPECT_TRUE(m_screen.savePicture("fullpause_waiting"));

    // A click where the button will be does nothing while it is hidden.
    m_screen.clickControl(pDialog->getButton().get());
    m_screen.frames(2);
    ASSERT_TRUE(m_screen.isOnStack(pDialog));

    float fWaited = secondsUntilButton(pDialog);
    EXPECT_GE(fWaited, 4.9f);
    EXPECT_LE(fWaited, 5.2f);
    EXPECT_TRUE(pDialog->getButton()->isVisible());
    EXPECT_EQ(pLabel->getText(), m_screen.app().getString("ToUnpause"));
    EXPECT_EQ(pLabel->getLines(), nLines);
    // The new text fits the lines the first one was given.
    EXPECT_LE(pLabel->getFont()->wrapText(m_screen.app().getString("ToUnpause"), 500).getLength(), nLines);
    EXPECT_TRUE(m_pAudio->m_bPaused);
    m_screen.frames(120);
    EXPECT_TRUE(pDialog->getButton()->isVisible()) << "never hides again";
    EXPECT_TRUE(m_screen.savePicture("fullpause_come_back"));

    m_screen.clickControl(pDialog->getButton().get());
    EXPECT_TRUE(m_screen.framesUntilGone(pDialog, 5));
    EXPECT_TRUE(fullscreen());
    EXPECT_FALSE(m_pAudio->m_bPaused);
}

TEST_F(FullPauseTest, KeysResumeAtOnceButEnterAloneDoesNot) {
    struct Case {
        const char* pWhat;
        int nKey;
        bool bFullscreen; // the state the pause came up in, and is left in
        bool bResumes;
    };
    const Case cases[] = {{"Escape", kKeyEscape, true, true},
                          {"Space", kKeySpace, false, true},
                          {"a letter", 'a', true, true},
                          {"Enter", kKeyEnter, true, false}};
    for (const Case& c : cases) {
        FullPauseDialog* pDialog = start(c.bFullscreen);
        ASSERT_NE(pDialog, nullptr) << c.pWhat;
        m_screen.key(c.nKey, c.nKey == 'a' ? 'a' : 0);
        m_screen.frames(3);
        EXPECT_EQ(!m_screen.isOnStack(pDialog), c.bResumes) << c.pWhat;
        EXPECT_EQ(m_pAudio->m_bPaused, !c.bResumes) << c.pWhat;
        if (c.bResumes) {
            EXPECT_EQ(fullscreen(), c.bFullscreen) << c.pWhat;
        } else {
            EXPECT_FALSE(fullscreen()) << c.pWhat;
            pDialog->callback(FullPauseDialog::kIdResume, 0);
            m_screen.frames(1);
        }
    }
    // Enter with Alt resumes too when it reaches the dialog (the application takes Alt+Enter
    // from the keyboard as its fullscreen switch before any screen sees it).
    FullPauseDialog* pDialog = start(false);
    ASSERT_NE(pDialog, nullptr);
    EXPECT_FALSE(pDialog->onKeyDown(kKeyEnter, 0));
    EXPECT_TRUE(pDialog->onKeyDown(kKeyEnter, 0x100));
    EXPECT_TRUE(m_screen.framesUntilGone(pDialog, 5));
    EXPECT_FALSE(m_pAudio->m_bPaused);
}

} // namespace
