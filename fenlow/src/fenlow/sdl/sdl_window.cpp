/*
 * Maps and raises the X11 window behind SDL's video surface, then sends the root window an
 * activation request for the window manager to pick up; without a surface or X11 it returns false
 * before touching the display.
 */
#include "fenlow/sdl/sdl_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>

bool raiseSdlWindow() {
    if (SDL_GetVideoSurface() == nullptr) {
        return false;
    }
    SDL_SysWMinfo info;
    // SDL_GetWMInfo reads the version to check the struct's layout, so it must be filled in before
    // the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    Display* pDisplay = info.info.x11.display;
    Window window = info.info.x11.wmwindow;
    info.info.x11.lock_func();
    XMapRaised(pDisplay, window);
    // Source 1: the request comes from an application.
    XEvent event;
    std::memset(&event, 0, sizeof(event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(pDisplay, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(pDisplay, DefaultRootWindow(pDisplay), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(pDisplay);
    info.info.x11.unlock_func();
    return true;
}
