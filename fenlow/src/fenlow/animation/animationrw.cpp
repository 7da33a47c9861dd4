/*
 * Builds an Animation by running a text script line by line. Starting a script queues its lines
 * and makes an empty animation; each step then takes a line, fills in parameters and defines,
 * splits it into tokens and runs the handler found for the first one. Handlers work on shared
 * state: a table of images by script name, the current sequence and the index of its last frame.
 * Images reach the animation when they are added as frames. Includes put more lines at the front
 * of the queue, and numbered ranges supply generated tokens in place of lines.
 */
#include "fenlow/animation/animationrw.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/app/helpers.h"
#include "fenlow/core/rect.h"
#include "orv2/resource.h"
#include "orv2/stream.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;

namespace {

// Maximum continuing commands of one step before it yields.
const int kStepCommandLimit = 100;

} // namespace

// ---- AnimationLoader: command table ----

const AnimationLoader::Command* AnimationLoader::findCommand(const String& sWord) {
    // Each row holds the word, the least number of tokens counting the word itself (0 for no
    // check), whether the command ends a step, and the handler. "load" with 2 thus needs one
    // argument.
    static const Command s_commands[] = {
        {"load", 2, true, &AnimationLoader::runLoad},
        {"alias", 2, true, &AnimationLoader::runAlias},
        {"define", 3, true, &AnimationLoader::runDefine},
        {"seq", 2, false, &AnimationLoader::runSeq},
        {"default", 2, false, &AnimationLoader::runDefault},
        {"param", 0, false, &AnimationLoader::runParam},
        {"parm", 0, false, &AnimationLoader::runParam},
        {"clearparams", 0, false, &AnimationLoader::runClearParams},
        {"clearparms", 0, false, &AnimationLoader::runClearParams},
        {"params", 2, false, &AnimationLoader::runParams},
        {"parms", 2, false, &AnimationLoader::runParams},
        {"include", 2, true, &AnimationLoader::runInclude},
        {"copyseq", 2, true, &AnimationLoader::runCopySeq},
        {"remove", 2, false, &AnimationLoader::runRemove},
        {"clone", 3, true, &AnimationLoader::runClone},
        {"add", 2, false, &AnimationLoader::runAdd},
        {"hflip", 2, true, &AnimationLoader::runHFlip},
        {"vflip", 2, true, &AnimationLoader::runVFlip},
        {"multiplyalpha", 3, true, &AnimationLoader::runMultiplyAlpha},
        {"inspos", 4, false, &AnimationLoader::runInsPos},
        {"fps", 2, false, &AnimationLoader::runFps},
        {"blit", 3, true, &AnimationLoader::runBlit},
        {"rblit", 3, true, &AnimationLoader::runRBlit},
        {"remap", 3, true, &AnimationLoader::runRemap},
        {"prop", 2, false, &AnimationLoader::runProp},
        {"frameprop", 3, false, &AnimationLoader::runFrameProp},
        {"if", 0, false, &AnimationLoader::runIf},
        {"elif", 0, false, &AnimationLoader::runElif},
        {"else", 0, false, &AnimationLoader::runElse},
        {"endif", 0, false, &AnimationLoader::runEndif},
        {"mload", 0, false, &AnimationLoader::runRange},
        {"mclone", 0, false, &AnimationLoader::runRange},
        {"mhflip", 0, false, &AnimationLoader::runRange},
        {"mvflip", 0, false, &AnimationLoader::runRange},
        {"madd", 0, false, &AnimationLoader::runRange},
        {"mblit", 0, false, &AnimationLoader::runRange},
        {"minspos", 0, false, &AnimationLoader::runRange},
    };
    for (const Command& command : s_commands) {
        // The comparison is exact; parseLine lowers the word first, so the words in the table must
        // be lower case.
        if (sWord == command.pWord) {
            return &command;
        }
    }
    return nullptr;
}

// ---- AnimationLoader: life cycle ----

AnimationLoader::AnimationLoader()
    : m_hImages(97), m_nParamCount(0), m_hDefines(97), m_nLastFrame(-1), m_nLineNumber(0), m_nLineCount(0),
      m_nRangeValue(0), m_nRangeEnd(0), m_nRangeWidth(-1), m_bRangeActive(false), m_nIfBlockNesting(0),
      m_nStepLines(0), m_nFramesAdded(0) {}

AnimationLoader::~AnimationLoader() {}

void AnimationLoader::setParams(const List<String>& lParams) {
    ORV_TRACE("AnimationLoader::setParams");
    m_lParams = lParams;
    // The count must follow the list, because nextLine loops over the count and reads the list.
    // begin leaves both alone, so parameters set before it apply to the script it starts.
    m_nParamCount = m_lParams.getLength();
}

void AnimationLoader::begin(const char* pName) {
    ORV_TRACE("AnimationLoader::begin");
    ORV::setTraceArg(pName);
    ORV_ASSERT(GameApp::get() != nullptr);
    // Cleared before readLines, which climbs from this origin: a chain left from an earlier script
    // could make the new one look like an include of itself.
    m_pCurrentOrigin = nullptr;
    readLines(pName);
    m_nLineNumber = 0;
    m_pAnimation = new Animation(0.0f);
    m_pAnimation->setName(pName);
    m_bRangeActive = false;
    m_nIfBlockNesting = 0;
    m_nFramesAdded = 0;
}

