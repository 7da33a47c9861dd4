// The mode stack and the input dispatch of GameApp: the hooks that starting, ending and
// suspending modes give, the walk of each kind of event down the stack (controls first, then the
// mode; input-below, inactive modes and button masks), the releases swallowed after a change of
// the stack, the fullscreen hotkeys, quit requests offered from the top with the optional exit
// confirmation, and activation. Events come through a scripted platform as the SDL platform
// would send them.
#include "fenlow/app/gameapp.h"

#include "fenlow/app/gamemode.h"
#include "orv2/error.h"
#include "support/app_harness.h"
#include "support/recording_control.h"
#include "support/recording_mode.h"
#include "support/virtual_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

using ORV::SmartPtr;
using qoxtest::Journal;
using qoxtest::linesWith;
using qoxtest::RecordingControl;
using qoxtest::RecordingMode;
using qoxtest::ScriptedEvent;
using qoxtest::TempUser;
using qoxtest::VirtualPlatform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const int kShown = GameMode::kActive | GameMode::kVisible;
const int kKeyReturn = 13;
const int kKeyF12 = 293;
const int kKeyEscape = 27;
const int kModLeftAlt = 0x100;
const int kModRightAlt = 0x200;

// An application that records what the base leaves to the game.
class StackApp : public GameApp {
public:
    explicit StackApp(Journal* pJournal) : m_journal(*pJournal) {}
    bool onUnhandledKeyDown(int nKey, int nModifiers) override {
        m_journal.push_back("app:unhandled down " + std::to_string(nKey));
        return false;
    }
    void onUnhandledKeyUp(int nKey, int nModifiers) override {
        m_journal.push_back("app:unhandled up " + std::to_string(nKey));
    }
    void showExitConfirm() override { m_journal.push_back("app:confirm"); }
    void onVideoModeChanged() override { m_journal.push_back("app:video mode"); }

    Journal& m_journal;
};

class ModeStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pApp = new StackApp(&m_journal);
        m_pPlatform = new VirtualPlatform();
        m_pApp->setPlatform(m_pPlatform);
    }
    void TearDown() override { delete m_pApp; }

    RecordingMode* push(const std::string& sName, int nFlags = kShown) {
        RecordingMode* pMode = new RecordingMode(&m_journal, sName, nFlags);
        m_pApp->startMode(pMode);
        return pMode;
    }
    // A 100 x 50 control at (x, y) on the mode, under its own name.
    RecordingControl* control(GameMode* pMode, const std::string& sName, int nX, int nY,
                              bool bFocusable = false) {
        SmartPtr<RecordingControl> pControl(
            new RecordingControl(&m_journal, sName, nX, nY, 0, 100, 50, bFocusable));
        pMode->addControl(pControl);
        return pControl.get();
    }
    void send(const ScriptedEvent& event) { m_pPlatform->deliver(event); }
    // The journal from now on.
    void mark() { m_journal.clear(); }

    TempUser m_user;
    Journal m_journal;
    StackApp* m_pApp = nullptr;
    VirtualPlatform* m_pPlatform = nullptr;
};

TEST_F(ModeStackTest, StartingAModeGivesTheHooksInOrderAndSwallowsReleases) {
    RecordingMode* pMenu = push("menu");
    EXPECT_THAT(m_journal, ElementsAre("menu:start", "menu:gain"));
    EXPECT_EQ(GameMode::kStateRunning, pMenu->getState());
    EXPECT_TRUE(m_pApp->isSwallowingReleases());
    int nRedraws = m_pPlatform->video()->m_nInvalidates;

    mark();
    // A mode whose start pushes another over it gets no focus; the inner one does.
    RecordingMode* pOuter = new RecordingMode(&m_journal, "outer");
    pOuter->m_actions["start"] = [&] { push("inner"); };
    m_pApp->startMode(pOuter);
    EXPECT_THAT(m_journal,
                ElementsAre("menu:lose", "outer:start", "outer:lose", "inner:start", "inner:gain"));
    EXPECT_EQ(3, m_pApp->getModeCount());
    EXPECT_EQ("inner:gain", m_journal.back());
    EXPECT_GT(m_pPlatform->video()->m_nInvalidates, nRedraws);
}

