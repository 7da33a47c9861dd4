// The engine from start to end on a platform with a virtual clock and a scripted event queue:
// an application starts its drivers, loads a theme and an animation through its resources, runs
// a play mode with sprites, an animated sprite and a button-like control, and receives the
// pointer, clicks, keys and the window's close box (answered by an exit confirmation) as the
// frames go by; then it saves, clears the screen and shuts down.
#include "fenlow/app/gameapp.h"

#include "fenlow/animation/animation.h"
#include "fenlow/animation/animationcontrollers.h"
#include "fenlow/animation/animsprite.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/ui/control.h"
#include "fenlow/ui/theme.h"
#include "orv2/resource.h"
#include "support/app_harness.h"
#include "support/virtual_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using ORV::SmartPtr;
using qoxtest::ScriptedEvent;
using qoxtest::TempUser;
using qoxtest::VirtualPlatform;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

const int kKeyReturn = 13;
const int kTapId = 7;

// What the play mode and its button heard, kept outside the objects so that it outlives them.
struct Heard {
    std::vector<std::string> button; // the button's hooks
    std::vector<std::string> mode;   // the play mode's hooks (keys, clicks, callbacks)
    std::string typed;               // characters that reached the play mode
    std::set<int> walkerFrames;      // animation frames shown at the updates
    int nUpdates = 0;                // play mode updates
    float fPlayTime = 0.0f;          // seconds handed to the play mode
    bool bTooltipSeen = false;       // the button's tooltip was shown at some update
    bool bPlayDeleted = false;       // the play mode's destructor ran
    bool bConfirmDeleted = false;    // the confirmation's destructor ran
    int nConfirmDeletedAtPump = -1;  // the pump count when it ran
};

// A control that notifies its target when the left button is pressed and released over it.
class TapButton : public Control {
public:
    TapButton(Heard* pHeard, SmartPtr<Image> pImage, int nX, int nY)
        : Control(nX, nY, 20, true), m_pHeard(pHeard) {
        setImage(pImage);
        setHitTestMode(kHitCanvas);
        setFocusable(true);
        setId(kTapId);
    }
    void onAddedToMode() override { setTarget(getMode()); }
    void onMouseEnter() override { m_pHeard->button.push_back("enter"); }
    void onMouseLeave() override { m_pHeard->button.push_back("leave"); }
    bool onMouseDown(int nButton) override {
        m_pHeard->button.push_back("down " + std::to_string(nButton));
        m_bPressed = nButton == 1;
        return Control::onMouseDown(nButton);
    }
    bool onMouseUp(int nButton) override {
        m_pHeard->button.push_back("up " + std::to_string(nButton));
        bool bFire = m_bPressed && nButton == 1 && getMode()->getHoveredControl().get() == this;
        m_bPressed = false;
        return bFire && trigger();
    }
    void onFocusGained() override { m_pHeard->button.push_back("focus"); }
    void onFocusLost() override { m_pHeard->button.push_back("blur"); }

private:
    Heard* m_pHeard;
    bool m_bPressed = false;
};

// The screen being played: a background, a counter, a walking animation and the tap button.
class PlayMode : public GameMode {
public:
    explicit PlayMode(Heard* pHeard) : m_pHeard(pHeard) { setFlags(kActive | kVisible | kClearFirst); }
    ~PlayMode() override { m_pHeard->bPlayDeleted = true; }

