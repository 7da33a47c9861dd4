#include "fenlow/platform/launch.h"

#include "orv2/error.h"

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

bool launchDetached(const char* pProgram, const char* pArgument) {
    ORV_TRACE("launchDetached");
    // Everything the children need is ready before the fork: between fork and exec only
    // async-signal-safe calls run (another thread may hold a lock of the C library).
    char* argv[] = {const_cast<char*>(pProgram), const_cast<char*>(pArgument), nullptr};
    sigset_t noSignals;
    sigemptyset(&noSignals);

    pid_t nChild = fork();
    if (nChild < 0) {
        return false;
    }
    if (nChild == 0) {
        // The middle process ends at once, so the program becomes the init process's child and
        // is reaped there, however long it runs.
        pid_t nGrandchild = fork();
        if (nGrandchild == 0) {
            setsid();
            closefrom(3);
            signal(SIGPIPE, SIG_DFL);
            signal(SIGCHLD, SIG_DFL);
            sigprocmask(SIG_SETMASK, &noSignals, nullptr);
            execvp(pProgram, argv);
            _exit(127);
        }
        _exit(nGrandchild < 0 ? 1 : 0);
    }
    int nStatus = 0;
    pid_t nWaited;
    do {
        nWaited = waitpid(nChild, &nStatus, 0);
    } while (nWaited < 0 && errno == EINTR);
    if (nWaited < 0) {
        // Reaped by a SIGCHLD disposition of the process: nothing is known, nothing is left.
        return true;
    }
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}
