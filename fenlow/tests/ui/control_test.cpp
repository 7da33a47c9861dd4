// Control: construction, focus on press, focus through the owning mode (taking, moving,
// releasing, clearing on disable and on losing focusability), the theme-change hook, and the
// trigger that a plain control never fires. Controls live in a small mode of an application on
// the test doubles.
#include "fenlow/ui/control.h"

#include "fenlow/app/gamemode.h"
#include "support/app_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ORV::SmartPtr;

namespace {

// Records its hooks into a shared event list as "<name>:<hook>".
class RecordingControl : public Control {
public:
    RecordingControl(const std::string& sName, std::vector<std::string>* pEvents, bool bEnabled = true)
        : Control(3, 4, 5, bEnabled), m_sName(sName), m_pEvents(pEvents) {}

    void onFocusGained() override { m_pEvents->push_back(m_sName + ":gained"); }
    void onFocusLost() override { m_pEvents->push_back(m_sName + ":lost"); }
    void updateLook() override { m_pEvents->push_back(m_sName + ":look"); }

    std::string m_sName;                 // written before each hook
    std::vector<std::string>* m_pEvents; // shared record; not owned
};

// A mode that records its callbacks.
class RecordingMode : public GameMode {
public:
    int callback(int nId, int nData) override {
        m_calls.push_back({nId, nData});
        return 0;
    }
    std::vector<std::vector<int>> m_calls; // (id, data) per callback
};

class ControlTest : public ::testing::Test {
protected:
    // A control of the mode, focusable unless asked otherwise.
    SmartPtr<RecordingControl> add(const std::string& sName, bool bFocusable = true) {
        SmartPtr<RecordingControl> pControl = new RecordingControl(sName, &m_events);
        m_mode.addControl(pControl);
        pControl->setFocusable(bFocusable);
        return pControl;
    }

    std::vector<std::string> m_events; // the controls' hooks in order
    qoxtest::AppHarness m_harness;
    RecordingMode m_mode; // made after the application, gone before it
};

TEST_F(ControlTest, StartsAsASpriteWithoutImageTargetOrFocus) {
    SmartPtr<RecordingControl> pOn = new RecordingControl("on", &m_events, true);
    SmartPtr<RecordingControl> pOff = new RecordingControl("off", &m_events, false);
    EXPECT_TRUE(pOn->isEnabled());
    EXPECT_FALSE(pOff->isEnabled());
    EXPECT_EQ(pOn->getX(), 3);
    EXPECT_EQ(pOn->getY(), 4);
    EXPECT_EQ(pOn->getZ(), 5);
    EXPECT_TRUE(ORV::isNULL(pOn->getImage()));
    EXPECT_TRUE(pOn->isVisible());
    EXPECT_EQ(pOn->getTarget(), nullptr);
    EXPECT_FALSE(pOn->isFocusable());
    EXPECT_EQ(pOn->getMode(), nullptr);

    // Without a mode, focus operations do nothing (a press still counts as handled).
    pOn->setFocusable(true);
    pOn->setFocus();
    EXPECT_FALSE(pOn->hasFocus());
    pOn->releaseFocus();
    EXPECT_TRUE(pOn->onMouseDown(1));
    EXPECT_FALSE(pOn->hasFocus());
    EXPECT_TRUE(m_events.empty());
}

TEST_F(ControlTest, APressTakesTheFocusOnlyWhenEnabledFocusableAndLeftOrRight) {
    const struct {
        bool bEnabled, bFocusable;
        int nButton;
        bool bHandled;
    } kCases[] = {{true, true, 1, true},   {true, true, 4, true},   {true, true, 2, false},
                  {true, true, 8, false},  {true, true, 16, false}, {false, true, 1, false},
                  {true, false, 1, false}, {false, false, 4, false}};
    for (const auto& test : kCases) {
        SmartPtr<RecordingControl> pControl = add("c", test.bFocusable);
        pControl->setEnabled(test.bEnabled);
        std::string sCase = "enabled " + std::to_string(test.bEnabled) + " focusable " +
                            std::to_string(test.bFocusable) + " button " + std::to_string(test.nButton);
        EXPECT_EQ(pControl->onMouseDown(test.nButton), test.bHandled) << sCase;
        EXPECT_EQ(pControl->hasFocus(), test.bHandled) << sCase;
        EXPECT_EQ(m_mode.getFocusedControl().get() == pControl.get(), test.bHandled) << sCase;
        m_mode.removeSprite(pControl);
    }
    EXPECT_TRUE(m_mode.m_calls.empty());
}

TEST_F(ControlTest, FocusMovesBetweenTheControlsOfAMode) {
    SmartPtr<RecordingControl> pA = add("a");
    SmartPtr<RecordingControl> pB = add("b");
    pA->setFocus();
    EXPECT_TRUE(pA->hasFocus());
    pA->setFocus(); // already focused: no second gain
    pB->setFocus();
    EXPECT_FALSE(pA->hasFocus());
    EXPECT_TRUE(pB->hasFocus());
    // releaseFocus clears the mode's focus whichever control holds it.
    pA->releaseFocus();
    EXPECT_TRUE(ORV::isNULL(m_mode.getFocusedControl()));
    EXPECT_EQ(m_events, (std::vector<std::string>{"a:gained", "b:gained", "a:lost", "b:lost"}));
}

TEST_F(ControlTest, LosingFocusabilityOrBeingDisabledClearsTheFocus) {
    SmartPtr<RecordingControl> pA = add("a");
    SmartPtr<RecordingControl> pB = add("b");

    // Disabling a control that is not focused leaves the focus where it is.
    pA->setFocus();
    pB->setEnabled(false);
    EXPECT_TRUE(pA->hasFocus());
    // Disabling the focused control clears the focus.
    pA->setEnabled(false);
    EXPECT_TRUE(ORV::isNULL(m_mode.getFocusedControl()));
    EXPECT_FALSE(pA->isEnabled());

    // setFocusable(false) on any control of the mode clears the focus, even another's.
    pA->setEnabled(true);
    pA->setFocus();
    pB->setFocusable(false);
    EXPECT_TRUE(ORV::isNULL(m_mode.getFocusedControl()));
    EXPECT_FALSE(pB->isFocusable());
    EXPECT_EQ(m_events, (std::vector<std::string>{"a:gained", "a:lost", "a:gained", "a:lost"}));
}

TEST_F(ControlTest, AThemeChangeRebuildsTheLook) {
    SmartPtr<RecordingControl> pA = add("a");
    pA->onThemeChanged();
    pA->onThemeChanged();
    EXPECT_EQ(m_events, (std::vector<std::string>{"a:look", "a:look"}));
    // The base class's look hook does nothing.
    SmartPtr<Control> pPlain = new Control(0, 0, 0, true);
    pPlain->onThemeChanged();
    EXPECT_TRUE(ORV::isNULL(pPlain->getImage()));
}

TEST_F(ControlTest, ThePlainControlNeverFiresItsTrigger) {
    SmartPtr<Control> pPlain = new Control(0, 0, 0, true);
    m_mode.addControl(pPlain);
    pPlain->setFocusable(true);
    pPlain->onMouseDown(1);
    pPlain->onMouseUp(1);
    pPlain->onKeyDown(13, 0);
    EXPECT_TRUE(m_mode.m_calls.empty());
    // Its owner may fire it.
    pPlain->set(&m_mode, 7, 9);
    EXPECT_TRUE(pPlain->trigger());
    EXPECT_EQ(m_mode.m_calls, (std::vector<std::vector<int>>{{7, 9}}));
}

} // namespace
