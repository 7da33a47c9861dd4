// The game program end to end, each run a child process with its own per-user folders and a
// stand-in "xdg-open" first in PATH that writes down what it is asked to open: the log and the
// settings in the XDG data folder, the 32 KB log limit, the link options, a normal start ended
// by SIGTERM (settings saved), an exception that escapes the application (reported, exit code
// 2, crash report handed to the opener), its message box closed by SIGTERM or SIGINT on a
// virtual display, and a second start handing over to the first. A std::exception escaping the
// application is reported as an ORV exception is (the application run in this process).
#include "qox/app/entry.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/image.h"
#include "fenlow/platform/diskwriter.h"
#include "orv2/error.h"
#include "support/file_watch.h"
#include "support/recording_opener.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/virtual_display.h"
#include "support/virtual_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

bool exists(const std::string& sPath) {
    struct stat info;
    return stat(sPath.c_str(), &info) == 0;
}

// One user of the game: HOME and the XDG folders in a temporary folder, a recording opener.
class GameUser {
public:
    // bBrowser false: the desktop has no browser, and xdg-open says so and fails as it does then.
    explicit GameUser(bool bBrowser = true) : m_watch(m_dir.path()) {
        mkdir(m_dir.file("bin").c_str(), 0700);
        mkdir(m_dir.file("home").c_str(), 0700);
        std::string sOpener = m_dir.file("bin/xdg-open");
        std::ofstream(sOpener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << m_dir.file("opened.txt") << "'\n"
                               << (bBrowser
                                       ? ""
                                       : "echo 'xdg-open: no method available for opening it'\nexit 3\n");
        chmod(sOpener.c_str(), 0700);
    }

    std::string logPath() const { return m_dir.file("data/Zorbel/Tumblewharf/qox.log"); }
    std::string settingsPath() const { return m_dir.file("data/Zorbel/Tumblewharf/qoxconfig.dat"); }
    std::string log() const { return qoxtest::readFileBytes(logPath()); }
    std::string opened() const { return qoxtest::readFileBytes(m_dir.file("opened.txt")); }
    // What the last program started wrote on its standard output and error.
    std::string output() const { return qoxtest::readFileBytes(m_dir.file("output.txt")); }
    const qoxtest::TempDir& dir() const { return m_dir; }

    // Starts sProgram with the arguments in this user's environment, extraEnv ("NAME=value")
    // over it; returns the child's id.
    pid_t start(const std::string& sProgram, const std::vector<std::string>& args,
                const std::vector<std::string>& extraEnv = {}) const {
        std::vector<std::string> env;
        for (char** p = environ; *p != nullptr; ++p) {
            std::string s = *p;
            if (s.rfind("HOME=", 0) != 0 && s.rfind("XDG_", 0) != 0 && s.rfind("PATH=", 0) != 0) {
                env.push_back(s);
            }
        }
        const char* pPath = std::getenv("PATH");
        env.push_back("PATH=" + m_dir.file("bin") + ":" + (pPath ? pPath : "/usr/bin:/bin"));
        env.push_back("HOME=" + m_dir.file("home"));
        env.push_back("XDG_DATA_HOME=" + m_dir.file("data"));
        env.push_back("XDG_CONFIG_HOME=" + m_dir.file("config"));
        env.push_back("SDL_VIDEODRIVER=dummy");
        env.push_back("SDL_AUDIODRIVER=dummy");
        for (const std::string& sExtra : extraEnv) {
            std::string sName = sExtra.substr(0, sExtra.find('=') + 1);
            env.erase(std::remove_if(env.begin(), env.end(),
                                     [&](const std::string& s) { return s.rfind(sName, 0) == 0; }),
                      env.end());
            env.push_back(sExtra);
        }
        std::vector<std::string> argv = {sProgram};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_t nChild = fork();
        if (nChild == 0) {
            std::vector<char*> cArgs, cEnv;
            for (std::string& s : argv) {
                cArgs.push_back(&s[0]);
            }
            cArgs.push_back(nullptr);
            for (std::string& s : env) {
                cEnv.push_back(&s[0]);
            }
            cEnv.push_back(nullptr);
            // The game runs in its own folder whatever the working folder is.
            if (chdir(m_dir.file("home").c_str()) != 0 && chdir("/") != 0) {
                _exit(126);
            }
            int nOut = open(m_dir.file("output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (nOut >= 0) {
                dup2(nOut, STDOUT_FILENO);
                dup2(nOut, STDERR_FILENO);
                close(nOut);
            }
            execve(sProgram.c_str(), cArgs.data(), cEnv.data());
            _exit(127);
        }
        return nChild;
    }

    // The exit code of the child (-signal when a signal ended it) once it has ended; -1000 when
    // it did not end within the guard (it is killed then).
    static int wait(pid_t nChild) { return qoxtest::waitForExit(nChild); }

    int run(const std::string& sProgram, const std::vector<std::string>& args,
            const std::vector<std::string>& extraEnv = {}) const {
        return wait(start(sProgram, args, extraEnv));
    }

    // Waits until the text is in the log (each write to the user's folders wakes the test).
    bool waitForLog(const std::string& sText) {
        return m_watch.waitUntil([&] { return log().find(sText) != std::string::npos; });
    }
    // Waits until the opener has written down nCount targets (it runs on its own, after the
    // game may have ended) and gives them.
    std::string waitForOpened(size_t nCount) {
        m_watch.waitUntil([&] {
            std::string sOpened = opened();
            return static_cast<size_t>(std::count(sOpened.begin(), sOpened.end(), '\n')) >= nCount;
        });
        return opened();
    }

private:
    qoxtest::TempDir m_dir;     // the user's folders
    qoxtest::FileWatch m_watch; // wakes the waits on every change in them
};

const std::string kGame = std::string(QOX_GAME_DIR) + "/qox";

// A window class of this test process, so that no game running elsewhere on the machine holds
// the lock the test needs.
std::string testClass(const char* pWhat) {
    return std::string("qox-entry-test-") + pWhat + "-" + std::to_string(getpid());
}

TEST(EntryTest, LinkOptionsOpenThePagesAndReturn) {
    struct Case {
        const char* pOption;
        const char* pPage;
    } cases[] = {{"-visit", "https://www.zorbel.example/index.php?f=fenlow&plat=linux"},
                 {"-highscore", "https://www.zorbel.example/qox_highscore.php?f=fenlow&plat=linux"}};
    for (const Case& c : cases) {
        GameUser user;
        // Arguments after the option are ignored; the window class only keeps parallel tests apart.
        EXPECT_EQ(user.run(kGame, {c.pOption, "ignored", "--wndclass", testClass("links")}), 0) << c.pOption;
        EXPECT_EQ(user.waitForOpened(1), std::string(c.pPage) + "\n");
        std::string sLog = user.log();
        std::string sGameDir = QOX_GAME_DIR;
        for (const std::string& sLine :
             {std::string("\nM: == STARTUP ==\n"), "M: chdir(" + sGameDir + ")\n",
              "M: CWD " + sGameDir + "\n", std::string("M: initSignals\nM: Have args\n"),
              std::string("M: After launch [") + c.pOption + "]\n", std::string("M: == END ==\n\n")}) {
            EXPECT_NE(sLog.find(sLine), std::string::npos) << sLine << " in\n" << sLog;
        }
        EXPECT_EQ(sLog.find("B: >oIA"), std::string::npos) << "no application for a link option";
        EXPECT_FALSE(exists(user.settingsPath()));
    }
}

TEST(EntryTest, LogLargerThan32KBIsDeletedAtStart) {
    for (long nSize : {kMaxLogSize, kMaxLogSize + 1}) {
        GameUser user;
        ASSERT_EQ(user.run(kGame, {"-visit", "--wndclass", testClass("log")}), 0); // makes the folder
        std::string sOld(nSize, 'x');
        std::ofstream(user.logPath(), std::ios::binary | std::ios::trunc) << sOld;
        ASSERT_EQ(user.run(kGame, {"-visit", "--wndclass", testClass("log")}), 0);
        std::string sLog = user.log();
        EXPECT_EQ(sLog.compare(0, sOld.size(), sOld) == 0, nSize == kMaxLogSize) << nSize;
        EXPECT_NE(sLog.find("M: After launch [-visit]"), std::string::npos);
    }
}

TEST(EntryTest, NormalStartRunsTheGameUntilTerminatedAndSavesSettings) {
    GameUser user;
    // An option that differs in case is no link option: the game starts.
    pid_t nGame = user.start(kGame, {"-Visit", "--wndclass", testClass("normal")});
    ASSERT_TRUE(user.waitForLog("B: <oIA\n")) << user.log();
    kill(nGame, SIGTERM);
    EXPECT_EQ(GameUser::wait(nGame), 0);
    std::string sLog = user.log();
    EXPECT_NE(sLog.find("M: Have args\n"), std::string::npos);
    EXPECT_EQ(sLog.find("M: After launch"), std::string::npos);
    EXPECT_NE(sLog.find("B: >oIA\nB: QOX 1.4.10  [ZORB/LINUX]\nB: CFG OK\n"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("B: Termination requested\n"), std::string::npos);
    EXPECT_NE(sLog.find("M: == END ==\n\n"), std::string::npos);
    EXPECT_TRUE(exists(user.settingsPath()));
    // Deleting the application opens the link file beside the program: the page about the game
    // that it names, shipped in the game's folder.
    EXPECT_EQ(user.waitForOpened(1), std::string(QOX_GAME_DIR) + "/about/index.html\n");
}

TEST(EntryTest, EscapedExceptionIsReportedWithExitCode) {
    GameUser user;
    // The program alone in a folder: its first archive is missing.
    std::string sCopy = user.dir().file("bin/qox");
    ASSERT_EQ(std::system(("cp '" + kGame + "' '" + sCopy + "'").c_str()), 0);
    // The application is not deleted after an exception, on purpose: leak checking is off here.
    EXPECT_EQ(user.run(sCopy, {"--wndclass", testClass("exception")}, {"ASAN_OPTIONS=detect_leaks=0"}),
              kExitException);
    // The crash report went to the report page, carrying the run's log; the log starts afresh.
    std::string sOpened = user.waitForOpened(1);
    ASSERT_EQ(sOpened.rfind("https://www.zorbel.example/qox_crash.php?plat=linux&f=qox&rpt=", 0), 0u)
        << sOpened;
    std::string sReport = qoxtest::fromHex(qoxtest::runPython(
        "fenlow/tests/support/crash_report.py", "decode '" + sOpened.substr(0, sOpened.size() - 1) + "'"));
    for (const char* pPart : {"M: == STARTUP ==\n", "B: >oIA\n",
                              "\nM: ******************** EXCEPTION ********************\nM:\nM: Error : "
                              "Resource file lang_en.dat not found [2] [",
                              "]\nM:\nM: ----- Stack trace -----\nM: [", "QOXApp::mountDataFiles [",
                              "\nM:\nM: ***************************************************\n"}) {
        EXPECT_NE(sReport.find(pPart), std::string::npos) << pPart << " in\n" << sReport;
    }
    EXPECT_NE(user.log().find("U: Log sent\n"), std::string::npos);
    EXPECT_NE(user.log().find("M: == END ==\n"), std::string::npos);
}

// The same escape on a desktop without a browser: the report cannot be handed on, so the log is
// kept whole for the next try, and xdg-open's complaint lands in the log, not on the terminal.
TEST(EntryTest, AReportThatCannotBeOpenedKeepsTheLog) {
    GameUser user(false);
    std::string sCopy = user.dir().file("bin/qox");
    ASSERT_EQ(std::system(("cp '" + kGame + "' '" + sCopy + "'").c_str()), 0);
    EXPECT_EQ(user.run(sCopy, {"--wndclass", testClass("nobrowser")}, {"ASAN_OPTIONS=detect_leaks=0"}),
              kExitException);
    EXPECT_EQ(user.waitForOpened(1).rfind("https://www.zorbel.example/qox_crash.php?", 0), 0u)
        << user.opened();
    std::string sLog = user.log();
    for (const char* pPart :
         {"M: == STARTUP ==\n", "M: Error : Resource file lang_en.dat not found [2] [", "U: Collecting log\n",
          "xdg-open: no method available for opening it\n", "U: Log not sent\n", "M: == END ==\n"}) {
        EXPECT_NE(sLog.find(pPart), std::string::npos) << pPart << " in\n" << sLog;
    }
    EXPECT_EQ(sLog.find("U: Log sent"), std::string::npos);
    EXPECT_EQ(user.output().find("xdg-open"), std::string::npos) << user.output();
    // The player's terminal gets the one line of the message box.
    EXPECT_NE(user.output().find("QOX: Error : Resource file lang_en.dat not found [2] ["), std::string::npos)
        << user.output();
}

// The user's own copy of the game: the program copied into a folder (it finds its data beside
// itself), the data linked, the one archive damaged with the archive tool's damage words.
void makeDamagedGame(const GameUser& user, const char* pArchive, const std::vector<std::string>& damage,
                     std::string& sProgram) {
    std::string sFolder = user.dir().file("game");
    ASSERT_EQ(0, mkdir(sFolder.c_str(), 0700));
    ASSERT_EQ(std::system(("cp '" + kGame + "' '" + sFolder + "/qox'").c_str()), 0);
    for (const char* pFile :
         {"lang_en.dat", "common.dat", "chars0.dat", "chars1.dat", "scene0.dat", "scene1.dat", "scene2.dat",
          "scene3.dat", "cutscene0.dat", "cutscene1.dat", "play.url"}) {
        if (std::string(pFile) != pArchive) {
            ASSERT_EQ(0, symlink((std::string(QOX_GAME_DIR) + "/" + pFile).c_str(),
                                 (sFolder + "/" + pFile).c_str()));
        }
    }
    std::string sArgs =
        "damage '" + std::string(QOX_GAME_DIR) + "/" + pArchive + "' '" + sFolder + "/" + pArchive + "'";
    for (const std::string& sWord : damage) {
        sArgs += " " + sWord;
    }
    qoxtest::runPython("orv2/tests/support/resource_archive.py", sArgs);
    ASSERT_TRUE(exists(sFolder + "/" + pArchive));
    sProgram = sFolder + "/qox";
}

// A game folder whose archive was damaged on disk: the start stops at that archive, names it,
// and the game never runs on with names the damage made up.
TEST(EntryTest, ADamagedArchiveStopsTheStartAndIsNamed) {
    struct Case {
        const char* pArchive;
        std::vector<std::string> damage; // the archive tool's damage words
        const char* pReason;
    } cases[] = {
        // Two flipped bits rename every strip picture.
        {"cutscene0.dat",
         {"rename", qoxtest::toHex(".jpg"), qoxtest::toHex(".jpe")},
         "ZStream::read : damaged data (incorrect data check)"},
        {"scene1.dat", {"cut", "2"}, "ZStream::checkEnd : the data ends early"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pArchive);
        // No browser: the report stays in the log, where the test reads it.
        GameUser user(false);
        std::string sGame;
        ASSERT_NO_FATAL_FAILURE(makeDamagedGame(user, c.pArchive, c.damage, sGame));
        EXPECT_EQ(user.run(sGame, {"--wndclass", testClass("damaged")}, {"ASAN_OPTIONS=detect_leaks=0"}),
                  kExitException);
        std::string sError =
            std::string("Error : Resource file ") + c.pArchive +
            " is damaged : ResourceFile::ResourceFile : index is corrupt [BadStreamFormatException : " +
            c.pReason;
        EXPECT_NE(user.log().find("M: " + sError), std::string::npos) << user.log();
        EXPECT_NE(user.output().find("QOX: " + sError), std::string::npos) << user.output();
        EXPECT_EQ(user.log().find("B: <oIA"), std::string::npos);
    }
}

// The message box of an error waits for the player where one could see it (on SDL's dummy
// driver it is not shown): on a virtual display. SIGTERM or SIGINT closes it, and the run ends as
// after the box, with the error's exit code.
TEST(EntryTest, SIGTERMAndSIGINTCloseTheErrorsMessageBox) {
    qoxtest::VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << display.reason();
    for (int nSignal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(nSignal));
        GameUser user(false);
        std::string sGame;
        ASSERT_NO_FATAL_FAILURE(makeDamagedGame(user, "lang_en.dat", {"cut", "2"}, sGame));
        pid_t nGame =
            user.start(sGame, {"--wndclass", testClass("box")},
                       {"ASAN_OPTIONS=detect_leaks=0", "SDL_VIDEODRIVER=x11", "DISPLAY=" + display.name()});
        // The box is in its own window: no window of the game was open yet.
        bool bShown = display.waitForWindow("QOX");
        EXPECT_TRUE(bShown) << user.log();
        kill(nGame, bShown ? nSignal : SIGKILL);
        EXPECT_EQ(GameUser::wait(nGame), kExitException);
        std::string sLog = user.log();
        for (const char* pPart :
             {"G: Message box : QOX : Error : Resource file lang_en.dat is damaged : ",
              "G: Message box closed by a termination request\nU: Collecting log\n", "M: == END ==\n"}) {
            EXPECT_NE(sLog.find(pPart), std::string::npos) << pPart << " in\n" << sLog;
        }
    }
}

TEST(EntryTest, SecondStartHandsOverToTheFirst) {
    GameUser user;
    std::string sClass = testClass("second");
    pid_t nFirst = user.start(kGame, {"--wndclass", sClass});
    ASSERT_TRUE(user.waitForLog("B: <oIA\n")) << user.log();
    std::string sBefore = user.log();
    EXPECT_EQ(user.run(kGame, {"--wndclass", sClass}), 1);
    EXPECT_TRUE(user.waitForLog("B: Raise requested by another start\n"));
    // The second start left the first one's log alone.
    EXPECT_EQ(user.log().find("M: == STARTUP ==", sBefore.find("M: == STARTUP ==") + 1), std::string::npos);
    // Another class is another game.
    GameUser other;
    pid_t nOther = other.start(kGame, {"--wndclass", sClass + "-b"});
    EXPECT_TRUE(other.waitForLog("B: <oIA\n"));
    kill(nOther, SIGTERM);
    EXPECT_EQ(GameUser::wait(nOther), 0);
    kill(nFirst, SIGTERM);
    EXPECT_EQ(GameUser::wait(nFirst), 0);
}

TEST(EntryTest, CrashSignalEndsTheGameWithItsReport) {
    GameUser user;
    pid_t nGame = user.start(kGame, {"--wndclass", testClass("crash")});
    ASSERT_TRUE(user.waitForLog("B: <oIA\n")) << user.log();
    kill(nGame, SIGSEGV);
    EXPECT_EQ(GameUser::wait(nGame), 1);
    // The dump header follows the signal line on the same line.
    EXPECT_NE(user.log().find("M: ** SIG 11 [B]M: ----- Stack trace -----\n"), std::string::npos)
        << user.log();
}

// The program's disk writer while it lives: every file the game opens to write throws instead.
class ThrowingDisk : public DiskWriter {
public:
    explicit ThrowingDisk(std::function<void()> fnThrow) : m_fnThrow(std::move(fnThrow)) {
        m_pBefore = DiskWriter::use(this);
    }
    ~ThrowingDisk() override { DiskWriter::use(m_pBefore); }
    int open(const char*, int, int) override {
        m_fnThrow();
        return -1;
    }

private:
    std::function<void()> m_fnThrow;
    DiskWriter* m_pBefore = nullptr;
};

// A std::exception that escapes the application (here from the settings' first write, during
// the start) is reported as an ORV exception is: the exception block in the log, without a trace
// stack, the message box, the crash report, and the error's exit code.
TEST(EntryTest, AStdExceptionEscapingTheApplicationIsReportedAsAnError) {
    struct Case {
        std::function<void()> fnThrow;
        const char* pError;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, "Error : std::bad_alloc [std::bad_alloc]\n"},
        {[] { throw std::runtime_error("no room for the settings"); },
         "Error : no room for the settings [std::runtime_error]\n"},
    };
    char aCwd[4096];
    ASSERT_NE(getcwd(aCwd, sizeof(aCwd)), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pError);
        qoxtest::TempUser user;
        qoxtest::RecordingOpener opener;
        opener.m_bResult = false; // the log stays whole
        ASSERT_EQ(0, chdir(QOX_GAME_DIR));
        int nCode = 0;
        {
            ThrowingDisk disk(c.fnThrow);
            std::string sClass = testClass("std");
            char* aArgs[] = {const_cast<char*>("qox"), const_cast<char*>("--wndclass"), &sClass[0], nullptr};
            nCode = runApplication(3, aArgs, nullptr);
        }
        // The application is not deleted after an escape, on purpose.
        delete GameApp::get();
        ASSERT_EQ(0, chdir(aCwd));
        EXPECT_EQ(nCode, kExitException);
        std::string sLog = user.log();
        std::string sBlock =
            std::string("\nM: ******************** EXCEPTION ********************\nM:\nM: ") + c.pError +
            "M:\nM: ----- Stack trace not available -----\nM:\n"
            "M: ***************************************************\n"
            "G: Message box : QOX : " +
            c.pError;
        EXPECT_NE(sLog.find(sBlock), std::string::npos) << sLog;
        EXPECT_NE(sLog.find("U: Collecting log\n"), std::string::npos) << sLog;
        ASSERT_FALSE(opener.m_opened.empty());
        EXPECT_EQ(opener.m_opened[0].rfind("https://www.zorbel.example/qox_crash.php?", 0), 0u);
    }
}

