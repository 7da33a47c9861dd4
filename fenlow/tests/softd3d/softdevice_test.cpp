// The software 3D device's drawing: coverage by the top-left fill rule with pixel centres on
// integers, affine texturing with texel centres and bilinear filtering (checked against a
// straightforward floating-point evaluation), the texture stage, alpha test, stencil and the
// blend factors, clearing, guard-band clipping, culling and the refusals of the state setters.
#include "fenlow/softd3d/softdevice.h"

#include "fenlow/softd3d/softdisplay.h"
#include "fenlow/softd3d/softpresenter.h"
#include "fenlow/softd3d/softsurface.h"
#include "fenlow/softd3d/softtexture.h"
#include "support/kernel_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// A screen of a fixed size that takes no frames.
class NullPresenter : public ISoftPresenter {
public:
    bool getScreenMode(int* pW, int* pH, int* pBpp) override {
        *pW = 64;
        *pH = 48;
        *pBpp = 32;
        return true;
    }
    bool present(const uint32_t*, int, int, int, int, int, bool) override { return true; }
};

// A device on a W x H target (with an 8-bit stencil buffer when asked), whose projection maps
// x 0..W and y 0..H onto the target with y down, so vertex coordinates are pixel coordinates.
// Every test runs with the vector pixel kernels and with the portable ones.
class DeviceFixture : public ::testing::TestWithParam<bool> {
protected:
    DeviceFixture() : m_kernels(GetParam()) {}

    void make(int nW, int nH, bool bStencil = false) {
        m_display.reset(new SoftDisplay(&m_presenter));
        ASSERT_EQ(kSoftOk, m_display->setCooperativeLevel(false));
        SoftSurface* pTarget = nullptr;
        ASSERT_EQ(kSoftOk, m_display->createRenderTarget(nW, nH, &pTarget));
        m_target.reset(pTarget);
        if (bStencil) {
            SoftSurface* pStencil = nullptr;
            ASSERT_EQ(kSoftOk, m_display->createDepthStencil(nW, nH, SoftDepthFormat{24, 8}, &pStencil));
            m_stencil.reset(pStencil);
            ASSERT_EQ(kSoftOk, m_target->attachDepthStencil(pStencil));
        }
        SoftDevice* pDevice = nullptr;
        ASSERT_EQ(kSoftOk, m_display->createDevice(pTarget, &pDevice));
        m_device.reset(pDevice);
        m_device->setTransform(kSoftTransformProjection,
                               softMatrixOrthoOffCenter(0.0f, float(nW), float(nH), 0.0f, -1.0f, 1.0f));
        m_device->setRenderState(kSoftRsCullMode, kSoftCullNone);
        ASSERT_EQ(kSoftOk, m_device->beginScene());
    }
    void TearDown() override {
        m_device.reset();
        m_target.reset();
        m_stencil.reset();
        m_display.reset();
    }

    // A texture filled by fnTexel(x, y) -> 0xAARRGGBB.
    template <class F>
    SoftTexture* makeTexture(int nW, int nH, SoftTextureFormat format, F fnTexel) {
        SoftTexture* pTex = nullptr;
        EXPECT_EQ(kSoftOk, SoftTexture::create(&nW, &nH, format, &pTex));
        void* pBits = nullptr;
        int nPitch = 0;
        EXPECT_EQ(kSoftOk, pTex->lock(&pBits, &nPitch));
        for (int y = 0; y < nH; ++y) {
            for (int x = 0; x < nW; ++x) {
                const uint32_t c = fnTexel(x, y);
                uint8_t* p = static_cast<uint8_t*>(pBits) + y * nPitch + x * pTex->getBytesPerTexel();
                if (format == kSoftTexA8R8G8B8) {
                    std::memcpy(p, &c, 4);
                } else {
                    p[0] = uint8_t(c);
                    p[1] = uint8_t(c >> 8);
                    p[2] = uint8_t(c >> 16);
                }
            }
        }
        EXPECT_EQ(kSoftOk, pTex->unlock());
        m_textures.emplace_back(pTex);
        return pTex;
    }

