// The options dialog over a recording mode in an application on the test doubles: its sections,
// the volumes set while the sliders are dragged (heard by a recording audio driver and written to
// the settings), the display and depth choices against a driver that refuses them and, on the
// real renderer over SDL's dummy video driver, a fullscreen switch that succeeds; the answers with
// and without a target. The dialog's frame is written as a BMP.
#include "fenlow/ui/gameoptions.h"

#include "fenlow/app/gamemode.h"
#include "fenlow/sdl/sdl_d3d7video.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/label.h"
#include "support/app_harness.h"
#include "support/exception_text.h"
#include "support/recording_audio.h"
#include "support/recording_mode.h"
#include "support/sdl_image_app.h"
#include "support/ui_screen.h"
#include "support/ui_theme_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ORV::SmartPtr;
using qoxtest::Journal;
using qoxtest::RecordingMode;

namespace {

const char* const kStrings =
    "GOD_GameOptions Options\nGOD_SoundVolume Sound\nGOD_MusicVolume Music\n"
    "GOD_FullScreen Full screen\nGOD_Windowed Window\nGOD_16BPP 16 bit\nGOD_24BPP 24 bit\n"
    "GOD_32BPP 32 bit\nGOD_BtnContinue Continue\nGOD_BtnExit Exit\nGOD_BtnOK OK\n"
    "GOD_CantToggle Not possible\n";

// The application's fake video driver with its display and depth handed on to a real one.
class LentDisplayDriver : public qoxtest::FakeVideoDriver {
public:
    explicit LentDisplayDriver(IVideoDriver* pReal) : m_pReal(pReal) {}
    bool isFullscreen() override { return m_pReal->isFullscreen(); }
    void setFullscreen(bool bFullscreen) override { m_pReal->setFullscreen(bFullscreen); }
    int getBitsPerPixel() override { return m_pReal->getBitsPerPixel(); }
    void setBitsPerPixel(int nBits) override { m_pReal->setBitsPerPixel(nBits); }

private:
    IVideoDriver* m_pReal; // the renderer on SDL's dummy driver; borrowed
};

class GameOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().addBuiltinResources();
        m_app.harness().mount({{"strings.txt", kStrings}});
        app().loadStringTable("strings.txt");
        qoxtest::installThemeFixture(
            app(), "radiobuttonimages rb_off rb_on\nsliderimages sl_empty sl_full sl_thumb\n"
                   "longseparator deco_bar\nshortseparator deco_small\n");
        m_app.harness().mount({{"tick.wav", "tick"}});
        m_pAudio = new qoxtest::RecordingAudioDriver(app());
        m_pBelow = new RecordingMode(&m_journal, "below", GameMode::kActive | GameMode::kVisible);
        app().startMode(m_pBelow);
    }
    void TearDown() override {
        if (m_pLentDriver != nullptr) {
            m_app.harness().platform()->m_pVideo = m_pOwnDriver;
            delete m_pLentDriver;
        }
        delete m_pAudio;
    }
    GameApp& app() { return m_app.app(); }
    GameOptionsDialog* open(ICallbackTarget* pTarget, int nSections) {
        GameOptionsDialog* pDialog = new GameOptionsDialog(pTarget, 21, 22);
        pDialog->setSections(nSections);
        app().startMode(pDialog);
        return pDialog;
    }
    // The renderer over SDL's dummy driver becomes the application's video driver.
    void lendScreenDriver() {
        m_pOwnDriver = m_app.harness().platform()->m_pVideo;
        m_pLentDriver = new LentDisplayDriver(m_screen.driver());
        m_app.harness().platform()->m_pVideo = m_pLentDriver;
    }
    void click(const SmartPtr<Control>& pControl) { m_app.harness().clickAt(pControl->getScreenPixelRect()); }
    int ticks() {
        int nTicks = 0;
        for (const auto& play : m_pAudio->m_plays) {
            nTicks += play.sName == "tick.wav" ? 1 : 0;
        }
        return nTicks;
    }
    std::vector<std::string> belowHeard() { return qoxtest::linesWith(m_journal, "below:callback"); }

    Journal m_journal;
    qoxtest::SdlImageApp m_app;
    qoxtest::DummyScreen m_screen{640, 480};
    qoxtest::RecordingAudioDriver* m_pAudio = nullptr;
    RecordingMode* m_pBelow = nullptr;                 // owned by the application
    qoxtest::FakeVideoDriver* m_pOwnDriver = nullptr;  // the harness's, while the lent one stands in
    qoxtest::FakeVideoDriver* m_pLentDriver = nullptr; // owned by the test
    int m_nLast = 0;                                   // runFrame's clock
    int m_nNext = 0;
};

