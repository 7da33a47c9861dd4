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
#include "fenlow/app/gameapp.h"
#include "fenlow/platform/videodriver.h"
#include "fenlow/sdl/sdl_platform.h"
#include "orv2/error.h"
#include "orv2/resource.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A video driver that only reports the pixel layouts images are made in.
class LayoutVideoDriver : public IVideoDriver {
public:
    void init(ORV::SmartPtr<Image>) override {}
    void shutdown() override {}
    const char* getName() override { return "Layout only"; }
    bool isAvailable() override { return true; }
    bool setVideoMode(int, int, int) override { return true; }
    bool isFullscreen() override { return false; }
    void setFullscreen(bool) override {}
    int getBitsPerPixel() override { return 32; }
    void setBitsPerPixel(int) override {}
    PixelFormat getOpaquePixelFormat() override {
        return PixelFormat(24, 0, 0x000000FFu, 0x0000FF00u, 0x00FF0000u);
    }
    PixelFormat getAlphaPixelFormat() override {
        return PixelFormat(32, 0xFF000000u, 0x000000FFu, 0x0000FF00u, 0x00FF0000u);
    }
    void setCaption(const char*) override {}
    void toggleFullscreen() override {}
    void minimize() override {}
    void renderFrame() override {}
    void flipScreen() override {}
    void clear(Color) override {}
    void clearAll(Color) override {}
    int getWidth() override { return 640; }
    int getHeight() override { return 480; }
    void getSize(int* pW, int* pH) override {
        *pW = 640;
        *pH = 480;
    }
    int setOption(int) override { return 0; }
    void invalidateScreen() override {}
    void setCursorImage(ORV::SmartPtr<Image>) override {}
    ORV::SmartPtr<Sprite> getCursorSprite() override { return ORV::SmartPtr<Sprite>(); }
    void setCursorVisible(bool) override {}
    bool isCursorVisible() override { return false; }
    void updateSystemCursor(bool) override {}
    void setViewOrigin(int, int) override {}
    void prepareImage(Image*) override {}
};

// The application, made once: per-user folders in a temporary folder, no log.
GameApp* s_pApp = nullptr;
ORV::MemoryResourceProvider* s_pScripts = nullptr;

void setUp() {
    char pTemplate[] = "/tmp/animationloader_fuzz-XXXXXX";
    const char* pDir = mkdtemp(pTemplate);
    if (pDir == nullptr) {
        std::abort();
    }
    setenv("HOME", pDir, 1);
    setenv("XDG_DATA_HOME", pDir, 1);
    setenv("XDG_CONFIG_HOME", pDir, 1);
    GameApp::disableLogging();
    s_pApp = new GameApp();
    SDLPlatform* pPlatform = new SDLPlatform();
    pPlatform->setVideoDriver(new LayoutVideoDriver());
    s_pApp->setPlatform(pPlatform);
    s_pApp->connectResourceCaches();
    s_pApp->setFrameRate(60);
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