    // An axis-aligned quad as a strip, colour c, texture coordinates u0..u1, v0..v1.
    void quad(float x0, float y0, float x1, float y1, uint32_t c, float u0 = 0, float v0 = 0, float u1 = 1,
              float v1 = 1) {
        const SoftVertex v[4] = {
            {x0, y0, 0, c, u0, v0}, {x1, y0, 0, c, u1, v0}, {x0, y1, 0, c, u0, v1}, {x1, y1, 0, c, u1, v1}};
        ASSERT_EQ(kSoftOk, m_device->drawPrimitive(kSoftPrimTriangleStrip, v, 4));
    }
    uint32_t px(int x, int y) const { return m_target->getPixel(x, y); }
    void fill(uint32_t c) { m_device->clear(kSoftClearTarget, c, 0, 0); }
    void useBlend(SoftBlend src, SoftBlend dst) {
        m_device->setRenderState(kSoftRsAlphaBlendEnable, 1);
        m_device->setRenderState(kSoftRsSrcBlend, src);
        m_device->setRenderState(kSoftRsDestBlend, dst);
    }
    void useModulate() {
        m_device->setTextureStageState(0, kSoftTssColorOp, kSoftTopModulate);
        m_device->setTextureStageState(0, kSoftTssColorArg1, kSoftTaTexture);
        m_device->setTextureStageState(0, kSoftTssColorArg2, kSoftTaDiffuse);
        m_device->setTextureStageState(0, kSoftTssAlphaOp, kSoftTopModulate);
        m_device->setTextureStageState(0, kSoftTssAlphaArg1, kSoftTaTexture);
        m_device->setTextureStageState(0, kSoftTssAlphaArg2, kSoftTaDiffuse);
    }

    qoxtest::KernelChoice m_kernels; // the pixel kernels of this instance
    NullPresenter m_presenter;
    std::unique_ptr<SoftDisplay> m_display;
    std::unique_ptr<SoftSurface> m_target;
    std::unique_ptr<SoftSurface> m_stencil;
    std::unique_ptr<SoftDevice> m_device;
    std::vector<std::unique_ptr<SoftTexture>> m_textures;
};

uint8_t chan(uint32_t c, int nShift) {
    return uint8_t((c >> nShift) & 0xFF);
}

// ---- Coverage ----

TEST_P(DeviceFixture, HalfPixelQuadCoversTheColumnsAndRowsWhoseCentresItContains) {
    make(200, 100);
    fill(0);
    quad(83.5f, 33.5f, 115.5f, 65.5f, 0xFFFFFFFF);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            const bool bInside = x >= 84 && x <= 115 && y >= 34 && y <= 65;
            ASSERT_EQ(bInside ? 0xFFFFFFu : 0u, px(x, y)) << x << "," << y;
        }
    }
}

TEST_P(DeviceFixture, EdgesThroughPixelCentresBelongToTheTopAndLeftOnly) {
    make(16, 16);
    fill(0);
    // Edges exactly on centres: the left column and top row are in, the right and bottom out.
    quad(2.0f, 3.0f, 6.0f, 8.0f, 0xFFFFFFFF);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool bInside = x >= 2 && x < 6 && y >= 3 && y < 8;
            ASSERT_EQ(bInside ? 0xFFFFFFu : 0u, px(x, y)) << x << "," << y;
        }
    }
}

TEST_P(DeviceFixture, TrianglesSharingEdgesDrawEveryPixelOnce) {
    make(40, 40);
    fill(0);
    useBlend(kSoftBlendSrcAlpha, kSoftBlendOne);
    // A fan of 12 triangles around a centre on a pixel centre, spokes through pixel centres and
    // between them; adding 0x40 twice anywhere would show as 0x80.
    std::vector<SoftVertex> fan;
    fan.push_back({20.0f, 20.0f, 0, 0xFF404040u, 0, 0});
    for (int i = 0; i <= 12; ++i) {
        const double a = i * 2.0 * M_PI / 12.0;
        fan.push_back({float(20 + std::round(15 * std::cos(a))), float(20 + std::round(15 * std::sin(a))), 0,
                       0xFF404040u, 0, 0});
    }
    ASSERT_EQ(kSoftOk, m_device->drawPrimitive(kSoftPrimTriangleFan, fan.data(), int(fan.size())));
    int nCovered = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const uint32_t c = px(x, y);
            ASSERT_TRUE(c == 0 || c == 0x404040u) << x << "," << y << " " << std::hex << c;
            nCovered += c != 0;
        }
    }
    EXPECT_GT(nCovered, 500);
    EXPECT_EQ(0x404040u, px(20, 20));
}

