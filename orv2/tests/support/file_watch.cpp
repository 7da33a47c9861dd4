/*
 * Lets a test sleep until another process changes a folder tree or ends. FileWatch keeps one
 * inotify descriptor for the tree: waitUntil asks its condition, sleeps in poll, drains the events
 * and asks again, and drain adds watches for folders that have just been made. waitForExit does
 * the same for a child process through a process descriptor. Both measure their guard against a
 * fixed deadline on the steady clock.
 */
#include "file_watch.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qoxtest {

namespace {

const unsigned kEvents = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB;

// Milliseconds left until the deadline, at least 0.
int msLeft(std::chrono::steady_clock::time_point deadline) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // poll takes a negative timeout as waiting forever, so a deadline in the past must give 0.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// poll on one descriptor for input, restarted after signals; whether input came.
bool pollIn(int nFd, int nMs) {
    // Fixed once, so that repeated signals cannot stretch the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
    for (;;) {
        struct pollfd entry = {nFd, POLLIN, 0};
        int n = poll(&entry, 1, msLeft(deadline));
        if (n > 0) {
            return true;
        }
        if (n == 0 || errno != EINTR) {
            return false;
        }
    }
}

int exitCodeOf(int nStatus) {
    // A child ended by SIGKILL gives -9, which no exit code can equal.
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -WTERMSIG(nStatus);
}

} // namespace

FileWatch::FileWatch(const std::string& sFolder) : m_nFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    watchTree(sFolder);
}

FileWatch::~FileWatch() {
    if (m_nFd >= 0) {
        close(m_nFd);
    }
}

void FileWatch::watchTree(const std::string& sFolder) {
    if (m_nFd < 0) {
        return;
    }
    // The watch comes before the listing: a folder made in between is then announced, listed or
    // both. Being found twice does no harm, as inotify returns the same watch descriptor for the
    // same folder.
    int nWatch = inotify_add_watch(m_nFd, sFolder.c_str(), kEvents | IN_ONLYDIR);
    if (nWatch < 0) {
        return;
    }
    m_folders[nWatch] = sFolder;
    // Folders made before the watch began are not announced: look for them.
    DIR* pDir = opendir(sFolder.c_str());
    if (pDir == nullptr) {
        return;
    }
    while (struct dirent* pEntry = readdir(pDir)) {
        std::string sName = pEntry->d_name;
        struct stat info;
        std::string sPath = sFolder + "/" + sName;
        // lstat does not follow links, so a link to a folder higher up cannot cause endless
        // recursion.
        if (sName != "." && sName != ".." && lstat(sPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            watchTree(sPath);
        }
    }
    closedir(pDir);
}

void FileWatch::drain() {
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
        // The descriptor is non-blocking, so an empty queue gives -1 and ends the loop.
        ssize_t nRead = read(m_nFd, buffer, sizeof(buffer));
        if (nRead <= 0) {
            return;
        }
        for (ssize_t nAt = 0; nAt < nRead;) {
            const struct inotify_event* pEvent = reinterpret_cast<const struct inotify_event*>(buffer + nAt);
            if ((pEvent->mask & IN_CREATE) != 0 && (pEvent->mask & IN_ISDIR) != 0 && pEvent->len > 0) {
                auto it = m_folders.find(pEvent->wd);
                if (it != m_folders.end()) {
                    watchTree(it->second + "/" + pEvent->name);
                }
            }
            // Events vary in size: len counts the name with its padding.
            nAt += static_cast<ssize_t>(sizeof(struct inotify_event) + pEvent->len);
        }
    }
}

bool FileWatch::waitUntil(const std::function<bool()>& fnDone, int nGuardMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nGuardMs);
    while (!fnDone()) {
        // Events queue up from the moment the watch exists, so a change between the question and
        // the poll still wakes it.
        if (m_nFd < 0 || !pollIn(m_nFd, msLeft(deadline))) {
            // Asked a last time, since the condition may have come true just as the guard ran out.
            return fnDone();
        }
        drain();
    }
    return true;
}

int waitForExit(int nChild, int nGuardMs) {
    int nStatus = 0;
    // Through syscall: glibc 2.36's <sys/pidfd.h> declares pidfd_open without C linkage.
    int nPidFd = static_cast<int>(syscall(SYS_pidfd_open, nChild, 0));
    if (nPidFd < 0) {
        // No process descriptors: wait without a guard (the test runner's timeout is the guard).
        while (waitpid(nChild, &nStatus, 0) < 0 && errno == EINTR) {
        }
        return exitCodeOf(nStatus);
    }
    // The descriptor becomes readable when the child ends.
    bool bEnded = pollIn(nPidFd, nGuardMs);
    close(nPidFd);
    if (!bEnded) {
        kill(nChild, SIGKILL);
    }
    // Also needed after the kill, since a child not waited for stays as a zombie.
    while (waitpid(nChild, &nStatus, 0) < 0 && errno == EINTR) {
    }
    return bEnded ? exitCodeOf(nStatus) : -1000;
}

} // namespace qoxtest
