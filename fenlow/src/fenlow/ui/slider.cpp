/*
 * Turns mouse positions into an integer value and draws that value as a partly filled or tinted
 * track with a separate thumb control on top. A press or drag runs through positionToValue to
 * setValue, which redraws, moves the thumb and then notifies the target. SliderBase holds the
 * arithmetic for both directions; HSlider and VSlider only choose the axis through the bAlongX
 * argument. Their constructors must call applyTheme, which creates the thumb and sets the track
 * range.
 */
#include "fenlow/ui/slider.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"

#include <algorithm>

using ORV::SmartPtr;

// ---- SliderThumb ----

SliderThumb::SliderThumb(SmartPtr<Image> pImage, SliderBase* pSlider)
    : Control(0, 0, 0, true), m_pSlider(pSlider) {
    setImage(pImage);
}

void SliderThumb::onMouseMove(int nX, int nY) {
    if (m_pSlider != nullptr) {
        m_pSlider->onMouseMove(nX, nY);
    }
}

// The thumb lies above the slider and receives presses meant for it, so it passes them on. It is
// focusable only from press to release, and must become so before it asks for the focus.
bool SliderThumb::onMouseDown(int nButton) {
    ORV_TRACE("SliderThumb::onMouseDown");
    setFocusable(true);
    setFocus();
    return m_pSlider != nullptr ? m_pSlider->onMouseDown(nButton) : true;
}

bool SliderThumb::onMouseUp(int nButton) {
    ORV_TRACE("SliderThumb::onMouseUp");
    releaseFocus();
    setFocusable(false);
    return m_pSlider != nullptr ? m_pSlider->onMouseUp(nButton) : true;
}

// ---- SliderBase ----

SliderBase::SliderBase(int nId, int nMin, int nMax, int nValue)
    : Control(0, 0, 0, true), m_nStyle(Theme::kSliderEmptyFull), m_nMin(nMin), m_nMax(nMax), m_nValue(nValue),
      m_nTrackStart(0), m_nTrackEnd(0), m_fThumbScaleMin(1.0f), m_fThumbScaleMax(1.0f), m_bDragging(false) {
    ORV_TRACE("SliderBase::SliderBase");
    // getFraction, composeTrack and positionToValue divide by this range. The start value is
    // stored as given, without clamping.
    ORV_ASSERT(nMax > nMin);
    GameApp::get()->getTheme()->getSliderImages(m_pEmptyImage, m_pFullImage, m_pThumbImage);
    set(nullptr, nId, 0);
}

SliderBase::SliderBase(SmartPtr<Image> pEmpty, SmartPtr<Image> pFull, SmartPtr<Image> pThumb, int nId,
                       int nMin, int nMax, int nValue)
    : Control(0, 0, 0, true), m_nStyle(Theme::kSliderEmptyFull), m_pFullImage(pFull), m_pEmptyImage(pEmpty),
      m_pThumbImage(pThumb), m_nMin(nMin), m_nMax(nMax), m_nValue(nValue), m_nTrackStart(0), m_nTrackEnd(0),
      m_fThumbScaleMin(1.0f), m_fThumbScaleMax(1.0f), m_bDragging(false) {
    ORV_TRACE("SliderBase::SliderBase");
    ORV_ASSERT(nMax > nMin);
    set(nullptr, nId, 0);
}

SliderBase::~SliderBase() {
    // The mode may still hold the thumb after the slider is gone; detaching keeps it from
    // forwarding mouse events to a destroyed object.
    if (ORV::notNULL(m_pThumb)) {
        m_pThumb->detach();
    }
}

void SliderBase::setValue(int nValue) {
    ORV_TRACE("SliderBase::setValue");
    // A drag that stays within one value ends here, without redrawing or notifying. The value is
    // not clamped; callers keep it in range, as positionToValue does.
    if (nValue == m_nValue) {
        return;
    }
    m_nValue = nValue;
    updateLook();
    // Before the slider joins a mode, changes are silent. The target is told last, when value and
    // look are already up to date.
    if (getMode() != nullptr) {
        trigger();
    }
}

void SliderBase::setStyle(int nStyle) {
    m_nStyle = nStyle;
    updateLook();
}

void SliderBase::setTrackRange(int nStart, int nEnd) {
    ORV_TRACE("SliderBase::setTrackRange");
    ORV_ASSERT(nEnd > nStart);
    m_nTrackStart = nStart;
    m_nTrackEnd = nEnd;
    updateLook();
}

float SliderBase::getFraction() const {
    return float(m_nValue - m_nMin) / float(m_nMax - m_nMin);
}