TEST_P(DeviceFixture, CullModesDropTrianglesByScreenWinding) {
    make(8, 8);
    // Clockwise on the screen (y down): right, then down-left.
    const SoftVertex cw[3] = {
        {0, 0, 0, 0xFFFFFFFF, 0, 0}, {8, 0, 0, 0xFFFFFFFF, 0, 0}, {0, 8, 0, 0xFFFFFFFF, 0, 0}};
    const SoftVertex ccw[3] = {cw[0], cw[2], cw[1]};
    const struct {
        SoftCull cull;
        bool bCw, bCcw;
    } cases[] = {{kSoftCullNone, true, true}, {kSoftCullCW, false, true}, {kSoftCullCCW, true, false}};
    for (const auto& c : cases) {
        m_device->setRenderState(kSoftRsCullMode, c.cull);
        fill(0);
        m_device->drawPrimitive(kSoftPrimTriangleList, cw, 3);
        EXPECT_EQ(c.bCw, px(1, 1) != 0) << c.cull;
        fill(0);
        m_device->drawPrimitive(kSoftPrimTriangleList, ccw, 3);
        EXPECT_EQ(c.bCcw, px(1, 1) != 0) << c.cull;
    }
}

TEST_P(DeviceFixture, HugeTrianglesAreClippedAndStillFillTheTarget) {
    make(32, 24);
    fill(0);
    const SoftVertex v[3] = {{-1.0e7f, -1.0e7f, 0, 0xFF123456u, 0, 0},
                             {3.0e7f, -1.0e7f, 0, 0xFF123456u, 0, 0},
                             {-1.0e7f, 3.0e7f, 0, 0xFF123456u, 0, 0}};
    ASSERT_EQ(kSoftOk, m_device->drawPrimitive(kSoftPrimTriangleList, v, 3));
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(0x123456u, px(x, y)) << x << "," << y;
        }
    }
}

TEST_P(DeviceFixture, ViewportLimitsDrawingAndClearing) {
    make(20, 20);
    fill(0x010203);
    ASSERT_EQ(kSoftOk, m_device->setViewport(SoftViewport{5, 5, 10, 10, 0, 1}));
    m_device->clear(kSoftClearTarget, 0xAABBCC, 0, 0);
    EXPECT_EQ(0x010203u, px(4, 4));
    EXPECT_EQ(0xAABBCCu, px(5, 5));
    EXPECT_EQ(0xAABBCCu, px(14, 14));
    EXPECT_EQ(0x010203u, px(15, 15));
    // The projection now maps onto the viewport; a quad covering it all draws only inside.
    quad(-100, -100, 100, 100, 0xFF00FF00u);
    EXPECT_EQ(0x010203u, px(4, 10));
    EXPECT_EQ(0x00FF00u, px(10, 10));
    EXPECT_EQ(kSoftErrInvalidParams, m_device->setViewport(SoftViewport{15, 0, 10, 10, 0, 1}));
}

// ---- Texturing ----

TEST_P(DeviceFixture, OneTexelPerPixelCopiesTexelsExactlyInBothLayouts) {
    for (SoftTextureFormat format : {kSoftTexA8R8G8B8, kSoftTexR8G8B8}) {
        make(40, 30);
        useModulate();
        m_device->setTextureStageState(0, kSoftTssMagFilter, kSoftFilterLinear);
        m_device->setTextureStageState(0, kSoftTssMinFilter, kSoftFilterLinear);
        auto texel = [](int x, int y) {
            return 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | 0x33;
        };
        SoftTexture* pTex = makeTexture(32, 16, format, texel);
        m_device->setTexture(0, pTex);
        fill(0);
        // Texel centres on pixel centres: the quad starts half a pixel before column 3.
        quad(2.5f, 4.5f, 34.5f, 20.5f, 0xFFFFFFFF);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 32; ++x) {
                ASSERT_EQ(texel(x, y) & 0xFFFFFF, px(x + 3, y + 5)) << x << "," << y;
            }
        }
        EXPECT_EQ(0u, px(2, 5));
        EXPECT_EQ(0u, px(35, 5));
        TearDown();
    }
}

