/*
 * Cuts a glyph sheet into images indexed by character byte and draws text with them. Slicing
 * yields the glyph array plus spacing, space width and line height, which the fonts copy and may
 * then change for themselves. SimpleFont draws through a shared SimpleFontCore, which keeps one
 * recoloured glyph set per colour; BitmapFont draws the sheet's own pixels from a shared holder.
 * Clones share glyphs but have their own style, and loading replaces the shared object instead of
 * changing it. The factories connect both fonts to Theme by name.
 */
#include "fenlow/graphics/bitmapfont.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/image.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

using ORV::Hash;
using ORV::List;
using ORV::ListNode;
using ORV::SmartPtr;
using ORV::String;

namespace {

// The characters of the sheet's rows, in order, as Latin-1 bytes; each row begins with its
// reference "A".
const char* const kSheetRows[] = {
    "ABCDEFGHIJKLMN\xD1OPQRSTUVWXYZ\xC1\xC9\xCD\xD3\xDA",
    "Aabcdefghijklmn\xF1opqrstuvwxyz\xE1\xE9\xED\xF3\xFA",
    "A0123456789\xE4\xF6\xC4\xD6\xE0\xE2\xC0\xC2\xE8\xEA\xC8\xCA\xEE\xEF\xCE\xCF\xF4\xD4\xF9\xFB\xD9\xDB",
    "A,.;:=_'\"",
    "A\xA1!\xBF?(){}[]",
    "A@#$%&\\~|",
    "A+-*/<>\xAA\xBA",
};
// Follows the table, so a row added there also demands another pair of markers on every sheet.
constexpr int kSheetRowCount = sizeof(kSheetRows) / sizeof(kSheetRows[0]);

// Glyph shapes are cut at alpha 0: any visible pixel belongs to a glyph.
constexpr int kThreshold = 0;

// A new array of kGlyphCount null glyphs.
std::unique_ptr<SmartPtr<Image>[]> newGlyphArray() {
    return std::unique_ptr<SmartPtr<Image>[]>(new SmartPtr<Image>[kGlyphCount]);
}

// Whether canvas column nX of the image is fully transparent; columns beside the stored
// pixels are.
bool isColumnClear(Image* pImage, int nX) {
    int nOffX = 0;
    int nOffY = 0;
    pImage->getPixelOffset(nOffX, nOffY);
    // An image may store fewer pixels than its canvas has. With an offset of 3, canvas column 5 is
    // stored column 2, while column 2 gives -1 and counts as clear.
    int nStoredX = nX - nOffX;
    if (nStoredX < 0 || nStoredX >= pImage->getPixelWidth()) {
        return true;
    }
    return pImage->isColumnTransparent(nStoredX, kThreshold);
}

// Number of fully transparent lines at the top of the image's canvas.
int countClearTopLines(Image* pImage) {
    int nOffX = 0;
    int nOffY = 0;
    pImage->getPixelOffset(nOffX, nOffY);
    int nLines = 0;
    while (nLines < pImage->getPixelHeight() && pImage->isRowTransparent(nLines, kThreshold)) {
        ++nLines;
    }
    // The offset's lines hold no pixels and count as clear: an offset of 2 and 3 clear stored rows
    // give 5. A fully clear image gives the offset plus its stored height.
    return nOffY + nLines;
}

// The first line below nAfter whose pixel in column 0 of the sheet is opaque; a sheet without
// one is refused.
int findMarker(Image* pSheet, int nAfter, int nRow, const char* pWhich) {
    for (int nY = nAfter + 1; nY < pSheet->getHeight(); ++nY) {
        if (!pSheet->isTransparentAt(0, nY, kThreshold)) {
            return nY;
        }
    }
    ORV_THROW(
        ORV::FatalErrorException,
        String::format("Glyph sheet '%s' has too few marker pixels in column 0: no %s marker for row %d",
                       pSheet->getName().c_str(), pWhich, nRow)
            .c_str());
}

// Adds the glyph search's position to the message of an exception that passes through it.
void extendSearchMessage(ORV::Exception& e, int nRow, int nChar, const char* pWhat, int nColumn) {
    // The callers catch by reference and rethrow with a bare throw, so the longer message travels
    // on with the same exception.
    String sMessage = String::format("%s\nWhen loading line %d, character %d [%c], looking for %s from %d",
                                     e.getMessage(), nRow, nChar, kSheetRows[nRow][nChar], pWhat, nColumn);
    e.setMessage(sMessage.c_str());
}

} // namespace

