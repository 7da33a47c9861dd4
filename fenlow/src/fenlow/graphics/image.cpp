/*
 * Turns requests made in canvas coordinates into work on the smaller rectangle of stored pixels,
 * by subtracting the offset. Loading takes either a picture file or a view of another image, and a
 * spec may then replace the canvas. Views and clones share a backing surface, and flips change the
 * numbers at once but leave a flag for the pixels. For that reason clipBlit materializes both
 * images, and the channel operations unshare, before pixels are changed. Single-pixel access needs
 * the image locked, and the invalidate hooks tell the concrete class what has changed.
 */
#include "fenlow/graphics/image.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"
#include "orv2/list_impl.h"
#include "orv2/resource.h"
#include "orv2/tokenfilereader.h"

#include <algorithm>
#include <cstdlib>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;

namespace {

// Locks an image for the lifetime of the scope, so an exception never leaves it locked.
class PixelLock {
public:
    explicit PixelLock(Image* pImage) : m_pImage(pImage) { m_pImage->lock(); }
    ~PixelLock() { m_pImage->unlock(); }
    PixelLock(const PixelLock&) = delete;
    PixelLock& operator=(const PixelLock&) = delete;

private:
    Image* m_pImage; // the locked image
};

// Throws the assertion failure with its stated text when bOk is false (for checks whose text
// names the original variables rather than the expression written here).
void checkClip(bool bOk, const char* pText, const char* pFile, int nLine) {
    if (!bOk) {
        // Builds the exception by hand so that it carries the caller's file and line, which the
        // macro below passes in, and not the position of this helper.
        throw ORV::AssertFailException(pFile, nLine, (String("Assertion failed : ") + pText).c_str());
    }
}
#define ORV_CLIP_CHECK(cond, text) checkClip((cond), (text), __FILE__, __LINE__)

// Lower-cased names of the images whose loading is in progress on this thread, outermost
// first. A sub-image chain that comes back to one of them would otherwise recurse for ever.
List<String>& loadsInProgress() {
    // A function-local static, so all LoadInProgress objects work on the same list, made at the
    // first call.
    static List<String> s_lLoading;
    return s_lLoading;
}

// Registers one load in progress for its scope; refuses a name that is already loading.
class LoadInProgress {
public:
    explicit LoadInProgress(const String& sName) : m_sKey(sName.toLower()) {
        List<String>& lLoading = loadsInProgress();
        // The test comes before the append. When it throws, the constructor has not finished and
        // the destructor does not run, so a refused name takes no other entry off the list. If a
        // leads to b and b back to a, the message shows "a -> b -> a".
        if (lLoading.indexOf(m_sKey) >= 0) {
            String sChain = lLoading.join(" -> ") + " -> " + m_sKey;
            ORV_THROW(ORV::FatalErrorException,
                      String::format("Sub-image cycle : %s", sChain.c_str()).c_str());
        }
        lLoading.append(m_sKey);
    }
    // Loads nest and their scopes end in reverse order, so the last entry is the one this object
    // appended.
    ~LoadInProgress() { loadsInProgress().removeAt(loadsInProgress().getLength() - 1); }
    LoadInProgress(const LoadInProgress&) = delete;
    LoadInProgress& operator=(const LoadInProgress&) = delete;

private:
    String m_sKey; // the lower-cased name being loaded
};

// Side-file numbers beyond this size are refused: far larger than any picture, and small enough
// that the canvas arithmetic built on them cannot overflow an int.
const int kMaxSideFileNumber = 1 << 24;

// Both limits are included: 16777216 passes and 16777217 does not. Two accepted numbers add up to
// at most 2^25, so sums such as nX + nW stay far inside an int.
bool inSideFileRange(int nA, int nB, int nC, int nD) {
    // Widened first: the magnitude of INT_MIN does not fit an int.
    auto inRange = [](int n) { return std::llabs(static_cast<long long>(n)) <= kMaxSideFileNumber; };
    return inRange(nA) && inRange(nB) && inRange(nC) && inRange(nD);
}

// Turns a missing application into an assertion failure here, before the pointer is used.
GameApp* requireApp() {
    GameApp* pApp = GameApp::get();
    ORV_ASSERT(pApp != nullptr);
    return pApp;
}

} // namespace

