/*
 * Places an image on the screen by position, scale and rotation, clips it, answers hit and
 * collision tests, and runs the controllers attached to it. Two images carry the state: m_pImage
 * is the one set by the caller, m_pDisplayImage the part left by the clip rectangle, and the
 * screen geometry works on the latter. Changes of image, visibility, clip, scale or position
 * therefore go through updateClippedImage where they affect the clip. Tooltip and controller
 * registration need a mode; until setMode supplies one, the tooltip text is kept pending.
 */
#include "fenlow/graphics/sprite.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/core/geometry.h"
#include "fenlow/graphics/spritecontroller.h"
#include "orv2/error.h"

#include <cmath>

IVideoDriver* Sprite::s_pVideoDriver = nullptr;

namespace {

// Screen point to canvas coordinates of pImage placed by the sprite's position, rotation and
// scale; without an image, scaled sprite coordinates.
Point toLocal(const Point& screen, const Point& pos, float fRotation, float fScaleX, float fScaleY,
              Image* pImage) {
    // Undoes the steps of localToScreen in reverse order. With position (100, 50), scale 2, no
    // rotation, image scale 1 and insertion point (8, 8), the screen point (120, 60) becomes (20,
    // 10), then (10, 5), then (18, 13). Both scale factors divide, so they must not be 0.
    Point local = screen - pos;
    if (fRotation != 0.0f) {
        local = rotatePoint(local, -fRotation);
    }
    local.x /= fScaleX;
    local.y /= fScaleY;
    if (pImage != nullptr) {
        local *= pImage->getScale();
        local += pImage->getInsPoint();
    }
    return local;
}

} // namespace

// ---- Construction ----

Sprite::Sprite() {
    init(0.0f, 0.0f, 0);
}

Sprite::Sprite(int nX, int nY, int nZ) {
    init(float(nX), float(nY), nZ);
}

Sprite::Sprite(const Point& pos, int nZ) {
    init(pos.x, pos.y, nZ);
}

Sprite::Sprite(ORV::SmartPtr<Image> pImage, int nX, int nY, int nZ) {
    ORV_TRACE("Sprite::Sprite");
    // init has to come first: setImage goes on to read the mode, the tooltip and the scale, which
    // have no values before it.
    init(float(nX), float(nY), nZ);
    setImage(pImage);
}

Sprite::Sprite(ORV::SmartPtr<Image> pImage, const Point& pos, int nZ) {
    ORV_TRACE("Sprite::Sprite");
    init(pos.x, pos.y, nZ);
    setImage(pImage);
}

Sprite::Sprite(const char* pImageName, int nX, int nY, int nZ) {
    ORV_TRACE("Sprite::Sprite");
    init(float(nX), float(nY), nZ);
    setImage(pImageName);
}

Sprite::Sprite(const char* pImageName, const Point& pos, int nZ) {
    ORV_TRACE("Sprite::Sprite");
    init(pos.x, pos.y, nZ);
    setImage(pImageName);
}

void Sprite::init(float fX, float fY, int nZ) {
    m_pMode = nullptr;
    m_nZ = nZ;
    m_bVisible = true;
    m_fX = fX;
    m_fY = fY;
    m_fAlpha = 1.0f;
    m_fRotation = 0.0f;
    m_tint = Color(255, 255, 255, 255);
    m_fScaleX = 1.0f;
    m_fScaleY = 1.0f;
    m_nDrawFlags = kDrawBlend;
    m_nBlendMode = kBlendNormal;
    m_bMasked = false;
    // Stands for no polygon set yet; setPolygon replaces it by the frame counter, or by 0 when
    // there is no GameApp.
    m_nPolygonStamp = -1;
    m_pTooltip = nullptr;
    m_bTooltipPending = false;
    m_nHitTestMode = kHitOpaque;
}

Sprite::~Sprite() {
    m_pRenderData.reset();
    // The sprite owns its controllers, so those still attached are deleted with it.
    m_lControllers.clearAndDelete();
    m_layerPlace = SpriteLayerHandle();
    m_controlPlace = SpriteLayerHandle();
    m_controlledPlace = SpriteLayerHandle();
}

// ---- IVisualObject ----

Point Sprite::getSize() {
    ORV_TRACE("Sprite::getSize");
    int nW = 0;
    int nH = 0;
    getSize(nW, nH);
    return Point(float(nW), float(nH));
}

