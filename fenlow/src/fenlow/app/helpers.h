// Small engine utilities of the framework.
//
// Alignment specs: a textual position inside an image, as theme files and animation scripts
// write it: a keyword or a decimal number (either may be missing), optionally followed by a
// signed offset ("+N" or "-N"). Keywords (case-sensitive, accepted on both axes): "left" and
// "top" (0), "center" and "middle" (half the size), "right" and "bottom" (the size),
// "contents_center" (the middle of the image's stored pixels, in canvas coordinates).
//
// Clock log: a process-wide stopwatch around slow set-up work. It reads a monotonic clock in
// milliseconds since the process started; the start and last marks begin at 0 (program start).
// Each checkpoint prints and logs the time since the previous one and since the start.
//
// Main thread only.
#pragma once

class Image;

// The coordinate the alignment text pSpec names on pImage's canvas: an x coordinate (widths) when
// bHorizontal, else a y coordinate (heights). The offset begins at the first "+" of the text, or at its first
// "-" when it has no "+", and reads as a decimal integer up to the first non-digit; the text before it is the
// keyword or number (anything else reads as a decimal, 0 when it is not one). The sum is clamped to the int
// range. pImage must not be null (assertion).
int resolveAlignedCoordinate(const char* pSpec, Image* pImage, bool bHorizontal);

// Start mark = last mark = now.
void clockReset();
// Prints "CLOCK : <label> : <since last> [acc <since start>]" (seconds, "%5.2lf") to the
// standard output and logs the same line through GameApp::log (when each output is switched
// on); the last mark becomes now.
void clockCheckpoint(const char* pLabel);
// Switches the two outputs of clockCheckpoint (both on at program start).
void setClockOutputs(bool bPrint, bool bLog);
// Milliseconds of the monotonic clock since the process started.
long long clockNowMs();