// Puts the file's lines in front of those still waiting, so an included script runs completely
// before the rest of the one that includes it.
void AnimationLoader::readLines(const char* pName) {
    ORV_TRACE("AnimationLoader::readLines");
    ORV::setTraceArg(pName);
    String sKey = String(pName).toLower();
    // Just the chain of files that led here is searched. A script that includes itself, directly
    // or through another, fails, while including one file twice in a row is allowed. Names are
    // compared in lower case.
    for (ScriptOrigin* pOrigin = m_pCurrentOrigin; pOrigin != nullptr; pOrigin = pOrigin->m_pParent) {
        if (pOrigin->m_sName == sKey) {
            fail(String::format("AnimationLoader : Include in %s, line %d : %s is already being read",
                                animName(), m_nLineNumber, pName));
        }
    }
    ORV_ASSERT(GameApp::get() != nullptr);
    SmartPtr<ORV::Resource> pResource = GameApp::get()->getResource(pName);
    List<String> lLines = pResource->toString().split("\r\n");
    SmartPtr<ScriptOrigin> pOrigin(new ScriptOrigin(sKey, m_pCurrentOrigin));
    // Prepending from the last line to the first keeps the order: for lines a, b, c the queue
    // receives c, then b, then a, and starts with a.
    for (int i = lLines.getLength() - 1; i >= 0; --i) {
        PendingLine line;
        line.sText = lLines[i];
        line.pOrigin = pOrigin;
        m_lPendingLines.prepend(line);
    }
    m_nLineCount = m_lPendingLines.getLength();
}

SmartPtr<Animation> AnimationLoader::load(const char* pName) {
    ORV_TRACE("AnimationLoader::load");
    ORV::setTraceArg(pName);
    begin(pName);
    while (!isDone()) {
        parseLine();
    }
    return getAnimation();
}

// ---- AnimationLoader: reading lines ----

const char* AnimationLoader::animName() const {
    return ORV::notNULL(m_pAnimation) ? m_pAnimation->getName().c_str() : "";
}

// Does not return, and callers count on that: parseLine uses its command pointer right after the
// null test. File and line of the exception are those of this function, so the message itself must
// name the script and its line.
void AnimationLoader::fail(const String& sMessage) {
    throw AnimationParserException(__FILE__, __LINE__, sMessage.c_str());
}

// For optional arguments: a missing token reads as "".
String AnimationLoader::token(int i) const {
    return i < m_lTokens.getLength() ? m_lTokens.get(i) : String();
}

String AnimationLoader::substitute(const String& sLine, const String& sKey, const String& sValue) {
    ORV_TRACE("AnimationLoader::substitute");
    int nKeyLen = sKey.length();
    int nCount = 0;
    // Steps over the whole match each time. The key must not be empty, or the search would stay in
    // place; callers pass keys wrapped in parentheses.
    for (int nPos = sLine.find(sKey.c_str()); nPos >= 0; nPos = sLine.find(sKey.c_str(), nPos + nKeyLen)) {
        ++nCount;
    }
    if (nCount == 0) {
        return sLine;
    }
    // The length is worked out before the text is built, so an oversized result is never made. A
    // line of 20 characters with "(0)" twice and a value of 10 gives 20 + 2 * (10 - 3) = 34. The
    // product is computed in long long because it may not fit an int.
    long long nLength = sLine.length() + static_cast<long long>(nCount) * (sValue.length() - nKeyLen);
    if (nLength > kMaxLineLength) {
        fail(String::format("AnimationLoader : Line %d in %s is longer than %d characters after substitution",
                            m_nLineNumber, animName(), kMaxLineLength));
    }
    return sLine.replaceAll(sKey.c_str(), sValue.c_str());
}

// Moves to the next line that still has text and leaves it in m_sCurrentLine and m_lTokens.
// Returns how many queued lines were used up, blank and comment lines included; an empty token
// list tells the callers that the script has ended.
int AnimationLoader::nextLine() {
    ORV_TRACE("AnimationLoader::nextLine");
    int nConsumed = 0;
    m_sCurrentLine = "";
    while (!m_lPendingLines.isEmpty()) {
        PendingLine line = m_lPendingLines.removeFirst();
        // Follows the line, so that an include on it is checked against the file the line came
        // from.
        m_pCurrentOrigin = line.pOrigin;
        ++m_nLineNumber;
        ++nConsumed;
        String sLine = line.sText;
        // Comments are cut before substitution, so a "#" inside a parameter or define value stays
        // in the line.
        int nHash = sLine.findChar('#');
        if (nHash >= 0) {
            sLine = sLine.left(nHash);
        }
        sLine = sLine.trim();
        if (sLine == "") {
            continue;
        }
        // With "hero" as parameter 0, "load (0)_walk" becomes "load hero_walk". Parameters go in
        // before defines, so a parameter value may contain a define's "(name)", but a "(0)"
        // brought in by a define is not filled in.
        for (int i = 0; i < m_nParamCount; ++i) {
            sLine = substitute(sLine, String::format("(%d)", i), m_lParams.get(i));
        }
        if (!m_hDefines.isEmpty()) {
            List<String> lKeys = m_hDefines.getKeys();
            List<String> lValues = m_hDefines.getValues();
            for (int i = 0; i < lKeys.getLength(); ++i) {
                sLine = substitute(sLine, "(" + lKeys[i] + ")", lValues[i]);
            }
        }
        sLine = sLine.trim();
        // Substitution can empty a line, such as one holding just "(0)" with an empty value. It is
        // skipped here, since stopping at it would look like the end of the script.
        if (sLine != "") {
            m_sCurrentLine = sLine;
            break;
        }
    }
    m_lTokens = m_sCurrentLine.split(" \t");
    return nConsumed;
}

