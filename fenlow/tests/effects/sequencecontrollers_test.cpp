// The sequencing, event and removal controllers, driven by ticking a mode with fixed steps:
// when each controller starts, updates, fires and goes, with probes that journal their calls, a
// recording callback target and the sprite's position from the motion controllers.
#include "fenlow/app/gamemode.h"
#include "fenlow/effects/motioncontrollers.h"
#include "fenlow/effects/sequencecontrollers.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using ORV::SmartPtr;

namespace {

using Journal = std::vector<std::string>;

// Journals its calls as "<name>:<call>" and reports done at its nth update (never when n < 0).
class Probe : public SpriteController {
public:
    Probe(Journal* pJournal, const char* pName, int nDoneAt)
        : m_pJournal(pJournal), m_sName(pName), m_nDoneAt(nDoneAt) {}
    ~Probe() override { note("deleted"); }
    void start(SmartPtr<Sprite> pSprite) override { note("start"); }
    bool update(float fDt, SmartPtr<Sprite> pSprite) override {
        note("update");
        return ++m_nUpdates == m_nDoneAt;
    }
    bool finish(SmartPtr<Sprite> pSprite) override {
        note("finish");
        return m_nDoneAt >= 0;
    }

private:
    void note(const char* pCall) { m_pJournal->push_back(m_sName + ":" + pCall); }

    Journal* m_pJournal; // shared journal
    std::string m_sName; // journal prefix
    int m_nDoneAt;       // the update that reports done; < 0 never
    int m_nUpdates = 0;  // updates so far
};

// Journals its callbacks as "cb:<id>/<data>".
class Target : public ICallbackTarget {
public:
    explicit Target(Journal* pJournal) : m_pJournal(pJournal) {}
    int callback(int nId, int nData) override {
        m_pJournal->push_back("cb:" + std::to_string(nId) + "/" + std::to_string(nData));
        return 0;
    }

private:
    Journal* m_pJournal; // shared journal
};

class SequenceTest : public testing::Test {
protected:
    SequenceTest() : m_target(&m_journal), m_pSprite(m_mode.addSprite(new Sprite(10, 10, 0))) {}

    // One tick, journalled as "tick" first.
    void tick(float fDt) {
        m_journal.push_back("tick");
        m_mode.tick(fDt);
    }
    // The journal since the last call.
    Journal take() { return std::exchange(m_journal, Journal()); }

    Journal m_journal; // before the mode: the probes of its sprites journal as they die
    Target m_target;
    GameMode m_mode;
    SmartPtr<Sprite> m_pSprite;
};

// ---- SCQueue ----

TEST_F(SequenceTest, QueueRunsOneControllerPerFrameWhateverTheStep) {
    // The clocked parts take 1 s each: one huge step finishes one per tick, small steps take as
    // many ticks as their time needs; the queue moves on at the tick after each one is done.
    struct Case {
        float fDt;
        int nCallbackTick; // the tick in which the callback fires
        int nDoneTick;     // the tick in which the queue is deleted
    } cases[] = {
        {100.0f, 3, 5},
        {0.125f, 17, 26},
        {1.0f / 64.0f, 129, 194},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fDt);
        SmartPtr<Sprite> pSprite = m_mode.addSprite(new Sprite(10, 10, 0));
        SCQueue* pQueue = new SCQueue();
        pQueue->add(new SCLinearPath(Point(100, 0), 1.0f, SCLinearPath::kByDuration));
        pQueue->add(new SCDelay(1.0f));
        pQueue->add(new SCCallback(&m_target, 7, 1));
        pQueue->add(new SCLinearPath(Point(0, 50), 1.0f, SCLinearPath::kByDuration));
        pSprite->addController(pQueue);
        take();
        int nCallbackTick = 0;
        int nTick = 0;
        while (pSprite->getControllerCount() == 1 && nTick < 1000) {
            m_mode.tick(c.fDt);
            ++nTick;
            if (!take().empty()) {
                nCallbackTick = nTick;
                EXPECT_EQ(Point(110, 10), pSprite->getPosition());
            }
        }
        EXPECT_EQ(c.nCallbackTick, nCallbackTick);
        EXPECT_EQ(c.nDoneTick, nTick);
        EXPECT_EQ(Point(110, 60), pSprite->getPosition());
        m_mode.removeSprite(pSprite);
    }
}

TEST_F(SequenceTest, QueueStartsOnlyItsFirstController) {
    SCQueue* pQueue = new SCQueue();
    pQueue->add(new Probe(&m_journal, "a", 2));
    pQueue->add(new Probe(&m_journal, "b", 1));
    m_pSprite->addController(pQueue);
    tick(0.1f);
    tick(0.1f);
    tick(0.1f);
    tick(0.1f);
    tick(0.1f);
    EXPECT_EQ((Journal{"a:start", "tick", "a:update", "tick", "a:update", "a:deleted", "tick", "b:update",
                       "b:deleted", "tick", "tick"}),
              take());
    EXPECT_EQ(0, m_pSprite->getControllerCount()); // emptied at the third tick, done at the fourth

    // An empty queue is done at its first update.
    m_pSprite->addController(new SCQueue());
    m_mode.tick(0.1f);
    EXPECT_EQ(0, m_pSprite->getControllerCount());
}