// The result has no pixels and an empty canvas. Loading, or makeSubImageOf on an empty image,
// gives it a geometry.
Image::Image()
    : m_nPixelWidth(0), m_nPixelHeight(0), m_nInsX(0), m_nInsY(0), m_nSurfaceX(0), m_nSurfaceY(0),
      m_nOffsetX(0), m_nOffsetY(0), m_nWidth(0), m_nHeight(0), m_bShared(false), m_bFlipX(false),
      m_bFlipY(false) {}

void Image::blit(Image* pSrc, int nX, int nY) {
    ORV_TRACE("Image::blit");
    // The rectangle is the source's canvas, not its stored pixels, so a trimmed border still
    // counts when the picture is placed.
    blit(pSrc, Rect(0, 0, pSrc->getWidth(), pSrc->getHeight()), nX, nY);
}

void Image::copy(Image* pSrc, int nX, int nY) {
    ORV_TRACE("Image::copy");
    copy(pSrc, Rect(0, 0, pSrc->getWidth(), pSrc->getHeight()), nX, nY);
}

// ---- Geometry ----

void Image::setInsPoint(int nX, int nY) {
    m_nInsX = nX;
    m_nInsY = nY;
}

void Image::setInsPoint(const Point& pt) {
    setInsPoint(static_cast<int>(pt.x), static_cast<int>(pt.y));
}

void Image::alignInsPoint(int nFlags) {
    ORV_TRACE("Image::alignInsPoint");
    int nLeft = 0;
    int nTop = 0;
    int nRight = m_nWidth;
    int nBottom = m_nHeight;
    // A comparison and not a bit test: any value from 0x40 up measures on the stored pixels. With
    // a canvas 100 wide and 50 stored columns at offset 10, flag 2 gives 99, 0x42 gives 59 and
    // 0x44 gives 35.
    if (nFlags >= 0x40) {
        nLeft = m_nOffsetX;
        nTop = m_nOffsetY;
        nRight = m_nOffsetX + m_nPixelWidth;
        nBottom = m_nOffsetY + m_nPixelHeight;
    }
    int nX = nLeft;
    // Right wins over centre when both bits are set, and bottom wins over middle below. Left and
    // top need no test because they are the starting values. A width of 0 with the right flag
    // gives nLeft - 1.
    if (nFlags & 2) {
        nX = nRight - 1;
    } else if (nFlags & 4) {
        nX = nLeft + (nRight - nLeft) / 2;
    }
    int nY = nTop;
    if (nFlags & 0x10) {
        nY = nBottom - 1;
    } else if (nFlags & 0x20) {
        nY = nTop + (nBottom - nTop) / 2;
    }
    setInsPoint(nX, nY);
}

void Image::setCanvas(int nOffsetX, int nOffsetY, int nW, int nH) {
    ORV_TRACE("Image::setCanvas");
    m_nOffsetX = nOffsetX;
    m_nOffsetY = nOffsetY;
    m_nWidth = nW;
    m_nHeight = nH;
    invalidateGeometry();
}

Rect Image::getRect() const {
    return Rect(-m_nInsX, -m_nInsY, m_nWidth - m_nInsX, m_nHeight - m_nInsY, true);
}

Rect Image::getPixelRect() const {
    int nLeft = m_nOffsetX - m_nInsX;
    int nTop = m_nOffsetY - m_nInsY;
    return Rect(nLeft, nTop, nLeft + m_nPixelWidth, nTop + m_nPixelHeight, true);
}

// ---- Attributes, sharing and flips ----

void Image::copyKeyAndAlpha(Image* pSrc) {
    ORV_TRACE("Image::copyKeyAndAlpha");
    setAlpha(pSrc->getAlpha());
    // A source without a colour key leaves any key this image already has in place.
    if (pSrc->hasColorKey()) {
        setColorKey(pSrc->getColorKey());
    }
}

void Image::copyAttributes(Image* pSrc) {
    ORV_TRACE("Image::copyAttributes");
    copyKeyAndAlpha(pSrc);
    setInsPoint(pSrc->m_nInsX, pSrc->m_nInsY);
    setCanvas(pSrc->m_nOffsetX, pSrc->m_nOffsetY, pSrc->m_nWidth, pSrc->m_nHeight);
}

