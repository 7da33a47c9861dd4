// Starting helper programs of the desktop (the web browser through xdg-open) without a shell
// and without waiting for them.
#pragma once

// Starts the program (looked up in PATH) with pArgument as its only argument, without a shell,
// in a session of its own and with none of this process's descriptors beyond standard input,
// output and error. Does not wait for it, and leaves no child process behind to be reaped.
// False when it could not be started (the program not being found is not seen here). Between
// the fork and the exec only async-signal-safe calls run.
bool launchDetached(const char* pProgram, const char* pArgument);
