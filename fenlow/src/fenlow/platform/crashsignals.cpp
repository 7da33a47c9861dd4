#include "fenlow/platform/crashsignals.h"

#include "orv2/error.h"

#include <atomic>
#include <csignal>
#include <cstddef>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Size of the alternate signal stack: room for the crash handler's logging and report.
constexpr std::size_t kAltStackSize = 1024 * 1024;
// The signals routed to the crash handler, in the order they are installed.
const int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL};

// The installed crash handler.
std::atomic<CrashHandler> s_pHandler{nullptr};
// Set by the first crash signal; later ones skip the handler.
std::atomic<bool> s_bHandling{false};
// The alternate stack, mapped by the first installation.
void* s_pAltStack = nullptr;

static_assert(std::atomic<CrashHandler>::is_always_lock_free, "the handler is read in a signal handler");
static_assert(std::atomic<bool>::is_always_lock_free, "the guard is set in a signal handler");

// Ends the process with signal nSignal's default action (a core dump or termination).
[[noreturn]] void dieBySignal(int nSignal) {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(nSignal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, nSignal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(nSignal);
    // Only reached when the default action was somehow not fatal.
    _exit(128 + nSignal);
}

extern "C" void onCrashSignal(int nSignal) {
    if (s_bHandling.exchange(true)) {
        dieBySignal(nSignal);
    }
    CrashHandler pHandler = s_pHandler.load();
    if (pHandler != nullptr) {
        pHandler(nSignal);
    }
    dieBySignal(nSignal);
}

} // namespace

bool installSignalHandlers(CrashHandler pHandler) {
    ORV_TRACE("installSignalHandlers");
    s_pHandler.store(pHandler);
    bool bOk = true;
    if (s_pAltStack == nullptr) {
        void* pStack =
            mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pStack != MAP_FAILED) {
            s_pAltStack = pStack;
        }
    }
    if (s_pAltStack != nullptr) {
        stack_t stack = {};
        stack.ss_sp = s_pAltStack;
        stack.ss_size = kAltStackSize;
        stack.ss_flags = 0;
        bOk = sigaltstack(&stack, nullptr) == 0;
    } else {
        bOk = false;
    }
    for (int nSignal : kCrashSignals) {
        struct sigaction action = {};
        action.sa_handler = onCrashSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        if (sigaction(nSignal, &action, nullptr) != 0) {
            bOk = false;
        }
    }
    return bOk;
}
