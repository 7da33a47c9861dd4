/*
 * Opens TrueType fonts from resource bytes, caches them and renders their text into images. A
 * request enters at createFont, which finds the font by key or lets openFont build it, and leaves
 * as a clone, so callers do not hold the cached object itself. Clones share one SDLTTFData through
 * m_pData, and the lifetimes of these objects start and stop SDL_ttf through a process-wide count.
 * Drawing and measuring need that data, so a font must have been opened, or cloned from an opened
 * one, first.
 */
#include "fenlow/sdl/sdl_truetype.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/image.h"
#include "fenlow/sdl/sdl_image.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"
#include "orv2/resource.h"

#include <SDL.h>
#include <SDL_ttf.h>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;

// ---- SDLTTFData ----

int SDLTTFData::s_nTTFUseCount = 0;

SDLTTFData::SDLTTFData() : m_pFont(nullptr), m_pRWOps(nullptr) {
    ORV_TRACE("SDLTTFData::SDLTTFData");
    if (!TTF_WasInit()) {
        ORV_ASSERT(s_nTTFUseCount == 0);
        // Counted only once SDL_ttf is up, so that the count never claims a library that did
        // not start.
        if (TTF_Init() < 0) {
            ORV_THROW(ORV::FatalErrorException,
                      String::format("TTF_Init failed : %s", TTF_GetError()).c_str());
        }
    }
    ++s_nTTFUseCount;
}

// leaveTTF comes last because TTF_CloseFont must run while SDL_ttf is still started. Both null
// tests matter: a failed open leaves a stream without a font, and an object that was never opened
// has neither.
SDLTTFData::~SDLTTFData() {
    if (m_pFont != nullptr) {
        TTF_CloseFont(m_pFont);
    }
    if (m_pRWOps != nullptr) {
        SDL_FreeRW(m_pRWOps);
    }
    leaveTTF();
}

void SDLTTFData::leaveTTF() {
    ORV_TRACE("SDLTTFData::leaveTTF");
    ORV_ASSERT(TTF_WasInit());
    ORV_ASSERT(s_nTTFUseCount > 0);
    if (--s_nTTFUseCount == 0) {
        TTF_Quit();
    }
}

void SDLTTFData::open(SmartPtr<ORV::Resource> pResource, const String& sName, int nPointSize) {
    ORV_TRACE("SDLTTFData::open");
    ORV_ASSERT(m_pFont == nullptr && m_pRWOps == nullptr);
    m_pResource = pResource;
    // SDL_RWFromMem reads the given memory in place and copies nothing, and SDL_ttf goes on
    // loading glyphs from it, so m_pResource has to outlive the font.
    SDL_RWops* pRWOps = SDL_RWFromMem(pResource->getData(), pResource->getSize());
    ORV_ASSERT(pRWOps);
    m_pRWOps = pRWOps;
    // The stream stays ours (freesrc 0): it is freed after the font is closed.
    m_pFont = TTF_OpenFontRW(m_pRWOps, 0, nPointSize);
    // After this throw m_pRWOps stays set and the destructor frees it; the assertion at the top
    // rules out a second attempt on the same object.
    if (m_pFont == nullptr) {
        ORV_THROW(ORV::ResourceException, String::format("SDLTrueTypeFont::open : Can't open font %s [%s]",
                                                         sName.c_str(), TTF_GetError())
                                              .c_str());
    }
}

// ---- SDLTrueTypeFont ----

SDLTrueTypeFont::SDLTrueTypeFont() : m_nPointSize(0) {
    ORV_TRACE("SDLTrueTypeFont::SDLTrueTypeFont");
}

SmartPtr<Font> SDLTrueTypeFont::clone() {
    ORV_TRACE("SDLTrueTypeFont::clone");
    SmartPtr<SDLTrueTypeFont> pFont = new SDLTrueTypeFont();
    // Sharing the pointer keeps a clone cheap: no resource is read again, and the TTF_Font lives
    // until the last font using it is gone.
    pFont->m_pData = m_pData;
    pFont->copyTrueTypeStyle(*this);
    pFont->setFactoryInfo(getFactory(), getFactoryArgs());
    return pFont;
}

