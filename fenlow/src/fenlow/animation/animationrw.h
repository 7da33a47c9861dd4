// Animation scripts (".anim"): AnimationLoader turns a script into an Animation
// (AnimationSaver, in animationsaver.h, writes one back).
//
// The script language. The resource's text (up to its first NUL) is split into lines at every
// CR and LF; completely empty lines vanish (they are not counted). Each line loses everything
// from its first "#" and is trimmed; then "(0)", "(1)", ... are replaced by the parameters and
// "(NAME)" by the defines, and the line is trimmed again; lines left empty are skipped (but
// counted). The first token, lower-cased, is the command; the others are its arguments. Image
// commands work on the script's own image table (names as written, case-sensitive); frames are
// appended to the sequence opened by the last "seq". Control lines: "if"/"elif"/"else"/"endif"
// with prefix conditions over the line's tokens ("not", "==", "!=", "and", "or", "<=", "<",
// ">=", ">", "(" and ")" ignored), the prefix "repeat N", and numbered ranges ("mload",
// "mclone", "mhflip", "mvflip", "madd", "mblit", "minspos": the command once per number of a
// range, the number put into image names where "$" stands).
//
// Stepwise loading: begin, then parseLine until isDone. A step runs lines until it has run one
// command that loads or derives images ("load", "alias", "define", "include", "copyseq",
// "clone", "hflip", "vflip", "multiplyalpha", "blit", "rblit", "remap"; with all executions of
// a repeated one), or more than 100 cheap commands, or the script is done. The application
// preloads animations in the background this way, one step per frame.
//
// Errors throw at once from the step that meets them: AnimationParserException (messages name
// the animation and the line), FatalErrorException for "frameprop" outside a sequence, a
// condition that is not boolean and a duplicate sequence alias, AssertFailException for "else"
// or "endif" without an open block and for a missing condition operand; failures of the
// layers below (missing resources or images, unknown sequences, index errors) pass through.
// Scripts are outside input: a frame hold below 1, a "repeat" count above kMaxRepeat, a range
// of more than kMaxRangeLength numbers, more than kMaxFrames frames, a line that substitution
// makes longer than kMaxLineLength, an "include" of a script that is already being read (itself
// or one that includes it) and a script that ends inside an "if" block are refused with
// AnimationParserException.
//
// Main thread only; loaders need the application object (GameApp::get).
#pragma once

#include "fenlow/animation/animation.h"
#include "fenlow/graphics/image.h"
#include "orv2/error.h"
#include "orv2/hash_impl.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

// An error in an animation script.
class AnimationParserException : public ORV::Exception {
public:
    AnimationParserException(const char* pFile, int nLine, const char* pMessage)
        : ORV::Exception(pFile, nLine, pMessage) {}
    AnimationParserException(const AnimationParserException& other) = default;
    const char* getClassName() const override { return "AnimationParserException"; }
};

// Reads one script into a new Animation. A loader serves one script: constructed, parameters
// set (optional), begin, steps until done, then the animation is taken.
class AnimationLoader : public ORV::RefCountedObject {
public:
    // Most executions of one "repeat" prefix.
    static const int kMaxRepeat = 10000;
    // Most numbers of one numbered range.
    static const int kMaxRangeLength = 10000;
    // Most frames one script may add to its animation.
    static const int kMaxFrames = 100000;
    // Longest line after parameter and define substitution.
    static const int kMaxLineLength = 65536;

    // Empty tables and lists, no parameters, no animation.
    AnimationLoader();
    ~AnimationLoader() override;
    AnimationLoader(const AnimationLoader&) = delete;
    AnimationLoader& operator=(const AnimationLoader&) = delete;

    // The values of "(0)", "(1)", ...; called before begin or load.
    void setParams(const ORV::List<ORV::String>& lParams);
    // Reads the script resource (GameApp::getResource; a missing one throws there) and makes a
    // new Animation(0) named pName (its rate is the application's frame rate).
    void begin(const char* pName);
    // Inserts the lines of the named script resource before the pending lines. Refuses a
    // script that is already being read at the current line (an include cycle).
    void readLines(const char* pName);
    // One step; returns the number of script lines read during it.
    int parseLine();
    // No line is pending and no numbered range is active.
    bool isDone() const { return m_lPendingLines.isEmpty() && !m_bRangeActive; }
    // The animation built so far.
    ORV::SmartPtr<Animation> getAnimation() const { return m_pAnimation; }
    // The whole script at once: begin, steps until done, the animation.
    ORV::SmartPtr<Animation> load(const char* pName);
    // Pending lines right after the last script was read, and now.
    int getLineCount() const { return m_nLineCount; }
    int getLinesLeft() const { return m_lPendingLines.getLength(); }
    // Throws "AnimationLoader : Command %s in %s, line %d : need %d tokens" when the current
    // line has fewer than n tokens (the command word included).
    void checkTokens(int n);
    // The image of the table; throws "AnimationLoader : %s in %s, line %d : image %s not found
    // (seq %s)" when the table has no such name.
    ORV::SmartPtr<Image> findImage(const char* pName);
    // Token i, lower-cased, "all": every image of the table in key order; else that one image.
    void selectImages(int i);
    // Reads the next non-empty line into the current line and its tokens (no tokens when the
    // script has no line left); returns the number of lines consumed.
    int nextLine();

private:
    // The script a line came from, and the script whose "include" read it.
    class ScriptOrigin : public ORV::RefCountedObject {
    public:
        ScriptOrigin(const ORV::String& sName, ScriptOrigin* pParent) : m_sName(sName), m_pParent(pParent) {}
        ORV::String m_sName;                   // the script's resource name, lower-cased
        ORV::SmartPtr<ScriptOrigin> m_pParent; // the including script; null for the first one
    };
    // A line waiting to be read.
    struct PendingLine {
        ORV::String sText;                   // the line as in the script
        ORV::SmartPtr<ScriptOrigin> pOrigin; // the script it belongs to
    };
    // One entry of the command table.
    struct Command {
        const char* pWord;               // the command word, lower case
        int nTokens;                     // tokens the line needs (command included); 0 untested
        bool bEndsStep;                  // the step ends after it
        void (AnimationLoader::*pRun)(); // its effect
    };