using Lines = std::vector<std::string>;

TEST_F(GameOptionsTest, TheSectionMaskChoosesTheRows) {
    const struct {
        int nSections;
        int nLayoutRows; // title and separator rows, controls, buttons
        int nControlRows;
        int nDisplay;
        int nDepth;
    } cases[] = {{5, 2, 4, 2, 0}, {13, 4, 4, 2, 0}, {15, 4, 5, 2, 3}, {2, 2, 2, 0, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nSections);
        GameOptionsDialog* pDialog = open(nullptr, c.nSections);
        EXPECT_EQ(pDialog->getTable()->getName(), "GameOptionsDialog");
        EXPECT_EQ(pDialog->getTable()->getRowCount(), c.nLayoutRows);
        EXPECT_EQ(pDialog->getControlsTable()->getRowCount(), c.nControlRows);
        EXPECT_EQ(pDialog->getDisplayGroup().getLength(), c.nDisplay);
        EXPECT_EQ(pDialog->getDepthGroup().getLength(), c.nDepth);
        EXPECT_EQ(ORV::notNULL(pDialog->getSoundSlider()), (c.nSections & 4) != 0);
        if ((c.nSections & 8) != 0) {
            Label* pTitle = dynamic_cast<Label*>(pDialog->getTable()->getObject(0, 0, 0).get());
            ASSERT_NE(pTitle, nullptr);
            EXPECT_EQ(pTitle->getText(), "Options");
            Sprite* pSeparator = dynamic_cast<Sprite*>(pDialog->getTable()->getObject(1, 0, 0).get());
            EXPECT_EQ(pSeparator->getImage().get(), app().getImage("deco_bar").get());
        }
        if (c.nDepth > 0) {
            // The fake driver stays at 32 bits.
            EXPECT_TRUE(pDialog->getDepthGroup()[2]->isChecked());
        }
        pDialog->callback(GameOptionsDialog::kIdContinue, 0);
        app().runFrame(m_nLast, m_nNext, false);
    }
}

TEST_F(GameOptionsTest, DraggingTheSlidersSetsTheVolumesAtOnce) {
    app().setSoundVolume(100);
    app().setMusicVolume(40);
    GameOptionsDialog* pDialog = open(nullptr, 13);
    pDialog->setTestSound(app().getSample("tick.wav"));
    SmartPtr<HSlider> pSound = pDialog->getSoundSlider();
    SmartPtr<HSlider> pMusic = pDialog->getMusicSlider();
    EXPECT_EQ(pSound->getValue(), 100);
    EXPECT_EQ(pMusic->getValue(), 40);

    // The track starts 10 pixels right of the slider; 255 values over 100 pixels.
    int nTrackX = pSound->getX() + 10;
    int nY = pSound->getY() + 5;
    m_app.harness().pressPointer(1, nTrackX + 50, nY);
    m_app.harness().movePointer(nTrackX + 51, nY);
    m_app.harness().movePointer(nTrackX + 60, nY);
    m_app.harness().releasePointer(1, nTrackX + 60, nY);
    EXPECT_EQ(pSound->getValue(), 153);
    EXPECT_EQ(app().getSoundVolume(), 153);
    EXPECT_FLOAT_EQ(m_pAudio->getSoundVolume(), 153 / 255.0f);
    // One test sound per value reached (50 -> 128, 51 -> 130, 60 -> 153).
    EXPECT_EQ(ticks(), 3);

    nTrackX = pMusic->getX() + 10;
    m_app.harness().pressPointer(1, nTrackX + 100, pMusic->getY() + 5);
    m_app.harness().releasePointer(1, nTrackX + 100, pMusic->getY() + 5);
    EXPECT_EQ(app().getMusicVolume(), 255);
    EXPECT_FLOAT_EQ(m_pAudio->getMusicVolume(), 1.0f);
    EXPECT_EQ(ticks(), 3);

    // The application writes the volumes into the settings.
    app().saveSettings();
    EXPECT_STREQ(app().getSetting("SoundVolume"), "153");
    EXPECT_STREQ(app().getSetting("MusicVolume"), "255");
}