void Image::unshareIfShared() {
    ORV_TRACE("Image::unshareIfShared");
    // The flag falls only after unshare has returned, so an exception there leaves the image still
    // marked as shared.
    if (m_bShared) {
        unshare();
        m_bShared = false;
    }
}

void Image::applyFlips() {
    ORV_TRACE("Image::applyFlips");
    // Clearing the flag after the mirroring makes a second call do nothing; otherwise it would
    // turn the pixels back.
    if (m_bFlipX) {
        flipPixelsX();
        m_bFlipX = false;
    }
    if (m_bFlipY) {
        flipPixelsY();
        m_bFlipY = false;
    }
}

void Image::materialize() {
    ORV_TRACE("Image::materialize");
    // The private copy has to come first: the flips work in place and would otherwise mirror
    // pixels that other images are showing.
    unshareIfShared();
    applyFlips();
}

void Image::flipX() {
    ORV_TRACE("Image::flipX");
    // Toggled, not set, so two flips before any pixel work cancel out and cost no pixel pass.
    m_bFlipX = !m_bFlipX;
    // With a canvas of 100, 30 stored columns at offset 10 and insertion point 20, the point moves
    // to 80 and the offset to 100 - 30 - 10 = 60. A second flip brings back 20 and 10.
    m_nInsX = m_nWidth - m_nInsX;
    m_nOffsetX = m_nWidth - m_nPixelWidth - m_nOffsetX;
    invalidateGeometry();
}

void Image::flipY() {
    ORV_TRACE("Image::flipY");
    // Same scheme as flipX, on rows. The two flags are independent, so both mirrorings can be
    // pending together.
    m_bFlipY = !m_bFlipY;
    m_nInsY = m_nHeight - m_nInsY;
    m_nOffsetY = m_nHeight - m_nPixelHeight - m_nOffsetY;
    invalidateGeometry();
}

// ---- Drawing ----

void Image::drawImage(Image* pSrc, const Rect& srcRect, int nX, int nY) {
    ORV_TRACE("Image::drawImage");
    // Compositing alpha onto alpha is left to blendAlpha; if either side lacks alpha, an ordinary
    // blit is enough.
    if (hasAlpha() && pSrc->hasAlpha()) {
        blendAlpha(pSrc, srcRect.left, srcRect.top, srcRect.getWidth(), srcRect.getHeight(), nX, nY);
    } else {
        blit(pSrc, srcRect, nX, nY);
    }
}

void Image::drawImage(Image* pSrc, int nX, int nY) {
    ORV_TRACE("Image::drawImage");
    drawImage(pSrc, Rect(0, 0, pSrc->getWidth(), pSrc->getHeight()), nX, nY);
}

