#include "qox/sim/pmscene.h"

#include "fenlow/core/rect.h"
#include "orv2/hash_impl.h"
#include "qox/app/helpers.h"
#include "qox/sim/playstate.h"
#include "qox/sim/walkmap.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

int SceneLine::number(int i) const {
    return ORV::toInt(lTokens[i].c_str());
}

namespace {

struct CommandInfo {
    const char* pName;
    int nMin;
};

const CommandInfo s_aCommands[] = {
    {"background", 3}, {"image", 2},     {"soundtrack", 2}, {"animation", 2},  {"clone", 2},
    {"hflip", 2},      {"sprite", 5},    {"animsprite", 5}, {"inspos", 4},     {"charposy", 2},
    {"charspots", 3},  {"chardepth", 2}, {"walkarea", 6},   {"actionspot", 2}, {"preferred", 8},
    {"path", 2},       {"waypoint", 3},  {"pathsprite", 6},
};

[[noreturn]] void refuse(const ORV::String& sMessage) {
    throw SceneParserException(__FILE__, __LINE__, sMessage.c_str());
}

ORV::String tooFew(const SceneLine& line, const char* pFile, int nMin) {
    return ORV::String::format(
        "PlayMode::loadScene : Command %s in %s, line %d : need %d tokens (Line = \"%s\")",
        line.sCommand.c_str(), pFile, line.nLine, nMin, line.sText.c_str());
}

// The check of a whole scene file, line by line and then as a floor: what the lines so far have
// loaded and named, the walk points that must lie on the walk areas, and the walk map the walk
// areas and preferred lines build (borrowed).
class SceneCheck {
public:
    SceneCheck(const char* pFileName, int nScreenWidth, WalkMap& walkMap)
        : m_pFileName(pFileName), m_nScreenWidth(nScreenWidth), m_walkMap(walkMap) {}

    // Notes what the line loads or names, and refuses what it uses before an earlier line
    // loaded or named it.
    void readLine(const SceneLine& line) {
        const ORV::String& c = line.sCommand;
        if (c == "image") {
            m_images.insert(line.token(1).c_str());
        } else if (c == "animation") {
            m_animations.insert(line.token(1).c_str());
        } else if (c == "clone") {
            needImage(line, 1);
            if (line.count() > 2) {
                m_images.insert(line.token(2).c_str());
            }
        } else if (c == "hflip") {
            needImage(line, 1);
        } else if (c == "sprite") {
            needImage(line, 1);
            nameSprite(line);
        } else if (c == "animsprite") {
            needAnimation(line);
            nameSprite(line);
        } else if (c == "inspos") {
            needImage(line, 3);
        } else if (c == "charspots") {
            readCharSpots(line);
        } else if (c == "walkarea") {
            m_walkMap.addArea(Rect(line.number(1), line.number(2), line.number(3), line.number(4), true),
                              line.number(5));
            m_aAreaLines.push_back(line.nLine);
        } else if (c == "preferred") {
            addPreferredLine(line);
        } else if (c == "path") {
            m_sCurrentPath = line.token(1).c_str();
            m_bHavePath = true;
            m_pathsWithPoints.erase(m_sCurrentPath);
        } else if (c == "waypoint") {
            readWaypoint(line);
        } else if (c == "pathsprite") {
            readPathSprite(line);
        } else if (c == "actionspot") {
            readActionSpot(line);
        }
    }

    // After the last line (nLastLine): a "charspots" line, the start point and every walk point
    // on the walk areas, every walk area reachable from the start's, an "actionspot" line.
    void checkFloor(int nLastLine) {
        if (m_pCharSpots == nullptr) {
            refuse(ORV::String::format("PlayMode::loadScene : %s, line %d : no charspots line", m_pFileName,
                                       nLastLine));
        }
        // The areas of the scene, kept to name the line of an unreachable cell after routing.
        ORV::List<ORV::SmartPtr<WalkArea>> lSceneAreas = m_walkMap.getAreas();
        checkWalkPoints(nLastLine);
        m_walkMap.computePaths();
        checkConnected(lSceneAreas, nLastLine);
        // Without a single action target the waitress has nothing to take, fill or serve from.
        if (!m_bHaveActionSpot) {
            refuse(ORV::String::format("PlayMode::loadScene : %s, line %d : no actionspot line", m_pFileName,
                                       nLastLine));
        }
    }

private:
    // A point the waitress must be able to walk to, and the line that asks for it.
    struct WalkPoint {
        const SceneLine* pLine;
        int nX, nY;
    };