// ---- Cutting and drawing glyphs ----

SmartPtr<Image>* sliceGlyphSheet(SmartPtr<Image> pSheet, int* pCharSpacing, int* pSpaceWidth,
                                 int* pLineHeight) {
    // Goes down the sheet row by row. Two markers in column 0 bracket a band, the band is scanned
    // from left to right for runs of columns that are not clear, and the nth run becomes the nth
    // character of that row's string. Glyphs are matched by position alone, so a glyph missing in
    // the middle shifts all later ones of its row. The caller owns the returned array and frees it
    // with delete[].
    ORV_TRACE("sliceGlyphSheet");
    ORV_ASSERT(notNULL(pSheet));
    ORV::setTraceArg(pSheet->getName().c_str());
    // Glyphs are told apart by transparent columns between them, which an image without any
    // transparency cannot have.
    if (!pSheet->hasAlpha() && !pSheet->hasColorKey()) {
        ORV_THROW(
            ORV::FatalErrorException,
            String::format("Glyph sheet '%s' has neither alpha nor a colour key", pSheet->getName().c_str())
                .c_str());
    }
    // Held by a unique_ptr so that the throws below free the glyphs cut so far.
    std::unique_ptr<SmartPtr<Image>[]> pGlyphs = newGlyphArray();
    int nGapSum = 0;
    int nGapCount = 0;
    int nMarker = -1;
    int nSheetWidth = pSheet->getWidth();

    for (int nRow = 0; nRow < kSheetRowCount; ++nRow) {
        const char* pChars = kSheetRows[nRow];
        int nChars = static_cast<int>(std::strlen(pChars));
        // Both marker searches stand outside the try block: a missing marker ends the whole load,
        // while a failure inside a band costs only the rest of that row.
        int nTop = findMarker(pSheet, nMarker, nRow, "top");
        int nBottom = findMarker(pSheet, nTop, nRow, "bottom");
        nMarker = nBottom;

        int nCut = 0;
        try {
            SmartPtr<Image> pBand = pSheet->createSubImage(0, nTop + 1, nSheetWidth, nBottom - nTop - 1);
            int nBandWidth = pBand->getWidth();
            int nBandHeight = pBand->getHeight();
            // Marker-column artwork at the row's left edge is not a glyph.
            int nX = 0;
            if (!isColumnClear(pBand, 0)) {
                while (nX < nBandWidth && !isColumnClear(pBand, nX)) {
                    ++nX;
                }
            }
            int nTopOffset = 0;
            int nPrevEnd = 0;
            for (int k = 0; k < nChars; ++k) {
                int nFrom = nX;
                try {
                    while (nX < nBandWidth && isColumnClear(pBand, nX)) {
                        ++nX;
                    }
                } catch (ORV::Exception& e) {
                    extendSearchMessage(e, nRow, k, "start", nFrom);
                    throw;
                }
                // Clear up to the right edge: the row holds no more glyphs, and its remaining
                // characters get no image from it.
                if (nX >= nBandWidth) {
                    break;
                }
                if (k > 0) {
                    // The clear columns between two neighbours: one covering columns 10 to 14 has
                    // end 15, so a next one starting at 18 adds 3. The first glyph has no
                    // neighbour to its left and is left out.
                    nGapSum += nX - nPrevEnd;
                    ++nGapCount;
                }
                int nEnd = nX + 1;
                try {
                    while (nEnd < nBandWidth && !isColumnClear(pBand, nEnd)) {
                        ++nEnd;
                    }
                } catch (ORV::Exception& e) {
                    extendSearchMessage(e, nRow, k, "end", nX + 1);
                    throw;
                }
                // A glyph is accepted only once a clear column has been seen after it, so the
                // sheet needs at least one at the right of a row's last glyph.
                if (nEnd >= nBandWidth) {
                    break;
                }
                // Takes the full band height, not just the inked lines, so the glyphs of one row
                // keep their vertical positions relative to each other.
                SmartPtr<Image> pGlyph = pBand->createSubImage(nX, 0, nEnd - nX, nBandHeight);
                if (k == 0) {
                    nTopOffset = countClearTopLines(pGlyph);
                }
                // Row 0's "A" only sets the reference line; the "A" of every later row is kept,
                // the last one winning.
                if (nRow != 0 || k != 0) {
                    // All glyphs of a row get the top of that row's "A" as their reference: if it
                    // begins 4 lines into the band, each has insertion y 4. This lines up rows
                    // whose bands leave different room above the letters.
                    pGlyph->setInsPoint(0, nTopOffset);
                    // The cast keeps Latin-1 bytes above 127 from becoming negative indices where
                    // char is signed.
                    pGlyphs[static_cast<unsigned char>(pChars[k])] = pGlyph;
                }
                ++nCut;
                nPrevEnd = nEnd;
                nX = nEnd;
            }
        } catch (ORV::Exception& e) {
            // Glyphs cut before the failure stay in the array, and the loop goes on with the next
            // row, since nMarker was already moved past this band.
            String sWarning =
                String::format("Loading font : line %d has %d chars, expecting %d\n", nRow, nCut, nChars);
            std::fprintf(stderr, "WARNING : %s\n", sWarning.c_str());
        }
    }

    // The "A" of row 0 is not stored, so this one comes from a later row, and a sheet where none
    // of those yields it is refused.
    SmartPtr<Image> pReference = pGlyphs[static_cast<unsigned char>('A')];
    if (isNULL(pReference)) {
        ORV_THROW(
            ORV::FatalErrorException,
            String::format("Glyph sheet '%s' has no reference \"A\"", pSheet->getName().c_str()).c_str());
    }
    *pCharSpacing = 1;
    *pSpaceWidth = nGapCount > 0 ? nGapSum / nGapCount : 6;
    *pLineHeight = pReference->getHeight() + 5;
    // The results are written only after the last check, so a throw leaves the caller's variables
    // alone. Space width is the mean gap in whole pixels (gaps 3, 4 and 4 give 11 / 3 = 3), or 6
    // when no gap was measured; a reference 19 high gives a line height of 24.
    return pGlyphs.release();
}