TEST_F(ModeStackTest, EndingAndSuspendingHandTheFocusDown) {
    RecordingMode* pMenu = push("menu");
    RecordingMode* pDialog = push("dialog");
    mark();
    pDialog->suspendMode();
    EXPECT_THAT(m_journal, ElementsAre("dialog:suspend", "menu:gain"));
    EXPECT_EQ(GameMode::kStateSuspended, pDialog->getState());
    EXPECT_EQ(pMenu, m_pApp->getTopMode());

    // Started again, a suspended mode gets no second start.
    mark();
    m_pApp->startMode(pDialog);
    EXPECT_THAT(m_journal, ElementsAre("menu:lose", "dialog:gain"));

    mark();
    pDialog->endMode();
    EXPECT_THAT(m_journal, ElementsAre("dialog:end", "menu:gain"));
    // Ending the last mode leaves an empty stack without further hooks.
    mark();
    pMenu->endMode();
    EXPECT_THAT(m_journal, ElementsAre("menu:end"));
    EXPECT_EQ(nullptr, m_pApp->getTopMode());
    // Both are deleted after the frame.
    int nLast = m_pApp->getTicks();
    int nNext = nLast;
    m_pApp->runFrame(nLast, nNext, false);
    EXPECT_THAT(linesWith(m_journal, ""), ElementsAre("menu:end", "dialog:deleted", "menu:deleted"));
}

