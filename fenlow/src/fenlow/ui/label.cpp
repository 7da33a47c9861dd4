/*
 * Renders a text, masked if a mask character is set and over a background if there is one, into a
 * single image for the control. The setters here store their value and end in updateLook, directly
 * or through another setter, and it redraws everything from the stored state. It measures through
 * the virtual getTextWidth and is virtual itself, so a subclass can widen the text area or paint
 * onto the finished image. Font, padding, line count and fixed width all have to be in place
 * before the first rendering, which ends construction.
 */
#include "fenlow/ui/label.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"

#include <algorithm>

using ORV::SmartPtr;
using ORV::String;

namespace {

// Null becomes the empty string, so the constructors and setText accept either.
String textOf(const char* pText) {
    return String(pText != nullptr ? pText : "");
}

// The current theme; an assertion when the application has none.
SmartPtr<Theme> currentTheme() {
    GameApp* pApp = GameApp::get();
    ORV_ASSERT(pApp != nullptr);
    SmartPtr<Theme> pTheme = pApp->getTheme();
    ORV_ASSERT(ORV::notNULL(pTheme));
    return pTheme;
}

} // namespace

Label::Label(const char* pText) : Control(0, 0, 0, false), m_sText(textOf(pText)), m_nFixedWidth(0) {
    setUp();
}

Label::Label(const char* pText, int nX, int nY, int nZ)
    : Control(nX, nY, nZ, false), m_sText(textOf(pText)), m_nFixedWidth(0) {
    setUp();
}

Label::Label(const char* pText, const Point& pos, int nZ)
    : Control(static_cast<int>(pos.x), static_cast<int>(pos.y), nZ, false), m_sText(textOf(pText)),
      m_nFixedWidth(0) {
    setUp();
}

Label::Label(const char* pText, int nX, int nY, int nZ, int nWidth, bool bEnabled)
    : Control(nX, nY, nZ, bEnabled), m_sText(textOf(pText)), m_nFixedWidth(nWidth) {
    setUp();
}

Label::Label(const char* pText, int nX, int nY, int nZ, SmartPtr<Image> pBackground, bool bEnabled)
    : Control(nX, nY, nZ, bEnabled), m_sText(textOf(pText)), m_pBackground(pBackground), m_nFixedWidth(0) {
    setUp();
}

void Label::setUp() {
    ORV_TRACE("Label::setUp");
    setHitTestMode(kHitPixels);
    m_bOpaque = false;
    m_pFont = currentTheme()->getFont("Theme::Default");
    m_nLines = 1;
    m_nPadding = -1;
    setFocusable(false);
    // Virtual calls from a constructor reach this class's versions: a subclass renders again
    // once it is made.
    Label::updateLook();
}

void Label::setText(const char* pText) {
    String sText = textOf(pText);
    // The same text is not rendered again, so setText cannot serve to force a redraw.
    if (sText == m_sText) {
        return;
    }
    m_sText = sText;
    updateLook();
}

void Label::setLines(int nLines) {
    m_nLines = nLines;
    updateLook();
}

void Label::fitLines() {
    ORV_TRACE("Label::fitLines");
    // A width of 0 stands for the text's own width, which leaves nothing to wrap to.
    if (m_nFixedWidth == 0) {
        setLines(1);
        return;
    }
    int nLines = m_pFont->wrapText(m_sText.c_str(), m_nFixedWidth).getLength();
    setLines(std::max(nLines, 1));
}

void Label::setWidth(int nWidth, bool bFit) {
    // Stored first, because fitLines wraps to this width.
    m_nFixedWidth = nWidth;
    if (bFit) {
        fitLines();
    }
    updateLook();
}

// A padding of 0 or more set by the caller wins. Otherwise a background 40 high with a line height
// of 20 gives (40 - 20) / 2 = 10, which centres one line, and a background lower than the line
// gives 0. Without a background, a line height of 24 gives 4.
int Label::getPadding() {
    if (m_nPadding >= 0) {
        return m_nPadding;
    }
    int nLineHeight = m_pFont->getLineHeight();
    if (ORV::notNULL(m_pBackground)) {
        int nBackHeight = m_pBackground->getHeight();
        return nBackHeight < nLineHeight ? 0 : (nBackHeight - nLineHeight) / 2;
    }
    return nLineHeight / 6;
}

