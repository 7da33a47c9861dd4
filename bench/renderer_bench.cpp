// One reference play-screen frame composited two ways, side by side: through the software 3D
// device the renderer draws with (textured quads, bilinear filtering, alpha blending), and with
// pixman (premultiplied OVER with bilinear transforms), the usual software compositor. The
// frame: a 640 x 480 background and 100 sprites of 32 to 128 pixels, a tenth of them rotated or
// scaled and half with partial alpha. Variants, each against pixman doing the same work:
// - tinted: every sprite's colour multiplied by a tint of its own (pixman: a solid mask with
//   component alpha, its one-pass way of multiplying each channel);
// - additive: every sprite added, scaled by its alpha (pixman: ADD through the alpha mask);
// - 800 x 600: the reference frame on a larger screen (background and positions scaled).
// Names read <compositor>/<frame>; compare each SoftDevice time with the Pixman one beside it.
#include "fenlow/softd3d/softdevice.h"
#include "fenlow/softd3d/softdisplay.h"
#include "fenlow/softd3d/softpresenter.h"
#include "fenlow/softd3d/softsurface.h"
#include "fenlow/softd3d/softtexture.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The choices below go by the sprite's index modulo 10, so a hundred sprites give ten rotated and
// ten scaled ones. Both kinds have odd indices, while the sprites with partial alpha have even
// ones, so no sprite is both transformed and partly transparent.
const int kSprites = 100;

// How the sprites are drawn.
enum FrameKind { kPlainFrame, kTintedFrame, kAdditiveFrame };

// One sprite of the frame.
struct BenchSprite {
    int nW, nH;                 // picture size
    std::vector<uint32_t> argb; // straight-alpha pixels 0xAARRGGBB
    float fX, fY;               // position of its centre
    float fRotation, fScale;    // degrees; uniform scale
    float fAlpha;               // sprite alpha
    uint32_t nTint;             // 0x00RRGGBB tint of the tinted frame
};

// The frame, the same for both compositors (fixed seed).
struct Scene {
    int nScreenW, nScreenH;           // screen size
    std::vector<uint32_t> background; // opaque, nScreenW x nScreenH
    std::vector<BenchSprite> sprites;

    // The order of the random draws is part of the scene: width, height, x, y for each sprite. One
    // more draw anywhere would change all sprites after it. The background draws none, so both
    // screen sizes get the same pictures at proportional positions.
    Scene(int nW, int nH) : nScreenW(nW), nScreenH(nH) {
        std::mt19937 rng(12345);
        background.resize(size_t(nScreenW * nScreenH));
        for (int y = 0; y < nScreenH; ++y) {
            for (int x = 0; x < nScreenW; ++x) {
                // Each channel wraps at 256, which gives a repeating pattern: at x = 100 red is
                // 300 & 255 = 44. The alpha byte is full.
                background[size_t(y * nScreenW + x)] = 0xFF000000u | uint32_t((x * 3) & 0xFF) << 16 |
                                                       uint32_t((y * 5) & 0xFF) << 8 |
                                                       uint32_t((x ^ y) & 0xFF);
            }
        }
        std::uniform_int_distribution<int> size(32, 128);
        std::uniform_real_distribution<float> pos(0.0f, 1.0f);
        for (int i = 0; i < kSprites; ++i) {
            BenchSprite s;
            s.nW = size(rng);
            s.nH = size(rng);
            const bool bPartial = i % 2 == 0;
            s.argb.resize(size_t(s.nW * s.nH));
            for (int y = 0; y < s.nH; ++y) {
                for (int x = 0; x < s.nW; ++x) {
                    // A soft disc, opaque in the middle, on a transparent border.
                    const float dx = (x + 0.5f) / s.nW - 0.5f;
                    const float dy = (y + 0.5f) / s.nH - 0.5f;
                    const float d = std::sqrt(dx * dx + dy * dy) * 2.0f;
                    // The distance is 1 at the middle of each side and larger in the corners,
                    // which stay transparent. A partial sprite fades outwards, so distance 0.5
                    // gives alpha 127; the others are fully opaque up to the rim.
                    const uint32_t a = d >= 1.0f ? 0u : (bPartial ? uint32_t(255 * (1.0f - d)) : 255u);
                    // Transparent pixels keep their colour too, as straight alpha allows. Green
                    // and blue cannot wrap: the largest picture is 128 pixels, so the last value
                    // is 127 * 2 = 254.
                    s.argb[size_t(y * s.nW + x)] = a << 24 | uint32_t(i * 37 & 0xFF) << 16 |
                                                   uint32_t(x * 2 & 0xFF) << 8 | uint32_t(y * 2 & 0xFF);
                }
            }
            // The centre may fall anywhere on the screen, so sprites can hang over its edges and
            // both compositors have to clip.
            s.fX = pos(rng) * nScreenW;
            s.fY = pos(rng) * nScreenH;
            // The angle grows with the index, from 28 degrees for sprite 3 to 118 for sprite 93.
            s.fRotation = i % 10 == 3 ? 25.0f + i : 0.0f;
            s.fScale = i % 10 == 7 ? 1.5f : 1.0f;
            s.fAlpha = bPartial ? 0.75f : 1.0f;
            // The ranges stay within a byte: red 135 to 255, green 160 to 240, blue 90 to 210.
            // Sprite 10 gets 195, 160 and 105.
            s.nTint = uint32_t(255 - i % 7 * 20) << 16 | uint32_t(160 + i % 5 * 20) << 8 |
                      uint32_t(90 + i % 9 * 15);
            sprites.push_back(std::move(s));
        }
    }
};

