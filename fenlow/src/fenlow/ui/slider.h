// Sliders: HSlider and VSlider, integer value sliders along a horizontal or vertical track,
// drawn from the theme's slider images and dragged by a separate thumb control (SliderThumb).
// SliderBase holds what both have in common: the range, the value, the track, the drag and the
// notification.
//
// Look: in the theme's "emptyfull" style the slider's image is the empty track with the part
// of the full track up to the value copied over it (with room for half a thumb at each end);
// in "frontback" the image is the full track itself, tinted by the pixel of the theme's palette
// strip at the value's fraction. The thumb sits on the track at the value's place, one z above
// the slider, scaled between the theme's two thumb scales.
//
// Input: a press of any button on the slider or its thumb starts a drag (the thumb takes the
// focus, so moves and the release reach it wherever the pointer goes) and jumps to the value
// under the pointer; every distinct value reached notifies the target (the mode the slider is
// in) with the id and data 0. The enabled flag is not consulted.
//
// The range must hold more than one value and the track more than one pixel: both are checked
// where they are set (an AssertFailException), since the arithmetic divides by them.
//
// A slider holds its thumb; the thumb points back without a reference and is added to and
// removed from the slider's mode with it. The images are shared (the thumb image's insertion
// point is moved to its centre). Main thread only; needs the application and its theme.
#pragma once

#include "fenlow/core/point.h"
#include "fenlow/ui/control.h"

class SliderBase;

// The dragged part of a slider: it forwards the pointer to its slider.
class SliderThumb : public Control {
public:
    // At (0, 0), z 0, enabled, showing the image.
    SliderThumb(ORV::SmartPtr<Image> pImage, SliderBase* pSlider);
    ~SliderThumb() override {}

    // The slider's handling.
    void onMouseMove(int nX, int nY) override;
    // Takes the focus, then the slider's press.
    bool onMouseDown(int nButton) override;
    // Gives the focus back, then the slider's release.
    bool onMouseUp(int nButton) override;
    // The slider goes: the thumb forgets it.
    void detach() { m_pSlider = nullptr; }

private:
    SliderBase* m_pSlider; // the slider it moves; not owned; null once detached
};

class SliderBase : public Control {
public:
    // The images of the current theme (Theme::getSliderImages); value as given, not dragging,
    // no target. nMax must exceed nMin.
    SliderBase(int nId, int nMin, int nMax, int nValue);
    // The given images.
    SliderBase(ORV::SmartPtr<Image> pEmpty, ORV::SmartPtr<Image> pFull, ORV::SmartPtr<Image> pThumb, int nId,
               int nMin, int nMax, int nValue);
    // The thumb forgets the slider.
    ~SliderBase() override;

    int getValue() const { return m_nValue; }
    // Nothing when equal to the value; else stores it as given (no clamping), renders and, in a
    // mode, notifies.
    void setValue(int nValue);
    int getMin() const { return m_nMin; }
    int getMax() const { return m_nMax; }
    // Theme::SliderStyle; renders.
    int getStyle() const { return m_nStyle; }
    void setStyle(int nStyle);
    // Pixels along the full image; nEnd must exceed nStart. Renders.
    void setTrackRange(int nStart, int nEnd);
    int getTrackStart() const { return m_nTrackStart; }
    int getTrackEnd() const { return m_nTrackEnd; }
    bool isDragging() const { return m_bDragging; }
    ORV::SmartPtr<SliderThumb> getThumb() const { return m_pThumb; }

    // The value whose place on the track is nearest the point (half a step rounds up), clamped
    // to the range, becomes the value.
    virtual void positionToValue(const Point& point);
    // Hit test by the stored pixels, the theme's thumb scales, the thumb made, the theme's
    // style (and palette) set. Run once by the HSlider and VSlider constructors.
    virtual void applyTheme();
    // The point's distance along the track from the start of the full image.
    virtual int pointToTrackPos(const Point& point) = 0;
    // Moves, orders and scales the thumb to the value's place.
    virtual void placeThumb() = 0;

