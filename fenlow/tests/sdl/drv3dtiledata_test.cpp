// Texture tiles: the tile side chosen per dimension, the cutting of a surface into tiles with
// their textures and texture coordinates, image tiles clipped from the surface's tiles with
// flips and scale, the change stamps and texture epoch that decide when to rebuild, the texture
// cells reused instead of piling up, images that follow their surface's new textures, and the
// filled texture padding. Surfaces are real SDL surfaces uploaded by the Direct3D 7 driver (no
// video mode is needed to make textures).
#include "fenlow/sdl/drv3dtiledata.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/sdl/sdl_d3d7video.h"
#include "fenlow/sdl/sdl_image.h"
#include "fenlow/softd3d/softtexture.h"
#include "support/render_reference.h"
#include "support/sdl_image_app.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using ORV::SmartPtr;

namespace {

using qoxtest::makeSDLImage;

Color plain(int x, int y) {
    return Color(x & 0xFF, y & 0xFF, (x + y) & 0xFF, 255);
}

// A texel of a locked-free read of the texture: 0xAARRGGBB (24-bit texels read as opaque).
uint32_t texelAt(SoftTexture* pTex, int x, int y) {
    void* pBits = nullptr;
    int nPitch = 0;
    EXPECT_EQ(kSoftOk, pTex->lock(&pBits, &nPitch));
    const uint8_t* p = static_cast<uint8_t*>(pBits) + y * nPitch + x * pTex->getBytesPerTexel();
    uint32_t c = 0;
    if (pTex->getBytesPerTexel() == 4) {
        std::memcpy(&c, p, 4);
    } else {
        c = 0xFF000000u | p[0] | (p[1] << 8) | (p[2] << 16);
    }
    pTex->unlock();
    return c;
}

class TileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        m_pDriver = new D3D7VideoDriver();
        // As if the frame counter had moved on since the last mode set.
        SDLVideoDriverBase::setTextureEpoch(-1);
    }
    void TearDown() override {
        delete m_pDriver;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    static D3D7TileData* surfaceTiles(SDLImage* pImage) {
        auto* pData = dynamic_cast<D3D7SurfaceData*>(pImage->getSurface()->getDriverData());
        return pData != nullptr ? static_cast<D3D7TileData*>(pData->getTiles()) : nullptr;
    }
    static D3D7TileData* imageTiles(SDLImage* pImage) {
        auto* pData = dynamic_cast<D3D7ImageData*>(pImage->getDriverData());
        return pData != nullptr ? static_cast<D3D7TileData*>(pData->getTiles()) : nullptr;
    }
    // The tile's surface rectangle and texture size.
    struct TileShape {
        int x1, y1, x2, y2, texW, texH;
        bool operator==(const TileShape& o) const {
            return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2 && texW == o.texW && texH == o.texH;
        }
    };
    static std::vector<TileShape> shapes(D3D7TileData* pTiles) {
        std::vector<TileShape> out;
        for (int t = 0; t < pTiles->getTileCount(); ++t) {
            SoftTexture* pTex = pTiles->getTexture(t);
            out.push_back({int(pTiles->getX(4 * t)), int(pTiles->getY(4 * t)), int(pTiles->getX(4 * t + 2)),
                           int(pTiles->getY(4 * t + 2)), pTex ? pTex->getWidth() : 0,
                           pTex ? pTex->getHeight() : 0});
        }
        return out;
    }

    qoxtest::SdlImageApp m_app;
    D3D7VideoDriver* m_pDriver = nullptr;
};

TEST(TileSizeTest, PowersOfTwoAndTileSidesWasteLeast) {
    const std::vector<std::pair<int, int>> powers = {{-5, 1}, {0, 1},   {1, 1},    {2, 2},
                                                     {3, 4},  {64, 64}, {65, 128}, {513, 1024}};
    for (const auto& p : powers) {
        EXPECT_EQ(p.second, nextPowerOfTwo(p.first)) << p.first;
    }
    // 640: 512 costs 512 + 128 = 640, tied with 256 (512 + 128) and 128 (640 + 1), larger wins.
    // 480: 64 costs 448 + 32 = 480; 128 costs 384 + 128; 256 costs 256 + 256.
    const std::vector<std::pair<int, int>> sides = {{640, 512}, {480, 64},  {1, 64},    {64, 64},
                                                    {65, 64},   {100, 64},  {128, 128}, {200, 64},
                                                    {512, 512}, {1000, 512}};
    for (const auto& s : sides) {
        EXPECT_EQ(s.second, chooseTileSize(s.first, 64, 512)) << s.first;
    }
}

