// The smallest glyph sheet the bitmap fonts can cut, as a MemImage picture: seven rows, each with
// its two markers in column 0 and one 2 x 4 opaque glyph (the row's "A"). Enough for the
// application's built-in font "Fenlow::SystemFont" that every constructed Theme needs.
#pragma once

#include "support/app_harness.h"

#include <string>

namespace qoxtest {

// The picture bytes (encodeMemPicture) of the sheet.
std::string encodeTinyGlyphSheet();
// Mounts the sheet as "Fenlow::SystemFont.img", so that GameApp::getImage("Fenlow::SystemFont")
// finds it.
void mountSystemFont(AppHarness& harness);

} // namespace qoxtest
