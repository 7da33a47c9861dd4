// The termination request: SIGINT or SIGTERM asking the process to end, kept as one flag. The
// program's signal handler only raises it; the places where the program waits read it: the
// game's event pump ends the run after the frame and takes the request, and a message box
// closes and leaves the request standing, so that whatever follows the box ends too.
#pragma once

// Raises the flag. Async-signal-safe: one lock-free atomic store.
void requestTermination();
// The flag is raised.
bool isTerminationRequested();
// Lowers the flag; true when it was raised (the caller answers the request; a later signal asks
// again).
bool takeTerminationRequest();
