/*
 * Writes an Animation as an ".anim" script plus its pictures into a resource archive, in steps
 * that can be spread over time. The script text grows in memory: begin writes the animation's own
 * settings, then repeated calls of step handle the sequences one after another, and the step that
 * closes the last one adds the finished text to the archive. Pictures go into the archive as soon
 * as a frame first needs them. Images and sequences are remembered by identity, so shared ones are
 * stored once and referred to by name afterwards. Whatever the script language cannot express is
 * refused with an exception.
 */
#include "fenlow/animation/animationsaver.h"

#include "fenlow/graphics/pngwriter.h"
#include "orv2/error.h"
#include "orv2/memstream.h"
#include "orv2/resourcefile.h"
#include "orv2/stream.h"

using ORV::List;
using ORV::SmartPtr;
using ORV::String;

AnimationSaver::AnimationSaver()
    : m_hImageNames(97), m_hWrittenSequences(97), m_nSequenceOrdinal(0), m_nFrame(-1) {}

AnimationSaver::~AnimationSaver() {}

// Does not return: formatRate relies on this by ending in a call to it without a return value.
void AnimationSaver::refuse(const String& sWhat) {
    ORV_THROW(ORV::FatalErrorException,
              String::format("AnimationSaver : %s : %s", m_sName.c_str(), sWhat.c_str()).c_str());
}

const char* AnimationSaver::checkToken(const String& sText, const char* pWhat) {
    ORV_TRACE("AnimationSaver::checkToken");
    // The loader splits lines into tokens and cuts them at "#", so "big fire" would come back as
    // two tokens and "fire#2" as "fire".
    if (sText == "" || sText.findFirstOf(" \t\r\n#") >= 0) {
        refuse(String::format("%s '%s' cannot be written as one script token", pWhat, sText.c_str()));
    }
    return sText.c_str();
}

// Finds a text that toFloat reads back as exactly the same float. Two decimals are tried first, so
// 12.5 becomes "12.50". For 23.976 that gives "23.98", which differs, and the loop goes on through
// "2e+01", "24" and "23.98" until five digits give "23.976".
String AnimationSaver::formatRate(float fRate, const char* pWhat) {
    ORV_TRACE("AnimationSaver::formatRate");
    String sText = String::format("%5.2lf", static_cast<double>(fRate));
    if (ORV::toFloat(sText.c_str()) == fRate) {
        return sText;
    }
    // Nine significant digits tell any two finite floats apart. A NaN equals nothing, itself
    // included, and so ends in the refusal.
    for (int nDigits = 1; nDigits <= 9; ++nDigits) {
        sText = String::format("%.*g", nDigits, static_cast<double>(fRate));
        if (ORV::toFloat(sText.c_str()) == fRate) {
            return sText;
        }
    }
    refuse(String::format("%s %s cannot be written exactly", pWhat, sText.c_str()));
}

String AnimationSaver::getText() const {
    if (ORV::isNULL(m_pText)) {
        return String();
    }
    return String(m_pText->getData(), m_pText->size());
}

void AnimationSaver::save(SmartPtr<Animation> pAnimation, SmartPtr<ORV::ResourceFileCompiler> pArchive,
                          const char* pName) {
    ORV_TRACE("AnimationSaver::save");
    ORV::setTraceArg(pName);
    begin(pAnimation, pArchive, pName);
    while (!isDone()) {
        step();
    }
}

void AnimationSaver::begin(SmartPtr<Animation> pAnimation, SmartPtr<ORV::ResourceFileCompiler> pArchive,
                           const char* pName) {
    ORV_TRACE("AnimationSaver::begin");
    ORV::setTraceArg(pName);
    ORV_ASSERT(ORV::notNULL(pAnimation) && ORV::notNULL(pArchive));
    m_pAnimation = pAnimation;
    m_pArchive = pArchive;
    // Set before the first check, because refuse puts the name into its message.
    m_sName = pName;
    checkToken(m_sName, "script name");
    m_pText = new ORV::MemStream();
    m_pText->writeText(("fps " + formatRate(pAnimation->getFps(), "animation rate") + "\n").c_str());
    // An animation without sequence has no default to choose; an empty default stays empty.
    if (!pAnimation->isEmpty() || pAnimation->getStoredDefaultSequence() != "") {
        String sDefault = pAnimation->getDefaultSequence();
        m_pText->writeText(String::format("default %s\n", checkToken(sDefault, "default sequence")).c_str());
    }
    writeProps(pAnimation.get(), m_pText.get());
    // Both tables are keyed by object identity, so entries from an earlier run must not survive
    // into this one.
    m_hImageNames.clear();
    m_hWrittenSequences.clear();
    m_lPendingSequences = pAnimation->getSequenceNames();
    m_nSequenceOrdinal = 0;
    m_nFrame = -1;
}