// Returns how far to move right for the next character, which callers add to their x. A byte
// without an image draws nothing and advances by the space width, with no character spacing added;
// the blank itself takes this path, as no sheet row contains it.
int drawGlyph(SmartPtr<Image> pTarget, unsigned char c, int nX, int nY, BitmapFontBase* pFont,
              SmartPtr<Image>* pGlyphs) {
    ORV_TRACE("drawGlyph");
    Image* pGlyph = pGlyphs != nullptr ? pGlyphs[c].get() : nullptr;
    if (pGlyph == nullptr) {
        return pFont->getSpaceWidth();
    }
    pTarget->drawImage(pGlyph, nX, nY);
    return pGlyph->getWidth() + pFont->getCharSpacing();
}

// ---- BitmapFontBase ----

BitmapFontBase::BitmapFontBase() : m_nCharSpacing(0), m_nLineHeight(0), m_nSpaceWidth(0) {}

bool BitmapFontBase::hasGlyph(char c) {
    ORV_TRACE("BitmapFontBase::hasGlyph");
    SmartPtr<Image>* pGlyphs = getGlyphs();
    return pGlyphs != nullptr && notNULL(pGlyphs[static_cast<unsigned char>(c)]);
}

int BitmapFontBase::getTextWidth(const char* pText) {
    ORV_TRACE("BitmapFontBase::getTextWidth");
    if (pText == nullptr) {
        return 0;
    }
    SmartPtr<Image>* pGlyphs = getGlyphs();
    int nLine = 0;
    int nWidest = 0;
    // Adds the same advances as drawGlyph, including the spacing after the last glyph: widths 8
    // and 7 with spacing 1 give 17. A line break stores the widest line so far and restarts at 0,
    // so "\r\n" merely adds an empty line.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pText); *p != 0; ++p) {
        Image* pGlyph = pGlyphs != nullptr ? pGlyphs[*p].get() : nullptr;
        if (pGlyph != nullptr) {
            nLine += pGlyph->getWidth() + getCharSpacing();
        } else if (*p == '\r' || *p == '\n') {
            nWidest = std::max(nWidest, nLine);
            nLine = 0;
        } else {
            nLine += getSpaceWidth();
        }
    }
    // The last line has no break after it, so it is compared here.
    return std::max(nWidest, nLine);
}

