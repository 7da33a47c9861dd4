// Waiting for what another process writes, as an event: a FileWatch watches a folder and every
// folder below it (inotify; folders made later are watched as they appear) and wakes the test
// whenever a file there is created, written, closed or moved in. A test waits on that, never on
// a span of time; the guard only ends a wait that something went wrong in. Linux only.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace qoxtest {

class FileWatch {
public:
    // Generous, so that only a fault reaches it, also on a busy machine.
    static constexpr int kGuardMs = 120000;

    // Watches sFolder (which must exist) and everything below it.
    explicit FileWatch(const std::string& sFolder);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Asks fnDone at once and again after every change below the folder until it answers true;
    // false when it still answers false after nGuardMs.
    bool waitUntil(const std::function<bool()>& fnDone, int nGuardMs = kGuardMs);

private:
    // Watches sFolder and the folders already below it.
    void watchTree(const std::string& sFolder);
    // Reads the pending events; watches the folders among them that were made.
    void drain();

    int m_nFd;                            // the inotify descriptor; -1 when it could not be made
    std::map<int, std::string> m_folders; // watch descriptor -> its folder
};

// Waits for the child process to end: its exit code, or -signal when a signal ended it. When it
// has not ended after nGuardMs it is killed and -1000 is returned.
int waitForExit(int nChild, int nGuardMs = FileWatch::kGuardMs);

} // namespace qoxtest