TEST_F(ModeStackTest, OnlyTheTopmostModeMayEndOrSuspendItself) {
    RecordingMode* pPlay = push("play");
    RecordingMode* pDialog = push("dialog");
    auto hex = [](const void* p) {
        char buf[40];
        std::snprintf(buf, sizeof(buf), "0x%0*llX", static_cast<int>(2 * sizeof(void*)),
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
        return std::string(buf);
    };
    std::string sAddresses = " [this = " + hex(pPlay) + ", topmost = " + hex(pDialog) + "]";
    EXPECT_EQ("Only the topmost mode can call endMode()" + sAddresses,
              qoxtest::thrownMessage<ORV::FatalErrorException>([&] { pPlay->endMode(); }));
    EXPECT_EQ("Only the topmost mode can call suspendMode()" + sAddresses,
              qoxtest::thrownMessage<ORV::FatalErrorException>([&] { pPlay->suspendMode(); }));
    EXPECT_EQ(GameMode::kStateRunning, pPlay->getState());
    EXPECT_EQ(2, m_pApp->getModeCount());
    // Pointers print at their full width.
    EXPECT_EQ(2 + 2 * sizeof(void*), hex(pPlay).size());

    // endModesAbove ends the modes above, topmost first.
    push("third");
    mark();
    pPlay->endModesAbove();
    EXPECT_THAT(m_journal, ElementsAre("third:end", "dialog:gain", "dialog:end", "play:gain"));
    EXPECT_EQ(pPlay, m_pApp->getTopMode());
}

TEST_F(ModeStackTest, ExitAndEntryTransitionsAreStartedInsteadOfTheirMode) {
    RecordingMode* pMenu = push("menu");
    RecordingMode* pFade = new RecordingMode(&m_journal, "fade");
    pMenu->setExitTransition(pFade);
    mark();
    pMenu->endMode();
    EXPECT_THAT(m_journal, ElementsAre("fade:transition 1 1", "menu:lose", "fade:start", "fade:gain"));
    EXPECT_EQ(GameMode::kStateRunning, pMenu->getState());
    EXPECT_EQ(nullptr, pMenu->getExitTransition());

    RecordingMode* pGame = new RecordingMode(&m_journal, "game");
    RecordingMode* pWipe = new RecordingMode(&m_journal, "wipe");
    mark();
    m_pApp->startModeWithTransition(pGame, pWipe);
    EXPECT_THAT(m_journal, ElementsAre("wipe:transition 1 0", "fade:lose", "wipe:start", "wipe:gain"));
    EXPECT_EQ("Assertion failed : pTransition", qoxtest::thrownMessage<ORV::AssertFailException>([&] {
                  m_pApp->startModeWithTransition(pGame, nullptr);
              }));
    delete pGame;
}

TEST_F(ModeStackTest, InactiveModesArePassedOverButTheirFlagStillDecides) {
    push("bottom");
    push("middle");
    push("hidden", GameMode::kVisible); // inactive, no input-below
    RecordingMode* pTop = push("top", kShown | GameMode::kInputBelow);
    mark();
    send(ScriptedEvent::keyDown(kKeyEscape));
    EXPECT_THAT(m_journal, ElementsAre("top:keydown 27 0", "app:unhandled down 27"));

    m_pApp->getMode(1)->addFlags(GameMode::kInputBelow);
    mark();
    send(ScriptedEvent::keyDown(kKeyEscape));
    EXPECT_THAT(m_journal, ElementsAre("top:keydown 27 0", "middle:keydown 27 0", "app:unhandled down 27"));
    (void)pTop;
}

TEST_F(ModeStackTest, ModesTakenOffTheStackByAnEarlierHandlerArePassedOver) {
    RecordingMode* pBottom = push("bottom");
    RecordingMode* pMiddle = push("middle", kShown | GameMode::kInputBelow);
    RecordingMode* pTop = push("top", kShown | GameMode::kInputBelow);
    // The top ends the middle mode's screen by ending itself and the middle one.
    pTop->m_actions["down"] = [&] {
        pTop->endMode();
        pMiddle->endMode();
    };
    m_pApp->onKeyDown('k', 0);
    mark();
    send(ScriptedEvent::down(1, 5, 5));
    EXPECT_THAT(linesWith(m_journal, ""), ElementsAre("top:down 1 5,5", "top:end", "middle:gain",
                                                      "middle:end", "bottom:gain", "bottom:down 1 5,5"));
    (void)pBottom;
}

TEST_F(ModeStackTest, QuitRequestsAreOfferedFromTheTopThenConfirmedOrQuit) {
    RecordingMode* pPlay = push("play");
    push("dialog"); // no input-below: quit requests still reach below
    push("hidden", GameMode::kVisible);
    mark();
    send(ScriptedEvent::of(ScriptedEvent::kQuit));
    EXPECT_THAT(m_journal, ElementsAre("dialog:quit", "play:quit"));
    EXPECT_TRUE(m_pApp->isQuitRequested());
    EXPECT_EQ(1, m_pApp->getExitCode());

    delete m_pApp;
    m_journal.clear();
    SetUp();
    pPlay = push("play");
    pPlay->m_answers["quit"] = true;
    push("dialog");
    mark();
    send(ScriptedEvent::of(ScriptedEvent::kQuit));
    EXPECT_THAT(m_journal, ElementsAre("dialog:quit", "play:quit"));
    EXPECT_FALSE(m_pApp->isQuitRequested());

    // With the confirmation enabled the first request shows it, later ones nothing, until reset.
    pPlay->m_answers["quit"] = false;
    m_pApp->setExitConfirmEnabled(true);
    mark();
    for (int i = 0; i < 3; ++i) {
        send(ScriptedEvent::of(ScriptedEvent::kQuit));
    }
    EXPECT_THAT(linesWith(m_journal, "app:"), ElementsAre("app:confirm"));
    m_pApp->resetExitConfirm();
    send(ScriptedEvent::of(ScriptedEvent::kQuit));
    EXPECT_THAT(linesWith(m_journal, "app:"), ElementsAre("app:confirm", "app:confirm"));
    EXPECT_FALSE(m_pApp->isQuitRequested());
}

TEST_F(ModeStackTest, ActivationRestoresFullscreenAndTellsEveryMode) {
    push("bottom");
    push("hidden", 0);
    m_pApp->setFullscreen(true);
    RecordingMode* pTop = push("top");
    (void)pTop;
    mark();
    send(ScriptedEvent::of(ScriptedEvent::kDeactivated));
    EXPECT_THAT(linesWith(m_journal, ""),
                ElementsAre("top:deactivated", "hidden:deactivated", "bottom:deactivated"));
    m_pApp->setFullscreen(false); // the window was left meanwhile
    EXPECT_EQ(std::vector<bool>({true}), m_pPlatform->video()->m_systemCursorCalls);

    mark();
    EXPECT_TRUE(m_pApp->isSwallowingReleases());
    send(ScriptedEvent::of(ScriptedEvent::kActivated));
    EXPECT_TRUE(m_pApp->isFullscreen());
    EXPECT_FALSE(m_pApp->isSwallowingReleases());
    EXPECT_THAT(m_journal,
                ElementsAre("app:video mode", "top:activated", "hidden:activated", "bottom:activated"));
    EXPECT_EQ(std::vector<bool>({true, false}), m_pPlatform->video()->m_systemCursorCalls);
    // Consumed: the next activation leaves the mode as it is.
    m_pApp->setFullscreen(false);
    send(ScriptedEvent::of(ScriptedEvent::kActivated));
    EXPECT_FALSE(m_pApp->isFullscreen());
    // Minimizing from fullscreen also brings fullscreen back at the next activation.
    m_pApp->setFullscreen(true);
    GameApp::minimizeApp();
    EXPECT_FALSE(m_pApp->isFullscreen());
    send(ScriptedEvent::of(ScriptedEvent::kActivated));
    EXPECT_TRUE(m_pApp->isFullscreen());
}

TEST_F(ModeStackTest, PointerFocusOfTheWindowShowsOrHidesTheSystemCursor) {
    send(ScriptedEvent::of(ScriptedEvent::kMouseFocusLost));
    send(ScriptedEvent::of(ScriptedEvent::kMouseFocusGained));
    EXPECT_EQ(std::vector<bool>({true, false}), m_pPlatform->video()->m_systemCursorCalls);
}

TEST_F(ModeStackTest, FullscreenHotkeysComeBeforeEveryMode) {
    RecordingMode* pMode = push("m");
    RecordingControl* pEdit = control(pMode, "edit", 0, 0, true);
    pEdit->setFocus();
    pEdit->m_answers["keydown"] = true;
    struct Case {
        int nKey;
        int nModifiers;
        bool bToggles;
    };
    const Case cases[] = {{kKeyF12, 0, true},
                          {kKeyReturn, kModLeftAlt, true},
                          {kKeyReturn, kModRightAlt, true},
                          {kKeyReturn, 0, false},
                          {kKeyReturn, 0x40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nKey) + " " + std::to_string(c.nModifiers));
        bool bWasFullscreen = m_pApp->isFullscreen();
        mark();
        EXPECT_TRUE(m_pApp->onKeyDown(c.nKey, c.nModifiers));
        EXPECT_EQ(c.bToggles, m_pApp->isFullscreen() != bWasFullscreen);
        if (c.bToggles) {
            EXPECT_THAT(m_journal, ElementsAre("app:video mode"));
        } else {
            EXPECT_THAT(m_journal, ElementsAre("edit:keydown 13"));
        }
    }
    // A hotkey leaves the swallowing of releases as it was.
    push("dialog");
    EXPECT_TRUE(m_pApp->isSwallowingReleases());
    m_pApp->onKeyDown(kKeyF12, 0);
    EXPECT_TRUE(m_pApp->isSwallowingReleases());
}

