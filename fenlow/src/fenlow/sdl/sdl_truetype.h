// TrueType fonts drawn with SDL_ttf 2.0.
//
// SDLTTFFactory is the font factory the SDL platform registers with the theme under "TrueType":
// it turns a font description into an SDLTrueTypeFont and keeps at most kFontCacheSize opened
// fonts in a least-recently-used cache, so that repeated requests (every label, every theme
// style) cost one lookup and a clone instead of parsing the font file again.
//
// Font arguments: element 0 the font's resource name; element 1 the point size as decimal
// text; elements 2 and later style words, compared lower-cased: "bold", "italic",
// "underline" (other words are ignored). Fonts are read from resources in memory, through the
// application's resource road.
//
// SDLTrueTypeFont implements the rendering and measuring slots of Font, which does the layout.
// SDLTTFData holds one opened SDL_ttf font with the bytes it reads from, and keeps SDL_ttf
// started exactly while at least one such object lives.
//
// Only the platform's files include this header. Main thread only.
#pragma once

#include "fenlow/graphics/font.h"
#include "orv2/hash_impl.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

// SDL_ttf's font and SDL's stream, declared as the libraries do: only pointers are kept here.
typedef struct _TTF_Font TTF_Font;
typedef struct SDL_RWops SDL_RWops;

namespace ORV {
class Resource;
}

// One opened SDL_ttf font, the memory stream it reads from and the resource whose bytes the
// stream reads (kept alive for as long as the font may read). Shared by a font and its clones.
class SDLTTFData : public ORV::RefCountedObject {
public:
    // Starts SDL_ttf when it is down (failing the assertion "s_nTTFUseCount == 0" when living
    // objects think otherwise, throwing FatalErrorException "TTF_Init failed : %s" when SDL_ttf
    // cannot start) and counts this object. Nothing is opened yet.
    SDLTTFData();
    // Closes the font and frees the stream; the last living object stops SDL_ttf. The resource
    // goes last.
    ~SDLTTFData() override;
    SDLTTFData(const SDLTTFData&) = delete;
    SDLTTFData& operator=(const SDLTTFData&) = delete;

    // Opens the resource's bytes as a font of that point size; sName names the font in
    // messages. A failed memory stream fails the assertion "pRWOps"; bytes SDL_ttf cannot open
    // as a font throw ResourceException "SDLTrueTypeFont::open : Can't open font %s [%s]" with
    // the name and SDL_ttf's error. Called once per object.
    void open(ORV::SmartPtr<ORV::Resource> pResource, const ORV::String& sName, int nPointSize);
    // The opened font; null before open succeeded.
    TTF_Font* getFont() const { return m_pFont; }

    // Number of living objects (SDL_ttf is up exactly while it is above 0).
    static int getUseCount() { return s_nTTFUseCount; }

private:
    // Uncounts this object and stops SDL_ttf after the last one. A failed assertion ("TTF_WasInit
    // ()", "s_nTTFUseCount > 0": SDL_ttf was stopped behind the fonts' back) leaves the
    // destructor and so ends the process.
    static void leaveTTF();

    TTF_Font* m_pFont;                        // the opened font; owned, null until opened
    SDL_RWops* m_pRWOps;                      // memory stream over the resource's bytes; owned
    ORV::SmartPtr<ORV::Resource> m_pResource; // the font file's bytes the stream reads

    static int s_nTTFUseCount; // number of living SDLTTFData objects
};

// A Font drawing and measuring with one opened SDL_ttf font; clones share it (and its style
// bits, which are part of what was opened).
class SDLTrueTypeFont : public Font {
public:
    // No font data, point size 0: open before use.
    SDLTrueTypeFont();
    ~SDLTrueTypeFont() override {}

    // A new font sharing the font data, with this font's style, point size, factory and
    // arguments.
    ORV::SmartPtr<Font> clone() override;
    // Nothing for a null or empty text or one without width. With the shadow on, the text is
    // first drawn in the shadow colour at (nX + offset, nY + offset); then in the font's colour
    // at (nX, nY). The colours' alpha is not used: the ink's alpha is the glyphs' coverage.
    void drawString(ORV::SmartPtr<Image> pTarget, int nX, int nY, const char* pText) override;
    // Always true: SDL_ttf draws what the face lacks as its missing-glyph box.
    bool hasGlyph(char c) override { return true; }
    // The width of the widest line of the UTF-8 text (lines end at LF); 0 for a null or empty
    // text. SDL_ttf's failure throws FatalErrorException "TTF_SizeUTF8 failed : %s\n".
    int getTextWidth(const char* pText) override;
    // SDL_ttf's font height.
    int getLineHeight() override;

