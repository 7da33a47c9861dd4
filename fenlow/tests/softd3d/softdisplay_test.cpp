// The software 3D device's display and surfaces: cooperative levels and display modes against
// the presenter's screen, flip chains and off-screen targets presented through the presenter,
// depth-stencil layouts and attachment, and the simulated events of the rest of the system
// (screen taken by another program, desktop mode change, failing scenes) with surface loss and
// restoring.
#include "fenlow/softd3d/softdisplay.h"

#include "fenlow/softd3d/softdevice.h"
#include "fenlow/softd3d/softpresenter.h"
#include "fenlow/softd3d/softsurface.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A screen of a settable mode that records what it is shown.
class RecordingPresenter : public ISoftPresenter {
public:
    // One entry per present() call, kept in call order. It stores the first pixel's value rather
    // than the pointer, so a test can check it after the surface has changed.
    struct Shown {
        int w, h, x, y;
        bool bWhole;
        uint32_t nFirstPixel;
    };
    // Reports the mode held in the fields below, so a test changes the screen by assigning them.
    // Without a screen the outputs stay unwritten; with one, all three pointers must be valid.
    bool getScreenMode(int* pW, int* pH, int* pBpp) override {
        if (!m_bHasScreen) {
            return false;
        }
        *pW = m_nW;
        *pH = m_nH;
        *pBpp = m_nBpp;
        return true;
    }
    bool present(const uint32_t* pPixels, int nPitch, int nW, int nH, int nDstX, int nDstY,
                 bool bWhole) override {
        // pPixels[0] is the top left pixel of the area handed over, not necessarily of the
        // surface, so tests put their marker colour at that corner.
        m_shown.push_back({nW, nH, nDstX, nDstY, bWhole, pPixels[0]});
        m_nLastPitch = nPitch;
        return true;
    }

    bool m_bHasScreen = true;
    int m_nW = 320, m_nH = 200, m_nBpp = 32;
    int m_nLastPitch = 0;
    std::vector<Shown> m_shown;
};

class SoftDisplayTest : public ::testing::Test {
protected:
    // The simulated events are static state shared by every display. Clearing them here also
    // covers a test that left early through a failed ASSERT, which would otherwise pass its events
    // on to the next one.
    void TearDown() override { SoftDisplay::resetSimulation(); }
    RecordingPresenter m_presenter;
};

TEST_F(SoftDisplayTest, FullscreenFlipChainShowsTheBackBufferWhole) {
    SoftDisplay display(&m_presenter);
    SoftSurface* pPrimary = nullptr;
    EXPECT_EQ(kSoftErrNotReady, display.createPrimary(false, &pPrimary)); // no level yet
    ASSERT_EQ(kSoftOk, display.setCooperativeLevel(true));
    EXPECT_EQ(kSoftErrInvalidParams, display.setDisplayMode(640, 480, 32)); // the screen is 320 x 200
    // A depth of 8 is refused on this 32-bit screen, while 0 in the next call is accepted and
    // getDisplayMode reports 32 afterwards.
    EXPECT_EQ(kSoftErrInvalidParams, display.setDisplayMode(320, 200, 8));
    ASSERT_EQ(kSoftOk, display.setDisplayMode(320, 200, 0));
    ASSERT_EQ(kSoftOk, display.createPrimary(true, &pPrimary));
    // The caller owns the surface it gets back. It is declared after the display and so destroyed
    // before it; the back buffer below is only borrowed and must not be wrapped as well.
    std::unique_ptr<SoftSurface> primary(pPrimary);
    SoftSurface* pBack = primary->getBackBuffer();
    ASSERT_NE(nullptr, pBack);
    EXPECT_EQ(SoftSurface::kRenderTarget, pBack->getKind());
    EXPECT_EQ(320, pBack->getWidth());
    EXPECT_EQ(200, pBack->getHeight());
    pBack->getPixels()[0] = 0xABCDEF;
    ASSERT_EQ(kSoftOk, primary->flip());
    ASSERT_EQ(1u, m_presenter.m_shown.size());
    EXPECT_TRUE(m_presenter.m_shown[0].bWhole);
    EXPECT_EQ(320, m_presenter.m_shown[0].w);
    EXPECT_EQ(0xABCDEFu, m_presenter.m_shown[0].nFirstPixel);
    // The pitch is in bytes: 320 pixels of 4 bytes give 1280.
    EXPECT_EQ(320 * 4, m_presenter.m_nLastPitch);
    int nBpp = 0;
    // Outputs that are not wanted may be null.
    ASSERT_EQ(kSoftOk, display.getDisplayMode(nullptr, nullptr, &nBpp));
    EXPECT_EQ(32, nBpp);
}