// The bilinear value at texel coordinates (s, t) (texel centres on integers) of a function,
// with clamped addressing, in floating point.
template <class F>
double bilinearRef(F fnTexel, int nW, int nH, double s, double t, int nShift) {
    const int x0 = int(std::floor(s));
    const int y0 = int(std::floor(t));
    const double fx = s - x0;
    const double fy = t - y0;
    auto at = [&](int x, int y) {
        x = x < 0 ? 0 : (x >= nW ? nW - 1 : x);
        y = y < 0 ? 0 : (y >= nH ? nH - 1 : y);
        return double((fnTexel(x, y) >> nShift) & 0xFF);
    };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
           (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

TEST_P(DeviceFixture, BilinearMagnificationMatchesTheFloatingPointFilter) {
    make(64, 64);
    useModulate();
    m_device->setTextureStageState(0, kSoftTssMagFilter, kSoftFilterLinear);
    m_device->setTextureStageState(0, kSoftTssAddressU, kSoftAddressClamp);
    m_device->setTextureStageState(0, kSoftTssAddressV, kSoftAddressClamp);
    auto texel = [](int x, int y) {
        return uint32_t(((x * 37 + y * 11) & 0xFF) << 24 | ((x * 71) & 0xFF) << 16 | ((y * 53) & 0xFF) << 8 |
                        ((x * y * 7) & 0xFF));
    };
    SoftTexture* pTex = makeTexture(8, 8, kSoftTexA8R8G8B8, texel);
    m_device->setTexture(0, pTex);
    fill(0);
    // 8 texels over 40 pixels, from x = 3.2: five pixels per texel, not on texel centres.
    quad(3.2f, 5.7f, 43.2f, 45.7f, 0xFFFFFFFF);
    int nChecked = 0;
    for (int y = 6; y <= 45; ++y) {
        for (int x = 4; x <= 43; ++x) {
            const double s = (x - 3.2) / 40.0 * 8.0 - 0.5;
            const double t = (y - 5.7) / 40.0 * 8.0 - 0.5;
            // The target keeps colour only: compare the colour channels (alpha shows in blending).
            for (int nShift : {0, 8, 16}) {
                const double fRef = bilinearRef(texel, 8, 8, s, t, nShift);
                ASSERT_NEAR(fRef, chan(px(x, y), nShift), 1.5) << x << "," << y << " channel " << nShift;
            }
            ++nChecked;
        }
    }
    EXPECT_EQ(40 * 40, nChecked);
}

TEST_P(DeviceFixture, AddressingClampsOrRepeatsAndPointFilteringPicksTheNearestTexel) {
    make(16, 4);
    useModulate();
    auto texel = [](int x, int) {
        return 0xFF000000u | uint32_t(x == 0 ? 0x10 : (x == 1 ? 0x20 : (x == 2 ? 0x30 : 0x40)));
    };
    SoftTexture* pTex = makeTexture(4, 1, kSoftTexA8R8G8B8, texel);
    m_device->setTexture(0, pTex);
    m_device->setTextureStageState(0, kSoftTssMagFilter, kSoftFilterPoint);
    // u from -1 to 3 over 16 pixels: one texel per pixel... over four repeats of the texture.
    m_device->setTextureStageState(0, kSoftTssAddressU, kSoftAddressWrap);
    fill(0);
    quad(-0.5f, -0.5f, 15.5f, 3.5f, 0xFFFFFFFF, -1.0f, 0.0f, 3.0f, 1.0f);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(texel(x % 4, 0) & 0xFF, px(x, 1) & 0xFF) << "wrap " << x;
    }
    m_device->setTextureStageState(0, kSoftTssAddressU, kSoftAddressClamp);
    fill(0);
    quad(-0.5f, -0.5f, 15.5f, 3.5f, 0xFFFFFFFF, -1.0f, 0.0f, 3.0f, 1.0f);
    for (int x = 0; x < 16; ++x) {
        const int nTexel = x < 4 ? 0 : (x < 8 ? x - 4 : 3);
        EXPECT_EQ(texel(nTexel, 0) & 0xFF, px(x, 1) & 0xFF) << "clamp " << x;
    }
}

// ---- Stage, tests and blending ----

TEST_P(DeviceFixture, TextureTimesVertexColourThenBlendFactors) {
    make(8, 8);
    useModulate();
    SoftTexture* pTex = makeTexture(1, 1, kSoftTexA8R8G8B8, [](int, int) { return 0xC0FF8040u; });
    m_device->setTexture(0, pTex);
    const uint32_t nDiffuse = 0x80FFFF80u; // alpha 128, blue halved
    // source = (r 0xFF, g 0x80, b round(0x40 * 0x80 / 255) = 0x20), alpha round(0xC0 * 0x80 / 255) = 0x60
    const uint32_t nDst = 0x204060;
    struct Case {
        SoftBlend src, dst;
        uint32_t expected;
    };
    auto mix = [](int s, int d, int a) { return int(std::lround((s * a + d * (255 - a)) / 255.0)); };
    auto add = [](int s, int d, int a) { return std::min(255, int(std::lround(s * a / 255.0)) + d); };
    const Case cases[] = {
        {kSoftBlendOne, kSoftBlendZero, 0xFF8020u},
        {kSoftBlendSrcAlpha, kSoftBlendInvSrcAlpha,
         uint32_t(mix(0xFF, 0x20, 0x60) << 16 | mix(0x80, 0x40, 0x60) << 8 | mix(0x20, 0x60, 0x60))},
        {kSoftBlendSrcAlpha, kSoftBlendOne,
         uint32_t(add(0xFF, 0x20, 0x60) << 16 | add(0x80, 0x40, 0x60) << 8 | add(0x20, 0x60, 0x60))},
        {kSoftBlendZero, kSoftBlendOne, nDst},
        {kSoftBlendInvSrcAlpha, kSoftBlendSrcAlpha,
         uint32_t(mix(0x20, 0xFF, 0x60) << 16 | mix(0x40, 0x80, 0x60) << 8 | mix(0x60, 0x20, 0x60))},
    };
    for (const Case& c : cases) {
        useBlend(c.src, c.dst);
        fill(nDst);
        quad(0, 0, 8, 8, nDiffuse);
        EXPECT_EQ(c.expected, px(3, 3)) << std::hex << c.src << "/" << c.dst << " got " << px(3, 3);
    }
    // Blending off writes the source whatever the factors say.
    m_device->setRenderState(kSoftRsAlphaBlendEnable, 0);
    fill(nDst);
    quad(0, 0, 8, 8, nDiffuse);
    EXPECT_EQ(0xFF8020u, px(3, 3));
    // Without a texture the vertex colour is drawn.
    m_device->setTexture(0, nullptr);
    quad(0, 0, 8, 8, 0xFF0A0B0Cu);
    EXPECT_EQ(0x0A0B0Cu, px(3, 3));
}

TEST_P(DeviceFixture, VertexColoursAreInterpolatedAcrossTheTriangle) {
    make(64, 4);
    m_device->setTexture(0, nullptr);
    useModulate();
    fill(0);
    const SoftVertex v[4] = {{-0.5f, -0.5f, 0, 0xFF000000u, 0, 0},
                             {63.5f, -0.5f, 0, 0xFFFC0000u, 0, 0},
                             {-0.5f, 3.5f, 0, 0xFF000000u, 0, 0},
                             {63.5f, 3.5f, 0, 0xFFFC0000u, 0, 0}};
    ASSERT_EQ(kSoftOk, m_device->drawPrimitive(kSoftPrimTriangleStrip, v, 4));
    for (int x = 0; x < 64; ++x) {
        // red rises by 0xFC / 64 per pixel, sampled at the pixel centre
        EXPECT_NEAR((x + 0.5) * 0xFC / 64.0, chan(px(x, 2), 16), 0.51) << x;
    }
}

TEST_P(DeviceFixture, AlphaTestAndStencilDecideWhichPixelsChange) {
    make(8, 2, true);
    useModulate();
    // Alpha 0 in the left half, 0x80 in the right half.
    SoftTexture* pTex =
        makeTexture(8, 1, kSoftTexA8R8G8B8, [](int x, int) { return x < 4 ? 0x00FFFFFFu : 0x80FFFFFFu; });
    m_device->setTexture(0, pTex);
    m_device->clear(kSoftClearTarget | kSoftClearStencil, 0, 0, 0);
    // Write the mask where alpha > 0, drawing nothing into the colour buffer.
    useBlend(kSoftBlendZero, kSoftBlendOne);
    m_device->setRenderState(kSoftRsAlphaTestEnable, 1);
    m_device->setRenderState(kSoftRsAlphaFunc, kSoftCmpGreater);
    m_device->setRenderState(kSoftRsAlphaRef, 0);
    m_device->setRenderState(kSoftRsStencilEnable, 1);
    m_device->setRenderState(kSoftRsStencilFunc, kSoftCmpAlways);
    m_device->setRenderState(kSoftRsStencilRef, 1);
    m_device->setRenderState(kSoftRsStencilMask, 1);
    m_device->setRenderState(kSoftRsStencilPass, kSoftStencilReplace);
    m_device->setRenderState(kSoftRsStencilFail, kSoftStencilReplace);
    quad(-0.5f, -0.5f, 7.5f, 1.5f, 0xFFFFFFFF);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(0u, px(x, 0)) << x;
        EXPECT_EQ(x < 4 ? 0u : 1u, m_stencil->getStencilValue(x, 0)) << x;
    }
    // Draw a flat colour only where the mask is 1.
    m_device->setRenderState(kSoftRsAlphaTestEnable, 0);
    m_device->setRenderState(kSoftRsStencilFunc, kSoftCmpEqual);
    m_device->setRenderState(kSoftRsStencilPass, kSoftStencilKeep);
    m_device->setRenderState(kSoftRsStencilFail, kSoftStencilKeep);
    useBlend(kSoftBlendOne, kSoftBlendZero);
    m_device->setTexture(0, nullptr);
    quad(-0.5f, -0.5f, 7.5f, 1.5f, 0xFF00FF00u);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(x < 4 ? 0u : 0x00FF00u, px(x, 1)) << x;
    }
    // Clearing the stencil buffer lifts the mask; without the stencil test everything draws.
    m_device->clear(kSoftClearStencil, 0, 0, 0);
    EXPECT_EQ(0u, m_stencil->getStencilValue(6, 0));
    m_device->setRenderState(kSoftRsStencilEnable, 0);
    quad(-0.5f, -0.5f, 7.5f, 1.5f, 0xFF0000FFu);
    EXPECT_EQ(0x0000FFu, px(0, 0));
}

