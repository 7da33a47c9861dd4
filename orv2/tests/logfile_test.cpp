/*
 * Checks a log file class by the bytes that land on disk, the values its calls return and the
 * descriptors the process holds. Every test works in its own temporary directory, so a path is
 * absent until the test creates it. Writes go to the end of the file whichever object makes them.
 * A write that cannot be done gives 0 instead of throwing, whereas read, tell and seek throw
 * BadStateException.
 */
#include "orv2/logfile.h"

#include "orv2/error.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace ORV;
using qoxtest::readFileBytes;
using qoxtest::TempDir;

namespace {

// The count takes in the entries "." and ".." and the descriptor opendir itself holds, so only the
// difference between two calls has a meaning.
int openDescriptors() {
    int nCount = 0;
    DIR* pDir = opendir("/proc/self/fd");
    if (pDir == nullptr) {
        return -1;
    }
    while (readdir(pDir) != nullptr) {
        ++nCount;
    }
    closedir(pDir);
    return nCount;
}

} // namespace

TEST(LogFile, AppendsEveryWriteAndHoldsNoHandle) {
    TempDir dir("log");
    const std::string sPath = dir.file("game.log");
    LogFile first(sPath.c_str());
    LogFile second(sPath.c_str());
    EXPECT_EQ(std::string(first.getPath().c_str()), sPath);
    EXPECT_NE(access(sPath.c_str(), F_OK), 0); // nothing until a write
    EXPECT_EQ(first.size(), 0);

    // Taken before the first write, so a descriptor kept open by a later write would raise the
    // second count.
    const int nBefore = openDescriptors();
    EXPECT_EQ(first.write(4, "one\n"), 4);
    EXPECT_EQ(readFileBytes(sPath), "one\n"); // on disk at once
    EXPECT_EQ(second.write(4, "two\n"), 4);
    EXPECT_TRUE(first.writeText("three\n"));
    for (int i = 0; i < 50; ++i) {
        second.write(1, ".");
    }
    EXPECT_EQ(openDescriptors(), nBefore);
    EXPECT_EQ(readFileBytes(sPath), "one\ntwo\nthree\n" + std::string(50, '.'));
    // 4 + 4 + 6 + 50 bytes: both objects report the whole file, not just their own share.
    EXPECT_EQ(first.size(), 64);
    EXPECT_EQ(second.size(), 64);

    // The file may be deleted between writes; the next write starts it again.
    ASSERT_EQ(unlink(sPath.c_str()), 0);
    EXPECT_EQ(first.write(5, "again"), 5);
    EXPECT_EQ(readFileBytes(sPath), "again");
}

TEST(LogFile, WritesThatCannotReachAFileReturnZero) {
    TempDir dir("log");
    const std::string sPlain = dir.file("plain");
    ASSERT_TRUE(qoxtest::writeFileBytes(sPlain, "x"));
    // A pipe, whose ordinary opening would wait for a reader for ever.
    const std::string sPipe = dir.file("pipe.log");
    ASSERT_EQ(mkfifo(sPipe.c_str(), 0600), 0);
    alarm(30); // a wait ends the test instead of hanging it
    // In order: a missing folder, a path leading through a plain file, a directory, and a pipe
    // that nobody reads.
    for (const std::string& sPath :
         {dir.file("no/such/folder.log"), sPlain + "/inner.log", dir.path(), sPipe}) {
        LogFile log(sPath.c_str());
        EXPECT_EQ(log.write(3, "abc"), 0) << sPath;
        EXPECT_FALSE(log.writeText("abc")) << sPath;
        EXPECT_EQ(log.size(), 0) << sPath;
    }
    // Cancelled here, or the pending signal would kill whichever test runs 30 seconds later.
    alarm(0);
    EXPECT_EQ(readFileBytes(sPlain), "x");

    struct stat st;
    // This device can be opened but refuses the data for lack of space, so success must not be
    // judged by the opening alone.
    if (stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode)) {
        LogFile full("/dev/full");
        EXPECT_EQ(full.write(3, "abc"), 0); // the bytes never reached the disk
    }
}

TEST(LogFile, IsWriteOnly) {
    TempDir dir("log");
    LogFile log(dir.file("x.log").c_str());
    struct Mode {
        int nMode;
        bool bHas;
    };
    for (Mode m : {Mode{0, false}, Mode{1, false}, Mode{2, true}, Mode{3, false}}) {
        EXPECT_EQ(log.hasMode(m.nMode), m.bHas) << m.nMode;
    }

    char aBuf[4];
    try {
        log.read(4, aBuf);
        ADD_FAILURE() << "read did not throw";
    } catch (const BadStateException& e) {
        EXPECT_STREQ(e.getMessage(), "ORV::LogFile::read : LogFiles can't be read");
    }
    try {
        log.tell();
        ADD_FAILURE() << "tell did not throw";
    } catch (const BadStateException& e) {
        EXPECT_STREQ(e.getMessage(), "ORV::LogFile::read : LogFiles can't be seeked");
    }
    try {
        log.seek(0);
        ADD_FAILURE() << "seek did not throw";
    } catch (const BadStateException& e) {
        EXPECT_STREQ(e.getMessage(), "ORV::LogFile::read : LogFiles can't be seeked");
    }
}