void AnimationLoader::checkTokens(int n) {
    ORV_TRACE("AnimationLoader::checkTokens");
    if (m_lTokens.getLength() < n) {
        fail(String::format("AnimationLoader : Command %s in %s, line %d : need %d tokens",
                            m_sCommand.c_str(), animName(), m_nLineNumber, n));
    }
}

SmartPtr<Image> AnimationLoader::findImage(const char* pName) {
    ORV_TRACE("AnimationLoader::findImage");
    if (!m_hImages.hasKey(pName)) {
        fail(String::format("AnimationLoader : %s in %s, line %d : image %s not found (seq %s)",
                            m_sCommand.c_str(), animName(), m_nLineNumber, pName,
                            m_sCurrentSequence.c_str()));
    }
    return m_hImages.get(pName);
}

// Leaves the chosen images in m_lSelection. The word "all", in any case, takes the whole table, so
// an image stored under that name cannot be picked alone.
void AnimationLoader::selectImages(int i) {
    ORV_TRACE("AnimationLoader::selectImages");
    String sName = m_lTokens.get(i);
    if (sName.toLower() == "all") {
        m_lSelection = m_hImages.getValues();
    } else {
        SmartPtr<Image> pImage = findImage(sName.c_str());
        m_lSelection.clear();
        m_lSelection.append(pImage);
    }
}

List<String> AnimationLoader::imageNamesFor(int i) {
    ORV_TRACE("AnimationLoader::imageNamesFor");
    String sName = m_lTokens.get(i);
    if (sName.toLower() == "all") {
        return m_hImages.getKeys();
    }
    // Called for its error alone: an unknown name must fail here with the script's line.
    findImage(sName.c_str());
    List<String> lNames;
    lNames.append(sName);
    return lNames;
}

// ---- AnimationLoader: steps ----

void AnimationLoader::checkBlocksClosed() {
    ORV_TRACE("AnimationLoader::checkBlocksClosed");
    // Counts the blocks whose branch is running; a script that ends while a block is being skipped
    // is reported by skipBlock.
    if (m_nIfBlockNesting > 0) {
        fail(String::format("AnimationLoader : If in %s, line %d : the script ends inside an if block",
                            animName(), m_nLineNumber));
    }
}

// Runs one step: commands are executed until one that ends a step has run, the limit of continuing
// commands is passed or the script is done. Returns the number of lines read, which is 0 when the
// step was fed by a running range alone.
int AnimationLoader::parseLine() {
    ORV_TRACE("AnimationLoader::parseLine");
    int nContinuing = 0;
    m_nStepLines = 0;
    for (;;) {
        if (m_bRangeActive) {
            advanceRange();
        } else {
            m_nStepLines += nextLine();
            ORV::setTraceArg(String::format("%d %s", m_nLineNumber, m_sCurrentLine.c_str()).c_str());
        }
        if (m_lTokens.isEmpty()) {
            checkBlocksClosed();
            return m_nStepLines;
        }
        m_sCommand = m_lTokens.get(0).toLower();
        int nTimes = 1;
        // "repeat 3 add hero" loses its first two tokens and runs "add hero" three times, so
        // handlers find their arguments at the usual positions. A count below 1 runs nothing.
        if (m_sCommand == "repeat") {
            String sCount = m_lTokens.get(1);
            nTimes = ORV::toInt(sCount.c_str());
            if (nTimes > kMaxRepeat) {
                fail(String::format("AnimationLoader : Repeat in %s, line %d : count %s is above %d",
                                    animName(), m_nLineNumber, sCount.c_str(), kMaxRepeat));
            }
            m_lTokens.removeFirst();
            m_lTokens.removeFirst();
            m_sCommand = m_lTokens.get(0).toLower();
        }
        const Command* pCommand = findCommand(m_sCommand);
        for (int i = 0; i < nTimes; ++i) {
            if (pCommand == nullptr) {
                fail(String::format("AnimationLoader : Unknown command '%s' in %s, line %d",
                                    m_sCommand.c_str(), animName(), m_nLineNumber));
            }
            if (pCommand->nTokens > 0) {
                checkTokens(pCommand->nTokens);
            }
            (this->*pCommand->pRun)();
            // Commands that end a step are not counted. The count is compared after the loop, so a
            // repeated command finishes all its rounds within one step, even beyond the limit.
            if (pCommand->bEndsStep) {
                continue;
            }
            ++nContinuing;
        }
        bool bDone = isDone();
        // The last command may have used up the script, and load makes no further step then, so
        // open blocks must be reported now.
        if (bDone) {
            checkBlocksClosed();
        }
        // The command is null here only when a repeat count below 1 kept an unknown word from
        // being reported in the loop.
        if ((pCommand != nullptr && pCommand->bEndsStep) || nContinuing > kStepCommandLimit || bDone) {
            return m_nStepLines;
        }
    }
}

// ---- AnimationLoader: commands ----

void AnimationLoader::runLoad() {
    ORV_TRACE("AnimationLoader::runLoad");
    String sName = m_lTokens.get(1);
    ORV_ASSERT(GameApp::get() != nullptr);
    SmartPtr<Image> pImage = GameApp::get()->getImage(sName.c_str());
    // Script images start with their insertion point at 0, 0. An image with another point is
    // cloned first, so the object the application returned keeps its own.
    if (pImage->getInsPointX() != 0 || pImage->getInsPointY() != 0) {
        pImage = pImage->clone();
        pImage->setInsPoint(0, 0);
    }
    m_hImages.set(sName, pImage);
}