void SDLTrueTypeFont::copyTrueTypeStyle(const SDLTrueTypeFont& other) {
    ORV_TRACE("SDLTrueTypeFont::copyTrueTypeStyle");
    copyStyle(other);
    m_nPointSize = other.m_nPointSize;
}

void SDLTrueTypeFont::open(const char* pName, int nPointSize, int nStyle) {
    ORV_TRACE("SDLTrueTypeFont::open");
    ORV::setTraceArg(pName);
    SmartPtr<ORV::Resource> pResource = GameApp::get()->getResource(pName);
    ORV_ASSERT(pResource);
    // The data is opened through a local pointer and stored only on success, so an exception
    // leaves the font with its former m_pData and m_nPointSize.
    SmartPtr<SDLTTFData> pData = new SDLTTFData();
    pData->open(pResource, pName, nPointSize);
    m_pData = pData;
    m_nPointSize = nPointSize;
    if (nStyle != 0) {
        // The style is set on the shared TTF_Font and so shows in every clone, which is why the
        // style words are part of the cache key.
        TTF_SetFontStyle(m_pData->getFont(), nStyle & 7);
    }
}

TTF_Font* SDLTrueTypeFont::getTTFFont() const {
    ORV_ASSERT(m_pData);
    return m_pData->getFont();
}

void SDLTrueTypeFont::drawString(SmartPtr<Image> pTarget, int nX, int nY, const char* pText) {
    ORV_TRACE("SDLTrueTypeFont::drawString");
    if (pText == nullptr || *pText == '\0') {
        return;
    }
    // SDL_ttf refuses to render a text without width (a lone line break, for one); such a text
    // draws nothing rather than failing.
    if (measureLine(pText) <= 0) {
        return;
    }
    // The shadow goes first so that the text covers it: for text at (10, 20) and an offset of 2
    // the shadow lands at (12, 22).
    if (hasShadow()) {
        int nOffset = getShadowOffset();
        renderAt(pTarget, nX + nOffset, nY + nOffset, pText, getShadowColor());
    }
    renderAt(pTarget, nX, nY, pText, getColor());
}

void SDLTrueTypeFont::renderAt(Image* pTarget, int nX, int nY, const char* pText, const Color& color) {
    ORV_TRACE("SDLTrueTypeFont::renderAt");
    SDL_Color sdlColor;
    sdlColor.r = color.r;
    sdlColor.g = color.g;
    sdlColor.b = color.b;
    sdlColor.unused = 0;
    // The text is rasterised anew at each call, so a shadowed string costs two renderings per
    // draw.
    SmartPtr<Image> pRendered = new SDLImage(TTF_RenderUTF8_Blended(getTTFFont(), pText, sdlColor), true);
    pTarget->drawImage(pRendered, nX, nY);
}

int SDLTrueTypeFont::measureLine(const char* pText) {
    ORV_TRACE("SDLTrueTypeFont::measureLine");
    int nWidth = 0;
    if (TTF_SizeUTF8(getTTFFont(), pText, &nWidth, nullptr) < 0) {
        ORV_THROW(ORV::FatalErrorException,
                  String::format("TTF_SizeUTF8 failed : %s\n", SDL_GetError()).c_str());
    }
    return nWidth;
}

int SDLTrueTypeFont::getTextWidth(const char* pText) {
    ORV_TRACE("SDLTrueTypeFont::getTextWidth");
    if (pText == nullptr) {
        return 0;
    }
    int nMax = 0;
    // TTF_SizeUTF8 measures its whole input as one line, so the text is split first and the widest
    // piece wins; widths of 40 and 65 give 65, not 105.
    List<String> lLines = String(pText).split("\n");
    for (int i = 0; i < lLines.size(); ++i) {
        int nWidth = measureLine(lLines[i].c_str());
        if (nWidth > nMax) {
            nMax = nWidth;
        }
    }
    return nMax;
}

int SDLTrueTypeFont::getLineHeight() {
    ORV_TRACE("SDLTrueTypeFont::getLineHeight");
    return TTF_FontHeight(getTTFFont());
}

// ---- SDLTTFFactory ----

int SDLTTFFactory::s_nFontCacheHits = 0;
int SDLTTFFactory::s_nFontCacheMisses = 0;

SDLTTFFactory::SDLTTFFactory() : m_hCache(97) {
    ORV_TRACE("SDLTTFFactory::SDLTTFFactory");
}

