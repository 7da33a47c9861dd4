// The Flash player control as the Flash movie host sees it: IFlashControl, the small interface
// of our own that stands where a desktop with a Flash player offers its embeddable control, and
// IFlashControlSite, what the host offers the control in return.
//
// The control plays a movie file and draws its current frame, on request, over 32-bit pixels
// in memory; the host never gives it a window. Controls are made by the factory in use
// (createFlashControl). The factory that ships reports that no Flash player is installed (it
// makes no control), so a Flash movie on this platform shows nothing and ends at once; tests
// and ports with a player install their own factory.
//
// A control reports a failing player call by throwing an ORV::Exception; the host lets it pass
// to its caller. Main thread only.
#pragma once

#include "orv2/str.h"

#include <cstdint>
#include <functional>

// The host side of a control.
class IFlashControlSite {
public:
    virtual ~IFlashControlSite() {}
    // The control's picture changed: the host renders it again into its off-screen pixels.
    virtual void invalidate() = 0;
};

class IFlashControl {
public:
    virtual ~IFlashControl() {}

    // ---- Hosting ----

    // The control's site from now on (borrowed; it outlives the control). False when the
    // control refuses to be hosted.
    virtual bool setClientSite(IFlashControlSite* pSite) = 0;
    // The control can draw only what the movie paints, over pixels it was given (needed for a
    // transparent movie); a control that cannot is hosted opaque.
    virtual bool isWindowless() = 0;
    // The size of the area the movie is shown in, in pixels.
    virtual void setExtent(int nWidth, int nHeight) = 0;
    // Shows the movie in its area; false when the control cannot.
    virtual bool show() = 0;
    // Draws the current frame into nWidth x nHeight pixels (value A << 24 | R << 16 | G << 8 |
    // B; nPitch bytes per row). bTransparent: only what the movie paints is drawn over the
    // pixels as they are; else the movie's background is drawn too. False when it cannot draw.
    virtual bool draw(uint32_t* pPixels, int nWidth, int nHeight, int nPitch, bool bTransparent) = 0;
    // Stops the movie for good; the control is deleted next.
    virtual void close() = 0;

    // ---- The player ----

    // The player's version: major version in bits 16 to 23.
    virtual int getFlashVersion() = 0;
    // "window", "opaque" or "transparent".
    virtual void setWMode(const char* pMode) = 0;
    // How the stage fits the area: "showAll", "noBorder", "exactFit" or "noScale".
    virtual void setScaleMode(const char* pMode) = 0;
    // 0xRRGGBB, or -1 for the movie's own.
    virtual void setBackgroundColor(int nColor) = 0;
    // The movie's file is read into memory at loading instead of streamed.
    virtual void setEmbedMovie(bool bEmbed) = 0;
    // Loads the movie file at the absolute path into layer nLayer (0 replaces the movie); false
    // when it cannot be loaded.
    virtual bool loadMovie(int nLayer, const char* pPath) = 0;
    virtual void play() = 0;
    virtual void stopPlay() = 0;
    // Back to the first frame, stopped.
    virtual void rewind() = 0;
    virtual bool isPlaying() = 0;
    // nFrame counts from 0.
    virtual void gotoFrame(int nFrame) = 0;
    // The current frame of the timeline named by pTarget ("/" the root), counting from 0.
    virtual int getCurrentFrame(const char* pTarget) = 0;
    // A numeric property of the timeline (5: its total number of frames).
    virtual double getPropertyAsNumber(const char* pTarget, int nProperty) = 0;
    // Jumps the timeline to the frame with that label; an unknown label changes nothing.
    virtual void gotoLabel(const char* pTarget, const char* pLabel) = 0;
    // The label of the timeline's current frame; "" when it has none.
    virtual ORV::String getCurrentLabel(const char* pTarget) = 0;
};

// Makes a new control (owned by the caller), or null when no Flash player is installed.
using FlashControlFactory = std::function<IFlashControl*()>;

// The factory every later createFlashControl uses; an empty one restores the factory that
// ships.
void setFlashControlFactory(const FlashControlFactory& factory);
// A new control from the factory in use; null when no player is installed.
IFlashControl* createFlashControl();