void AnimationLoader::runAlias() {
    ORV_TRACE("AnimationLoader::runAlias");
    // The names share one sequence object: frames added later under any of them appear under all.
    // A name already in use throws, and the aliases registered before it on the line remain.
    SmartPtr<Sequence> pSequence = m_pAnimation->getSequence(m_sCurrentSequence.c_str());
    for (int i = 1; i < m_lTokens.getLength(); ++i) {
        m_pAnimation->insertSequence(m_lTokens[i].c_str(), pSequence);
    }
}

void AnimationLoader::runDefine() {
    ORV_TRACE("AnimationLoader::runDefine");
    // Works from the next line on. The value is a single token and has already been through
    // substitution itself, so it may be built from earlier defines.
    m_hDefines.set(m_lTokens.get(1), m_lTokens.get(2));
}

void AnimationLoader::runSeq() {
    ORV_TRACE("AnimationLoader::runSeq");
    String sName = m_lTokens.get(1);
    m_sCurrentSequence = sName;
    // Naming an existing sequence selects it again for more frames; options on such a line are not
    // read.
    if (!m_pAnimation->hasSequence(sName.c_str())) {
        bool bLoop = false;
        float fFps = 0.0f;
        int nCount = m_lTokens.getLength();
        for (int i = 2; i < nCount; ++i) {
            String sOption = m_lTokens.get(i);
            // The number after "fps" is consumed with it. An "fps" as the last token has no number
            // and ends in the error below.
            if (sOption == "fps" && i + 1 < nCount) {
                fFps = ORV::toFloat(m_lTokens.get(++i).c_str());
            } else if (sOption == "loop") {
                bLoop = true;
            } else {
                fail(String::format("AnimationLoader : Seq in %s, line %d : error at token %s", animName(),
                                    m_nLineNumber, sOption.c_str()));
            }
        }
        m_pAnimation->addSequence(sName.c_str(), bLoop, fFps);
    }
    // An empty sequence gives -1, which makes a following "prop" apply to the sequence. A reopened
    // one with 4 frames gives 3, so "prop" goes on with its last frame.
    m_nLastFrame = m_pAnimation->getFrameCount(sName.c_str()) - 1;
}

void AnimationLoader::runDefault() {
    ORV_TRACE("AnimationLoader::runDefault");
    m_pAnimation->setDefaultSequence(m_lTokens.get(1).c_str());
}

void AnimationLoader::runParam() {
    ORV_TRACE("AnimationLoader::runParam");
    // Takes the rest of the line and not a token, so a value may contain spaces: "param big hat"
    // stores "big hat". Skipping 5 characters also suits "parm", where the fifth is the separator.
    // The value gets the next free number.
    m_lParams.append(m_sCurrentLine.startingAt(5).trim());
    ++m_nParamCount;
}

void AnimationLoader::runClearParams() {
    ORV_TRACE("AnimationLoader::runClearParams");
    m_lParams.clear();
    m_nParamCount = 0;
}

void AnimationLoader::runParams() {
    ORV_TRACE("AnimationLoader::runParams");
    // A minimum: extra parameters are accepted.
    int nNeeded = ORV::toInt(m_lTokens.get(1).c_str());
    if (m_lParams.getLength() < nNeeded) {
        fail(String::format("AnimationLoader : %s : expected at least %d parameters, %d found", animName(),
                            nNeeded, m_lParams.getLength()));
    }
}

void AnimationLoader::runInclude() {
    ORV_TRACE("AnimationLoader::runInclude");
    // The included lines share the images, defines, parameters and current sequence with the
    // script around them.
    readLines(m_lTokens.get(1).c_str());
}

// Must be called before the frames are added. The total runs over the whole script and not per
// sequence.
void AnimationLoader::reserveFrames(int nMore) {
    ORV_TRACE("AnimationLoader::reserveFrames");
    // Comparing with what is left avoids a sum that could overflow: with 10 frames left, 10 pass
    // and 11 fail.
    if (nMore > kMaxFrames - m_nFramesAdded) {
        fail(String::format("AnimationLoader : %s in %s, line %d : more than %d frames", m_sCommand.c_str(),
                            animName(), m_nLineNumber, kMaxFrames));
    }
    m_nFramesAdded += nMore;
}

void AnimationLoader::runCopySeq() {
    ORV_TRACE("AnimationLoader::runCopySeq");
    SmartPtr<Sequence> pSource = m_pAnimation->getSequence(m_lTokens.get(1).c_str());
    bool bReverse = token(2).toLower() == "reverse";
    // The frames as they are now: a sequence copied onto itself doubles once, not forever.
    List<SmartPtr<FrameData>> lFrames;
    for (int i = 0; i < pSource->getFrameCount(); ++i) {
        lFrames.append(pSource->getFrame(i));
    }
    if (bReverse) {
        lFrames.reverse();
    }
    reserveFrames(lFrames.getLength());
    // Each copy is a new frame object sharing the image, because a frame has a single parent. Just
    // the frame's own properties are carried over; those it inherited from the source sequence
    // stay behind, and the copy inherits from its new sequence.
    for (int i = 0; i < lFrames.getLength(); ++i) {
        SmartPtr<FrameData> pFrame = lFrames[i];
        int nIndex =
            m_pAnimation->addFrame(m_sCurrentSequence.c_str(), pFrame->getImage(), pFrame->getHold());
        SmartPtr<FrameData> pCopy = m_pAnimation->getFrame(m_sCurrentSequence.c_str(), nIndex);
        List<String> lNames = pFrame->getPropNames();
        for (int j = 0; j < lNames.getLength(); ++j) {
            pCopy->setProp(lNames[j].c_str(), pFrame->getProp(lNames[j].c_str()).c_str());
        }
        // Keeps a following "prop" on the last copied frame.
        m_nLastFrame = nIndex;
    }
}