TEST_F(ModeStackTest, AClickBesideEveryControlTakesTheFocusAwayBeforeTheModeSeesIt) {
    RecordingMode* pMode = push("m");
    RecordingControl* pEdit = control(pMode, "edit", 0, 0, true);
    send(ScriptedEvent::move(10, 10));
    send(ScriptedEvent::down(1, 10, 10));
    EXPECT_EQ(pEdit, pMode->getFocusedControl().get());
    send(ScriptedEvent::up(1, 10, 10));
    mark();
    send(ScriptedEvent::move(300, 300));
    send(ScriptedEvent::down(1, 300, 300));
    EXPECT_THAT(m_journal, ElementsAre("edit:move 300,300", "edit:leave", "m:move 300,300", "edit:blur",
                                       "m:down 1 300,300"));
    EXPECT_TRUE(isNULL(pMode->getFocusedControl()));
}

TEST_F(ModeStackTest, ReleasesGoToTheHoveredAndTheFocusedControl) {
    RecordingMode* pMode = push("m");
    RecordingControl* pEdit = control(pMode, "edit", 0, 0, true);
    RecordingControl* pSlider = control(pMode, "slider", 200, 0);
    send(ScriptedEvent::move(10, 10));
    send(ScriptedEvent::down(1, 10, 10));
    send(ScriptedEvent::up(1, 10, 10));
    send(ScriptedEvent::move(210, 10));
    mark();
    send(ScriptedEvent::up(4, 210, 10));
    EXPECT_THAT(m_journal, ElementsAre("slider:up 4", "edit:up 4", "m:up 4 210,10"));
    // One control both hovered and focused hears the release twice; a handled one ends it.
    send(ScriptedEvent::move(10, 10));
    pEdit->m_answers["up"] = true;
    mark();
    send(ScriptedEvent::up(4, 10, 10));
    EXPECT_THAT(m_journal, ElementsAre("edit:up 4", "edit:up 4"));
    (void)pSlider;
}