TEST_F(TileTest, SurfacesAreCutIntoFullTilesThenTheLastColumnRowAndCorner) {
    SmartPtr<SDLImage> pScreen = makeSDLImage(640, 480, false, plain);
    m_pDriver->prepareImage(pScreen.get());
    std::vector<TileShape> got = shapes(surfaceTiles(pScreen.get()));
    std::vector<TileShape> expected;
    for (int r = 0; r < 7; ++r) {
        expected.push_back({0, r * 64, 512, r * 64 + 64, 512, 64});
    }
    for (int r = 0; r < 7; ++r) {
        expected.push_back({512, r * 64, 640, r * 64 + 64, 128, 64});
    }
    expected.push_back({0, 448, 512, 480, 512, 32});
    expected.push_back({512, 448, 640, 480, 128, 32});
    ASSERT_EQ(expected.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(expected[i] == got[i])
            << "tile " << i << ": " << got[i].x1 << "," << got[i].y1 << " " << got[i].x2 << "," << got[i].y2
            << " " << got[i].texW << "x" << got[i].texH;
    }
    // Opaque pixels give 24-bit textures, holding the pixels at their place in the tile.
    D3D7TileData* pTiles = surfaceTiles(pScreen.get());
    EXPECT_EQ(kSoftTexR8G8B8, pTiles->getTexture(0)->getFormat());
    EXPECT_EQ(0xFF000000u | (0x13u << 16) | (0x05u << 8) | 0x18u, texelAt(pTiles->getTexture(0), 0x13, 0x05));
    EXPECT_EQ(1.0f, pTiles->getU(2));
    EXPECT_EQ(1.0f, pTiles->getV(2));

    const struct {
        int w, h;
        std::vector<TileShape> tiles;
    } small[] = {{64, 64, {{0, 0, 64, 64, 64, 64}}},
                 {65, 64, {{0, 0, 64, 64, 64, 64}, {64, 0, 65, 64, 1, 64}}},
                 {1, 1, {{0, 0, 1, 1, 1, 1}}},
                 {100, 30, {{0, 0, 64, 30, 64, 32}, {64, 0, 100, 30, 64, 32}}}};
    for (const auto& c : small) {
        SmartPtr<SDLImage> pImage = makeSDLImage(c.w, c.h, true, plain);
        m_pDriver->prepareImage(pImage.get());
        std::vector<TileShape> shape = shapes(surfaceTiles(pImage.get()));
        EXPECT_TRUE(shape == c.tiles) << c.w << "x" << c.h << ": " << shape.size() << " tiles";
        EXPECT_EQ(kSoftTexA8R8G8B8, surfaceTiles(pImage.get())->getTexture(0)->getFormat());
    }
}

