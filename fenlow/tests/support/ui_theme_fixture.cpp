/*
 * Paints pictures whose colours carry a tag and a position, and builds the theme that uses them.
 * installThemeFixture puts the pictures into the application's cache, mounts the theme text with
 * the caller's extra lines and then loads it. For the expected result, a test lists pieces with
 * piece and addBackTiles and asks modelPixel what should show at a point. The model and the
 * painted parts take their tags from framePartTag, so a screen pixel decoded by partAt can be
 * compared with the model directly.
 */
#include "support/ui_theme_fixture.h"

#include "fenlow/ui/theme.h"
#include "support/virtual_platform.h"

#include <algorithm>
#include <functional>
#include <string>

using ORV::SmartPtr;

namespace qoxtest {

// Tags lie 10 apart: part 0 gives 10 and part 3 gives 40. The result has to fit the red channel.
int framePartTag(int nPart) {
    return 10 + 10 * nPart;
}

// States 0 to 3 give 200, 210, 220 and 230.
int buttonStateTag(int nState) {
    return 200 + 10 * nState;
}

// The factor 8 is what limits a part to 32 pixels each way: 8 * 31 = 248 still fits a channel, 8 *
// 32 = 256 does not.
Color partPixel(int nTag, int nX, int nY) {
    return Color(nTag, 8 * nX, 8 * nY, 255);
}

// Undoes partPixel: tag 40 at (3, 2) is painted as (40, 24, 16) and comes back as 40, 24 / 8 = 3,
// 16 / 8 = 2. The division rounds down, so a channel that is slightly too high, such as 26, still
// reads as 3. Alpha is ignored.
PartPixel partAt(Color color) {
    return {color.r, color.g / 8, color.b / 8};
}

std::string describe(const PartPixel& p) {
    return "tag " + std::to_string(p.nTag) + " at " + std::to_string(p.nX) + "," + std::to_string(p.nY);
}

PartPiece piece(int nPart, int nX, int nY, int nW, int nH, int nSX, int nSY) {
    return {framePartTag(nPart), nX, nY, nW, nH, nSX, nSY};
}

// Works row by row from the top left. A width of 20 gives tiles at x = 0, 8 and 16, the last one
// min(8, 20 - 16) = 4 wide. A cut tile still starts at the picture's pixel (0, 0), so it loses its
// right or lower side. A zero or negative size adds nothing.
void addBackTiles(std::vector<PartPiece>& pieces, int nX, int nY, int nW, int nH) {
    for (int y = 0; y < nH; y += 8) {
        for (int x = 0; x < nW; x += 8) {
            pieces.push_back(
                piece(FrameStyle::kBack, nX + x, nY + y, std::min(8, nW - x), std::min(8, nH - y)));
        }
    }
}

// Goes through the whole list without stopping at the first hit, because later pieces are painted
// over earlier ones; the order of the list therefore matters. For a piece at x = 8 with source x
// 2, the point x = 11 shows the picture's column 2 + 11 - 8 = 5.
PartPixel modelPixel(const std::vector<PartPiece>& pieces, int nX, int nY) {
    PartPixel pixel = {-1, 0, 0};
    for (const PartPiece& p : pieces) {
        if (nX >= p.nX && nX < p.nX + p.nW && nY >= p.nY && nY < p.nY + p.nH) {
            pixel = {p.nTag, p.nSX + nX - p.nX, p.nSY + nY - p.nY};
        }
    }
    return pixel;
}

SmartPtr<Image> paintImage(GameApp& app, int nW, int nH, bool bAlpha,
                           const std::function<Color(int, int)>& fnColor) {
    SmartPtr<Image> pImage = app.createImage(nW, nH, bAlpha ? 1 : 0);
    for (int y = 0; y < nH; ++y) {
        for (int x = 0; x < nW; ++x) {
            pImage->setPixel(x, y, fnColor(x, y));
        }
    }
    // Called once after the last setPixel, so that the image takes notice of the finished pixels.
    pImage->invalidatePixels();
    return pImage;
}

namespace {

// A painted image kept in the application's cache under the name for good.
void addImage(GameApp& app, const char* pName, int nW, int nH, bool bAlpha,
              const std::function<Color(int, int)>& fnColor) {
    app.addImage(pName, paintImage(app, nW, nH, bAlpha, fnColor), true);
}

void addPart(GameApp& app, const char* pName, int nPart, int nW, int nH) {
    int nTag = framePartTag(nPart);
    // The tag is captured by value; the position in the picture is added by partPixel for each
    // pixel.
    addImage(app, pName, nW, nH, false, [nTag](int x, int y) { return partPixel(nTag, x, y); });
}

// The nine plain parts: the default frame style's, and those of "plain" and "deco".
const char* const kPlainParts = R"(frame ul p_ul
frame ur p_ur
frame ll p_ll
frame lr p_lr
frame top p_top
frame bottom p_bottom
frame left p_left
frame right p_right
frame back p_back
)";

// A style of 8 x 8 corners, middles and side pieces; sFlag ("fixed" or "") follows every middle
// and side piece.
std::string sidedStyle(const std::string& sName, const std::string& sFlag) {
    // Writes one style as theme lines, ending with a newline so that more text can follow. With
    // the flag "fixed" a middle becomes "frame top f_hmid fixed"; with an empty flag the line ends
    // after the picture's name, without a trailing space. Corners and back never get the flag.
    std::string sText = "framestyle " + sName + "\n";
    for (const char* pCorner : {"ul", "ur", "ll", "lr"}) {
        sText += std::string("frame ") + pCorner + " f_corner\n";
    }
    // Pairs of part name and picture. Opposite edges share a picture, so both show the same tag.
    const char* const kPieces[][2] = {{"top", "f_hmid"},   {"bottom", "f_hmid"}, {"left", "f_vmid"},
                                      {"right", "f_vmid"}, {"tl", "f_hside"},    {"tr", "f_hside"},
                                      {"bl", "f_hside"},   {"br", "f_hside"},    {"lt", "f_vside"},
                                      {"lb", "f_vside"},   {"rt", "f_vside"},    {"rb", "f_vside"}};
    for (const auto& piece : kPieces) {
        sText +=
            std::string("frame ") + piece[0] + " " + piece[1] + (sFlag.empty() ? "" : " " + sFlag) + "\n";
    }
    return sText + "frame back p_back\n";
}

// The toolkit tests' theme.
std::string themeText() {
    // The order of the text matters: the first button images and plain parts stand before any
    // style line and so belong to the default styles, while later ones belong to the style named
    // above them. The plain parts are spliced in three times, for the default, "plain" and "deco".
    return std::string(R"(# the toolkit tests' theme
font Theme::Default
{
copy System::DefaultFont
}
font Theme::Button
{
copy System::DefaultFont
textalign middle
}
buttonimage normal btn_normal
buttonimage pushed btn_pushed
buttonimage highlight btn_highlight
buttonimage disabled btn_disabled
buttonsound clicked click
buttonsound highlighted hover
)") + kPlainParts +
           R"(
buttonstyle wide
buttonimage normal wide_normal
buttonimage pushed wide_normal
buttonimage highlight wide_normal
buttonimage disabled wide_normal
buttoncap 10
resizebuttons true
tilecenter true

buttonstyle Tooltip
buttonimage normal tip_back
buttoncap 4 4
resizebuttons true

framestyle plain
)" + kPlainParts +
           "\n" + sidedStyle("fixed", "fixed") + "\n" + sidedStyle("sides", "") + "\nframestyle deco\n" +
           kPlainParts +
           R"(decoration ul deco_small
decoration ur deco_big
decoration lr deco_bar ignoresize
decoration top deco_bar

framestyle nomiddle
frame ul p_ul
frame ur p_ur
frame ll p_ll
frame lr p_lr
frame back p_back
)";
}

} // namespace