// Reports the size of the whole image, neither clipped nor multiplied by the sprite's scale; a
// hidden sprite counts as 0 x 0.
void Sprite::getSize(int& nW, int& nH) {
    if (m_bVisible && notNULL(m_pImage)) {
        m_pImage->getSize(nW, nH);
    } else {
        nW = 0;
        nH = 0;
    }
}

// Both forms change nothing: the size follows from the image alone.
void Sprite::setSize(const Point& size) {}

void Sprite::setSize(int nW, int nH) {}

int Sprite::getWidth() {
    return m_bVisible && notNULL(m_pImage) ? m_pImage->getWidth() : 0;
}

int Sprite::getHeight() {
    return m_bVisible && notNULL(m_pImage) ? m_pImage->getHeight() : 0;
}

Point Sprite::getPosition() {
    return Point(m_fX, m_fY);
}

void Sprite::getPosition(float& fX, float& fY) {
    fX = m_fX;
    fY = m_fY;
}

// Truncates towards zero, so -3.7 gives -3 and both -0.5 and 0.5 give 0.
void Sprite::getPosition(int& nX, int& nY) {
    nX = int(m_fX);
    nY = int(m_fY);
}

void Sprite::setPosition(const Point& pos) {
    setPosition(pos, false);
}

void Sprite::setPosition(float fX, float fY) {
    setPosition(Point(fX, fY), false);
}

void Sprite::setPosition(int nX, int nY) {
    setPosition(Point(float(nX), float(nY)), false);
}

void Sprite::setZ(int nZ) {
    ORV_TRACE("Sprite::setZ");
    bool bChanged = nZ != m_nZ;
    // Stored before the mode is told, because updateSpriteZ is passed only the sprite and not the
    // new value.
    m_nZ = nZ;
    if (bChanged && m_pMode != nullptr) {
        m_pMode->updateSpriteZ(this);
    }
}

void Sprite::setVisible(bool bVisible) {
    ORV_TRACE("Sprite::setVisible");
    m_bVisible = bVisible;
    updateTooltip();
    // transformRect gives an empty rectangle for a hidden sprite, so a clip worked out while
    // hidden does not fit the shown one and has to be computed again.
    updateClippedImage();
}

void Sprite::setClipRect(const Rect& rect) {
    ORV_TRACE("Sprite::setClipRect");
    // The rectangle is in screen coordinates and stays put when the sprite moves. The sprite keeps
    // its own copy; a null m_pClipRect means unclipped.
    if (m_pClipRect == nullptr) {
        m_pClipRect.reset(new Rect());
    }
    *m_pClipRect = rect;
    updateClippedImage();
}

void Sprite::clearClipRect() {
    ORV_TRACE("Sprite::clearClipRect");
    m_pClipRect.reset();
    updateClippedImage();
}

// ---- Position ----

void Sprite::setPosition(const Point& pos, bool bKeepImageInPlace) {
    ORV_TRACE("Sprite::setPosition");
    // The image point now under the new position becomes the insertion point, so the picture does
    // not move on the screen. From (100, 100) to (110, 100), unscaled and with insertion point (0,
    // 0), the new insertion point is (10, 0) and the left edge stays at 110 - 10 = 100. This
    // alters the image object itself, and so everything else that shares it.
    if (bKeepImageInPlace && notNULL(m_pImage)) {
        // Measured on the image itself, not on a clipped part of it, whose insertion point
        // differs from the image's.
        m_pImage->setInsPoint(toLocal(pos, getPosition(), m_fRotation, m_fScaleX, m_fScaleY, m_pImage));
    }
    // Called while m_fX and m_fY still hold the old position; the new one is passed truncated to
    // whole pixels.
    onPositionChanging(int(pos.x), int(pos.y));
    m_fX = pos.x;
    m_fY = pos.y;
    onPositionChanged();
}

void Sprite::setPosition(float fX, float fY, bool bKeepImageInPlace) {
    setPosition(Point(fX, fY), bKeepImageInPlace);
}

void Sprite::setPosition(int nX, int nY, bool bKeepImageInPlace) {
    setPosition(Point(float(nX), float(nY)), bKeepImageInPlace);
}

int Sprite::getX() {
    return int(m_fX);
}

int Sprite::getY() {
    return int(m_fY);
}

