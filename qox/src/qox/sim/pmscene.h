// Scene files: the line-oriented text that places a workplace's background, scenery, customer
// spots, walk areas, preferred lines, action targets and path sprites.
//
// SceneFile reads the text into command lines and checks everything that can be checked without
// loading a resource, so that a bad file is refused at load with its name and line before any
// of it is carried out (PlayMode::loadScene carries the lines out). Errors are
// SceneParserException unless said otherwise.
//
// Syntax: lines split at "\n" and numbered from 1; everything from the first "#" on is a
// comment; the rest is trimmed (space, tab, CR, LF) and skipped when empty; tokens are split at
// runs of spaces and tabs; the first token lower-cased is the command, the others keep their
// case; numbers are read as atoi reads them.
#pragma once

#include "fenlow/core/rect.h"
#include "orv2/error.h"
#include "orv2/list_impl.h"
#include "orv2/str.h"

#include <vector>

class WalkMap;

class SceneParserException : public ORV::Exception {
public:
    SceneParserException(const char* pFile, int nLine, const char* pMessage)
        : ORV::Exception(pFile, nLine, pMessage) {}
    SceneParserException(const SceneParserException& other) = default;
    const char* getClassName() const override { return "SceneParserException"; }
};

// One command line of a scene file.
struct SceneLine {
    int nLine;                      // line number from 1
    ORV::String sCommand;           // the first token, lower-cased
    ORV::List<ORV::String> lTokens; // every token, the command as written first
    ORV::String sText;              // the line without its comment, trimmed

    // Token i (0 is the command) and its atoi value.
    const ORV::String& token(int i) const { return lTokens[i]; }
    int number(int i) const;
    int count() const { return lTokens.getLength(); }
};

class SceneFile {
public:
    // Where the waitress appears on every floor.
    static constexpr int kStartX = 193;
    static constexpr int kStartY = 416;

    // The minimum token count of a command (the command included), -1 for an unknown command.
    static int minTokens(const char* pCommand);
    // The minimum token count of an "actionspot" line of the kind (the command and the kind
    // included, the optional sprite or mug excluded); -1 for an unknown kind.
    static int minActionTokens(const char* pKind);

    // The command lines of the text. Too few tokens: "PlayMode::loadScene : Command %s in %s,
    // line %d : need %d tokens (Line = "%s")"; an unknown command: "PlayMode::loadScene :
    // Unknown command '%s' in %s, line %d".
    static std::vector<SceneLine> parse(const char* pText, const char* pFileName);

    // Checks the lines as a whole and leaves the routed walk map of their walk areas (with the
    // preferred lines) in walkMap. Refused, each with the file and the line:
    // - "clone", "hflip", "sprite" of an image no earlier line loaded ("... : %s in %s, line %d :
    //   image %s not loaded"), and the same for "inspos";
    // - "animsprite", "pathsprite" of an animation no earlier line loaded;
    // - a "waypoint" before any "path" line, a "pathsprite" on a path without waypoints;
    // - an "actionspot" with too few tokens for its kind, a filler or washer without a sprite
    //   named by an earlier "sprite" or "animsprite" line;
    // - no "charspots" line, no "actionspot" line
    //   (at the last line: "... : %s, line %d : no actionspot line"); walk areas that do not all
    //   connect; the start point, a customer spot's, a tap's, a machine's, the washer's or a
    //   coaster's walk point outside every walk area.
    // Unknown action target kinds are left to the target factory.
    static void check(const std::vector<SceneLine>& aLines, const char* pFileName, int nScreenWidth,
                      WalkMap& walkMap);

    // The rectangle of customer spot i of a "charspots top bottom" line: the screen's width cut
    // into PlayState::kSpotCount columns of equal integer width from x 0, between the two rows
    // (words after the bottom row are passed over).
    static Rect spotRect(int nIndex, int nTop, int nBottom, int nScreenWidth);
    // The point the waitress walks to for that spot: the middle of its column, 10 px above its
    // bottom edge.
    static void spotWalkPoint(int nIndex, int nTop, int nBottom, int nScreenWidth, int& nX, int& nY);
};
