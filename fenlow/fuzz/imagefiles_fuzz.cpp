// Loads the picture "pic" through the image loader with side files taken from the input: its
// first byte says which exist (bit 0 "pic.subimage", bit 1 "pic.spec", bit 2 "pic.colorkey",
// bit 3 the mask "pic.alpha.png"), and the rest is the sub-image text, a NUL, the ".spec" side-file text, a
// NUL and the mask's bytes. "pic.png" (8 x 6) and "base.png" (12 x 10) are fixed pictures; the
// source a sub-image names is one of them or a picture the application itself holds (the grey
// overlay patch, the system font's glyph sheet). The loader's exceptions answer broken side
// files.
// Invariants: the stored pixels come from one of those pictures, so they are never larger than
// the largest of them, and every pixel of the canvas that can be read reads without fault.
//
// Seeds (corpus/imagefiles_fuzz/): make_seeds.py.
#include "fenlow/graphics/image.h"
#include "orv2/error.h"

#include "fuzz_app.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The next piece of the input up to a NUL (or the end); the cursor moves past the NUL.
std::string piece(const uint8_t*& pData, const uint8_t* pEnd) {
    const uint8_t* pStop = std::find(pData, pEnd, uint8_t(0));
    std::string s(reinterpret_cast<const char*>(pData), static_cast<size_t>(pStop - pData));
    pData = pStop < pEnd ? pStop + 1 : pEnd;
    return s;
}

// The largest width and height among the pictures a sub-image may name.
struct Size {
    int nWidth;  // the widest picture's width
    int nHeight; // the tallest picture's height
};

Size largestSource(GameApp& app) {
    Size size = {12, 10};
    for (const char* pName : {"greyoverlaypatch", "fenlow::systemfont"}) {
        ORV::SmartPtr<Image> pImage = app.getImage(pName);
        size.nWidth = std::max(size.nWidth, pImage->getPixelWidth());
        size.nHeight = std::max(size.nHeight, pImage->getPixelHeight());
    }
    return size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize == 0 || nSize > 4096) {
        return 0;
    }
    GameApp& app = qoxfuzz::fuzzApp("imagefiles_fuzz");
    static const Size s_largest = largestSource(app);
    const uint8_t* pEnd = pData + nSize;
    int nFlags = *pData++;
    std::string sSubImage = piece(pData, pEnd);
    std::string sSpec = piece(pData, pEnd);
    std::string sMask(reinterpret_cast<const char*>(pData), static_cast<size_t>(pEnd - pData));
    {
        qoxfuzz::InputResources files(app);
        files.add("base.png", qoxfuzz::bmpPicture(
                                  12, 10, [](int nX, int nY) { return uint32_t(nX * 20 << 16 | nY * 25); }));
        files.add("pic.png", qoxfuzz::bmpPicture(8, 6, [](int nX, int nY) {
                      return uint32_t((nX + nY) % 2 ? 0xFF00FF : 0x20A040);
                  }));
        if (nFlags & 1) {
            files.add("pic.subimage", sSubImage);
        }
        if (nFlags & 2) {
            files.add("pic.spec", sSpec);
        }
        if (nFlags & 4) {
            files.add("pic.colorkey", "1");
        }
        if (nFlags & 8) {
            files.add("pic.alpha.png", sMask);
        }
        try {
            ORV::SmartPtr<Image> pImage = app.getImage("pic");
            qoxfuzz::check(pImage->getPixelWidth() >= 0 && pImage->getPixelWidth() <= s_largest.nWidth);
            qoxfuzz::check(pImage->getPixelHeight() >= 0 && pImage->getPixelHeight() <= s_largest.nHeight);
            int nW = std::min(pImage->getWidth(), 64);
            int nH = std::min(pImage->getHeight(), 64);
            for (int nY = 0; nY < nH; ++nY) {
                for (int nX = 0; nX < nW; ++nX) {
                    (void)pImage->getPixel(nX, nY);
                }
            }
        } catch (const ORV::Exception&) {
            // Broken side files.
        }
    }
    app.purgeAllImages();
    return 0;
}
