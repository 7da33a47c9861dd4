// SlideshowMode: shows a list of comic-strip panels (SlideSpec) in one of two forms.
//
// The story form plays a cutscene: the panels appear one after another, each fading in over
// about two seconds (its alpha grows by 128 a second) with its caption on a line at the bottom
// of the screen, then staying four seconds; the panels of one page stay together until a slide
// that begins a new page clears them. The mode ends by itself after the last panel. Escape or
// Enter, and any mouse button but the left one, end it at once; Space or a left click skip
// (a running fade is finished, and the next panel starts on the next frame).
//
// The album form (the photo album) shows whole pages of panels at once, without captions, and
// pages back and forth with three small buttons: "prev" (id 0), "stop" (id 2) and "next"
// (id 1); "prev" is enabled except on the first page, "next" except on the last. Escape or
// Enter end it, Space acts as "next" while that is enabled.
//
// Both play the music "st_story" and tile the picture "historieta_fondo" behind the panels.
// The mode owns its sprites, controls and a private copy of the picture being faded in (so the
// cached picture is never changed by the fade). Main thread only.
#pragma once

#include "fenlow/graphics/image.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/ui/custombutton.h"
#include "fenlow/ui/label.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "qox/app/qoxmode.h"
#include "qox/screens/slidespec.h"

class SlideshowMode : public QOXMode {
public:
    // Button ids of the album form.
    enum ButtonId { kIdPrev = 0, kIdNext = 1, kIdStop = 2 };
    // Keys (SDL key symbols).
    enum Key { kKeyEnter = 13, kKeyEscape = 27, kKeySpace = 32 };
    // Seconds a story panel stays after its fade.
    static constexpr float kShowTime = 4.0f;
    // Alpha gained per second while a story panel fades in.
    static constexpr float kFadeSpeed = 128.0f;
    // The fade states of a story panel (getFadeState): shown, or fading in.
    static constexpr int kFadeShown = 0, kFadeIn = 1;

    // Active (the modes below are neither drawn nor ticked); keeps a copy of the list.
    SlideshowMode(const ORV::List<ORV::SmartPtr<SlideSpec>>& lSlides, bool bAlbum);
    ~SlideshowMode() override;

    // Music, backdrop, then the album's buttons and first page (cursor shown) or the story's
    // caption line (cursor hidden).
    void onStart() override;
    // Story form: the fade and the panel timer (see the lead comment); the album does nothing.
    void update(float fDt) override;
    bool onKeyDown(int nKey, int nModifiers) override;
    // Story form: the left button skips, any other ends the mode; true. The album leaves the
    // mouse to its buttons (false).
    bool onMouseDown(int nButton, int nX, int nY) override;
    // Album buttons: prev and next show that page, stop ends the mode. Returns 0.
    int callback(int nId, int nData) override;

    // Story form: a running fade is finished at once, and the next update starts the next slide
    // (or ends the mode).
    void skip();
    // Album form: shows the page that begins at slide nStart (up to the next slide that begins
    // a page) and sets the buttons' enabled states.
    void showPage(int nStart);
    // The first slide after nIndex that begins a page, or -1.
    int nextPageStart(int nIndex) const;
    // The last slide before nIndex that begins a page, or -1.
    int prevPageStart(int nIndex) const;

    bool isAlbum() const { return m_bAlbum; }
    int getPageStart() const { return m_nPageStart; }
    // The slides still to come (story) or all of them (album).
    const ORV::List<ORV::SmartPtr<SlideSpec>>& getSlides() const { return m_lSlides; }
    // The panel sprites of the page on screen, in the order they were made.
    const ORV::List<ORV::SmartPtr<Sprite>>& getPageSprites() const { return m_lPageSprites; }
    ORV::SmartPtr<Label> getCaption() const { return m_pCaption; }
    ORV::SmartPtr<CustomButton> getPrevButton() const { return m_pPrevButton; }
    ORV::SmartPtr<CustomButton> getNextButton() const { return m_pNextButton; }
    // kFadeIn while the newest panel fades in, kFadeShown while it is shown.
    int getFadeState() const { return m_nFadeState; }
    float getFadeAlpha() const { return m_fAlpha; }
    float getTimer() const { return m_fTimer; }

private:
    // A small album button: the picture "album_<name>" drawn on copies of the little-button
    // state pictures (3 pixels lower when pushed, at half alpha when disabled).
    ORV::SmartPtr<CustomButton> makeLittleButton(const char* pName, int nId);
    // Story form: the next slide begins (or the mode ends when none is left).
    void startNextSlide();
    // Story form: the newest panel shows the fade image at the alpha (0..255).
    void showFadeStep(int nAlpha);
    // Story form: the newest panel fully opaque.
    void finishFade();
    // Removes the page's panel sprites from the mode and empties the list.
    void clearPage();

    ORV::List<ORV::SmartPtr<SlideSpec>> m_lSlides;   // the slides; the story form takes them off the front
    float m_fTimer;                                  // story: seconds the current panel still stays
    ORV::List<ORV::SmartPtr<Sprite>> m_lPageSprites; // panel sprites of the current page
    ORV::SmartPtr<Label> m_pCaption;                 // story: the caption line
    int m_nFadeState;                                // story: kFadeShown or kFadeIn
    float m_fAlpha;                                  // story: fade progress, 0..255
    ORV::SmartPtr<Image> m_pFadeImage;               // story: private copy of the panel fading in
    bool m_bAlbum;                                   // album form
    int m_nPageStart;                                // album: first slide of the page shown
    ORV::SmartPtr<CustomButton> m_pNextButton;       // album: "next"
    ORV::SmartPtr<CustomButton> m_pPrevButton;       // album: "prev"
};