// ---- One-pass rectangles and the kernel twins ----

TEST_P(DeviceFixture, AxisAlignedQuadsCoverAndShadeExactlyLikeTheirTwoTriangles) {
    make(48, 40);
    useModulate();
    m_device->setTextureStageState(0, kSoftTssMagFilter, kSoftFilterLinear);
    m_device->setTextureStageState(0, kSoftTssMinFilter, kSoftFilterLinear);
    useBlend(kSoftBlendSrcAlpha, kSoftBlendOne); // a pixel drawn twice would show
    SoftTexture* pTex = makeTexture(16, 16, kSoftTexA8R8G8B8, [](int x, int y) {
        return uint32_t((x * 16 + y) & 0xFF) << 24 | uint32_t(x * 15) << 16 | uint32_t(y * 15) << 8 | 0x40;
    });
    const struct {
        float x0, y0, x1, y1; // corners
        float u1, v1;         // texture coordinates of the far corner (the near one is 0, 0)
        uint32_t nColor;
    } quads[] = {
        {2.5f, 3.5f, 18.5f, 19.5f, 1.0f, 1.0f, 0xFFFFFFFFu},     // texel centres on pixel centres
        {3.0f, 4.0f, 11.0f, 9.0f, 1.0f, 1.0f, 0x80FFFFFFu},      // edges through pixel centres
        {3.2f, 5.7f, 43.2f, 38.7f, 1.0f, 1.0f, 0xC060A0FFu},     // magnified, fractional edges
        {40.6f, -6.3f, 55.1f, 12.2f, 2.0f, 1.5f, 0xFFFFFFFFu},   // beyond the target's corner
        {20.4f, 20.4f, 20.6f, 20.6f, 1.0f, 1.0f, 0xFFFFFFFFu},   // smaller than a pixel
        {30.0f, 10.25f, 34.0f, 10.75f, 0.5f, 0.25f, 0xFF102030u} // one row's worth
    };
    for (const auto& q : quads) {
        for (bool bTextured : {true, false}) {
            m_device->setTexture(0, bTextured ? pTex : nullptr);
            const SoftVertex v[4] = {{q.x0, q.y0, 0, q.nColor, 0, 0},
                                     {q.x1, q.y0, 0, q.nColor, q.u1, 0},
                                     {q.x0, q.y1, 0, q.nColor, 0, q.v1},
                                     {q.x1, q.y1, 0, q.nColor, q.u1, q.v1}};
            auto frame = [&](SoftPrimitive type, const SoftVertex* pV, int n) {
                fill(0x102030);
                EXPECT_EQ(kSoftOk, m_device->drawPrimitive(type, pV, n));
                std::vector<uint32_t> pixels;
                for (int y = 0; y < 40; ++y) {
                    for (int x = 0; x < 48; ++x) {
                        pixels.push_back(px(x, y));
                    }
                }
                return pixels;
            };
            // The strip's triangles listed one by one are never taken as a rectangle.
            const SoftVertex list[6] = {v[0], v[1], v[2], v[2], v[1], v[3]};
            const SoftVertex fan[4] = {v[0], v[1], v[3], v[2]};
            const std::vector<uint32_t> triangles = frame(kSoftPrimTriangleList, list, 6);
            EXPECT_EQ(triangles, frame(kSoftPrimTriangleStrip, v, 4)) << q.x0 << "," << q.y0 << " strip";
            EXPECT_EQ(triangles, frame(kSoftPrimTriangleFan, fan, 4)) << q.x0 << "," << q.y0 << " fan";
        }
    }
}

