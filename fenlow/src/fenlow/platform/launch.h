// Starting helper programs of the desktop (the web browser through xdg-open) without a shell
// and without keeping them as children.
#pragma once

// Starts the program (looked up in PATH) with pArgument as its only argument, without a shell,
// in a session of its own, with standard input from /dev/null, standard output and error
// appended to the file pOutputPath (created when missing; /dev/null when null, when it cannot
// be opened or when it is not a regular file, which is never waited on) and none of this
// process's other descriptors. The program is the child of a middle process that ends by
// itself, so no child is left behind to be reaped.
//
// True when the program started and did not fail within nWaitMs milliseconds: it ended with
// status 0, or it is still running then (it is left to run). False when it could not be
// started (no process, or the exec failed, for one because the program is missing: reported
// back through a close-on-exec pipe) or when it ended within the wait with another status or
// by a signal. The call returns as soon as the answer is known. Between the fork and the exec
// only async-signal-safe calls run. When the process ignores SIGCHLD nothing can be learnt
// of the children, and the answer is true.
bool launchDetached(const char* pProgram, const char* pArgument, const char* pOutputPath, int nWaitMs);
