/*
 * Forwards a sprite's playback commands and queries to the control inside its host window, and
 * pulls the rendered picture back into the sprite. The constructor settles whether there is a
 * host, and each later method tests that pointer before using it. Timeline calls go through the
 * host to its control, while size, frame rate and frame count are asked of the host itself. A
 * scale change is only recorded and waits for updateFrame, which resizes, draws and then compares
 * frame numbers, in that order.
 */
#include "fenlow/graphics/flashsprite.h"

#include "fenlow/flashctl/flashcontrol.h"
#include "fenlow/graphics/flashsprite_impl.h"
#include "orv2/error.h"

#include <memory>

using ORV::String;

namespace {

// The root timeline.
const char* const kRoot = "/";
// The timeline property holding its number of frames.
const int kTotalFramesProperty = 5;

} // namespace

bool isFlashAvailable() {
    ORV_TRACE("isFlashAvailable");
    // The probe control lives only for this call: the smart pointer deletes it on return.
    std::unique_ptr<IFlashControl> pControl(createFlashControl());
    return pControl != nullptr;
}

FlashSprite::FlashSprite(const char* pMovieResource, int nX, int nY, int nZ, bool bTransparent)
    : Sprite(nX, nY, nZ), m_pHost(nullptr), m_bResizePending(false), m_fMovieScale(1.0f), m_nLastFrame(-1),
      m_nLoopCount(0) {
    ORV_TRACE("FlashSprite::FlashSprite");
    // Held by a smart pointer until setup succeeds, because an exception leaving the constructor
    // would skip the destructor and leak a raw host.
    std::unique_ptr<CFlashWnd> pHost(new CFlashWnd());
    // A transparent movie floats above the game window; an opaque one sits inside it.
    if (pHost->createControl(pMovieResource, bTransparent, !bTransparent)) {
        m_pHost = pHost.release();
    }
    m_bResizePending = false;
}

FlashSprite::~FlashSprite() {
    delete m_pHost;
}

void FlashSprite::onAddedToMode() {
    ORV_TRACE("FlashSprite::onAddedToMode");
    // This also applies a scale set beforehand and records the starting frame for loop counting.
    updateFrame(0.0f);
}

void FlashSprite::updateFrame(float fSeconds) {
    ORV_TRACE("FlashSprite::updateFrame");
    if (m_pHost == nullptr) {
        return;
    }
    // Resizing comes before drawing so that the picture made in this same call already has the new
    // size.
    if (m_bResizePending) {
        m_pHost->resizeToMovie(m_fMovieScale);
        m_bResizePending = false;
    }
    m_pHost->drawToSprite(this);
    // Seeing frames 8, 9, 0 in successive updates adds one loop at the 0. The initial -1 keeps the
    // first update from counting. A backward jump by rewind or gotoFrame counts too, whereas a
    // wrap from 3 round to 5 between two updates goes unnoticed.
    if (getCurrentFrame() < m_nLastFrame) {
        ++m_nLoopCount;
    }
    m_nLastFrame = getCurrentFrame();
}

bool FlashSprite::isPlaying() {
    ORV_TRACE("FlashSprite::isPlaying");
    return m_pHost != nullptr && m_pHost->getControl()->isPlaying();
}

void FlashSprite::play() {
    ORV_TRACE("FlashSprite::play");
    if (m_pHost != nullptr) {
        m_pHost->getControl()->play();
    }
}

void FlashSprite::stopPlay() {
    ORV_TRACE("FlashSprite::stopPlay");
    if (m_pHost != nullptr) {
        m_pHost->getControl()->stopPlay();
    }
}

void FlashSprite::rewind() {
    ORV_TRACE("FlashSprite::rewind");
    if (m_pHost != nullptr) {
        m_pHost->getControl()->rewind();
    }
}

void FlashSprite::gotoFrame(int nFrame) {
    ORV_TRACE("FlashSprite::gotoFrame");
    if (m_pHost != nullptr) {
        m_pHost->getControl()->gotoFrame(nFrame);
    }
}

int FlashSprite::getCurrentFrame() {
    ORV_TRACE("FlashSprite::getCurrentFrame");
    return m_pHost != nullptr ? m_pHost->getControl()->getCurrentFrame(kRoot) : 0;
}

int FlashSprite::getTotalFrames() {
    ORV_TRACE("FlashSprite::getTotalFrames");
    if (m_pHost == nullptr) {
        return 0;
    }
    return static_cast<int>(m_pHost->getControl()->getPropertyAsNumber(kRoot, kTotalFramesProperty));
}

bool FlashSprite::gotoLabel(const char* pLabel) {
    ORV_TRACE("FlashSprite::gotoLabel");
    if (m_pHost == nullptr || pLabel == nullptr) {
        return false;
    }
    m_pHost->getControl()->gotoLabel(kRoot, pLabel);
    // Success is judged by reading the label back, so a movie already standing at that label also
    // gives true.
    return m_pHost->getControl()->getCurrentLabel(kRoot) == pLabel;
}

String FlashSprite::getCurrentLabel() {
    ORV_TRACE("FlashSprite::getCurrentLabel");
    return m_pHost != nullptr ? m_pHost->getControl()->getCurrentLabel(kRoot) : String("");
}

void FlashSprite::setMovieScale(float fScale) {
    ORV_TRACE("FlashSprite::setMovieScale");
    m_fMovieScale = fScale;
    // Several calls before the next update cause one resize, with the last scale.
    m_bResizePending = true;
}

Point FlashSprite::getMovieSize() {
    ORV_TRACE("FlashSprite::getMovieSize");
    if (m_pHost == nullptr) {
        return Point(0.0f, 0.0f);
    }
    int nWidth = 0;
    int nHeight = 0;
    m_pHost->readMovieSize(&nWidth, &nHeight);
    return Point(static_cast<float>(nWidth), static_cast<float>(nHeight));
}

float FlashSprite::getMovieFrameRate() {
    ORV_TRACE("FlashSprite::getMovieFrameRate");
    SWFHeader header;
    // The header's field is read only after readMovieHeader has returned true; otherwise the
    // result is 0.
    return m_pHost != nullptr && m_pHost->readMovieHeader(header) ? header.fFrameRate : 0.0f;
}

int FlashSprite::getMovieFrameCount() {
    ORV_TRACE("FlashSprite::getMovieFrameCount");
    SWFHeader header;
    return m_pHost != nullptr && m_pHost->readMovieHeader(header) ? header.nFrameCount : 0;
}