// Adds the pictures first, so that the names are in the cache when the theme is loaded. Parts up
// to 32 pixels carry the position code; larger pictures get plain colours or a code of their own.
void installThemeFixture(GameApp& app, const std::string& sExtraLines) {
    using FS = FrameStyle;
    addPart(app, "p_ul", FS::kUpperLeft, 5, 5);
    addPart(app, "p_ur", FS::kUpperRight, 5, 5);
    addPart(app, "p_ll", FS::kLowerLeft, 5, 5);
    addPart(app, "p_lr", FS::kLowerRight, 5, 5);
    addPart(app, "p_top", FS::kTop, 10, 3);
    addPart(app, "p_bottom", FS::kBottom, 10, 4);
    addPart(app, "p_left", FS::kLeft, 3, 10);
    addPart(app, "p_right", FS::kRight, 4, 10);
    addPart(app, "p_back", FS::kBack, 8, 8);
    // One picture serves all four corners of the sided styles, so a test sees the upper-left tag
    // at every corner and tells them apart by position on the screen.
    addPart(app, "f_corner", FS::kUpperLeft, 8, 8);
    addPart(app, "f_hmid", FS::kTop, 20, 8);
    addPart(app, "f_vmid", FS::kLeft, 8, 20);
    // Shared by tl, tr, bl and br, which therefore all show the tag of kTopLeft; f_vside does the
    // same for the four upright side pieces with kLeftTop.
    addPart(app, "f_hside", FS::kTopLeft, 6, 8);
    addPart(app, "f_vside", FS::kLeftTop, 8, 6);
    addImage(app, "deco_small", 4, 4, true, [](int x, int y) { return Color(250, 250, 0, 255); });
    addImage(app, "deco_big", 300, 300, true, [](int x, int y) { return Color(0, 250, 250, 255); });
    addImage(app, "deco_bar", 6, 2, true, [](int x, int y) { return Color(250, 0, 250, 255); });
    const char* const kStates[4] = {"btn_normal", "btn_pushed", "btn_highlight", "btn_disabled"};
    for (int nState = 0; nState < 4; ++nState) {
        int nTag = buttonStateTag(nState);
        // A single colour per state, since 40 columns are too many for the position code: 8 * 39 =
        // 312 overflows a channel.
        addImage(app, kStates[nState], 40, 20, false,
                 [nTag](int x, int y) { return Color(nTag, 40, 40, 255); });
    }
    // Caps in their own colours around a middle: 10 | 20 | 10.
    addImage(app, "wide_normal", 40, 20, false, [](int x, int y) {
        // The middle's green is 100 + x, from 110 at column 10 to 129 at column 29, so a test can
        // tell which column was drawn or repeated.
        return x < 10 ? Color(100, 0, 0, 255) : x >= 30 ? Color(0, 0, 100, 255) : Color(0, 100 + x, 0, 255);
    });
    addImage(app, "tip_back", 16, 12, false, [](int x, int y) {
        // Caps and middle are 4 | 8 | 4 columns, matching the style's "buttoncap 4 4".
        return x < 4 ? Color(60, 60, 0, 255) : x >= 12 ? Color(0, 60, 60, 255) : Color(60, 60, 60, 255);
    });
    // A stand-in for the caption "cap55": 55 x 10, opaque.
    addImage(app, "fixture.theme::cap55", 55, 10, true, [](int x, int y) { return Color(1, 2, 3, 255); });
    // Slider and radio-button pictures, named by the extra lines that want them: tracks of
    // 100 x 10 (empty grey, full with the red channel counting the column), a 20 x 20 thumb, a
    // 10 x 1 palette whose red channel is 10 * its column, and 12 x 12 check images.
    addImage(app, "sl_empty", 100, 10, true, [](int x, int y) { return Color(90, 90, 90, 255); });
    addImage(app, "sl_full", 100, 10, true, [](int x, int y) { return Color(x, 200, 0, 255); });
    addImage(app, "sl_thumb", 20, 20, true, [](int x, int y) { return Color(250, 250, 250, 255); });
    addImage(app, "sl_palette", 10, 1, false, [](int x, int y) { return Color(10 * x, 0, 0, 255); });
    addImage(app, "rb_off", 12, 12, true, [](int x, int y) { return Color(0, 0, 120, 255); });
    addImage(app, "rb_on", 12, 12, true, [](int x, int y) { return Color(0, 0, 240, 255); });
    // The theme text ends with a newline, so the extra lines start on a line of their own, right
    // after the "nomiddle" style. Mounting must come before loadTheme, which finds the file by its
    // resource name.
    mountFiles(app, {{"fixture.theme", themeText() + sExtraLines}});
    app.loadTheme("fixture.theme");
}

} // namespace qoxtest
