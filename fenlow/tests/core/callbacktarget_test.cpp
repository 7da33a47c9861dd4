/*
 * Checks that a CallbackTrigger stores a target, an id and a data value and passes both numbers to
 * the target's callback when fired. Recorder logs the calls so that they can be compared
 * afterwards, while SelfDeleting destroys its sender from inside the call. The result of trigger
 * says whether there was a target; it is not the 0 that the callbacks return.
 */
#include "fenlow/core/callbacktarget.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct Recorder : public ICallbackTarget {
    int callback(int nId, int nData) override {
        m_calls.push_back({nId, nData});
        return 0;
    }
    std::vector<std::pair<int, int>> m_calls;
};

TEST(CallbackTriggerTest, WithoutTargetItFiresNothing) {
    CallbackTrigger trigger;
    trigger.setId(4);
    EXPECT_EQ(nullptr, trigger.getTarget());
    EXPECT_FALSE(trigger.trigger());
}

TEST(CallbackTriggerTest, FiresTheCurrentValuesOnItsTarget) {
    Recorder target;
    CallbackTrigger trigger;
    trigger.set(&target, 7, 1);
    // Replaces the 1 given to set and leaves the id alone, so the first call carries 7 and 5. The
    // 5 also survives the later setId.
    trigger.setData(5);
    EXPECT_TRUE(trigger.trigger());
    trigger.setId(8);
    EXPECT_TRUE(trigger.trigger());
    ASSERT_EQ(2u, target.m_calls.size());
    EXPECT_EQ(std::make_pair(7, 5), target.m_calls[0]);
    EXPECT_EQ(std::make_pair(8, 5), target.m_calls[1]);
}

TEST(CallbackTriggerTest, GetReturnsWhatSetStored) {
    Recorder target;
    CallbackTrigger trigger;
    trigger.set(&target, -1, 42);
    ICallbackTarget* pTarget = nullptr;
    int nId = 0;
    int nData = 0;
    trigger.get(pTarget, nId, nData);
    EXPECT_EQ(&target, pTarget);
    EXPECT_EQ(-1, nId);
    EXPECT_EQ(42, nData);
    EXPECT_EQ(-1, trigger.getId());
    EXPECT_EQ(42, trigger.getData());
    trigger.setTarget(nullptr);
    EXPECT_FALSE(trigger.trigger());
    EXPECT_TRUE(target.m_calls.empty());
}

// A receiver may destroy the sender during the call: trigger must not touch it afterwards.
struct SelfDeleting : public ICallbackTarget {
    int callback(int nId, int nData) override {
        // Clearing the pointer makes a repeated call harmless, since deleting null does nothing.
        delete m_pOwner;
        m_pOwner = nullptr;
        ++m_nCalls;
        return 0;
    }
    CallbackTrigger* m_pOwner = nullptr;
    int m_nCalls = 0;
};

TEST(CallbackTriggerTest, ReceiverMayDeleteTheTriggerDuringTheCall) {
    SelfDeleting target;
    target.m_pOwner = new CallbackTrigger();
    target.m_pOwner->set(&target, 1, 2);
    EXPECT_TRUE(target.m_pOwner->trigger());
    EXPECT_EQ(1, target.m_nCalls);
}

} // namespace
