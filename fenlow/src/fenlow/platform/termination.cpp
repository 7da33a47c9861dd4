/*
 * Shares one atomic flag between raising and polling code.
 */
#include "fenlow/platform/termination.h"

#include <atomic>

namespace {

std::atomic<bool> s_bRequested{false};

static_assert(std::atomic<bool>::is_always_lock_free, "the flag is raised in a signal handler");

} // namespace

void requestTermination() {
    s_bRequested.store(true);
}

bool isTerminationRequested() {
    return s_bRequested.load();
}

bool takeTerminationRequest() {
    // A separate load and store could lose a signal between them.
    return s_bRequested.exchange(false);
}