TEST_F(ModeStackTest, PointerMovesKeepTheHoverStateOfEveryModeTheyReach) {
    RecordingMode* pPlay = push("play");
    control(pPlay, "under", 0, 0);
    RecordingMode* pHud = push("hud", kShown | GameMode::kInputBelow);
    RecordingControl* pFocused = control(pHud, "focused", 200, 200, true);
    pFocused->setFocus();
    mark();
    send(ScriptedEvent::move(10, 10));
    EXPECT_THAT(m_journal,
                ElementsAre("focused:move 10,10", "hud:move 10,10", "under:move 10,10", "play:move 10,10"));
    // A move that a mode takes stops there; the hover of the modes below stays.
    pHud->m_answers["move"] = true;
    mark();
    send(ScriptedEvent::move(210, 210));
    EXPECT_THAT(m_journal, ElementsAre("focused:move 210,210", "focused:enter", "focused:move 210,210",
                                       "hud:move 210,210"));
    // A control taken away loses hover and focus; the still pointer is sent again, so the modes
    // below update their hover without hearing of a move.
    mark();
    pFocused->setZ(5);
    pHud->removeControl(pFocused);
    EXPECT_THAT(m_journal, ElementsAre("focused:leave", "focused:blur", "under:leave"));
}

TEST(ModeStackWithoutPlatformTest, ModesMadeBeforeStartUpNeedNoDrivers) {
    TempUser user;
    Journal journal;
    {
        // Without any application.
        RecordingMode lone(&journal, "lone");
        lone.removeFlags(GameMode::kVisible);
        lone.addTooltip(Rect(0, 0, 10, 10), "tip");
        lone.tick(0.5f);
        EXPECT_EQ("Only the topmost mode can call endMode() [this = ",
                  qoxtest::thrownMessage<ORV::FatalErrorException>([&] { lone.endMode(); }).substr(0, 49));
    }
    journal.clear();
    GameApp app;
    // No platform, hence no video driver, no pointer and no theme yet.
    RecordingMode* pMode = new RecordingMode(&journal, "early");
    pMode->setFlags(GameMode::kActive);
    pMode->addTooltip(Rect(0, 0, 10, 10), "tip");
    pMode->tick(1.0f);
    app.startMode(pMode);
    pMode->removeFlags(GameMode::kVisible);
    EXPECT_THAT(journal, ElementsAre("early:update 1000", "early:start", "early:gain"));
}

// ---- The same walks with and without a control in the way ----

// Whether the walks below meet a control of the upper mode first.
struct ControlCase {
    const char* pName;
    bool bControl;
};

const ControlCase kControlCases[] = {{"ModeOnly", false}, {"WithControl", true}};

class ModeStackWalkTest : public ModeStackTest, public ::testing::WithParamInterface<ControlCase> {
protected:
    bool hasControl() const { return GetParam().bControl; }
    // The lines of the control (when there is one) followed by those of the modes.
    std::vector<std::string> lines(std::vector<std::string> controlLines,
                                   const std::vector<std::string>& modeLines) {
        if (!hasControl()) {
            controlLines.clear();
        }
        controlLines.insert(controlLines.end(), modeLines.begin(), modeLines.end());
        return controlLines;
    }
};

INSTANTIATE_TEST_SUITE_P(Walks, ModeStackWalkTest, ::testing::ValuesIn(kControlCases),
                         [](const ::testing::TestParamInfo<ControlCase>& caseInfo) {
                             return std::string(caseInfo.param.pName);
                         });

TEST_P(ModeStackWalkTest, KeysGoToTheFocusedControlThenTheModesDownThroughInputBelow) {
    push("play");
    RecordingMode* pHud = push("hud", kShown | GameMode::kInputBelow);
    RecordingControl* pEdit = nullptr;
    if (hasControl()) {
        pEdit = control(pHud, "edit", 0, 0, true);
        pEdit->setFocus();
    }
    mark();
    send(ScriptedEvent::keyDown('a', 0, 'a'));
    // Nobody took the key: it walks down to the play mode, then the character follows.
    std::vector<std::string> expected =
        lines({"edit:keydown 97"}, {"hud:keydown 97 0", "play:keydown 97 0", "app:unhandled down 97"});
    std::vector<std::string> chars = lines({"edit:char 97"}, {"hud:char 97", "play:char 97"});
    expected.insert(expected.end(), chars.begin(), chars.end());
    EXPECT_EQ(expected, m_journal);

    // A release the hud takes ends there.
    pHud->m_answers["keyup"] = true;
    mark();
    send(ScriptedEvent::keyUp('a'));
    EXPECT_EQ(lines({"edit:keyup 97"}, {"hud:keyup 97"}), m_journal);
    if (pEdit != nullptr) {
        // A key the control takes goes no further.
        pEdit->m_answers["keydown"] = true;
        mark();
        send(ScriptedEvent::keyDown('b', 0, 'b'));
        EXPECT_THAT(m_journal, ElementsAre("edit:keydown 98"));
    }

    // A dialog without input-below keeps keys, characters and releases from the modes under it.
    push("dialog");
    m_pApp->onKeyDown('b', 0); // the press that ends the swallowing of releases the push began
    mark();
    send(ScriptedEvent::keyDown('c', 0, 'c'));
    send(ScriptedEvent::keyUp('c'));
    EXPECT_THAT(m_journal, ElementsAre("dialog:keydown 99 0", "app:unhandled down 99", "dialog:char 99",
                                       "dialog:keyup 99", "app:unhandled up 99"));
    // Modifiers reach the modes as they came; the fullscreen hotkeys never do.
    mark();
    EXPECT_TRUE(m_pApp->onKeyDown(kKeyF12, 0));
    EXPECT_FALSE(m_pApp->onKeyDown(kKeyReturn, 0x40));
    EXPECT_THAT(m_journal, ElementsAre("app:video mode", "dialog:keydown 13 64", "app:unhandled down 13"));
}