// The six references are both input and output. They are rewritten step by step, so after a false
// return they may hold half-converted values and must not be used.
bool Image::clipBlit(Image* pSrc, int& nSrcX, int& nSrcY, int& nW, int& nH, int& nDstX, int& nDstY) {
    ORV_TRACE("Image::clipBlit");
    // Done before any coordinate is computed. The target is about to be written and needs its own
    // pixels, and the source's offset already reflects its flips while its pixels may not.
    materialize();
    pSrc->materialize();

    // The source request in the source's stored coordinates, clipped to its stored pixels.
    Rect srcReq(nSrcX - pSrc->m_nOffsetX, nSrcY - pSrc->m_nOffsetY, nSrcX + nW - pSrc->m_nOffsetX,
                nSrcY + nH - pSrc->m_nOffsetY);
    Rect srcData(0, 0, pSrc->m_nPixelWidth, pSrc->m_nPixelHeight);
    if (!srcReq.overlaps(srcData)) {
        return false;
    }
    Rect srcPhys = srcReq.intersect(srcData);
    ORV_CLIP_CHECK(srcPhys.left >= srcReq.left, "pSrcPhys.getLeft() >= pSrc.getLeft()");
    ORV_CLIP_CHECK(srcPhys.top >= srcReq.top, "pSrcPhys.getTop() >= pSrc.getTop()");
    // What the clip cuts from the source's left or top moves the target point by the same amount.
    // For 30 stored columns at offset 10, a request for columns 0 to 50 at target 5 becomes
    // -10..40, is cut to 0..30, and lands at 15 with width 30.
    nDstX += srcPhys.left - srcReq.left;
    nDstY += srcPhys.top - srcReq.top;
    nSrcX = srcPhys.left;
    nSrcY = srcPhys.top;
    nW = srcPhys.getWidth();
    nH = srcPhys.getHeight();
    ORV_CLIP_CHECK(srcPhys.left + nW <= srcData.right, "pSrcPhys.getLeft() + nW <= pSrcData.getRight()");
    ORV_CLIP_CHECK(srcPhys.top + nH <= srcData.bottom, "pSrcPhys.getTop() + nH <= pSrcData.getBottom()");

    // The target in this image's canvas, clipped to the canvas.
    Rect dst(nDstX, nDstY, nDstX + nW, nDstY + nH);
    Rect dstVirt(0, 0, m_nWidth, m_nHeight);
    if (!dst.overlaps(dstVirt)) {
        return false;
    }
    Rect clipped = dst.intersect(dstVirt);
    // Now the cut goes the other way: columns lost at the target's left edge are skipped in the
    // source. A target starting at -5 gives a shift of 5, so the target becomes 0 and nSrcX grows
    // by 5.
    int nShiftX = clipped.left - dst.left;
    int nShiftY = clipped.top - dst.top;
    nDstX += nShiftX;
    nDstY += nShiftY;
    nSrcX += nShiftX;
    nSrcY += nShiftY;
    nW = clipped.getWidth();
    nH = clipped.getHeight();
    dst = Rect(nDstX, nDstY, nDstX + nW, nDstY + nH);
    ORV_CLIP_CHECK(dst.intersect(dstVirt) == dst, "pDst.intersect(pDstVirt) == pDst");

    // Stored pixels that do not cover the target grow to cover it.
    Rect stored(m_nOffsetX, m_nOffsetY, m_nOffsetX + m_nPixelWidth, m_nOffsetY + m_nPixelHeight);
    if (stored.intersect(dst) != dst) {
        // An image without pixels takes the target area alone; the offset of an empty rectangle
        // marks no pixels and must not stretch the union.
        if (stored.isEmpty()) {
            stored = dst;
        } else {
            stored.include(dst);
        }
        setPixelArea(stored.left, stored.top, stored.getWidth(), stored.getHeight());
    }
    // The offset is read only now, because setPixelArea may have moved it. An earlier conversion
    // would address the wrong stored pixels.
    nDstX = dst.left - m_nOffsetX;
    nDstY = dst.top - m_nOffsetY;
    return true;
}

// ---- Derived images ----

SmartPtr<Image> Image::createSubImage(int nX, int nY, int nW, int nH) {
    ORV_TRACE("Image::createSubImage");
    // The factory supplies the concrete type, so this base class can make images without knowing
    // which class it gets.
    SmartPtr<Image> pSub = requireApp()->getImageFactory()->createEmpty();
    pSub->makeSubImageOf(this, nX, nY, nW, nH);
    return pSub;
}

SmartPtr<Image> Image::createSubImage(const Rect& rect) {
    ORV_TRACE("Image::createSubImage");
    return createSubImage(rect.left, rect.top, rect.getWidth(), rect.getHeight());
}

