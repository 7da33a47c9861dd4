/*
 * Hosts a Flash movie in memory: takes the stage size from the movie's SWF header, lets the player
 * draw into 32-bit pixels and hands them to a sprite as its image. createControl() has to come
 * first, since it makes the host window and the control the other container methods work on; on
 * its way it calls configurePlayer() and loadMovie(), which CFlashWnd overrides. After that,
 * drawToSprite() renders and publishes a frame, fitting its surfaces to the current window
 * rectangle, while invalidate() renders without publishing. Sizes come through readMovieHeader(),
 * readSWFHeader() and parseSWFHeader(), in that order.
 */
#include "fenlow/graphics/flashsprite_impl.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/platform/sysutil.h"
#include "fenlow/platform/videodriver.h"
#include "orv2/error.h"
#include "orv2/file.h"
#include "orv2/zstream.h"

#include <cstring>
#include <memory>

using ORV::SmartPtr;
using ORV::String;

namespace {

// Bytes of the file header before the stage rectangle.
const int kFileHeaderSize = 8;
// Bytes read after it: enough for the rectangle, the frame rate and the frame count.
const int kHeaderReadSize = 256;

// Reads bit fields most significant bit first.
class BitReader {
public:
    BitReader(const unsigned char* pData, int nSize) : m_pData(pData), m_nBits(nSize * 8), m_nPos(0) {}
    // readUnsigned() does not check for the end of the data, so a caller asks here first for the
    // whole group of fields it is about to read.
    bool has(int nBits) const { return m_nPos + nBits <= m_nBits; }
    uint32_t readUnsigned(int nBits) {
        uint32_t nValue = 0;
        for (int i = 0; i < nBits; ++i, ++m_nPos) {
            // The shift counts down from 7 within each byte: position 10 lies in byte 1 and is
            // shifted right by 5.
            nValue = (nValue << 1) | ((m_pData[m_nPos / 8] >> (7 - m_nPos % 8)) & 1u);
        }
        return nValue;
    }
    // Two's complement of nBits bits (1 to 31).
    int readSigned(int nBits) {
        if (nBits == 0) {
            return 0;
        }
        const uint32_t nValue = readUnsigned(nBits);
        const uint32_t nSign = 1u << (nBits - 1);
        // Flipping the sign bit and then subtracting its weight extends the sign. With 5 bits,
        // 11101 is 29: 29 ^ 16 = 13 and 13 - 16 = -3. A positive 3 becomes 19 - 16 = 3.
        return static_cast<int>(static_cast<int64_t>(nValue ^ nSign) - static_cast<int64_t>(nSign));
    }
    // The byte after the last bit read (a partly read byte counts as read).
    int bytePos() const { return (m_nPos + 7) / 8; }

private:
    const unsigned char* m_pData; // the bytes
    int m_nBits;                  // bits available
    int m_nPos;                   // next bit
};

} // namespace

SWFHeader::SWFHeader()
    : sSignature{0, 0, 0, 0}, nVersion(0), nFileLength(0), nXMin(0), nXMax(0), nYMin(0), nYMax(0), nWidth(0),
      nHeight(0), fFrameRate(0.0f), nFrameCount(0) {}

