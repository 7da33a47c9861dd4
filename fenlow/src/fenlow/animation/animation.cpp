/*
 * Stores an animation as named sequences of frames and resolves text properties along parent
 * pointers, from frame to sequence to animation. Adding a frame makes its sequence if needed,
 * wraps the image in a frame object and hands it to the sequence, which becomes the frame's
 * parent. Queries by sequence name and index go the same way down: table, sequence, frame. Parent
 * pointers hold no reference, so a dying sequence or animation clears those that still point at
 * it.
 */
#include "fenlow/animation/animation.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"

using ORV::List;
using ORV::SmartPtr;
using ORV::String;

// ---- PropHolder ----

PropHolder::PropHolder() : m_pParent(nullptr) {}

PropHolder::~PropHolder() {}

// Climbs from this holder through the parents and stops at the first table with the name. Without
// bInherited the loop ends after one pass, so a "sound" set on the sequence is not seen from its
// frame.
bool PropHolder::hasProp(const char* pName, bool bInherited) {
    ORV_TRACE("PropHolder::hasProp");
    for (PropHolder* pHolder = this; pHolder != nullptr; pHolder = pHolder->m_pParent) {
        // The table pointer stays null until the first setProp, so it is tested before the lookup.
        if (pHolder->m_pProps && pHolder->m_pProps->hasKey(pName)) {
            return true;
        }
        if (!bInherited) {
            break;
        }
    }
    return false;
}

// The nearest holder wins, even when its value is "": an empty value on a frame hides its
// sequence's value. The result alone does not tell an empty value from a missing one; hasProp
// does.
String PropHolder::getProp(const char* pName) {
    ORV_TRACE("PropHolder::getProp");
    for (PropHolder* pHolder = this; pHolder != nullptr; pHolder = pHolder->m_pParent) {
        if (pHolder->m_pProps && pHolder->m_pProps->hasKey(pName)) {
            return pHolder->m_pProps->get(pName);
        }
    }
    return String();
}

void PropHolder::setProp(const char* pName, const char* pValue) {
    ORV_TRACE("PropHolder::setProp");
    if (!m_pProps) {
        m_pProps.reset(new ORV::Hash<String, String>(97));
    }
    m_pProps->set(pName, pValue);
}

// Inherited names are left out, so code that copies a frame by these names copies the frame's own
// properties and nothing from its sequence.
List<String> PropHolder::getPropNames() {
    ORV_TRACE("PropHolder::getPropNames");
    if (!m_pProps) {
        return List<String>();
    }
    return m_pProps->getKeys();
}

// ---- FrameData, Sequence ----

FrameData::FrameData(SmartPtr<Image> pImage) : m_pImage(pImage), m_nHold(1) {}

Sequence::Sequence(float fFps, bool bLoop) : m_fFps(fFps), m_bLoop(bLoop) {}

Sequence::~Sequence() {
    for (ORV::ListNode<SmartPtr<FrameData>>* pNode = m_lFrames.getHeadNode(); pNode != nullptr;
         pNode = pNode->next) {
        // A frame appended to another sequence afterwards has that one as its parent, and its
        // pointer must stay.
        if (pNode->value->getParent() == this) {
            pNode->value->setParent(nullptr);
        }
    }
}

int Sequence::appendFrame(SmartPtr<FrameData> pFrame) {
    ORV_TRACE("Sequence::appendFrame");
    // Overwrites an earlier parent: a frame object put into two sequences inherits from the one it
    // was appended to last.
    pFrame->setParent(this);
    m_lFrames.append(pFrame);
    return m_lFrames.getLength() - 1;
}

// ---- Animation ----

Animation::Animation(float fFps) : m_fFps(fFps), m_hSequences(97) {
    ORV_TRACE("Animation::Animation");
    if (fFps == 0.0f && GameApp::get() != nullptr) {
        m_fFps = static_cast<float>(GameApp::get()->getFrameRate());
    }
}

Animation::~Animation() {
    // Sequences may outlive the animation in a caller's hands: their property lookups must not
    // climb into it then.
    List<SmartPtr<Sequence>> lSequences = m_hSequences.getValues();
    for (int i = 0; i < lSequences.getLength(); ++i) {
        // A sequence registered under several names comes up once per name; the first visit clears
        // its parent and the later ones skip it. A sequence whose parent is another holder is left
        // alone.
        if (lSequences[i]->getParent() == this) {
            lSequences[i]->setParent(nullptr);
        }
    }
}

bool Animation::hasSequence(const char* pSeq) {
    ORV_TRACE("Animation::hasSequence");
    return m_hSequences.hasKey(pSeq);
}

SmartPtr<Sequence> Animation::getSequence(const char* pSeq) {
    ORV_TRACE("Animation::getSequence");
    return m_hSequences.get(pSeq);
}

void Animation::addSequence(const char* pSeq, bool bLoop, float fFps) {
    ORV_TRACE("Animation::addSequence");
    SmartPtr<Sequence> pSequence(new Sequence(fFps == 0.0f ? m_fFps : fFps, bLoop));
    pSequence->setParent(this);
    m_hSequences.set(pSeq, pSequence);
}