void Sprite::onPositionChanged() {
    ORV_TRACE("Sprite::onPositionChanged");
    // The clip is fixed on the screen, so a move uncovers other pixels. Without a clip the display
    // image stays valid, as the geometry methods add the position when called. The tooltip comes
    // second because its rectangle is taken from the display image.
    if (m_pClipRect != nullptr) {
        updateClippedImage();
    }
    updateTooltip();
}

// ---- Appearance ----

void Sprite::setAlpha(float fAlpha) {
    m_fAlpha = fAlpha;
}

void Sprite::setImage(ORV::SmartPtr<Image> pImage) {
    ORV_TRACE("Sprite::setImage");
    m_pImage = pImage;
    // Setting an image also shows a sprite that was hidden before, and setting null hides it.
    // Callers that want an image on a hidden sprite must call setVisible(false) afterwards.
    setVisible(notNULL(pImage));
    updateClippedImage();
}

void Sprite::setImage(const char* pImageName) {
    ORV_TRACE("Sprite::setImage");
    ORV::setTraceArg(pImageName);
    GameApp* pApp = GameApp::get();
    // Images are looked up by name through the application, so one must exist before this form, or
    // a constructor taking a name, is used.
    ORV_ASSERT(pApp != nullptr);
    setImage(pApp->getImage(pImageName));
}

void Sprite::setScale(float fScale) {
    setScale(fScale, fScale);
}

void Sprite::setScale(float fScaleX, float fScaleY) {
    ORV_TRACE("Sprite::setScale");
    m_fScaleX = fScaleX;
    m_fScaleY = fScaleY;
    // Only the clipped part depends on the scale in advance; the geometry methods apply it
    // whenever they are called.
    if (m_pClipRect != nullptr) {
        updateClippedImage();
    }
}

void Sprite::setPolygon(const ORV::List<Point>& lPoints) {
    ORV_TRACE("Sprite::setPolygon");
    m_lPolygon = lPoints;
    GameApp* pApp = GameApp::get();
    m_nPolygonStamp = pApp != nullptr ? pApp->getFrameCounter() : 0;
}

Rect Sprite::getClipRect() const {
    return m_pClipRect != nullptr ? *m_pClipRect : Rect(0, 0, 0, 0);
}

void Sprite::updateClippedImage() {
    ORV_TRACE("Sprite::updateClippedImage");
    // Back to the whole image first: getScreenPixelRect and screenToLocal below read
    // m_pDisplayImage, and would otherwise measure the new clip on the part left by the previous
    // one.
    m_pDisplayImage = m_pImage;
    if (m_pClipRect == nullptr || isNULL(m_pImage)) {
        return;
    }
    Rect pixels = getScreenPixelRect();
    Rect visible = pixels.intersect(*m_pClipRect);
    if (visible.isEmpty()) {
        // Nothing is left to show. With a null display image the screen rectangles are empty and
        // hit tests and collisions fail.
        m_pDisplayImage = nullptr;
        return;
    }
    // The clip cuts nothing off, so the whole image stays in use and no part is created.
    if (visible == pixels) {
        return;
    }
    // The clip's corners in image coordinates. The far corner is exclusive already: rounding it
    // up keeps a partly covered pixel without adding a whole row or column beyond the clip.
    Point a = screenToLocal(visible.getTopLeft());
    Point b = screenToLocal(visible.getBottomRight());
    // The smaller coordinate is taken because a negative scale swaps the corners. Corners at 2.3
    // and 7.1 give columns 2 up to, but excluding, 8.
    int nLeft = int(std::floor(std::min(a.x, b.x)));
    int nTop = int(std::floor(std::min(a.y, b.y)));
    int nRight = int(std::ceil(std::max(a.x, b.x)));
    int nBottom = int(std::ceil(std::max(a.y, b.y)));
    ORV::SmartPtr<Image> pPart = m_pImage->createSubImage(Rect(nLeft, nTop, nRight, nBottom));
    // Shifted by what was cut off, so the part lands where it was in the whole image: with
    // insertion point 8 and nLeft 5 the part gets 3, and its first column lies at 0 - 3 = -3, just
    // as column 5 did at 5 - 8 = -3.
    pPart->setInsPoint(m_pImage->getInsPointX() - nLeft, m_pImage->getInsPointY() - nTop);
    m_pDisplayImage = pPart;
}

// ---- Properties ----

void Sprite::setProperty(const ORV::String& sName, void* pValue) {
    ORV_TRACE("Sprite::setProperty");
    // Only the pointer is stored, and the sprite's destructor has no step that frees what it
    // points to; that remains with the caller.
    m_hProperties.set(sName, pValue);
}

