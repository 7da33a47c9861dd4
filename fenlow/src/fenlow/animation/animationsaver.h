// AnimationSaver: writes an Animation as an animation script (the language AnimationLoader
// reads, see animationrw.h) into a resource archive being compiled, with its frame images as
// PNG resources. Holds the animation, the archive and the script text while it works. Main
// thread only.
#pragma once

#include "fenlow/animation/animation.h"
#include "fenlow/graphics/image.h"
#include "orv2/hash_impl.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

namespace ORV {
class MemStream;
class ResourceFileCompiler;
class Stream;
} // namespace ORV

// Writes an Animation as a script that AnimationLoader reads back to an equal animation, and
// stores it, with its frame images, in a resource archive being compiled. Works in steps: one
// sequence header, one frame image or one frame per step.
//
// Script: "fps" with the animation's rate, "default" with its default sequence, its
// properties ("prop NAME VALUE"), then per sequence (key order) "seq NAME [loop] [fps RATE]",
// its properties, and per frame "add IMAGE [repeat HOLD]" and the frame's properties. A
// sequence registered under a further name is written as "seq FIRST" and "alias NAME". Each
// frame image is stored once, at its first frame, as a PNG resource named
// "<script>_<sequence ordinal>_<frame index in upper-case hex>.qox" (with "<image>.spec" for a
// canvas larger than its pixels and "<image>.colorkey" for a colour key), and the script loads
// it with "load IMAGE" (and "inspos X Y IMAGE" for an insertion point other than (0, 0)).
//
// A value the script cannot carry exactly is refused with FatalErrorException: a name or
// property value that is empty where a token is needed or holds a blank, tab, line break or
// "#", a rate that no number text reads back to, a hold below 1, an image without pixels, with
// an image-wide alpha or scale, or with a colour key that is not its bottom-left pixel.
class AnimationSaver : public ORV::RefCountedObject {
public:
    // No animation, archive or text.
    AnimationSaver();
    ~AnimationSaver() override;
    AnimationSaver(const AnimationSaver&) = delete;
    AnimationSaver& operator=(const AnimationSaver&) = delete;

    // begin, then step until done.
    void save(ORV::SmartPtr<Animation> pAnimation, ORV::SmartPtr<ORV::ResourceFileCompiler> pArchive,
              const char* pName);
    // Keeps the three; writes the rate, default and animation property lines. An animation
    // without sequences is done here and adds nothing to the archive.
    void begin(ORV::SmartPtr<Animation> pAnimation, ORV::SmartPtr<ORV::ResourceFileCompiler> pArchive,
               const char* pName);
    // Writes the next piece; returns the number of script lines written. After the last
    // sequence the script is added to the archive under its name.
    int step();
    bool isDone() const { return m_lPendingSequences.isEmpty(); }
    // "prop NAME VALUE" for each own property; returns how many.
    int writeProps(ORV::SmartPtr<PropHolder> pHolder, ORV::SmartPtr<ORV::Stream> pStream);
    // The script text written so far.
    ORV::String getText() const;

private:
    // Throws FatalErrorException "AnimationSaver : <script> : <what>".
    [[noreturn]] void refuse(const ORV::String& sWhat);
    // The text as one script token: not empty, without blank, tab, line break or "#".
    const char* checkToken(const ORV::String& sText, const char* pWhat);
    // The rate as a number text that reads back to it exactly ("%5.2lf" when that does).
    ORV::String formatRate(float fRate, const char* pWhat);
    // Stores the image (and its side resources) under the name; returns the script lines that
    // load it.
    ORV::String storeImage(Image* pImage, const ORV::String& sImageName);
    // Adds the bytes to the archive under the name.
    void addToArchive(const void* pData, int nSize, const ORV::String& sName);

    ORV::SmartPtr<Animation> m_pAnimation;                 // the animation written
    ORV::SmartPtr<ORV::ResourceFileCompiler> m_pArchive;   // where script and images go
    ORV::SmartPtr<ORV::MemStream> m_pText;                 // the script being written
    ORV::String m_sName;                                   // script name; stem of image names
    ORV::Hash<Image*, ORV::String> m_hImageNames;          // names given to frame images
    ORV::Hash<Sequence*, ORV::String> m_hWrittenSequences; // first name each sequence was written under
    ORV::List<ORV::String> m_lPendingSequences;            // not yet written, next first
    int m_nSequenceOrdinal;                                // sequences finished
    int m_nFrame;                                          // next frame; -1 before the header
};