// Both scenes are built on the first call and live until the process ends, so the references stay
// valid. The frame functions call this before their timed loops. Any width other than 800 selects
// the small scene.
const Scene& scene(int nW) {
    static const Scene s_small(640, 480);
    static const Scene s_large(800, 600);
    return nW == 800 ? s_large : s_small;
}

// ---- The software device ----

class NoScreen : public ISoftPresenter {
public:
    NoScreen(int nW, int nH) : m_nW(nW), m_nH(nH) {}
    // Reports a 32-bit screen of the scene's own size.
    bool getScreenMode(int* pW, int* pH, int* pBpp) override {
        *pW = m_nW;
        *pH = m_nH;
        *pBpp = 32;
        return true;
    }
    // Accepts a frame and drops it, so showing it costs nothing here.
    bool present(const uint32_t*, int, int, int, int, int, bool) override { return true; }

private:
    int m_nW, m_nH;
};

// A texture holding the pixels (straight alpha), padded to powers of two like the renderer's.
SoftTexture* makeTexture(const std::vector<uint32_t>& pixels, int nW, int nH, bool bAlpha) {
    // Passed to create by address, since the texture may come out larger than the picture. The
    // callers therefore ask the texture for its real size when they work out coordinates.
    int nTexW = nW;
    int nTexH = nH;
    SoftTexture* pTex = nullptr;
    SoftTexture::create(&nTexW, &nTexH, bAlpha ? kSoftTexA8R8G8B8 : kSoftTexR8G8B8, &pTex);
    void* pBits = nullptr;
    int nPitch = 0;
    pTex->lock(&pBits, &nPitch);
    for (int y = 0; y < nH; ++y) {
        // The pitch is in bytes and can exceed the width of the picture, so each row is addressed
        // through it.
        uint8_t* pRow = static_cast<uint8_t*>(pBits) + y * nPitch;
        for (int x = 0; x < nW; ++x) {
            const uint32_t c = pixels[size_t(y * nW + x)];
            if (bAlpha) {
                std::memcpy(pRow + x * 4, &c, 4);
            } else {
                // Three bytes per pixel, low byte first, with alpha dropped: 0xFF102030 is stored
                // as 30, 20, 10.
                pRow[x * 3] = uint8_t(c);
                pRow[x * 3 + 1] = uint8_t(c >> 8);
                pRow[x * 3 + 2] = uint8_t(c >> 16);
            }
        }
    }
    // Bilinear sampling at the picture's right and bottom edges can reach into the padding, which
    // would otherwise bleed into the border. It is done while the texture is still locked.
    pTex->extendEdges(nW, nH);
    pTex->unlock();
    // The caller owns the texture; both callers put it straight into a unique_ptr.
    return pTex;
}

