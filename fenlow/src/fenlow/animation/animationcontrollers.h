// SCPlayAnimation: the controller that plays an animated sprite's frames and the sounds they
// name. Each update advances the sprite's animation by the step times the controller's speed and
// plays, for every frame reached in that step, the sample named by the frame's "sound" property
// (inherited from its sequence or animation too) once, on any free channel. Frames passed over
// while a looping sequence wrapped round play nothing. A looping sequence never ends, so its
// controller runs until removed; a non-looping one ends the controller (and, when asked, takes
// the sprite off its mode) when the last frame is done.
//
// The user-interface toolkit gives every animated sprite it shows an SCPlayAnimation(false).
// Main thread only.
#pragma once

#include "fenlow/graphics/spritecontroller.h"
#include "orv2/refcount.h"

class SCPlayAnimation : public SpriteController {
public:
    // Speed 1.
    explicit SCPlayAnimation(bool bRemoveWhenDone);

    // A sprite that is no AnimSprite fails the assertion "pAS". A sound naming no sample fails as
    // GameApp::getSample does. True once the animation has stopped.
    bool update(float fDt, ORV::SmartPtr<Sprite> pSprite) override;
    // Playing-time factor: 2 plays twice as fast.
    virtual void setSpeed(float fSpeed) { m_fSpeed = fSpeed; }
    virtual float getSpeed() { return m_fSpeed; }

private:
    bool m_bRemoveWhenDone; // take the sprite off its mode when the animation stops
    float m_fSpeed;         // playing-time factor
};