TEST_F(GameOptionsTest, ARefusedDepthShowsTheMessageAndKeepsTheDriversChoice) {
    GameOptionsDialog* pDialog = open(nullptr, 15);
    RadioGroup& depth = pDialog->getDepthGroup();
    click(SmartPtr<Control>(depth[1]->getCaptionButton()));
    EXPECT_FALSE(depth[1]->isChecked());
    EXPECT_TRUE(depth[2]->isChecked());
    EXPECT_FALSE(app().hasSetting("BPP"));
    GameMode* pTop = app().getTopMode();
    ASSERT_NE(pTop, pDialog);
    EXPECT_NE(dynamic_cast<DlgMessage*>(pTop), nullptr);
    m_screen.render();
    EXPECT_TRUE(m_screen.save("ui_options_refused"));
    // Its OK only closes it.
    DlgMessage* pMessage = dynamic_cast<DlgMessage*>(pTop);
    click(SmartPtr<Control>(dynamic_cast<Control*>(pMessage->getButtonTable()->getObject(0, 0, 0).get())));
    app().runFrame(m_nLast, m_nNext, false);
    EXPECT_EQ(app().getTopMode(), pDialog);
    EXPECT_TRUE(belowHeard().empty());
}

TEST_F(GameOptionsTest, FullscreenGoesThroughTheVideoDriver) {
    lendScreenDriver();
    GameOptionsDialog* pDialog = open(nullptr, 15);
    RadioGroup& display = pDialog->getDisplayGroup();
    EXPECT_FALSE(app().isFullscreen());
    EXPECT_TRUE(display[1]->isChecked());
    m_screen.render();
    EXPECT_TRUE(m_screen.save("ui_options"));

    click(SmartPtr<Control>(display[0]->getCheckButton()));
    EXPECT_TRUE(m_screen.driver()->isFullscreen());
    EXPECT_TRUE(display[0]->isChecked());
    EXPECT_FALSE(display[1]->isChecked());
    EXPECT_EQ(app().getTopMode(), pDialog);
    // A switch made elsewhere shows at the next frame; a click on the chosen one keeps it.
    m_screen.driver()->setFullscreen(false);
    pDialog->update(0.016f);
    EXPECT_TRUE(display[1]->isChecked());
    click(SmartPtr<Control>(display[1]->getCaptionButton()));
    EXPECT_TRUE(display[1]->isChecked());
    EXPECT_FALSE(app().isFullscreen());

    // A depth the driver takes is stored.
    click(SmartPtr<Control>(pDialog->getDepthGroup()[0]->getCheckButton()));
    EXPECT_EQ(m_screen.driver()->getBitsPerPixel(), 16);
    EXPECT_STREQ(app().getSetting("BPP"), "16");
    EXPECT_EQ(app().getTopMode(), pDialog);
}

TEST_F(GameOptionsTest, TheButtonsAnswerTheTargetOrNobody) {
    GameOptionsDialog* pAlone = open(nullptr, 13);
    SmartPtr<Table> pButtons = pAlone->getButtonsTable();
    ASSERT_EQ(pButtons->getCellCount(0), 1);
    Button* pOk = dynamic_cast<Button*>(pButtons->getObject(0, 0, 0).get());
    ASSERT_NE(pOk, nullptr);
    EXPECT_EQ(pOk->getText(), "GOD_BtnOK");
    EXPECT_EQ(qoxtest::thrownMessage<ORV::AssertFailException>([&] { pAlone->callback(1, 0); }),
              "Assertion failed : m_pNotifyMode");
    click(SmartPtr<Control>(pOk));
    app().runFrame(m_nLast, m_nNext, false);
    EXPECT_EQ(app().getTopMode(), m_pBelow);
    EXPECT_TRUE(belowHeard().empty());

    for (int nButton = 0; nButton < 2; ++nButton) {
        GameOptionsDialog* pDialog = open(m_pBelow, 13);
        ASSERT_EQ(pDialog->getButtonsTable()->getCellCount(0), 2);
        Button* pButton = dynamic_cast<Button*>(pDialog->getButtonsTable()->getObject(0, nButton, 0).get());
        EXPECT_EQ(pButton->getText(), nButton == 0 ? "GOD_BtnContinue" : "GOD_BtnExit");
        click(SmartPtr<Control>(pButton));
        app().runFrame(m_nLast, m_nNext, false);
        EXPECT_EQ(app().getTopMode(), m_pBelow);
    }
    EXPECT_EQ(belowHeard(), (Lines{"below:callback 21 0", "below:callback 22 0"}));
}

} // namespace
