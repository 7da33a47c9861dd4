/*
 * Plays one sequence of an animation on a sprite. Both constructors end in init, which clears the
 * fields and, given an animation, starts a sequence through play; play derives the length of a
 * frame period, shows frame 0 and hands over to resume. From then on update takes the elapsed time
 * off the current frame and steps on when it is used up. Sequence name, frame index and frame
 * period are the shared state: showFrame turns them into an image and a time left, and the
 * property lookups read the same name and index.
 */
#include "fenlow/animation/animsprite.h"

#include "orv2/error.h"

#include <cmath>

using ORV::SmartPtr;
using ORV::String;

AnimSprite::AnimSprite(SmartPtr<Animation> pAnimation, int nX, int nY, int nZ) : Sprite(nX, nY, nZ) {
    ORV_TRACE("AnimSprite::AnimSprite");
    init(pAnimation);
}

AnimSprite::AnimSprite(SmartPtr<Animation> pAnimation, const Point& pos, int nZ) : Sprite(pos, nZ) {
    ORV_TRACE("AnimSprite::AnimSprite");
    init(pAnimation);
}

AnimSprite::~AnimSprite() {}

void AnimSprite::init(SmartPtr<Animation> pAnimation) {
    ORV_TRACE("AnimSprite::init");
    m_pAnimation = nullptr;
    m_fSecondsPerFrame = 0.0f;
    m_fTimeLeft = 0.0f;
    m_nFrame = 0;
    m_sSequence = "";
    m_bPlaying = false;
    m_bLoop = false;
    m_bSkippedFrames = false;
    m_nPreviousFrame = 0;
    m_bFrameChanged = false;
    m_bFinished = false;
    m_fShownDuration = 0.0f;
    if (ORV::notNULL(pAnimation)) {
        // setAnimation already tries a sequence literally named "default"; the play call below
        // then asks for the animation's declared default sequence instead.
        setAnimation(pAnimation);
        String sDefault = pAnimation->getDefaultSequence();
        play(sDefault.c_str(), pAnimation->getSequenceFps(sDefault.c_str()),
             pAnimation->getSequenceLoop(sDefault.c_str()) ? 1 : 0);
    }
}

void AnimSprite::setAnimation(SmartPtr<Animation> pAnimation) {
    ORV_TRACE("AnimSprite::setAnimation");
    m_pAnimation = pAnimation;
    if (ORV::notNULL(m_pAnimation)) {
        play("default", 0.0f, -1);
    }
}

void AnimSprite::play(const char* pSequence, float fFps, int nLoop) {
    ORV_TRACE("AnimSprite::play");
    int nCount = ORV::isNULL(m_pAnimation) ? 0 : m_pAnimation->getFrameCount(pSequence);
    if (nCount == 0) {
        m_bPlaying = false;
        setImage(SmartPtr<Image>());
        return;
    }
    m_sSequence = pSequence;
    m_nFrame = 0;
    if (fFps == 0.0f) {
        fFps = m_pAnimation->getSequenceFps(pSequence);
    }
    // Both signs end as seconds per hold unit: 20 gives 0.05, while -2 over 4 frames gives 2 / 4 =
    // 0.5. The division counts frames, not holds, so a hold above 1 makes the pass longer.
    if (fFps > 0.0f) {
        m_fSecondsPerFrame = 1.0f / fFps;
    } else {
        m_fSecondsPerFrame = -fFps / static_cast<float>(nCount);
    }
    m_bLoop = nLoop == -1 ? m_pAnimation->getSequenceLoop(pSequence) : nLoop != 0;
    // Shown before resume, because a rate of 0 leaves the sprite stopped and resume then shows
    // nothing.
    showFrame();
    resume();
}

bool AnimSprite::update(float fDt) {
    ORV_TRACE("AnimSprite::update");
    // Cleared ahead of the early return, so a stopped or hidden sprite reports no change and no
    // ending; the skipped flag and the previous frame keep the values of the last update that
    // advanced.
    m_bFrameChanged = false;
    m_bFinished = false;
    if (!m_bPlaying || !isVisible()) {
        return false;
    }
    m_bSkippedFrames = false;
    m_nPreviousFrame = m_nFrame;
    // Frame 0 shown in full: the duration showFrame gave it is at hand, so a frame that goes on
    // costs no lookup in the animation.
    bool bAtStart = m_nFrame == 0 && m_fTimeLeft == m_fShownDuration;
    m_fTimeLeft -= fDt;
    if (m_fTimeLeft > 0.0f) {
        return bAtStart;
    }
    int nCount = m_pAnimation->getFrameCount(m_sSequence.c_str());
    int nSteps = 0;
    // A time left of exactly 0 ends the frame. With 0.1 s per frame in a long sequence,
    // update(0.25) from frame 0 passes frame 1 and stops at frame 2, and the second step sets the
    // skipped flag.
    while (m_fTimeLeft <= 0.0f) {
        ++m_nFrame;
        if (++nSteps > 1) {
            m_bSkippedFrames = true;
        }
        if (m_nFrame >= nCount) {
            if (m_bLoop) {
                m_nFrame = 0;
            } else {
                // Back on the last valid index, so the lookups still find a frame after the
                // sequence has ended.
                m_nFrame = nCount - 1;
                showFrame();
                m_bFinished = true;
                stop();
                return true;
            }
        }
        m_fTimeLeft += getFrameDuration();
        if (nSteps == nCount && m_fTimeLeft <= 0.0f) {
            // A whole pass did not use up the time: drop the remaining whole passes at once, so
            // that tiny frame durations (huge rates) cannot make this loop spin.
            float fCycle = getCycleDuration();
            // fmod by 0 or of an infinite time gives NaN, so such cases leave the loop. Otherwise
            // fmod keeps the sign: -1.05 with a cycle of 0.4 becomes -0.25, less than one pass to
            // walk.
            if (fCycle > 0.0f && std::isfinite(fCycle) && std::isfinite(m_fTimeLeft)) {
                m_fTimeLeft = std::fmod(m_fTimeLeft, fCycle);
            } else {
                break;
            }
        } else if (nSteps >= 3 * nCount) {
            // Durations too small for float arithmetic to make progress.
            break;
        }
    }
    m_bFrameChanged = true;
    showFrame();
    return true;
}