void Image::makeSubImageOf(Image* pSrc, int nX, int nY, int nW, int nH) {
    ORV_TRACE("Image::makeSubImageOf");
    ORV_ASSERT(pSrc != nullptr);
    ORV_ASSERT(nW >= 0 && nH >= 0);
    // The request is made in the source's canvas as it looks now: a source whose mirroring has
    // not reached its pixels yet gets it first, or the view would show the wrong pixels.
    if (pSrc->m_bFlipX || pSrc->m_bFlipY) {
        pSrc->materialize();
    }
    Rect srcStored(pSrc->m_nOffsetX, pSrc->m_nOffsetY, pSrc->m_nOffsetX + pSrc->m_nPixelWidth,
                   pSrc->m_nOffsetY + pSrc->m_nPixelHeight);
    Rect cut(nX, nY, nX + nW, nY + nH);
    // Limits the request to pixels that exist; the next step moves it to the source's stored
    // coordinates. Take 30 x 30 pixels stored at (10, 10) and a request of 20 x 20 at (5, 5). The
    // cut is 10..25 on both axes, then 0..15, so the view stores 15 x 15 pixels at offset (5, 5)
    // of its 20 x 20 canvas.
    cut.clampTo(srcStored);
    cut = Rect(cut.left - pSrc->m_nOffsetX, cut.top - pSrc->m_nOffsetY, cut.right - pSrc->m_nOffsetX,
               cut.bottom - pSrc->m_nOffsetY);

    shareSurface(pSrc);
    // Positions add up, so a view of a view refers straight to the backing surface and no chain of
    // parents has to be followed.
    m_nSurfaceX = pSrc->m_nSurfaceX + cut.left;
    m_nSurfaceY = pSrc->m_nSurfaceY + cut.top;
    m_nPixelWidth = cut.getWidth();
    m_nPixelHeight = cut.getHeight();
    // If one side is 0 there are no pixels, and the other side is cleared too, so that an empty
    // view has one form, 0 x 0.
    if (m_nPixelWidth * m_nPixelHeight == 0) {
        m_nPixelWidth = 0;
        m_nPixelHeight = 0;
    }
    m_nInsX = 0;
    m_nInsY = 0;
    m_bShared = true;
    // Both flags are false by now, since a source with a pending flip was materialized above. The
    // view starts with no mirroring of its own to catch up on.
    m_bFlipX = pSrc->m_bFlipX;
    m_bFlipY = pSrc->m_bFlipY;
    // The cut goes back to the source's canvas and is then measured from the request's corner. The
    // canvas keeps the full requested size, even where no pixels are stored.
    setCanvas(cut.left + pSrc->m_nOffsetX - nX, cut.top + pSrc->m_nOffsetY - nY, nW, nH);
    copyKeyAndAlpha(pSrc);
}

SmartPtr<Image> Image::clone() {
    ORV_TRACE("Image::clone");
    SmartPtr<Image> pCopy = createSubImage(0, 0, m_nWidth, m_nHeight);
    // Set after the view is made, because makeSubImageOf resets the insertion point to (0, 0).
    pCopy->setInsPoint(m_nInsX, m_nInsY);
    pCopy->m_sName = m_sName;
    return pCopy;
}

// ---- Pixels ----

Color Image::getPixel(int nX, int nY) {
    ORV_TRACE("Image::getPixel");
    int nSX = nX - m_nOffsetX;
    int nSY = nY - m_nOffsetY;
    // readPixel checks no bounds, so this test is what keeps the access inside the stored
    // rectangle. Being off the stored pixels is normal for a trimmed picture and gives opaque
    // black, not an error.
    if (nSX < 0 || nSY < 0 || nSX >= m_nPixelWidth || nSY >= m_nPixelHeight) {
        return Color(0, 0, 0, 255);
    }
    PixelLock lock(this);
    return readPixel(nSX, nSY);
}

void Image::setPixel(int nX, int nY, Color color) {
    ORV_TRACE("Image::setPixel");
    int nSX = nX - m_nOffsetX;
    int nSY = nY - m_nOffsetY;
    // Points in the trimmed border are dropped: the stored area does not grow here as it does in
    // clipBlit.
    if (nSX < 0 || nSY < 0 || nSX >= m_nPixelWidth || nSY >= m_nPixelHeight) {
        return;
    }
    PixelLock lock(this);
    writePixel(nSX, nSY, color);
}

bool Image::isPixelTransparent(int nX, int nY, int nThreshold) {
    // Alpha takes precedence: an image with both alpha and a key is judged by alpha alone. A
    // threshold of 0 accepts only alpha 0, while 255 accepts any pixel of an alpha image.
    if (hasAlpha()) {
        return readPixel(nX, nY).a <= nThreshold;
    }
    if (hasColorKey()) {
        return readPixel(nX, nY) == getColorKey();
    }
    return false;
}

