// Opens the input as an Ogg file with the Theora video player and decodes its first frames
// (at most twelve steps of a tenth of a second each). Broken files make open fail or end
// playback; nothing is thrown. No mixer runs, so a soundtrack is skipped.
// Invariants: an open file without video has no size, one with video a size within Theora's
// limits; every frame handed out has the player's size.
//
// Seeds (corpus/theora_fuzz/): make_theora_seeds.py, from the test videos.
#include "fenlow/graphics/image.h"
#include "fenlow/sdl/sdl_theora.h"

#include "fuzz_app.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 65536) {
        return 0;
    }
    qoxfuzz::fuzzApp("theora_fuzz");
    const std::string sPath = qoxfuzz::writeScratchFile("theora_fuzz", "input.ogv", pData, nSize);
    std::unique_ptr<SDLTheoraVideo> pPlayer(new SDLTheoraVideo());
    if (!pPlayer->open(sPath.c_str())) {
        return 0;
    }
    int nW = pPlayer->getWidth();
    int nH = pPlayer->getHeight();
    if (pPlayer->hasVideoStream()) {
        qoxfuzz::check(nW >= 0 && nW <= (1 << 20) && nH >= 0 && nH <= (1 << 20));
    } else {
        qoxfuzz::check(nW == 0 && nH == 0);
    }
    for (int i = 0; i < 12 && !pPlayer->isFinished(); ++i) {
        ORV::SmartPtr<Image> pFrame = pPlayer->update(0.1f);
        if (notNULL(pFrame)) {
            qoxfuzz::check(pFrame->getWidth() == nW && pFrame->getHeight() == nH);
        }
    }
    return 0;
}
