// Reads the input as the theme file "fuzz.theme" into a new theme (which holds the built-in
// system font and frame style), with the pictures "btn", "edge" and "corner" available and
// every other picture missing. The loader's exceptions answer broken files. Then every word of
// the input that names a frame style, button style or font is looked up and used.
// Invariant: a font found measures text to a width and line height that are not negative.
//
// Seeds (corpus/themefile_fuzz/): make_themefile_seeds.py.
#include "fenlow/graphics/font.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"

#include "fuzz_app.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 4096) {
        return 0;
    }
    GameApp& app = qoxfuzz::fuzzApp("themefile_fuzz");
    std::string sText(reinterpret_cast<const char*>(pData), nSize);
    {
        qoxfuzz::InputResources files(app);
        files.add("fuzz.theme", sText);
        files.add("btn.png", qoxfuzz::bmpPicture(20, 10, [](int nX, int) { return uint32_t(nX * 12); }));
        files.add("edge.png", qoxfuzz::bmpPicture(6, 3, [](int, int nY) { return uint32_t(nY * 80 << 8); }));
        files.add("corner.png", qoxfuzz::bmpPicture(4, 4, [](int, int) { return 0x808080u; }));
        ORV::SmartPtr<Theme> pTheme = new Theme();
        try {
            pTheme->load("fuzz.theme");
        } catch (const ORV::Exception&) {
            // A broken theme file; what was read before stays.
        }
        std::istringstream words(std::string(sText.c_str()));
        std::string sWord;
        for (int i = 0; i < 64 && words >> sWord; ++i) {
            if (pTheme->hasFrameStyle(sWord.c_str())) {
                pTheme->getFrameBorders(sWord.c_str());
                pTheme->frameHasEdges(sWord.c_str());
                pTheme->isPlainBackFrame(sWord.c_str());
            }
            if (pTheme->hasButtonStyle(sWord.c_str())) {
                qoxfuzz::check(pTheme->getButtonStyle(sWord.c_str()) != nullptr);
            }
            if (pTheme->hasFont(sWord.c_str())) {
                ORV::SmartPtr<Font> pFont = pTheme->getFont(sWord.c_str());
                qoxfuzz::check(notNULL(pFont));
                qoxfuzz::check(pFont->getTextWidth("Rovia 42\nmugs") >= 0 && pFont->getLineHeight() >= 0);
            }
        }
    }
    app.purgeAllImages();
    return 0;
}
