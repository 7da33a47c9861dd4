#include "fenlow/platform/crashsignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Write end of the pipe on which the children's handlers report the codes they receive.
int s_nReportFd = -1;

// Reports the code and ends the child with it as its exit status.
void exitWithCode(int nCode) {
    unsigned char nByte = static_cast<unsigned char>(nCode);
    (void)!write(s_nReportFd, &nByte, 1);
    _exit(nCode);
}

// Reports the code and returns, as a handler must not.
void reportAndReturn(int nCode) {
    unsigned char nByte = static_cast<unsigned char>(nCode);
    (void)!write(s_nReportFd, &nByte, 1);
}

// Reports the code, then crashes again inside the handler.
void reportAndCrashAgain(int nCode) {
    unsigned char nByte = static_cast<unsigned char>(nCode);
    (void)!write(s_nReportFd, &nByte, 1);
    abort();
}

void writeToProtectedPage() {
    void* pPage = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(pPage) = 1;
}

// Integer division by zero traps on x86; UBSan would catch it first, so it is off here.
__attribute__((no_sanitize("undefined"))) void divideByZero() {
#if defined(__x86_64__) || defined(__i386__)
    // Both operands volatile: with a constant numerator the compiler may drop the division.
    volatile int nNumerator = 1;
    volatile int nZero = 0;
    volatile int nResult = nNumerator / nZero;
    (void)nResult;
#else
    raise(SIGFPE);
#endif
}

// Reading a shared mapping past the end of its (empty) file raises SIGBUS.
void readBeyondFile() {
    char aName[] = "/tmp/crashsignals-XXXXXX";
    int fd = mkstemp(aName);
    unlink(aName);
    void* pMap = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
    volatile char c = *static_cast<volatile char*>(pMap);
    (void)c;
}

void illegalInstruction() {
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("ud2");
#else
    raise(SIGILL);
#endif
}

// Recurses until the stack is exhausted.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
__attribute__((noinline)) int recurse(int nDepth) {
    volatile char aFrame[1024];
    aFrame[0] = static_cast<char>(nDepth);
    return recurse(nDepth + 1) + aFrame[0];
}
#pragma GCC diagnostic pop

void overflowStack() {
    (void)recurse(0);
}

struct ChildResult {
    int nStatus;        // the wait status
    std::string sCodes; // the codes the handler reported, one byte each
};

// Runs crash in a forked child after installing pHandler; no core dumps.
ChildResult runChild(CrashHandler pHandler, const std::function<void()>& crash) {
    int aPipe[2];
    EXPECT_EQ(pipe(aPipe), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(aPipe[0]);
        s_nReportFd = aPipe[1];
        struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (!installSignalHandlers(pHandler)) {
            _exit(200);
        }
        crash();
        _exit(201);
    }
    close(aPipe[1]);
    ChildResult result = {0, ""};
    char aBuf[16];
    ssize_t n;
    while ((n = read(aPipe[0], aBuf, sizeof(aBuf))) > 0) {
        result.sCodes.append(aBuf, static_cast<size_t>(n));
    }
    close(aPipe[0]);
    waitpid(pid, &result.nStatus, 0);
    return result;
}

struct Crash {
    const char* pName;
    std::function<void()> crash;
    int nSignal;
};

const Crash kCrashes[] = {
    {"segmentation fault", writeToProtectedPage, SIGSEGV}, {"abort", [] { abort(); }, SIGABRT},
    {"integer division by zero", divideByZero, SIGFPE},    {"bus error", readBeyondFile, SIGBUS},
    {"illegal instruction", illegalInstruction, SIGILL},   {"stack overflow", overflowStack, SIGSEGV},
};

} // namespace

TEST(InstallSignalHandlers, EveryCrashReachesTheHandlerWithItsSignal) {
    for (const Crash& c : kCrashes) {
        ChildResult result = runChild(exitWithCode, c.crash);
        ASSERT_TRUE(WIFEXITED(result.nStatus))
            << c.pName << ": killed by signal " << WTERMSIG(result.nStatus);
        EXPECT_EQ(WEXITSTATUS(result.nStatus), c.nSignal) << c.pName;
        EXPECT_EQ(result.sCodes, std::string(1, static_cast<char>(c.nSignal))) << c.pName;
    }
}

TEST(InstallSignalHandlers, AHandlerThatReturnsEndsTheProcessWithTheSignal) {
    for (const Crash& c : kCrashes) {
        ChildResult result = runChild(reportAndReturn, c.crash);
        ASSERT_TRUE(WIFSIGNALED(result.nStatus)) << c.pName;
        EXPECT_EQ(WTERMSIG(result.nStatus), c.nSignal) << c.pName;
        EXPECT_EQ(result.sCodes, std::string(1, static_cast<char>(c.nSignal))) << c.pName;
    }
}

TEST(InstallSignalHandlers, ACrashInsideTheHandlerDoesNotReachItAgain) {
    ChildResult result = runChild(reportAndCrashAgain, writeToProtectedPage);
    ASSERT_TRUE(WIFSIGNALED(result.nStatus));
    EXPECT_EQ(WTERMSIG(result.nStatus), SIGABRT);
    EXPECT_EQ(result.sCodes, std::string(1, static_cast<char>(SIGSEGV)));
}