TEST_F(TileTest, ImageTilesAreTheOverlappingSurfaceTilesClippedFlippedAndScaled) {
    SmartPtr<SDLImage> pSheet = makeSDLImage(640, 480, true, plain);
    SmartPtr<SDLImage> pPart(new SDLImage(pSheet, Rect(100, 0, 200, 50)));
    m_pDriver->prepareImage(pPart.get());
    D3D7TileData* pTiles = imageTiles(pPart.get());
    ASSERT_EQ(1, pTiles->getTileCount());
    EXPECT_EQ(0.0f, pTiles->getX(0));
    EXPECT_EQ(0.0f, pTiles->getY(0));
    EXPECT_EQ(100.0f, pTiles->getX(2));
    EXPECT_EQ(50.0f, pTiles->getY(2));
    EXPECT_FLOAT_EQ(100.0f / 512.0f, pTiles->getU(0));
    EXPECT_FLOAT_EQ(200.0f / 512.0f, pTiles->getU(2));
    EXPECT_FLOAT_EQ(0.0f, pTiles->getV(0));
    EXPECT_FLOAT_EQ(50.0f / 64.0f, pTiles->getV(2));
    // The image shares the surface tile's texture.
    EXPECT_EQ(surfaceTiles(pSheet.get())->getTexture(0), pTiles->getTexture(0));

    // Across tile borders: one clipped tile per overlapped surface tile, in surface order.
    SmartPtr<SDLImage> pCross(new SDLImage(pSheet, Rect(500, 60, 520, 70)));
    m_pDriver->prepareImage(pCross.get());
    pTiles = imageTiles(pCross.get());
    ASSERT_EQ(4, pTiles->getTileCount());
    const float expectedX[4][2] = {{0, 12}, {0, 12}, {12, 20}, {12, 20}};
    const float expectedY[4][2] = {{0, 4}, {4, 10}, {0, 4}, {4, 10}};
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(expectedX[t][0], pTiles->getX(4 * t)) << t;
        EXPECT_EQ(expectedX[t][1], pTiles->getX(4 * t + 2)) << t;
        EXPECT_EQ(expectedY[t][0], pTiles->getY(4 * t)) << t;
        EXPECT_EQ(expectedY[t][1], pTiles->getY(4 * t + 2)) << t;
    }
    EXPECT_FLOAT_EQ(500.0f / 512.0f, pTiles->getU(0));
    EXPECT_FLOAT_EQ(0.0f, pTiles->getU(8)); // third tile starts the last column
    EXPECT_FLOAT_EQ(8.0f / 128.0f, pTiles->getU(10));

    // A pending horizontal flip mirrors the corners but keeps the texture coordinates. (The
    // frame counter stands still here: a new epoch makes the change count.)
    pPart->flipX();
    m_pDriver->discardTextures();
    m_pDriver->prepareImage(pPart.get());
    pTiles = imageTiles(pPart.get());
    EXPECT_EQ(100.0f, pTiles->getX(0));
    EXPECT_EQ(0.0f, pTiles->getX(1));
    EXPECT_FLOAT_EQ(100.0f / 512.0f, pTiles->getU(0));
    // Stored pixels at twice the resolution are drawn at half size.
    pSheet->setScale(2.0f);
    m_pDriver->discardTextures();
    m_pDriver->prepareImage(pSheet.get());
    pTiles = imageTiles(pSheet.get());
    EXPECT_EQ(320.0f, pTiles->getX(4 * 15 + 2));
    EXPECT_EQ(240.0f, pTiles->getY(4 * 15 + 2));
}

TEST_F(TileTest, StampsAndTheEpochDecideWhenToRebuild) {
    SmartPtr<SDLImage> pImage = makeSDLImage(40, 30, true, plain);
    EXPECT_TRUE(m_pDriver->uploadImage(pImage->getSurface().get()));
    SoftTexture* pFirst = surfaceTiles(pImage.get())->getTexture(0);
    EXPECT_FALSE(m_pDriver->uploadImage(pImage->getSurface().get()));
    // A change in the same frame-counter tick as the upload is not newer than it.
    pImage->markChanged();
    EXPECT_FALSE(m_pDriver->uploadImage(pImage->getSurface().get()));
    EXPECT_EQ(pFirst, surfaceTiles(pImage.get())->getTexture(0));
    // Tiles built at the epoch's tick belong to a device that is gone.
    SDLVideoDriverBase::setTextureEpoch(GameApp::get()->getFrameCounter());
    EXPECT_TRUE(m_pDriver->uploadImage(pImage->getSurface().get()));
    // Releasing every texture empties the cells; the next prepare makes them again.
    SDLVideoDriverBase::setTextureEpoch(-1);
    m_pDriver->prepareImage(pImage.get());
    D3D7TileData::releaseAllTextures();
    EXPECT_EQ(nullptr, surfaceTiles(pImage.get())->getTexture(0));
    EXPECT_EQ(nullptr, imageTiles(pImage.get())->getTexture(0));
    m_pDriver->discardTextures(); // also moves the epoch to now
    m_pDriver->prepareImage(pImage.get());
    EXPECT_NE(nullptr, imageTiles(pImage.get())->getTexture(0));
    EXPECT_EQ(surfaceTiles(pImage.get())->getTexture(0), imageTiles(pImage.get())->getTexture(0));
}