void AnimationLoader::runRemove() {
    ORV_TRACE("AnimationLoader::runRemove");
    String sName = m_lTokens.get(1);
    if (sName == "all") {
        m_hImages.clear();
    } else {
        // Drops the table entry alone; frames already added hold their own reference to the image.
        m_hImages.remove(sName);
    }
}

void AnimationLoader::runClone() {
    ORV_TRACE("AnimationLoader::runClone");
    SmartPtr<Image> pSource = findImage(m_lTokens.get(1).c_str());
    m_hImages.set(m_lTokens.get(2), pSource->clone());
}

void AnimationLoader::runAdd() {
    ORV_TRACE("AnimationLoader::runAdd");
    if (m_sCurrentSequence == "") {
        fail(String::format("AnimationLoader : Add in %s, line %d : no current sequence", animName(),
                            m_nLineNumber));
    }
    selectImages(1);
    int nHold = 1;
    bool bReverse = false;
    int nCount = m_lTokens.getLength();
    for (int i = 2; i < nCount; ++i) {
        String sOption = m_lTokens.get(i);
        if (sOption == "reverse") {
            // Each "reverse" flips the order again, so two of them cancel out.
            bReverse = !bReverse;
        } else if (sOption == "repeat" && i + 1 < nCount) {
            String sHold = m_lTokens.get(++i);
            // This count is a hold: "add hero repeat 3" makes one frame lasting 3 periods, while
            // "repeat 3 add hero" makes three frames.
            nHold = ORV::toInt(sHold.c_str());
            if (nHold < 1) {
                // A frame must last at least one period, or a sprite playing it would never
                // get past it.
                fail(String::format("AnimationLoader : Add in %s, line %d : error at token %s", animName(),
                                    m_nLineNumber, sHold.c_str()));
            }
        } else {
            fail(String::format("AnimationLoader : Add in %s, line %d : error at token %s", animName(),
                                m_nLineNumber, sOption.c_str()));
        }
    }
    List<SmartPtr<Image>> lImages = m_lSelection;
    if (bReverse) {
        lImages.reverse();
    }
    // Reserved for the whole selection at once, so a command that goes over the limit adds none of
    // its frames.
    reserveFrames(lImages.getLength());
    for (int i = 0; i < lImages.getLength(); ++i) {
        m_nLastFrame = m_pAnimation->addFrame(m_sCurrentSequence.c_str(), lImages[i], nHold);
    }
}

void AnimationLoader::flipImages(bool bVertical) {
    ORV_TRACE("AnimationLoader::flipImages");
    List<String> lNames = imageNamesFor(1);
    for (int i = 0; i < lNames.getLength(); ++i) {
        // A flipped clone takes over the name in the table. Frames added earlier keep the
        // unflipped image, so a script can add an image, flip it and add it again. The alpha and
        // remap commands work the same way.
        SmartPtr<Image> pImage = m_hImages.get(lNames[i])->clone();
        if (bVertical) {
            pImage->flipY();
        } else {
            pImage->flipX();
        }
        m_hImages.set(lNames[i], pImage);
    }
}

void AnimationLoader::runHFlip() {
    ORV_TRACE("AnimationLoader::runHFlip");
    flipImages(false);
}

void AnimationLoader::runVFlip() {
    ORV_TRACE("AnimationLoader::runVFlip");
    flipImages(true);
}

void AnimationLoader::runMultiplyAlpha() {
    ORV_TRACE("AnimationLoader::runMultiplyAlpha");
    // Scales a factor to 255 steps and later cuts the fraction: 1 gives 255, and 0.5 gives 127.5
    // and so 127. Text that is no number reads as 0.
    double fFactor = std::strtod(m_lTokens.get(1).c_str(), nullptr) * 255.0;
    // Kept where alpha times the factor still fits an int (and NaN reads as 0).
    const double kLimit = 8388608.0;
    int nAlpha = 0;
    // Both limits are tested before the cast, because converting a double outside the range of
    // int, infinity included, is undefined in C++.
    if (fFactor > kLimit) {
        nAlpha = static_cast<int>(kLimit);
    } else if (fFactor < -kLimit) {
        nAlpha = -static_cast<int>(kLimit);
    } else if (fFactor == fFactor) {
        nAlpha = static_cast<int>(fFactor);
    }
    List<String> lNames = imageNamesFor(2);
    for (int i = 0; i < lNames.getLength(); ++i) {
        SmartPtr<Image> pImage = m_hImages.get(lNames[i])->clone();
        pImage->multiplyAlpha(nAlpha);
        m_hImages.set(lNames[i], pImage);
    }
}

void AnimationLoader::runInsPos() {
    ORV_TRACE("AnimationLoader::runInsPos");
    selectImages(3);
    String sX = m_lTokens.get(1);
    String sY = m_lTokens.get(2);
    for (int i = 0; i < m_lSelection.getLength(); ++i) {
        // The coordinates are resolved anew for each image, as they may depend on it. The image is
        // changed in place and not cloned, so frames that already hold it get the new point too.
        Image* pImage = m_lSelection[i];
        pImage->setInsPoint(resolveAlignedCoordinate(sX.c_str(), pImage, true),
                            resolveAlignedCoordinate(sY.c_str(), pImage, false));
    }
}