// Fields are stored as they are read, so the rectangle may already be filled in when the result is
// false. readMovieSize() therefore uses the sizes only on success.
bool parseSWFHeader(const unsigned char* pData, int nSize, SWFHeader& header) {
    ORV_TRACE("parseSWFHeader");
    if (pData == nullptr || nSize < 1) {
        return false;
    }
    BitReader bits(pData, nSize);
    // One byte is enough for these five bits. The width they give, 0 to 31, stays within what
    // readSigned() can handle.
    const int nFieldBits = static_cast<int>(bits.readUnsigned(5));
    if (!bits.has(4 * nFieldBits)) {
        return false;
    }
    header.nXMin = bits.readSigned(nFieldBits);
    header.nXMax = bits.readSigned(nFieldBits);
    header.nYMin = bits.readSigned(nFieldBits);
    header.nYMax = bits.readSigned(nFieldBits);
    // Each edge is truncated by itself before the subtraction. From -30 to 50 twips this gives 2 -
    // (-1) = 3 pixels, where dividing the difference would give 4.
    header.nWidth = header.nXMax / 20 - header.nXMin / 20;
    header.nHeight = header.nYMax / 20 - header.nYMin / 20;
    // The frame rate and count start on a byte boundary. With 15-bit fields the rectangle takes 5
    // + 4 * 15 = 65 bits, so they start at byte (65 + 7) / 8 = 9 and the data must hold 13 bytes.
    const int nPos = bits.bytePos();
    if (nPos + 4 > nSize) {
        return false;
    }
    // The low byte comes first and counts 256ths: the bytes 0x80, 0x18 give 24 + 128 / 256 = 24.5.
    header.fFrameRate = static_cast<float>(pData[nPos + 1]) + static_cast<float>(pData[nPos]) / 256.0f;
    header.nFrameCount = pData[nPos + 2] | (pData[nPos + 3] << 8);
    return true;
}

bool readSWFHeader(ORV::Stream* pStream, SWFHeader& header) {
    ORV_TRACE("readSWFHeader");
    unsigned char pFile[kFileHeaderSize];
    if (pStream->read(kFileHeaderSize, pFile) != kFileHeaderSize) {
        return false;
    }
    std::memcpy(header.sSignature, pFile, 3);
    header.sSignature[3] = 0;
    header.nVersion = pFile[3];
    header.nFileLength = static_cast<uint32_t>(pFile[4]) | (static_cast<uint32_t>(pFile[5]) << 8) |
                         (static_cast<uint32_t>(pFile[6]) << 16) | (static_cast<uint32_t>(pFile[7]) << 24);
    unsigned char pData[kHeaderReadSize];
    int nRead;
    if (std::memcmp(pFile, "CWS", 3) == 0) {
        // The stream already stands behind the eight uncompressed bytes, which is where the zlib
        // data begins.
        ORV::ZStream inflater(pStream);
        try {
            nRead = inflater.read(kHeaderReadSize, pData);
        } catch (const ORV::BadStreamFormatException&) {
            // Damaged compressed data: no header can be read from it.
            return false;
        }
    } else {
        nRead = pStream->read(kHeaderReadSize, pData);
    }
    // Only the bytes that arrived are looked at.
    return parseSWFHeader(pData, nRead > 0 ? nRead : 0, header);
}

// ---- COleContainerWnd ----

COleContainerWnd::COleContainerWnd()
    : m_pControl(nullptr), m_hWnd(nullptr), m_bChild(false), m_bTransparent(false), m_bLayered(false),
      m_bFlash8(false), m_surfaceRect{0, 0, 0, 0}, m_bHasSurfaces(false), m_nDisplayBits(0) {}

// The window is deleted after the control, which was given this object as its site: invalidate()
// asserts m_hWnd.
COleContainerWnd::~COleContainerWnd() {
    if (m_pControl != nullptr) {
        m_pControl->close();
        delete m_pControl;
    }
    delete m_hWnd;
}

// A step that fails returns false at once and leaves what was made so far in the members, where
// the destructor frees it.
bool COleContainerWnd::createControl(const char* pMovie, bool bLayered, bool bChild) {
    ORV_TRACE("COleContainerWnd::createControl");
    ORV_ASSERT(pMovie);
    ORV::setTraceArg(pMovie);
    m_sMovie = pMovie;
    m_bLayered = bLayered;
    m_bTransparent = bLayered;
    m_bChild = bChild;

    // The host window starts where the game window's client area does, below a title bar, as
    // large as the screen; it is sized to the movie once that is loaded.
    int nScreenW = 0;
    int nScreenH = 0;
    IVideoDriver* pVideo = GameApp::get() != nullptr ? GameApp::get()->getVideoDriver() : nullptr;
    if (pVideo != nullptr) {
        pVideo->getSize(&nScreenW, &nScreenH);
    }
    delete m_hWnd;
    // The window must exist before setClientSite(), because a control that calls invalidate() ends
    // up in drawToSprite(), which asserts m_hWnd.
    m_hWnd = new FlashHostWindow{0, 26, nScreenW, nScreenH};

    m_pControl = createFlashControl();
    if (m_pControl == nullptr) {
        return false; // no Flash player installed
    }
    if (!m_pControl->setClientSite(this)) {
        return false;
    }
    // This must be settled before configurePlayer(), which picks the window mode by
    // m_bTransparent. m_bLayered stays as requested, so the image format keeps its alpha mask even
    // for a movie hosted opaque.
    if (m_bTransparent && !m_pControl->isWindowless()) {
        m_bTransparent = false;
    }
    if (!configurePlayer() || !loadMovie()) {
        return false;
    }
    int nWidth = 0;
    int nHeight = 0;
    // An unreadable header gives 0 by 0 and does not by itself make the creation fail.
    readMovieSize(&nWidth, &nHeight);
    setWindowPos(0, 0, nWidth, nHeight);
    return m_pControl->show();
}