TEST_F(TileTest, TextureCellsAreReusedInsteadOfPilingUp) {
    SmartPtr<SDLImage> pSheet = makeSDLImage(200, 100, true, plain);
    SmartPtr<SDLImage> pPart(new SDLImage(pSheet, Rect(10, 10, 90, 60)));
    // Each upload takes new cells while the images still hold the old ones; after that the
    // old ones come back, so the list settles at a small multiple of what is in use.
    for (int i = 0; i < 3; ++i) {
        m_pDriver->discardTextures();
        m_pDriver->prepareImage(pPart.get());
        m_pDriver->prepareImage(pSheet.get());
    }
    const int nCells = D3D7TileData::getCellCount();
    for (int i = 0; i < 50; ++i) {
        m_pDriver->discardTextures(); // every tile set is stale: all upload again
        m_pDriver->prepareImage(pPart.get());
        m_pDriver->prepareImage(pSheet.get());
    }
    EXPECT_EQ(nCells, D3D7TileData::getCellCount());
    // Deleted surfaces give their cells back; new images take them.
    const int nFree = D3D7TileData::getFreeCellCount();
    pPart = nullptr;
    pSheet = nullptr;
    EXPECT_GT(D3D7TileData::getFreeCellCount(), nFree);
    SmartPtr<SDLImage> pOther = makeSDLImage(120, 70, true, plain);
    m_pDriver->prepareImage(pOther.get());
    EXPECT_EQ(nCells, D3D7TileData::getCellCount());
}

TEST_F(TileTest, ImagesFollowTheirSurfaceWhenAnotherImageUploadsItAgain) {
    SmartPtr<SDLImage> pSheet = makeSDLImage(64, 64, true, plain);
    SmartPtr<SDLImage> pLeft(new SDLImage(pSheet, Rect(0, 0, 32, 64)));
    SmartPtr<SDLImage> pRight(new SDLImage(pSheet, Rect(32, 0, 64, 64)));
    m_pDriver->prepareImage(pLeft.get());
    m_pDriver->prepareImage(pRight.get());
    // The pixels change and the surface is uploaded again for the left image alone (a new
    // epoch stands in for the later frame in which that happens).
    pSheet->lock();
    pSheet->writePixel(40, 3, Color(9, 8, 7, 255));
    pSheet->unlock();
    m_pDriver->discardTextures();
    m_pDriver->prepareImage(pLeft.get());
    SoftTexture* pNew = surfaceTiles(pSheet.get())->getTexture(0);
    ASSERT_NE(nullptr, pNew);
    // In a later frame the right image, whose own tiles look current, shows the new texture
    // rather than the released one.
    SDLVideoDriverBase::setTextureEpoch(-1);
    EXPECT_FALSE(m_pDriver->uploadImage(pSheet->getSurface().get()));
    m_pDriver->prepareImage(pRight.get());
    EXPECT_EQ(pNew, imageTiles(pRight.get())->getTexture(0));
    EXPECT_EQ(0xFF090807u, texelAt(pNew, 40, 3));
}

