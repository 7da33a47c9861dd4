// IVideoSpriteImpl: a video source for a sprite. The platform makes one
// (IPlatform::createVideoPlayer, owned by the caller); the owner opens a file, calls update once
// per frame with the elapsed time and shows each image it returns. Main thread only; a player
// may mix its soundtrack on the audio thread (see the implementation).
#pragma once

#include "orv2/refcount.h"

class Image;

class IVideoSpriteImpl {
public:
    virtual ~IVideoSpriteImpl() {}
    // Opens the file and reads its stream headers; false when it cannot be played.
    virtual bool open(const char* pPath) = 0;
    // Advances playback by fSeconds; the image of a frame that became due, null when none did.
    // At most one image per call.
    virtual ORV::SmartPtr<Image> update(float fSeconds) = 0;
    // The last update reached the end of the stream.
    virtual bool isFinished() = 0;
    // The displayed frame size; 0 x 0 for a file without video.
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    // Soundtrack volume 0..1.
    virtual void setVolume(float fVolume) = 0;
    // When set, the soundtrack replaces the mixer's output instead of being mixed into it.
    virtual void setExclusiveAudio(bool bExclusive) = 0;
    virtual bool isExclusiveAudio() = 0;
};