    void onStart() override {
        SmartPtr<Image> pBack = createImage(640, 480, 0);
        pBack->fill(Color(40, 20, 0, 255));
        addSprite(new Sprite(pBack, 0, 0, 0));
        addSprite(new Sprite(getImage("counter"), 100, 300, 5));
        m_pWalker = new AnimSprite(getApp()->getAnimation("walker.anim"), 50, 200, 10);
        addSprite(m_pWalker);
        m_pWalker->addController(new SCPlayAnimation(false));
        m_pButton = new TapButton(m_pHeard, getImage("tapbutton"), 300, 220);
        addControl(m_pButton);
        m_pButton->setTooltip("Pour a beer");
    }
    void update(float fDt) override {
        ++m_pHeard->nUpdates;
        m_pHeard->fPlayTime += fDt;
        m_pHeard->walkerFrames.insert(m_pWalker->getFrame());
        Tooltip* pTip = m_pButton->getTooltip();
        if (pTip != nullptr && pTip->pSprite->isVisible()) {
            m_pHeard->bTooltipSeen = true;
        }
    }
    int callback(int nId, int nData) override {
        m_pHeard->mode.push_back("callback " + std::to_string(nId) + " " + std::to_string(nData));
        return 0;
    }
    bool onKeyDown(int nKey, int nModifiers) override {
        m_pHeard->mode.push_back("key " + std::to_string(nKey));
        return false;
    }
    bool onChar(int nChar) override {
        m_pHeard->typed += static_cast<char>(nChar);
        return true;
    }
    bool onMouseDown(int nButton, int nX, int nY) override {
        m_pHeard->mode.push_back("click " + std::to_string(nX) + "," + std::to_string(nY));
        return true;
    }
    bool onQuitRequested() override {
        m_pHeard->mode.push_back("quit?");
        return false;
    }

    SmartPtr<AnimSprite> m_pWalker;
    SmartPtr<TapButton> m_pButton;

private:
    Heard* m_pHeard;
};

// The exit confirmation: a dialog over the play screen; Return confirms.
class ConfirmMode : public GameMode {
public:
    ConfirmMode(Heard* pHeard, VirtualPlatform* pPlatform) : m_pHeard(pHeard), m_pPlatform(pPlatform) {
        setFlags(kActive | kVisible | kDrawBelow);
    }
    ~ConfirmMode() override {
        m_pHeard->bConfirmDeleted = true;
        m_pHeard->nConfirmDeletedAtPump = m_pPlatform->m_nPumps;
    }
    void onStart() override { addBackgroundShade(0.5f); }
    bool onKeyDown(int nKey, int nModifiers) override {
        if (nKey != kKeyReturn) {
            return false;
        }
        getApp()->quit(0);
        endMode();
        return true;
    }

private:
    Heard* m_pHeard;
    VirtualPlatform* m_pPlatform;
};

// The game's application: its start-up mounts the data, loads the theme and opens the play screen.
class BarApp : public GameApp {
public:
    explicit BarApp(Heard* pHeard) : m_pHeard(pHeard) {}

    void init() override {
        m_pPlatform = VirtualPlatform::withSdlImages();
        setPlatform(m_pPlatform);
        m_fnScript(m_pPlatform);
        initSystems(640, 480, 0, nullptr);
        mountData();
        loadTheme("bar.theme");
        setExitConfirmEnabled(true);
        startMode(new PlayMode(m_pHeard));
    }
    void showExitConfirm() override {
        m_pHeard->mode.push_back("confirm");
        startMode(new ConfirmMode(m_pHeard, m_pPlatform));
    }

    VirtualPlatform* m_pPlatform = nullptr;           // made by init, owned by the application
    std::function<void(VirtualPlatform*)> m_fnScript; // scripts the platform's input

private:
    void addPicture(const char* pName, int nW, int nH, Color color) {
        SmartPtr<Image> pImage = createImage(nW, nH, 0);
        pImage->fill(color);
        addImage(pName, pImage);
    }
    void mountData() {
        addPicture("counter", 200, 40, Color(120, 60, 20, 255));
        addPicture("tapbutton", 80, 40, Color(0, 160, 0, 255));
        addPicture("tipback", 150, 24, Color(250, 240, 200, 255));
        addPicture("walk0", 20, 40, Color(255, 0, 0, 255));
        addPicture("walk1", 20, 40, Color(0, 0, 255, 255));
        qoxtest::mountFiles(
            *this, {{"bar.theme", "# the bar's look\nbuttonstyle Tooltip\nbuttonimage normal tipback\n"},
                    {"walker.anim",
                     "load walk0\nload walk1\nseq walk fps 10 loop\nadd walk0\nadd walk1\ndefault walk\n"}});
    }

    Heard* m_pHeard;
};

