// A Flash control for tests: it plays no movie but does what the test scripts, records every
// call the host makes, and "draws" through a paint function that gets each pixel as it is (the
// background the host filled in) and returns it painted. The default movie covers each pixel
// (x, y) with colour (10 + x, 20 + y, 200 - x) at coverage 40 x x + 30 x y (clamped to 255),
// blended into the background by integer arithmetic (over white a pixel of coverage a comes
// out exactly 255 - a brighter than over black).
//
// ScopedFlashFactory installs a factory making such controls (each set up by a test function)
// for its lifetime and restores the factory that ships afterwards.
#pragma once

#include "fenlow/flashctl/flashcontrol.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qoxtest {

class ScriptedFlashControl : public IFlashControl {
public:
    // Paints one pixel: (x, y, the pixel as it is, transparent draw) -> the new pixel
    // (A << 24 | R << 16 | G << 8 | B).
    using Paint = std::function<uint32_t(int, int, uint32_t, bool)>;

    ScriptedFlashControl();
    ~ScriptedFlashControl() override;

    bool setClientSite(IFlashControlSite* pSite) override;
    bool isWindowless() override { return m_bWindowless; }
    void setExtent(int nWidth, int nHeight) override;
    bool show() override;
    bool draw(uint32_t* pPixels, int nWidth, int nHeight, int nPitch, bool bTransparent) override;
    void close() override;

    int getFlashVersion() override { return m_nVersion; }
    void setWMode(const char* pMode) override;
    void setScaleMode(const char* pMode) override;
    void setBackgroundColor(int nColor) override;
    void setEmbedMovie(bool bEmbed) override;
    bool loadMovie(int nLayer, const char* pPath) override;
    void play() override;
    void stopPlay() override;
    void rewind() override;
    bool isPlaying() override;
    void gotoFrame(int nFrame) override;
    int getCurrentFrame(const char* pTarget) override;
    double getPropertyAsNumber(const char* pTarget, int nProperty) override;
    void gotoLabel(const char* pTarget, const char* pLabel) override;
    ORV::String getCurrentLabel(const char* pTarget) override;

    // The default movie's pixel: colour and coverage.
    static uint32_t movieColour(int nX, int nY);
    static int movieCoverage(int nX, int nY);
    // (colour x coverage + background x (255 - coverage)) / 255 per channel.
    static uint32_t blend(uint32_t nColour, int nCoverage, uint32_t nBackground);

    // ---- Script ----
    int m_nVersion;                      // reported version (major in bits 16..23)
    bool m_bAcceptSite;                  // setClientSite answers this
    bool m_bWindowless;                  // isWindowless answers this
    bool m_bLoads;                       // loadMovie answers this
    bool m_bShows;                       // show answers this
    bool m_bFailIsPlaying;               // isPlaying throws FatalErrorException "player failed"
    Paint m_paint;                       // how a draw paints each pixel
    bool m_bPlaying;                     // state of play
    int m_nFrame;                        // the current frame
    double m_fTotalFrames;               // property 5 of "/"
    std::map<int, std::string> m_labels; // frame -> label

    // ---- Record ----
    std::vector<std::string> m_calls; // "name args" of every call, in order
    IFlashControlSite* m_pSite;       // the site given
    int m_nExtentW;                   // last extent
    int m_nExtentH;
    int m_nDraws;       // draw calls
    static int s_nLive; // controls alive
};

class ScopedFlashFactory {
public:
    // fnSetup, when given, scripts every new control before the host sees it.
    explicit ScopedFlashFactory(std::function<void(ScriptedFlashControl&)> fnSetup = nullptr);
    ~ScopedFlashFactory();
    ScopedFlashFactory(const ScopedFlashFactory&) = delete;
    ScopedFlashFactory& operator=(const ScopedFlashFactory&) = delete;

    // The control made last (null before any); valid while it lives.
    ScriptedFlashControl* last() const { return m_pLast; }
    int made() const { return m_nMade; }

private:
    ScriptedFlashControl* m_pLast; // borrowed: its host owns it
    int m_nMade;                   // controls made
};

// Writes an SWF file header (python3 encodes it): "FWS", or "CWS" with the body zlib-compressed;
// the stage rectangle in twips with nBits bits per field (-1: the fewest that hold them), the
// frame rate and count, then an End tag. Returns the path dir + "/" + name.
std::string writeSwf(const std::string& sDir, const std::string& sName, bool bCompressed, int nXMin,
                     int nXMax, int nYMin, int nYMax, double fFrameRate, int nFrameCount, int nBits = -1);

} // namespace qoxtest
