// Cuts a glyph sheet made from the input into the glyphs of both bitmap font classes and draws
// text with them. The input: the sheet's width - 1 (low 6 bits) and height - 1 (low 7 bits),
// a mode byte (bit 0: per-pixel alpha, else the colour key black), then one byte v per pixel,
// row by row (missing bytes are 0): the pixel (v, v, v, v) with alpha, (v, v, v, 255) with the
// key. A sheet that cannot be cut throws.
// Invariants: every glyph cut is a non-empty part of the sheet with its insertion point inside
// its height, the space width is positive, the line height is the height of the "A" plus 5, and
// a line of text measures no less than its glyphs.
//
// Seeds (corpus/glyphsheet_fuzz/): make_glyphsheet_seeds.py.
#include "fenlow/graphics/bitmapfont.h"
#include "fenlow/graphics/image.h"
#include "orv2/error.h"

#include "fuzz_app.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void checkGlyphs(BitmapFontBase& font, Image* pSheet) {
    ORV::SmartPtr<Image>* pGlyphs = font.getGlyphs();
    qoxfuzz::check(pGlyphs != nullptr && notNULL(pGlyphs[int('A')]));
    std::string sAll;
    int nGlyphWidths = 0;
    for (int c = 1; c < kGlyphCount; ++c) {
        Image* pGlyph = pGlyphs[c].get();
        if (pGlyph == nullptr) {
            continue;
        }
        qoxfuzz::check(pGlyph->getWidth() >= 1 && pGlyph->getWidth() < pSheet->getWidth());
        qoxfuzz::check(pGlyph->getHeight() >= 0 && pGlyph->getHeight() < pSheet->getHeight());
        qoxfuzz::check(pGlyph->getInsPointY() >= 0 && pGlyph->getInsPointY() <= pGlyph->getHeight());
        qoxfuzz::check(font.hasGlyph(static_cast<char>(c)));
        if (c != '\r' && c != '\n') {
            sAll += static_cast<char>(c);
            nGlyphWidths += pGlyph->getWidth();
        }
    }
    qoxfuzz::check(font.getSpaceWidth() >= 1);
    qoxfuzz::check(font.getLineHeight() == pGlyphs[int('A')]->getHeight() + 5);
    qoxfuzz::check(font.getTextWidth(sAll.c_str()) >= nGlyphWidths);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 3) {
        return 0;
    }
    GameApp& app = qoxfuzz::fuzzApp("glyphsheet_fuzz");
    int nW = (pData[0] & 63) + 1;
    int nH = (pData[1] & 127) + 1;
    bool bAlpha = (pData[2] & 1) != 0;
    ORV::SmartPtr<Image> pSheet = app.createImage(nW, nH, bAlpha ? 1 : 0);
    if (!bAlpha) {
        pSheet->setColorKey(Color(0, 0, 0, 255));
    }
    size_t nAt = 3;
    for (int nY = 0; nY < nH; ++nY) {
        for (int nX = 0; nX < nW; ++nX) {
            int v = nAt < nSize ? pData[nAt] : 0;
            ++nAt;
            pSheet->setPixel(nX, nY, Color(v, v, v, bAlpha ? v : 255));
        }
    }
    ORV::SmartPtr<Image> pTarget = app.createImage(64, 32, 1);
    const char* pText = "Rovia: 2 beers, 1 coffee!\n\xD1o \xE9t\xE9?";
    try {
        ORV::SmartPtr<BitmapFont> pFont = new BitmapFont();
        pFont->loadGlyphs(pSheet);
        checkGlyphs(*pFont, pSheet.get());
        pFont->drawString(pTarget, 1, 1, pText);

        ORV::SmartPtr<SimpleFont> pSimple = new SimpleFont();
        pSimple->loadGlyphs(pSheet);
        checkGlyphs(*pSimple, pSheet.get());
        pSimple->setShadow(true);
        pSimple->setShadowOffset(1);
        pSimple->setColor(Color(200, 30, 30, 255));
        pSimple->drawString(pTarget, -3, 5, pText);
    } catch (const ORV::Exception&) {
        // A sheet that cannot be cut.
    }
    return 0;
}
