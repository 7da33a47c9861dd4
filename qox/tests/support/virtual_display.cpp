/*
 * Runs a private Xvfb server in a child process and lets a test wait until a window with a given
 * title is shown there. The constructor forks, and the server reports its display number through a
 * pipe, which becomes the name clients connect to. A failed step leaves a reason instead of a
 * name, and waitForWindow then returns false at once. Each wait opens its own X connection, checks
 * the windows already there, then follows map events until the guard runs out. The destructor ends
 * the server and reaps it.
 */
#include "support/virtual_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qoxtest {

namespace {

// Milliseconds left of a guard that began at tStart.
int remainingMs(std::chrono::steady_clock::time_point tStart, int nGuardMs) {
    auto nSpent =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tStart)
            .count();
    // Never negative, since poll takes a negative timeout as no limit: with a guard of 500, 120 ms
    // spent leaves 380, and 700 ms spent leaves 0.
    return nSpent >= nGuardMs ? 0 : nGuardMs - static_cast<int>(nSpent);
}

// A window that went away between the event and the question is no error here.
int ignoreXError(Display*, XErrorEvent*) {
    // Xlib's default handler would end the whole test process here.
    return 0;
}

// The window is shown and its title is sTitle.
bool isShownWithTitle(Display* pDisplay, Window window, const std::string& sTitle) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(pDisplay, window, &attributes) == 0 || attributes.map_state != IsViewable) {
        return false;
    }
    XTextProperty name;
    if (XGetWMName(pDisplay, window, &name) == 0) {
        return false;
    }
    std::string sName(reinterpret_cast<const char*>(name.value), name.nitems);
    XFree(name.value);
    return sName == sTitle;
}

} // namespace

VirtualDisplay::VirtualDisplay() {
    int aPipe[2];
    if (pipe(aPipe) != 0) {
        m_sReason = "no pipe";
        return;
    }
    pid_t nServer = fork();
    if (nServer == 0) {
        close(aPipe[0]);
        // The server goes with the test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int nNull = open("/dev/null", O_RDWR);
        if (nNull >= 0) {
            dup2(nNull, STDIN_FILENO);
            dup2(nNull, STDOUT_FILENO);
            dup2(nNull, STDERR_FILENO);
        }
        std::string sFd = std::to_string(aPipe[1]);
        // It writes its display number to the pipe once it takes clients.
        execlp("Xvfb", "Xvfb", "-displayfd", sFd.c_str(), "-nolisten", "tcp", "-screen", "0", "800x600x24",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy of the write end open, read would never see end of file if the server
    // died without writing.
    close(aPipe[1]);
    if (nServer < 0) {
        close(aPipe[0]);
        m_sReason = "no process for the server";
        return;
    }
    // Set before the number is known, so the destructor also reaps a child that failed to start.
    m_nServer = nServer;
    std::string sNumber;
    char c = 0;
    ssize_t n = 0;
    // Reads up to the newline: "99\n" gives "99" and the name ":99". End of file before any digit
    // leaves it empty.
    while ((n = read(aPipe[0], &c, 1)) == 1 && c != '\n') {
        sNumber += c;
    }
    close(aPipe[0]);
    if (sNumber.empty()) {
        m_sReason = "Xvfb did not start: install xvfb (scripts/deps.sh)";
        return;
    }
    m_sName = ":" + sNumber;
}

VirtualDisplay::~VirtualDisplay() {
    // The initial -1 must not reach kill, which would signal every process it may.
    if (m_nServer > 0) {
        kill(m_nServer, SIGTERM);
        int nStatus = 0;
        while (waitpid(m_nServer, &nStatus, 0) < 0 && errno == EINTR) {
        }
    }
}

bool VirtualDisplay::waitForWindow(const std::string& sTitle, int nGuardMs) const {
    if (!ready()) {
        return false;
    }
    Display* pDisplay = XOpenDisplay(m_sName.c_str());
    if (pDisplay == nullptr) {
        return false;
    }
    XErrorHandler pBefore = XSetErrorHandler(ignoreXError);
    Window root = DefaultRootWindow(pDisplay);
    // Told of every window mapped from now on, then the ones shown already are looked at.
    XSelectInput(pDisplay, root, SubstructureNotifyMask);
    // Makes the server handle the selection before the query; False keeps events already queued.
    XSync(pDisplay, False);
    bool bFound = false;
    Window rootReturn = 0, parent = 0;
    Window* pChildren = nullptr;
    unsigned int nChildren = 0;
    if (XQueryTree(pDisplay, root, &rootReturn, &parent, &pChildren, &nChildren) != 0) {
        for (unsigned int i = 0; i < nChildren && !bFound; ++i) {
            bFound = isShownWithTitle(pDisplay, pChildren[i], sTitle);
        }
        XFree(pChildren);
    }
    auto tStart = std::chrono::steady_clock::now();
    while (!bFound) {
        while (!bFound && XPending(pDisplay) > 0) {
            XEvent event;
            XNextEvent(pDisplay, &event);
            if (event.type == MapNotify) {
                bFound = isShownWithTitle(pDisplay, event.xmap.window, sTitle);
            }
        }
        int nLeft = remainingMs(tStart, nGuardMs);
        if (bFound || nLeft == 0) {
            break;
        }
        struct pollfd wait = {ConnectionNumber(pDisplay), POLLIN, 0};
        // Sleeps only once XPending finds nothing, because events Xlib has already read no longer
        // make the socket readable.
        poll(&wait, 1, nLeft);
    }
    // The handler is process-wide, so the earlier one is put back.
    XSetErrorHandler(pBefore);
    XCloseDisplay(pDisplay);
    return bFound;
}

} // namespace qoxtest