TEST(EndToEndTest, ABarScreenRunsOnScriptedInputAndShutsDownCleanly) {
    TempUser user;
    Heard heard;
    BarApp* pApp = new BarApp(&heard);
    // The script, by pump (one per frame, 16 ms apart).
    pApp->m_fnScript = [](VirtualPlatform* pPlatform) {
        pPlatform->at(2, ScriptedEvent::move(330, 230)); // onto the button; it rests there
        pPlatform->at(30, ScriptedEvent::down(1, 330, 230));
        pPlatform->at(31, ScriptedEvent::up(1, 330, 230));
        pPlatform->at(33, ScriptedEvent::move(10, 10)); // away, and a click on the floor
        pPlatform->at(34, ScriptedEvent::down(1, 10, 10));
        pPlatform->at(35, ScriptedEvent::up(1, 10, 10));
        const char* pWord = "beer";
        for (int i = 0; pWord[i] != '\0'; ++i) {
            pPlatform->at(36 + i, ScriptedEvent::keyDown(pWord[i], 0, pWord[i]));
            pPlatform->at(36 + i, ScriptedEvent::keyUp(pWord[i]));
        }
        pPlatform->at(42, ScriptedEvent::of(ScriptedEvent::kQuit));   // the game asks first
        pPlatform->at(44, ScriptedEvent::of(ScriptedEvent::kQuit));   // ignored while it asks
        pPlatform->at(44, ScriptedEvent::keyDown('x', 0, 'x'));       // the dialog keeps keys
        pPlatform->at(46, ScriptedEvent::keyDown(kKeyReturn, 0, 13)); // confirmed
    };
    EXPECT_EQ(0, pApp->run());
    VirtualPlatform* pPlatform = pApp->m_pPlatform;

    // 47 frames, each paced at 16 ms, all drawn; the last one deleted the confirmation.
    EXPECT_EQ(47, pPlatform->m_nPumps);
    EXPECT_EQ(47, pPlatform->video()->m_nFrames);
    EXPECT_EQ(94, pApp->getFrameCounter());
    EXPECT_EQ(std::vector<int>(47, 16), pPlatform->m_delays);
    EXPECT_EQ(0, pPlatform->pending());
    EXPECT_TRUE(heard.bConfirmDeleted);
    EXPECT_EQ(47, heard.nConfirmDeletedAtPump); // after the 47th pump, in the same frame
    // The play screen was frozen under the confirmation (frames 43 to 46).
    EXPECT_EQ(43, heard.nUpdates);
    EXPECT_NEAR(43 * 0.016f, heard.fPlayTime, 1e-4);

    // The button: hover, press with focus, release firing its notification, then hover ended.
    EXPECT_THAT(heard.button, ElementsAre("enter", "down 1", "focus", "up 1", "up 1", "leave", "blur"));
    EXPECT_THAT(heard.mode, ElementsAre("callback 7 0", "click 10,10", "key 98", "key 101", "key 101",
                                        "key 114", "quit?", "confirm", "quit?"));
    EXPECT_EQ("beer", heard.typed);
    // The resting pointer brought up the button's tooltip; the animation played.
    EXPECT_TRUE(heard.bTooltipSeen);
    EXPECT_EQ(std::set<int>({0, 1}), heard.walkerFrames);

    // The run ended by saving and clearing the screen to black.
    ASSERT_EQ(1u, pPlatform->video()->m_clears.size());
    EXPECT_EQ(Color(0, 0, 0, 255), pPlatform->video()->m_clears[0]);
    EXPECT_NE("", qoxtest::readFileBytes(GameApp::getConfigFile().c_str()));

    EXPECT_FALSE(heard.bPlayDeleted);
    delete pApp;
    EXPECT_TRUE(heard.bPlayDeleted);
    EXPECT_EQ(nullptr, GameApp::get());
    std::string sLog = user.log();
    EXPECT_THAT(sLog, HasSubstr("G: Init done\n"));
    EXPECT_THAT(sLog, HasSubstr("\nG: Shutdown\n"));
    EXPECT_THAT(sLog, ::testing::EndsWith("G: ...modes\nG: ...resources\nG: ...platform\nG: Quit\n"));
}

} // namespace
