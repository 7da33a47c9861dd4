// The software device's pixel kernels, each run through the vector and the portable form over
// runs of every length up to a few vector widths (so that the vector body and the portable
// tail both work), against per-channel models written from the definitions in floating point.
#include "fenlow/softd3d/softpixelops.h"
#include "support/kernel_choice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// nShift is a multiple of 8; 24 picks the alpha, which sits in the top byte.
uint32_t chan(uint32_t c, int nShift) {
    return (c >> nShift) & 0xFF;
}

// round(a * b / 255), halves up.
uint32_t mulRef(uint32_t a, uint32_t b) {
    // For example 127 * 128 / 255 = 63.75 gives 64. The product is at most 65025, so it cannot
    // overflow.
    return uint32_t(std::floor(a * b / 255.0 + 0.5));
}

// Alpha is multiplied like the colours: 0x80 by 0xBF is 128 * 191 / 255 = 95.9, so 96.
uint32_t modulateRef(uint32_t a, uint32_t b) {
    uint32_t n = 0;
    for (int nShift = 0; nShift < 32; nShift += 8) {
        n |= mulRef(chan(a, nShift), chan(b, nShift)) << nShift;
    }
    return n;
}

// The source colour is not premultiplied: red 255 at alpha 128 over 0 gives 128. A fully
// transparent source returns d whole, top byte included, while any other alpha leaves the top byte
// 0.
uint32_t overRef(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 0) {
        return d;
    }
    uint32_t n = 0;
    for (int nShift = 0; nShift < 24; nShift += 8) {
        n |= uint32_t(std::floor((chan(s, nShift) * a + chan(d, nShift) * (255 - a)) / 255.0 + 0.5))
             << nShift;
    }
    return n;
}

uint32_t addRef(uint32_t s, uint32_t d) {
    uint32_t n = 0;
    for (int nShift = 0; nShift < 24; nShift += 8) {
        // The sum is capped before the shift, or it would carry into the next channel. A channel
        // of 200 at alpha 128 adds 100; onto 200 that makes 300, stored as 255. Unlike overRef,
        // alpha 0 still clears the top byte.
        n |= std::min(255u, mulRef(chan(s, nShift), s >> 24) + chan(d, nShift)) << nShift;
    }
    return n;
}

// a + (b - a) * f / 256 per channel, halves up.
uint32_t lerpRef(uint32_t a, uint32_t b, uint32_t f) {
    uint32_t n = 0;
    for (int nShift = 0; nShift < 32; nShift += 8) {
        // Done in double because b may be below a, where an unsigned difference would wrap. From
        // 20 to 10 with f = 64 the value is 17.5, which rounds to 18.
        const double v = chan(a, nShift) + (double(chan(b, nShift)) - chan(a, nShift)) * f / 256.0;
        n |= uint32_t(std::floor(v + 0.5)) << nShift;
    }
    return n;
}

// Pixels whose alphas are mostly the ones with shortcuts (0 and 255) in runs, and any value.
std::vector<uint32_t> pixels(std::mt19937& rng, int n) {
    std::vector<uint32_t> v(size_t(n) + 1); // one more: no kernel may write past its run
    for (uint32_t& c : v) {
        const uint32_t nPick = rng() % 4;
        // About a quarter of the pixels get alpha 0, a quarter 255, and the rest a random one.
        const uint32_t a = nPick == 0 ? 0 : (nPick == 1 ? 255 : rng() & 0xFF);
        c = a << 24 | (rng() & 0x00FFFFFFu);
    }
    return v;
}

class PixelOpsTest : public ::testing::TestWithParam<bool> {
protected:
    PixelOpsTest() : m_kernels(GetParam()) {}

    qoxtest::KernelChoice m_kernels; // the pixel kernels of this instance
    // The seed is fixed and the fixture is built anew for each test, so a failure repeats with the
    // same pixels.
    std::mt19937 m_rng{20261217};
};