    // While dragging: positionToValue.
    void onMouseMove(int nX, int nY) override;
    // Any button: the drag starts at the pointer and the thumb takes the focus; handled.
    bool onMouseDown(int nButton) override;
    // Any button: the thumb lets the focus go and the drag ends; handled.
    bool onMouseUp(int nButton) override;
    // The thumb follows.
    void onPositionChanged() override;
    // The mode becomes the target; the thumb joins the mode as a control and is placed.
    void onAddedToMode() override;
    // The thumb leaves the mode too.
    void onRemovedFromMode() override;

protected:
    // (value - min) / (max - min).
    float getFraction() const;
    // The emptyfull image: the empty track with the full track copied over it up to the value,
    // both at nOffsetX, nOffsetY in a new image of nW x nH; the fill runs along x when bAlongX.
    ORV::SmartPtr<Image> composeTrack(int nW, int nH, int nOffsetX, int nOffsetY, bool bAlongX);
    // The frontback look: the full image, tinted by the palette at the fraction, read along x
    // when bAlongX.
    void tintFromPalette(bool bAlongX);
    // The track range of the theme, else the full image's length along the axis (x when
    // bAlongX); then setTrackRange.
    void takeThemeTrack(bool bAlongX);
    // The point's coordinate along the axis minus the slider's and half the thumb's.
    int trackPosAlong(const Point& point, bool bAlongX);
    // The thumb at the value's place along the axis, centred across the slider's image, one z
    // above the slider in a mode, scaled for the value.
    void placeThumbAlong(bool bAlongX);
    // The look of the style with the track along the axis; then placeThumb.
    void updateLookAlong(bool bAlongX);

    int m_nStyle;                         // Theme::SliderStyle
    ORV::SmartPtr<Image> m_pPaletteImage; // "frontback": the colour strip; else null
    ORV::SmartPtr<Image> m_pFullImage;    // the filled track; the whole image in "frontback"
    ORV::SmartPtr<Image> m_pEmptyImage;   // the empty track
    ORV::SmartPtr<Image> m_pThumbImage;   // the thumb's picture, insertion point at its centre
    ORV::SmartPtr<SliderThumb> m_pThumb;  // the thumb control; null until applyTheme
    int m_nMin;                           // value range; m_nMax > m_nMin
    int m_nMax;
    int m_nValue;      // current value
    int m_nTrackStart; // pixel range of the track along the full image; 0, 0 until set
    int m_nTrackEnd;
    float m_fThumbScaleMin; // thumb scale at the minimum and the maximum
    float m_fThumbScaleMax;
    bool m_bDragging; // a drag is under way
};

class HSlider : public SliderBase {
public:
    // The SliderBase constructors, then applyTheme.
    HSlider(int nId, int nMin, int nMax, int nValue);
    HSlider(ORV::SmartPtr<Image> pEmpty, ORV::SmartPtr<Image> pFull, ORV::SmartPtr<Image> pThumb, int nId,
            int nMin, int nMax, int nValue);
    ~HSlider() override {}

    // SliderBase::applyTheme, then the theme's track range (else 0 .. the full image's width).
    void applyTheme() override;
    // x - the slider's x - half the thumb's width.
    int pointToTrackPos(const Point& point) override;
    // Along x; centred on the image's height.
    void placeThumb() override;
    // By the style; then placeThumb.
    void updateLook() override;
};

class VSlider : public SliderBase {
public:
    VSlider(int nId, int nMin, int nMax, int nValue);
    VSlider(ORV::SmartPtr<Image> pEmpty, ORV::SmartPtr<Image> pFull, ORV::SmartPtr<Image> pThumb, int nId,
            int nMin, int nMax, int nValue);
    ~VSlider() override {}

    // SliderBase::applyTheme, then the theme's track range (else 0 .. the full image's height).
    void applyTheme() override;
    // y - the slider's y - half the thumb's height.
    int pointToTrackPos(const Point& point) override;
    // Along y from the top; centred on the image's width.
    void placeThumb() override;
    void updateLook() override;
};
