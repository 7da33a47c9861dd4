// The engine as the game sees it: every header of orv2 and fenlow in one translation unit of
// the game's (the include list is written at configure time), and a start-up through the SDL
// platform and drivers, linked the way the game's program is.
#include "engine_headers.inc"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

int countHeaders(const fs::path& root) {
    int nCount = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".h") {
            ++nCount;
        }
    }
    return nCount;
}

// A game's application: its start-up hands the SDL platform one video and one audio driver.
class ProbeApp : public GameApp {
public:
    void init() override {
        SDLPlatform* pPlatform = new SDLPlatform();
        setPlatform(pPlatform);
        pPlatform->setVideoDriver(new D3D7VideoDriver());
        pPlatform->setAudioDriver(new SDLAudioDriver());
        initSystems(320, 240, 0, nullptr);
    }
};

} // namespace

TEST(EngineHeaders, TheProbeIncludesEveryHeaderOfTheTree) {
    fs::path source(QOX_SOURCE_DIR);
    EXPECT_EQ(countHeaders(source / "orv2" / "src") + countHeaders(source / "fenlow" / "src"),
              QOX_ENGINE_HEADER_COUNT)
        << "a header was added or removed since the build was configured";
}

TEST(EngineHeaders, AGameStartsTheSDLDriversThroughThem) {
    fs::path home = fs::path(QOX_TEST_OUT_DIR) / "engine_headers_home";
    fs::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    GameApp::disableLogging();
    GameApp::disableSettingsSave();
    {
        ProbeApp app;
        app.init();
        EXPECT_EQ(320, app.getScreenWidth());
        EXPECT_EQ(240, app.getScreenHeight());
        EXPECT_TRUE(app.isImageCached("greyoverlaypatch"));
    }
    EXPECT_EQ(nullptr, GameApp::get());
}