bool Image::isTransparentAt(int nX, int nY, int nThreshold) {
    ORV_TRACE("Image::isTransparentAt");
    // Comes before the bounds test, so an image without alpha and key answers false even for a
    // point outside its stored pixels, where the others answer true.
    if (!hasColorKey() && !hasAlpha()) {
        return false;
    }
    int nSX = nX - m_nOffsetX;
    int nSY = nY - m_nOffsetY;
    if (nSX < 0 || nSY < 0 || nSX >= m_nPixelWidth || nSY >= m_nPixelHeight) {
        return true;
    }
    PixelLock lock(this);
    return isPixelTransparent(nSX, nSY, nThreshold);
}

bool Image::isTransparentAt(const Point& pt, int nThreshold) {
    return isTransparentAt(static_cast<int>(pt.x), static_cast<int>(pt.y), nThreshold);
}

bool Image::isRowTransparent(int nY, int nThreshold) {
    ORV_TRACE("Image::isRowTransparent");
    // One lock covers the whole scan, as isPixelTransparent reads without locking. With no stored
    // columns the loop does not run and the row counts as transparent.
    PixelLock lock(this);
    for (int nX = 0; nX < m_nPixelWidth; ++nX) {
        if (!isPixelTransparent(nX, nY, nThreshold)) {
            return false;
        }
    }
    return true;
}

bool Image::isColumnTransparent(int nX, int nThreshold) {
    ORV_TRACE("Image::isColumnTransparent");
    // As for rows, the scan stops at the first visible pixel, and the lock is released on either
    // return.
    PixelLock lock(this);
    for (int nY = 0; nY < m_nPixelHeight; ++nY) {
        if (!isPixelTransparent(nX, nY, nThreshold)) {
            return false;
        }
    }
    return true;
}

namespace {

// Alpha 0, or the colour key of an image that has one.
bool isClear(const Color& c, bool bHasKey, const Color& key) {
    return c.a == 0 || (bHasKey && c == key);
}

} // namespace

// Takes no lock itself, so the caller must hold one for the reads. Unlike isRowTransparent it has
// no threshold, and it tests the key even on an image with alpha. The end is exclusive: nX0 equal
// to nX1 gives true.
bool Image::isRowSpanClear(int nY, int nX0, int nX1) {
    ORV_TRACE("Image::isRowSpanClear");
    bool bHasKey = hasColorKey();
    // The key is fetched once before the loop, and getColorKey is not called on an image without
    // one.
    Color key = bHasKey ? getColorKey() : Color();
    for (int nX = nX0; nX < nX1; ++nX) {
        if (!isClear(readPixel(nX, nY), bHasKey, key)) {
            return false;
        }
    }
    return true;
}

// The column form of isRowSpanClear, with the same need for a lock held by the caller and the same
// exclusive end.
bool Image::isColumnSpanClear(int nX, int nY0, int nY1) {
    ORV_TRACE("Image::isColumnSpanClear");
    bool bHasKey = hasColorKey();
    Color key = bHasKey ? getColorKey() : Color();
    for (int nY = nY0; nY < nY1; ++nY) {
        if (!isClear(readPixel(nX, nY), bHasKey, key)) {
            return false;
        }
    }
    return true;
}

namespace {

// Rewrites every stored pixel in place with fnChange (which returns false to leave a pixel
// alone): the shared form of the whole-image colour operations, which first take a private copy
// of shared pixels (pending flips stay: these operations treat all pixels alike).
template <class F>
void transformStoredPixels(Image* pImage, F fnChange) {
    // Must precede the lock, because the private copy replaces the pixels that are to be locked
    // and written.
    pImage->unshareIfShared();
    {
        PixelLock lock(pImage);
        for (int nY = 0; nY < pImage->getPixelHeight(); ++nY) {
            for (int nX = 0; nX < pImage->getPixelWidth(); ++nX) {
                Color c = pImage->readPixel(nX, nY);
                if (fnChange(c)) {
                    pImage->writePixel(nX, nY, c);
                }
            }
        }
    }
    // Called after the inner scope has closed, so the image is already unlocked when the concrete
    // class learns of the change.
    pImage->invalidatePixels();
}

} // namespace

