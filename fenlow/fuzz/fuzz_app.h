// The application that the engine's fuzz targets run against, made once per process: the SDL
// platform with a video driver that only reports the pixel layouts images are made in (nothing
// is shown), the per-user folders inside the process's scratch folder, no log, the bitmap font
// factories and the built-in resources (the system font's glyph sheet); and resources mounted
// for one input at a time.
#pragma once

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/bitmapfont.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/platform/videodriver.h"
#include "fenlow/sdl/sdl_platform.h"
#include "orv2/resource.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qoxfuzz {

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

// The process's application, made on first use; pTarget names the scratch folder.
inline GameApp& fuzzApp(const char* pTarget) {
    static GameApp* s_pApp = nullptr;
    if (s_pApp == nullptr) {
        const std::string& sDir = scratchFolder(pTarget);
        setenv("HOME", sDir.c_str(), 1);
        setenv("XDG_DATA_HOME", (sDir + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (sDir + "/config").c_str(), 1);
        GameApp::disableLogging();
        s_pApp = new GameApp();
        SDLPlatform* pPlatform = new SDLPlatform();
        pPlatform->setVideoDriver(new LayoutVideoDriver());
        s_pApp->setPlatform(pPlatform);
        s_pApp->connectResourceCaches();
        s_pApp->setFrameRate(60);
        registerBitmapFontFactory();
        registerSimpleFontFactory();
        s_pApp->addBuiltinResources();
    }
    return *s_pApp;
}

// Resources in front of every other provider for the object's life (one input).
class InputResources {
public:
    explicit InputResources(GameApp& app)
        : m_app(app), m_pFiles(new ORV::MemoryResourceProvider()),
          m_pNode(app.addResourceProvider(m_pFiles, true)) {}
    ~InputResources() {
        m_app.removeResourceProvider(m_pNode);
        delete m_pFiles;
    }
    InputResources(const InputResources&) = delete;
    InputResources& operator=(const InputResources&) = delete;

    void add(const char* pName, const void* pData, size_t nSize) {
        ORV::SmartPtr<ORV::Resource> pRes(new ORV::Resource(static_cast<int>(nSize), nullptr, true));
        if (nSize > 0) {
            std::memcpy(pRes->getData(), pData, nSize);
        }
        m_pFiles->add(pName, pRes);
    }
    void add(const char* pName, const std::string& sBytes) { add(pName, sBytes.data(), sBytes.size()); }

private:
    GameApp& m_app;                                 // the application the provider is mounted in
    ORV::MemoryResourceProvider* m_pFiles;          // owned once unlinked
    ORV::ListNode<ORV::ResourceProvider*>* m_pNode; // its node in the lookup list
};

// The bytes of an uncompressed 24-bit BMP picture of nW x nH pixels whose colour at (x, y) is
// (r, g, b) = fnColor(x, y) packed as 0xRRGGBB; SDL_image reads it whatever its name.
template <class F>
std::string bmpPicture(int nW, int nH, F fnColor) {
    int nRow = (nW * 3 + 3) / 4 * 4;
    int nImage = nRow * nH;
    std::string s(54 + static_cast<size_t>(nImage), '\0');
    auto put32 = [&s](size_t nAt, uint32_t n) {
        for (int i = 0; i < 4; ++i) {
            s[nAt + static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
        }
    };
    s[0] = 'B';
    s[1] = 'M';
    put32(2, static_cast<uint32_t>(s.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(nW));
    put32(22, static_cast<uint32_t>(nH));
    s[26] = 1;
    s[28] = 24;
    put32(34, static_cast<uint32_t>(nImage));
    for (int nY = 0; nY < nH; ++nY) {
        size_t nLine = 54 + static_cast<size_t>((nH - 1 - nY) * nRow); // bottom-up
        for (int nX = 0; nX < nW; ++nX) {
            uint32_t c = fnColor(nX, nY);
            s[nLine + static_cast<size_t>(nX * 3)] = static_cast<char>(c & 0xFF);
            s[nLine + static_cast<size_t>(nX * 3 + 1)] = static_cast<char>((c >> 8) & 0xFF);
            s[nLine + static_cast<size_t>(nX * 3 + 2)] = static_cast<char>((c >> 16) & 0xFF);
        }
    }
    return s;
}

} // namespace qoxfuzz
