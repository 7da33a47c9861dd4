// AnimSprite: a Sprite that shows the frames of one sequence of an Animation one after another.
//
// It keeps the playing state (sequence, frame, time left on the frame, seconds per frame
// period, loop) and does not advance by itself: its owner calls update with the elapsed time
// once per frame of the main loop, then may ask which frame is shown, whether it changed,
// whether frames were skipped and whether a non-looping sequence just ended, and may read the
// current frame's properties (inherited from its sequence and animation).
//
// A frame lasts its hold count times the seconds per frame period. A hidden sprite (no image,
// or made invisible) keeps its place and does not advance. Shares its animation. Main thread
// only.
#pragma once

#include "fenlow/animation/animation.h"
#include "fenlow/graphics/sprite.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

class AnimSprite : public Sprite {
public:
    // Without image until a frame is shown; then init(animation).
    AnimSprite(ORV::SmartPtr<Animation> pAnimation, int nX, int nY, int nZ);
    AnimSprite(ORV::SmartPtr<Animation> pAnimation, const Point& pos, int nZ);
    ~AnimSprite() override;

    // Every field cleared; with an animation: setAnimation, then play of its default sequence
    // at that sequence's own rate and loop flag. An animation without sequence and default
    // fails in Animation::getDefaultSequence.
    void init(ORV::SmartPtr<Animation> pAnimation);
    // Takes the animation; when it is not null, play("default", 0, -1): a sequence literally
    // named "default" starts, and without one the sprite is stopped and shows no image.
    void setAnimation(ORV::SmartPtr<Animation> pAnimation);
    // Starts the sequence at frame 0. fps 0: the sequence's own rate; a negative fps is the
    // time in seconds of one pass through all frames. loop -1: the sequence's own flag, else
    // loop = (loop != 0). A sequence without frames (or not registered) stops and hides the
    // sprite and keeps the sequence name and frame as they were.
    void play(const char* pSequence, float fFps, int nLoop);
    // Advances by fDt seconds; true when something new is to be shown (the frame changed, a
    // non-looping sequence ended, or the first update after play).
    bool update(float fDt);
    // Frame, image and time left stay.
    void stop() { m_bPlaying = false; }
    // Plays on when there is a rate; the current frame restarts at its full duration.
    void resume();
    // Goes to the frame (not compared with the frame count) and shows it; with fTimeLeft > 0
    // the frame has that much time left, else its own duration.
    void setFrame(int nFrame, float fTimeLeft);
    // Shows the current frame (a frame the sequence lacks changes nothing) and gives it its
    // full duration.
    void showFrame();
    // Hold of the current frame times seconds per frame.
    float getFrameDuration();

    ORV::SmartPtr<Animation> getAnimation() const { return m_pAnimation; }
    ORV::String getSequence() const { return m_sSequence; }
    int getFrame() const { return m_nFrame; }
    int getPreviousFrame() const { return m_nPreviousFrame; }
    float getTimeLeft() const { return m_fTimeLeft; }
    float getSecondsPerFrame() const { return m_fSecondsPerFrame; }
    bool isLooping() const { return m_bLoop; }
    bool isPlaying() const { return m_bPlaying; }
    bool isFinished() const { return m_bFinished; }
    bool hasFrameChanged() const { return m_bFrameChanged; }
    bool hasSkippedFrames() const { return m_bSkippedFrames; }

    // The current frame's image; fails as the animation's lookups do.
    ORV::SmartPtr<Image> getFrameImage();
    // Frames of the named sequence (null: the one playing); 0 when it is not registered.
    int getFrameCount(const char* pSequence = nullptr);
    // The current frame's property, inherited included; fails as the animation's lookups do.
    ORV::String getFrameProp(const char* pName);
    // The current frame has the property (inherited included); false when it does not exist.
    bool hasFrameProp(const char* pName);
    // The property of the nearest frame at or before the current one that has it; "".
    ORV::String findFrameProp(const char* pName);

private:
    // Sum of the durations of the sequence's frames.
    float getCycleDuration();

    ORV::SmartPtr<Animation> m_pAnimation; // the animation played; may be null
    float m_fSecondsPerFrame;              // length of one frame period; 0 cannot play
    float m_fTimeLeft;                     // seconds before the current frame ends
    int m_nFrame;                          // current frame of the sequence
    ORV::String m_sSequence;               // name of the sequence played
    bool m_bPlaying;                       // update advances
    bool m_bLoop;                          // after the last frame, frame 0 again
    bool m_bSkippedFrames;                 // the last update stepped over a frame
    int m_nPreviousFrame;                  // frame at the start of the last advancing update
    bool m_bFrameChanged;                  // the last update moved to another frame
    bool m_bFinished;                      // the last update ended a non-looping sequence
    float m_fShownDuration;                // full duration the last showFrame gave the frame
};