bool Sprite::hasProperty(const ORV::String& sName) {
    ORV_TRACE("Sprite::hasProperty");
    return m_hProperties.hasKey(sName);
}

void* Sprite::getProperty(const ORV::String& sName) {
    ORV_TRACE("Sprite::getProperty");
    return m_hProperties.get(sName);
}

// ---- Screen geometry and hit tests ----

Rect Sprite::transformRect(const Rect& rect) {
    ORV_TRACE("Sprite::transformRect");
    if (!m_bVisible || isNULL(m_pDisplayImage)) {
        return Rect(0, 0, 0, 0);
    }
    // The rectangle is relative to the sprite's position, and the order is scale, rotate, move.
    // Corners (-8, -8) and (8, 8) at scale 2 and position (100, 50) become (84, 34) and (116, 66).
    // A rotated rectangle is replaced by its upright bounds, which also cover screen points
    // outside the picture.
    Point a = rect.getTopLeft();
    Point b = rect.getBottomRight();
    if (isScaled()) {
        a.x *= m_fScaleX;
        b.x *= m_fScaleX;
        a.y *= m_fScaleY;
        b.y *= m_fScaleY;
    }
    Point pos = getPosition();
    float fAngle = wrapAngle(m_fRotation);
    if (fAngle != 0.0f) {
        // A negative scale swaps the corners; the bounds need them in order.
        Point topLeft(std::min(a.x, b.x), std::min(a.y, b.y));
        Point bottomRight(std::max(a.x, b.x), std::max(a.y, b.y));
        Point min;
        Point max;
        rotatedBounds(topLeft, bottomRight, fAngle, min, max);
        return Rect(min + pos, max + pos, true);
    }
    return Rect(a + pos, b + pos, true);
}

Rect Sprite::getScreenRect() {
    ORV_TRACE("Sprite::getScreenRect");
    if (isNULL(m_pDisplayImage)) {
        return Rect(0, 0, 0, 0);
    }
    return transformRect(m_pDisplayImage->getRect());
}

Rect Sprite::getScreenPixelRect() {
    ORV_TRACE("Sprite::getScreenPixelRect");
    if (isNULL(m_pDisplayImage)) {
        return Rect(0, 0, 0, 0);
    }
    return transformRect(m_pDisplayImage->getPixelRect());
}

Point Sprite::screenToLocal(const Point& screen) {
    ORV_TRACE("Sprite::screenToLocal");
    return toLocal(screen, getPosition(), m_fRotation, m_fScaleX, m_fScaleY, m_pDisplayImage);
}

Point Sprite::localToScreen(const Point& local) {
    ORV_TRACE("Sprite::localToScreen");
    Point screen = local;
    // Without a display image the insertion point and image scale are left out, as in toLocal, so
    // that the two conversions stay inverse to each other.
    if (notNULL(m_pDisplayImage)) {
        screen -= m_pDisplayImage->getInsPoint();
        screen /= m_pDisplayImage->getScale();
    }
    screen.x *= m_fScaleX;
    screen.y *= m_fScaleY;
    if (m_fRotation != 0.0f) {
        screen = rotatePoint(screen, m_fRotation);
    }
    return screen + getPosition();
}

bool Sprite::hitTest(const Point& screen) {
    ORV_TRACE("Sprite::hitTest");
    switch (m_nHitTestMode) {
    case kHitCanvas:
        return isInsideCanvas(screen);
    case kHitPixels:
        return isInsidePixels(screen);
    // Every mode other than the two above tests the opacity of the pixel, with threshold 0.
    default:
        return isOpaqueAt(screen, 0);
    }
}

void Sprite::setHitTestMode(int nMode) {
    m_nHitTestMode = nMode;
}

bool Sprite::isInsideCanvas(const Point& screen) {
    ORV_TRACE("Sprite::isInsideCanvas");
    if (isNULL(m_pDisplayImage)) {
        return false;
    }
    Point local = screenToLocal(screen);
    // The far edges are exclusive: at a width of 32, x = 31.9 is inside and 32 is not. For a
    // clipped sprite the canvas is that of the visible part.
    return local.x >= 0.0f && local.x < float(m_pDisplayImage->getWidth()) && local.y >= 0.0f &&
           local.y < float(m_pDisplayImage->getHeight());
}