    // copyStyle (other), then the other's point size.
    virtual void copyTrueTypeStyle(const SDLTrueTypeFont& other);
    virtual int getPointSize() const { return m_nPointSize; }

    // Opens the resource of that name at the point size with the style bits (1 bold, 2 italic,
    // 4 underline; others are ignored). A missing resource throws the application's
    // ResourceException; bytes that are not a font throw ResourceException naming the
    // resource (SDLTTFData::open).
    void open(const char* pName, int nPointSize, int nStyle);
    // The shared font data; null before open.
    ORV::SmartPtr<SDLTTFData> getFontData() const { return m_pData; }

private:
    // The opened font; fails the assertion "m_pData" before open.
    TTF_Font* getTTFFont() const;
    // The width SDL_ttf gives the one-line text; its failure throws FatalErrorException
    // "TTF_SizeUTF8 failed : %s\n".
    int measureLine(const char* pText);
    // The text rendered in the colour, drawn with its box's top-left corner at (nX, nY).
    void renderAt(Image* pTarget, int nX, int nY, const char* pText, const Color& color);

    ORV::SmartPtr<SDLTTFData> m_pData; // the opened font, shared by clones; null before open
    int m_nPointSize;                  // the size it was opened at
};

// Number of fonts the TrueType factory keeps open.
constexpr int kFontCacheSize = 15;

// Makes SDLTrueTypeFonts from font arguments (see the top of this file), caching the opened
// fonts by resource path, size and style words. Hold it through a SmartPtr: the fonts it hands
// out point back to it.
class SDLTTFFactory : public FontFactory {
public:
    // An empty cache.
    SDLTTFFactory();
    // Releases the cached fonts (clones handed out keep their font data).
    ~SDLTTFFactory() override;
    SDLTTFFactory(const SDLTTFFactory&) = delete;
    SDLTTFFactory& operator=(const SDLTTFFactory&) = delete;

    // A clone of the cached font for the arguments, which the caller may restyle freely; on a
    // miss the font is opened and cached first, and the least recently used font beyond
    // kFontCacheSize is dropped. The cache key is the lower-cased text of the resource's path
    // and the arguments from element 1 on, joined with "::" (fonts/sans.ttf::18::bold).
    // Fewer than two arguments throw the list's "List index out of range : 1 (have 1)"; the
    // opening's errors pass through and cache nothing.
    ORV::SmartPtr<Font> createFont(const ORV::List<ORV::String>& lArgs) override;
    // Parameter 0 is the point size: written as decimal text into element 1 (true); any other
    // parameter answers false.
    bool setIntParam(ORV::List<ORV::String>& lArgs, int nWhich, int nValue) override;
    // Parameter 0: element 1 as an integer; any other -1.
    int getIntParam(const ORV::List<ORV::String>& lArgs, int nWhich) override;

    // The cache keys, least recently used first.
    ORV::List<ORV::String> getCacheKeys() const { return m_lRecency; }

    // Process-wide request counts of every TrueType factory, for the shutdown statistics.
    static int getCacheHits() { return s_nFontCacheHits; }
    static int getCacheMisses() { return s_nFontCacheMisses; }

private:
    // The cache key of the arguments (see createFont).
    static ORV::String makeCacheKey(const ORV::List<ORV::String>& lArgs);
    // A new font opened from the arguments.
    static ORV::SmartPtr<SDLTrueTypeFont> openFont(const ORV::List<ORV::String>& lArgs);

    ORV::Hash<ORV::String, ORV::SmartPtr<Font>> m_hCache; // cache key -> opened font
    ORV::List<ORV::String> m_lRecency;                    // cache keys, least recently used first

    static int s_nFontCacheHits;   // requests answered from a cache
    static int s_nFontCacheMisses; // requests that opened a font
};

// Registers a new SDLTTFFactory with the theme under "TrueType"; the SDL platform calls it when
// it is made.
void registerTrueTypeFontFactory();
