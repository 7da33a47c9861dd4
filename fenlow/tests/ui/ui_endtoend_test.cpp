// A menu screen built from the toolkit, run by the real main loop on the virtual-clock platform
// with scripted pointer and key input: a framed table of labels and buttons (a push button that
// closes the menu, a toggle, a button that disables the toggle) reacts to hover, press, release
// inside and outside and keys; chosen frames are drawn by the real renderer on SDL's dummy video
// driver, checked at the buttons' pixels and written as BMP files.
#include "fenlow/app/gameapp.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/theme.h"
#include "fenlow/ui/uitable.h"
#include "support/recording_audio.h"
#include "support/ui_screen.h"
#include "support/ui_theme_fixture.h"
#include "support/virtual_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using ORV::SmartPtr;
using qoxtest::ScriptedEvent;
using qoxtest::VirtualPlatform;
using ::testing::ElementsAre;

namespace {

const int kKeyReturn = 13;
const int kKeyEscape = 27;
enum { kOk = 1, kSound = 2, kMute = 3 };

// What the menu heard, kept outside the objects.
struct Heard {
    std::vector<std::string> events;         // callbacks and keys that reached the mode
    std::map<std::string, std::string> shot; // frame name -> the states shown by ok, sound, mute
};

// The state a button shows on screen: its background's red channel at its top-left pixel.
std::string shownState(const qoxtest::DummyScreen& screen, const SmartPtr<Button>& pButton) {
    Rect rect = pButton->getScreenPixelRect();
    int nRed = screen.pixel(rect.left, rect.top).r;
    static const char* const kNames[4] = {"normal", "pushed", "highlighted", "disabled"};
    int nState = (nRed - 200) / 10;
    return nRed >= 200 && nState < 4 ? kNames[nState] : "red " + std::to_string(nRed);
}

class MenuMode : public GameMode {
public:
    explicit MenuMode(Heard* pHeard) : m_pHeard(pHeard) {}

    void onStart() override {
        setFlags(kActive | kVisible | kClearFirst);
        m_pTable = new Table(this);
        m_pTable->setCellSpacing(6);
        m_pTable->setFrameStyle("sides");
        m_pTable->newCell(2);
        m_pTable->addToCell(SmartPtr<Label>(new Label("Options")), Table::kAlignMiddle);
        m_pTable->newRow();
        m_pTable->newCell(1);
        m_pTable->addToCell(SmartPtr<Label>(new Label("Sound")), Table::kAlignRight | Table::kAlignVCenter);
        m_pSound = new ToggleButton("On", kSound);
        addControl(m_pSound);
        m_pTable->newCell(1);
        m_pTable->addToCell(m_pSound, Table::kAlignMiddle);
        m_pTable->newRow();
        m_pOk = new Button("OK", kOk);
        m_pMute = new Button("Mute", kMute);
        addControl(m_pOk);
        addControl(m_pMute);
        m_pTable->newCell(1);
        m_pTable->addToCell(m_pOk, Table::kAlignMiddle);
        m_pTable->newCell(1);
        m_pTable->addToCell(m_pMute, Table::kAlignMiddle);
        m_pTable->setPosition(60, 40);
    }
    void onEnd() override {
        m_pTable = nullptr;
        GameMode::onEnd();
    }
    int callback(int nId, int nData) override {
        m_pHeard->events.push_back("callback " + std::to_string(nId));
        if (nId == kMute) {
            m_pSound->setEnabled(false);
        } else if (nId == kOk) {
            getApp()->quit(0);
            endMode();
        }
        return 0;
    }
    bool onKeyDown(int nKey, int nModifiers) override {
        m_pHeard->events.push_back("key " + std::to_string(nKey));
        if (nKey == kKeyReturn) {
            callback(kOk, 0);
        }
        return true;
    }

    SmartPtr<Table> m_pTable;
    SmartPtr<ToggleButton> m_pSound;
    SmartPtr<Button> m_pOk;
    SmartPtr<Button> m_pMute;

private:
    Heard* m_pHeard;
};

class MenuApp : public GameApp {
public:
    explicit MenuApp(Heard* pHeard) : m_pHeard(pHeard) {}

    void init() override {
        m_pPlatform = VirtualPlatform::withSdlImages();
        // The pointer rests in a corner where no control is made (new controls start at 0, 0).
        m_pPlatform->m_nMouseX = 310;
        m_pPlatform->m_nMouseY = 230;
        setPlatform(m_pPlatform);
        initSystems(320, 240, 0, nullptr);
        m_pAudio = new qoxtest::RecordingAudioDriver(*this);
        qoxtest::installThemeFixture(*this);
        m_pMenu = new MenuMode(m_pHeard);
        startMode(m_pMenu);
        m_fnScript(m_pPlatform, m_pMenu);
    }