// Draws a rectangle as a strip of two triangles, the corners going top left, top right, bottom
// left, bottom right. Texture coordinates start at 0 and end at the picture's share of the padded
// texture: a picture 100 wide in a texture of 128 ends at 0.78125. One colour serves all four
// corners, so it is constant over the quad.
void quad(SoftDevice& device, float fX0, float fY0, float fX1, float fY1, float fU1, float fV1,
          uint32_t nColor) {
    const SoftVertex v[4] = {{fX0, fY0, 0, nColor, 0, 0},
                             {fX1, fY0, 0, nColor, fU1, 0},
                             {fX0, fY1, 0, nColor, 0, fV1},
                             {fX1, fY1, 0, nColor, fU1, fV1}};
    device.drawPrimitive(kSoftPrimTriangleStrip, v, 4);
}

// Device, target and textures are set up before timing; an iteration only draws the background,
// then the sprites in scene order, each over the ones before. The state set here stays in force
// across iterations, so whatever the loop changes it has to put back.
void softDeviceFrame(benchmark::State& state, int nSceneW, FrameKind kind) {
    const Scene& sc = scene(nSceneW);
    const int nScreenW = sc.nScreenW;
    const int nScreenH = sc.nScreenH;
    NoScreen screen(nScreenW, nScreenH);
    SoftDisplay display(&screen);
    display.setCooperativeLevel(false);
    SoftSurface* pTarget = nullptr;
    display.createRenderTarget(nScreenW, nScreenH, &pTarget);
    std::unique_ptr<SoftSurface> target(pTarget);
    SoftDevice* pDevice = nullptr;
    display.createDevice(pTarget, &pDevice);
    // Declared after the target, so it is destroyed before the surface it draws to.
    std::unique_ptr<SoftDevice> device(pDevice);
    // Maps one unit to one pixel with the origin at the top left and y growing downwards, so quads
    // can be given in screen coordinates.
    device->setTransform(kSoftTransformProjection,
                         softMatrixOrthoOffCenter(0, float(nScreenW), float(nScreenH), 0, -1, 1));
    device->setRenderState(kSoftRsCullMode, kSoftCullNone);
    // The vertex colour is the second argument for both colour and alpha. This is how the tint in
    // its low 24 bits and the sprite's alpha in its top byte reach the pixels.
    device->setTextureStageState(0, kSoftTssColorArg2, kSoftTaDiffuse);
    device->setTextureStageState(0, kSoftTssAlphaOp, kSoftTopModulate);
    device->setTextureStageState(0, kSoftTssAlphaArg2, kSoftTaDiffuse);
    device->setTextureStageState(0, kSoftTssMagFilter, kSoftFilterLinear);
    device->setTextureStageState(0, kSoftTssMinFilter, kSoftFilterLinear);
    device->setTextureStageState(0, kSoftTssAddressU, kSoftAddressClamp);
    device->setTextureStageState(0, kSoftTssAddressV, kSoftAddressClamp);
    device->setRenderState(kSoftRsAlphaBlendEnable, 1);
    // The textures hold straight alpha, so the source is weighted by its alpha during blending;
    // the pixman side has that product in its pixels already.
    device->setRenderState(kSoftRsSrcBlend, kSoftBlendSrcAlpha);
    device->setRenderState(kSoftRsDestBlend, kSoftBlendInvSrcAlpha);

    std::unique_ptr<SoftTexture> background(makeTexture(sc.background, nScreenW, nScreenH, false));
    std::vector<std::unique_ptr<SoftTexture>> textures;
    for (const BenchSprite& s : sc.sprites) {
        textures.emplace_back(makeTexture(s.argb, s.nW, s.nH, true));
    }
    for (auto _ : state) {
        device->beginScene();
        device->setTransform(kSoftTransformView, softMatrixIdentity());
        device->setTexture(0, background.get());
        // With pixel centres at whole coordinates, moving the quad by half a pixel puts each pixel
        // on a texel centre: pixel 0 lies 0.5 into the quad, the middle of texel 0. Without the
        // shift the bilinear filter would blend neighbouring texels.
        quad(*device, -0.5f, -0.5f, nScreenW - 0.5f, nScreenH - 0.5f,
             float(nScreenW) / background->getWidth(), float(nScreenH) / background->getHeight(),
             0xFFFFFFFFu);
        // Switched only after the background is drawn, since the background has to replace the
        // previous frame whatever the kind.
        device->setRenderState(kSoftRsDestBlend,
                               kind == kAdditiveFrame ? kSoftBlendOne : kSoftBlendInvSrcAlpha);
        for (size_t i = 0; i < sc.sprites.size(); ++i) {
            const BenchSprite& s = sc.sprites[i];
            SoftTexture* pTex = textures[i].get();
            // Alpha 0.75 becomes 191 in the top byte. Outside the tinted frame the colour part is
            // white, which leaves the texture's colours as they are.
            const uint32_t nColor =
                uint32_t(s.fAlpha * 255.0f) << 24 | (kind == kTintedFrame ? s.nTint : 0x00FFFFFFu);
            const float fU = float(s.nW) / pTex->getWidth();
            const float fV = float(s.nH) / pTex->getHeight();
            const float fHalfW = s.nW * 0.5f;
            const float fHalfH = s.nH * 0.5f;
            // The exact comparison works because the scene assigns the literals 0 and 1 to
            // untransformed sprites.
            if (s.fRotation == 0.0f && s.fScale == 1.0f) {
                device->setTransform(kSoftTransformView, softMatrixIdentity());
                // Snaps the corner to a whole pixel before the half-pixel shift, so texels and
                // pixels match one to one. A centre at 100.3 with width 33 gives 83.8, then 83,
                // then 82.5.
                const float fX = std::floor(s.fX - fHalfW) - 0.5f;
                const float fY = std::floor(s.fY - fHalfH) - 0.5f;
                device->setTexture(0, pTex);
                quad(*device, fX, fY, fX + s.nW, fY + s.nH, fU, fV, nColor);
            } else {
                // The factors apply from left to right: scale, turn, then move. The quad is laid
                // out around the origin, so it turns about its own centre; moving it first would
                // swing it around the screen's corner.
                device->setTransform(
                    kSoftTransformView,
                    softMatrixMultiply(softMatrixMultiply(softMatrixScaling(s.fScale, s.fScale, 1),
                                                          softMatrixRotationZ(s.fRotation * 0.0174533f)),
                                       softMatrixTranslation(s.fX - 0.5f, s.fY - 0.5f, 0)));
                device->setTexture(0, pTex);
                quad(*device, -fHalfW, -fHalfH, fHalfW, fHalfH, fU, fV, nColor);
            }
        }
        // Put back for the next iteration, whose background would otherwise be added to this
        // frame.
        device->setRenderState(kSoftRsDestBlend, kSoftBlendInvSrcAlpha);
        device->endScene();
        benchmark::DoNotOptimize(target->getPixels());
    }
}

