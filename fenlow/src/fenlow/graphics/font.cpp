/*
 * Lays out text for the concrete fonts, which supply only the measuring and drawing of single
 * lines. drawTextInRect() gets its lines from wrapText(), places each by the alignment flags and
 * passes it to drawString() or drawJustifiedLine(); textBlockRect() uses the same wrapping, so its
 * height matches the lines drawn. The style is read through virtual getters while drawing, so a
 * change takes effect with the next call. The factory and arguments kept by setFactoryInfo() serve
 * getFactorySize() and makeSized().
 */
#include "fenlow/graphics/font.h"

#include "fenlow/graphics/image.h"
#include "orv2/error.h"

#include <algorithm>

using ORV::List;
using ORV::ListNode;
using ORV::SmartPtr;
using ORV::String;

namespace {

// The alignment that justifies: the three horizontal flags at once.
constexpr int kJustify = 7;
constexpr int kHCenter = 4;
constexpr int kRight = 2;
constexpr int kVCenter = 0x20;

bool endsWithLineBreak(const String& sLine) {
    int n = sLine.length();
    return n > 0 && sLine[n - 1] == '\n';
}

} // namespace

Font::Font()
    : m_bTrimLines(true), m_clrText(255, 255, 255, 255), m_bShadow(true), m_clrShadow(0, 0, 0, 255),
      m_nShadowOffset(1), m_nAlignment(1), m_nLineSpacing(0) {}

Font::~Font() {}

void Font::drawText(SmartPtr<Image> pTarget, const Rect& rect, const char* pText) {
    ORV_TRACE("Font::drawText");
    Rect rc = rect;
    drawTextInRect(pTarget, rc, pText);
}

void Font::drawTextInRect(SmartPtr<Image> pTarget, Rect& rect, const char* pText) {
    ORV_TRACE("Font::drawTextInRect");
    int nWidth = rect.right - rect.left;
    List<String> lLines = wrapText(pText, nWidth);
    int nLines = lLines.getLength();
    int nFlags = getAlignment();
    int nShadowExtra = hasShadow() ? getShadowOffset() : 0;
    // All three bits must be set. Since 7 also contains the centre and right bits, this is tested
    // before them below.
    bool bJustify = (nFlags & kJustify) == kJustify;

    int nY = rect.top;
    if ((nFlags & kVCenter) != 0) {
        // Half of the height left over goes above the block. Three lines of 20 with spacing 5 need
        // 70, so in a rectangle 100 high they start 15 below the top; a block of 130 would start
        // 15 above it.
        nY = rect.top +
             (rect.bottom - rect.top - getLineSpacing() * (nLines - 1) - getLineHeight() * nLines) / 2;
    }
    int nRight = rect.left;
    for (ListNode<String>* pNode = lLines.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        String sLine = pNode->value;
        // Tested before trimming, which may remove the LF. A line that ended with one closes a
        // paragraph and is not stretched; a last line without one is.
        bool bParagraphEnd = endsWithLineBreak(sLine);
        if (getTrimLines()) {
            sLine = sLine.trim();
        }
        int nW = getTextWidth(sLine.c_str());
        int nX = rect.left;
        if (!bJustify) {
            if ((nFlags & kHCenter) != 0) {
                nX = rect.left + (nWidth - nW) / 2;
            } else if ((nFlags & kRight) != 0) {
                nX = rect.right - nW;
            }
        }
        if (bJustify && !bParagraphEnd) {
            drawJustifiedLine(pTarget, nX, nY, nWidth, sLine.c_str());
        } else {
            drawString(pTarget, nX, nY, sLine.c_str());
        }
        nRight = std::max(nRight, nX + nW + nShadowExtra);
        nY += getLineHeight() + getLineSpacing();
    }
    // Stretched lines reach the right edge whatever their measured width, so the extent is taken
    // from the rectangle.
    if (bJustify) {
        nRight = rect.right + nShadowExtra;
    }
    rect = Rect(rect.left, rect.top, nRight, nY, true);
}

// Going through the virtual accessors lets a font class that overrides a setter react to the
// copied value.
void Font::copyStyle(const Font& other) {
    ORV_TRACE("Font::copyStyle");
    setTrimLines(other.getTrimLines());
    setColor(other.getColor());
    setShadowColor(other.getShadowColor());
    setShadow(other.hasShadow());
    setShadowOffset(other.getShadowOffset());
    setAlignment(other.getAlignment());
    setLineSpacing(other.getLineSpacing());
}

void Font::setFactoryInfo(SmartPtr<FontFactory> pFactory, const List<String>& lArgs) {
    ORV_TRACE("Font::setFactoryInfo");
    m_lFactoryArgs = lArgs;
    m_pFactory = pFactory;
}

SmartPtr<FontFactory> Font::getFactory() const {
    return m_pFactory;
}

