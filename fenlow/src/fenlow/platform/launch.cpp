#include "fenlow/platform/launch.h"

#include "orv2/error.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The middle process's exit statuses: what it learnt of the program.
constexpr int kStarted = 0;       // running after the wait, or ended with status 0
constexpr int kNoProcess = 1;     // the program's process could not be made
constexpr int kExecFailed = 2;    // the exec failed
constexpr int kProgramFailed = 3; // the program ended with a failure within the wait

// Makes nFd the descriptor nTarget, kept open across the exec.
void moveTo(int nFd, int nTarget) {
    if (nFd == nTarget) {
        fcntl(nTarget, F_SETFD, 0);
    } else {
        dup2(nFd, nTarget);
    }
}

// The middle process between the two forks: makes the program's process, learns whether its
// exec succeeded, then waits up to nWaitMs for it to fail. Async-signal-safe calls only.
[[noreturn]] void runMiddle(char* const* argv, int nIn, int nOut, const int aExecPipe[2], int nWaitMs) {
    // Its own children's statuses must reach it whatever the process's disposition was.
    signal(SIGCHLD, SIG_DFL);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    pid_t nProgram = fork();
    if (nProgram < 0) {
        _exit(kNoProcess);
    }
    if (nProgram == 0) {
        setsid();
        moveTo(nIn, STDIN_FILENO);
        moveTo(nOut, STDOUT_FILENO);
        moveTo(nOut, STDERR_FILENO);
        // The pipe's write end becomes descriptor 3 (still closed by the exec); every other
        // descriptor goes now.
        int nReport = aExecPipe[1];
        if (nReport != 3) {
            nReport = dup3(aExecPipe[1], 3, O_CLOEXEC) == 3 ? 3 : -1;
        }
        closefrom(nReport == 3 ? 4 : 3);
        signal(SIGPIPE, SIG_DFL);
        sigprocmask(SIG_SETMASK, &noSignals, nullptr);
        execvp(argv[0], argv);
        int nErr = errno;
        if (nReport == 3) {
            ssize_t nIgnored = write(3, &nErr, sizeof nErr);
            (void)nIgnored;
        }
        _exit(127);
    }
    close(aExecPipe[1]);
    // The exec closes the pipe's write end: end of file means it succeeded.
    int nErr = 0;
    ssize_t nGot;
    do {
        nGot = read(aExecPipe[0], &nErr, sizeof nErr);
    } while (nGot < 0 && errno == EINTR);
    if (nGot > 0) {
        waitpid(nProgram, nullptr, 0);
        _exit(kExecFailed);
    }
    const struct timespec step = {0, 10 * 1000 * 1000};
    for (int nWaited = 0;; nWaited += 10) {
        int nStatus = 0;
        pid_t nDone = waitpid(nProgram, &nStatus, WNOHANG);
        if (nDone == nProgram) {
            _exit(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0 ? kStarted : kProgramFailed);
        }
        if (nDone < 0 || nWaited >= nWaitMs) {
            // Still running: it is the init process's child once this process is gone.
            _exit(kStarted);
        }
        nanosleep(&step, nullptr);
    }
}

// The output file opened for appending, or -1: anything but a regular file is refused, and the
// opening never waits (a pipe at the path would wait for a reader).
int openOutput(const char* pPath) {
    int nFd = open(pPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
    struct stat info;
    if (nFd >= 0 && (fstat(nFd, &info) != 0 || !S_ISREG(info.st_mode))) {
        close(nFd);
        return -1;
    }
    if (nFd >= 0) {
        fcntl(nFd, F_SETFL, O_APPEND);
    }
    return nFd;
}

} // namespace

bool launchDetached(const char* pProgram, const char* pArgument, const char* pOutputPath, int nWaitMs) {
    ORV_TRACE("launchDetached");
    // Everything the children need is ready before the fork: between fork and exec only
    // async-signal-safe calls run (another thread may hold a lock of the C library).
    char* argv[] = {const_cast<char*>(pProgram), const_cast<char*>(pArgument), nullptr};
    int nOut = pOutputPath != nullptr ? openOutput(pOutputPath) : -1;
    if (nOut < 0) {
        nOut = open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    int nIn = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int aExecPipe[2] = {-1, -1};
    bool bReady = nOut >= 0 && nIn >= 0 && pipe2(aExecPipe, O_CLOEXEC) == 0;
    pid_t nMiddle = bReady ? fork() : -1;
    if (nMiddle == 0) {
        runMiddle(argv, nIn, nOut, aExecPipe, nWaitMs);
    }
    for (int nFd : {nOut, nIn, aExecPipe[0], aExecPipe[1]}) {
        if (nFd >= 0) {
            close(nFd);
        }
    }
    if (nMiddle < 0) {
        return false;
    }
    int nStatus = 0;
    pid_t nWaited;
    do {
        nWaited = waitpid(nMiddle, &nStatus, 0);
    } while (nWaited < 0 && errno == EINTR);
    if (nWaited < 0) {
        // Reaped by a SIGCHLD disposition of the process: nothing is known, nothing is left.
        return true;
    }
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == kStarted;
}
