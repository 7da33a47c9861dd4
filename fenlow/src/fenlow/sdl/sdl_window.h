// What SDL 1.2 cannot do for its window by itself, done through the window system underneath.
// Kept apart from the engine's headers: the X11 headers it needs define names (Font, Window,
// None, ...) that clash with the engine's. Main thread only.
#pragma once

// Maps and raises SDL's window and asks the window manager to activate it (_NET_ACTIVE_WINDOW),
// which restores an iconified window and gives it the focus. False when there is no window or
// it is not on X11 (SDL's dummy driver, for one).
bool raiseSdlWindow();
