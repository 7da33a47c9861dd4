// The crash report: the text collected from the log's last run, the report address read back
// by an independent Python decoder, sending at most once and deleting the log only after a
// successful hand-off, and the crash record of a real crash signal in a child process, offered
// and sent at the next start. A recording opener stands in for the browser.
#include "fenlow/app/gameapp.h"

#include "fenlow/app/internet.h"
#include "fenlow/app/links.h"
#include "fenlow/platform/crashsignals.h"
#include "fenlow/platform/diskwriter.h"
#include "orv2/error.h"
#include "support/app_harness.h"
#include "support/file_watch.h"
#include "support/recording_opener.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using qoxtest::fromHex;

namespace {

// The text a report address carries, read by the Python decoder.
std::string decodeReport(const std::string& sUrl) {
    return fromHex(qoxtest::runPython("fenlow/tests/support/crash_report.py", "decode '" + sUrl + "'"));
}

const char* const kBase = "https://reports.zorbel.example/crash.php";

class CrashReportTest : public ::testing::Test {
protected:
    void TearDown() override { GameApp::setCrashReport(false, nullptr); }
    qoxtest::AppHarness m_harness;
    qoxtest::RecordingOpener m_opener;
    std::vector<std::string>& opened() { return m_opener.m_opened; }
};

TEST_F(CrashReportTest, CollectedTextIsTheLastRun) {
    struct Case {
        const char* pLog;
        const char* pText;
    };
    const Case cases[] = {
        {"\nM: == STARTUP ==\na\n\nM: == STARTUP ==\nb\nc\nM: == STARTUP ==\nd\n",
         "<7>\nM: == STARTUP ==\nd\n"},
        {"one\ntwo\n", "<0>\none\ntwo\n"},
        {"M: == STARTUP ==\nwhole\npartial", "<0>\nM: == STARTUP ==\nwhole\n"},
        {"", "<0>\n"},
    };
    std::string sPath = m_harness.dir() + "/runs.log";
    for (const Case& c : cases) {
        qoxtest::writeFileBytes(sPath, c.pLog);
        EXPECT_STREQ(c.pText, collectCrashLogText(sPath.c_str()).c_str()) << c.pLog;
    }
    EXPECT_STREQ("(unable to read log)",
                 collectCrashLogText((m_harness.dir() + "/none.log").c_str()).c_str());
}

TEST_F(CrashReportTest, SentOnceAndTheLogGoesOnlyAfterTheHandOff) {
    GameApp::log("\nM: == STARTUP ==\nG: something failed\n");
    const std::string sBefore = m_harness.readLog();
    const std::string sStartup = "\nM: == STARTUP ==\n";
    const int nLinesBefore =
        static_cast<int>(std::count(sBefore.begin(), sBefore.begin() + sBefore.find(sStartup) + 1, '\n'));

    EXPECT_FALSE(GameApp::sendCrashLog()); // not armed
    EXPECT_EQ("Assertion failed : sURL", qoxtest::thrownMessage<ORV::AssertFailException>(
                                             [] { GameApp::setCrashReport(true, nullptr); }));

    // A failed hand-off keeps the log.
    GameApp::setCrashReport(true, kBase);
    m_opener.m_bResult = false;
    EXPECT_FALSE(GameApp::sendCrashLog());
    EXPECT_EQ(0u, m_harness.readLog().find(sBefore));
    EXPECT_NE(std::string::npos, m_harness.readLog().find("U: Log not sent\n"));
    EXPECT_FALSE(GameApp::sendCrashLog()); // once per process, sent or not

    GameApp::setCrashReport(true, (std::string(kBase) + "?lang=en").c_str());
    m_opener.m_bResult = true;
    opened().clear();
    EXPECT_TRUE(GameApp::sendCrashLog());
    ASSERT_EQ(1u, opened().size());
    EXPECT_EQ(0u, opened()[0].find(std::string(kBase) + "?lang=en&rpt="));
    std::string sText = decodeReport(opened()[0]);
    EXPECT_EQ(0u,
              sText.find("<" + std::to_string(nLinesBefore) + ">\nM: == STARTUP ==\nG: something failed\n"))
        << sText;
    EXPECT_NE(std::string::npos, sText.find("U: Collecting log\n"));
    EXPECT_EQ(0u, m_harness.readLog().find("U: Log reset\nU: Log sent\n"));
    EXPECT_FALSE(GameApp::sendCrashLog());
}

TEST_F(CrashReportTest, AddressWithoutQueryGetsAQuestionMark) {
    EXPECT_EQ(0u, std::string(buildCrashReportURL(kBase, "x").c_str()).find(std::string(kBase) + "?rpt="));
    std::string sLong(5000, 'q');
    EXPECT_EQ(sLong, decodeReport(buildCrashReportURL(kBase, sLong.c_str()).c_str()));
}

// Crashes with a trace frame and an argument text on the stack.
[[noreturn]] void crashInsideAFrame() {
    ORV_TRACE("crashInsideAFrame");
    ORV::setTraceArg("profile Rovia");
    raise(SIGSEGV);
    _exit(99);
}

// A child process that does fnPrepare, installs the crash handler and crashes inside a frame;
// its exit code (-1000 when it hung past the guard).
int crashInAChild(const std::function<void()>& fnPrepare = {}) {
    pid_t nChild = fork();
    if (nChild == 0) {
        if (fnPrepare) {
            fnPrepare();
        }
        installSignalHandlers(GameApp::handleCrash);
        crashInsideAFrame();
    }
    return nChild < 0 ? -1 : qoxtest::waitForExit(nChild);
}

TEST_F(CrashReportTest, CrashSignalKeepsTheReportForTheNextStart) {
    const std::string sLog = m_harness.logPath();
    GameApp::log("\nM: == STARTUP ==\nB: day 3\n");
    GameApp::setCrashReport(true, kBase);
    EXPECT_FALSE(GameApp::hasPendingCrashReport());

    EXPECT_EQ(1, crashInAChild());

    std::string sAfter = m_harness.readLog();
    EXPECT_NE(std::string::npos, sAfter.find("B: day 3\nM: ** SIG 11 [B]M: ----- Stack trace -----\n"));
    EXPECT_NE(std::string::npos, sAfter.find("] crashInsideAFrame [" __FILE__ " "));
    EXPECT_NE(std::string::npos, sAfter.find("] - profile Rovia\n**\nM: == END ==\n\nU: Collecting log\n"));
    EXPECT_NE(std::string::npos, sAfter.find("M: [00] crashInsideAFrame"));
    EXPECT_TRUE(opened().empty());

    // The next start: a new run in the same log, the report of the crashed one offered.
    GameApp::log("\nM: == STARTUP ==\nB: next run\n");
    ASSERT_TRUE(GameApp::hasPendingCrashReport());
    m_opener.m_bResult = false;
    EXPECT_FALSE(GameApp::sendPendingCrashReport());
    EXPECT_TRUE(GameApp::hasPendingCrashReport());
    m_opener.m_bResult = true;
    opened().clear();
    EXPECT_TRUE(GameApp::sendPendingCrashReport());
    EXPECT_FALSE(GameApp::hasPendingCrashReport());
    ASSERT_EQ(1u, opened().size());
    std::string sText = decodeReport(opened()[0]);
    EXPECT_NE(std::string::npos, sText.find("M: == STARTUP ==\nB: day 3\nM: ** SIG 11 [B]")) << sText;
    EXPECT_EQ(std::string::npos, sText.find("next run"));
    EXPECT_TRUE(GameApp::isCrashReportEnabled()); // this run's own report is still armed
}

// A step of the crash handler hangs: the platform's shutdown (as closing the sound device does
// when the crashed thread held its lock), or the crash record's own file (a disk that stopped
// answering). The watchdog, armed before either, ends the process with the crash's exit code.
TEST_F(CrashReportTest, ACrashWhoseStepsHangStillEndsWithExitCodeOne) {
    // Blocks every open for good.
    struct HungDisk : DiskWriter {
        int open(const char*, int, int) override {
            for (;;) {
                pause();
            }
        }
    };
    for (bool bHangInRecord : {false, true}) {
        SCOPED_TRACE(bHangInRecord ? "the record's file hangs" : "the shutdown hangs");
        const size_t nFrom = m_harness.readLog().size();
        GameApp::log("\nM: == STARTUP ==\nB: hung\n");
        GameApp::setCrashReport(bHangInRecord, kBase);
        auto fnHang = [&] {
            static HungDisk s_hung;
            if (bHangInRecord) {
                DiskWriter::use(&s_hung);
            } else {
                m_harness.platform()->m_onShutdown = [] {
                    for (;;) {
                        pause();
                    }
                };
            }
        };
        EXPECT_EQ(1, crashInAChild(fnHang));
        EXPECT_NE(std::string::npos,
                  m_harness.readLog().find("B: hung\nM: ** SIG 11 [B]M: ----- Stack trace -----\n", nFrom));
    }
}

// Something other than a file at the crash record's temporary name: a pipe (which would wait for
// a reader), a folder, a link to a file elsewhere. It is left as it is, the report is not kept,
// the log says why, and the crash ends at once with its exit code.
TEST_F(CrashReportTest, AnythingButAFileAtTheRecordsTemporaryNameIsLeftAlone) {
    const std::string sReport = m_harness.logPath() + ".crash";
    const std::string sTemp = sReport + ".tmp";
    const std::string sElsewhere = m_harness.dir() + "/elsewhere.txt";
    qoxtest::writeFileBytes(sElsewhere, "not the log\n");
    struct Case {
        const char* pLabel;
        std::function<int()> fnMake; // 0 when made
        mode_t nType;                // what stays at the name (lstat)
    } cases[] = {
        {"a pipe", [&] { return mkfifo(sTemp.c_str(), 0600); }, S_IFIFO},
        {"a folder", [&] { return mkdir(sTemp.c_str(), 0700); }, S_IFDIR},
        {"a link", [&] { return symlink(sElsewhere.c_str(), sTemp.c_str()); }, S_IFLNK},
    };
    GameApp::log("\nM: == STARTUP ==\nB: day 5\n");
    GameApp::setCrashReport(true, kBase);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pLabel);
        const size_t nFrom = m_harness.readLog().size();
        ASSERT_EQ(0, c.fnMake());
        EXPECT_EQ(1, crashInAChild());
        EXPECT_NE(std::string::npos,
                  m_harness.readLog().find("M: == END ==\n\nU: Collecting log\nU: Report not kept : " +
                                               sTemp + " is not a regular file\n",
                                           nFrom))
            << m_harness.readLog();
        struct stat info;
        ASSERT_EQ(0, lstat(sTemp.c_str(), &info));
        EXPECT_EQ(c.nType, info.st_mode & S_IFMT);
        EXPECT_EQ("not the log\n", qoxtest::readFileBytes(sElsewhere));
        EXPECT_FALSE(GameApp::hasPendingCrashReport());
        ASSERT_EQ(0, c.nType == S_IFDIR ? rmdir(sTemp.c_str()) : unlink(sTemp.c_str()));
    }
}

} // namespace
