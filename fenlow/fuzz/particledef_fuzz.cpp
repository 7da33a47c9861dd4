// Feeds particle definitions to the loader, then runs the emitter for a few frames of a mode.
//
// The input holds up to four definitions separated by '~', named "p0" to "p3" in order; "p0"
// is loaded into an emitter of a fresh mode, which is updated, emits, is hidden and shown, and
// finally hands its particles to the mode, whose list then runs a frame. Exceptions are
// expected; crashes, hangs and leaks are not.
//
// Inputs are kept to what this target means to test, the definitions and the particles:
// pictures are only the cached images "spark" and "strip" and the animation "stars.anim" (no
// other name, so no picture decoder sees fuzzed bytes); nested definitions are named in lower
// case (so they can only reach p0 to p3); and no number is above 1000 in magnitude or not
// finite, no definition asks for more than 4 particles at least or at most, and none has more
// than 3 types, so that each emitter holds a handful of particles and positions stay within
// the screen's integer range (every definition starts with a line "maxparticles 4" that the
// input may only lower).
//
// Seeds (corpus/particledef_fuzz/) are definition texts written by hand: every keyword once, a
// nested pair, a rectangle with fading, animated particles, one definition that names itself
// and two that name each other.
#include "fenlow/app/gameapp.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/effects/particle.h"
#include "fenlow/sdl/sdl_platform.h"
#include "orv2/error.h"
#include "orv2/resource.h"
#include "orv2/tokenfilereader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using ORV::SmartPtr;
using ORV::String;

namespace {

constexpr int kMaxDefinitions = 4;
constexpr int kMaxCount = 4;
constexpr int kMaxTypes = 3;
constexpr double kMaxNumber = 1000.0;

uint32_t s_sparkPixels[3 * 3];
uint32_t s_stripPixels[4 * 1];

ORV::Resource* textResource(const std::string& sText) {
    ORV::Resource* pRes = new ORV::Resource(static_cast<int>(sText.size()), nullptr, true);
    std::copy(sText.begin(), sText.end(), pRes->getData());
    return pRes;
}

// The application with the images and the animation every input may name; made once. The SDL
// platform only lends its image factory, which wraps the pixels below without a video driver.
GameApp* application() {
    static GameApp* s_pApp = nullptr;
    if (s_pApp != nullptr) {
        return s_pApp;
    }
    GameApp::openLog("/dev/null");
    s_pApp = new GameApp();
    s_pApp->setPlatform(new SDLPlatform());
    for (uint32_t& nPixel : s_sparkPixels) {
        nPixel = 0xFF2040FFu;
    }
    for (int i = 0; i < 4; ++i) {
        s_stripPixels[i] = 0xFF000000u | (0x40u * uint32_t(i));
    }
    const unsigned kR = 0x000000FFu;
    const unsigned kG = 0x0000FF00u;
    const unsigned kB = 0x00FF0000u;
    const unsigned kA = 0xFF000000u;
    s_pApp->addImage("spark", s_pApp->createImageFromPixels(s_sparkPixels, 3, 3, 32, 12, kR, kG, kB, kA),
                     true);
    s_pApp->addImage("strip", s_pApp->createImageFromPixels(s_stripPixels, 4, 1, 32, 16, kR, kG, kB, kA),
                     true);
    ORV::MemoryResourceProvider* pFixed = new ORV::MemoryResourceProvider();
    pFixed->add("stars.anim",
                textResource("load spark\nload strip\nseq default fps 10\nadd spark\nadd strip\n"));
    s_pApp->addResourceProvider(pFixed, false);
    return s_pApp;
}

// Whether the definition stays within the sizes above, read the way the loader reads it.
bool isModest(const std::string& sText) {
    ORV::TokenFileReader reader(sText.c_str());
    int nTypes = 0;
    while (!reader.isEmpty()) {
        reader.nextLine();
        ORV::List<String>& lTokens = reader.getTokens();
        for (int i = 0; i < lTokens.getLength(); ++i) {
            double fValue = ORV::toFloat(lTokens.get(i).c_str());
            if (!(std::fabs(fValue) <= kMaxNumber)) {
                return false;
            }
        }
        String sKey = lTokens.get(0).toLower();
        if ((sKey == "maxparticles" || sKey == "minparticles") && lTokens.getLength() > 1 &&
            ORV::toInt(lTokens.get(1).c_str()) > kMaxCount) {
            return false;
        }
        if (sKey == "image" || sKey == "animation" || sKey == "randomframe" || sKey == "emitter") {
            if (++nTypes > kMaxTypes) {
                return false;
            }
        }
        if (lTokens.getLength() > 1) {
            String sName = lTokens.get(1);
            String sLower = sName.toLower();
            bool bPicture = sKey == "image" || sKey == "palette" || sKey == "randomtint";
            bool bAnimation = sKey == "animation" || sKey == "randomframe";
            if ((bPicture && sLower != "spark" && sLower != "strip") ||
                (bAnimation && sLower != "stars.anim") || (sKey == "emitter" && sName != sLower)) {
                return false;
            }
        }
    }
    return true;
}

// Loads p0 into an emitter of a fresh mode and runs it; exceptions end the run.
void run() {
    GameMode mode;
    SmartPtr<ParticleEmitter> pEmitter = new ParticleEmitter(&mode);
    try {
        pEmitter->load("p0");
        pEmitter->setPosition(320, 240);
        for (int i = 0; i < 4; ++i) {
            pEmitter->update(0.25f);
            mode.tick(0.25f);
        }
        pEmitter->emit(-1);
        pEmitter->setVisible(false);
        pEmitter->update(0.5f);
        pEmitter->setVisible(true);
        mode.addParticles(pEmitter->releaseParticles());
        mode.tick(0.5f);
    } catch (const ORV::Exception&) {
    }
    pEmitter = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 4096) {
        return 0;
    }
    std::string sInput(reinterpret_cast<const char*>(pData), nSize);
    std::vector<std::string> definitions(1);
    for (char c : sInput) {
        if (c != '~') {
            definitions.back() += c;
        } else if (static_cast<int>(definitions.size()) < kMaxDefinitions) {
            definitions.emplace_back();
        } else {
            return 0;
        }
    }
    for (const std::string& sText : definitions) {
        if (!isModest(sText)) {
            return 0;
        }
    }

    GameApp* pApp = application();
    ORV::MemoryResourceProvider* pProvider = new ORV::MemoryResourceProvider();
    for (size_t i = 0; i < definitions.size(); ++i) {
        // Without this line the default of 100 would bound the particles of each emitter.
        pProvider->add(("p" + std::to_string(i)).c_str(), textResource("maxparticles 4\n" + definitions[i]));
    }
    ORV::ListNode<ORV::ResourceProvider*>* pNode = pApp->addResourceProvider(pProvider, true);
    ParticleEmitter::clearCache();
    run();
    ParticleEmitter::clearCache();
    pApp->removeResourceProvider(pNode);
    delete pProvider;
    return 0;
}