TEST_F(SoftDisplayTest, WindowedTargetIsCopiedToTheScreenByRectangle) {
    SoftDisplay display(&m_presenter);
    ASSERT_EQ(kSoftOk, display.setCooperativeLevel(false));
    // Setting a mode needs the exclusive level, so even the screen's own mode is refused here.
    EXPECT_EQ(kSoftErrNotReady, display.setDisplayMode(320, 200, 32));
    SoftSurface* p = nullptr;
    EXPECT_EQ(kSoftErrNotReady, display.createPrimary(true, &p)); // flip chains are exclusive
    ASSERT_EQ(kSoftOk, display.createPrimary(false, &p));
    std::unique_ptr<SoftSurface> primary(p);
    EXPECT_EQ(nullptr, primary->getBackBuffer());
    EXPECT_EQ(kSoftErrNotReady, primary->flip());
    ASSERT_EQ(kSoftOk, display.createRenderTarget(100, 50, &p));
    std::unique_ptr<SoftSurface> target(p);
    // Pixel (20, 10) of a target 100 wide has index 10 * 100 + 20 = 1020. It is the top left
    // corner of the source rectangle below, hence the first pixel presented.
    target->getPixels()[10 * 100 + 20] = 0x123456;
    // Rectangles are left, top, right, bottom with the far edges excluded: 5 to 35 and 6 to 26
    // make 30 x 20, the same size as the source. The destination's corner becomes the position on
    // the screen.
    ASSERT_EQ(kSoftOk, primary->blt(SoftRect{5, 6, 35, 26}, target.get(), SoftRect{20, 10, 50, 30}));
    ASSERT_EQ(1u, m_presenter.m_shown.size());
    const auto& shown = m_presenter.m_shown[0];
    EXPECT_FALSE(shown.bWhole);
    EXPECT_EQ(30, shown.w);
    EXPECT_EQ(20, shown.h);
    EXPECT_EQ(5, shown.x);
    EXPECT_EQ(6, shown.y);
    EXPECT_EQ(0x123456u, shown.nFirstPixel);
    // The destination is 60 wide and the source 30; a copy to the screen does not stretch.
    EXPECT_EQ(kSoftErrUnsupported,
              primary->blt(SoftRect{0, 0, 60, 20}, target.get(), SoftRect{20, 10, 50, 30}));
    // The sizes agree this time, but the source reaches down to row 60 of a target 50 high.
    EXPECT_EQ(kSoftErrInvalidParams,
              primary->blt(SoftRect{0, 0, 30, 60}, target.get(), SoftRect{0, 0, 30, 60}));
}

TEST_F(SoftDisplayTest, DepthStencilLayoutsAndAttachment) {
    SoftDisplay display(&m_presenter);
    const std::vector<SoftDepthFormat> formats = display.getDepthFormats();
    ASSERT_EQ(3u, formats.size());
    EXPECT_EQ(0, formats[0].nStencilBits);
    EXPECT_EQ(1, formats[1].nStencilBits);
    EXPECT_EQ(8, formats[2].nStencilBits);
    SoftSurface* p = nullptr;
    // A stencil size from the list is not enough: 8 stencil bits are offered, but not paired with
    // 32.
    EXPECT_EQ(kSoftErrUnsupported, display.createDepthStencil(10, 10, SoftDepthFormat{32, 8}, &p));
    ASSERT_EQ(kSoftOk, display.createDepthStencil(10, 10, SoftDepthFormat{15, 1}, &p));
    std::unique_ptr<SoftSurface> small(p);
    ASSERT_EQ(kSoftOk, display.createRenderTarget(20, 10, &p));
    std::unique_ptr<SoftSurface> target(p);
    EXPECT_EQ(kSoftErrInvalidParams, target->attachDepthStencil(small.get())); // too narrow
    // The size fits here, so it is the kind that is refused: a depth-stencil surface cannot have
    // one attached to it.
    EXPECT_EQ(kSoftErrInvalidParams, small->attachDepthStencil(small.get()));
    ASSERT_EQ(kSoftOk, display.createDepthStencil(20, 10, SoftDepthFormat{15, 1}, &p));
    std::unique_ptr<SoftSurface> fits(p);
    // Attached before the device is made, which then reports this surface as its own
    // depth-stencil.
    ASSERT_EQ(kSoftOk, target->attachDepthStencil(fits.get()));
    SoftDevice* pDevice = nullptr;
    ASSERT_EQ(kSoftOk, display.createDevice(target.get(), &pDevice));
    std::unique_ptr<SoftDevice> device(pDevice);
    EXPECT_EQ(fits.get(), device->getDepthStencil());
    // A 1-bit stencil buffer keeps only the low bit.
    device->clear(kSoftClearStencil, 0, 0, 0xFF);
    EXPECT_EQ(1u, fits->getStencilValue(3, 3));
    // Only a surface that can be rendered to may carry a device; a depth-stencil surface is
    // refused.
    EXPECT_EQ(kSoftErrInvalidParams, display.createDevice(fits.get(), &pDevice));
}