String Font::cutToWidth(const char* pText, int nWidth) {
    ORV_TRACE("Font::cutToWidth");
    String sText(pText);
    if (getTextWidth(sText.c_str()) <= nWidth) {
        return sText;
    }
    // No glyph is narrower than a pixel: what lies beyond nWidth characters goes at once.
    String sCut = sText.utf8Left(std::max(nWidth, 0));
    // Each pass drops one character, so the loop ends at the latest with an empty text. With
    // 8-pixel glyphs, a 12-pixel "..." and a width of 50, five characters need 52 and four need
    // 44, so four stay.
    while (sCut.length() > 0 && getTextWidth((sCut + "...").c_str()) > nWidth) {
        sCut = sCut.utf8Left(-1);
    }
    return getTextWidth((sCut + "...").c_str()) <= nWidth ? sCut + "..." : String();
}

int Font::getFactorySize() const {
    return m_pFactory ? m_pFactory->getIntParam(m_lFactoryArgs, 0) : -1;
}

SmartPtr<Font> Font::makeSized(int nSize) const {
    if (!m_pFactory) {
        return SmartPtr<Font>();
    }
    // The parameter is changed in a copy, so this font's own arguments keep describing the size it
    // was made in.
    List<String> lArgs = m_lFactoryArgs;
    m_pFactory->setIntParam(lArgs, 0, nSize);
    return m_pFactory->createFont(lArgs);
}

void Font::drawJustifiedLine(SmartPtr<Image> pTarget, int nX, int nY, int nWidth, const char* pText) {
    ORV_TRACE("Font::drawJustifiedLine");
    List<String> lWords = String(pText).split(" ");
    int nWords = lWords.getLength();
    if (nWords == 0) {
        return;
    }
    // A single word has no gap to widen, and the division below would be by zero.
    if (nWords == 1) {
        drawString(pTarget, nX, nY, pText);
        return;
    }
    int nTotal = 0;
    for (ListNode<String>* pNode = lWords.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        nTotal += getTextWidth(pNode->value.c_str());
    }
    // The blanks themselves are not measured. Four words of 150 pixels together in a width of 200
    // get gaps of 50 / 3 = 16, which leaves 2 pixels at the right end.
    int nGap = (nWidth - nTotal) / (nWords - 1);
    for (ListNode<String>* pNode = lWords.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        drawString(pTarget, nX, nY, pNode->value.c_str());
        nX += getTextWidth(pNode->value.c_str()) + nGap;
    }
}

List<String> Font::wrapText(const char* pText, int nWidth) {
    ORV_TRACE("Font::wrapText");
    List<String> lLines;
    if (pText == nullptr || *pText == 0) {
        return lLines;
    }
    List<String> lTokens = String(pText).tokenize(List<String>(String(" ")), "\n");
    String sLine;
    for (ListNode<String>* pNode = lTokens.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        const String& sToken = pNode->value;
        String sCandidate = sLine.length() == 0 ? sToken : sLine + sToken;
        // With 10-pixel characters and a width of 40, "aa bb" breaks into "aa " and "bb". A blank
        // that does not fit itself opens the next line: "aaaa bb" gives "aaaa" and " bb", and
        // trimming in drawTextInRect() removes that blank.
        if (getTextWidth(sCandidate.c_str()) > nWidth) {
            lLines.append(sLine);
            sCandidate = sToken;
        }
        sLine = sCandidate;
        // The last unit also closes its line, otherwise a text without a final LF would lose its
        // end.
        if (endsWithLineBreak(sLine) || pNode->next == nullptr) {
            lLines.append(sLine);
            sLine = String();
        }
    }
    return lLines;
}

Rect Font::textBlockRect(Rect rect, const char* pText) {
    ORV_TRACE("Font::textBlockRect");
    int nLines = wrapText(pText, rect.right - rect.left).getLength();
    int nBottom = rect.top;
    // Without this test an empty text would subtract one line spacing from the top.
    if (nLines > 0) {
        nBottom += nLines * getLineHeight() + (nLines - 1) * getLineSpacing();
    }
    nBottom = std::min(nBottom, rect.bottom);
    return Rect(rect.left, rect.top, rect.right, nBottom, true);
}

// The base leaves the arguments as they are, so for such a factory makeSized() creates the font
// from the unchanged list.
bool FontFactory::setIntParam(List<String>& lArgs, int nWhich, int nValue) {
    ORV_TRACE("FontFactory::setIntParam");
    return false;
}

bool FontFactory::setStringParam(List<String>& lArgs, int nWhich, const String& sValue) {
    ORV_TRACE("FontFactory::setStringParam");
    return false;
}

int FontFactory::getIntParam(const List<String>& lArgs, int nWhich) {
    ORV_TRACE("FontFactory::getIntParam");
    return -1;
}

String FontFactory::getStringParam(const List<String>& lArgs, int nWhich) {
    ORV_TRACE("FontFactory::getStringParam");
    return String();
}
