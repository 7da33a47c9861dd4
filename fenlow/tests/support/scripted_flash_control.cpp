/*
 * Plays the part of a Flash player whose answers, frames and pixels are set by the test, while the
 * commands it receives are logged in m_calls. Time does not pass in it: the frame changes through
 * gotoFrame(), gotoLabel(), rewind() or the test itself, not through play(). ScopedFlashFactory
 * makes the host receive such controls, and writeSwf() produces a small movie file whose header a
 * test can choose. The state queries answer without adding to the log.
 */
#include "support/scripted_flash_control.h"

#include "orv2/error.h"
#include "support/python_oracle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace qoxtest {

// Goes up in the constructor and down in the destructor, so a test can check that the host has
// released its controls.
int ScriptedFlashControl::s_nLive = 0;

ScriptedFlashControl::ScriptedFlashControl()
    : m_nVersion(9 << 16), m_bAcceptSite(true), m_bWindowless(true), m_bLoads(true), m_bShows(true),
      m_bFailIsPlaying(false), m_bPlaying(false), m_nFrame(0), m_fTotalFrames(1.0), m_pSite(nullptr),
      m_nExtentW(-1), m_nExtentH(-1), m_nDraws(0) {
    // The default paint blends the movie over the pixel already there. A transparent draw keeps
    // that pixel's alpha byte, any other draw sets it to 255.
    m_paint = [](int nX, int nY, uint32_t nPixel, bool bTransparent) {
        return (bTransparent ? nPixel & 0xFF000000u : 0xFF000000u) |
               (blend(movieColour(nX, nY), movieCoverage(nX, nY), nPixel) & 0x00FFFFFFu);
    };
    ++s_nLive;
}

ScriptedFlashControl::~ScriptedFlashControl() {
    --s_nLive;
}

uint32_t ScriptedFlashControl::movieColour(int nX, int nY) {
    // The channels fit their bytes for x from 0 to 200 and y from 0 to 235; beyond that they would
    // spill into each other.
    return (static_cast<uint32_t>(10 + nX) << 16) | (static_cast<uint32_t>(20 + nY) << 8) |
           static_cast<uint32_t>(200 - nX);
}

int ScriptedFlashControl::movieCoverage(int nX, int nY) {
    // Pixel (1, 2) has coverage 100; (3, 5) would have 270 and is clamped to 255.
    return std::min(255, 40 * nX + 30 * nY);
}

uint32_t ScriptedFlashControl::blend(uint32_t nColour, int nCoverage, uint32_t nBackground) {
    uint32_t nOut = 0;
    for (int nShift = 0; nShift <= 16; nShift += 8) {
        const uint32_t c = (nColour >> nShift) & 0xFFu;
        const uint32_t d = (nBackground >> nShift) & 0xFFu;
        // Integer division rounds down. Colour 200 at coverage 100 gives 78 over black and 233
        // over white; the difference, 155, is 255 minus the coverage, so coverage can be recovered
        // exactly from two draws. The top byte of the result stays 0.
        nOut |= ((c * nCoverage + d * (255u - nCoverage)) / 255u) << nShift;
    }
    return nOut;
}

bool ScriptedFlashControl::setClientSite(IFlashControlSite* pSite) {
    m_calls.push_back("setClientSite");
    // The site is stored even when the answer is a refusal.
    m_pSite = pSite;
    return m_bAcceptSite;
}

void ScriptedFlashControl::setExtent(int nWidth, int nHeight) {
    m_calls.push_back("setExtent " + std::to_string(nWidth) + " " + std::to_string(nHeight));
    m_nExtentW = nWidth;
    m_nExtentH = nHeight;
}

bool ScriptedFlashControl::show() {
    m_calls.push_back("show");
    return m_bShows;
}

bool ScriptedFlashControl::draw(uint32_t* pPixels, int nWidth, int nHeight, int nPitch, bool bTransparent) {
    m_calls.push_back(std::string("draw ") + std::to_string(nWidth) + " " + std::to_string(nHeight) +
                      (bTransparent ? " transparent" : " content"));
    ++m_nDraws;
    for (int y = 0; y < nHeight; ++y) {
        // nPitch counts bytes, not pixels, so the row address is worked out on a byte pointer.
        uint32_t* pRow = reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(pPixels) + y * nPitch);
        for (int x = 0; x < nWidth; ++x) {
            pRow[x] = m_paint(x, y, pRow[x], bTransparent);
        }
    }
    return true;
}

void ScriptedFlashControl::close() {
    m_calls.push_back("close");
}

void ScriptedFlashControl::setWMode(const char* pMode) {
    m_calls.push_back(std::string("setWMode ") + pMode);
}

void ScriptedFlashControl::setScaleMode(const char* pMode) {
    m_calls.push_back(std::string("setScaleMode ") + pMode);
}

void ScriptedFlashControl::setBackgroundColor(int nColor) {
    m_calls.push_back("setBackgroundColor " + std::to_string(nColor));
}

void ScriptedFlashControl::setEmbedMovie(bool bEmbed) {
    m_calls.push_back(std::string("setEmbedMovie ") + (bEmbed ? "1" : "0"));
}

bool ScriptedFlashControl::loadMovie(int nLayer, const char* pPath) {
    m_calls.push_back("loadMovie " + std::to_string(nLayer) + " " + pPath);
    return m_bLoads;
}

