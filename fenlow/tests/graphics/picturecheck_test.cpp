// findPictureFault at the edges of what it lets through: sound pictures whose bytes only just
// hold what their headers promise pass, one pixel or byte more is refused. The pictures are the
// loader tests' fixtures (tests/data/images, made by make_images.py), some with a size changed.
#include "fenlow/graphics/picturecheck.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string picture(const char* pFile) {
    return qoxtest::readFileBytes(std::string(QOX_TEST_DATA_DIR) + "/images/" + pFile);
}

std::string fault(PictureFormat format, const std::string& sBytes) {
    return findPictureFault(format, reinterpret_cast<const unsigned char*>(sBytes.data()),
                            static_cast<int>(sBytes.size()))
        .c_str();
}

// The bytes with a 16-bit number stored at nAt, big-endian or little-endian.
std::string withNumber(std::string s, size_t nAt, int nValue, bool bBigEndian) {
    s[nAt + (bBigEndian ? 1 : 0)] = static_cast<char>(nValue & 0xFF);
    s[nAt + (bBigEndian ? 0 : 1)] = static_cast<char>(nValue >> 8);
    return s;
}

// A TGA of nW x nH pixels of 32 bits (run-length coded or stored) with nData bytes of data.
std::string tga(int nW, int nH, bool bRunLength, int nData) {
    std::string s(18, '\0');
    s[2] = static_cast<char>(bRunLength ? 10 : 2);
    s = withNumber(withNumber(s, 12, nW, false), 14, nH, false);
    s[16] = 32;
    return s + std::string(static_cast<size_t>(nData), '\x01');
}

TEST(PictureCheckTest, PicturesPassUpToTheLastPromisedByte) {
    const std::string sPng = picture("rgb.png");
    const std::string sJpeg = picture("photo.jpg");
    const size_t nFrame = sJpeg.find("\xFF\xC0") + 5; // height, then width
    const int nJpegBytes = static_cast<int>(sJpeg.size());
    const std::string sGif = picture("bad_wide.gif");
    const size_t nGifImage = sGif.find(',') + 5; // the image's width
    const int nGifBytes = static_cast<int>(sGif.size());
    auto gifOfSize = [&](int nW, int nH) {
        return withNumber(withNumber(sGif, nGifImage, nW, false), nGifImage + 2, nH, false);
    };
    const std::string sNarrowGif = gifOfSize(1, 2);
    const size_t nGifCodes = nGifImage + 5; // the image data's first code size, less one
    struct Case {
        const char* pLabel;
        PictureFormat format;
        std::string sBytes;
        std::string sFault; // "" when it passes
    };
    std::vector<Case> cases = {
        {"PNG", PictureFormat::kPng, sPng, ""},
        {"PNG, after IEND", PictureFormat::kPng, sPng + "x", ""},
        {"PNG, IEND cut", PictureFormat::kPng, sPng.substr(0, sPng.size() - 1),
         "PNG chunk IEND at byte 102 claims 0 bytes, 0 are left"},
        // 8192 pixels per byte.
        {"JPEG at the limit", PictureFormat::kJpeg,
         withNumber(withNumber(sJpeg, nFrame, nJpegBytes, true), nFrame + 2, 8192, true), ""},
        {"JPEG a row beyond", PictureFormat::kJpeg,
         withNumber(withNumber(sJpeg, nFrame, nJpegBytes + 1, true), nFrame + 2, 8192, true),
         "JPEG of 8192x" + std::to_string(nJpegBytes + 1) + " pixels in " + std::to_string(nJpegBytes) +
             " bytes: too few for its pixels"},
        {"GIF 16383 wide", PictureFormat::kGif, withNumber(sGif, nGifImage, 16383, false), ""},
        {"GIF 16384 wide", PictureFormat::kGif, sGif, "GIF image 16384 pixels wide: no surface is that wide"},
        {"GIF 1 x 2", PictureFormat::kGif, sNarrowGif, ""},
        // 32768 pixels per byte: 8192 pixels wide, 4 rows per byte.
        {"GIF at the limit", PictureFormat::kGif, gifOfSize(8192, 4 * nGifBytes), ""},
        {"GIF a row beyond", PictureFormat::kGif, gifOfSize(8192, 4 * nGifBytes + 1),
         "GIF image of 8192x" + std::to_string(4 * nGifBytes + 1) + " pixels in " +
             std::to_string(nGifBytes) + " bytes: too few for its pixels"},
        {"GIF codes of 12 bits", PictureFormat::kGif, sNarrowGif.substr(0, nGifCodes) + "\x0b", ""},
        {"GIF codes of 13 bits", PictureFormat::kGif, sNarrowGif.substr(0, nGifCodes) + "\x0c",
         "GIF image data of 13-bit codes: GIF codes have at most 12 bits"},
        {"GIF 0 x 2", PictureFormat::kGif, withNumber(sGif, nGifImage, 0, false),
         "GIF image of 0x2 pixels is empty"},
        // Every sample one character.
        {"plain PNM", PictureFormat::kPnm, "P2\n2 2\n255\n1234", ""},
        {"plain PNM a sample short", PictureFormat::kPnm, "P2\n2 2\n255\n123",
         "plain PNM of 2x2 pixels in 14 bytes: too few for its samples"},
        {"raw PNM", PictureFormat::kPnm, "P5\n2 2\n255\n", ""},
        {"plain PNM of the largest size", PictureFormat::kPnm, "P3\n2147483647 2147483647\n255\n",
         "plain PNM of 2147483647x2147483647 pixels in 29 bytes: too few for its samples"},
        // 30 bytes: six packets of five bytes, 128 pixels each; or seven stored pixels.
        {"TGA runs", PictureFormat::kTga, tga(768, 1, true, 30), ""},
        {"TGA runs, a pixel more", PictureFormat::kTga, tga(769, 1, true, 30),
         "TGA of 769x1 pixels in 48 bytes: too few for its pixels"},
        {"TGA stored", PictureFormat::kTga, tga(7, 1, false, 30), ""},
        {"TGA stored, a pixel more", PictureFormat::kTga, tga(8, 1, false, 30),
         "TGA of 8x1 pixels in 48 bytes: too few for its pixels"},
        {"TGA header", PictureFormat::kTga, tga(1, 1, false, 4).substr(0, 17), "TGA header cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pLabel);
        EXPECT_EQ(fault(c.format, c.sBytes), c.sFault);
    }
}

} // namespace
