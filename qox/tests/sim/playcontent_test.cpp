// The play screen of each workplace on the repository's generated content (every archive
// folder of qox/content/data mounted, PNG pictures decoded by SDL_image): the set-up completes
// and a frame of each floor is written as a picture. A workplace whose content is not complete
// yet is skipped, naming the first missing resource. QOX_CONTENT_DIR, when set, names another
// data folder to play (for instance a content checkout not landed yet).
#include "qox/sim/playmode.h"

#include "qox/app/helpers.h"
#include "qox/sim/waitress.h"

#include "support/play_fixture.h"
#include "support/virtual_platform.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

const char* const kArchives[] = {"lang_en", "common", "chars0", "chars1",    "scene0",
                                 "scene1",  "scene2", "scene3", "cutscene0", "cutscene1"};

class PlayContentTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PlayContentTest, SetUpCompletesAndAFrameIsWritten) {
    std::string sScene = GetParam();
    qoxtest::TempUser user;
    GameApp app;
    qoxtest::VirtualPlatform* pPlatform = qoxtest::VirtualPlatform::withSdlImages();
    app.setPlatform(pPlatform);
    app.useAudioDriver(pPlatform->m_pAudio, false, true);
    app.connectResourceCaches();
    const char* pData = std::getenv("QOX_CONTENT_DIR");
    std::string sData = pData != nullptr ? pData : std::string(QOX_SOURCE_DIR) + "/qox/content/data";
    for (const char* pArchive : kArchives) {
        std::string sDir = sData + "/" + pArchive;
        struct stat st;
        if (stat(sDir.c_str(), &st) == 0) {
            app.addResourceFolder(sDir.c_str(), false);
        }
    }
    const std::string sRovia = std::string(1, sScene[0]) + "_rovia.anim";
    for (const char* pName :
         {"burbuja_2", "burbuja_3", "burbuja_4", "clock", "text_sales", "text_left", "text_right",
          "clock.anim", "walk_marker.anim", "jarro.anim", "cafe.anim", "blink.anim", "jarro_brillo.anim",
          "posavasos0.anim", "posavasos1.anim", sRovia.c_str()}) {
        if (!app.hasResource(pName) && !app.imageExists(pName)) {
            GTEST_SKIP() << "the content has no " << pName << " yet";
        }
    }
    setGameSeed(3);
    PlayMode* pPlay = new PlayMode(sScene.c_str(), 1, 1, nullptr, 5);
    app.startMode(pPlay);
    try {
        for (int i = 0; i < 200 && !pPlay->isReady(); ++i) {
            app.update(1.0f / 60.0f);
        }
        ASSERT_TRUE(pPlay->isReady());
        // A second of the day, so that the animations and the sparkles have run.
        for (int i = 0; i < 60; ++i) {
            app.update(1.0f / 60.0f);
        }
    } catch (const ORV::Exception& e) {
        FAIL() << e.getClassName() << ": " << e.getMessage();
    }
    EXPECT_EQ(pPlay->getPlayState()->m_pWaitress->getX(), 193);
    EXPECT_TRUE(
        qoxtest::writeFrame(*pPlay, std::string(QOX_TEST_OUT_DIR) + "/play_content_" + sScene + ".bmp"));
}

INSTANTIATE_TEST_SUITE_P(Workplaces, PlayContentTest,
                         ::testing::Values("bar", "disco", "restaurant", "playa"));

} // namespace