TEST_F(SoftDisplayTest, ScreenTakenByAnotherProgramLosesSurfacesUntilRestored) {
    SoftDisplay full(&m_presenter);
    ASSERT_EQ(kSoftOk, full.setCooperativeLevel(true));
    // A second display on the same presenter, at the windowed level, shows that one event gives a
    // different error for each level.
    SoftDisplay window(&m_presenter);
    ASSERT_EQ(kSoftOk, window.setCooperativeLevel(false));
    SoftSurface* p = nullptr;
    ASSERT_EQ(kSoftOk, full.createPrimary(true, &p));
    std::unique_ptr<SoftSurface> primary(p);
    SoftDevice* pDevice = nullptr;
    ASSERT_EQ(kSoftOk, full.createDevice(primary->getBackBuffer(), &pDevice));
    std::unique_ptr<SoftDevice> device(pDevice);

    SoftDisplay::simulateDisplayTaken(true);
    EXPECT_EQ(kSoftErrNoExclusiveMode, full.testCooperativeLevel());
    EXPECT_EQ(kSoftErrExclusiveModeTaken, window.testCooperativeLevel());
    // Raising the level fails too while the other program holds the screen.
    EXPECT_EQ(kSoftErrExclusiveModeTaken, window.setCooperativeLevel(true));
    EXPECT_TRUE(primary->isLost());
    EXPECT_EQ(kSoftErrSurfaceLost, primary->flip());
    // The device fails through its render target, the back buffer, which was lost together with
    // the primary.
    EXPECT_EQ(kSoftErrSurfaceLost, device->beginScene());
    // Restoring cannot succeed before the screen is back, so a caller has to wait for
    // testCooperativeLevel to return kSoftOk first.
    EXPECT_EQ(kSoftErrNoExclusiveMode, primary->restore());

    SoftDisplay::simulateDisplayTaken(false);
    EXPECT_EQ(kSoftOk, full.testCooperativeLevel());
    EXPECT_TRUE(primary->isLost()); // until restored
    // Restoring the primary brings its back buffer along, and the existing device works again
    // without being remade.
    ASSERT_EQ(kSoftOk, primary->restore());
    EXPECT_FALSE(primary->getBackBuffer()->isLost());
    EXPECT_EQ(kSoftOk, primary->flip());
    EXPECT_EQ(kSoftOk, device->beginScene());
}

TEST_F(SoftDisplayTest, DesktopModeChangeMakesWindowedDisplaysWrongAndSceneFailuresAreCounted) {
    SoftDisplay full(&m_presenter);
    ASSERT_EQ(kSoftOk, full.setCooperativeLevel(true));
    SoftDisplay window(&m_presenter);
    ASSERT_EQ(kSoftOk, window.setCooperativeLevel(false));
    SoftSurface* p = nullptr;
    ASSERT_EQ(kSoftOk, window.createRenderTarget(8, 8, &p));
    std::unique_ptr<SoftSurface> target(p);
    // The event reaches the displays that exist at this moment: the windowed one and its surface
    // are hit, the exclusive one keeps working.
    SoftDisplay::simulateDesktopModeChange();
    EXPECT_EQ(kSoftErrWrongMode, window.testCooperativeLevel());
    EXPECT_EQ(kSoftOk, full.testCooperativeLevel());
    EXPECT_TRUE(target->isLost());
    // A display made afterwards is fine, and so are its surfaces and devices.
    SoftDisplay again(&m_presenter);
    ASSERT_EQ(kSoftOk, again.setCooperativeLevel(false));
    EXPECT_EQ(kSoftOk, again.testCooperativeLevel());
    ASSERT_EQ(kSoftOk, again.createRenderTarget(8, 8, &p));
    std::unique_ptr<SoftSurface> fresh(p);
    SoftDevice* pDevice = nullptr;
    ASSERT_EQ(kSoftOk, again.createDevice(fresh.get(), &pDevice));
    std::unique_ptr<SoftDevice> device(pDevice);
    // Each beginScene uses up one of the two failures, so the third call succeeds with no restore
    // in between.
    SoftDisplay::simulateSceneFailures(2);
    EXPECT_EQ(kSoftErrSurfaceLost, device->beginScene());
    EXPECT_EQ(kSoftErrSurfaceLost, device->beginScene());
    EXPECT_EQ(kSoftOk, device->beginScene());
}

TEST_F(SoftDisplayTest, WithoutAScreenNothingCanBeMade) {
    // Taken away before the display is constructed, so the display never sees a screen. The level
    // can still be set, but anything that needs the screen's mode fails.
    m_presenter.m_bHasScreen = false;
    SoftDisplay display(&m_presenter);
    ASSERT_EQ(kSoftOk, display.setCooperativeLevel(false));
    SoftSurface* p = nullptr;
    EXPECT_EQ(kSoftErrNotReady, display.createPrimary(false, &p));
    EXPECT_EQ(kSoftErrNotReady, display.getDisplayMode(nullptr, nullptr, nullptr));
    // The zero width gives kSoftErrInvalidParams, not the kSoftErrNotReady of the calls above.
    EXPECT_EQ(kSoftErrInvalidParams, display.createRenderTarget(0, 10, &p));
}

} // namespace