// The portable and vector kernels give the same bits for a scene of every kind of drawing the
// device does: turned, scaled and mirrored textured quads in both layouts and both filters,
// clamped and wrapped, tinted, with vertex colours, under every blend.
class KernelTwinsTest : public DeviceFixture {};

TEST_P(KernelTwinsTest, VectorAndPortableKernelsDrawTheSameBits) {
    make(96, 80);
    std::mt19937 rng(7);
    auto texel = [](int x, int y) {
        const uint32_t a = (x + y) % 5 == 0 ? 0 : ((x * y) % 3 == 0 ? 255 : uint32_t(x * 29 + y * 13) & 0xFF);
        return a << 24 | uint32_t(x * 37 & 0xFF) << 16 | uint32_t(y * 41 & 0xFF) << 8 | uint32_t(x ^ y);
    };
    SoftTexture* textures[] = {makeTexture(32, 16, kSoftTexA8R8G8B8, texel),
                               makeTexture(16, 32, kSoftTexR8G8B8, texel),
                               makeTexture(64, 64, kSoftTexA8R8G8B8, texel)};
    struct Draw {
        SoftVertex v[4];
        int nTexture, nFilter, nAddress, nBlend;
    };
    std::vector<Draw> draws;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const uint32_t colors[] = {0xFFFFFFFFu, 0x80FFFFFFu, 0xFF3080C0u, 0x40C0FF20u, 0x00FFFFFFu};
    for (int i = 0; i < 60; ++i) {
        Draw d;
        const float cx = unit(rng) * 110 - 7, cy = unit(rng) * 94 - 7;
        const float w = 4 + unit(rng) * 50, h = 4 + unit(rng) * 50;
        const float a = i % 3 == 0 ? unit(rng) * 6.3f : 0.0f;
        const float u0 = i % 4 == 0 ? -0.5f : 0.0f, u1 = i % 4 == 0 ? 1.7f : (i % 5 == 0 ? -1.0f : 1.0f);
        const float cs = std::cos(a), sn = std::sin(a);
        const float corners[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}};
        for (int k = 0; k < 4; ++k) {
            const uint32_t nColor = i % 7 == 0 ? colors[(i + k) % 5] : colors[i % 5];
            d.v[k] = SoftVertex{cx + corners[k][0] * cs - corners[k][1] * sn,
                                cy + corners[k][0] * sn + corners[k][1] * cs,
                                0,
                                nColor,
                                k % 2 == 0 ? u0 : u1,
                                k < 2 ? 0.0f : 1.0f};
        }
        if (i % 6 == 0) { // unrotated on pixel centres: the texel-row and one-pass paths
            const float x0 = std::floor(cx) - 0.5f, y0 = std::floor(cy) - 0.5f;
            d.v[0].x = d.v[2].x = x0;
            d.v[1].x = d.v[3].x = x0 + 16;
            d.v[0].y = d.v[1].y = y0;
            d.v[2].y = d.v[3].y = y0 + 16;
        }
        d.nTexture = i % 4;
        d.nFilter = i % 9 == 4 ? kSoftFilterPoint : kSoftFilterLinear;
        d.nAddress = i % 2 == 0 ? kSoftAddressClamp : kSoftAddressWrap;
        d.nBlend = i % 4;
        draws.push_back(d);
    }
    auto render = [&](bool bSimd) {
        softSetSimdEnabled(bSimd);
        useModulate();
        fill(0x203040);
        for (const Draw& d : draws) {
            m_device->setTexture(0, d.nTexture < 3 ? textures[d.nTexture] : nullptr);
            m_device->setTextureStageState(0, kSoftTssMagFilter, d.nFilter);
            m_device->setTextureStageState(0, kSoftTssMinFilter, d.nFilter);
            m_device->setTextureStageState(0, kSoftTssAddressU, d.nAddress);
            m_device->setTextureStageState(0, kSoftTssAddressV, d.nAddress);
            const SoftBlend blends[4][2] = {{kSoftBlendSrcAlpha, kSoftBlendInvSrcAlpha},
                                            {kSoftBlendSrcAlpha, kSoftBlendOne},
                                            {kSoftBlendOne, kSoftBlendZero},
                                            {kSoftBlendInvSrcAlpha, kSoftBlendSrcAlpha}};
            useBlend(blends[d.nBlend][0], blends[d.nBlend][1]);
            EXPECT_EQ(kSoftOk, m_device->drawPrimitive(kSoftPrimTriangleStrip, d.v, 4));
        }
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 96; ++x) {
                pixels.push_back(px(x, y));
            }
        }
        return pixels;
    };
    const std::vector<uint32_t> vector = render(true);
    const std::vector<uint32_t> portable = render(false);
    int nDiffering = 0;
    for (size_t i = 0; i < vector.size(); ++i) {
        if (vector[i] != portable[i] && ++nDiffering <= 5) {
            ADD_FAILURE() << "pixel " << i % 96 << "," << i / 96 << std::hex << ": vector " << vector[i]
                          << ", portable " << portable[i];
        }
    }
    EXPECT_EQ(0, nDiffering);
    // The scene drew something of everything: a frame that stayed the clear colour proves nothing.
    EXPECT_GT(std::count_if(vector.begin(), vector.end(), [](uint32_t c) { return c != 0x203040u; }), 4000);
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelTwinsTest, ::testing::Values(true));

