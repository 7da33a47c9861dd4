// Bitmap fonts: text drawn from glyph images cut out of one picture, the glyph sheet.
//
// Glyph sheet: column 0 holds marker pixels; each of the seven rows of characters lies on the
// lines strictly between two successive opaque marker pixels (the top and the bottom marker of
// the row), across the whole width of the sheet. In a row, each glyph is a run of columns that
// are not fully transparent, followed by at least one fully transparent column; the glyphs stand
// for the characters of the row's line of the character table (see bitmapfont.cpp), left to
// right, each row beginning with an "A", its reference glyph. Characters are single Latin-1
// bytes; the glyph of a character is stored at the index of its code. A sheet needs per-pixel
// alpha or a colour key; opaque means alpha above 0 and not the key.
//
// Every glyph of a row has its insertion point on the row's reference line, the top of the
// row's "A", and a glyph is drawn by its insertion point: text drawn at (x, y) has the tops of
// its capitals on line y, whatever row each character comes from, and the line box below y is
// the line height (the height of the stored "A" plus 5) tall, room for descenders included.
//
// SimpleFont treats the glyphs as masks and draws them in the font's colour with a coloured
// shadow, keeping one tinted copy of the glyph set per colour in a core that its clones share;
// BitmapFont draws the glyphs as they are, in their own colours, without shadow. The factories
// "SimpleFont" and "BitmapFont" make them from the glyph sheet's image name (the first argument,
// through the application's image cache). Main thread only.
#pragma once

#include "fenlow/core/color.h"
#include "fenlow/graphics/font.h"
#include "orv2/hash_impl.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

class Image;

// Number of entries of a glyph array: one per byte value.
constexpr int kGlyphCount = 256;

// The layout and metrics shared by both bitmap font classes; the glyph array belongs to the
// concrete class.
class BitmapFontBase : public Font {
public:
    // No glyphs, every metric 0.
    BitmapFontBase();
    ~BitmapFontBase() override {}

    // The glyph array has an entry for the character's code.
    bool hasGlyph(char c) override;
    // The widest line: a glyph counts its width plus the char spacing, any other byte but CR
    // and LF the space width; CR and LF end a line.
    int getTextWidth(const char* pText) override;
    int getLineHeight() override { return m_nLineHeight; }

    // Cuts the sheet into this font's glyphs and sets the three metrics.
    virtual void loadGlyphs(ORV::SmartPtr<Image> pSheet) = 0;
    // Pixels added after each glyph.
    virtual int getCharSpacing() const { return m_nCharSpacing; }
    virtual void setCharSpacing(int nSpacing) { m_nCharSpacing = nSpacing; }
    // The advance of a character without glyph.
    virtual void setSpaceWidth(int nWidth) { m_nSpaceWidth = nWidth; }
    virtual int getSpaceWidth() const { return m_nSpaceWidth; }
    // copyStyle(other), then the other's space width, char spacing and line height.
    virtual void copyBitmapStyle(const BitmapFontBase& other);
    // The array of kGlyphCount glyphs by character code (null entries for characters without
    // glyph); null before loading.
    virtual ORV::SmartPtr<Image>* getGlyphs() = 0;

protected:
    void setLineHeight(int nHeight) { m_nLineHeight = nHeight; }

private:
    int m_nCharSpacing; // pixels added after each glyph
    int m_nLineHeight;  // height of one line
    int m_nSpaceWidth;  // advance of a character without glyph
};

// The glyph set that SimpleFont objects share, with its tinted copies.
class SimpleFontCore : public ORV::RefCountedObject {
public:
    // No glyphs, metrics 0, no tinted set.
    SimpleFontCore();
    // Frees the glyph array and every tinted set.
    ~SimpleFontCore() override;
    SimpleFontCore(const SimpleFontCore&) = delete;
    SimpleFontCore& operator=(const SimpleFontCore&) = delete;

    virtual int getLineHeight() const { return m_nLineHeight; }
    virtual int getCharSpacing() const { return m_nCharSpacing; }
    virtual int getSpaceWidth() const { return m_nSpaceWidth; }
    // Draws the text in pFont's colour with, when pFont's shadow is on, each character's shadow
    // (in the shadow colour, the shadow offset right and down) drawn just before it; advances by
    // pFont's metrics.
    virtual void drawString(ORV::SmartPtr<Image> pTarget, int nX, int nY, const char* pText,
                            BitmapFontBase* pFont);

    // Cuts the sheet (sliceGlyphSheet) into the glyphs and metrics, replacing earlier ones.
    void load(ORV::SmartPtr<Image> pSheet);
    // The untinted glyphs; null before loading.
    ORV::SmartPtr<Image>* getGlyphs() const { return m_pGlyphs; }
    // Makes and keeps, for the life of the core, the glyph set in that colour: each glyph's
    // shape filled with the colour, alpha from the glyph (so the colour's own alpha has no
    // effect). Nothing when the set exists.
    void makeTintedSet(Color color);
    // The glyph set in that colour, made when missing.
    ORV::SmartPtr<Image>* getTintedGlyphs(Color color);
    // Number of tinted sets made so far.
    int getTintedSetCount();

private:
    // Frees every tinted set and forgets it.
    void freeTintedSets();

