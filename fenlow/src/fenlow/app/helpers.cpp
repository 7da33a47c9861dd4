/*
 * Turns position specs such as "right-5" into pixel coordinates for an image, and times stretches
 * of the program. The two parts share no state. The timing functions work on two file-level marks:
 * clockReset sets both, and clockCheckpoint reports the seconds since each, then moves only the
 * later one.
 */
#include "fenlow/app/helpers.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/core/rect.h"
#include "fenlow/graphics/image.h"
#include "orv2/error.h"
#include "orv2/str.h"

#include <chrono>
#include <climits>
#include <cstdio>

using ORV::String;

namespace {

// The clock's origin: taken while static objects are made, before main runs.
const std::chrono::steady_clock::time_point s_processStart = std::chrono::steady_clock::now();

// Both marks are 0 until clockReset runs, so earlier checkpoints count from process start.
long long s_nClockStart = 0; // start mark, ms since process start
long long s_nClockLast = 0;  // last mark, ms since process start
bool s_bClockPrint = true;   // clockCheckpoint prints to the standard output
bool s_bClockLog = true;     // clockCheckpoint writes to the log

} // namespace

// The spec is cut at its first '+', or at its first '-' when it has no '+'. The tail keeps its
// sign as the offset; the head is a keyword or a number. For an image 200 wide, "right-5" gives
// 200 - 5 = 195. Keywords are not tied to an axis: "top" also works horizontally.
int resolveAlignedCoordinate(const char* pSpec, Image* pImage, bool bHorizontal) {
    ORV_TRACE("resolveAlignedCoordinate");
    ORV_ASSERT(pImage != nullptr);
    String sSpec(pSpec);
    long long nOffset = 0;
    int nSign = sSpec.findChar('+');
    if (nSign < 0) {
        nSign = sSpec.findChar('-');
    }
    if (nSign >= 0) {
        nOffset = ORV::toInt(sSpec.c_str() + nSign);
        sSpec = sSpec.left(nSign);
    }
    long long nSize = bHorizontal ? pImage->getWidth() : pImage->getHeight();
    long long nValue = 0;
    if (sSpec == "contents_center") {
        Rect pixels = pImage->getPixelRect();
        long long nLow =
            bHorizontal ? pixels.left + pImage->getInsPointX() : pixels.top + pImage->getInsPointY();
        long long nHigh =
            bHorizontal ? pixels.right + pImage->getInsPointX() : pixels.bottom + pImage->getInsPointY();
        // An odd span rounds down: edges 10 and 21 give 10 + 11 / 2 = 15.
        nValue = nLow + (nHigh - nLow) / 2;
    } else if (sSpec == "center" || sSpec == "middle") {
        nValue = nSize / 2;
    } else if (sSpec == "right" || sSpec == "bottom") {
        nValue = nSize;
    } else if (sSpec == "left" || sSpec == "top") {
        nValue = 0;
    } else {
        nValue = ORV::toInt(sSpec.c_str());
    }
    // Summed in 64 bits, so a result beyond int is clamped below instead of wrapping.
    long long nResult = nValue + nOffset;
    if (nResult > INT_MAX) {
        return INT_MAX;
    }
    if (nResult < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(nResult);
}

long long clockNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 s_processStart)
        .count();
}

void clockReset() {
    ORV_TRACE("clockReset");
    s_nClockStart = clockNowMs();
    s_nClockLast = s_nClockStart;
}

void clockCheckpoint(const char* pLabel) {
    ORV_TRACE("clockCheckpoint");
    long long nNow = clockNowMs();
    double fSince = static_cast<double>(nNow - s_nClockLast) / 1000.0;
    double fTotal = static_cast<double>(nNow - s_nClockStart) / 1000.0;
    String sLine = String::format("CLOCK : %s : %5.2lf [acc %5.2lf]\n", pLabel ? pLabel : "", fSince, fTotal);
    if (s_bClockPrint) {
        std::fputs(sLine.c_str(), stdout);
        std::fflush(stdout);
    }
    if (s_bClockLog) {
        // The line goes through "%s" because a label may contain percent signs.
        GameApp::log("%s", sLine.c_str());
    }
    // Read afresh, so the time spent on output stays out of the next interval, though the
    // accumulated total includes it.
    s_nClockLast = clockNowMs();
}

void setClockOutputs(bool bPrint, bool bLog) {
    s_bClockPrint = bPrint;
    s_bClockLog = bLog;
}
