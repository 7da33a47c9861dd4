// The single-instance lock within one process: the first holder keeps it, later claims of the
// same name fail and reach the holder as raise requests, other names are independent, a lock
// goes with its holder, and long names stay apart.
#include "qox/app/singleinstance.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

// A name no other test run uses at the same time.
std::string uniqueName(const char* pWhat) {
    return std::string("qox-test-") + pWhat + "-" + std::to_string(getpid());
}

TEST(SingleInstanceTest, SecondClaimFailsAndAsksTheHolderToRaise) {
    std::string sName = uniqueName("raise");
    SingleInstance first(sName.c_str());
    ASSERT_TRUE(first.acquire());
    EXPECT_TRUE(first.isHeld());
    EXPECT_FALSE(first.pollRaiseRequest());

    for (int i = 0; i < 3; ++i) {
        SingleInstance second(sName.c_str());
        EXPECT_FALSE(second.acquire());
        EXPECT_FALSE(second.isHeld());
    }
    // Three requests are drained by one poll.
    EXPECT_TRUE(first.pollRaiseRequest());
    EXPECT_FALSE(first.pollRaiseRequest());

    SingleInstance other((sName + "-other").c_str());
    EXPECT_TRUE(other.acquire());
    EXPECT_FALSE(first.pollRaiseRequest());
}

TEST(SingleInstanceTest, LockGoesWithItsHolder) {
    std::string sName = uniqueName("release");
    {
        SingleInstance first(sName.c_str());
        ASSERT_TRUE(first.acquire());
    }
    SingleInstance next(sName.c_str());
    EXPECT_TRUE(next.acquire());
}

TEST(SingleInstanceTest, LongNamesFitTheAddressAndStayApart) {
    std::string sBase = uniqueName("long") + std::string(300, 'x');
    SingleInstance a((sBase + "a").c_str());
    SingleInstance b((sBase + "b").c_str());
    EXPECT_LE(a.getAddressName().length(), 100);
    EXPECT_NE(std::string(a.getAddressName().c_str()), std::string(b.getAddressName().c_str()));
    EXPECT_TRUE(a.acquire());
    EXPECT_TRUE(b.acquire());
    // Short names are used as they are, after the user's id.
    SingleInstance plain("Zorbel::qox");
    EXPECT_EQ(std::string(plain.getAddressName().c_str()),
              "fenlow-instance-" + std::to_string(getuid()) + "-Zorbel::qox");
}

} // namespace