    VirtualPlatform* m_pPlatform = nullptr;            // owned by the application
    MenuMode* m_pMenu = nullptr;                       // owned by the application
    qoxtest::RecordingAudioDriver* m_pAudio = nullptr; // the sounds asked for; deleted by the test
    std::function<void(VirtualPlatform*, MenuMode*)> m_fnScript;

private:
    Heard* m_pHeard;
};

// The centre of a control on screen.
Point centreOf(const SmartPtr<Button>& pButton) {
    Rect rect = pButton->getScreenPixelRect();
    return Point(float((rect.left + rect.right) / 2), float((rect.top + rect.bottom) / 2));
}

TEST(UiEndToEndTest, AFramedMenuOfLabelsAndButtonsAnswersThePointerAndKeys) {
    qoxtest::TempUser user;
    Heard heard;
    MenuApp* pApp = new MenuApp(&heard);
    std::unique_ptr<qoxtest::DummyScreen> pScreen(new qoxtest::DummyScreen(320, 240));
    qoxtest::DummyScreen& screen = *pScreen;
    pApp->m_fnScript = [&](VirtualPlatform* pPlatform, MenuMode* pMenu) {
        Point ok = centreOf(pMenu->m_pOk);
        Point sound = centreOf(pMenu->m_pSound);
        Point mute = centreOf(pMenu->m_pMute);
        auto at = [&](int nPump, const char* pWhat, Point p) {
            std::string s = pWhat;
            int x = int(p.x);
            int y = int(p.y);
            pPlatform->at(nPump, s == "move"   ? ScriptedEvent::move(x, y)
                                 : s == "down" ? ScriptedEvent::down(1, x, y)
                                               : ScriptedEvent::up(1, x, y));
        };
        const Point away(5.0f, 5.0f);
        at(2, "move", ok);    // frame 3: OK highlighted
        at(3, "down", ok);    // frame 4: OK pushed
        at(4, "move", away);  // off while pressed: normal
        at(5, "up", away);    // released outside: nothing
        at(6, "move", sound); // the toggle highlighted
        at(7, "down", sound); // checked: notifies at once
        at(8, "up", sound);   // frame 9: the toggle pushed (checked)
        at(9, "move", mute);  // frame 10
        at(10, "down", mute); //
        at(11, "up", mute);   // notifies: the mode disables the toggle (frame 12)
        pPlatform->at(12, ScriptedEvent::keyDown(kKeyEscape));
        pPlatform->at(13, ScriptedEvent::down(1, 150, 3)); // a click beside the menu (drag starts)
        at(14, "move", ok);                                // comes in held: pushed
        at(15, "up", ok); // released over it: notifies, the menu ends and the run quits
        pPlatform->video()->m_onRender = [&, pPlatform, pMenu]() {
            const int nFrame = pPlatform->m_nPumps; // the pumps so far: this frame's number
            static const std::map<int, std::string> kShots = {
                {1, "start"},   {3, "hover"},     {4, "pressed"},    {6, "outside"},
                {9, "checked"}, {12, "disabled"}, {15, "dragged_in"}};
            auto it = kShots.find(nFrame);
            if (it == kShots.end()) {
                return;
            }
            screen.render();
            EXPECT_TRUE(screen.save("ui_menu_" + it->second));
            heard.shot[it->second] = shownState(screen, pMenu->m_pOk) + " " +
                                     shownState(screen, pMenu->m_pSound) + " " +
                                     shownState(screen, pMenu->m_pMute);
        };
    };
    EXPECT_EQ(0, pApp->run());

    EXPECT_THAT(heard.events, ElementsAre("callback 2", "callback 3", "key 27", "callback 1"));
    EXPECT_EQ(heard.shot["start"], "normal normal normal");
    EXPECT_EQ(heard.shot["hover"], "highlighted normal normal");
    EXPECT_EQ(heard.shot["pressed"], "pushed normal normal");
    EXPECT_EQ(heard.shot["outside"], "normal normal normal");
    EXPECT_EQ(heard.shot["checked"], "normal pushed normal");
    EXPECT_EQ(heard.shot["disabled"], "normal disabled highlighted");
    EXPECT_EQ(heard.shot["dragged_in"], "pushed disabled normal");
    // Highlights on entering OK, the toggle and Mute (not on coming in held); clicks on the
    // releases over Mute and OK (the toggle plays none).
    std::vector<std::string> sounds;
    for (const auto& play : pApp->m_pAudio->m_plays) {
        sounds.push_back(play.sName);
    }
    EXPECT_THAT(sounds, ElementsAre("hover", "hover", "hover", "click", "click"));
    pScreen.reset();
    delete pApp->m_pAudio;
    delete pApp;
}

} // namespace
