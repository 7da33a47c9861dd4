#include "fenlow/sdl/sdl_mutex.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(SDLMutexImpl, LocksAndUnlocks) {
    SDLMutexImpl mutex;
    EXPECT_EQ(mutex.lock(), 0);
    EXPECT_EQ(mutex.unlock(), 0);
    EXPECT_EQ(mutex.lock(), 0);
    EXPECT_EQ(mutex.unlock(), 0);
}

TEST(SDLMutexImpl, KeepsOtherThreadsOutWhileHeld) {
    // Each thread reads, yields and writes back a counter under the lock: without exclusion the
    // threads overwrite each other's increments.
    SDLMutexImpl mutex;
    volatile int nCounter = 0;
    const int kThreads = 4;
    const int kRounds = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                mutex.lock();
                int nValue = nCounter;
                std::this_thread::yield();
                nCounter = nValue + 1;
                mutex.unlock();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(nCounter, kThreads * kRounds);
}
