// Feeds arbitrary text to the scene file reader as "fuzz.scene": the lines are read and checked
// as a whole (walk areas routed, walk points tested) as the play screen does before it carries
// a scene out. Exceptions are the reader's answer to broken files; crashes, hangs and leaks are
// faults. A file that passes must leave a connected walk map holding the start point.
//
// Routing is cubic in the number of grid cells: inputs with more than six walk areas, or above
// 4096 bytes, are skipped so that a slow input is not mistaken for a hang.
//
// Seeds (corpus/scene_fuzz/): the four workplace scenes and small broken variants, written by
// make_scene_seeds.py.
#include "fuzz_support.h"
#include "orv2/error.h"
#include "qox/sim/pmscene.h"
#include "qox/sim/walkmap.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 4096) {
        return 0;
    }
    std::string sText(reinterpret_cast<const char*>(pData), nSize);
    sText = sText.c_str(); // the resource text ends at its first NUL
    try {
        std::vector<SceneLine> aLines = SceneFile::parse(sText.c_str(), "fuzz.scene");
        int nAreas = 0;
        for (const SceneLine& line : aLines) {
            qoxfuzz::check(line.count() >= SceneFile::minTokens(line.sCommand.c_str()));
            nAreas += line.sCommand == "walkarea" ? 1 : 0;
        }
        if (nAreas > 6) {
            return 0;
        }
        WalkMap walkMap;
        SceneFile::check(aLines, "fuzz.scene", 640, walkMap);
        qoxfuzz::check(walkMap.isConnected());
        qoxfuzz::check(walkMap.getDepth(SceneFile::kStartX, SceneFile::kStartY) != -1);
        std::vector<Point> vRoute =
            walkMap.route(SceneFile::kStartX, SceneFile::kStartY, SceneFile::kStartX + 1, SceneFile::kStartY);
        (void)vRoute;
    } catch (const ORV::Exception&) {
    }
    return 0;
}