    // The command table entry of the word; null for an unknown word.
    static const Command* findCommand(const ORV::String& sWord);
    // Throws AnimationParserException with the message, at the loader's source position.
    [[noreturn]] void fail(const ORV::String& sMessage);
    // The animation's name as messages show it.
    const char* animName() const;
    // Token i of the current line ("" past the end).
    ORV::String token(int i) const;
    // The line with every key replaced by the value, refusing a result beyond kMaxLineLength.
    ORV::String substitute(const ORV::String& sLine, const ORV::String& sKey, const ORV::String& sValue);
    // The names a flip, alpha or remap works on: "all" (any case) every name of the table, in
    // key order; else the one name, which must be in the table.
    ORV::List<ORV::String> imageNamesFor(int i);
    // The prefix condition of the current line's tokens after the command word.
    bool evaluateCondition();
    // Reads lines until the block ends (depth 0) or, with bStopAtElse, an "else"/"elif" of this
    // block runs its branch. Returns the command word of the line that stopped the skip.
    ORV::String skipBlock(bool bStopAtElse);
    // Fails when the script has ended with an "if" block still open.
    void checkBlocksClosed();
    // Moves the numbered range one number on and rebuilds the tokens from its template.
    void advanceRange();
    // The frame limit: adding nMore frames must keep the animation within kMaxFrames.
    void reserveFrames(int nMore);
    // Mirrors the images "hflip" or "vflip" names, each replaced by a mirrored copy.
    void flipImages(bool bVertical);
    // The image drawn by "blit" and "rblit": pOnto's copy with pDrawn drawn on it.
    void blitImages(bool bReverse);

    // Command effects.
    void runLoad();
    void runAlias();
    void runDefine();
    void runSeq();
    void runDefault();
    void runParam();
    void runClearParams();
    void runParams();
    void runInclude();
    void runCopySeq();
    void runRemove();
    void runClone();
    void runAdd();
    void runHFlip();
    void runVFlip();
    void runMultiplyAlpha();
    void runInsPos();
    void runFps();
    void runBlit();
    void runRBlit();
    void runRemap();
    void runProp();
    void runFrameProp();
    void runIf();
    void runElif();
    void runElse();
    void runEndif();
    void runRange();

    ORV::Hash<ORV::String, ORV::SmartPtr<Image>> m_hImages; // the script's image table
    ORV::List<PendingLine> m_lPendingLines;                 // lines not yet read, next first
    ORV::List<ORV::String> m_lTokens;                       // tokens of the current line
    ORV::List<ORV::SmartPtr<Image>> m_lSelection;           // images chosen by "add" and "inspos"
    ORV::String m_sCurrentLine;                             // after comments, substitution, trimming
    ORV::List<ORV::String> m_lParams;                       // values of "(0)", "(1)", ...
    int m_nParamCount;                                      // parameters substituted
    ORV::Hash<ORV::String, ORV::String> m_hDefines;         // "define" names and values
    int m_nLastFrame;                                       // frame "prop" addresses; -1 none
    ORV::String m_sCurrentSequence;                         // opened by the last "seq"; "" none
    int m_nLineNumber;                                      // lines read so far
    int m_nLineCount;                                       // pending lines after the last read
    ORV::SmartPtr<Animation> m_pAnimation;                  // the animation being built
    ORV::String m_sCommand;                                 // current command word, lower-cased
    long long m_nRangeValue;          // numbered range: the number run last (before the first: one beyond it)
    int m_nRangeEnd;                  // numbered range: last number
    int m_nRangeWidth;                // zero-filled width; -1 none
    ORV::List<int> m_lRangePositions; // tokens that receive the number
    ORV::List<ORV::String> m_lRangeTemplate;      // tokens with "$" for the number
    bool m_bRangeActive;                          // a numbered range is running
    int m_nIfBlockNesting;                        // open "if" blocks
    int m_nStepLines;                             // lines read in the current step
    int m_nFramesAdded;                           // frames this script added
    ORV::SmartPtr<ScriptOrigin> m_pCurrentOrigin; // the script of the current line
};