void Image::remapChannels(int nR, int nG, int nB) {
    ORV_TRACE("Image::remapChannels");
    // The indices come from animation scripts: out-of-range ones are refused, not read.
    ORV_ASSERT(nR >= 0 && nR <= 2 && nG >= 0 && nG <= 2 && nB >= 0 && nB <= 2);
    transformStoredPixels(this, [&](Color& c) {
        // All three old values are saved first, so a swap does not read a channel it has just
        // replaced. Indices (2, 1, 0) turn (10, 20, 30) into (30, 20, 10), and an index may be
        // repeated.
        int pChannels[3] = {c.r, c.g, c.b};
        c = Color(pChannels[nR], pChannels[nG], pChannels[nB], c.a);
        return true;
    });
}

void Image::multiplyColor(Color color) {
    ORV_TRACE("Image::multiplyColor");
    transformStoredPixels(this, [&](Color& c) {
        // The shift divides by 256, so 128 halves a channel (200 becomes 100) but 255 is not quite
        // neutral: 200 * 255 >> 8 is 199.
        c = Color((c.r * color.r) >> 8, (c.g * color.g) >> 8, (c.b * color.b) >> 8, c.a);
        return true;
    });
}

void Image::multiplyAlpha(int nAlpha) {
    ORV_TRACE("Image::multiplyAlpha");
    // Without this exit, full opacity would fade the image a little at each call, since 255 * 255
    // >> 8 is 254.
    if (nAlpha == 255) {
        return;
    }
    transformStoredPixels(this, [&](Color& c) {
        // The product would be 0 again, so returning false merely saves the write.
        if (c.a == 0) {
            return false;
        }
        // Saturates: a factor above 1 must not wrap a bright alpha round to a faint one, nor
        // a negative factor leave anything visible.
        int nProduct = c.a * nAlpha;
        // An alpha of 200 with factor 128 gives 100, with factor 512 it gives 400 and is held at
        // 255, and with factor -10 it gives 0. The neutral factor of the formula is 256.
        c.a = static_cast<unsigned char>(nProduct <= 0 ? 0 : std::min(nProduct >> 8, 255));
        return true;
    });
}

void Image::copyAlphaFrom(Image* pMask) {
    ORV_TRACE("Image::copyAlphaFrom");
    int nMaskW = pMask->m_nPixelWidth;
    int nMaskH = pMask->m_nPixelHeight;
    // The two are matched from their first stored pixels, and canvas offsets play no part. A
    // larger mask is accepted and its surplus on the right and bottom ignored.
    ORV_ASSERT(nMaskW >= m_nPixelWidth && nMaskH >= m_nPixelHeight);
    // A layout without alpha has nowhere to keep the new values, so the conversion comes first,
    // before the pixels are locked.
    if (!hasAlpha()) {
        addAlpha();
    }
    // Asked once, ahead of the loop. For a mask without alpha the red channel serves, which suits
    // a grey picture.
    bool bMaskAlpha = pMask->hasAlpha();
    {
        PixelLock lockThis(this);
        PixelLock lockMask(pMask);
        for (int nY = 0; nY < m_nPixelHeight; ++nY) {
            for (int nX = 0; nX < m_nPixelWidth; ++nX) {
                Color c = readPixel(nX, nY);
                Color m = pMask->readPixel(nX, nY);
                c.a = bMaskAlpha ? m.a : m.r;
                writePixel(nX, nY, c);
            }
        }
    }
    invalidateGeometry();
}

SmartPtr<Image> Image::extractAlpha() {
    ORV_TRACE("Image::extractAlpha");
    SmartPtr<Image> pAlpha =
        requireApp()->getImageFactory()->createImage(m_nPixelWidth, m_nPixelHeight, true);
    {
        PixelLock lockThis(this);
        PixelLock lockAlpha(pAlpha);
        for (int nY = 0; nY < m_nPixelHeight; ++nY) {
            for (int nX = 0; nX < m_nPixelWidth; ++nX) {
                int nA = readPixel(nX, nY).a;
                pAlpha->writePixel(nX, nY, Color(nA, nA, nA, 255));
            }
        }
    }
    pAlpha->invalidatePixels();
    return pAlpha;
}

// ---- Loading ----