void Animation::insertSequence(const char* pSeq, SmartPtr<Sequence> pSequence) {
    ORV_TRACE("Animation::insertSequence");
    // Tested before the set, which would replace the sequence already stored under that name.
    if (m_hSequences.hasKey(pSeq)) {
        ORV_THROW(ORV::FatalErrorException,
                  String::format("%s already has seq %s", m_sName.c_str(), pSeq ? pSeq : "").c_str());
    }
    m_hSequences.set(pSeq, pSequence);
}

List<String> Animation::getSequenceNames() {
    ORV_TRACE("Animation::getSequenceNames");
    return m_hSequences.getKeys();
}

bool Animation::isEmpty() {
    return m_hSequences.isEmpty();
}

// A query that can write: the first call without a stored default fixes the choice, and sequences
// added later do not change it.
String Animation::getDefaultSequence() {
    ORV_TRACE("Animation::getDefaultSequence");
    if (m_sDefaultSequence == "") {
        m_sDefaultSequence = getSequenceNames().get(0);
    }
    return m_sDefaultSequence;
}

float Animation::getSequenceFps(const char* pSeq) {
    ORV_TRACE("Animation::getSequenceFps");
    return getSequence(pSeq)->getFps();
}

bool Animation::getSequenceLoop(const char* pSeq) {
    ORV_TRACE("Animation::getSequenceLoop");
    return getSequence(pSeq)->getLoop();
}

void Animation::setSequenceFps(const char* pSeq, float fFps) {
    ORV_TRACE("Animation::setSequenceFps");
    // A sequence registered under several names is one object, so the new rate shows under each of
    // them.
    getSequence(pSeq)->setFps(fFps);
}

void Animation::setSequenceLoop(const char* pSeq, bool bLoop) {
    ORV_TRACE("Animation::setSequenceLoop");
    getSequence(pSeq)->setLoop(bLoop);
}

int Animation::getFrameCount(const char* pSeq) {
    ORV_TRACE("Animation::getFrameCount");
    if (!m_hSequences.hasKey(pSeq)) {
        return 0;
    }
    return m_hSequences.get(pSeq)->getFrameCount();
}

// Relies on getFrameCount giving 0 for an unknown name, so that every index is refused there. With
// 3 frames, 2 is accepted while 3 and -1 are not.
bool Animation::hasFrame(const char* pSeq, int i) {
    ORV_TRACE("Animation::hasFrame");
    return i >= 0 && i < getFrameCount(pSeq);
}

SmartPtr<FrameData> Animation::getFrame(const char* pSeq, int i) {
    ORV_TRACE("Animation::getFrame");
    return getSequence(pSeq)->getFrame(i);
}

SmartPtr<Image> Animation::getFrameImage(const char* pSeq, int i) {
    ORV_TRACE("Animation::getFrameImage");
    return getFrame(pSeq, i)->getImage();
}

int Animation::getFrameHold(const char* pSeq, int i) {
    ORV_TRACE("Animation::getFrameHold");
    return getFrame(pSeq, i)->getHold();
}

String Animation::getFrameProp(const char* pSeq, int i, const char* pName) {
    ORV_TRACE("Animation::getFrameProp");
    return getFrame(pSeq, i)->getProp(pName);
}

bool Animation::hasFrameProp(const char* pSeq, int i, const char* pName) {
    ORV_TRACE("Animation::hasFrameProp");
    return getFrame(pSeq, i)->hasProp(pName, true);
}

void Animation::setFrameProp(const char* pSeq, int i, const char* pName, const char* pValue) {
    ORV_TRACE("Animation::setFrameProp");
    // The script loader passes -1 while its sequence has no frames yet, which puts the property on
    // the sequence for all its frames to inherit.
    if (i < 0) {
        getSequence(pSeq)->setProp(pName, pValue);
    } else {
        getFrame(pSeq, i)->setProp(pName, pValue);
    }
}

int Animation::addFrame(const char* pSeq, SmartPtr<Image> pImage, int nHold) {
    ORV_TRACE("Animation::addFrame");
    if (!m_hSequences.hasKey(pSeq)) {
        addSequence(pSeq, false, m_fFps);
    }
    SmartPtr<FrameData> pFrame(new FrameData(pImage));
    pFrame->setHold(nHold);
    return m_hSequences.get(pSeq)->appendFrame(pFrame);
}

List<SmartPtr<Image>> Animation::getAllImages() {
    ORV_TRACE("Animation::getAllImages");
    List<SmartPtr<Image>> lImages;
    // Keyed by the image's address: two frames sharing one image object give one entry, while two
    // equal pictures in separate objects give two. Sequences reached again under another name
    // therefore add nothing.
    ORV::Hash<Image*, bool> hTaken(97);
    List<String> lNames = getSequenceNames();
    for (int i = 0; i < lNames.getLength(); ++i) {
        SmartPtr<Sequence> pSequence = m_hSequences.get(lNames[i]);
        for (int j = 0; j < pSequence->getFrameCount(); ++j) {
            SmartPtr<Image> pImage = pSequence->getFrame(j)->getImage();
            if (!hTaken.hasKey(pImage.get())) {
                hTaken.set(pImage.get(), true);
                lImages.append(pImage);
            }
        }
    }
    return lImages;
}
