// The contract by which a sprite in a mode runs its controllers: each test ticks a GameMode
// with fixed steps and compares sprite fields.
#include "fenlow/app/gamemode.h"
#include "fenlow/graphics/spritecontroller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ORV::SmartPtr;

namespace {

// Moves the sprite's x from 0 to 100 over its duration (the common clocked pattern) and logs
// its calls into a shared journal.
class MoveX : public SpriteController {
public:
    MoveX(float fDuration, std::vector<std::string>* pLog, const char* pName) : m_pLog(pLog), m_sName(pName) {
        m_pTimer->setDuration(fDuration, true);
        m_pTimer->setFlags(Timer::kClamp);
    }
    ~MoveX() override { m_pLog->push_back(m_sName + ":deleted"); }
    void start(SmartPtr<Sprite> pSprite) override { m_pLog->push_back(m_sName + ":start"); }
    bool apply(SmartPtr<Sprite> pSprite) override {
        m_pLog->push_back(m_sName + ":apply");
        pSprite->setPosition(Point(100.0f * m_pTimer->getProgress(), pSprite->getPosition().y));
        return m_pTimer->isDone();
    }

private:
    std::vector<std::string>* m_pLog; // shared journal
    std::string m_sName;              // journal prefix
};

// Runs one action at its first update and is then done.
template <class Action>
class Once : public SpriteController {
public:
    explicit Once(Action action) : m_action(action) {}
    bool update(float fDt, SmartPtr<Sprite> pSprite) override {
        m_action(pSprite);
        return true;
    }

private:
    Action m_action; // what the update does
};

template <class Action>
SpriteController* once(Action action) {
    return new Once<Action>(action);
}

// Counts its updates; never done on its own.
class Counter : public SpriteController {
public:
    explicit Counter(int* pCount) : m_pCount(pCount) {}
    bool update(float fDt, SmartPtr<Sprite> pSprite) override {
        ++*m_pCount;
        return false;
    }

private:
    int* m_pCount; // updates so far
};

class ControllerTest : public testing::Test {
protected:
    std::vector<std::string> m_log; // before the mode: its sprites' controllers log as they die
    GameMode m_mode;
};

TEST_F(ControllerTest, ClockedControllerFollowsFixedTicksAndIsDeletedWhenDone) {
    SmartPtr<Sprite> pSprite = m_mode.addSprite(new Sprite(0, 7, 0));
    pSprite->addController(new MoveX(2.0f, &m_log, "a"));
    EXPECT_EQ((std::vector<std::string>{"a:start"}), m_log);
    EXPECT_TRUE(pSprite->isControlled());

    const float expected[] = {25.0f, 50.0f, 75.0f, 100.0f};
    for (float fX : expected) {
        m_mode.tick(0.5f);
        EXPECT_FLOAT_EQ(fX, pSprite->getPosition().x);
        EXPECT_FLOAT_EQ(7.0f, pSprite->getPosition().y);
    }
    // Done at the fourth tick: deleted then, and the mode stopped ticking the sprite.
    EXPECT_EQ(0, pSprite->getControllerCount());
    EXPECT_EQ("a:deleted", m_log.back());
    EXPECT_FALSE(pSprite->isControlled());
    EXPECT_EQ(0, m_mode.getControlledSprites().getLength());
}

TEST_F(ControllerTest, PlainControllerNeverFinishes) {
    SmartPtr<Sprite> pSprite = m_mode.addSprite(new Sprite());
    SpriteController* pPlain = new SpriteController();
    pSprite->addController(pPlain);
    EXPECT_FALSE(pPlain->update(10.0f, pSprite));
    EXPECT_FALSE(pPlain->finish(pSprite));
    for (int i = 0; i < 5; ++i) {
        m_mode.tick(1.0f);
    }
    pSprite->finishControllers();
    EXPECT_EQ(1, pSprite->getControllerCount());
    EXPECT_EQ(pPlain, pSprite->getController(0));
    EXPECT_TRUE(pSprite->isControlled());
}

TEST_F(ControllerTest, FinishedControllerDoesNotStopTheOthersInTheSamePass) {
    SmartPtr<Sprite> pSprite = m_mode.addSprite(new Sprite());
    int nSecond = 0;
    int nThird = 0;
    pSprite->addController(once([](SmartPtr<Sprite> p) { p->setZ(3); }));
    pSprite->addController(new Counter(&nSecond));
    pSprite->addController(new Counter(&nThird));
    m_mode.tick(0.1f);
    EXPECT_EQ(3, pSprite->getZ());
    EXPECT_EQ(1, nSecond);
    EXPECT_EQ(1, nThird);
    EXPECT_EQ(2, pSprite->getControllerCount());
}

TEST_F(ControllerTest, ControllerAddedDuringThePassRunsInIt) {
    SmartPtr<Sprite> pSprite = m_mode.addSprite(new Sprite());
    int nCount = 0;
    pSprite->addController(once([&nCount](SmartPtr<Sprite> p) { p->addController(new Counter(&nCount)); }));
    m_mode.tick(0.1f);
    EXPECT_EQ(1, nCount);
    EXPECT_EQ(1, pSprite->getControllerCount());
}

TEST_F(ControllerTest, FinishJumpsToTheEnd) {
    SmartPtr<Sprite> pSprite = m_mode.addSprite(new Sprite());
    pSprite->addController(new MoveX(3.0f, &m_log, "a"));
    m_mode.tick(1.0f);
    pSprite->finishControllers();
    EXPECT_FLOAT_EQ(100.0f, pSprite->getPosition().x);
    EXPECT_EQ(0, pSprite->getControllerCount());
}

TEST_F(ControllerTest, RemovingControllersCallsNoneOfTheirSteps) {
    SmartPtr<Sprite> pSprite = m_mode.addSprite(new Sprite());
    SpriteController* pA = new MoveX(1.0f, &m_log, "a");
    pSprite->addController(pA);
    pSprite->addController(new MoveX(1.0f, &m_log, "b"));
    pSprite->addController(new MoveX(1.0f, &m_log, "c"));
    m_log.clear();
    pSprite->removeController(pA);
    pSprite->removeController(pA); // no longer held: nothing
    EXPECT_EQ((std::vector<std::string>{"a:deleted"}), m_log);
    pSprite->removeAllControllers();
    EXPECT_EQ((std::vector<std::string>{"a:deleted", "b:deleted", "c:deleted"}), m_log);
    // The sprite leaves the controlled set at the next tick.
    EXPECT_TRUE(pSprite->isControlled());
    m_mode.tick(0.1f);
    EXPECT_FALSE(pSprite->isControlled());
}

TEST_F(ControllerTest, GetControllerOutOfRangeThrowsTheListError) {
    SmartPtr<Sprite> pSprite = new Sprite();
    try {
        pSprite->getController(0);
        FAIL() << "no exception";
    } catch (const ORV::FatalErrorException& e) {
        EXPECT_STREQ("List index out of range : 0 (have 0)", e.getMessage());
    }
}

TEST_F(ControllerTest, ControllersOfASpriteOutsideAModeWaitForIt) {
    SmartPtr<Sprite> pSprite = new Sprite();
    pSprite->addController(new MoveX(1.0f, &m_log, "a"));
    EXPECT_EQ((std::vector<std::string>{"a:start"}), m_log);
    EXPECT_FALSE(pSprite->isControlled());
    m_mode.tick(0.5f);
    EXPECT_FLOAT_EQ(0.0f, pSprite->getPosition().x);

    m_mode.addSprite(pSprite);
    EXPECT_TRUE(pSprite->isControlled());
    m_mode.tick(0.5f);
    EXPECT_FLOAT_EQ(50.0f, pSprite->getPosition().x);
}

TEST_F(ControllerTest, ControllerMayRemoveItsSpriteFromTheMode) {
    SmartPtr<Sprite> pSprite = m_mode.addSprite(new Sprite());
    int nCount = 0;
    pSprite->addController(once([this](SmartPtr<Sprite> p) { m_mode.removeSprite(p); }));
    pSprite->addController(new Counter(&nCount));
    pSprite = nullptr; // the mode holds the last references
    m_mode.tick(0.1f);
    // The sprite lived through its own pass, and its other controller still ran in it.
    EXPECT_EQ(1, nCount);
    EXPECT_EQ(0, m_mode.getAllSprites().getLength());
    EXPECT_EQ(0, m_mode.getControlledSprites().getLength());
}

TEST_F(ControllerTest, ControllerMayAddAndRemoveOtherSpritesDuringTheTick) {
    SmartPtr<Sprite> pFirst = m_mode.addSprite(new Sprite(0, 0, 1));
    SmartPtr<Sprite> pSecond = m_mode.addSprite(new Sprite(0, 0, 2));
    SmartPtr<Sprite> pAdded = new Sprite(0, 0, 0);
    int nSecond = 0;
    int nAdded = 0;
    pAdded->addController(new Counter(&nAdded));
    pSecond->addController(new Counter(&nSecond));
    pFirst->addController(once([&](SmartPtr<Sprite>) {
        m_mode.removeSprite(pSecond);
        m_mode.addSprite(pAdded);
    }));
    m_mode.tick(0.1f);
    // The tick walks the set as it was when it began: the removed sprite still had its turn, the
    // added one waits for the next tick.
    EXPECT_EQ(1, nSecond);
    EXPECT_EQ(0, nAdded);
    m_mode.tick(0.1f);
    EXPECT_EQ(1, nSecond);
    EXPECT_EQ(1, nAdded);
}

TEST_F(ControllerTest, TickRunsTheModesOwnUpdateFirst) {
    struct Recording : GameMode {
        explicit Recording(std::vector<std::string>* pLog) : m_pLog(pLog) {}
        void update(float fDt) override { m_pLog->push_back("mode:update"); }
        std::vector<std::string>* m_pLog;
    } mode(&m_log);
    SmartPtr<Sprite> pSprite = mode.addSprite(new Sprite());
    pSprite->addController(new MoveX(1.0f, &m_log, "a"));
    m_log.clear();
    mode.tick(0.25f);
    EXPECT_EQ((std::vector<std::string>{"mode:update", "a:apply"}), m_log);
}

TEST_F(ControllerTest, TimerOutlivesItsControllerWhenHeld) {
    SmartPtr<Timer> pTimer;
    {
        SmartPtr<Sprite> pSprite = m_mode.addSprite(new Sprite());
        SpriteController* pController = new MoveX(2.0f, &m_log, "a");
        pTimer = pController->getTimer();
        pSprite->addController(pController);
        m_mode.tick(0.5f);
        m_mode.removeSprite(pSprite);
    }
    EXPECT_EQ("a:deleted", m_log.back());
    EXPECT_FLOAT_EQ(0.5f, pTimer->getElapsed());
    EXPECT_EQ(1, pTimer->getRefCount());
}

} // namespace