TEST_F(SequenceTest, DelayThenCallbackInAQueue) {
    ORV::List<SpriteController*> lControllers;
    lControllers.append(new SCDelay(1.0f));
    lControllers.append(new SCCallback(&m_target, 3, 4));
    m_pSprite->addController(new SCQueue(lControllers));
    tick(0.5f);
    tick(0.5f); // the delay is done and deleted
    tick(0.5f); // the callback fires
    tick(0.5f); // the queue is done
    EXPECT_EQ((Journal{"tick", "tick", "tick", "cb:3/4", "tick"}), take());
    EXPECT_EQ(0, m_pSprite->getControllerCount());
}

TEST_F(SequenceTest, FinishingAQueueOrSetFinishesEveryPartInOrder) {
    SCQueue* pQueue = new SCQueue();
    pQueue->add(new SCLinearPath(Point(100, 0), 1.0f, SCLinearPath::kByDuration));
    pQueue->add(new Probe(&m_journal, "a", -1));
    pQueue->add(new SCLinearPath(Point(0, 50), 1.0f, SCLinearPath::kByDuration));
    m_pSprite->addController(pQueue);
    ORV::List<SpriteController*> lSet;
    lSet.append(new Probe(&m_journal, "b", -1));
    lSet.append(new Probe(&m_journal, "c", -1));
    m_pSprite->addController(new SCSet(lSet));
    take();
    m_pSprite->finishControllers();
    EXPECT_EQ((Journal{"a:finish", "a:deleted", "b:finish", "c:finish", "b:deleted", "c:deleted"}), take());
    EXPECT_EQ(Point(110, 60), m_pSprite->getPosition());
    EXPECT_EQ(0, m_pSprite->getControllerCount());
}

// ---- SCSet ----

TEST_F(SequenceTest, SetRunsItsControllersSideBySide) {
    ORV::List<SpriteController*> lSet;
    lSet.append(new SCDelay(1.0f));
    lSet.append(new Probe(&m_journal, "a", 1));
    lSet.append(new SCDelay(2.0f));
    lSet.append(new SCLinearPath(Point(40, 0), 2.0f, SCLinearPath::kByDuration));
    SCSet* pSet = new SCSet(lSet);
    m_pSprite->addController(pSet);
    EXPECT_EQ((Journal{"a:start"}), take());
    tick(0.5f);
    EXPECT_EQ((Journal{"tick", "a:update", "a:deleted"}), take());
    EXPECT_EQ(3, pSet->getCount());
    tick(0.5f);
    EXPECT_EQ(2, pSet->getCount()); // the 1 s delay went
    tick(0.5f);
    EXPECT_EQ(1, m_pSprite->getControllerCount());
    tick(0.5f);
    EXPECT_EQ(0, m_pSprite->getControllerCount());
    EXPECT_EQ(Point(50, 10), m_pSprite->getPosition());
}

// ---- SCDelayController ----

TEST_F(SequenceTest, DelayedControllerStartsWithTheOvershoot) {
    m_pSprite->addController(new SCDelayController(0.5f, new SCCallback(&m_target, 1, 2)));
    tick(0.3f);
    tick(0.3f);
    tick(0.3f);
    EXPECT_EQ((Journal{"tick", "tick", "cb:1/2", "tick"}), take());
    EXPECT_EQ(0, m_pSprite->getControllerCount());

    // The inner path gets the 0.1 s beyond the delay in the tick the wait ends.
    m_pSprite->addController(new SCDelayController(0.5f, new SCLinearPath(Point(100, 0), 1.0f, 0)));
    const float expected[] = {10, 20, 50, 80, 110, 110};
    for (float fX : expected) {
        m_mode.tick(0.3f);
        EXPECT_NEAR(fX, m_pSprite->getPosition().x, 1e-3f);
    }
    EXPECT_EQ(0, m_pSprite->getControllerCount());
}

TEST_F(SequenceTest, DelayedControllerStartsOnceAndNotWithoutADelay) {
    m_pSprite->addController(new SCDelayController(0.0f, new Probe(&m_journal, "a", 2)));
    tick(0.1f);
    tick(0.1f);
    EXPECT_EQ((Journal{"tick", "a:update", "tick", "a:update", "a:deleted"}), take());

    // Finished while waiting: started there, and not again when the wait would have ended.
    m_pSprite->addController(new SCDelayController(1.0f, new Probe(&m_journal, "b", -1)));
    m_pSprite->finishControllers();
    tick(2.0f);
    EXPECT_EQ((Journal{"b:start", "b:finish", "tick", "b:update"}), take());
    m_pSprite->removeAllControllers();
    EXPECT_EQ((Journal{"b:deleted"}), take());
}

