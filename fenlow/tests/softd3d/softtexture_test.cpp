// Textures of the software 3D device: power-of-two sizes, the two layouts, locking, and the
// repetition of edge texels into the unused part.
#include "fenlow/softd3d/softtexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

TEST(SoftTextureTest, SizesRoundUpToPowersOfTwoWithinTheLimit) {
    const struct {
        int w, h, rw, rh;
    } cases[] = {{1, 1, 1, 1}, {0, -3, 1, 1}, {3, 5, 4, 8}, {64, 65, 64, 128}, {2048, 1, 2048, 1}};
    // create takes the size by pointer and writes the rounded size back, so each case is copied
    // into locals first: 3x5 comes back as 4x8, and 0x-3 as 1x1.
    for (const auto& c : cases) {
        int w = c.w;
        int h = c.h;
        SoftTexture* p = nullptr;
        ASSERT_EQ(kSoftOk, SoftTexture::create(&w, &h, kSoftTexR8G8B8, &p)) << c.w << "x" << c.h;
        std::unique_ptr<SoftTexture> tex(p);
        EXPECT_EQ(c.rw, w);
        EXPECT_EQ(c.rh, h);
        EXPECT_EQ(c.rw, tex->getWidth());
        EXPECT_EQ(c.rh, tex->getHeight());
    }
    // One texel beyond 2048 is refused rather than clamped, and p stays null, so there is nothing
    // to delete.
    int w = 2049;
    int h = 4;
    SoftTexture* p = nullptr;
    EXPECT_EQ(kSoftErrInvalidParams, SoftTexture::create(&w, &h, kSoftTexA8R8G8B8, &p));
    EXPECT_EQ(nullptr, p);
}

TEST(SoftTextureTest, LayoutsLockingAndZeroedStart) {
    int w = 5;
    int h = 2;
    SoftTexture* p = nullptr;
    ASSERT_EQ(kSoftOk, SoftTexture::create(&w, &h, kSoftTexR8G8B8, &p));
    std::unique_ptr<SoftTexture> rgb(p);
    const SoftPixelFormat f = rgb->getPixelFormat();
    EXPECT_EQ(24, f.nBitsPerPixel);
    EXPECT_EQ(0u, f.nAMask);
    EXPECT_EQ(0x00FF0000u, f.nRMask);
    EXPECT_EQ(3, rgb->getBytesPerTexel());
    void* pBits = nullptr;
    int nPitch = 0;
    ASSERT_EQ(kSoftOk, rgb->lock(&pBits, &nPitch));
    EXPECT_EQ(24, nPitch); // 8 texels x 3 bytes, on a 4-byte boundary
    // The loop below still reads through pBits and nPitch, so a refused lock has to leave both
    // usable.
    EXPECT_EQ(kSoftErrLockState, rgb->lock(&pBits, &nPitch));
    for (int i = 0; i < nPitch * 2; ++i) {
        ASSERT_EQ(0, static_cast<uint8_t*>(pBits)[i]);
    }
    EXPECT_EQ(kSoftOk, rgb->unlock());
    EXPECT_EQ(kSoftErrLockState, rgb->unlock());
    // w came back from the first create as 8 and is set again; h is still 2. Reusing p loses
    // nothing, because rgb owns the first texture.
    w = 1;
    ASSERT_EQ(kSoftOk, SoftTexture::create(&w, &h, kSoftTexA8R8G8B8, &p));
    std::unique_ptr<SoftTexture> argb(p);
    EXPECT_EQ(0xFF000000u, argb->getPixelFormat().nAMask);
    EXPECT_EQ(4, argb->getBytesPerTexel());
}

TEST(SoftTextureTest, ExtendEdgesRepeatsTheLastColumnAndRow) {
    int w = 3;
    int h = 3;
    SoftTexture* p = nullptr;
    ASSERT_EQ(kSoftOk, SoftTexture::create(&w, &h, kSoftTexA8R8G8B8, &p));
    std::unique_ptr<SoftTexture> tex(p);
    void* pBits = nullptr;
    int nPitch = 0;
    ASSERT_EQ(kSoftOk, tex->lock(&pBits, &nPitch));
    // Rows lie nPitch bytes apart, so y is applied to a byte pointer before the cast and x counts
    // whole texels after it.
    auto at = [&](int x, int y) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pBits) + y * nPitch) + x;
    };
    // Each value encodes its position, so a copied texel shows where it came from: (2, 1) holds
    // 0xFF000012.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            *at(x, y) = 0xFF000000u | uint32_t(y * 16 + x);
        }
    }
    tex->extendEdges(3, 3);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The 3x3 request made a 4x4 texture, so column 3 and row 3 are the unused part. Texel
            // (3, 1) must equal (2, 1), and the corner (3, 3) must equal (2, 2), 0xFF000022.
            const int sx = x < 3 ? x : 2;
            const int sy = y < 3 ? y : 2;
            EXPECT_EQ(0xFF000000u | uint32_t(sy * 16 + sx), *at(x, y)) << x << "," << y;
        }
    }
    // An empty area changes nothing.
    *at(3, 3) = 7;
    tex->extendEdges(0, 2);
    EXPECT_EQ(7u, *at(3, 3));
    tex->unlock();
}

} // namespace
