// Helper programs write what they print to the output file given, appended; a pipe or a folder
// at that path is never opened (a pipe would hold the caller until a reader came) and the
// output goes nowhere.
#include "fenlow/platform/launch.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

using qoxtest::readFileBytes;
using qoxtest::TempDir;

namespace {

TEST(LaunchDetached, OutputIsAppendedToARegularFileOnly) {
    TempDir dir("launch");
    const std::string sLog = dir.file("game.log");
    ASSERT_TRUE(qoxtest::writeFileBytes(sLog, "before\n"));
    EXPECT_TRUE(launchDetached("echo", "printed", sLog.c_str(), 10000));
    EXPECT_EQ("before\nprinted\n", readFileBytes(sLog));

    const std::string sPipe = dir.file("pipe.log");
    ASSERT_EQ(0, mkfifo(sPipe.c_str(), 0600));
    alarm(60); // a wait for the pipe's reader ends the test instead of hanging it
    for (const std::string& sPath : {sPipe, dir.path()}) {
        EXPECT_TRUE(launchDetached("echo", "lost", sPath.c_str(), 10000)) << sPath;
    }
    alarm(0);
    struct stat info;
    ASSERT_EQ(0, stat(sPipe.c_str(), &info));
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    EXPECT_FALSE(launchDetached("qox-no-such-program", "x", sLog.c_str(), 10000));
}

} // namespace