// Negative sizes become 0 before they reach the control. The surfaces are left alone here; the
// next drawToSprite() sees the changed rectangle and makes them again.
void COleContainerWnd::setWindowPos(int nX, int nY, int nWidth, int nHeight) {
    ORV_TRACE("COleContainerWnd::setWindowPos");
    ORV_ASSERT(m_hWnd);
    *m_hWnd = FlashHostWindow{nX, nY, nWidth > 0 ? nWidth : 0, nHeight > 0 ? nHeight : 0};
    if (m_pControl != nullptr) {
        m_pControl->setExtent(m_hWnd->nWidth, m_hWnd->nHeight);
    }
}

FlashHostWindow COleContainerWnd::getWindowRect() const {
    ORV_TRACE("COleContainerWnd::getWindowRect");
    ORV_ASSERT(m_hWnd);
    return *m_hWnd;
}

void COleContainerWnd::invalidate() {
    ORV_TRACE("COleContainerWnd::invalidate");
    drawToSprite(nullptr);
}

void COleContainerWnd::drawToSprite(Sprite* pTarget) {
    ORV_TRACE("COleContainerWnd::drawToSprite");
    ORV_ASSERT(m_hWnd);
    const FlashHostWindow rect = *m_hWnd;
    const int nW = rect.nWidth;
    const int nH = rect.nHeight;
    // The position counts too, so a window that only moved also gets its surfaces made again.
    if (!m_bHasSurfaces || rect.nX != m_surfaceRect.nX || rect.nY != m_surfaceRect.nY ||
        nW != m_surfaceRect.nWidth || nH != m_surfaceRect.nHeight) {
        m_surfaceRect = rect;
        m_black.setFormat(nW, nH, 0xFF0000u, 0xFF00u, 0xFFu, m_bLayered ? 0xFF000000u : 0u);
        m_bHasSurfaces = true;
    }
    // Players other than version 8 need no white surface, so its wanted size is 0 and an earlier
    // one is emptied.
    const size_t nWhite = m_bFlash8 ? static_cast<size_t>(nW) * nH : 0;
    if (m_aWhite.size() != nWhite) {
        m_aWhite.assign(nWhite, 0u);
    }
    // The surfaces are 32-bit memory whatever the screen's depth.
    if (m_nDisplayBits == 0) {
        m_nDisplayBits = 32;
    }

    uint32_t* pBlack = m_black.getPixels();
    if (m_pControl != nullptr && pBlack != nullptr) {
        const size_t nPixels = static_cast<size_t>(nW) * nH;
        const int nPitch = m_black.getPitch();
        if (m_bFlash8) {
            // Both backgrounds are laid down again for each frame, since the alpha recovery
            // depends on uncovered pixels being pure black on one surface and pure white on the
            // other.
            std::memset(pBlack, 0, nPixels * 4);
            std::memset(m_aWhite.data(), 0xFF, nPixels * 4);
            m_pControl->draw(pBlack, nW, nH, nPitch, true);
            m_pControl->draw(m_aWhite.data(), nW, nH, nPitch, true);
            // What the movie leaves uncovered shows the background (black against white, a
            // difference of 255); what it covers looks the same on both.
            for (size_t i = 0; i < nPixels; ++i) {
                const uint32_t nB = pBlack[i];
                const uint32_t nWh = m_aWhite[i];
                const uint32_t nDiff = ((nWh - nB) & 0xFFu) + (((nWh >> 8) - (nB >> 8)) & 0xFFu) +
                                       (((nWh >> 16) - (nB >> 16)) & 0xFFu);
                // The three channel differences are averaged. An uncovered pixel differs by 3 *
                // 255 = 765 and gets alpha 0; a covered one differs by 0 and gets 255; channels of
                // 64 on black and 191 on white differ by 127 each and give 128.
                const uint32_t nAlpha = 255u - nDiff / 3u;
                pBlack[i] = (nB & 0x00FFFFFFu) | (nAlpha << 24);
            }
        } else {
            std::memset(pBlack, 0, nPixels * 4);
            m_pControl->draw(pBlack, nW, nH, nPitch, false);
        }
    }
    if (pTarget != nullptr) {
        // This is reached without a control as well: the target then gets the surface with nothing
        // drawn into it.
        pTarget->setImage(m_black.publish());
    }
}