    void needImage(const SceneLine& line, int nToken) {
        if (m_images.count(line.token(nToken).c_str()) == 0) {
            refuse(ORV::String::format("PlayMode::loadScene : %s in %s, line %d : image %s not loaded",
                                       line.sCommand.c_str(), m_pFileName, line.nLine,
                                       line.token(nToken).c_str()));
        }
    }
    void needAnimation(const SceneLine& line) {
        if (m_animations.count(line.token(1).c_str()) == 0) {
            refuse(ORV::String::format("PlayMode::loadScene : %s in %s, line %d : animation %s not loaded",
                                       line.sCommand.c_str(), m_pFileName, line.nLine,
                                       line.token(1).c_str()));
        }
    }
    // The sprite's optional name, which an action target may use.
    void nameSprite(const SceneLine& line) {
        if (line.count() > 5) {
            m_spriteNames.insert(line.token(5).c_str());
        }
    }
    // Each spot's walk point.
    void readCharSpots(const SceneLine& line) {
        m_pCharSpots = &line;
        for (int i = 0; i < PlayState::kSpotCount; ++i) {
            WalkPoint point{&line, 0, 0};
            SceneFile::spotWalkPoint(i, line.number(1), line.number(2), m_nScreenWidth, point.nX, point.nY);
            m_aPoints.push_back(point);
        }
    }
    void addPreferredLine(const SceneLine& line) {
        ORV::SmartPtr<PrefLine> pPref(new PrefLine());
        pPref->m_bVertical = line.token(1) == "x";
        pPref->m_nCoord = line.number(2);
        parseHeadingLetters(line.token(3).c_str(), pPref->m_abHeadings);
        pPref->m_rect = Rect(line.number(4), line.number(5), line.number(6), line.number(7), true);
        m_walkMap.addPrefLine(pPref);
    }
    void readWaypoint(const SceneLine& line) {
        if (!m_bHavePath) {
            refuse(
                ORV::String::format("PlayMode::loadScene : waypoint in %s, line %d : no path line before it",
                                    m_pFileName, line.nLine));
        }
        m_pathsWithPoints.insert(m_sCurrentPath);
    }
    void readPathSprite(const SceneLine& line) {
        needAnimation(line);
        if (m_pathsWithPoints.count(line.token(2).c_str()) == 0) {
            refuse(ORV::String::format(
                "PlayMode::loadScene : pathsprite in %s, line %d : path %s has no waypoints", m_pFileName,
                line.nLine, line.token(2).c_str()));
        }
    }
    // Enough tokens for the kind; a coaster's walk point, or a filler's or washer's sprite named
    // earlier and the middle of its rectangle as its walk point.
    void readActionSpot(const SceneLine& line) {
        m_bHaveActionSpot = true;
        const char* pKind = line.token(1).c_str();
        int nMin = SceneFile::minActionTokens(pKind);
        if (nMin < 0) {
            return; // the target factory names the unknown kind
        }
        if (line.count() < nMin) {
            refuse(tooFew(line, m_pFileName, nMin));
        }
        if (std::strcmp(pKind, "glassspot") == 0) {
            m_aPoints.push_back(WalkPoint{&line, line.number(5), line.number(6)});
            return;
        }
        if (line.count() <= nMin) {
            refuse(
                ORV::String::format("PlayMode::loadScene : actionspot %s in %s, line %d : needs the name of "
                                    "its sprite",
                                    pKind, m_pFileName, line.nLine));
        }
        const ORV::String& sSprite = line.token(nMin);
        if (m_spriteNames.count(sSprite.c_str()) == 0) {
            refuse(
                ORV::String::format("PlayMode::loadScene : actionspot %s in %s, line %d : sprite %s is not "
                                    "named by an earlier line",
                                    pKind, m_pFileName, line.nLine, sSprite.c_str()));
        }
        Rect rect(line.number(3), line.number(4), line.number(5), line.number(6), true);
        // The centre in 64 bits: a file may give edges near the ends of the int range.
        m_aPoints.push_back(WalkPoint{&line, static_cast<int>((int64_t(rect.left) + rect.right) / 2),
                                      static_cast<int>((int64_t(rect.top) + rect.bottom) / 2)});
    }
    // The start point, then every walk point in the order of their lines, on a walk area.
    void checkWalkPoints(int nLastLine) {
        if (m_walkMap.getDepth(SceneFile::kStartX, SceneFile::kStartY) == -1) {
            refuse(ORV::String::format(
                "PlayMode::loadScene : %s, line %d : the start point (%d, %d) is outside every walk area",
                m_pFileName, nLastLine, SceneFile::kStartX, SceneFile::kStartY));
        }
        for (const WalkPoint& point : m_aPoints) {
            if (m_walkMap.getDepth(point.nX, point.nY) == -1) {
                refuse(ORV::String::format("PlayMode::loadScene : %s in %s, line %d : walk point (%d, %d) is "
                                           "outside every walk area",
                                           point.pLine->sCommand.c_str(), m_pFileName, point.pLine->nLine,
                                           point.nX, point.nY));
            }
        }
    }
    // Every cell of the routed map reachable from the start's; a cut-off one is named by the line
    // of the scene's walk area (of lSceneAreas, before routing) that holds its centre.
    void checkConnected(const ORV::List<ORV::SmartPtr<WalkArea>>& lSceneAreas, int nLastLine) {
        auto areaLineAt = [&](int nX, int nY) {
            int i = 0;
            for (auto* pNode = lSceneAreas.getHeadNode(); pNode != nullptr; pNode = pNode->next, ++i) {
                if (pNode->value->m_rect.contains(nX, nY)) {
                    return m_aAreaLines[i];
                }
            }
            return nLastLine;
        };
        ORV::SmartPtr<WalkArea> pStart = m_walkMap.findArea(SceneFile::kStartX, SceneFile::kStartY);
        std::vector<int> aUnreached = m_walkMap.unreachableCells(pStart->m_nIndex);
        if (!aUnreached.empty()) {
            const WalkArea& first = *pStart;
            const WalkArea& cut = *m_walkMap.getAreas()[aUnreached[0]];
            refuse(ORV::String::format(
                "PlayMode::loadScene : walkarea in %s, line %d : not connected to the walk area of line %d",
                m_pFileName, areaLineAt(cut.m_nCentreX, cut.m_nCentreY),
                areaLineAt(first.m_nCentreX, first.m_nCentreY)));
        }
    }

