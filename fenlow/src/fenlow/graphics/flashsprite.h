// FlashSprite: a Sprite whose image is a Flash movie. The movie runs in the Flash control
// (flashctl/flashcontrol.h) hosted by a CFlashWnd (flashsprite_impl.h); each updateFrame renders
// the control off-screen and the sprite shows the result, and counts how often the movie
// wrapped around to an earlier frame.
//
// When no Flash player is installed (the factory that ships makes no control) or the control
// cannot be set up, the sprite has no host: it shows nothing, isPlaying is false, the queries
// answer 0, (0, 0) or "" and the commands do nothing, so a logo shown with it ends at once.
// Player calls that fail throw the control's exception.
//
// Owns its host. Main thread only.
#pragma once

#include "fenlow/core/point.h"
#include "fenlow/graphics/sprite.h"
#include "orv2/str.h"

class CFlashWnd;

// A Flash player can be hosted: the control factory makes a control (deleted again at once).
bool isFlashAvailable();

class FlashSprite : public Sprite {
public:
    // A sprite at (nX, nY, nZ) without an image, playing the movie resource in a new host;
    // bTransparent asks for a movie drawn with alpha. A host that cannot be created is dropped.
    // A missing movie resource throws FatalErrorException "Resource %s not found" (once a
    // control exists to load it).
    FlashSprite(const char* pMovieResource, int nX, int nY, int nZ, bool bTransparent);
    // Deletes the host (closing the control).
    ~FlashSprite() override;

    // Renders the first frame as soon as the sprite is in a mode.
    void onAddedToMode() override;
    // Applies a pending scale, renders the movie into the sprite's image and counts a wrap
    // when the current frame went below the last one seen. fSeconds is not used.
    virtual void updateFrame(float fSeconds);

    bool isPlaying();
    void play();
    void stopPlay();
    // Back to the first frame, stopped.
    void rewind();
    // nFrame counts from 0.
    void gotoFrame(int nFrame);
    // The root timeline's current frame (from 0).
    int getCurrentFrame();
    // The root timeline's number of frames (truncated).
    int getTotalFrames();
    // True when the root timeline is then at a frame with that label.
    bool gotoLabel(const char* pLabel);
    ORV::String getCurrentLabel();
    // The host window (and so the image) becomes the stage size times fScale at the next
    // updateFrame.
    void setMovieScale(float fScale);
    // The movie's stage size in pixels, from its file's header.
    Point getMovieSize();
    // The frame rate and number of frames the movie's file header states.
    float getMovieFrameRate();
    int getMovieFrameCount();
    // How many times the movie wrapped to an earlier frame.
    int getLoopCount() const { return m_nLoopCount; }
    // The movie is hosted by a control.
    bool hasHost() const { return m_pHost != nullptr; }
    CFlashWnd* getHost() const { return m_pHost; }

private:
    CFlashWnd* m_pHost;    // owned; null when the control could not be created
    bool m_bResizePending; // setMovieScale waits for the next updateFrame
    float m_fMovieScale;   // host window size over the stage size
    int m_nLastFrame;      // the frame seen by the last updateFrame; -1 before
    int m_nLoopCount;      // times the frame number went down
};