void BitmapFontBase::copyBitmapStyle(const BitmapFontBase& other) {
    ORV_TRACE("BitmapFontBase::copyBitmapStyle");
    copyStyle(other);
    setSpaceWidth(other.getSpaceWidth());
    setCharSpacing(other.getCharSpacing());
    m_nLineHeight = other.m_nLineHeight;
}

// ---- SimpleFontCore ----

SimpleFontCore::SimpleFontCore()
    : m_hTintedSets(97), m_pGlyphs(nullptr), m_nCharSpacing(0), m_nLineHeight(0), m_nSpaceWidth(0) {}

SimpleFontCore::~SimpleFontCore() {
    freeTintedSets();
    delete[] m_pGlyphs;
}

void SimpleFontCore::freeTintedSets() {
    // The hash holds plain pointers to arrays, so each array has to be deleted before clear drops
    // the last reference to it.
    List<SmartPtr<Image>*> lSets = m_hTintedSets.getValues();
    for (ListNode<SmartPtr<Image>*>* pNode = lSets.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        delete[] pNode->value;
    }
    m_hTintedSets.clear();
}

void SimpleFontCore::load(SmartPtr<Image> pSheet) {
    ORV_TRACE("SimpleFontCore::load");
    int nCharSpacing = 0;
    int nSpaceWidth = 0;
    int nLineHeight = 0;
    // Sliced into locals first: if the sheet is refused, the old glyphs, tints and metrics are
    // still complete.
    SmartPtr<Image>* pGlyphs = sliceGlyphSheet(pSheet, &nCharSpacing, &nSpaceWidth, &nLineHeight);
    // Tinted sets of earlier glyphs no longer match.
    freeTintedSets();
    // Arrays obtained earlier from this core, plain or tinted, are invalid from here on.
    delete[] m_pGlyphs;
    m_pGlyphs = pGlyphs;
    m_nCharSpacing = nCharSpacing;
    m_nSpaceWidth = nSpaceWidth;
    m_nLineHeight = nLineHeight;
}

void SimpleFontCore::makeTintedSet(Color color) {
    ORV_TRACE("SimpleFontCore::makeTintedSet");
    // Each colour is built once and then reused until load or the destructor frees the sets, so
    // memory grows with the number of different colours drawn.
    if (m_hTintedSets.hasKey(color)) {
        return;
    }
    // Owned locally until the hash takes it, so a failing image creation leaks nothing. Without
    // glyphs a set of nulls is stored; load discards it again with the others.
    std::unique_ptr<SmartPtr<Image>[]> pSet = newGlyphArray();
    if (m_pGlyphs != nullptr) {
        GameApp* pApp = GameApp::get();
        ORV_ASSERT(pApp);
        for (int c = 0; c < kGlyphCount; ++c) {
            Image* pGlyph = m_pGlyphs[c].get();
            if (pGlyph == nullptr) {
                continue;
            }
            // The tint covers the glyph's stored pixels and takes its canvas, so that it draws
            // exactly where the glyph would.
            SmartPtr<Image> pTint = pApp->createImage(pGlyph->getPixelWidth(), pGlyph->getPixelHeight(), 0);
            pTint->fill(color);
            // Copied after the fill so that the glyph's alpha decides the final shape, while the
            // colour stays flat. The new image has the stored pixel size rather than the canvas
            // size, so the two match pixel for pixel.
            pTint->copyAlphaFrom(pGlyph);
            int nOffX = 0;
            int nOffY = 0;
            pGlyph->getPixelOffset(nOffX, nOffY);
            pTint->setCanvas(nOffX, nOffY, pGlyph->getWidth(), pGlyph->getHeight());
            pTint->setInsPoint(pGlyph->getInsPointX(), pGlyph->getInsPointY());
            pSet[c] = pTint;
        }
    }
    m_hTintedSets.set(color, pSet.release());
}