// The same "prop" line serves animation, sequence and frame; its place in the script decides which
// one it addresses. Calls therefore come directly after the lines of their holder: before any
// "seq", after the "seq" header, or after an "add".
int AnimationSaver::writeProps(SmartPtr<PropHolder> pHolder, SmartPtr<ORV::Stream> pStream) {
    ORV_TRACE("AnimationSaver::writeProps");
    List<String> lNames = pHolder->getPropNames();
    for (int i = 0; i < lNames.getLength(); ++i) {
        String sValue = pHolder->getProp(lNames[i].c_str());
        // Unlike a name, a value may be empty; the line then ends after the property name.
        if (sValue.findFirstOf(" \t\r\n#") >= 0) {
            refuse(String::format("the value of property %s cannot be written as one script token",
                                  lNames[i].c_str()));
        }
        pStream->writeText(
            String::format("prop %s %s\n", checkToken(lNames[i], "property name"), sValue.c_str()).c_str());
    }
    return lNames.getLength();
}

// Does one piece of work and returns the number of script lines it wrote. A new image takes one
// step to store and load, and the next to add its frame. A sequence of two frames sharing one new
// image thus takes four steps: header with load, add, add, close.
int AnimationSaver::step() {
    ORV_TRACE("AnimationSaver::step");
    if (isDone()) {
        return 0;
    }
    String sSeq = m_lPendingSequences.get(0);
    SmartPtr<Sequence> pSequence = m_pAnimation->getSequence(sSeq.c_str());
    int nLines = 0;
    // -1 means the header of the first pending sequence is still due; the same call then goes on
    // to its first frame.
    if (m_nFrame == -1) {
        checkToken(sSeq, "sequence name");
        if (m_hWrittenSequences.hasKey(pSequence.get())) {
            // A further name of a sequence already written: the loader registers it again.
            m_pText->writeText(String::format("seq %s\nalias %s\n",
                                              m_hWrittenSequences.get(pSequence.get()).c_str(), sSeq.c_str())
                                   .c_str());
            nLines = 2;
            // Counts the frames as done, so the code below closes this name in the same call.
            m_nFrame = pSequence->getFrameCount();
        } else {
            m_hWrittenSequences.set(pSequence.get(), sSeq);
            String sHeader = "seq " + sSeq;
            if (pSequence->getLoop()) {
                sHeader += " loop";
            }
            float fRate = pSequence->getFps();
            // "fps 0" on a "seq" line means the animation's rate; a rate of 0 is set after it.
            bool bZeroRate = fRate == 0.0f && m_pAnimation->getFps() != 0.0f;
            if (fRate != m_pAnimation->getFps() && !bZeroRate) {
                sHeader += " fps " + formatRate(fRate, "sequence rate");
            }
            sHeader += "\n";
            if (bZeroRate) {
                sHeader += "fps " + formatRate(fRate, "sequence rate") + "\n";
                ++nLines;
            }
            m_pText->writeText(sHeader.c_str());
            nLines += 1 + writeProps(pSequence.get(), m_pText.get());
            m_nFrame = 0;
        }
    }
    if (m_nFrame < pSequence->getFrameCount()) {
        SmartPtr<FrameData> pFrame = pSequence->getFrame(m_nFrame);
        Image* pImage = pFrame->getImage().get();
        if (m_hImageNames.hasKey(pImage)) {
            // The loader refuses a hold below 1, so such a script could not be read back.
            if (pFrame->getHold() < 1) {
                refuse(String::format("frame %d of %s holds %d periods", m_nFrame, sSeq.c_str(),
                                      pFrame->getHold()));
            }
            String sLine = "add " + m_hImageNames.get(pImage);
            if (pFrame->getHold() != 1) {
                sLine += String::format(" repeat %d", pFrame->getHold());
            }
            m_pText->writeText((sLine + "\n").c_str());
            nLines += 1 + writeProps(pFrame.get(), m_pText.get());
            ++m_nFrame;
        } else {
            // Ordinal and hexadecimal frame number keep names apart within one script: frame 26 of
            // the second sequence of "fire" gives "fire_1_1A.qox".
            String sImageName = String::format("%s_%d_%X.qox", m_sName.c_str(), m_nSequenceOrdinal, m_nFrame);
            m_hImageNames.set(pImage, sImageName);
            String sLoad = storeImage(pImage, sImageName);
            m_pText->writeText(sLoad.c_str());
            for (int nPos = sLoad.findChar('\n'); nPos >= 0; nPos = sLoad.findChar('\n', nPos + 1)) {
                ++nLines;
            }
        }
    } else {
        // Also reached at once by a sequence without frames, which leaves just its header lines in
        // the script.
        m_nFrame = -1;
        m_lPendingSequences.removeFirst();
        ++m_nSequenceOrdinal;
        if (m_lPendingSequences.isEmpty()) {
            SmartPtr<ORV::MemStream> pReader(m_pText->createReader());
            m_pArchive->addResource(pReader, m_sName.c_str());
        }
    }
    return nLines;
}