TEST_P(ModeStackWalkTest, TheReleaseOfThePressThatChangedTheStackReachesNobody) {
    RecordingMode* pMenu = push("menu");
    // The control, or else the mode, opens a dialog at the press.
    std::map<std::string, std::function<void()>>& actions =
        hasControl() ? control(pMenu, "button", 10, 10)->m_actions : pMenu->m_actions;
    actions["down"] = [&] {
        actions["down"] = nullptr;
        push("dialog", kShown | GameMode::kInputBelow);
    };
    m_pApp->onKeyDown('k', 0); // a press before the one that changes the stack
    mark();
    send(ScriptedEvent::move(20, 20));
    send(ScriptedEvent::down(1, 20, 20));
    send(ScriptedEvent::up(1, 20, 20));
    send(ScriptedEvent::keyUp('k'));
    // Neither the dialog, the menu nor the button sees a release.
    EXPECT_THAT(linesWith(m_journal, "dialog:up"), IsEmpty());
    EXPECT_THAT(linesWith(m_journal, "menu:up"), IsEmpty());
    EXPECT_THAT(linesWith(m_journal, "button:up"), IsEmpty());
    EXPECT_THAT(linesWith(m_journal, "app:"), IsEmpty());
    // The next press ends the swallowing: its release walks down through input-below.
    send(ScriptedEvent::down(1, 300, 300));
    send(ScriptedEvent::up(1, 300, 300));
    EXPECT_THAT(linesWith(m_journal, "dialog:up"), ElementsAre("dialog:up 1 300,300"));
    EXPECT_THAT(linesWith(m_journal, "menu:up"), ElementsAre("menu:up 1 300,300"));
    // Characters are never swallowed.
    push("other");
    mark();
    m_pApp->onChar('z');
    EXPECT_THAT(m_journal, ElementsAre("other:char 122"));
}

TEST_P(ModeStackWalkTest, ClicksReachTheHoveredControlBeforeItsModeWithinTheMasks) {
    push("play");
    RecordingMode* pHud = push("hud", kShown | GameMode::kInputBelow);
    if (hasControl()) {
        control(pHud, "hudbutton", 0, 0);
    }
    pHud->setMouseButtonMask(1);
    send(ScriptedEvent::move(10, 10));
    mark();
    // The right button passes the left-only hud (and its button) by.
    send(ScriptedEvent::down(4, 10, 10));
    EXPECT_THAT(m_journal, ElementsAre("play:down 4 10,10"));
    mark();
    send(ScriptedEvent::down(1, 10, 10));
    EXPECT_EQ(lines({"hudbutton:down 1"}, {"hud:down 1 10,10", "play:down 1 10,10"}), m_journal);
    // Without input-below the walk stops at the hud even when its mask does not match.
    pHud->removeFlags(GameMode::kInputBelow);
    mark();
    send(ScriptedEvent::down(4, 10, 10));
    EXPECT_THAT(m_journal, IsEmpty());
    // A motion reaches the hovered control and the modes' move hooks down to the first that takes
    // it.
    pHud->addFlags(GameMode::kInputBelow);
    pHud->m_answers["move"] = true;
    mark();
    send(ScriptedEvent::move(15, 25));
    EXPECT_EQ(lines({"hudbutton:move 15,25"}, {"hud:move 15,25"}), m_journal);
}

} // namespace
