#include "qox/sim/pmscene.h"

#include "fenlow/core/rect.h"
#include "orv2/hash_impl.h"
#include "qox/app/helpers.h"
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
    std::vector<SceneLine> vLines;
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
            vLines.push_back(line);
        }
        if (pEnd == nullptr) {
            break;
        }
        p = pEnd + 1;
    }
    return vLines;
}

int SceneFile::spotCount(const SceneLine& line) {
    return line.count() > 3 ? line.number(3) : kDefaultSpotCount;
}

Rect SceneFile::spotRect(int nIndex, int nCount, int nTop, int nBottom, int nScreenWidth) {
    int nSpacing = nScreenWidth / nCount;
    return Rect(nIndex * nSpacing, nTop, (nIndex + 1) * nSpacing, nBottom, true);
}

void SceneFile::spotWalkPoint(int nIndex, int nCount, int nTop, int nBottom, int nScreenWidth, int& nX,
                              int& nY) {
    Rect rect = spotRect(nIndex, nCount, nTop, nBottom, nScreenWidth);
    nX = (rect.left + rect.right) / 2;
    // A file may give a bottom edge at the low end of the int range.
    nY = rect.bottom >= INT_MIN + 10 ? rect.bottom - 10 : INT_MIN;
}

void SceneFile::check(const std::vector<SceneLine>& vLines, const char* pFileName, int nScreenWidth,
                      WalkMap& walkMap) {
    std::set<std::string> images, animations, spriteNames;
    std::set<std::string> paths, pathsWithPoints;
    std::string sCurrentPath;
    bool bHavePath = false;
    const SceneLine* pCharSpots = nullptr;
    bool bHaveActionSpot = false;
    std::vector<int> vAreaLines;
    struct WalkPoint {
        const SceneLine* pLine;
        int nX, nY;
    };
    std::vector<WalkPoint> vPoints;

    walkMap.clear();
    auto needImage = [&](const SceneLine& line, int nToken) {
        if (images.count(line.token(nToken).c_str()) == 0) {
            refuse(ORV::String::format("PlayMode::loadScene : %s in %s, line %d : image %s not loaded",
                                       line.sCommand.c_str(), pFileName, line.nLine,
                                       line.token(nToken).c_str()));
        }
    };
    auto needAnimation = [&](const SceneLine& line) {
        if (animations.count(line.token(1).c_str()) == 0) {
            refuse(ORV::String::format("PlayMode::loadScene : %s in %s, line %d : animation %s not loaded",
                                       line.sCommand.c_str(), pFileName, line.nLine, line.token(1).c_str()));
        }
    };

    for (const SceneLine& line : vLines) {
        const ORV::String& c = line.sCommand;
        if (c == "image") {
            images.insert(line.token(1).c_str());
        } else if (c == "animation") {
            animations.insert(line.token(1).c_str());
        } else if (c == "clone") {
            needImage(line, 1);
            if (line.count() > 2) {
                images.insert(line.token(2).c_str());
            }
        } else if (c == "hflip") {
            needImage(line, 1);
        } else if (c == "sprite") {
            needImage(line, 1);
            if (line.count() > 5) {
                spriteNames.insert(line.token(5).c_str());
            }
        } else if (c == "animsprite") {
            needAnimation(line);
            if (line.count() > 5) {
                spriteNames.insert(line.token(5).c_str());
            }
        } else if (c == "inspos") {
            needImage(line, 3);
        } else if (c == "charspots") {
            pCharSpots = &line;
            const int nCount = spotCount(line);
            if (nCount < 1 || nCount > kMaxSpotCount) {
                refuse(ORV::String::format(
                    "PlayMode::loadScene : charspots in %s, line %d : spot count %d outside 1..%d", pFileName,
                    line.nLine, nCount, kMaxSpotCount));
            }
            for (int i = 0; i < nCount; ++i) {
                WalkPoint point{&line, 0, 0};
                spotWalkPoint(i, nCount, line.number(1), line.number(2), nScreenWidth, point.nX, point.nY);
                vPoints.push_back(point);
            }
        } else if (c == "walkarea") {
            walkMap.addArea(Rect(line.number(1), line.number(2), line.number(3), line.number(4), true),
                            line.number(5));
            vAreaLines.push_back(line.nLine);
        } else if (c == "preferred") {
            ORV::SmartPtr<PrefLine> pPref(new PrefLine());
            pPref->m_bVertical = line.token(1) == "x";
            pPref->m_nCoord = line.number(2);
            parseHeadingLetters(line.token(3).c_str(), pPref->m_abHeadings);
            pPref->m_rRect = Rect(line.number(4), line.number(5), line.number(6), line.number(7), true);
            walkMap.addPrefLine(pPref);
        } else if (c == "path") {
            sCurrentPath = line.token(1).c_str();
            bHavePath = true;
            paths.insert(sCurrentPath);
            pathsWithPoints.erase(sCurrentPath);
        } else if (c == "waypoint") {
            if (!bHavePath) {
                refuse(ORV::String::format(
                    "PlayMode::loadScene : waypoint in %s, line %d : no path line before it", pFileName,
                    line.nLine));
            }
            pathsWithPoints.insert(sCurrentPath);
        } else if (c == "pathsprite") {
            needAnimation(line);
            if (pathsWithPoints.count(line.token(2).c_str()) == 0) {
                refuse(ORV::String::format(
                    "PlayMode::loadScene : pathsprite in %s, line %d : path %s has no waypoints", pFileName,
                    line.nLine, line.token(2).c_str()));
            }
        } else if (c == "actionspot") {
            bHaveActionSpot = true;
            const char* pKind = line.token(1).c_str();
            int nMin = minActionTokens(pKind);
            if (nMin < 0) {
                continue; // the target factory names the unknown kind
            }
            if (line.count() < nMin) {
                refuse(tooFew(line, pFileName, nMin));
            }
            if (std::strcmp(pKind, "glassspot") == 0) {
                vPoints.push_back(WalkPoint{&line, line.number(5), line.number(6)});
                continue;
            }
            if (line.count() <= nMin) {
                refuse(ORV::String::format(
                    "PlayMode::loadScene : actionspot %s in %s, line %d : needs the name of "
                    "its sprite",
                    pKind, pFileName, line.nLine));
            }
            const ORV::String& sSprite = line.token(nMin);
            if (spriteNames.count(sSprite.c_str()) == 0) {
                refuse(ORV::String::format(
                    "PlayMode::loadScene : actionspot %s in %s, line %d : sprite %s is not "
                    "named by an earlier line",
                    pKind, pFileName, line.nLine, sSprite.c_str()));
            }
            Rect rect(line.number(3), line.number(4), line.number(5), line.number(6), true);
            // The centre in 64 bits: a file may give edges near the ends of the int range.
            vPoints.push_back(WalkPoint{&line, static_cast<int>((int64_t(rect.left) + rect.right) / 2),
                                        static_cast<int>((int64_t(rect.top) + rect.bottom) / 2)});
        }
    }

    int nLastLine = vLines.empty() ? 0 : vLines.back().nLine;
    if (pCharSpots == nullptr) {
        refuse(ORV::String::format("PlayMode::loadScene : %s, line %d : no charspots line", pFileName,
                                   nLastLine));
    }

    // The areas of the scene, kept to name the line of an unreachable cell after routing.
    ORV::List<ORV::SmartPtr<WalkArea>> lSceneAreas = walkMap.getAreas();
    if (walkMap.getDepth(kStartX, kStartY) == -1) {
        refuse(ORV::String::format(
            "PlayMode::loadScene : %s, line %d : the start point (%d, %d) is outside every walk area",
            pFileName, nLastLine, kStartX, kStartY));
    }
    for (const WalkPoint& point : vPoints) {
        if (walkMap.getDepth(point.nX, point.nY) == -1) {
            refuse(ORV::String::format(
                "PlayMode::loadScene : %s in %s, line %d : walk point (%d, %d) is outside every walk area",
                point.pLine->sCommand.c_str(), pFileName, point.pLine->nLine, point.nX, point.nY));
        }
    }
    auto areaLineAt = [&](int nX, int nY) {
        int i = 0;
        for (auto* pNode = lSceneAreas.getHeadNode(); pNode != nullptr; pNode = pNode->next, ++i) {
            if (pNode->value->m_rRect.contains(nX, nY)) {
                return vAreaLines[i];
            }
        }
        return nLastLine;
    };
    walkMap.computePaths();
    ORV::SmartPtr<WalkArea> pStart = walkMap.findArea(kStartX, kStartY);
    std::vector<int> vUnreached = walkMap.unreachableCells(pStart->m_nIndex);
    if (!vUnreached.empty()) {
        const WalkArea& first = *pStart;
        const WalkArea& cut = *walkMap.getAreas()[vUnreached[0]];
        refuse(ORV::String::format(
            "PlayMode::loadScene : walkarea in %s, line %d : not connected to the walk area of line %d",
            pFileName, areaLineAt(cut.m_nCentreX, cut.m_nCentreY),
            areaLineAt(first.m_nCentreX, first.m_nCentreY)));
    }
    // Without a single action target the waitress has nothing to take, fill or serve from.
    if (!bHaveActionSpot) {
        refuse(ORV::String::format("PlayMode::loadScene : %s, line %d : no actionspot line", pFileName,
                                   nLastLine));
    }
}