// ---- States and scenes ----

TEST_P(DeviceFixture, SettersRefuseWhatTheDeviceDoesNotOfferAndScenesBracketDrawing) {
    make(4, 4);
    EXPECT_EQ(kSoftErrUnsupported, m_device->setRenderState(kSoftRsZEnable, 1));
    EXPECT_EQ(kSoftErrUnsupported, m_device->setRenderState(kSoftRsSrcBlend, 99));
    EXPECT_EQ(kSoftErrUnsupported, m_device->setRenderState(kSoftRsAlphaFunc, kSoftCmpAlways + 1));
    EXPECT_EQ(kSoftErrUnsupported, m_device->setTextureStageState(1, kSoftTssColorOp, kSoftTopModulate));
    EXPECT_EQ(kSoftErrUnsupported, m_device->setTextureStageState(0, kSoftTssAddressU, 7));
    EXPECT_EQ(kSoftErrUnsupported, m_device->setTexture(1, nullptr));
    EXPECT_EQ(kSoftOk, m_device->setRenderState(kSoftRsLighting, 1));
    EXPECT_EQ(uint32_t(kSoftBlendOne), m_device->getRenderState(kSoftRsSrcBlend)); // refused value not kept
    EXPECT_EQ(kSoftErrInScene, m_device->beginScene());
    EXPECT_EQ(kSoftOk, m_device->endScene());
    EXPECT_EQ(kSoftErrNotInScene, m_device->endScene());
    const SoftVertex v[3] = {};
    EXPECT_EQ(kSoftErrNotInScene, m_device->drawPrimitive(kSoftPrimTriangleList, v, 3));
    EXPECT_EQ(kSoftErrInvalidParams, m_device->clear(0, 0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Kernels, DeviceFixture, ::testing::Values(true, false), qoxtest::kernelName);

} // namespace