// Archives the picture with the companion resources it needs and returns the script lines that
// load it, leaving it to step to write them.
String AnimationSaver::storeImage(Image* pImage, const String& sImageName) {
    ORV_TRACE("AnimationSaver::storeImage");
    ORV::setTraceArg(sImageName.c_str());
    if (pImage == nullptr || pImage->getPixelWidth() <= 0 || pImage->getPixelHeight() <= 0) {
        refuse(String::format("image %s has no pixels", sImageName.c_str()));
    }
    // Neither the picture nor the lines written here carry these two values, so they would be
    // lost.
    if (pImage->getAlpha() != 255 || pImage->getScale() != 1.0f) {
        refuse(String::format("image %s has an image alpha or scale", sImageName.c_str()));
    }
    // Pending mirrorings are given to a copy's pixels, so the picture shows what the image shows.
    SmartPtr<Image> pCopy = pImage->clone();
    pCopy->materialize();
    if (pCopy->hasColorKey()) {
        // The image loader takes a colour key from the bottom-left pixel of a marked picture.
        Color key = pCopy->getColorKey();
        Color corner;
        {
            ImagePixelLock lock(pCopy);
            corner = pCopy->readPixel(0, pCopy->getPixelHeight() - 1);
        }
        // Only red, green and blue are compared; the corner's alpha plays no part.
        if (corner.r != key.r || corner.g != key.g || corner.b != key.b) {
            refuse(String::format("image %s has a colour key that is not its bottom-left pixel",
                                  sImageName.c_str()));
        }
        addToArchive("1", 1, sImageName + ".colorkey");
    }
    SmartPtr<ORV::MemStream> pPicture(new ORV::MemStream());
    encodePNG(pCopy, pPicture);
    addToArchive(pPicture->getData(), pPicture->size(), sImageName);
    int nOffsetX = 0;
    int nOffsetY = 0;
    pCopy->getPixelOffset(nOffsetX, nOffsetY);
    // The extra resource is needed only when the pixels do not fill the image's logical area.
    // Pixels of 20 by 10 at offset 4, 6 in a 32 by 32 image give "vcanvas 32 32 4 6".
    if (nOffsetX != 0 || nOffsetY != 0 || pCopy->getWidth() != pCopy->getPixelWidth() ||
        pCopy->getHeight() != pCopy->getPixelHeight()) {
        String sSpec = String::format("vcanvas %d %d %d %d\n", pCopy->getWidth(), pCopy->getHeight(),
                                      nOffsetX, nOffsetY);
        addToArchive(sSpec.c_str(), sSpec.length(), sImageName + ".spec");
    }
    String sLines = String::format("load %s\n", sImageName.c_str());
    // Must follow the "load" line, since "inspos" looks the image up in the script's image table.
    if (pImage->getInsPointX() != 0 || pImage->getInsPointY() != 0) {
        sLines += String::format("inspos %d %d %s\n", pImage->getInsPointX(), pImage->getInsPointY(),
                                 sImageName.c_str());
    }
    return sLines;
}

void AnimationSaver::addToArchive(const void* pData, int nSize, const String& sName) {
    ORV_TRACE("AnimationSaver::addToArchive");
    // The stream ends with this call, and callers pass short-lived buffers, so addResource has to
    // be finished with both when it returns.
    ORV::MemStream view(pData, nSize);
    m_pArchive->addResource(&view, sName.c_str());
}