// ---- SCWhenDone ----

TEST_F(SequenceTest, WhenDoneHandsOverOnceAlone) {
    m_pSprite->addController(new SCDelay(1.0f));
    m_pSprite->addController(new SCWhenDone(new Probe(&m_journal, "next", -1)));
    tick(0.5f);
    tick(0.5f); // the delay goes: next is added, started and updated in this tick
    tick(0.5f);
    EXPECT_EQ((Journal{"tick", "tick", "next:start", "next:update", "tick", "next:update"}), take());
    EXPECT_EQ(1, m_pSprite->getControllerCount());
    m_pSprite->removeAllControllers();
    take();

    // finish hands over at once (and the new one is finished in the same walk); one never
    // handed over goes with its holder.
    m_pSprite->addController(new Probe(&m_journal, "other", -1));
    m_pSprite->addController(new SCWhenDone(new Probe(&m_journal, "next", 1)));
    m_pSprite->finishControllers();
    EXPECT_EQ((Journal{"other:start", "other:finish", "next:start", "next:finish", "next:deleted"}), take());
    m_pSprite->addController(new SCWhenDone(new Probe(&m_journal, "kept", -1)));
    m_pSprite->removeAllControllers();
    EXPECT_EQ((Journal{"other:deleted", "kept:deleted"}), take());

    // Held by a set, it is not the sprite's own controller: it keeps waiting.
    m_pSprite->addController(new SCSet(ORV::List<SpriteController*>()));
    ORV::List<SpriteController*> lSet;
    lSet.append(new SCWhenDone(new Probe(&m_journal, "held", -1)));
    m_pSprite->addController(new SCSet(lSet));
    tick(0.5f);
    tick(0.5f);
    EXPECT_EQ((Journal{"tick", "tick"}), take());
    EXPECT_EQ(1, m_pSprite->getControllerCount());
}

// ---- Events and removal ----

TEST_F(SequenceTest, CallbacksFireAtTheirTurn) {
    m_pSprite->addController(new SCDelay(1.0f));
    m_pSprite->addController(new SCCallbackWhenDone(&m_target, 5, 6));
    m_pSprite->addController(new SCCallback(&m_target, 1, 2));
    EXPECT_TRUE(take().empty()); // nothing fires when added
    tick(0.5f);
    tick(0.5f); // the delay goes first in the walk, so the waiting callback is alone in it
    tick(0.5f);
    EXPECT_EQ((Journal{"tick", "cb:1/2", "tick", "cb:5/6", "tick"}), take());
    EXPECT_EQ(0, m_pSprite->getControllerCount());

    // One other controller, later in the walk, is waited for as well.
    m_pSprite->addController(new SCCallbackWhenDone(&m_target, 7, 8));
    m_pSprite->addController(new SCDelay(1.0f));
    tick(0.5f);
    tick(0.5f); // the delay ends after the callback's turn
    tick(0.5f);
    EXPECT_EQ((Journal{"tick", "tick", "tick", "cb:7/8"}), take());
    EXPECT_EQ(0, m_pSprite->getControllerCount());

    // A null target is skipped.
    m_pSprite->addController(new SCCallback(nullptr, 1, 1));
    m_mode.tick(0.1f);
    EXPECT_EQ(0, m_pSprite->getControllerCount());
}

TEST_F(SequenceTest, RemovalTakesTheSpriteOffItsMode) {
    struct Case {
        const char* pName;
        float fDelay; // an SCDelay added first; 0: none
        SpriteController* pRemover;
        int nRemovedAtTick;
    } cases[] = {
        {"remove", 0.0f, new SCRemove(), 1},
        {"remove when alone", 0.0f, new SCRemoveWhenDone(), 1},
        {"remove when the delay is over", 1.0f, new SCRemoveWhenDone(), 2},
        {"remove does not wait", 1.0f, new SCRemove(), 1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.pName);
        SmartPtr<Sprite> pSprite = m_mode.addSprite(new Sprite(0, 0, 0));
        if (c.fDelay > 0.0f) {
            pSprite->addController(new SCDelay(c.fDelay));
        }
        pSprite->addController(c.pRemover);
        int nTick = 0;
        while (m_mode.isSpriteAdded(pSprite) && nTick < 10) {
            m_mode.tick(0.5f);
            ++nTick;
        }
        EXPECT_EQ(c.nRemovedAtTick, nTick);
        EXPECT_EQ(nullptr, pSprite->getMode());
    }

    // A sprite in no mode has nothing to leave.
    SmartPtr<Sprite> pLoose = new Sprite();
    pLoose->addController(new SCRemove());
    pLoose->finishControllers();
    EXPECT_EQ(0, pLoose->getControllerCount());
}

} // namespace