void SliderBase::positionToValue(const Point& point) {
    ORV_TRACE("SliderBase::positionToValue");
    int nPos = pointToTrackPos(point);
    int nSpan = m_nTrackEnd - m_nTrackStart;
    int nRange = m_nMax - m_nMin;
    ORV_ASSERT(nSpan > 0);
    // Half a step in pixels, added so that the division rounds to the nearest value. With track 0
    // to 200 and values 0 to 10 it is 10, and position 95 gives 10 * 105 / 200 = 5 instead of 4.
    // Position 250 gives 13, which the clamp below cuts to 10.
    int nHalf = nSpan / (2 * nRange);
    int nValue = m_nMin + nRange * (nHalf + nPos - m_nTrackStart) / nSpan;
    setValue(std::min(m_nMax, std::max(m_nMin, nValue)));
}

// Thumb and palette come before setStyle, because setStyle redraws at once and uses both. At
// construction that first drawing still has an empty track; the subclass then sets the range,
// which draws again.
void SliderBase::applyTheme() {
    ORV_TRACE("SliderBase::applyTheme");
    SmartPtr<Theme> pTheme = GameApp::get()->getTheme();
    setHitTestMode(kHitPixels);
    pTheme->getSliderScale(m_fThumbScaleMin, m_fThumbScaleMax);
    m_pThumbImage->alignInsPoint(0x24);
    m_pThumb = new SliderThumb(m_pThumbImage, this);
    int nStyle = pTheme->getSliderStyle();
    if (nStyle == Theme::kSliderFrontBack) {
        m_pPaletteImage = GameApp::get()->getImage(pTheme->getSliderPaletteName().c_str());
    }
    setStyle(nStyle);
}

SmartPtr<Image> SliderBase::composeTrack(int nW, int nH, int nOffsetX, int nOffsetY, bool bAlongX) {
    ORV_TRACE("SliderBase::composeTrack");
    SmartPtr<Image> pImage = GameApp::get()->createImage(nW, nH, 1);
    pImage->copy(m_pEmptyImage.get(), nOffsetX + m_pEmptyImage->getInsPointX(),
                 nOffsetY + m_pEmptyImage->getInsPointY());
    // Multiplying before dividing keeps the precision: value 3 of 0 to 10 on a track from 0 to 200
    // fills 3 * 200 / 10 = 60 pixels.
    int nFill = m_nTrackStart + (m_nValue - m_nMin) * (m_nTrackEnd - m_nTrackStart) / (m_nMax - m_nMin);
    Rect part =
        bAlongX ? Rect(0, 0, nFill, m_pFullImage->getHeight()) : Rect(0, 0, m_pFullImage->getWidth(), nFill);
    if (part.getWidth() > 0 && part.getHeight() > 0) {
        pImage->copy(m_pFullImage.get(), part, nOffsetX + m_pFullImage->getInsPointX(),
                     nOffsetY + m_pFullImage->getInsPointY());
    }
    return pImage;
}

void SliderBase::tintFromPalette(bool bAlongX) {
    ORV_TRACE("SliderBase::tintFromPalette");
    setImage(m_pFullImage);
    if (ORV::isNULL(m_pPaletteImage)) {
        return;
    }
    int nLength = bAlongX ? m_pPaletteImage->getWidth() : m_pPaletteImage->getHeight();
    // The clamp matters at the maximum: with a palette 100 pixels long, fraction 0.25 reads pixel
    // 25, but fraction 1 would read pixel 100, one past the end.
    int nAt = std::max(0, std::min(nLength - 1, int(float(nLength) * getFraction())));
    setTint(bAlongX ? m_pPaletteImage->getPixel(nAt, 0) : m_pPaletteImage->getPixel(0, nAt));
}

void SliderBase::onMouseMove(int nX, int nY) {
    if (m_bDragging) {
        positionToValue(Point(float(nX), float(nY)));
    }
}

bool SliderBase::onMouseDown(int nButton) {
    ORV_TRACE("SliderBase::onMouseDown");
    m_bDragging = true;
    // The press alone already moves the value to the pointer. The handler gets no coordinates, so
    // it asks the application for them.
    positionToValue(GameApp::get()->getMousePoint());
    if (ORV::notNULL(m_pThumb)) {
        m_pThumb->setFocusable(true);
        m_pThumb->setFocus();
    }
    return true;
}

bool SliderBase::onMouseUp(int nButton) {
    ORV_TRACE("SliderBase::onMouseUp");
    if (ORV::notNULL(m_pThumb)) {
        m_pThumb->releaseFocus();
        m_pThumb->setFocusable(false);
    }
    m_bDragging = false;
    return true;
}

void SliderBase::onPositionChanged() {
    Control::onPositionChanged();
    placeThumb();
}

void SliderBase::onAddedToMode() {
    ORV_TRACE("SliderBase::onAddedToMode");
    setTarget(getMode());
    if (ORV::notNULL(m_pThumb)) {
        getMode()->addControl(m_pThumb);
    }
    // Placed after addControl, since placeThumbAlong sets the thumb's z only once the thumb is in
    // a mode.
    placeThumb();
}

void SliderBase::onRemovedFromMode() {
    ORV_TRACE("SliderBase::onRemovedFromMode");
    if (ORV::notNULL(m_pThumb) && getMode() != nullptr) {
        getMode()->removeSprite(m_pThumb);
    }
    Control::onRemovedFromMode();
}