void AnimationLoader::runFps() {
    ORV_TRACE("AnimationLoader::runFps");
    float fFps = ORV::toFloat(m_lTokens.get(1).c_str());
    // Before the first "seq" this sets the rate for sequences made later without their own; after
    // it, just the current sequence changes.
    if (m_sCurrentSequence == "") {
        m_pAnimation->setFps(fFps);
    } else {
        m_pAnimation->setSequenceFps(m_sCurrentSequence.c_str(), fFps);
    }
}

// Both directions store the result under the first name. "blit body hat 4 2" draws hat at 4, 2 on
// a copy of body; "rblit body shadow" draws body on a copy of shadow, and body then names that
// picture.
void AnimationLoader::blitImages(bool bReverse) {
    ORV_TRACE("AnimationLoader::blitImages");
    String sTarget = m_lTokens.get(1);
    SmartPtr<Image> pTarget = findImage(sTarget.c_str());
    SmartPtr<Image> pSource = findImage(m_lTokens.get(2).c_str());
    // The coordinates are measured on the image that is drawn on.
    SmartPtr<Image> pOnto = bReverse ? pSource : pTarget;
    SmartPtr<Image> pDrawn = bReverse ? pTarget : pSource;
    // Coordinates left out are 0.
    int nX = m_lTokens.getLength() > 3 ? resolveAlignedCoordinate(m_lTokens[3].c_str(), pOnto, true) : 0;
    int nY = m_lTokens.getLength() > 4 ? resolveAlignedCoordinate(m_lTokens[4].c_str(), pOnto, false) : 0;
    SmartPtr<Image> pResult = pOnto->clone();
    pResult->drawImage(pDrawn, nX, nY);
    m_hImages.set(sTarget, pResult);
}

void AnimationLoader::runBlit() {
    ORV_TRACE("AnimationLoader::runBlit");
    blitImages(false);
}

void AnimationLoader::runRBlit() {
    ORV_TRACE("AnimationLoader::runRBlit");
    blitImages(true);
}

void AnimationLoader::runRemap() {
    ORV_TRACE("AnimationLoader::runRemap");
    String sChannels = m_lTokens.get(1);
    if (sChannels.length() < 3) {
        fail(String::format("AnimationLoader : Remap in %s, line %d : error at token %s", animName(),
                            m_nLineNumber, sChannels.c_str()));
    }
    int pChannels[3];
    for (int i = 0; i < 3; ++i) {
        // The first three letters become channel numbers, so "bgr" gives 2, 1, 0. Any letter but a
        // small "r" or "g" counts as 2, and letters after the third are ignored.
        pChannels[i] = sChannels[i] == 'r' ? 0 : sChannels[i] == 'g' ? 1 : 2;
    }
    List<String> lNames = imageNamesFor(2);
    for (int i = 0; i < lNames.getLength(); ++i) {
        SmartPtr<Image> pImage = m_hImages.get(lNames[i])->clone();
        pImage->remapChannels(pChannels[0], pChannels[1], pChannels[2]);
        m_hImages.set(lNames[i], pImage);
    }
}

void AnimationLoader::runProp() {
    ORV_TRACE("AnimationLoader::runProp");
    String sName = m_lTokens.get(1);
    String sValue = token(2);
    if (m_sCurrentSequence == "") {
        m_pAnimation->setProp(sName.c_str(), sValue.c_str());
    } else {
        // After "add" the property lands on the last frame added, also when "all" added several.
        // Straight after a new "seq" the index is -1 and it lands on the sequence.
        m_pAnimation->setFrameProp(m_sCurrentSequence.c_str(), m_nLastFrame, sName.c_str(), sValue.c_str());
    }
}

void AnimationLoader::runFrameProp() {
    ORV_TRACE("AnimationLoader::runFrameProp");
    if (m_sCurrentSequence == "") {
        ORV_THROW(ORV::FatalErrorException, "FramProp must be used inside sequence.");
    }
    // A negative frame number sets the property on the sequence, as setFrameProp does for any
    // index below 0.
    m_pAnimation->setFrameProp(m_sCurrentSequence.c_str(), ORV::toInt(m_lTokens.get(1).c_str()),
                               m_lTokens.get(2).c_str(), token(3).c_str());
}

// ---- AnimationLoader: conditions and blocks ----