void Image::load(const String& sName, bool bDisplayFormat, bool bAlphaCompanion) {
    ORV_TRACE("Image::load");
    m_sName = sName;
    ORV::setTraceArg(sName.c_str());
    // Stays registered until load returns. A sub-image fetches its source through the image cache,
    // which may start another load inside this one, and a name met again there is refused.
    LoadInProgress loading(sName);
    GameApp* pApp = requireApp();
    String sSubImage = sName + ".subimage";
    // The side file decides: when it exists, the picture of the same name is not read.
    if (pApp->hasResource(sSubImage.c_str())) {
        loadSubImage(sSubImage);
    } else {
        loadFile(sName, bDisplayFormat, bAlphaCompanion);
    }
    String sSpec = sName + ".spec";
    // Must come last, because loadFile and makeSubImageOf both set a canvas and would overwrite
    // the one from the spec.
    if (pApp->hasResource(sSpec.c_str())) {
        loadSpec(sSpec);
    }
}

void Image::loadSubImage(const String& sResource) {
    ORV_TRACE("Image::loadSubImage");
    GameApp* pApp = requireApp();
    SmartPtr<ORV::Resource> pRes = pApp->getResource(sResource.c_str());
    // The text is cut at single spaces. "sheet 32 0 16 16" makes this image a 16 x 16 view of the
    // image sheet, starting at canvas point (32, 0).
    List<String> lToks = pRes->toString().split(" ");
    String sSource = lToks[0];
    int nX = ORV::toInt(lToks[1].c_str());
    int nY = ORV::toInt(lToks[2].c_str());
    int nW = ORV::toInt(lToks[3].c_str());
    int nH = ORV::toInt(lToks[4].c_str());
    // Caught here so that the error names the resource; makeSubImageOf would fail with a bare
    // assertion.
    if (nW < 0 || nH < 0) {
        ORV_THROW(ORV::FatalErrorException,
                  String::format("Bad sub-image size %d x %d in %s", nW, nH, sResource.c_str()).c_str());
    }
    if (!inSideFileRange(nX, nY, nW, nH)) {
        ORV_THROW(ORV::FatalErrorException,
                  String::format("Sub-image rectangle out of range in %s", sResource.c_str()).c_str());
    }
    // The source may itself be a view made from a side file, in which case its own load goes
    // through these steps first. The rectangle is measured on its finished canvas, spec included.
    SmartPtr<Image> pSource = pApp->getImage(sSource.c_str());
    makeSubImageOf(pSource, nX, nY, nW, nH);
}

void Image::loadSpec(const String& sResource) {
    ORV_TRACE("Image::loadSpec");
    SmartPtr<ORV::Resource> pRes = requireApp()->getResource(sResource.c_str());
    String sText = pRes->toString();
    ORV::TokenFileReader reader(sText.c_str());
    while (!reader.isEmpty()) {
        reader.nextLine();
        List<String>& lToks = reader.getTokens();
        // The first word is tested before the token count, so an unknown line is reported as such,
        // with its line number, whatever its length.
        if (lToks[0] != "vcanvas") {
            ORV_THROW(ORV::FatalErrorException,
                      String::format("Unknown token %s at %s, line %d", lToks[0].c_str(), sResource.c_str(),
                                     reader.getLineNumber())
                          .c_str());
        }
        ORV_ASSERT(lToks.getLength() == 5);
        // The file gives the size first and the position second, while setCanvas takes the
        // position first. "vcanvas 64 48 10 4" makes a 64 x 48 canvas with the stored pixels at
        // (10, 4).
        int nW = ORV::toInt(lToks[1].c_str());
        int nH = ORV::toInt(lToks[2].c_str());
        int nX = ORV::toInt(lToks[3].c_str());
        int nY = ORV::toInt(lToks[4].c_str());
        if (nW < 0 || nH < 0) {
            ORV_THROW(ORV::FatalErrorException, String::format("Bad canvas size %d x %d at %s, line %d", nW,
                                                               nH, sResource.c_str(), reader.getLineNumber())
                                                    .c_str());
        }
        if (!inSideFileRange(nX, nY, nW, nH)) {
            ORV_THROW(ORV::FatalErrorException, String::format("Canvas out of range at %s, line %d",
                                                               sResource.c_str(), reader.getLineNumber())
                                                    .c_str());
        }
        // Replaces the canvas outright, so earlier lines leave no trace. The stored pixels and the
        // insertion point are not touched.
        setCanvas(nX, nY, nW, nH);
    }
}
