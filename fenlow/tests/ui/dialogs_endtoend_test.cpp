// The dialogs, the splash screen and the credits screen run by the real main loop on the
// virtual-clock platform, answered by scripted keys, clicks and window-close requests as a
// person would; one frame of each is drawn by the real renderer on SDL's dummy video driver,
// checked at a few pixels and written as a BMP file into the test output folder.
//
// The pictures (a striped backdrop for the screen under the dialogs, a logo, the credits
// background) are drawn here by code.
#include "fenlow/app/gameapp.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/graphics/image.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/creditsmode.h"
#include "fenlow/ui/dialogmode.h"
#include "fenlow/ui/miscdialogs.h"
#include "fenlow/ui/splashscreen.h"
#include "fenlow/ui/uitable.h"
#include "support/ui_screen.h"
#include "support/ui_theme_fixture.h"
#include "support/virtual_platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using ORV::SmartPtr;
using qoxtest::ScriptedEvent;
using qoxtest::VirtualPlatform;

namespace {

const int kEnter = 13;
const int kEscape = 27;

const char* const kStrings = "SAD_Title Carry on?\n"
                             "SAD_MainText A game is in progress. Continue it, or start a new one?\n"
                             "SAD_Continue Continue\n"
                             "SAD_StartNew Start new\n"
                             "SAD_Cancel Cancel\n"
                             "GPD_Title Paused\n"
                             "GPD_Text Press a key or click to go on\n"
                             "ECD_QueryExit0 Closing time already?\n"
                             "ECD_QueryExit1 Leave the bar now?\n"
                             "CR_Title Credits\n"
                             "yes Yes\n"
                             "no No\n"
                             "ok OK\n";

// The screen under the dialogs: diagonal stripes of two greens, so the shade shows.
class BackdropMode : public GameMode {
public:
    void onStart() override {
        SmartPtr<Image> pStripes = qoxtest::paintImage(*getApp(), 640, 480, false, [](int x, int y) {
            return ((x + y) / 40) % 2 == 0 ? Color(40, 160, 90, 255) : Color(230, 220, 120, 255);
        });
        addSprite(SmartPtr<Sprite>(new Sprite(pStripes, 0, 0, 0)));
    }
    int callback(int nId, int nData) override {
        m_answers.push_back(nId);
        return 0;
    }

    std::vector<int> m_answers; // results the dialogs reported
};

// The application: the theme of the toolkit tests, the string table, the backdrop, and the
// exit confirmation as its quit question.
class DialogsApp : public GameApp {
public:
    void init() override {
        m_pPlatform = VirtualPlatform::withSdlImages();
        m_pPlatform->m_nMouseX = 630;
        m_pPlatform->m_nMouseY = 470;
        setPlatform(m_pPlatform);
        initSystems(640, 480, 0, nullptr);
        qoxtest::installThemeFixture(*this);
        qoxtest::mountFiles(*this, {{"e2e_strings.txt", kStrings}});
        loadStringTable("e2e_strings.txt");
        setExitConfirmEnabled(true);
        m_pBackdrop = new BackdropMode();
        startMode(m_pBackdrop);
        m_fnScript(this);
    }
    void showExitConfirm() override {
        ++m_nQuestions;
        startMode(new ExitConfirmMode(2));
    }

    VirtualPlatform* m_pPlatform = nullptr; // owned by the application
    BackdropMode* m_pBackdrop = nullptr;    // owned by the application
    int m_nQuestions = 0;                   // quit questions shown
    std::function<void(DialogsApp*)> m_fnScript;
};

// The pointer moved to the centre of the sprite, then a press and a release of the left button
// there, delivered now.
void click(VirtualPlatform* pPlatform, Sprite* pSprite) {
    Rect rect = pSprite->getScreenPixelRect();
    int nX = static_cast<int>(rect.left + rect.right) / 2;
    int nY = static_cast<int>(rect.top + rect.bottom) / 2;
    pPlatform->deliver(ScriptedEvent::move(nX, nY));
    pPlatform->deliver(ScriptedEvent::down(1, nX, nY));
    pPlatform->deliver(ScriptedEvent::up(1, nX, nY));
}

// The sprite in the first layer of a table's cell.
Sprite* spriteAt(const SmartPtr<Table>& pTable, int nRow, int nCell) {
    return static_cast<Sprite*>(pTable->getObject(nRow, nCell, 0).get());
}

// Each channel within nSlack of the expected one.
::testing::AssertionResult near(Color actual, Color expected, int nSlack) {
    if (std::abs(actual.r - expected.r) <= nSlack && std::abs(actual.g - expected.g) <= nSlack &&
        std::abs(actual.b - expected.b) <= nSlack) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ") is not near ("
           << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b) << ")";
}