SmartPtr<Image>* SimpleFontCore::getTintedGlyphs(Color color) {
    ORV_TRACE("SimpleFontCore::getTintedGlyphs");
    makeTintedSet(color);
    // The core keeps ownership of the array; callers only read from it.
    return m_hTintedSets.get(color);
}

int SimpleFontCore::getTintedSetCount() {
    ORV_TRACE("SimpleFontCore::getTintedSetCount");
    return m_hTintedSets.getKeys().getLength();
}

void SimpleFontCore::drawString(SmartPtr<Image> pTarget, int nX, int nY, const char* pText,
                                BitmapFontBase* pFont) {
    ORV_TRACE("SimpleFontCore::drawString");
    if (pText == nullptr) {
        return;
    }
    SmartPtr<Image>* pSet = getTintedGlyphs(pFont->getColor());
    const unsigned char* pBytes = reinterpret_cast<const unsigned char*>(pText);
    if (pFont->hasShadow()) {
        // This may add a set to the hash while pSet is in use. That is harmless, as the arrays
        // live on the heap and do not move with the hash's entries.
        SmartPtr<Image>* pShadowSet = getTintedGlyphs(pFont->getShadowColor());
        int nD = pFont->getShadowOffset();
        for (const unsigned char* p = pBytes; *p != 0; ++p) {
            // The shadow goes first so that its own letter covers it; with offset 2, a letter at
            // (10, 5) has its shadow at (12, 7). Its returned advance is ignored, as adding both
            // would move x twice per character.
            drawGlyph(pTarget, *p, nX + nD, nY + nD, pFont, pShadowSet);
            nX += drawGlyph(pTarget, *p, nX, nY, pFont, pSet);
        }
    } else {
        for (const unsigned char* p = pBytes; *p != 0; ++p) {
            nX += drawGlyph(pTarget, *p, nX, nY, pFont, pSet);
        }
    }
}

// ---- SimpleFont ----

SimpleFont::SimpleFont() {}

SmartPtr<Font> SimpleFont::clone() {
    ORV_TRACE("SimpleFont::clone");
    SmartPtr<SimpleFont> pFont = new SimpleFont();
    // The core must be set before the style is copied: setCore resets spacing, space width and
    // line height to the sheet's values, and the copy then restores whatever this font had
    // changed. Both fonts share the core, and so its tinted sets.
    pFont->setCore(m_pCore);
    pFont->copyBitmapStyle(*this);
    return pFont;
}

void SimpleFont::drawString(SmartPtr<Image> pTarget, int nX, int nY, const char* pText) {
    ORV_TRACE("SimpleFont::drawString");
    if (notNULL(m_pCore)) {
        m_pCore->drawString(pTarget, nX, nY, pText, this);
    }
}

void SimpleFont::loadGlyphs(SmartPtr<Image> pSheet) {
    ORV_TRACE("SimpleFont::loadGlyphs");
    // A new core, not a reload of the present one, because clones may still be drawing with that.
    // If load throws, this font keeps its old core too.
    SmartPtr<SimpleFontCore> pCore = new SimpleFontCore();
    pCore->load(pSheet);
    setCore(pCore);
}

SmartPtr<Image>* SimpleFont::getGlyphs() {
    ORV_TRACE("SimpleFont::getGlyphs");
    return notNULL(m_pCore) ? m_pCore->getGlyphs() : nullptr;
}

void SimpleFont::setCore(SmartPtr<SimpleFontCore> pCore) {
    ORV_TRACE("SimpleFont::setCore");
    m_pCore = pCore;
    // A null core leaves the metrics as they were; drawing then does nothing and getGlyphs returns
    // null.
    if (notNULL(m_pCore)) {
        setCharSpacing(m_pCore->getCharSpacing());
        setSpaceWidth(m_pCore->getSpaceWidth());
        setLineHeight(m_pCore->getLineHeight());
    }
}