// ---- pixman ----

void pixmanFrame(benchmark::State& state, int nSceneW, FrameKind kind) {
    // Premultiplied pixels, masks and transforms are prepared once before timing, as the textures
    // are on the other side, so the loop measures compositing calls only.
    const Scene& sc = scene(nSceneW);
    const int nScreenW = sc.nScreenW;
    const int nScreenH = sc.nScreenH;
    // pixman images created on given bits do not own them, so this vector and the other pixel
    // vectors have to outlive their images. The stride is in bytes, hence the width times 4.
    std::vector<uint32_t> frame(size_t(nScreenW * nScreenH));
    pixman_image_t* pDst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, nScreenW, nScreenH, frame.data(), nScreenW * 4);
    // A copy, because pixman wants a writable pointer and the scene is shared and const.
    std::vector<uint32_t> background = sc.background;
    pixman_image_t* pBack =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, nScreenW, nScreenH, background.data(), nScreenW * 4);
    // pixman composites premultiplied pixels.
    std::vector<std::vector<uint32_t>> premultiplied;
    std::vector<pixman_image_t*> images;
    // Runs parallel to images; a null entry stands for a sprite drawn without a mask.
    std::vector<pixman_image_t*> masks;
    for (const BenchSprite& s : sc.sprites) {
        std::vector<uint32_t> p(s.argb.size());
        for (size_t i = 0; i < p.size(); ++i) {
            const uint32_t c = s.argb[i];
            const uint32_t a = c >> 24;
            // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 = 100.
            auto pm = [a](uint32_t v) { return (v * a + 127) / 255; };
            p[i] = a << 24 | pm((c >> 16) & 0xFF) << 16 | pm((c >> 8) & 0xFF) << 8 | pm(c & 0xFF);
        }
        // Moved in before the image is created, since the image keeps the address of the pixels.
        // Later growth of the outer vector moves the inner vectors but leaves their buffers where
        // they are.
        premultiplied.push_back(std::move(p));
        pixman_image_t* pImage =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, s.nW, s.nH, premultiplied.back().data(), s.nW * 4);
        pixman_image_set_filter(pImage, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        images.push_back(pImage);
        const uint16_t nAlpha = uint16_t(s.fAlpha * 0xFFFF);
        if (kind == kTintedFrame) {
            // Each channel scaled by tint x alpha, the alpha by alpha.
            auto channel = [&](int nShift) {
                // Multiplying by 257 stretches a byte to 16 bits, so 255 becomes exactly 65535. A
                // tint of 160 at alpha 0.75 gives 41120 * 0.75 = 30840.
                return uint16_t(((s.nTint >> nShift) & 0xFF) * 257 * s.fAlpha);
            };
            pixman_color_t tint = {channel(16), channel(8), channel(0), nAlpha};
            pixman_image_t* pMask = pixman_image_create_solid_fill(&tint);
            // Makes each mask channel scale its own source channel; without it only the mask's
            // alpha would count and the tint would be lost.
            pixman_image_set_component_alpha(pMask, 1);
            masks.push_back(pMask);
        } else {
            // Without component alpha only the mask's alpha is used, so its colour can stay zero.
            pixman_color_t alpha = {0, 0, 0, nAlpha};
            // At full alpha a mask would change nothing, so none is passed and pixman is spared
            // the multiplication.
            masks.push_back(s.fAlpha < 1.0f ? pixman_image_create_solid_fill(&alpha) : nullptr);
        }
        if (s.fRotation != 0.0f || s.fScale != 1.0f) {
            // Destination to source: move the centre to the origin, undo the turn and the scale,
            // move to the picture's centre.
            const double a = -s.fRotation * M_PI / 180.0;
            // The transform runs from destination to source, so the scale divides: at 1.5, one
            // screen pixel steps two thirds of a picture pixel.
            const double c = std::cos(a) / s.fScale;
            const double sn = std::sin(a) / s.fScale;
            pixman_transform_t t;
            pixman_transform_init_identity(&t);
            // The image is composited over its bounding box, whose origin the transform sees as 0.
            const int nR = int(std::ceil(std::hypot(s.nW, s.nH) * 0.5 * s.fScale));
            // The box's corner in whole pixels. It has to equal the destination position passed in
            // the timed loop, or the sprite would shift.
            const double ox = int(s.fX) - nR;
            const double oy = int(s.fY) - nR;
            t.matrix[0][0] = pixman_double_to_fixed(c);
            t.matrix[0][1] = pixman_double_to_fixed(-sn);
            // Chosen so that the sprite's centre within the box, (fX - ox, fY - oy), lands on the
            // picture's centre, (nW / 2, nH / 2).
            t.matrix[0][2] = pixman_double_to_fixed(-(c * (s.fX - ox) - sn * (s.fY - oy)) + s.nW * 0.5);
            t.matrix[1][0] = pixman_double_to_fixed(sn);
            t.matrix[1][1] = pixman_double_to_fixed(c);
            t.matrix[1][2] = pixman_double_to_fixed(-(sn * (s.fX - ox) + c * (s.fY - oy)) + s.nH * 0.5);
            pixman_image_set_transform(pImage, &t);
        }
    }
    const pixman_op_t op = kind == kAdditiveFrame ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
    for (auto _ : state) {
        // SRC overwrites the whole frame, so nothing of the previous iteration remains.
        pixman_image_composite32(PIXMAN_OP_SRC, pBack, nullptr, pDst, 0, 0, 0, 0, 0, 0, nScreenW, nScreenH);
        for (size_t i = 0; i < sc.sprites.size(); ++i) {
            const BenchSprite& s = sc.sprites[i];
            // The same test as in the setup above: exactly the images that fail it carry a
            // transform. Positions are floored as on the device side, so both draw the same
            // pixels.
            if (s.fRotation == 0.0f && s.fScale == 1.0f) {
                pixman_image_composite32(op, images[i], masks[i], pDst, 0, 0, 0, 0,
                                         int(std::floor(s.fX - s.nW * 0.5f)),
                                         int(std::floor(s.fY - s.nH * 0.5f)), s.nW, s.nH);
            } else {
                // Half the scaled diagonal, rounded up, covers the sprite at any angle: a 64 x 48
                // picture at scale 1.5 gives 40 * 1.5 = 60. The formula has to stay the same as in
                // the setup, where it fixes the transform's origin.
                const int nR = int(std::ceil(std::hypot(s.nW, s.nH) * 0.5 * s.fScale));
                // The box is larger than the sprite, but pixman reads transparent pixels outside a
                // picture that does not repeat, so the rest of the box leaves the frame unchanged.
                pixman_image_composite32(op, images[i], masks[i], pDst, 0, 0, 0, 0, int(s.fX) - nR,
                                         int(s.fY) - nR, 2 * nR, 2 * nR);
            }
        }
        benchmark::DoNotOptimize(frame.data());
    }
    // Each create call above is matched by one unref, while the pixel vectors are still alive.
    // Null masks have to be skipped.
    for (size_t i = 0; i < images.size(); ++i) {
        pixman_image_unref(images[i]);
        if (masks[i] != nullptr) {
            pixman_image_unref(masks[i]);
        }
    }
    pixman_image_unref(pBack);
    pixman_image_unref(pDst);
}

} // namespace

// Registers the variants from a table at run time, which is why the program has its own main. A
// new variant needs a row here, and a further screen size also needs a scene, as scene() knows
// only two.
int main(int argc, char** argv) {
    const struct {
        const char* pName;
        int nSceneW;
        FrameKind kind;
    } frames[] = {{"reference", 640, kPlainFrame},
                  {"tinted", 640, kTintedFrame},
                  {"additive", 640, kAdditiveFrame},
                  {"800x600", 800, kPlainFrame}};
    for (const auto& f : frames) {
        // Side by side, so that both see the same load on the machine.
        benchmark::RegisterBenchmark((std::string("SoftDevice/") + f.pName).c_str(), softDeviceFrame,
                                     f.nSceneW, f.kind)
            ->Unit(benchmark::kMillisecond);
        // The arguments after the function are passed on to it behind the state, so both
        // compositors get the same scene width and kind.
        benchmark::RegisterBenchmark((std::string("Pixman/") + f.pName).c_str(), pixmanFrame, f.nSceneW,
                                     f.kind)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    // Initialize removes the options it knows; anything left over is a mistyped one, and the
    // program ends before measuring.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
