// Crash-signal installation: routes the fatal signals of the process to the program's crash
// handler, which reports the crash and ends the process.
//
// Covered signals: SIGSEGV, SIGABRT, SIGFPE, SIGBUS and SIGILL. The handler runs on an
// alternate signal stack of the installing thread (1 MiB, never freed), so that a stack
// overflow of that thread still reaches it; on other threads it runs on their own stack. Only
// the first fatal signal reaches the handler: a further one while it runs (or after it), on
// any thread, ends the process at once with that signal's default action, so a crash inside
// the handler cannot loop. A handler that returns ends the process the same way, with the
// signal it was given.
#pragma once

// The crash handler: receives the signal number; it is not expected to return.
using CrashHandler = void (*)(int nCode);

// Installs pHandler for the covered signals and the alternate stack for the calling thread.
// Called once by the program's entry, before the application object exists; the installation
// stays for the rest of the process. A later call replaces the handler and reuses the stack.
// False when the system refused a step (the signals installed before it stay installed).
bool installSignalHandlers(CrashHandler pHandler);