namespace {

// The number of operands an operator takes; 0 for a plain value.
int operandCount(const String& sToken) {
    if (sToken == "not") {
        return 1;
    }
    if (sToken == "==" || sToken == "!=" || sToken == "and" || sToken == "or" || sToken == "<=" ||
        sToken == "<" || sToken == ">=" || sToken == ">") {
        return 2;
    }
    return 0;
}

// A value that must be a boolean text.
bool asBool(const String& sValue) {
    ORV_TRACE("asBool");
    if (sValue == "true") {
        return true;
    }
    if (sValue != "false") {
        ORV_THROW(ORV::FatalErrorException, "Condition doesn't evaluate to bool");
    }
    return false;
}

String boolText(bool b) {
    return b ? "true" : "false";
}

// The operator applied to its evaluated operands.
String applyOperator(const String& sOp, const List<String>& lArgs) {
    ORV_TRACE("applyOperator");
    if (sOp == "not") {
        return boolText(!asBool(lArgs[0]));
    }
    const String& a = lArgs[0];
    const String& b = lArgs[1];
    if (sOp == "==") {
        // Equality compares text, so "07" and "7" differ; the four order operators below compare
        // numbers.
        return boolText(a == b);
    }
    if (sOp == "!=") {
        return boolText(a != b);
    }
    if (sOp == "and") {
        // The operands do not pass through asBool: anything other than "true" counts as false here
        // and raises no error, unlike with "not".
        return boolText(a == "true" && b == "true");
    }
    if (sOp == "or") {
        return boolText(a == "true" || b == "true");
    }
    int nA = ORV::toInt(a.c_str());
    int nB = ORV::toInt(b.c_str());
    if (sOp == "<=") {
        return boolText(nA <= nB);
    }
    if (sOp == "<") {
        return boolText(nA < nB);
    }
    if (sOp == ">=") {
        return boolText(nA >= nB);
    }
    // What is left is ">". An operator added to operandCount needs its own branch above, or it
    // would be computed as ">".
    return boolText(nA > nB);
}

// One operator waiting for its operands.
struct PendingOperator {
    String sOp;         // the operator token
    int nNeeded;        // operands it takes
    List<String> lArgs; // operands evaluated so far
};

// The value of the prefix expression at the front of the tokens, which it consumes; the tokens
// after it are ignored. Evaluated with an explicit stack, so that a long chain of operators
// cannot exhaust the call stack.
String evaluateExpression(List<String> lToks) {
    // Trace of "and not false == 2 2": "and" and "not" are stacked, "false" completes "not" to
    // "true", which becomes the first operand of "and"; "==" is stacked, the two 2s complete it to
    // "true", and "and" then yields "true".
    ORV_TRACE("evaluateExpression");
    List<PendingOperator*> lStack;
    // Frees the operators still on the stack when an exception leaves in the middle, for example
    // from asBool on a wrong operand.
    struct StackGuard {
        List<PendingOperator*>& lStack;
        ~StackGuard() { lStack.clearAndDelete(); }
    } guard{lStack};
    for (;;) {
        // Every operator needs its operands: the tokens must not end before the expression.
        ORV_ASSERT(lToks.getLength() >= (1));
        String sToken = lToks.removeFirst();
        int nOperands = operandCount(sToken);
        if (nOperands > 0) {
            PendingOperator* pOp = new PendingOperator;
            pOp->sOp = sToken;
            pOp->nNeeded = nOperands;
            lStack.append(pOp);
            continue;
        }
        String sValue = sToken;
        // A finished operator's result is an operand of the one below it, so one value can
        // complete several operators in a row.
        while (!lStack.isEmpty()) {
            PendingOperator* pTop = lStack.getLast();
            pTop->lArgs.append(sValue);
            if (pTop->lArgs.getLength() < pTop->nNeeded) {
                break;
            }
            sValue = applyOperator(pTop->sOp, pTop->lArgs);
            delete lStack.removeNode(lStack.getTailNode());
        }
        if (lStack.isEmpty()) {
            return sValue;
        }
    }
}

} // namespace

bool AnimationLoader::evaluateCondition() {
    ORV_TRACE("AnimationLoader::evaluateCondition");
    List<String> lToks;
    // Starts after the command word. Parentheses standing as separate tokens are dropped, since
    // the prefix order already fixes the grouping.
    for (int i = 1; i < m_lTokens.getLength(); ++i) {
        if (m_lTokens[i] != "(" && m_lTokens[i] != ")") {
            lToks.append(m_lTokens[i]);
        }
    }
    return asBool(evaluateExpression(lToks));
}

// Reads on without running anything until the current block's "endif" or, when asked, its next
// "else" or "elif", and returns that word. The tokens of the stopping line stay in m_lTokens,
// where evaluateCondition finds an "elif" condition.
String AnimationLoader::skipBlock(bool bStopAtElse) {
    ORV_TRACE("AnimationLoader::skipBlock");
    int nDepth = 1;
    for (;;) {
        m_nStepLines += nextLine();
        if (m_lTokens.isEmpty()) {
            fail(String::format("AnimationLoader : If in %s, line %d : the script ends inside an if block",
                                animName(), m_nLineNumber));
        }
        String sWord = m_lTokens.get(0).toLower();
        if (sWord == "if") {
            // A nested "if" raises the depth to 2, where its "else" and "elif" are ignored; its
            // "endif" brings the depth back to 1.
            ++nDepth;
        } else if (sWord == "endif") {
            if (--nDepth == 0) {
                return sWord;
            }
        } else if (bStopAtElse && nDepth == 1 && (sWord == "else" || sWord == "elif")) {
            return sWord;
        }
    }
}

void AnimationLoader::runIf() {
    ORV_TRACE("AnimationLoader::runIf");
    ++m_nIfBlockNesting;
    bool bTrue = evaluateCondition();
    // A false condition skips to this block's "else" (whose lines then run), to an "elif"
    // whose condition holds, or to its "endif".
    while (!bTrue) {
        String sWord = skipBlock(true);
        if (sWord == "endif") {
            // The skip has consumed the "endif", so runEndif will not run for this block and the
            // count is lowered here.
            --m_nIfBlockNesting;
            return;
        }
        if (sWord != "elif") {
            // The "else" branch now runs like ordinary lines. The block still counts as open until
            // its own "endif" runs.
            return;
        }
        bTrue = evaluateCondition();
    }
}