void SliderBase::takeThemeTrack(bool bAlongX) {
    ORV_TRACE("SliderBase::takeThemeTrack");
    int nStart = 0;
    int nEnd = 0;
    if (!GameApp::get()->getTheme()->getSliderRange(nStart, nEnd)) {
        nStart = 0;
        nEnd = bAlongX ? m_pFullImage->getWidth() : m_pFullImage->getHeight();
    }
    setTrackRange(nStart, nEnd);
}

// The inverse of placeThumbAlong. The drawn track is inset by half a thumb, so that half is taken
// off: with the slider at x 100 and a thumb 20 wide, pointer x 160 gives 160 - 100 - 10 = 50.
int SliderBase::trackPosAlong(const Point& point, bool bAlongX) {
    if (bAlongX) {
        return int(point.x - float(getX()) - float(m_pThumbImage->getWidth() / 2));
    }
    return int(point.y - float(getY()) - float(m_pThumbImage->getHeight() / 2));
}

void SliderBase::placeThumbAlong(bool bAlongX) {
    if (ORV::isNULL(m_pThumb)) {
        return;
    }
    int nAlong = m_nTrackStart + int(float(m_nTrackEnd - m_nTrackStart) * getFraction());
    int nAcross = 0;
    if (ORV::notNULL(getImage())) {
        nAcross = (bAlongX ? getImage()->getHeight() : getImage()->getWidth()) / 2;
    }
    if (bAlongX) {
        m_pThumb->setPosition(getX() + nAlong + m_pThumbImage->getWidth() / 2, getY() + nAcross);
    } else {
        m_pThumb->setPosition(getX() + nAcross, getY() + nAlong + m_pThumbImage->getHeight() / 2);
    }
    if (m_pThumb->getMode() != nullptr) {
        m_pThumb->setZ(getZ() + 1);
    }
    // The thumb's size follows the value: with scales 0.5 and 1.0, fraction 0.25 gives 0.625.
    m_pThumb->setScale(m_fThumbScaleMin + (m_fThumbScaleMax - m_fThumbScaleMin) * getFraction());
}

void SliderBase::updateLookAlong(bool bAlongX) {
    ORV_TRACE("SliderBase::updateLookAlong");
    if (m_nStyle == Theme::kSliderFrontBack) {
        tintFromPalette(bAlongX);
    } else if (bAlongX) {
        // The image is one thumb longer than the track, with half a thumb free at each end, so the
        // thumb's centre can reach both ends: a track of 200 and a thumb of 20 give 220, drawn
        // from 10.
        int nThumbW = m_pThumbImage->getWidth();
        setImage(composeTrack(m_pEmptyImage->getWidth() + nThumbW, m_pEmptyImage->getHeight(), nThumbW / 2, 0,
                              true));
    } else {
        int nThumbH = m_pThumbImage->getHeight();
        setImage(composeTrack(m_pEmptyImage->getWidth(), m_pEmptyImage->getHeight() + nThumbH, 0, nThumbH / 2,
                              false));
    }
    placeThumb();
}

// ---- HSlider ----

HSlider::HSlider(int nId, int nMin, int nMax, int nValue) : SliderBase(nId, nMin, nMax, nValue) {
    // Called here and not in SliderBase's constructor, where virtual calls would not yet reach
    // HSlider's overrides.
    applyTheme();
}

HSlider::HSlider(SmartPtr<Image> pEmpty, SmartPtr<Image> pFull, SmartPtr<Image> pThumb, int nId, int nMin,
                 int nMax, int nValue)
    : SliderBase(pEmpty, pFull, pThumb, nId, nMin, nMax, nValue) {
    applyTheme();
}

void HSlider::applyTheme() {
    SliderBase::applyTheme();
    takeThemeTrack(true);
}

int HSlider::pointToTrackPos(const Point& point) {
    return trackPosAlong(point, true);
}

void HSlider::placeThumb() {
    placeThumbAlong(true);
}

void HSlider::updateLook() {
    updateLookAlong(true);
}

// ---- VSlider ----

VSlider::VSlider(int nId, int nMin, int nMax, int nValue) : SliderBase(nId, nMin, nMax, nValue) {
    applyTheme();
}

VSlider::VSlider(SmartPtr<Image> pEmpty, SmartPtr<Image> pFull, SmartPtr<Image> pThumb, int nId, int nMin,
                 int nMax, int nValue)
    : SliderBase(pEmpty, pFull, pThumb, nId, nMin, nMax, nValue) {
    applyTheme();
}

void VSlider::applyTheme() {
    SliderBase::applyTheme();
    takeThemeTrack(false);
}

int VSlider::pointToTrackPos(const Point& point) {
    return trackPosAlong(point, false);
}

// The minimum lies at the smallest y, because the offset along the track is added to the slider's
// own y.
void VSlider::placeThumb() {
    placeThumbAlong(false);
}

void VSlider::updateLook() {
    updateLookAlong(false);
}
