// The host of a Flash movie: COleContainerWnd, the container that creates the Flash control
// (IFlashControl, flashctl/flashcontrol.h), keeps the host window the movie is shown in and
// renders the control off-screen into 32-bit pixels that become a sprite's image; CFlashWnd,
// its Flash-specific part that configures the player, loads the movie and resizes to it; and
// the reader of the SWF file header (stage size, frame rate, frame count).
//
// The host window is a rectangle of our own (no window system is involved): the control's
// drawing area, sized to the movie's stage. Off-screen rendering: with a Flash 8 player the
// movie is drawn twice, over black and over white, and each pixel's alpha is recovered from
// the difference; with other players it is drawn once over black. The rendered frame reaches
// the sprite through a FrameImage, whose image owns its pixels.
//
// A container owns its control, its host window and its off-screen pixels. Main thread only.
#pragma once

#include "fenlow/core/rect.h"
#include "fenlow/flashctl/flashcontrol.h"
#include "fenlow/graphics/frameimage.h"
#include "orv2/str.h"
#include "orv2/stream.h"

#include <cstdint>
#include <vector>

class Sprite;

// The header of an SWF movie file.
struct SWFHeader {
    // Every field 0 (empty signature).
    SWFHeader();

    char sSignature[4];   // "FWS" (plain) or "CWS" (zlib after the first 8 bytes), NUL-terminated
    int nVersion;         // the file format version
    uint32_t nFileLength; // the uncompressed file length the header states
    int nXMin;            // stage rectangle in twips (1/20 pixel), signed
    int nXMax;
    int nYMin;
    int nYMax;
    int nWidth;       // stage size in pixels: trunc(XMax / 20) - trunc(XMin / 20)
    int nHeight;      // trunc(YMax / 20) - trunc(YMin / 20)
    float fFrameRate; // frames per second (8.8 fixed point in the file)
    int nFrameCount;  // frames of the root timeline
};

// Parses the fields that follow the first 8 bytes of the file (inflated for "CWS"): the stage
// rectangle (a 5-bit field width n, then four signed n-bit fields XMin, XMax, YMin, YMax, most
// significant bit first), then the frame rate and frame count (little-endian 16-bit). The
// signature, version and length are left as they are. False when nSize is too short.
bool parseSWFHeader(const unsigned char* pData, int nSize, SWFHeader& header);
// Reads the header from the stream's current position (the start of the file): the first 8
// bytes, then up to 256 more, through a ZStream for "CWS" (any other signature is read as a
// plain file). False when the data is too short for the fields or its compression is damaged.
bool readSWFHeader(ORV::Stream* pStream, SWFHeader& header);

// The host window: where the control's area lies, in pixels.
struct FlashHostWindow {
    int nX;
    int nY;
    int nWidth;
    int nHeight;
};

class COleContainerWnd : public IFlashControlSite {
public:
    // No control, no window, no surfaces.
    COleContainerWnd();
    // Closes and deletes the control, then the window and the surfaces.
    ~COleContainerWnd() override;
    COleContainerWnd(const COleContainerWnd&) = delete;
    COleContainerWnd& operator=(const COleContainerWnd&) = delete;

    // Creates the host window (at (0, 26) with the screen's size), the control (null from the
    // factory: false), gives it this site; a transparent (bLayered) movie on a control that
    // cannot draw windowless is hosted opaque. Then configurePlayer and loadMovie must succeed;
    // the window is sized to the movie's stage and the control shown: the result is whether it
    // showed. A missing movie resource throws FatalErrorException "Resource %s not found".
    virtual bool createControl(const char* pMovie, bool bLayered, bool bChild);
    // Renders the control into the off-screen pixels (made again when the window's rectangle
    // changed) and, with a target, gives the target the rendered image: masks red 0xFF0000,
    // green 0xFF00, blue 0xFF, alpha 0xFF000000 for a layered (transparent) movie, else none.
    // Needs the host window ("Assertion failed : m_hWnd").
    virtual void drawToSprite(Sprite* pTarget);
    // The movie's stage size in pixels ((0, 0) when its header cannot be read). A missing movie
    // resource throws FatalErrorException "Resource %s not found"; the file must be readable.
    virtual void readMovieSize(int* pWidth, int* pHeight);
    // The movie file's header; false when it cannot be read. Missing resource: as above.
    virtual bool readMovieHeader(SWFHeader& header);
    // Player settings after creation; nothing to set here.
    virtual bool configurePlayer() { return true; }
    // Loads the movie into the control; nothing to load here.
    virtual bool loadMovie() { return true; }

    // IFlashControlSite: the control's picture changed; rendered again without a target.
    void invalidate() override;

    // Moves and sizes the host window; the control's area follows.
    void setWindowPos(int nX, int nY, int nWidth, int nHeight);
    // Needs the host window ("Assertion failed : m_hWnd").
    FlashHostWindow getWindowRect() const;

    IFlashControl* getControl() const { return m_pControl; }
    const ORV::String& getMovie() const { return m_sMovie; }
    bool isTransparent() const { return m_bTransparent; }
    bool isLayered() const { return m_bLayered; }
    bool isChild() const { return m_bChild; }
    bool isFlash8() const { return m_bFlash8; }

protected:
    // The movie's resource path; "" throws FatalErrorException "Resource %s not found".
    ORV::String resolveMoviePath();

    IFlashControl* m_pControl;      // owned; null until created
    FlashHostWindow* m_hWnd;        // owned; null until created
    bool m_bChild;                  // hosted as a child of the game window (opaque movies)
    bool m_bTransparent;            // the movie is drawn transparent (cleared for a control that cannot)
    bool m_bLayered;                // transparency was asked for: the image carries alpha
    bool m_bFlash8;                 // the player's major version is 8: alpha from two renderings
    FrameImage m_black;             // the rendering over black (with recovered alpha); published
    std::vector<uint32_t> m_aWhite; // the rendering over white (Flash 8 only)
    FlashHostWindow m_surfaceRect;  // the window rectangle the surfaces were made for
    bool m_bHasSurfaces;            // the surfaces exist
    int m_nDisplayBits;             // bits per pixel of the rendering; 0 until first drawn
    ORV::String m_sMovie;           // the movie's resource name
};

class CFlashWnd : public COleContainerWnd {
public:
    // Version 0.
    CFlashWnd();

    // Reads the player version (the Flash 8 flag), then: "transparent" window mode for a
    // transparent movie, scale mode "showAll", black background, movie not embedded.
    bool configurePlayer() override;
    // Embeds the movie, loads the file the resource resolves to (made absolute against the
    // working folder) into layer 0 and plays it; false when the control cannot load it. A
    // movie that only an archive holds is looked for as a file of its entry name.
    bool loadMovie() override;
    // Sizes the host window to the stage times fScale (truncated) and shows the control again.
    void resizeToMovie(float fScale);

    int getFlashVersion() const { return m_nFlashVersion; }

private:
    int m_nFlashVersion; // the player's version; 0 until read
};
