// A theme of our own for the interface toolkit's tests, made at run time: every frame part and
// every button state is an image of its own colour, and every pixel also tells where in its part
// it lies, so a composed frame or a rendered screen can be checked pixel by pixel against where
// each piece should go.
//
// Pixel code of a part image: (red = the part's tag, green = 8 * x, blue = 8 * y, alpha 255) for
// the pixel (x, y) of the part (parts are at most 32 pixels each way). partAt reads it back.
//
// The images are made by the application's own image factory (memory or SDL) and put into its
// image cache for good; the theme file "fixture.theme" is mounted as a resource. Its styles:
// - frame style "" (the default, which dialogs use): the parts of "plain";
// - frame style "plain" (stretch mode): corners 5 x 5, "top" 10 x 3, "bottom" 10 x 4, "left"
//   3 x 10, "right" 4 x 10, "back" 8 x 8;
// - frame style "fixed" (fixed mode): corners 8 x 8, fixed middles 20 x 8 / 8 x 20 and fixed
//   side pieces 6 x 8 / 8 x 6 on every edge, "back" 8 x 8;
// - frame style "sides" (stretch mode with the side pieces of "fixed", for frame tables);
// - frame style "deco": the parts of "plain" with decorations (a 4 x 4 on "ul", a 300 x 300 on
//   "ur", a 6 x 2 that ignores size on "lr", the same 6 x 2 on "top");
// - frame style "nomiddle": corners and back only;
// - button style "" (the default): 40 x 20 images, one colour per state; sounds "click" and
//   "hover"; button style "wide": resizing, caps 10 + 10, tile centre, 40 x 20 images; button
//   style "Tooltip": resizing with caps 4 + 4 on 16 x 12 images;
// - fonts "Theme::Default" and "Theme::Button", copies of the system font;
// - the caption stand-in "fixture.theme::cap55", 55 x 10 of (1, 2, 3).
#pragma once

#include "fenlow/app/gameapp.h"
#include "fenlow/core/color.h"

#include <functional>
#include <string>
#include <vector>

namespace qoxtest {

// Tags (red channel) of the frame parts, by FrameStyle::Part, and of the button states.
int framePartTag(int nPart);
int buttonStateTag(int nState);
// The colour of pixel (x, y) of the part with the tag.
Color partPixel(int nTag, int nX, int nY);

// A decoded pixel code.
struct PartPixel {
    int nTag; // red
    int nX;   // green / 8
    int nY;   // blue / 8
    bool operator==(const PartPixel& o) const { return nTag == o.nTag && nX == o.nX && nY == o.nY; }
};
PartPixel partAt(Color color);
std::string describe(const PartPixel& p);

// A reference model of a composed frame: pieces of part pictures painted in order, each the
// part's pixel (sx + dx, sy + dy) at (x + dx, y + dy) for dx < w, dy < h.
struct PartPiece {
    int nTag;
    int nX;
    int nY;
    int nW;
    int nH;
    int nSX;
    int nSY;
};
PartPiece piece(int nPart, int nX, int nY, int nW, int nH, int nSX = 0, int nSY = 0);
// Back tiles of 8 x 8 from (x, y) over w x h, the last ones cut to fit.
void addBackTiles(std::vector<PartPiece>& pieces, int nX, int nY, int nW, int nH);
// The model's pixel at (x, y): that of the last piece covering it, else the tag -1.
PartPixel modelPixel(const std::vector<PartPiece>& pieces, int nX, int nY);

// An image of the application's factory (not cached) coloured pixel by pixel by fnColor(x, y).
ORV::SmartPtr<Image> paintImage(GameApp& app, int nW, int nH, bool bAlpha,
                                const std::function<Color(int, int)>& fnColor);

// Makes the images, mounts "fixture.theme" and loads it as the application's theme (the
// system font must be loadable). The extra lines are appended to the theme file; they may name
// the slider and radio pictures "sl_empty", "sl_full" (100 x 10, red = column), "sl_thumb"
// (20 x 20), "sl_palette" (10 x 1, red = 10 * column), "rb_off" and "rb_on" (12 x 12).
void installThemeFixture(GameApp& app, const std::string& sExtraLines = "");

} // namespace qoxtest