void AnimationLoader::runElif() {
    ORV_TRACE("AnimationLoader::runElif");
    // Met while the block runs: the block's remaining branches are skipped, as after "else".
    runElse();
}

void AnimationLoader::runElse() {
    ORV_TRACE("AnimationLoader::runElse");
    // Reached when a branch that ran comes to its end, because runIf's skipping consumes the
    // "else" of a false condition itself. An "else" outside any block fails here.
    ORV_ASSERT(m_nIfBlockNesting > 0);
    --m_nIfBlockNesting;
    // Consumes the matching "endif" as well, which is why the count was lowered before.
    skipBlock(false);
}

void AnimationLoader::runEndif() {
    ORV_TRACE("AnimationLoader::runEndif");
    ORV_ASSERT(m_nIfBlockNesting > 0);
    --m_nIfBlockNesting;
}

// ---- AnimationLoader: numbered ranges ----

void AnimationLoader::runRange() {
    ORV_TRACE("AnimationLoader::runRange");
    // Turns one line into a template that advanceRange fills in number by number: "mload hero 1 3"
    // leads to "load hero1", "load hero2" and "load hero3". The last two tokens are the bounds,
    // and nothing is run yet.
    List<String> lToks = m_lTokens;
    int n = lToks.getLength();
    String sFirst = lToks.get(n - 2);
    String sLast = lToks.get(n - 1);
    int nFirst = ORV::toInt(sFirst.c_str());
    int nLast = ORV::toInt(sLast.c_str());
    // Computed in long long, since the distance between two ints may not fit an int. The count is
    // one more than the distance: 1 to 3 has 3 numbers.
    long long nLength = static_cast<long long>(nLast) - nFirst;
    if (nLength < 0) {
        nLength = -nLength;
    }
    if (nLength + 1 > kMaxRangeLength) {
        fail(String::format(
            "AnimationLoader : Command %s in %s, line %d : range %s to %s has more than %d numbers",
            m_sCommand.c_str(), animName(), m_nLineNumber, sFirst.c_str(), sLast.c_str(), kMaxRangeLength));
    }
    // Dropping the first letter yields the command to run, so a range word in the table must be
    // "m" followed by an existing command.
    String sCommand = m_sCommand.startingAt(1);
    lToks.set(0, sCommand);
    m_nRangeWidth = -1;
    // A leading zero in either bound asks for padding to the longer one: "08" to "12" gives 08,
    // 09, 10, while "8" to "12" gives 8, 9, 10. A bare "0" does not count as padded.
    if ((sFirst[0] == '0' && sFirst != "0") || (sLast[0] == '0' && sLast != "0")) {
        m_nRangeWidth = sFirst.length() > sLast.length() ? sFirst.length() : sLast.length();
    }
    // Starts one number before the first, because advanceRange moves before it uses the value. For
    // equal bounds 5 and 5 it starts at 4 and runs once. The long long constant keeps the step
    // from overflowing at the ends of int.
    m_nRangeValue = nFirst <= nLast ? nFirst - 1LL : nFirst + 1LL;
    m_nRangeEnd = nLast;
    // The last token goes first; the other order would shift it and leave n - 1 out of range.
    lToks.removeAt(n - 1);
    lToks.removeAt(n - 2);
    m_lRangePositions.clear();
    if (sCommand == "inspos") {
        // The image name follows x and y here; the other commands name their image first, and
        // "clone" and "blit" a second one after it.
        m_lRangePositions.append(3);
    } else {
        m_lRangePositions.append(1);
        if (sCommand == "clone" || sCommand == "blit") {
            m_lRangePositions.append(2);
        }
    }
    bool bHasMarker = false;
    for (int i = 0; i < m_lRangePositions.getLength(); ++i) {
        if (lToks.get(m_lRangePositions[i]).findChar('$') >= 0) {
            bHasMarker = true;
        }
    }
    // Without a "$" the number goes at the end of every image name: "mclone a b 1 2" clones a1 to
    // b1 and a2 to b2. A single "$" turns this off, so "mclone a b$ 1 2" clones the same a to b1
    // and b2.
    if (!bHasMarker) {
        for (int i = 0; i < m_lRangePositions.getLength(); ++i) {
            int nPos = m_lRangePositions[i];
            lToks.set(nPos, lToks.get(nPos) + "$");
        }
    }
    m_lRangeTemplate = lToks;
    m_bRangeActive = true;
}

void AnimationLoader::advanceRange() {
    ORV_TRACE("AnimationLoader::advanceRange");
    // Steps towards the end in either direction, so a range from 3 to 1 counts down.
    m_nRangeValue += m_nRangeValue < m_nRangeEnd ? 1 : -1;
    int nValue = static_cast<int>(m_nRangeValue);
    String sNumber =
        m_nRangeWidth != -1 ? String::format("%0*d", m_nRangeWidth, nValue) : String::format("%d", nValue);
    // The tokens are made afresh from the template each time, since its "$" marks are needed again
    // for the next number.
    m_lTokens = m_lRangeTemplate;
    for (int i = 0; i < m_lRangePositions.getLength(); ++i) {
        int nPos = m_lRangePositions[i];
        m_lTokens.set(nPos, m_lRangeTemplate.get(nPos).replaceAll("$", sNumber.c_str()));
    }
    if (m_nRangeValue == m_nRangeEnd) {
        // Switched off as soon as the last number's tokens are ready: parseLine still runs them
        // and then goes back to reading lines.
        m_bRangeActive = false;
    }
}
