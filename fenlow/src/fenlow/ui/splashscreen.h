// SplashScreen: the start-up logo sequence. A full-screen mode (nothing below it is drawn) that
// shows a queue of logos one after the other, centred on a black background: each image logo
// fades in, holds and fades out, optionally starting a piece of music (which keeps playing after
// the splash screen ends); a Flash movie logo plays until its movie stops or wraps. A release of
// Enter, Escape or Space, or of any mouse button, skips the current logo. The mode ends itself
// in the first frame after the last logo is gone and then turns the application's exit
// confirmation on (the owner turns it off while the splash screen runs).
//
// A logo fades through its sprite's alpha: the logo image is the application's cached image,
// which other screens may show too, and is never changed.
//
// Owns its logo records; the sprites belong to the mode. Main thread only.
#pragma once

#include "fenlow/app/gamemode.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

class FlashSprite;

// One queued logo.
struct SSLogoInfo {
    ORV::String sName;  // image name, or the Flash movie's resource name
    bool bIsFlash;      // a Flash movie logo
    float fFadeInRate;  // alpha units per second while fading in
    float fHold;        // seconds fully shown
    float fFadeOutRate; // alpha units per second while fading out
    ORV::String sSound; // music started with the logo; empty for none
};

class SplashScreen : public GameMode {
public:
    // What the current logo is doing.
    enum Phase { kFadingIn = 0, kHolding = 1, kFadingOut = 2, kPlayingFlash = 3 };
    // Keys that skip (SDL key symbols).
    enum Key { kKeyEnter = 13, kKeyEscape = 27, kKeySpace = 32 };
    // Side of the black background's tiles, pixels.
    static constexpr int kTileSize = 200;

    // Empty queue, no logo shown.
    SplashScreen();
    // Deletes the queued and the current records.
    ~SplashScreen() override;

    // Appends an image logo: fades of 256 alpha units over the given seconds (at least 0.0001 s,
    // which completes a fade in one frame), the hold, and the music to start with it (null or
    // empty for none).
    void addImageLogo(const char* pName, float fFadeInSeconds, float fHoldSeconds, float fFadeOutSeconds,
                      const char* pSound);
    // The same with 0.5-second fades.
    void addImageLogo(const char* pName, float fHoldSeconds, const char* pSound);
    // Appends a Flash movie logo (no music).
    void addFlashLogo(const char* pName);

    // Hides the mouse cursor and tiles the screen with one black 200 x 200 image.
    void onStart() override;
    // Silences every sound and the music, and hides the mouse cursor.
    void onGainFocus() override;
    // Turns the application's exit confirmation on.
    void onEnd() override;
    // Takes the next logo when none is shown (ending the mode when the queue is empty), then
    // steps the current one's phase. dt in seconds.
    void update(float fDt) override;
    // Enter, Escape and Space skip the current logo; never handled (false).
    bool onKeyUp(int nKey, int nModifiers) override;
    // Any button skips the current logo; handled.
    bool onMouseUp(int nButton, int nX, int nY) override;

    // Takes the current logo off the screen at once; the next frame takes the next one.
    void skipLogo();

    // ---- State, for the owner and tests ----

    int getPhase() const { return m_nPhase; }
    // The current logo's alpha, 0 .. 255.
    float getAlpha() const { return m_fAlpha; }
    float getHoldLeft() const { return m_fHoldLeft; }
    // The sprite of the logo on screen; null between logos.
    ORV::SmartPtr<Sprite> getCurrentSprite() const { return m_pCurrentSprite; }
    // The record being shown; null before the first logo.
    const SSLogoInfo* getCurrentLogo() const { return m_pCurrentLogo; }
    // Logos still to show.
    int getQueueLength() const { return m_lLogos.getLength(); }
    const ORV::List<ORV::SmartPtr<Sprite>>& getBackground() const { return m_lBackground; }

private:
    // Deletes the current record and shows the first queued logo.
    void startNextLogo();
    // The current sprite's alpha from m_fAlpha, in whole alpha units.
    void showAlpha();

    ORV::List<SSLogoInfo*> m_lLogos;                // logos to show, in order; owned
    SSLogoInfo* m_pCurrentLogo;                     // the record shown; owned; null before the first
    ORV::SmartPtr<Sprite> m_pCurrentSprite;         // the logo on screen; null between logos
    ORV::List<ORV::SmartPtr<Sprite>> m_lBackground; // tiles of the black background
    ORV::SmartPtr<FlashSprite> m_pFlashSprite;      // the movie of a Flash logo; null otherwise
    int m_nPhase;                                   // Phase
    float m_fHoldLeft;                              // seconds of holding left
    float m_fAlpha;                                 // current alpha, 0 .. 255
};
