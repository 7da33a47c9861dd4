/*
 * Checks the per-thread trace stack and the exceptions that take a snapshot of it. ORV_TRACE
 * pushes a frame that lasts until its scope ends, setTraceArg() attaches a text to the innermost
 * frame, and StackTrace copies what is on the stack at that moment. Several tests compare absolute
 * depths, so each test relies on the stack being empty when it starts.
 */
#include "orv2/error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

using namespace ORV;

namespace {

void throwFatal() {
    ORV_TRACE("throwFatal");
    // Has to follow ORV_TRACE, or the text would land on the caller's frame.
    setTraceArg("loading x.png");
    ORV_THROW(FatalErrorException, "boom");
}

void outer() {
    ORV_TRACE("outer");
    throwFatal();
}

std::string plainName(const StackTrace& t, int i) {
    return t.getPlainFrameName(i);
}

} // namespace

TEST(TraceStack, EmptySnapshot) {
    ASSERT_EQ(getTraceDepth(), 0);
    StackTrace t;
    EXPECT_EQ(t.getCount(), 0);
    // An index outside the snapshot gives an empty string, here both just past the end and below
    // zero.
    EXPECT_STREQ(t.getFrameName(0), "");
    EXPECT_STREQ(t.getPlainFrameName(-1), "");
}

TEST(TraceStack, ExceptionSnapshotEndsAtThrowingFunction) {
    try {
        outer();
        FAIL() << "no exception";
    } catch (const FatalErrorException& e) {
        const StackTrace& t = e.getTrace();
        // Frames are numbered from the outermost: outer is 0 and throwFatal, where the exception
        // was made, is 1.
        ASSERT_EQ(t.getCount(), 2);
        EXPECT_EQ(plainName(t, 0), "outer");
        EXPECT_EQ(plainName(t, 1), "throwFatal");
        EXPECT_STREQ(t.getArg(1), "loading x.png");
        EXPECT_STREQ(t.getArg(0), "");
        EXPECT_EQ(t.getFlag(1), 1);
        EXPECT_STREQ(e.getMessage(), "boom");
        EXPECT_STREQ(e.getClassName(), "FatalErrorException");
        EXPECT_NE(std::strstr(e.getFile(), "error_test.cpp"), nullptr);
        EXPECT_GT(e.getLine(), 0);
    }
    // Unwinding must have popped both frames by the time the handler is done.
    EXPECT_EQ(getTraceDepth(), 0);
}

TEST(TraceStack, FrameNameIsScrambledBehindDollar) {
    ORV_TRACE("Sprite::setPos");
    StackTrace t;
    ASSERT_EQ(t.getCount(), 1);
    std::string stored = t.getFrameName(0);
    // The 14 characters of the name plus the dollar sign make 15. A zero byte among the scrambled
    // characters would end the string early and fail this check.
    ASSERT_EQ(stored.size(), std::strlen("Sprite::setPos") + 1);
    EXPECT_EQ(stored[0], '$');
    EXPECT_NE(stored.substr(1), "Sprite::setPos");
    for (char c : stored.substr(1)) {
        EXPECT_NE(c, 0);
    }
    EXPECT_EQ(plainName(t, 0), "Sprite::setPos");
}

TEST(TraceStack, ArgumentTextsAreCut) {
    ORV_TRACE("args");
    std::string s300(300, 'a');
    setTraceArg(s300.c_str());
    EXPECT_EQ(std::strlen(StackTrace().getArg(0)), 255u);

    setTraceArg(std::string(200, 'b').c_str());
    appendTraceArg(std::string(100, 'c').c_str());
    std::string arg = StackTrace().getArg(0);
    EXPECT_EQ(arg.size(), 255u);
    // 200 b's and 100 c's are cut to 255 characters, which leaves 200 b's and 55 c's; from
    // position 195 on that is 5 b's and then 55 c's.
    EXPECT_EQ(arg.substr(195), std::string(5, 'b') + std::string(55, 'c'));

    clearTraceArg();
    EXPECT_STREQ(StackTrace().getArg(0), "");
}

