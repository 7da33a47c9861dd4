// Animation: the engine's in-memory model of an animated picture, as ".anim" scripts build it
// (AnimationLoader, animationrw.h) and AnimSprite plays it (animsprite.h).
//
// An animation is a set of named sequences; a sequence is an ordered list of frames; a frame
// is an image shown for a whole number of frame periods (its hold). Animations, sequences and
// frames carry named text properties (PropHolder); a property asked of a frame falls back to
// its sequence and then to its animation. The game marks moments of an animation this way
// ("doaction", "mugx", "mugy", "sound").
//
// Ownership: the animation owns its sequences, a sequence its frames; frames share their
// images. One sequence object may be registered under several names of one animation (the
// script command "alias"): every name plays the same frames. Parents are plain back-pointers.
//
// Orders callers see: sequence names, getAllImages and a default taken from the first sequence
// follow the key order of the sequence table (Hash::getKeys), not the order of adding; frames
// keep the order of adding. Lookups of unregistered sequence names fail as the hash table's
// missing key ("Hash key not found : "), frame indexes out of range as the list's index error.
//
// Built and read on the main thread; once loaded an animation is shared and only read.
#pragma once

#include "fenlow/graphics/image.h"
#include "orv2/hash_impl.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

#include <memory>

// The base of animations, sequences and frames: own properties and a fallback holder.
class PropHolder : public ORV::RefCountedObject {
public:
    // No parent, no properties.
    PropHolder();
    ~PropHolder() override;

    // Where property lookups continue; not owned.
    void setParent(PropHolder* pParent) { m_pParent = pParent; }
    PropHolder* getParent() const { return m_pParent; }
    // The own table holds the name; else, when bInherited, the parent chain's answer.
    bool hasProp(const char* pName, bool bInherited);
    // The own value, else the parent chain's, else "". Names are case-sensitive.
    ORV::String getProp(const char* pName);
    // Sets or replaces the own value.
    void setProp(const char* pName, const char* pValue);
    // The own property names (inherited ones not included), in key order.
    ORV::List<ORV::String> getPropNames();

private:
    PropHolder* m_pParent;                                         // fallback; null for an animation
    std::unique_ptr<ORV::Hash<ORV::String, ORV::String>> m_pProps; // own properties; made at the first set
};

// One frame: an image and the number of frame periods it stays on screen.
class FrameData : public PropHolder {
public:
    // Hold 1; the parent is set by Animation::addFrame.
    explicit FrameData(ORV::SmartPtr<Image> pImage);

    ORV::SmartPtr<Image> getImage() const { return m_pImage; }
    int getHold() const { return m_nHold; }
    void setHold(int nHold) { m_nHold = nHold; }

private:
    ORV::SmartPtr<Image> m_pImage; // the picture; shared with other frames
    int m_nHold;                   // frame periods on screen
};

// An ordered list of frames with a rate and a loop flag.
class Sequence : public PropHolder {
public:
    // No frames; the parent is set by Animation::addSequence.
    Sequence(float fFps, bool bLoop);
    // Frames that a caller still holds stop climbing into the dead sequence.
    ~Sequence() override;

    float getFps() const { return m_fFps; }
    void setFps(float fFps) { m_fFps = fFps; }
    bool getLoop() const { return m_bLoop; }
    void setLoop(bool bLoop) { m_bLoop = bLoop; }
    int getFrameCount() const { return m_lFrames.getLength(); }
    // An index outside the frames throws the list's index error.
    ORV::SmartPtr<FrameData> getFrame(int i) const { return m_lFrames.get(i); }
    // Appends the frame (its parent becomes this sequence); returns its index.
    int appendFrame(ORV::SmartPtr<FrameData> pFrame);

private:
    float m_fFps;                                  // frames per second
    bool m_bLoop;                                  // restart at frame 0 after the last frame
    ORV::List<ORV::SmartPtr<FrameData>> m_lFrames; // in playing order
};

class Animation : public PropHolder {
public:
    // Empty; fps 0 means the application's frame rate now (0 without an application).
    explicit Animation(float fFps);
    ~Animation() override;

    // The resource name it was loaded from (used in messages).
    void setName(const char* pName) { m_sName = pName; }
    const ORV::String& getName() const { return m_sName; }
    // The rate given to sequences made without their own; changing it leaves existing ones.
    void setFps(float fFps) { m_fFps = fFps; }
    float getFps() const { return m_fFps; }

    // ---- Sequences ----

    bool hasSequence(const char* pSeq);
    ORV::SmartPtr<Sequence> getSequence(const char* pSeq);
    // A new empty sequence (fps 0: the animation's rate now) registered under the name; an
    // existing sequence of that name is replaced.
    void addSequence(const char* pSeq, bool bLoop, float fFps);
    // Registers an existing sequence under another name (its parent stays). A name in use
    // throws FatalErrorException "<animation> already has seq <name>".
    void insertSequence(const char* pSeq, ORV::SmartPtr<Sequence> pSequence);
    // Every registered name, in key order.
    ORV::List<ORV::String> getSequenceNames();
    bool isEmpty();
    // Stored without looking it up.
    void setDefaultSequence(const char* pSeq) { m_sDefaultSequence = pSeq; }
    // The stored default; when empty, the first name of getSequenceNames is stored and returned
    // (the list's index error when there is no sequence).
    ORV::String getDefaultSequence();
    // The stored default as it is, without choosing one.
    ORV::String getStoredDefaultSequence() const { return m_sDefaultSequence; }
    float getSequenceFps(const char* pSeq);
    bool getSequenceLoop(const char* pSeq);
    // The sequence must exist (missing-key error otherwise).
    void setSequenceFps(const char* pSeq, float fFps);
    void setSequenceLoop(const char* pSeq, bool bLoop);

    // ---- Frames ----

    // 0 for a name that is not registered.
    int getFrameCount(const char* pSeq);
    // The sequence exists and 0 <= i < its frame count.
    bool hasFrame(const char* pSeq, int i);
    ORV::SmartPtr<FrameData> getFrame(const char* pSeq, int i);
    ORV::SmartPtr<Image> getFrameImage(const char* pSeq, int i);
    int getFrameHold(const char* pSeq, int i);
    // The frame's property, else its sequence's, else the animation's, else "".
    ORV::String getFrameProp(const char* pSeq, int i, const char* pName);
    // Inherited properties count.
    bool hasFrameProp(const char* pSeq, int i, const char* pName);
    // i >= 0: on frame i; i < 0: on the sequence itself.
    void setFrameProp(const char* pSeq, int i, const char* pName, const char* pValue);
    // Appends a frame with that image and hold; a missing sequence is made first (loop off, the
    // animation's rate). Returns the new frame's index.
    int addFrame(const char* pSeq, ORV::SmartPtr<Image> pImage, int nHold);
    // Every distinct frame image once, at its first use (sequences in key order, frames in
    // order).
    ORV::List<ORV::SmartPtr<Image>> getAllImages();

private:
    ORV::String m_sDefaultSequence; // default sequence; "" until set or asked for
    ORV::String m_sName;            // loaded from; used in messages
    float m_fFps;                   // rate of sequences made without one
    ORV::Hash<ORV::String, ORV::SmartPtr<Sequence>> m_hSequences; // name -> sequence (case-sensitive)
};
