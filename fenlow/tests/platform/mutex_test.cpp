#include "fenlow/platform/mutex.h"

#include "fenlow/app/gameapp.h"
#include "support/fake_drivers.h"
#include "support/user_folders.h"

#include <gtest/gtest.h>

namespace {

// What happened to the implementations the fake platform made.
struct ImplCalls {
    int nCreated = 0;
    int nLocks = 0;
    int nUnlocks = 0;
    int nDeleted = 0;
    int nResult = 0; // what lock and unlock answer
};

class RecordingMutexImpl : public MutexImpl {
public:
    explicit RecordingMutexImpl(ImplCalls& calls) : m_calls(calls) { ++m_calls.nCreated; }
    ~RecordingMutexImpl() override { ++m_calls.nDeleted; }
    int lock() override {
        ++m_calls.nLocks;
        return m_calls.nResult;
    }
    int unlock() override {
        ++m_calls.nUnlocks;
        return m_calls.nResult;
    }

private:
    ImplCalls& m_calls; // the shared record
};

// The test platform, making recording mutex implementations.
class MutexPlatform : public qoxtest::FakePlatform {
public:
    explicit MutexPlatform(ImplCalls& calls)
        : FakePlatform(new qoxtest::FakeVideoDriver(), nullptr), m_calls(calls) {}
    MutexImpl* createMutexImpl() override { return new RecordingMutexImpl(m_calls); }

private:
    ImplCalls& m_calls; // the shared record
};

// An application whose platform records the mutex implementations it makes; its log goes to
// a temporary folder.
class MutexTest : public ::testing::Test {
protected:
    // A new application (the old one goes first); with a platform recording into pCalls
    // unless that is null.
    void startApp(ImplCalls* pCalls) {
        m_pApp.reset();
        m_pApp.reset(new GameApp());
        if (pCalls != nullptr) {
            m_pApp->setPlatform(new MutexPlatform(*pCalls));
        }
    }
    void TearDown() override { m_pApp.reset(); }

    qoxtest::UserFolders m_folders; // the log's folder
    ImplCalls m_calls;              // what the platform's implementations saw
    std::unique_ptr<GameApp> m_pApp;
};

} // namespace

TEST_F(MutexTest, MadeBeforeTheApplicationItGetsItsImplementationAtTheFirstLock) {
    Mutex* pMutex = new Mutex();
    EXPECT_EQ(pMutex->lock(), -1); // nothing to obtain it from yet
    EXPECT_EQ(pMutex->unlock(), -1);
    startApp(nullptr);
    EXPECT_EQ(pMutex->lock(), -1); // an application without a platform
    startApp(&m_calls);
    EXPECT_EQ(m_calls.nCreated, 0);
    EXPECT_EQ(pMutex->lock(), 0);
    EXPECT_EQ(pMutex->unlock(), 0);
    EXPECT_EQ(pMutex->lock(), 0);
    EXPECT_EQ(pMutex->unlock(), 0);
    EXPECT_EQ(m_calls.nCreated, 1);
    EXPECT_EQ(m_calls.nLocks, 2);
    EXPECT_EQ(m_calls.nUnlocks, 2);
    delete pMutex;
    EXPECT_EQ(m_calls.nDeleted, 1);
}

TEST_F(MutexTest, MadeWhileTheApplicationRunsItGetsItsImplementationAtOnce) {
    startApp(&m_calls);
    {
        Mutex mutex;
        EXPECT_EQ(m_calls.nCreated, 1);
        EXPECT_EQ(m_calls.nLocks, 0);
        // The implementation's results come through unchanged.
        m_calls.nResult = -1;
        EXPECT_EQ(mutex.lock(), -1);
        EXPECT_EQ(mutex.unlock(), -1);
        EXPECT_EQ(m_calls.nCreated, 1);
    }
    EXPECT_EQ(m_calls.nDeleted, 1);
}

TEST_F(MutexTest, TheLogMutexLocksWhileTheApplicationRuns) {
    // The log mutex keeps its implementation until the process ends, so its record must last.
    static ImplCalls s_logCalls;
    startApp(&s_logCalls);
    EXPECT_EQ(g_logMutex.lock(), 0);
    EXPECT_EQ(g_logMutex.unlock(), 0);
    EXPECT_EQ(s_logCalls.nCreated, 1);
    EXPECT_EQ(s_logCalls.nLocks, 1);
}
