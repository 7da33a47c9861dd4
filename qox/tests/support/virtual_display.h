// A display that nobody looks at, for what refuses SDL's dummy video driver (the message box
// waits for a player only where one could see it): an X server of its own (Xvfb, from Debian's
// xvfb) on the first free display number, for the object's lifetime; it also ends when the test
// process does. A program started with DISPLAY=name() and SDL_VIDEODRIVER=x11 opens its windows
// there, and the test waits for them as a person would look for them.
#pragma once

#include "support/file_watch.h"

#include <string>
#include <sys/types.h>

namespace qoxtest {

class VirtualDisplay {
public:
    // Starts the server and waits until it takes clients.
    VirtualDisplay();
    // Ends the server.
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // The server takes clients; else why not (reason).
    bool ready() const { return m_nServer > 0 && !m_sName.empty(); }
    const std::string& reason() const { return m_sReason; }
    // ":<number>", the value for DISPLAY.
    const std::string& name() const { return m_sName; }

    // Waits until a top-level window titled sTitle is shown (mapped) on the display, or is
    // already; false when none is after nGuardMs.
    bool waitForWindow(const std::string& sTitle, int nGuardMs = FileWatch::kGuardMs) const;

private:
    pid_t m_nServer = -1;  // the server's process
    std::string m_sName;   // ":<number>"
    std::string m_sReason; // why it is not ready
};

} // namespace qoxtest