TEST_P(PixelOpsTest, ModulateMultipliesEachChannelRounded) {
    // Length 0 is included: an empty run must leave the output alone.
    for (int n = 0; n <= 13; ++n) {
        for (uint32_t nColor : {0xFFFFFFFFu, 0xBFFFFFFFu, 0x80FF4010u, 0x00000000u, 0xFF7F80FFu}) {
            const std::vector<uint32_t> in = pixels(m_rng, n);
            std::vector<uint32_t> out(in.size(), 0xDEADBEEFu);
            softModulateRun(in.data(), nColor, n, out.data());
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(modulateRef(in[size_t(i)], nColor), out[size_t(i)])
                    << n << " " << i << std::hex << " " << nColor;
            }
            // The extra element still holds its filler, so the kernel stopped at n.
            EXPECT_EQ(0xDEADBEEFu, out[size_t(n)]);
        }
    }
}

TEST_P(PixelOpsTest, BlendsMatchTheirDefinitions) {
    struct Case {
        const char* pName;
        void (*fnRun)(const uint32_t*, int, uint32_t*);
        uint32_t (*fnRef)(uint32_t, uint32_t);
    };
    // Replacing also clears the top byte, so the source's alpha never reaches the destination.
    const Case cases[] = {{"replace", softReplaceRun, [](uint32_t s, uint32_t) { return s & 0x00FFFFFFu; }},
                          {"over", softOverRun, overRef},
                          {"add", softAddRun, addRef}};
    for (const Case& c : cases) {
        for (int n = 0; n <= 13; ++n) {
            const std::vector<uint32_t> src = pixels(m_rng, n);
            std::vector<uint32_t> dst = pixels(m_rng, n);
            // The kernels blend in place, so the model needs the destination as it was before the
            // run.
            const std::vector<uint32_t> before = dst;
            c.fnRun(src.data(), n, dst.data());
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(c.fnRef(src[size_t(i)], before[size_t(i)]), dst[size_t(i)])
                    << c.pName << " " << n << " " << i << std::hex << " " << src[size_t(i)] << " over "
                    << before[size_t(i)];
            }
            EXPECT_EQ(before[size_t(n)], dst[size_t(n)]) << c.pName;
        }
    }
}

TEST_P(PixelOpsTest, ModulatedBlendsEqualModulatingThenBlending) {
    for (int n = 0; n <= 13; ++n) {
        // 0x01FFFFFF tests the rounding of the modulated alpha: a texel alpha of 127 becomes 0 and
        // must leave the destination untouched under "over", while 128 becomes 1 and blends.
        for (uint32_t nColor : {0xBFFFFFFFu, 0xFF20C0FFu, 0x01FFFFFFu}) {
            const std::vector<uint32_t> tex = pixels(m_rng, n);
            const std::vector<uint32_t> dst = pixels(m_rng, n);
            std::vector<uint32_t> over = dst, add = dst;
            softModulateOverRun(tex.data(), nColor, n, over.data());
            softModulateAddRun(tex.data(), nColor, n, add.data());
            // Runs to n inclusive; the last element lies past the run and must equal the old
            // destination.
            for (int i = 0; i <= n; ++i) {
                const uint32_t nSrc = modulateRef(tex[size_t(i)], nColor);
                const uint32_t d = dst[size_t(i)];
                ASSERT_EQ(i < n ? overRef(nSrc, d) : d, over[size_t(i)]) << n << " " << i;
                ASSERT_EQ(i < n ? addRef(nSrc, d) : d, add[size_t(i)]) << n << " " << i;
            }
        }
    }
}

TEST_P(PixelOpsTest, Expand24ReadsThreeBytesPerTexelUpToTheLastByte) {
    for (int n = 0; n <= 13; ++n) {
        // Exactly 3 n bytes, so that reading past the last texel would leave the buffer.
        std::vector<uint8_t> bytes(size_t(3 * n));
        for (uint8_t& b : bytes) {
            b = uint8_t(m_rng());
        }
        for (uint32_t nAlpha : {0u, 0xFF000000u}) {
            std::vector<uint32_t> out(size_t(n) + 1, 0xDEADBEEFu);
            softExpand24Run(bytes.data(), n, nAlpha, out.data());
            for (int i = 0; i < n; ++i) {
                const uint8_t* p = &bytes[size_t(3 * i)];
                // The lowest byte comes first: bytes 11 22 33 (hex) with alpha 0xFF000000 give
                // 0xFF332211.
                ASSERT_EQ(nAlpha | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0], out[size_t(i)])
                    << n << " " << i;
            }
            EXPECT_EQ(0xDEADBEEFu, out[size_t(n)]);
        }
    }
}