TEST(TraceStack, PoppedArgumentSurvivesUntilNextPushAtThatDepth) {
    ORV_TRACE("parent");
    {
        ORV_TRACE("child");
        setTraceArg("child arg");
    }
    StackTrace t;
    EXPECT_EQ(t.getCount(), 1); // the snapshot never includes popped frames
    {
        ORV_TRACE("child2");
        // child2 takes the same index that child had, so a text left behind by the earlier frame
        // would show up here.
        EXPECT_STREQ(StackTrace().getArg(1), "");
    }
}

TEST(TraceStack, CopyTakesFreshSnapshot) {
    FatalErrorException* pCopy = nullptr;
    {
        ORV_TRACE("a");
        FatalErrorException e(__FILE__, 42, "msg");
        EXPECT_EQ(e.getTrace().getCount(), 1);
        {
            ORV_TRACE("b");
            {
                ORV_TRACE("c");
                // The original was made with only frame a on the stack. Copying it under a, b and
                // c must record three frames, while message and line come from the original.
                pCopy = new FatalErrorException(e);
            }
        }
    }
    EXPECT_EQ(pCopy->getTrace().getCount(), 3);
    EXPECT_STREQ(pCopy->getMessage(), "msg");
    EXPECT_EQ(pCopy->getLine(), 42);
    delete pCopy;
}

TEST(TraceStack, DeepPushesAreCountedNotStored) {
    struct Rec {
        static void dive(int n, int* pSnapshotCount) {
            ORV_TRACE("dive");
            if (n == 0) {
                *pSnapshotCount = StackTrace().getCount();
                // Runs while the innermost frame lies beyond the stored ones, so the call has no
                // stored frame of its own to write to.
                setTraceArg("deep");
                return;
            }
            dive(n - 1, pSnapshotCount);
        }
    };
    int nCount = -1;
    // Counting down to zero makes kTraceStackSize + 11 nested pushes, 11 more than the snapshot
    // can show. The depth must still return to 0, so pops have to match the unstored pushes too.
    Rec::dive(kTraceStackSize + 10, &nCount);
    EXPECT_EQ(nCount, kTraceStackSize);
    EXPECT_EQ(getTraceDepth(), 0);
}

TEST(TraceStack, OtherThreadsHaveTheirOwnStack) {
    ORV_TRACE("main");
    int nOtherDepth = -1;
    std::thread th([&] {
        ORV_TRACE("worker");
        nOtherDepth = getTraceDepth();
    });
    th.join();
    // A stack shared between threads would give 2, since main's frame is still open while the
    // worker runs. Reading the variable after join() avoids a race.
    EXPECT_EQ(nOtherDepth, 1);
    EXPECT_EQ(getTraceDepth(), 1);
}

TEST(Exceptions, ClassNamesAndAssert) {
    struct Case {
        const Exception* e;
        const char* name;
    };
    BadParmException a("f", 1, "m");
    AssertFailException b("f", 1, "m");
    FatalErrorException c("f", 1, "m");
    BadStreamFormatException d("f", 1, "m");
    FileAccessException e("f", 1, "m");
    ResourceException f("f", 1, "m");
    BadStateException g("f", 1, "m");
    Exception h("f", 1, "m");
    for (const Case& k :
         {Case{&a, "BadParmException"}, Case{&b, "AssertFailException"}, Case{&c, "FatalErrorException"},
          Case{&d, "BadStreamFormatException"}, Case{&e, "FileAccessException"},
          Case{&f, "ResourceException"}, Case{&g, "BadStateException"}, Case{&h, "Exception"}}) {
        // Called through a pointer to the base class, so the name has to follow the object's real
        // type.
        EXPECT_STREQ(k.e->getClassName(), k.name);
    }
    int* p = nullptr;
    try {
        ORV_ASSERT(p != nullptr);
        FAIL();
    } catch (const AssertFailException& ex) {
        // The message holds the asserted expression as it is spelled in the source, so rewording
        // the assertion above changes the expected text.
        EXPECT_STREQ(ex.getMessage(), "Assertion failed : p != nullptr");
    }
}
