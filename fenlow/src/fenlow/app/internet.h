// The crash report's pieces: the text collected from the log, the report's web address, and
// the crash record that a crash-signal handler writes.
//
// Report payload: the text as one tagged string (0x12, the length as a 7-bit group varint,
// the bytes) in a zlib stream at level 2, encoded four symbols for every three bytes
// (encodeBytes, fenlow/platform/sysutil.h) and appended to the report page's address after
// "rpt=" (joined by "?" or "&", appendQuerySeparator).
//
// Crash record: a handler for a fatal signal cannot safely format, allocate, compress or start
// a browser, so it only appends the crash lines to the log and copies the log to the pending
// report file (the log's path followed by ".crash") with plain system calls; the next start
// offers that file as the report (GameApp::sendPendingCrashReport), with the same payload and
// address as a report sent at once. The paths are prepared ahead in static storage
// (setCrashRecordPaths), so writeCrashRecord touches nothing that normal code may be changing
// on the heap.
#pragma once

#include "orv2/str.h"

// "<n>\n" followed by the lines of the log's last run: n is the number of lines before the last
// line that contains "== STARTUP ==" (0 when none does), and the lines from that one on follow
// with their line ends; a last line without a line end is left out. "(unable to read log)"
// when the file cannot be opened.
ORV::String collectCrashLogText(const char* pLogPath);
// The report's address: pBaseUrl, "?" or "&", "rpt=" and the encoded payload of sText.
ORV::String buildCrashReportURL(const char* pBaseUrl, const ORV::String& sText);

// The log the crash record appends to (null or "": none) and whether it copies the log to the
// pending report file. Paths longer than 4000 bytes are not used. Normal code only.
void setCrashRecordPaths(const char* pLogPath, bool bKeepReport);
// The pending report file of a log: its path followed by ".crash".
ORV::String pendingReportPath(const char* pLogPath);

// Async-signal-safe: appends to the log "M: ** SIG <code> [<code in hex>]", the live trace
// stack ("M: ----- Stack trace -----" and one line per frame, innermost last:
// "M: [<nn>] <name> [<file> <line>]" with " - <argument>" when the frame has one), "**",
// "M: == END ==" and an empty line; then, when keeping a report, "U: Collecting log" and
// copies the log (its last 4 MiB at most) through a temporary file ("<report>.tmp", opened as
// replaceFileContents opens its own, fenlow/platform/safefile.h: anything but a regular file
// there is left as it is) and a rename to the pending report file. A report that is not kept
// adds "U: Report not kept : <path> <why>" ("is not a regular file", "cannot be created",
// "cannot be written", ...); nothing else is said of a failure.
void writeCrashRecord(int nCode);