TEST_P(PixelOpsTest, BilinearRunFiltersTheFourTexelsAroundEachSample) {
    const int nW = 16, nH = 8;
    std::vector<uint32_t> tex(size_t(nW * nH));
    for (uint32_t& c : tex) {
        c = m_rng();
    }
    const uint8_t* pBits = reinterpret_cast<const uint8_t*>(tex.data());
    auto texel = [&](int x, int y) { return tex[size_t(y * nW + x)]; };
    const int64_t kOne = int64_t(1) << 24;
    const int64_t kBias = int64_t(1) << 15;
    // Start, step and length of lines that stay inside: along a row, slanted, backwards, steep.
    const struct {
        // Positions and steps are in texels. Each line must keep x + 1 below 16 and y + 1 below 8,
        // since four texels are read per sample; the third starts at 14.9 and so reads column 15,
        // the last one.
        double s, ds, t, dt;
        int n;
    } lines[] = {{0.0, 0.37, 0.5, 0.0, 13},
                 {1.25, 0.8, 0.1, 0.45, 9},
                 {14.9, -0.61, 6.9, -0.3, 11},
                 {3.0, 0.0, 0.0, 0.52, 12},
                 {0.004, 1.0, 2.996, 0.0, 14}};
    for (const auto& l : lines) {
        // Fixed point with 24 fraction bits. The bias is half of 1/256 texel, so the later shift
        // by 16 rounds instead of cutting off: 0.37 is 94.72 / 256 and becomes 95. Adding it to
        // the start once is enough, as every step carries it along.
        const int64_t s = int64_t(l.s * kOne) + kBias;
        const int64_t ds = int64_t(l.ds * kOne);
        const int64_t t = int64_t(l.t * kOne) + kBias;
        const int64_t dt = int64_t(l.dt * kOne);
        std::vector<uint32_t> out(size_t(l.n) + 1, 0xDEADBEEFu);
        softBilinearRun32(pBits, nW * 4, s, ds, t, dt, l.n, out.data());
        for (int i = 0; i < l.n; ++i) {
            // The position rounded to 1/256 texel, then the horizontal mixes, then the vertical.
            const int64_t qs = (s + ds * i) >> 16;
            const int64_t qt = (t + dt * i) >> 16;
            // The upper bits are the texel, the low 8 the weight: 14.9 gives 3814, which is texel
            // 14 with weight 230.
            const int x = int(qs >> 8), y = int(qt >> 8);
            // Each mix rounds to 8 bits, so mixing vertically first could give a different last
            // digit than the kernel.
            const uint32_t top = lerpRef(texel(x, y), texel(x + 1, y), uint32_t(qs & 255));
            const uint32_t bottom = lerpRef(texel(x, y + 1), texel(x + 1, y + 1), uint32_t(qs & 255));
            ASSERT_EQ(lerpRef(top, bottom, uint32_t(qt & 255)), out[size_t(i)]) << l.s << " " << i;
        }
        EXPECT_EQ(0xDEADBEEFu, out[size_t(l.n)]);
    }
}

TEST(PixelOpsSwitchTest, TheVectorFormsAreOnWhereverTheyExistAndTheSwitchReportsItsChoice) {
    EXPECT_EQ(softSimdAvailable(), softSimdEnabled());
    // The setter returns the previous state, which is why the later call that turns the forms on
    // is expected to return false. Where no vector forms exist, turning them on leaves them off.
    const bool bWas = softSetSimdEnabled(false);
    EXPECT_FALSE(softSimdEnabled());
    EXPECT_FALSE(softSetSimdEnabled(true));
    EXPECT_EQ(softSimdAvailable(), softSimdEnabled());
    // The switch outlives this test, so the state found at the start is put back for the others.
    softSetSimdEnabled(bWas);
}

// Runs every TEST_P above twice, once for each value of the kernel choice.
INSTANTIATE_TEST_SUITE_P(Kernels, PixelOpsTest, ::testing::Values(true, false), qoxtest::kernelName);

} // namespace