// Both the header reader and loadMovie() resolve the name here, so they agree on the file, and a
// missing resource leaves createControl() as an exception, not as false.
String COleContainerWnd::resolveMoviePath() {
    ORV_TRACE("COleContainerWnd::resolveMoviePath");
    String sPath = GameApp::get()->getResourcePath(m_sMovie.c_str());
    if (sPath == "") {
        ORV_THROW(ORV::FatalErrorException,
                  String::format("Resource %s not found", m_sMovie.c_str()).c_str());
    }
    return sPath;
}

bool COleContainerWnd::readMovieHeader(SWFHeader& header) {
    ORV_TRACE("COleContainerWnd::readMovieHeader");
    const String sPath = resolveMoviePath();
    ORV::File file(sPath.c_str(), ORV::Stream::kModeRead);
    return readSWFHeader(&file, header);
}

void COleContainerWnd::readMovieSize(int* pWidth, int* pHeight) {
    ORV_TRACE("COleContainerWnd::readMovieSize");
    SWFHeader header;
    const bool bRead = readMovieHeader(header);
    *pWidth = bRead ? header.nWidth : 0;
    *pHeight = bRead ? header.nHeight : 0;
}

// ---- CFlashWnd ----

CFlashWnd::CFlashWnd() : m_nFlashVersion(0) {}

bool CFlashWnd::configurePlayer() {
    ORV_TRACE("CFlashWnd::configurePlayer");
    m_nFlashVersion = m_pControl->getFlashVersion();
    // The major version is taken from bits 16 to 23: 0x00080000 gives 8 and selects the double
    // rendering in drawToSprite(), 0x00090000 gives 9 and the single one.
    m_bFlash8 = ((m_nFlashVersion >> 16) & 0xFF) == 8;
    if (m_bTransparent) {
        m_pControl->setWMode("transparent");
    }
    m_pControl->setScaleMode("showAll");
    m_pControl->setBackgroundColor(0);
    m_pControl->setEmbedMovie(false);
    return true;
}

bool CFlashWnd::loadMovie() {
    ORV_TRACE("CFlashWnd::loadMovie");
    m_pControl->setEmbedMovie(true);
    const String sPath = getFullPath(resolveMoviePath().c_str());
    // A failed load ends createControl() before the window is sized or the control shown.
    if (!m_pControl->loadMovie(0, sPath.c_str())) {
        return false;
    }
    m_pControl->play();
    return true;
}

// The stage size is read from the file again on each call, so scales do not build up: 550 by 400
// at 1.5 becomes 825 by 600, and a later call with 1.0 returns to 550 by 400.
void CFlashWnd::resizeToMovie(float fScale) {
    ORV_TRACE("CFlashWnd::resizeToMovie");
    ORV_ASSERT(m_hWnd);
    int nWidth = 0;
    int nHeight = 0;
    readMovieSize(&nWidth, &nHeight);
    setWindowPos(0, 0, static_cast<int>(nWidth * fScale), static_cast<int>(nHeight * fScale));
    if (m_pControl != nullptr) {
        m_pControl->show();
    }
}