void AnimSprite::resume() {
    ORV_TRACE("AnimSprite::resume");
    m_bPlaying = m_fSecondsPerFrame != 0.0f;
    if (m_bPlaying) {
        showFrame();
    }
}

void AnimSprite::setFrame(int nFrame, float fTimeLeft) {
    ORV_TRACE("AnimSprite::setFrame");
    m_nFrame = nFrame;
    showFrame();
    // Applied after showFrame, which would otherwise overwrite it with the full duration.
    if (fTimeLeft > 0.0f) {
        m_fTimeLeft = fTimeLeft;
    }
}

void AnimSprite::showFrame() {
    ORV_TRACE("AnimSprite::showFrame");
    if (ORV::isNULL(m_pAnimation) || !m_pAnimation->hasFrame(m_sSequence.c_str(), m_nFrame)) {
        return;
    }
    SmartPtr<FrameData> pFrame = m_pAnimation->getFrame(m_sSequence.c_str(), m_nFrame);
    if (pFrame->getImage().get() != getImage().get()) {
        setImage(pFrame->getImage());
    }
    m_fTimeLeft = static_cast<float>(pFrame->getHold()) * m_fSecondsPerFrame;
    m_fShownDuration = m_fTimeLeft;
}

float AnimSprite::getFrameDuration() {
    ORV_TRACE("AnimSprite::getFrameDuration");
    if (ORV::isNULL(m_pAnimation)) {
        return 0.0f;
    }
    return static_cast<float>(m_pAnimation->getFrameHold(m_sSequence.c_str(), m_nFrame)) * m_fSecondsPerFrame;
}

float AnimSprite::getCycleDuration() {
    ORV_TRACE("AnimSprite::getCycleDuration");
    SmartPtr<Sequence> pSequence = m_pAnimation->getSequence(m_sSequence.c_str());
    float fSum = 0.0f;
    for (int i = 0; i < pSequence->getFrameCount(); ++i) {
        fSum += static_cast<float>(pSequence->getFrame(i)->getHold()) * m_fSecondsPerFrame;
    }
    return fSum;
}

SmartPtr<Image> AnimSprite::getFrameImage() {
    ORV_TRACE("AnimSprite::getFrameImage");
    return m_pAnimation->getFrameImage(m_sSequence.c_str(), m_nFrame);
}

int AnimSprite::getFrameCount(const char* pSequence) {
    ORV_TRACE("AnimSprite::getFrameCount");
    if (ORV::isNULL(m_pAnimation)) {
        return 0;
    }
    return m_pAnimation->getFrameCount(pSequence != nullptr ? pSequence : m_sSequence.c_str());
}

String AnimSprite::getFrameProp(const char* pName) {
    ORV_TRACE("AnimSprite::getFrameProp");
    return m_pAnimation->getFrameProp(m_sSequence.c_str(), m_nFrame, pName);
}

bool AnimSprite::hasFrameProp(const char* pName) {
    ORV_TRACE("AnimSprite::hasFrameProp");
    if (ORV::isNULL(m_pAnimation) || !m_pAnimation->hasFrame(m_sSequence.c_str(), m_nFrame)) {
        return false;
    }
    return m_pAnimation->hasFrameProp(m_sSequence.c_str(), m_nFrame, pName);
}

String AnimSprite::findFrameProp(const char* pName) {
    ORV_TRACE("AnimSprite::findFrameProp");
    if (ORV::isNULL(m_pAnimation) || !m_pAnimation->hasSequence(m_sSequence.c_str())) {
        return String();
    }
    int nCount = m_pAnimation->getFrameCount(m_sSequence.c_str());
    // setFrame does not check its index, so a start beyond the end is moved to the last frame;
    // with no frames the start is -1 and the loop is not entered. Inherited properties count as
    // the frame's own, so one set on the sequence matches at the start frame.
    for (int i = m_nFrame < nCount ? m_nFrame : nCount - 1; i >= 0; --i) {
        if (m_pAnimation->hasFrameProp(m_sSequence.c_str(), i, pName)) {
            return m_pAnimation->getFrameProp(m_sSequence.c_str(), i, pName);
        }
    }
    return String();
}