// Two nested frames, the inner one with an argument text.
void dumpInner() {
    ORV_TRACE("dumpInner");
    ORV::setTraceArg("bubble.theme");
    ORV::StackTrace trace;
    dumpStackTrace(&trace);
}
void dumpOuter() {
    ORV_TRACE("dumpOuter");
    dumpInner();
}

TEST(EntryTest, StackDumpNumbersFramesDownToTheInnermost) {
    qoxtest::TempUser user;
    dumpStackTrace(nullptr);
    dumpOuter();
    std::string sLog = user.log();
    EXPECT_EQ(sLog.rfind("M: ----- Stack trace not available -----\nM: ----- Stack trace -----\n", 0), 0u)
        << sLog;
    size_t nOuter = sLog.find("] dumpOuter [");
    size_t nInner = sLog.find("] dumpInner [");
    ASSERT_NE(nOuter, std::string::npos) << sLog;
    ASSERT_NE(nInner, std::string::npos);
    EXPECT_EQ(sLog.substr(nOuter - 6, 6), "M: [01");
    EXPECT_EQ(sLog.substr(nInner - 6, 6), "M: [00");
    std::string sOuterLine = sLog.substr(nOuter, sLog.find('\n', nOuter) - nOuter);
    std::string sInnerLine = sLog.substr(nInner, sLog.find('\n', nInner) - nInner);
    EXPECT_EQ(sOuterLine.find(" - "), std::string::npos) << sOuterLine;
    EXPECT_NE(sOuterLine.find("entry_test.cpp "), std::string::npos) << sOuterLine;
    EXPECT_EQ(sInnerLine.substr(sInnerLine.size() - 16), "] - bubble.theme");
    EXPECT_EQ(sLog.substr(sLog.size() - sInnerLine.size() - 1), sInnerLine + "\n") << "innermost last";
}

TEST(EntryTest, WindowClassFromTheArguments) {
    auto classOf = [](std::vector<const char*> args) {
        ORV::List<ORV::String> l;
        for (const char* p : args) {
            l.append(p);
        }
        return std::string(windowClassFromArgs(l).c_str());
    };
    EXPECT_EQ(classOf({}), "Zorbel::qox");
    EXPECT_EQ(classOf({"-x", "--wndclass", "Mine", "--wndclass", "Later"}), "Mine");
    EXPECT_EQ(classOf({"--wndclass"}), "Zorbel::qox");
    EXPECT_EQ(classOf({"--wndclass", std::string(300, 'k').c_str()}), std::string(260, 'k'));
}

} // namespace
