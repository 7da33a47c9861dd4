// The glyph sheet of the engine's built-in system font, stored in the program: a PNG picture in
// the bitmap fonts' glyph-sheet layout (see bitmapfont.h), white glyphs on a transparent ground.
// The application serves it as the resource "Fenlow::SystemFont.png", from which a theme cuts
// its default font. The bytes are made by fenlow/tools/make_systemfont.py.
#pragma once

// The PNG bytes, valid for the whole run; *pSize (when given) receives their count.
const unsigned char* getSystemFontSheet(int* pSize);