bool Sprite::isInsideCanvas(int nX, int nY) {
    return isInsideCanvas(Point(float(nX), float(nY)));
}

bool Sprite::isInsidePixels(const Point& screen) {
    ORV_TRACE("Sprite::isInsidePixels");
    if (isNULL(m_pDisplayImage)) {
        return false;
    }
    Point local = screenToLocal(screen);
    // The stored pixels may cover only a part of the canvas: with offset 4 and size 10, x counts
    // from 4 up to, but excluding, 14.
    Point offset = m_pDisplayImage->getPixelOffset();
    Point size = m_pDisplayImage->getPixelSize();
    return local.x >= offset.x && local.x < offset.x + size.x && local.y >= offset.y &&
           local.y < offset.y + size.y;
}

bool Sprite::isOpaqueAt(const Point& screen, int nAlphaThreshold) {
    ORV_TRACE("Sprite::isOpaqueAt");
    // Tested first, as it also rejects a null display image and points without a stored pixel
    // before isTransparentAt is called.
    if (!isInsidePixels(screen)) {
        return false;
    }
    return !m_pDisplayImage->isTransparentAt(screenToLocal(screen), nAlphaThreshold);
}

bool Sprite::rectsCollide(Sprite* pOther, bool bPixels) {
    ORV_TRACE("Sprite::rectsCollide");
    if (pOther == nullptr || isNULL(m_pDisplayImage) || isNULL(pOther->m_pDisplayImage)) {
        return false;
    }
    // Entry 0 is this sprite, entry 1 the other. Transparent pixels count too, since only
    // rectangles are compared.
    Point aCenter[2];
    Point aSize[2];
    Sprite* apSprites[2] = {this, pOther};
    for (int i = 0; i < 2; ++i) {
        Sprite* pSprite = apSprites[i];
        Image* pImage = pSprite->m_pDisplayImage;
        Rect rect = bPixels ? pImage->getPixelRect() : pImage->getRect();
        Rect scaled(int(float(rect.left) * pSprite->m_fScaleX), int(float(rect.top) * pSprite->m_fScaleY),
                    int(float(rect.right) * pSprite->m_fScaleX), int(float(rect.bottom) * pSprite->m_fScaleY),
                    true);
        // The sprite turns about its position and not about the middle of its rectangle, so the
        // centre has to be rotated before the position is added. The size stays unrotated;
        // rotatedRectsOverlap gets the angle separately.
        aCenter[i] = rotatePoint(scaled.getCenter(), pSprite->m_fRotation) + pSprite->getPosition();
        aSize[i] = scaled.getSize();
    }
    return rotatedRectsOverlap(aCenter[0], aSize[0], m_fRotation, aCenter[1], aSize[1], pOther->m_fRotation);
}

bool Sprite::overlapsPixels(ORV::SmartPtr<Sprite> pOther) {
    return rectsCollide(pOther, true);
}

bool Sprite::overlapsCanvas(ORV::SmartPtr<Sprite> pOther) {
    return rectsCollide(pOther, false);
}

// ---- Controllers ----

void Sprite::addController(SpriteController* pController) {
    ORV_TRACE("Sprite::addController");
    ORV_ASSERT(pController != nullptr);
    // The sprite takes ownership here: the controller is deleted when it is done, removed, or when
    // the sprite goes.
    m_lControllers.append(pController);
    // Without a mode the registration waits: GameMode::addSprite registers a sprite that
    // already has controllers.
    if (!m_controlledPlace.isLinked() && m_pMode != nullptr) {
        m_pMode->addControlledSprite(this);
    }
    // Started last, when the controller is already in the list and, given a mode, the sprite is
    // registered.
    pController->start(this);
}

void Sprite::removeController(SpriteController* pController) {
    ORV_TRACE("Sprite::removeController");
    int nIndex = m_lControllers.indexOf(pController);
    // A controller that is not in the list is neither removed nor deleted. One that is found
    // leaves the list before its deletion, so the list never holds a dangling pointer.
    if (nIndex >= 0) {
        m_lControllers.removeAt(nIndex);
        delete pController;
    }
}

void Sprite::updateControllers(float fDt) {
    ORV_TRACE("Sprite::updateControllers");
    runControllers(fDt, false);
}

void Sprite::finishControllers() {
    ORV_TRACE("Sprite::finishControllers");
    runControllers(0.0f, true);
}