// ---- BitmapFont ----

ImagePtrArrayWrapper::~ImagePtrArrayWrapper() {
    // Frees the array from sliceGlyphSheet when the last font sharing this holder lets go of it.
    delete[] m_pImages;
}

BitmapFont::BitmapFont() {}

SmartPtr<Font> BitmapFont::clone() {
    ORV_TRACE("BitmapFont::clone");
    SmartPtr<BitmapFont> pFont = new BitmapFont();
    // Only the holder is shared; the metrics are copied with the style, so changing them on one
    // font leaves the other alone.
    pFont->m_pGlyphHolder = m_pGlyphHolder;
    pFont->copyBitmapStyle(*this);
    return pFont;
}

void BitmapFont::drawString(SmartPtr<Image> pTarget, int nX, int nY, const char* pText) {
    ORV_TRACE("BitmapFont::drawString");
    SmartPtr<Image>* pGlyphs = getGlyphs();
    if (pText == nullptr || pGlyphs == nullptr) {
        return;
    }
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pText); *p != 0; ++p) {
        // The glyphs are drawn as cut from the sheet; the font's colour and shadow are not
        // consulted here.
        nX += drawGlyph(pTarget, *p, nX, nY, this, pGlyphs);
    }
}

void BitmapFont::loadGlyphs(SmartPtr<Image> pSheet) {
    ORV_TRACE("BitmapFont::loadGlyphs");
    int nCharSpacing = 0;
    int nSpaceWidth = 0;
    int nLineHeight = 0;
    SmartPtr<Image>* pGlyphs = sliceGlyphSheet(pSheet, &nCharSpacing, &nSpaceWidth, &nLineHeight);
    // Replaces the holder instead of its contents, so clones keep the glyphs they had. The slicing
    // comes first, so a refused sheet changes nothing.
    m_pGlyphHolder = new ImagePtrArrayWrapper(pGlyphs);
    setCharSpacing(nCharSpacing);
    setSpaceWidth(nSpaceWidth);
    setLineHeight(nLineHeight);
}

SmartPtr<Image>* BitmapFont::getGlyphs() {
    ORV_TRACE("BitmapFont::getGlyphs");
    return notNULL(m_pGlyphHolder) ? m_pGlyphHolder->getImages() : nullptr;
}

// ---- Factories ----

namespace {

// The glyph sheet named by the first argument, from the application's image cache.
SmartPtr<Image> getGlyphSheet(const List<String>& lArgs) {
    GameApp* pApp = GameApp::get();
    ORV_ASSERT(pApp);
    // Argument 0 is read without a check, so the list must hold at least the image name.
    return pApp->getImage(lArgs.get(0).c_str());
}

} // namespace

SmartPtr<Font> SimpleFontFactory::createFont(const List<String>& lArgs) {
    ORV_TRACE("SimpleFontFactory::createFont");
    SmartPtr<SimpleFont> pFont = new SimpleFont();
    // Each call cuts the sheet again and makes a separate core; to share glyphs and tints, clone
    // an existing font.
    pFont->loadGlyphs(getGlyphSheet(lArgs));
    return pFont;
}

SmartPtr<Font> BitmapFontFactory::createFont(const List<String>& lArgs) {
    ORV_TRACE("BitmapFontFactory::createFont");
    SmartPtr<BitmapFont> pFont = new BitmapFont();
    // A sheet that cannot be cut makes this throw, and no font is returned.
    pFont->loadGlyphs(getGlyphSheet(lArgs));
    return pFont;
}

void registerSimpleFontFactory() {
    ORV_TRACE("registerSimpleFontFactory");
    Theme::registerFontFactory("SimpleFont", new SimpleFontFactory());
}

void registerBitmapFontFactory() {
    ORV_TRACE("registerBitmapFontFactory");
    Theme::registerFontFactory("BitmapFont", new BitmapFontFactory());
}
