/*
 * Paints a 6 x 42 picture on a transparent ground, with magenta markers at both ends of a row and
 * a white block between them, then encodes it and hands the bytes to the harness as a mounted
 * resource.
 */
#include "support/glyph_sheet.h"

#include "support/mem_image.h"

#include <vector>

namespace qoxtest {

std::string encodeTinyGlyphSheet() {
    const int nRows = 7;
    const int nRowHeight = 6; // top marker, four glyph lines, bottom marker
    const int nW = 6;
    const int nH = nRows * nRowHeight;
    std::vector<Color> pixels(static_cast<size_t>(nW * nH), Color(0, 0, 0, 0));
    auto at = [&](int nX, int nY) -> Color& { return pixels[static_cast<size_t>(nY * nW + nX)]; };
    for (int nRow = 0; nRow < nRows; ++nRow) {
        int nTop = nRow * nRowHeight;
        at(0, nTop) = Color(255, 0, 255, 255);
        at(0, nTop + nRowHeight - 1) = Color(255, 0, 255, 255);
        for (int nY = nTop + 1; nY < nTop + nRowHeight - 1; ++nY) {
            at(2, nY) = Color(255, 255, 255, 255);
            at(3, nY) = Color(255, 255, 255, 255);
        }
    }
    return encodeMemPicture(nW, nH, true, pixels);
}

void mountSystemFont(AppHarness& harness) {
    harness.mount({{"Fenlow::SystemFont.img", encodeTinyGlyphSheet()}});
}

} // namespace qoxtest