void Sprite::runControllers(float fDt, bool bFinish) {
    ORV_TRACE("Sprite::runControllers");
    // A controller may take the sprite out of its mode, which may hold the last reference.
    ORV::SmartPtr<Sprite> pSelf(this);
    // The count is read at every step: controllers added meanwhile run in this pass too.
    int i = 0;
    while (i < m_lControllers.getLength()) {
        SpriteController* pController = m_lControllers.get(i);
        // True means that the controller is done and may be deleted; one that returns false, even
        // from finish, stays attached.
        bool bDone = bFinish ? pController->finish(pSelf) : pController->update(fDt, pSelf);
        if (!bDone) {
            ++i;
            continue;
        }
        // Found again by identity: the controller may have changed the list before it.
        int nIndex = m_lControllers.indexOf(pController);
        // A missing entry was removed and deleted during its own call, so the pointer is only
        // compared, not used.
        if (nIndex >= 0) {
            m_lControllers.removeAt(nIndex);
            delete pController;
            // Continues with the entry that moved up. If B in A, B, C removes A and is then done,
            // B is found at 0 and C follows at 0; keeping i at 1 would skip C.
            i = nIndex;
        }
    }
}

int Sprite::getControllerCount() {
    return m_lControllers.getLength();
}

SpriteController* Sprite::getController(int nIndex) {
    ORV_TRACE("Sprite::getController");
    return m_lControllers.get(nIndex);
}

void Sprite::removeAllControllers() {
    ORV_TRACE("Sprite::removeAllControllers");
    // The sprite's place among the controlled sprites is not given up here; the isLinked test in
    // addController keeps it from being registered a second time.
    m_lControllers.clearAndDelete();
}

// ---- Mode and tooltip ----

void Sprite::setMode(GameMode* pMode) {
    ORV_TRACE("Sprite::setMode");
    // Set before the pending tooltip is handled, because setTooltip without a mode would only put
    // the text back in waiting.
    m_pMode = pMode;
    if (pMode != nullptr && m_bTooltipPending) {
        m_bTooltipPending = false;
        // Copied because the member is cleared before setTooltip reads the text.
        ORV::String sText = m_sPendingTooltip;
        m_sPendingTooltip = "";
        setTooltip(sText.c_str());
    }
    onAddedToMode();
}

void Sprite::onRemovedFromMode() {
    ORV_TRACE("Sprite::onRemovedFromMode");
    // The tooltip is taken out while m_pMode is still known. Its text is not kept, so a sprite
    // added to a mode again needs a new setTooltip call.
    if (m_pTooltip != nullptr && m_pMode != nullptr) {
        m_pMode->removeTooltip(m_pTooltip);
    }
    m_pTooltip = nullptr;
    m_pMode = nullptr;
}

void Sprite::detachFromMode() {
    // Unlike onRemovedFromMode, this makes no call on the mode; the tooltip is left to it and
    // merely forgotten here.
    m_pMode = nullptr;
    m_pTooltip = nullptr;
}

void Sprite::setTooltip(const char* pText) {
    ORV_TRACE("Sprite::setTooltip");
    // The flag, not the text, tells that a tooltip is waiting, so an empty text can wait as well.
    // A second call before setMode replaces the first text.
    if (m_pMode == nullptr) {
        m_sPendingTooltip = pText;
        m_bTooltipPending = true;
    } else if (m_pTooltip != nullptr) {
        m_pMode->setTooltipText(m_pTooltip, pText);
    } else {
        m_pTooltip = m_pMode->addTooltip(getScreenPixelRect(), pText);
    }
}

void Sprite::removeTooltip() {
    ORV_TRACE("Sprite::removeTooltip");
    if (m_pTooltip != nullptr && m_pMode != nullptr) {
        m_pMode->removeTooltip(m_pTooltip);
    }
    m_pTooltip = nullptr;
    // Drops a waiting text too, which setMode would otherwise turn into a tooltip later.
    m_bTooltipPending = false;
    m_sPendingTooltip = "";
}

void Sprite::updateTooltip() {
    ORV_TRACE("Sprite::updateTooltip");
    // Does nothing while the text is still pending; setTooltip takes the current rectangle when it
    // creates the tooltip.
    if (m_pTooltip != nullptr && m_pMode != nullptr) {
        m_pMode->setTooltipEnabled(m_pTooltip, m_bVisible);
        m_pMode->setTooltipRect(m_pTooltip, getScreenPixelRect());
    }
}