    const char* m_pFileName;                 // for the messages
    int m_nScreenWidth;                      // the customer spots' columns span it
    WalkMap& m_walkMap;                      // the walk map being built; borrowed
    std::set<std::string> m_images;          // loaded by "image" and "clone"
    std::set<std::string> m_animations;      // loaded by "animation"
    std::set<std::string> m_spriteNames;     // named by "sprite" and "animsprite"
    std::set<std::string> m_pathsWithPoints; // paths with a waypoint so far
    std::string m_sCurrentPath;              // the path of the last "path" line
    bool m_bHavePath = false;                // a "path" line came
    const SceneLine* m_pCharSpots = nullptr; // the "charspots" line; null before one
    bool m_bHaveActionSpot = false;          // an "actionspot" line came
    std::vector<int> m_aAreaLines;           // the line of each walk area, in order
    std::vector<WalkPoint> m_aPoints;        // the walk points to check, in line order
};

} // namespace

int SceneFile::minTokens(const char* pCommand) {
    for (const CommandInfo& info : s_aCommands) {
        if (std::strcmp(info.pName, pCommand) == 0) {
            return info.nMin;
        }
    }
    return -1;
}

int SceneFile::minActionTokens(const char* pKind) {
    if (std::strcmp(pKind, "filler") == 0) {
        return 11;
    }
    if (std::strcmp(pKind, "washer") == 0) {
        return 7;
    }
    if (std::strcmp(pKind, "glassspot") == 0) {
        return 8;
    }
    return -1;
}

std::vector<SceneLine> SceneFile::parse(const char* pText, const char* pFileName) {
    std::vector<SceneLine> aLines;
    const char* p = pText ? pText : "";
    int nLine = 0;
    while (true) {
        const char* pEnd = std::strchr(p, '\n');
        int nLen = pEnd ? static_cast<int>(pEnd - p) : static_cast<int>(std::strlen(p));
        ++nLine;
        ORV::String sRaw(p, nLen);
        int nHash = sRaw.findChar('#');
        if (nHash >= 0) {
            sRaw = sRaw.left(nHash);
        }
        ORV::String sText = sRaw.trim();
        if (sText.length() > 0) {
            SceneLine line;
            line.nLine = nLine;
            line.sText = sText;
            ORV::List<ORV::String> lRaw = sText.split(" \t");
            for (auto* pNode = lRaw.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
                line.lTokens.append(pNode->value.trim());
            }
            line.sCommand = line.lTokens[0].toLower();
            int nMin = minTokens(line.sCommand.c_str());
            if (nMin < 0) {
                refuse(ORV::String::format("PlayMode::loadScene : Unknown command '%s' in %s, line %d",
                                           line.sCommand.c_str(), pFileName, nLine));
            }
            if (line.count() < nMin) {
                refuse(tooFew(line, pFileName, nMin));
            }
            aLines.push_back(line);
        }
        if (pEnd == nullptr) {
            break;
        }
        p = pEnd + 1;
    }
    return aLines;
}

Rect SceneFile::spotRect(int nIndex, int nTop, int nBottom, int nScreenWidth) {
    int nSpacing = nScreenWidth / PlayState::kSpotCount;
    return Rect(nIndex * nSpacing, nTop, (nIndex + 1) * nSpacing, nBottom, true);
}

void SceneFile::spotWalkPoint(int nIndex, int nTop, int nBottom, int nScreenWidth, int& nX, int& nY) {
    Rect rect = spotRect(nIndex, nTop, nBottom, nScreenWidth);
    nX = (rect.left + rect.right) / 2;
    // A file may give a bottom edge at the low end of the int range.
    nY = rect.bottom >= INT_MIN + 10 ? rect.bottom - 10 : INT_MIN;
}

void SceneFile::check(const std::vector<SceneLine>& aLines, const char* pFileName, int nScreenWidth,
                      WalkMap& walkMap) {
    walkMap.clear();
    SceneCheck scene(pFileName, nScreenWidth, walkMap);
    for (const SceneLine& line : aLines) {
        scene.readLine(line);
    }
    scene.checkFloor(aLines.empty() ? 0 : aLines.back().nLine);
}