void ScriptedFlashControl::play() {
    m_calls.push_back("play");
    m_bPlaying = true;
}

void ScriptedFlashControl::stopPlay() {
    m_calls.push_back("stopPlay");
    m_bPlaying = false;
}

void ScriptedFlashControl::rewind() {
    m_calls.push_back("rewind");
    // Rewinding also stops play; gotoFrame() and gotoLabel() leave the play state alone.
    m_bPlaying = false;
    m_nFrame = 0;
}

bool ScriptedFlashControl::isPlaying() {
    if (m_bFailIsPlaying) {
        // Lets a test see how the host copes with a player that throws in the middle of a query.
        ORV_THROW(ORV::FatalErrorException, "player failed");
    }
    return m_bPlaying;
}

void ScriptedFlashControl::gotoFrame(int nFrame) {
    m_calls.push_back("gotoFrame " + std::to_string(nFrame));
    m_nFrame = nFrame;
}

int ScriptedFlashControl::getCurrentFrame(const char* pTarget) {
    // Only the main timeline "/" has a frame; other targets get -1.
    return std::string(pTarget) == "/" ? m_nFrame : -1;
}

double ScriptedFlashControl::getPropertyAsNumber(const char* pTarget, int nProperty) {
    return std::string(pTarget) == "/" && nProperty == 5 ? m_fTotalFrames : -1.0;
}

void ScriptedFlashControl::gotoLabel(const char* pTarget, const char* pLabel) {
    m_calls.push_back(std::string("gotoLabel ") + pTarget + " " + pLabel);
    // The loop does not stop at a match and the map is in frame order, so with a repeated label
    // the highest frame wins. An unknown label leaves the frame unchanged.
    for (const auto& entry : m_labels) {
        if (entry.second == pLabel) {
            m_nFrame = entry.first;
        }
    }
}

ORV::String ScriptedFlashControl::getCurrentLabel(const char* pTarget) {
    // Answers only when the current frame itself carries a label; a label on an earlier frame does
    // not carry over.
    auto it = m_labels.find(m_nFrame);
    return ORV::String(it != m_labels.end() && std::string(pTarget) == "/" ? it->second.c_str() : "");
}

ScopedFlashFactory::ScopedFlashFactory(std::function<void(ScriptedFlashControl&)> fnSetup)
    : m_pLast(nullptr), m_nMade(0) {
    // The lambda holds this, so it must not be called after the object is gone; the destructor
    // takes it out. fnSetup is captured by copy and may be empty.
    setFlashControlFactory([this, fnSetup]() -> IFlashControl* {
        ScriptedFlashControl* pControl = new ScriptedFlashControl();
        if (fnSetup) {
            fnSetup(*pControl);
        }
        // Set after fnSetup has run, so during setup last() still gives the previous control.
        // Ownership passes to the caller.
        m_pLast = pControl;
        ++m_nMade;
        return pControl;
    });
}

ScopedFlashFactory::~ScopedFlashFactory() {
    setFlashControlFactory(nullptr);
}

std::string writeSwf(const std::string& sDir, const std::string& sName, bool bCompressed, int nXMin,
                     int nXMax, int nYMin, int nYMax, double fFrameRate, int nFrameCount, int nBits) {
    // A bit count of -1 picks the narrowest signed width: 11000 needs 14 bits plus a sign bit.
    // Four such fields after the 5-bit count make 65 bits, padded to 9 bytes. The rate is stored
    // in 1/256 steps, so 12.0 becomes 3072. The length field gives the uncompressed size even when
    // the body is compressed. A given width that is too small cuts off high bits.
    static const char* const kScript = R"PY(
import struct, sys, zlib
path, compressed = sys.argv[1], sys.argv[2] == "1"
values = [int(v) for v in sys.argv[3:7]]
rate, count, bits = float(sys.argv[7]), int(sys.argv[8]), int(sys.argv[9])
if bits < 0:
    bits = max((v if v >= 0 else -v - 1).bit_length() + 1 for v in values)
fields = "{:05b}".format(bits) + "".join(format(v & ((1 << bits) - 1), "0%db" % bits) if bits else "" for v in values)
fields += "0" * (-len(fields) % 8)
body = int(fields, 2).to_bytes(len(fields) // 8, "big") + struct.pack("<HH", int(round(rate * 256)), count)
body += b"\x00\x00"  # End tag
head = (b"CWS" if compressed else b"FWS") + bytes([10]) + struct.pack("<I", 8 + len(body))
open(path, "wb").write(head + (zlib.compress(body) if compressed else body))
)PY";
    const std::string sPath = sDir + "/" + sName;
    char pRate[64];
    // Six decimals are fine enough for the 1/256 steps in which the script stores the rate.
    std::snprintf(pRate, sizeof(pRate), "%.6f", fFrameRate);
    PythonResult result =
        runPython(kScript, {sPath, bCompressed ? "1" : "0", std::to_string(nXMin), std::to_string(nXMax),
                            std::to_string(nYMin), std::to_string(nYMax), pRate, std::to_string(nFrameCount),
                            std::to_string(nBits)});
    // Throwing here stops the test at the cause, before it tries to load a file that was not
    // written properly.
    if (result.nExitCode != 0) {
        throw std::runtime_error("python3 failed to write " + sPath);
    }
    return sPath;
}

} // namespace qoxtest