void Label::setPadding(int nPadding) {
    m_nPadding = nPadding;
    updateLook();
}

int Label::getTextWidth() {
    return m_nFixedWidth != 0 ? m_nFixedWidth : m_pFont->getTextWidth(m_sText.c_str());
}

// The font must not be null, since updateLook measures with it at once.
void Label::setFont(SmartPtr<Font> pFont) {
    m_pFont = pFont;
    updateLook();
}

void Label::setFontName(const char* pName) {
    setFont(currentTheme()->getFont(pName));
}

void Label::setTextAlign(int nFlags) {
    // The theme can hand the same font to other labels, so the change goes on a clone that becomes
    // this label's own.
    SmartPtr<Font> pFont = m_pFont->clone();
    pFont->setAlignment(nFlags);
    setFont(pFont);
}

void Label::setTextColor(Color color) {
    SmartPtr<Font> pFont = m_pFont->clone();
    pFont->setColor(color);
    setFont(pFont);
}

void Label::setShadowColor(Color color) {
    SmartPtr<Font> pFont = m_pFont->clone();
    pFont->setShadow(true);
    pFont->setShadowColor(color);
    setFont(pFont);
}

void Label::setBackgroundImage(SmartPtr<Image> pImage) {
    m_pBackground = pImage;
    updateLook();
}

void Label::setFrame(int nWidth, int nHeight, const char* pFrameStyle, int nInsX, int nInsY) {
    ORV_TRACE("Label::setFrame");
    // The theme's frame image is cached and shared by every frame of that size: the insertion
    // point goes on a copy of our own (sharing the pixels).
    SmartPtr<Image> pFrame = currentTheme()->getFrameImage(nWidth, nHeight, pFrameStyle)->clone();
    pFrame->setInsPoint(nInsX, nInsY);
    setBackgroundImage(pFrame);
}

String Label::getDisplayText() const {
    if (m_sMaskChar == "") {
        return m_sText;
    }
    String sMasked;
    // Counts characters, not bytes: "né" takes three bytes in UTF-8 but becomes two mask
    // characters. A caret position therefore means the same in the masked text.
    for (int i = m_sText.utf8Length(); i > 0; --i) {
        sMasked += m_sMaskChar;
    }
    return sMasked;
}

void Label::updateLook() {
    ORV_TRACE("Label::updateLook");
    // Measuring (with a subclass's getTextWidth) and drawing see the masked form.
    String sKept = m_sText;
    // The member holds the masked text until the last line puts the real one back; a return added
    // in between would lose the real text.
    m_sText = getDisplayText();

    int nPad = getPadding();
    int nTextWidth = getTextWidth();
    int nLineHeight = m_pFont->getLineHeight();
    int nWidth = nTextWidth + 2 * nPad;
    // Three lines of height 20 with spacing 2 and padding 3 give 60 + 4 + 6 = 70.
    int nHeight = m_nLines * nLineHeight + std::max(m_nLines - 1, 0) * m_pFont->getLineSpacing() + 2 * nPad;
    if (ORV::notNULL(m_pBackground)) {
        nWidth = std::min(nWidth, m_pBackground->getWidth());
        nHeight = std::min(nHeight, m_pBackground->getHeight());
    }
    Rect block = m_pFont->textBlockRect(Rect(0, 0, nTextWidth, nHeight), m_sText.c_str());
    // The block was measured from the origin; adding the padding to all four sides moves it
    // without changing its size.
    block.left += nPad;
    block.right += nPad;
    block.top += nPad;
    block.bottom += nPad;
    // A block of height 0 counts as one line, so a label without a background keeps its height
    // when its text is empty.
    int nBlockHeight = block.getHeight() != 0 ? block.getHeight() : nLineHeight;

    SmartPtr<Image> pImage;
    if (ORV::notNULL(m_pBackground)) {
        // The copy gets pixels of its own now, so that no way of drawing text can reach the
        // background's.
        pImage = m_pBackground->clone();
        pImage->materialize();
    } else {
        // An empty text still makes a valid image of one transparent column.
        pImage = GameApp::get()->createImage(std::max(nWidth, 1), std::max(nBlockHeight + 2 * nPad, 1),
                                             m_bOpaque ? 0 : 1);
    }
    m_pFont->drawTextInRect(pImage, block, m_sText.c_str());
    setImage(pImage);
    m_sText = sKept;
}
