// Feeds arbitrary text to the animation script loader as the script "fuzz.anim", with the
// pictures a, b, c, f1, f2 and f3 in the image cache and a second script "inc.anim" to
// include, then plays the animation's sequences on a sprite. Exceptions are the loader's
// answer to broken scripts; crashes, hangs and leaks are faults.
//
// Numbers in scripts multiply work (repeat counts, ranges, frames of "add all" over many
// images), each bounded by the loader's limits but together slow enough to look like a hang:
// inputs with a number of four or more digits and inputs above 2048 bytes are skipped.
//
// Seeds (corpus/animationloader_fuzz/): small scripts written by hand, one per feature group
// (commands, control lines, ranges, includes and parameters, error cases).
#include "fenlow/animation/animationrw.h"
#include "fenlow/animation/animsprite.h"
#include "orv2/error.h"
#include "orv2/resource.h"

#include "fuzz_app.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The application's scripts: "inc.anim" to include, and the input as "fuzz.anim".
GameApp* s_pApp = nullptr;
ORV::MemoryResourceProvider* s_pScripts = nullptr;

void setUp() {
    s_pApp = &qoxfuzz::fuzzApp("animationloader_fuzz");
    s_pScripts = new ORV::MemoryResourceProvider();
    s_pApp->addResourceProvider(s_pScripts, true);
    const char* pInclude = "seq inc loop\nadd a\nprop from inc\nif == (0) x\nadd b repeat 2\nendif\n";
    s_pScripts->add("inc.anim", new ORV::Resource(static_cast<int>(std::strlen(pInclude)),
                                                  const_cast<char*>(pInclude), false));
}

// Fresh pictures in the cache, so that "inspos" on a cached image does not carry over.
void addPictures() {
    const char* pNames[] = {"a", "b", "c", "f1", "f2", "f3"};
    for (int i = 0; i < 6; ++i) {
        int nW = 2 + i % 3;
        int nH = 1 + i % 2;
        ORV::SmartPtr<Image> pImage = s_pApp->createImage(nW, nH, i % 2 == 0 ? 1 : 0);
        for (int nY = 0; nY < nH; ++nY) {
            for (int nX = 0; nX < nW; ++nX) {
                pImage->setPixel(nX, nY, Color(i * 40, nX * 50, nY * 90, 60 + nX * 60));
            }
        }
        s_pApp->addImage(pNames[i], pImage, true);
    }
}

// No run of four or more digits.
bool hasSmallNumbersOnly(const uint8_t* pData, size_t nSize) {
    int nDigits = 0;
    for (size_t i = 0; i < nSize; ++i) {
        nDigits = std::isdigit(pData[i]) ? nDigits + 1 : 0;
        if (nDigits > 3) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 2048 || !hasSmallNumbersOnly(pData, nSize)) {
        return 0;
    }
    if (s_pApp == nullptr) {
        setUp();
    }
    addPictures();
    ORV::SmartPtr<ORV::Resource> pScript(new ORV::Resource(static_cast<int>(nSize), nullptr, true));
    std::memcpy(pScript->getData(), pData, nSize);
    s_pScripts->add("fuzz.anim", pScript);
    try {
        ORV::SmartPtr<AnimationLoader> pLoader(new AnimationLoader());
        ORV::List<ORV::String> lParams;
        lParams.append("x");
        lParams.append("(1)");
        pLoader->setParams(lParams);
        pLoader->begin("fuzz.anim");
        int nSteps = 0;
        while (!pLoader->isDone()) {
            pLoader->parseLine();
            // Every step reads a line or runs a number of a range, both bounded.
            if (++nSteps > 1000000) {
                std::abort();
            }
        }
        ORV::SmartPtr<Animation> pAnim = pLoader->getAnimation();
        ORV::List<ORV::String> lNames = pAnim->getSequenceNames();
        for (int i = 0; i < lNames.getLength(); ++i) {
            ORV::SmartPtr<AnimSprite> pSprite(new AnimSprite(ORV::SmartPtr<Animation>(), 0, 0, 0));
            pSprite->setAnimation(pAnim);
            pSprite->play(lNames[i].c_str(), 0, -1);
            for (int nFrame = 0; nFrame < 8; ++nFrame) {
                pSprite->update(0.05f);
                pSprite->findFrameProp("doaction");
            }
        }
    } catch (const ORV::Exception&) {
        // A broken script.
    }
    return 0;
}
