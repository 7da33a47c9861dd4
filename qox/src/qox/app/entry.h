// The program's entry routines, outside every class: runProgram is the whole of the program's
// main (single instance, message boxes shown in a window, per-user files, working folder, crash
// handlers, the link-only options, then runApplication: running the application and reporting
// an exception that escapes it, in the log, on standard error and in a message box),
// dumpStackTrace writes a captured trace stack to the log, and onSignal is the crash handler.
// None of them pushes a trace frame.
//
// Exit codes: 0 after a normal run, the application's own code otherwise (1 after the
// "corrupt files" message), 1 for a second start and from the crash handler, kExitException
// after an escaped exception (also when SIGINT or SIGTERM closed its message box).
#pragma once

#include "orv2/list_impl.h"
#include "orv2/str.h"

class SingleInstance;
namespace ORV {
class StackTrace;
}

// What the process returns when an exception escaped the application.
constexpr int kExitException = 2;
// The product prefix of the per-user files and their folder below the per-user data folder.
constexpr const char* kProductPrefix = "qox";
constexpr const char* kProductFolder = "Zorbel\\Tumblewharf";
// Logs larger than this many bytes are deleted at start.
constexpr long kMaxLogSize = 32768;

// The window class of the arguments (after the program name): "Zorbel::qox", or the token that
// follows the first "--wndclass" (at most 260 characters of it); a "--wndclass" with nothing
// after it keeps the default.
ORV::String windowClassFromArgs(const ORV::List<ORV::String>& lArgs);

// Deletes the file when it is larger than kMaxLogSize bytes; true when it was deleted.
bool trimLogFile(const char* pPath);

// The program: argv as main received it. Returns the process's exit code.
int runProgram(int argc, char** argv);

// The application's part of the program: a QOXApp is made, given the lock (null for none) and
// the arguments after the program name, run and deleted; returns its exit code. An exception
// that escapes it, an ORV exception or any std::exception (an allocation that failed, say), is
// reported alike and gives kExitException: the exception block in the log ("Error : <message>
// [<file>:<line>]" with the trace stack taken when it was made; for a std::exception
// "Error : <what> [<type>]" and no trace stack), the message box, the platform shut down and
// the crash report; the application is then not deleted.
int runApplication(int argc, char** argv, SingleInstance* pLock);

// SIGINT and SIGTERM end the run cleanly from now on: while an application exists the handler
// only raises the termination request (fenlow/platform/termination.h), so the run ends after the
// current frame as after the quit question, the records and settings saved, and the message box
// of an error closes, the run then ending with the error's exit code; before that (and after)
// the signal ends the process as it normally would.
void installTerminationHandlers();

// Writes the snapshot to the log ("M: ----- Stack trace -----" and one line per frame, the
// outermost first, numbered down to 00), or "M: ----- Stack trace not available -----" for null.
void dumpStackTrace(const ORV::StackTrace* pTrace);

// The crash handler for fatal signals: the framework's (GameApp::handleCrash): the crash lines
// and the live stack go to the log, the window leaves fullscreen, the report is kept, and the
// process ends with exit code 1. Never returns.
[[noreturn]] void onSignal(int nCode);