TEST_F(TileTest, PaddingRepeatsTheEdgesAndColourKeysBecomeTransparent) {
    SmartPtr<SDLImage> pImage =
        makeSDLImage(33, 20, true, [](int x, int y) { return Color(200, x * 7, y * 9, 128 + y); });
    m_pDriver->prepareImage(pImage.get());
    SoftTexture* pTex = surfaceTiles(pImage.get())->getTexture(0);
    ASSERT_EQ(64, pTex->getWidth());
    ASSERT_EQ(32, pTex->getHeight());
    for (int y = 0; y < 32; y += 3) {
        for (int x = 30; x < 64; x += 5) {
            EXPECT_EQ(texelAt(pTex, std::min(x, 32), std::min(y, 19)), texelAt(pTex, x, y)) << x << "," << y;
        }
    }
    // A 24-bit picture with a colour key: key pixels arrive transparent, the others opaque.
    SDL_Surface* pSurf = SDL_CreateRGBSurface(0, 4, 2, 24, 0xFF, 0xFF00, 0xFF0000, 0);
    ASSERT_NE(nullptr, pSurf);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = static_cast<uint8_t*>(pSurf->pixels) + y * pSurf->pitch + x * 3;
            const bool bKey = x == 1;
            p[0] = bKey ? 0xFF : 10;
            p[1] = bKey ? 0x00 : 20;
            p[2] = bKey ? 0xFF : 30;
        }
    }
    SDL_SetColorKey(pSurf, SDL_SRCCOLORKEY, SDL_MapRGB(pSurf->format, 0xFF, 0x00, 0xFF));
    SmartPtr<SDLImage> pKeyed(new SDLImage(pSurf, true));
    ASSERT_TRUE(pKeyed->hasColorKey());
    m_pDriver->prepareImage(pKeyed.get());
    SoftTexture* pKeyTex = surfaceTiles(pKeyed.get())->getTexture(0);
    EXPECT_EQ(kSoftTexA8R8G8B8, pKeyTex->getFormat());
    EXPECT_EQ(0u, texelAt(pKeyTex, 1, 0) >> 24);
    EXPECT_EQ(0xFF0A141Eu, texelAt(pKeyTex, 0, 0));
    EXPECT_EQ(0xFF0A141Eu, texelAt(pKeyTex, 2, 1));
}

TEST_F(TileTest, PaletteSurfacesUploadFromAConvertedCopy) {
    SDL_Surface* pSurf = SDL_CreateRGBSurface(0, 3, 1, 8, 0, 0, 0, 0);
    ASSERT_NE(nullptr, pSurf);
    SDL_Color colours[3] = {{255, 0, 0, 0}, {0, 255, 0, 0}, {1, 2, 3, 0}};
    SDL_SetColors(pSurf, colours, 0, 3);
    static_cast<uint8_t*>(pSurf->pixels)[0] = 2;
    static_cast<uint8_t*>(pSurf->pixels)[1] = 0;
    static_cast<uint8_t*>(pSurf->pixels)[2] = 1;
    SmartPtr<SDLImage> pImage(new SDLImage(pSurf, true));
    m_pDriver->prepareImage(pImage.get());
    SoftTexture* pTex = surfaceTiles(pImage.get())->getTexture(0);
    EXPECT_EQ(kSoftTexR8G8B8, pTex->getFormat());
    EXPECT_EQ(0xFF010203u, texelAt(pTex, 0, 0));
    EXPECT_EQ(0xFFFF0000u, texelAt(pTex, 1, 0));
    EXPECT_EQ(0xFF00FF00u, texelAt(pTex, 2, 0));
    EXPECT_TRUE(pImage->getSurface()->hasPalette()); // the surface itself is unchanged
}

TEST(D3D7TileDataTest, SharingSetsOnlyAndCellsGoBackWhenNobodyHoldsThem) {
    D3D7TileData owner(true);
    D3D7TileData sharer(false);
    owner.allocateTiles(2);
    sharer.allocateTiles(1);
    const int nFree = D3D7TileData::getFreeCellCount();
    EXPECT_THROW(owner.shareTextures(0, &sharer, 0), ORV::AssertFailException);
    sharer.shareTextures(0, &owner, 1);
    int w = 4;
    int h = 4;
    SoftTexture* pTex = nullptr;
    ASSERT_EQ(kSoftOk, SoftTexture::create(&w, &h, kSoftTexA8R8G8B8, &pTex));
    owner.setTexture(1, pTex);
    EXPECT_EQ(pTex, sharer.getTexture(0));
    owner.releaseTextures();
    // The sharer still holds one cell (now empty); the other is free again.
    EXPECT_EQ(nullptr, sharer.getTexture(0));
    EXPECT_EQ(nFree + 1, D3D7TileData::getFreeCellCount());
    sharer.releaseTextures();
    EXPECT_EQ(nFree + 2, D3D7TileData::getFreeCellCount());
}

} // namespace