    ORV::Hash<Color, ORV::SmartPtr<Image>*> m_hTintedSets; // colour -> owned array of tinted glyphs
    ORV::SmartPtr<Image>* m_pGlyphs;                       // owned array of glyphs; null before loading
    int m_nCharSpacing;                                    // pixels added after each glyph
    int m_nLineHeight;                                     // height of one line
    int m_nSpaceWidth;                                     // advance of a character without glyph
};

// Glyphs as masks, drawn in the font's colour with its shadow.
class SimpleFont : public BitmapFontBase {
public:
    // No core.
    SimpleFont();
    ~SimpleFont() override {}

    // A new SimpleFont sharing the core (and its tinted sets), with this font's style.
    ORV::SmartPtr<Font> clone() override;
    // Nothing before loading.
    void drawString(ORV::SmartPtr<Image> pTarget, int nX, int nY, const char* pText) override;
    // A new core cut from the sheet.
    void loadGlyphs(ORV::SmartPtr<Image> pSheet) override;
    // The core's untinted glyphs; null without a core.
    ORV::SmartPtr<Image>* getGlyphs() override;

    // Keeps the core and takes its char spacing, space width and line height.
    void setCore(ORV::SmartPtr<SimpleFontCore> pCore);
    ORV::SmartPtr<SimpleFontCore> getCore() const { return m_pCore; }

private:
    ORV::SmartPtr<SimpleFontCore> m_pCore; // shared glyphs and tinted sets; null before loading
};

// Owns one glyph array, so that the clones of a BitmapFont share it.
class ImagePtrArrayWrapper : public ORV::RefCountedObject {
public:
    // Takes the array (kGlyphCount entries, allocated with new[]) over.
    explicit ImagePtrArrayWrapper(ORV::SmartPtr<Image>* pImages) : m_pImages(pImages) {}
    // Frees the array with its elements.
    ~ImagePtrArrayWrapper() override;
    ImagePtrArrayWrapper(const ImagePtrArrayWrapper&) = delete;
    ImagePtrArrayWrapper& operator=(const ImagePtrArrayWrapper&) = delete;

    ORV::SmartPtr<Image>* getImages() const { return m_pImages; }

private:
    ORV::SmartPtr<Image>* m_pImages; // owned array of kGlyphCount images
};

// Glyphs drawn as they are: the sheet's own colours, no tint, no shadow.
class BitmapFont : public BitmapFontBase {
public:
    // No glyphs.
    BitmapFont();
    ~BitmapFont() override {}

    // A new BitmapFont sharing the glyph array, with this font's style.
    ORV::SmartPtr<Font> clone() override;
    // Untinted and without shadow, whatever the colour and shadow settings; nothing before
    // loading.
    void drawString(ORV::SmartPtr<Image> pTarget, int nX, int nY, const char* pText) override;
    // A new glyph array cut from the sheet, and its metrics.
    void loadGlyphs(ORV::SmartPtr<Image> pSheet) override;
    // Null before loading.
    ORV::SmartPtr<Image>* getGlyphs() override;

private:
    ORV::SmartPtr<ImagePtrArrayWrapper> m_pGlyphHolder; // the shared glyph array; null before loading
};

// Makes a SimpleFont from the glyph sheet named by the first argument (through the application's
// image cache); further arguments are not used. No parameters.
class SimpleFontFactory : public FontFactory {
public:
    ORV::SmartPtr<Font> createFont(const ORV::List<ORV::String>& lArgs) override;
};

// Makes a BitmapFont as SimpleFontFactory makes a SimpleFont.
class BitmapFontFactory : public FontFactory {
public:
    ORV::SmartPtr<Font> createFont(const ORV::List<ORV::String>& lArgs) override;
};

// Register a new factory with the theme under "SimpleFont" / "BitmapFont"; the application's
// start-up calls both.
void registerSimpleFontFactory();
void registerBitmapFontFactory();

// Cuts the sheet into a new array of kGlyphCount glyphs (the caller owns it; free it with
// delete[]) and sets the metrics: char spacing 1, space width the mean gap between the glyphs
// of the rows (integer division; 6 when no gap was measured), line height the height of the
// stored "A" plus 5. Glyphs keep sharing the sheet's pixels. A row that fails while its glyphs
// are searched is abandoned with a warning on the standard error stream, and cutting goes on
// with the next row; a glyph touching the right edge of its row ends the row without one.
// Throws FatalErrorException naming the sheet when it cannot be cut: no alpha and no colour key,
// fewer marker pixels in column 0 than the rows need, or no "A" among the glyphs.
ORV::SmartPtr<Image>* sliceGlyphSheet(ORV::SmartPtr<Image> pSheet, int* pCharSpacing, int* pSpaceWidth,
                                      int* pLineHeight);

// Draws the glyph of c from the array with its insertion point at (nX, nY) and returns its
// width plus pFont's char spacing; a character without glyph draws nothing and returns pFont's
// space width.
int drawGlyph(ORV::SmartPtr<Image> pTarget, unsigned char c, int nX, int nY, BitmapFontBase* pFont,
              ORV::SmartPtr<Image>* pGlyphs);