SDLTTFFactory::~SDLTTFFactory() {}

String SDLTTFFactory::makeCacheKey(const List<String>& lArgs) {
    ORV_TRACE("SDLTTFFactory::makeCacheKey");
    // Resolving the path first lets different names for one resource share an entry. Word order
    // still counts: "bold", "italic" and "italic", "bold" make two keys.
    String sKey = GameApp::get()->getResourcePath(lArgs.get(0).c_str());
    sKey += "::";
    for (int i = 1; i < lArgs.size(); ++i) {
        if (i > 1) {
            sKey += "::";
        }
        sKey += lArgs.get(i);
    }
    return sKey.toLower();
}

SmartPtr<SDLTrueTypeFont> SDLTTFFactory::openFont(const List<String>& lArgs) {
    ORV_TRACE("SDLTTFFactory::openFont");
    SmartPtr<SDLTrueTypeFont> pFont = new SDLTrueTypeFont();
    int nStyle = 0;
    // Style words combine by OR, so "Bold" and "italic" together give 1 | 2 = 3, and a repeated
    // word changes nothing.
    for (int i = 2; i < lArgs.size(); ++i) {
        String sWord = lArgs.get(i).toLower();
        if (sWord == "bold") {
            nStyle |= TTF_STYLE_BOLD;
        } else if (sWord == "italic") {
            nStyle |= TTF_STYLE_ITALIC;
        } else if (sWord == "underline") {
            nStyle |= TTF_STYLE_UNDERLINE;
        }
    }
    pFont->open(lArgs.get(0).c_str(), ORV::toInt(lArgs.get(1).c_str()), nStyle);
    return pFont;
}

SmartPtr<Font> SDLTTFFactory::createFont(const List<String>& lArgs) {
    ORV_TRACE("SDLTTFFactory::createFont");
    String sKey = makeCacheKey(lArgs);
    SmartPtr<Font> pCached;
    if (m_hCache.hasKey(sKey)) {
        ++s_nFontCacheHits;
        // Moving the key to the end marks it as most recently used; the front of the list is what
        // gets dropped next.
        m_lRecency.removeAt(m_lRecency.indexOf(sKey));
        m_lRecency.append(sKey);
        pCached = m_hCache.get(sKey);
    } else {
        // Counted before the opening, so a request whose font cannot be opened is a miss too.
        ++s_nFontCacheMisses;
        SmartPtr<SDLTrueTypeFont> pFont = openFont(lArgs);
        // The cached font keeps the arguments but not the factory: a factory holding fonts
        // that hold it would never be freed. Every clone handed out gets the factory below.
        pFont->setFactoryInfo(nullptr, lArgs);
        m_hCache.set(sKey, SmartPtr<Font>(pFont));
        m_lRecency.append(sKey);
        // m_hCache and m_lRecency must hold the same keys. With 15 fonts cached, the 16th key
        // makes the size 16 and the first key leaves both; the new key is last and so survives.
        while (m_lRecency.size() > kFontCacheSize) {
            m_hCache.remove(m_lRecency.removeFirst());
        }
        pCached = pFont;
    }
    // The clone keeps a caller's restyling away from the cached font. It also copies that font's
    // null factory, which the next line replaces.
    SmartPtr<Font> pResult = pCached->clone();
    pResult->setFactoryInfo(this, pCached->getFactoryArgs());
    return pResult;
}

bool SDLTTFFactory::setIntParam(List<String>& lArgs, int nWhich, int nValue) {
    ORV_TRACE("SDLTTFFactory::setIntParam");
    if (nWhich != 0) {
        return false;
    }
    // Only the argument list changes; a font of the new size comes from a later createFont with
    // this list, under another cache key.
    lArgs[1] = String::format("%d", nValue);
    return true;
}

int SDLTTFFactory::getIntParam(const List<String>& lArgs, int nWhich) {
    ORV_TRACE("SDLTTFFactory::getIntParam");
    if (nWhich != 0) {
        return -1;
    }
    return ORV::toInt(lArgs.get(1).c_str());
}

void registerTrueTypeFontFactory() {
    ORV_TRACE("registerTrueTypeFontFactory");
    Theme::registerFontFactory("TrueType", new SDLTTFFactory());
}
