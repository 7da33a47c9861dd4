/*
 * Moves a sprite's animation on by a scaled time step, plays the sounds of the frames it advanced
 * to, and returns true once the sprite has stopped playing.
 */
#include "fenlow/animation/animationcontrollers.h"

#include "fenlow/animation/animation.h"
#include "fenlow/animation/animsprite.h"
#include "fenlow/app/gameapp.h"
#include "fenlow/effects/sequencecontrollers.h"
#include "orv2/error.h"
#include "orv2/str.h"

using ORV::SmartPtr;

namespace {

// The frame property that names a sample to play when the frame is reached.
const char* const kSoundProp = "sound";

} // namespace

SCPlayAnimation::SCPlayAnimation(bool bRemoveWhenDone) : m_bRemoveWhenDone(bRemoveWhenDone), m_fSpeed(1.0f) {}

bool SCPlayAnimation::update(float fDt, SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCPlayAnimation::update");
    AnimSprite* pAS = dynamic_cast<AnimSprite*>(pSprite.get());
    ORV_ASSERT(pAS);
    int nBefore = pAS->getFrame();
    pAS->update(m_fSpeed * fDt);
    int nAfter = pAS->getFrame();
    // Going from frame 2 to frame 5 plays the sounds of 3, 4 and 5. A wrap from 5 to 1 lowers the
    // index and plays none.
    if (nAfter > nBefore) {
        SmartPtr<Animation> pAnimation = pAS->getAnimation();
        ORV::String sSequence = pAS->getSequence();
        for (int nFrame = nBefore + 1; nFrame <= nAfter; ++nFrame) {
            if (pAnimation->hasFrameProp(sSequence.c_str(), nFrame, kSoundProp)) {
                ORV::String sSample = pAnimation->getFrameProp(sSequence.c_str(), nFrame, kSoundProp);
                GameApp* pApp = GameApp::get();
                ORV_ASSERT(pApp != nullptr);
                pApp->playSample(pApp->getSample(sSample.c_str()), false, -1);
            }
        }
    }
    if (pAS->isPlaying()) {
        return false;
    }
    if (m_bRemoveWhenDone) {
        // The by-value smart pointer keeps the sprite alive through its own removal.
        removeSpriteFromMode(pSprite);
    }
    return true;
}