TEST(DialogsEndToEndTest, EachDialogTheSplashAndTheCreditsAreAnsweredAndDrawn) {
    qoxtest::TempUser user;
    DialogsApp* pApp = new DialogsApp();
    std::unique_ptr<qoxtest::DummyScreen> pScreen(new qoxtest::DummyScreen(640, 480));
    qoxtest::DummyScreen& screen = *pScreen;
    std::map<int, std::function<void()>> steps;     // run at the pump of that number
    std::map<int, std::string> shots;               // drawn at the end of the frame of that number
    std::map<std::string, std::vector<Color>> seen; // per shot: pixels at (5, 5), (320, 240), (5, 20)
    std::vector<std::string> saved;
    SplashScreen* pSplash = nullptr;
    int nSplashGone = -1; // the first pump that found the splash screen off the stack
    int nAlphaBefore = -1;

    pApp->m_fnScript = [&](DialogsApp* pA) {
        VirtualPlatform* pP = pA->m_pPlatform;
        const Color kLogoAmber(240, 150, 30, 255);
        pA->addImage("separator", qoxtest::paintImage(*pA, 240, 4, false, [](int x, int y) {
                         return y == 0 || y == 3 ? Color(90, 60, 30, 255) : Color(200, 170, 120, 255);
                     }));
        pA->addImage("e2e_logo", qoxtest::paintImage(*pA, 200, 120, true, [&](int x, int y) {
                         // An amber badge with rounded ends and a cream band across its middle.
                         const int nDx = x < 60 ? 60 - x : (x > 139 ? x - 139 : 0);
                         const int nDy = y - 60;
                         if (nDx * nDx + nDy * nDy > 58 * 58) {
                             return Color(0, 0, 0, 0);
                         }
                         return std::abs(nDy) < 12 ? Color(250, 240, 210, 255) : kLogoAmber;
                     }));
        pA->addImage("e2e_credits_back", qoxtest::paintImage(*pA, 640, 480, false, [](int x, int y) {
                         return Color(40 + y / 4, 60, 200 - y / 4, 255);
                     }));
        nAlphaBefore = pA->getImage("e2e_logo")->getAlpha();
        BackdropMode* pBack = pA->m_pBackdrop;
        steps[0] = [=]() {
            pA->startMode(new DlgYesNo(pBack, "Pour another round for the regulars?", 10, 20));
        };
        shots[1] = "dialog_yesno";
        steps[2] = [=]() { pP->deliver(ScriptedEvent::keyDown(kEnter)); };
        steps[3] = [=]() {
            pA->startMode(new DlgMessage(pBack,
                                         "The coffee machine needs cleaning before the next shift. Empty the "
                                         "grounds drawer, rinse the steam wand and wipe the drip tray.",
                                         30));
        };
        shots[4] = "dialog_message";
        steps[5] = [=]() {
            click(pP, spriteAt(static_cast<CommonDialog*>(pA->getTopMode())->getButtonTable(), 0, 0));
        };
        steps[6] = [=]() {
            pA->startMode(new StartAgainDlg(pBack, -1, 15, 11, "Each player keeps one game."));
        };
        shots[7] = "dialog_startagain";
        steps[8] = [=]() {
            click(pP, spriteAt(static_cast<DialogMode*>(pA->getTopMode())->getTable(), 4, 0));
        };
        steps[9] = [=]() { pA->startMode(new GamePausedDlg("Time for a short break.", true, true)); };
        shots[10] = "dialog_paused";
        steps[11] = [=]() { pP->deliver(ScriptedEvent::keyDown('a')); };
        steps[12] = [=]() { pP->deliver(ScriptedEvent::of(ScriptedEvent::kQuit)); };
        shots[13] = "dialog_exit";
        steps[14] = [=]() {
            pP->deliver(ScriptedEvent::keyDown(kEscape)); // not the quit question's key
            click(pP, spriteAt(static_cast<DialogMode*>(pA->getTopMode())->getTable(), 1, 1));
        };
        steps[15] = [=]() { pP->deliver(ScriptedEvent::of(ScriptedEvent::kQuit)); }; // asks again
        steps[16] = [=]() {
            click(pP, spriteAt(static_cast<DialogMode*>(pA->getTopMode())->getTable(), 1, 1));
        };
        steps[17] = [&, pA]() {
            pA->setExitConfirmEnabled(false);
            pSplash = new SplashScreen();
            pSplash->addImageLogo("e2e_logo", 0.1f, 0.3f, 0.1f, nullptr);
            pA->startMode(pSplash);
        };
        shots[28] = "splash";
        steps[30] = [=]() { pP->deliver(ScriptedEvent::down(1, 100, 100)); };
        steps[31] = [=]() { pP->deliver(ScriptedEvent::up(1, 100, 100)); }; // skips the logo
        steps[35] = [=]() {
            CreditsMode* pCredits = new CreditsMode();
            pCredits->setBackground("e2e_credits_back");
            pCredits->setScrollSpeed(300.0f);
            pCredits->addText("CR_Title", true);
            pCredits->addSpace(16);
            pCredits->addText("Drinks\n-\nCoffee and beer\nWashing up", true);
            pCredits->addSpace(16);
            pCredits->addImage("e2e_logo", true);
            pCredits->addText("Thank you for playing", true);
            pA->startMode(pCredits);
        };
        shots[80] = "credits";
        steps[82] = [=]() {
            pP->deliver(ScriptedEvent::keyDown('x'));
            pP->deliver(ScriptedEvent::keyUp('x'));
        };
        steps[84] = [=]() {
            pA->setExitConfirmEnabled(true);
            pA->resetExitConfirm();
            pP->deliver(ScriptedEvent::of(ScriptedEvent::kQuit));
        };
        steps[85] = [=]() { pP->deliver(ScriptedEvent::keyDown(' ')); }; // yes: quits
        pP->m_onPump = [&, pA](int nPump) {
            if (pSplash != nullptr && nSplashGone < 0 && pA->getModeCount() > 0 &&
                pA->getTopMode() != pSplash && nPump > 17) {
                nSplashGone = nPump;
            }
            auto it = steps.find(nPump);
            if (it != steps.end()) {
                it->second();
            }
        };
        pP->video()->m_onRender = [&, pP]() {
            auto it = shots.find(pP->m_nPumps);
            if (it == shots.end()) {
                return;
            }
            screen.render();
            if (screen.save(it->second)) {
                saved.push_back(it->second);
            }
            seen[it->second] = {screen.pixel(5, 5), screen.pixel(320, 240), screen.pixel(5, 20)};
        };
    };
    EXPECT_EQ(0, pApp->run());

    EXPECT_EQ(saved, (std::vector<std::string>{"dialog_yesno", "dialog_message", "dialog_startagain",
                                               "dialog_paused", "dialog_exit", "splash", "credits"}));
    // Yes by Enter, ok by a click, start new by a click; the paused notice reports nothing.
    EXPECT_EQ(pApp->m_pBackdrop->m_answers, (std::vector<int>{10, 30, 15}));
    // The question came at each close request: again after no, and once more at the end.
    EXPECT_EQ(pApp->m_nQuestions, 3);
    // Every dialog dims the stripes beside it to half.
    for (const char* pShot :
         {"dialog_yesno", "dialog_message", "dialog_startagain", "dialog_paused", "dialog_exit"}) {
        SCOPED_TRACE(pShot);
        EXPECT_TRUE(near(seen[pShot][0], Color(20, 80, 45, 255), 3));
    }
    // The splash logo holds at full strength in the middle of a black screen, and went soon
    // after the click.
    EXPECT_TRUE(near(seen["splash"][0], Color(0, 0, 0, 255), 0));
    EXPECT_TRUE(near(seen["splash"][1], Color(250, 240, 210, 255), 2));
    EXPECT_GE(nSplashGone, 32);
    EXPECT_LE(nSplashGone, 34);
    EXPECT_EQ(pApp->getImage("e2e_logo")->getAlpha(), nAlphaBefore);
    // Above the text area the credits background is darkened to a quarter: (40 + 5 / 4, 60,
    // 200 - 5 / 4) x 63 / 255.
    EXPECT_TRUE(near(seen["credits"][0], Color(10, 15, 49, 255), 3));
    pScreen.reset();
    delete pApp;
}

} // namespace
