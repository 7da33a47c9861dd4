// The loading dialog with stand-in pictures and the toolkit tests' theme: the clock's ten
// pictures a second (one at most per frame, wrapping after 21), the table with and without the
// tip line centred on the screen, the cursor kept hidden until the update that ends it, and the
// play screen building itself underneath. Its look on the generated content is written by
// gamestats_render_test.
#include "qox/screens/loadingdialog.h"

#include "qox/app/qoxmode.h"
#include "qox/sim/playmode.h"

#include "support/app_harness.h"
#include "support/glyph_sheet.h"
#include "support/play_fixture.h"
#include "support/ui_theme_fixture.h"

#include "fenlow/app/gameapp.h"

#include <gtest/gtest.h>

namespace {

struct LoadingFixture : ::testing::Test {
    void SetUp() override {
        qoxtest::mountSystemFont(harness);
        qoxtest::installThemeFixture(harness.app());
        harness.mount(qoxtest::playCommonFiles());
        pBelow = new QOXMode(1);
        harness.app().startMode(pBelow);
    }
    LoadingDialog* start(const char* pTip) {
        LoadingDialog* pDialog = new LoadingDialog(nullptr);
        if (pTip != nullptr) {
            pDialog->setTip(pTip);
        }
        harness.app().startMode(pDialog);
        return pDialog;
    }
    qoxtest::AppHarness harness;
    QOXMode* pBelow = nullptr;
};

TEST_F(LoadingFixture, TheClockTurnsTenPicturesASecondAndOneAtMostPerFrame) {
    LoadingDialog* pDialog = start(nullptr);
    GameApp& app = harness.app();
    EXPECT_EQ(pDialog->getClockFrame(), 0);
    // 0.03 s frames: a new picture on the 1st, 5th and 9th.
    std::vector<int> vFrames;
    for (int i = 0; i < 10; ++i) {
        app.update(0.03f);
        vFrames.push_back(pDialog->getClockFrame());
    }
    EXPECT_EQ(vFrames, std::vector<int>({1, 1, 1, 1, 2, 2, 2, 2, 3, 3}));
    // A frame of five seconds: one picture.
    app.update(5.0f);
    EXPECT_EQ(pDialog->getClockFrame(), 4);
    // After picture 20 comes 0 again.
    for (int i = 0; i < 17; ++i) {
        app.update(0.11f);
    }
    EXPECT_EQ(pDialog->getClockFrame(), 0);
    EXPECT_EQ(pDialog->getClockHand()->getImage()->getInsPointX(), 0);
    EXPECT_EQ(pDialog->getClockHand()->getImage()->getInsPointY(), 0);
    // The modes below are ticked and drawn.
    EXPECT_EQ(pDialog->getFlags(), 15);
}

TEST_F(LoadingFixture, TheTipLineIsASecondRowAndTheTableIsCentred) {
    struct Case {
        const char* pTip;
        int nRows;
    } cases[] = {{nullptr, 1}, {"", 1}, {"Press Escape to pause the game.", 2}};
    for (const Case& c : cases) {
        LoadingDialog* pDialog = start(c.pTip);
        ORV::SmartPtr<Table> pTable = pDialog->getTable();
        EXPECT_EQ(pTable->getRowCount(), c.nRows);
        int nW = 0, nH = 0, nX = 0, nY = 0;
        pTable->getSize(nW, nH);
        pTable->getPosition(nX, nY);
        EXPECT_EQ(nX, (640 - nW) / 2);
        EXPECT_EQ(nY, (480 - nH) / 2);
        EXPECT_EQ(pTable->getZ(), 10000);
        EXPECT_FALSE(harness.app().isCursorVisible());
        pDialog->finish();
        harness.app().update(0.01f);
        EXPECT_EQ(harness.app().getTopMode(), pBelow);
    }
}

TEST_F(LoadingFixture, FinishShowsTheCursorAndTheLastUpdateHidesIt) {
    LoadingDialog* pDialog = start("tip");
    GameApp& app = harness.app();
    app.update(0.01f);
    EXPECT_FALSE(app.isCursorVisible());
    app.showCursor(true);
    app.update(0.01f);
    EXPECT_FALSE(app.isCursorVisible());
    pDialog->finish();
    EXPECT_TRUE(app.isCursorVisible());
    EXPECT_EQ(app.getTopMode(), pDialog);
    app.update(0.01f);
    EXPECT_EQ(app.getTopMode(), pBelow);
    EXPECT_FALSE(app.isCursorVisible());
}

TEST(LoadingPlayTest, ThePlayScreenBuildsItselfUnderTheLoadingDialog) {
    qoxtest::AppHarness harness;
    qoxtest::mountSystemFont(harness);
    qoxtest::installThemeFixture(harness.app());
    harness.mount(qoxtest::playCommonFiles());
    harness.mount(qoxtest::sceneFiles("bar"));
    GameApp& app = harness.app();
    PlayMode* pPlay = new PlayMode("bar", 1, 1, nullptr, 3);
    app.startMode(pPlay);
    LoadingDialog* pDialog = pPlay->getLoadingDialog();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(app.getTopMode(), pDialog);
    EXPECT_FALSE(pPlay->isVisible());
    int nUpdates = 0;
    while (!pPlay->isReady() && nUpdates < 100) {
        app.update(1.0f / 60.0f);
        ++nUpdates;
        if (!pPlay->isReady()) {
            EXPECT_EQ(app.getTopMode(), pDialog);
        }
    }
    ASSERT_TRUE(pPlay->isReady());
    EXPECT_TRUE(pPlay->isVisible());
    EXPECT_EQ(pPlay->getLoadingDialog(), nullptr);
    // It goes on the next frame, and the play screen shows the cursor again.
    EXPECT_EQ(app.getTopMode(), pDialog);
    app.update(1.0f / 60.0f);
    EXPECT_EQ(app.getTopMode(), pPlay);
    app.update(1.0f / 60.0f);
    EXPECT_TRUE(app.isCursorVisible());
}

} // namespace
