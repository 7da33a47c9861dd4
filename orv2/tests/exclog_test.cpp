/*
 * Checks that constructing an exception is what writes it to the process-wide log, whether or not
 * it is thrown afterwards. The tests install a stream with setExceptionLog, make exceptions and
 * then read the stream's bytes, size or write count. They hold their own reference to a stream
 * they inspect after the log has let go of it. The log is shared state, so the fixture clears it
 * after each test.
 */
#include "orv2/exclog.h"

#include "orv2/memstream.h"
#include "support/byte_streams.h"

#include <gtest/gtest.h>

#include <string>

using namespace ORV;
using qoxtest::bytesOf;

namespace {

// Every test leaves the process without a log.
class ExceptionLogTest : public testing::Test {
protected:
    void TearDown() override { setExceptionLog(nullptr); }
};

// A log whose every write fails by throwing.
class ThrowingLog : public Stream {
public:
    int read(int, void*) override { return 0; }
    int write(int, const void*) override {
        // Counted before the throw, which leaves the function; the test reads this number later.
        ++m_nWrites;
        ORV_THROW(BadStateException, "log is broken");
    }
    int tell() override { return 0; }
    void seek(int) override {}
    int size() override { return 0; }
    bool hasMode(int nMode) override { return nMode == kModeWrite; }
    int m_nWrites = 0; // write attempts
};

TEST_F(ExceptionLogTest, NothingIsWrittenWithoutALog) {
    SmartPtr<MemStream> pFormer(new MemStream());
    setExceptionLog(pFormer);
    setExceptionLog(nullptr);
    EXPECT_TRUE(isNULL(getExceptionLog()));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Constructed but not thrown, because construction alone would already write an entry if a log
    // were set.
    BadParmException e("a", 7, "m");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(pFormer->size(), 0);
    EXPECT_STREQ(e.getMessage(), "m");
}

TEST_F(ExceptionLogTest, WritesEachExceptionAsItIsMade) {
    SmartPtr<MemStream> pLog(new MemStream());
    setExceptionLog(pLog);
    EXPECT_EQ(getExceptionLog().get(), pLog.get());

    BadParmException e1("a", 7, "m");
    const std::string sFirst = "---------------------\n"
                               "Exception in file a, line 7 : \n"
                               "m\n"
                               "---------------------\n";
    EXPECT_EQ(bytesOf(*pLog), sFirst);

    // Thrown through the usual macro: the same block with the throw site.
    int nLine = 0;
    try {
        // The expected entry holds the line of the throw, so ORV_THROW must stay on the line
        // directly below this one.
        nLine = __LINE__ + 1;
        ORV_THROW(FatalErrorException, "second");
    } catch (const FatalErrorException&) {
    }
    std::string sSecond = "---------------------\nException in file " + std::string(__FILE__) + ", line " +
                          std::to_string(nLine) + " : \nsecond\n---------------------\n";
    EXPECT_EQ(bytesOf(*pLog), sFirst + sSecond);
}

TEST_F(ExceptionLogTest, ReplacingTheLogReleasesThePreviousOne) {
    auto* pFirst = new qoxtest::ScriptedStream(std::string(), Stream::kModeWrite);
    bool bDeleted = false;
    pFirst->setDeletedFlag(&bDeleted);
    setExceptionLog(pFirst);
    // A count of 1 means the log is the sole holder, so replacing it has to delete the stream.
    EXPECT_EQ(pFirst->getRefCount(), 1);
    SmartPtr<MemStream> pSecond(new MemStream());
    setExceptionLog(pSecond);
    EXPECT_TRUE(bDeleted);

    setExceptionLog(nullptr);
    EXPECT_EQ(pSecond->getRefCount(), 1);
    BadStateException e("f", 1, "not logged");
    EXPECT_EQ(pSecond->size(), 0);
}

TEST_F(ExceptionLogTest, ABrokenLogNeverReplacesTheException) {
    // This reference keeps the stream alive so that m_nWrites can be read after the throw.
    SmartPtr<ThrowingLog> pLog(new ThrowingLog());
    setExceptionLog(pLog);
    try {
        ORV_THROW(ResourceException, "the real error");
    } catch (const ResourceException& e) {
        EXPECT_STREQ(e.getMessage(), "the real error");
    }
    // The log's own exception is made while an entry is written and is not logged again.
    EXPECT_EQ(pLog->m_nWrites, 1);
}

} // namespace
