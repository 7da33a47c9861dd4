/*
 * Draws a button's caption onto a copy of its themed paper picture, fitted to the two ruled lines.
 * createImage() fetches the paper for the current state and calls layOut(), which picks lines,
 * font and baseline and keeps them until the text differs. State only affects the paper, colour
 * and offset at drawing time, so a state change needs no new layout. The line and size getters
 * call layOut() as well, so they need no earlier drawing.
 */
#include "qox/screens/playernote.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/image.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"
#include "qox/app/helpers.h"

#include <algorithm>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;

namespace {

const char* const kStyle = "PaperButtonLong";
const int kWritingWidth = PlayerNote::kWritingRight - PlayerNote::kWritingLeft;

} // namespace

// Before C++17 an array indexed at run time, as in createImage(), needs this definition outside
// the class or linking fails.
constexpr int PlayerNote::kRuleY[2];

PlayerNote::PlayerNote(int nId) : Button("", nId), m_nSize(0), m_nAscent(0) {
    setStyle(kStyle);
}

SmartPtr<Font> PlayerNote::sized(int nSize) {
    SmartPtr<Theme> pTheme = GameApp::get()->getTheme();
    SmartPtr<Font> pBase = pTheme->getCaptionFont(*pTheme->getButtonStyle(m_sStyle.c_str()), kNormal);
    // An empty pointer, whether from size 0 or from a makeSized() that gives no font, falls back
    // to the base font, so callers get the style's own font instead.
    SmartPtr<Font> pSized = nSize > 0 ? pBase->makeSized(nSize) : SmartPtr<Font>();
    if (!pSized) {
        return pBase;
    }
    pSized->copyStyle(*pBase);
    return pSized;
}

bool PlayerNote::fits(Font& font, const List<String>& lLines) {
    for (int i = 0; i < lLines.getLength(); ++i) {
        if (font.getTextWidth(lLines.get(i).c_str()) > kWritingWidth) {
            return false;
        }
    }
    return true;
}

void PlayerNote::layOut() {
    ORV_TRACE("PlayerNote::layOut");
    // m_sLaidOut starts out equal to an empty caption, so the font is tested too: without it the
    // first layout of "" would be skipped and m_pFont would stay null.
    if (m_pFont && m_sLaidOut == m_sText) {
        return;
    }
    m_sLaidOut = m_sText;
    int nLargest = sized(0)->getFactorySize();
    // A font without other sizes is tried in its own size only (sized(0)).
    auto choose = [&](const List<String>& lLines, int nFrom, int nTo) {
        // For a font without sizes both bounds become 0, so the loop runs just once. With a
        // factory size of 10 the one-line call (10 down to 12) does not run at all and the
        // two-line call starts at 10.
        for (int nSize = nLargest > 0 ? nFrom : 0; nSize >= (nLargest > 0 ? nTo : 0); --nSize) {
            SmartPtr<Font> pFont = sized(nSize);
            if (fits(*pFont, lLines)) {
                m_lLines = lLines;
                m_pFont = pFont;
                m_nSize = pFont->getFactorySize();
                return true;
            }
        }
        return false;
    };
    List<String> lOne;
    lOne.append(m_sText);
    if (choose(lOne, nLargest, kMinOneLine)) {
        m_nAscent = baselineOf(*m_pFont);
        return;
    }
    // Broken after the first word.
    List<String> lTwo;
    // "Hello, Anna Lee" becomes "Hello," and "Anna Lee". A caption without a blank, or with one
    // only at its start, stays a single line but may now shrink from 12 to 9.
    int nBlank = m_sText.find(" ");
    if (nBlank > 0) {
        lTwo.append(m_sText.left(nBlank));
        lTwo.append(m_sText.startingAt(nBlank + 1).trimLeft());
    } else {
        lTwo = lOne;
    }
    if (!choose(lTwo, std::min(nLargest, kMaxTwoLines), kMinSize)) {
        // The smallest size, each line too wide cut short with "...".
        m_pFont = sized(nLargest > 0 ? kMinSize : 0);
        m_nSize = m_pFont->getFactorySize();
        m_lLines.clear();
        for (int i = 0; i < lTwo.getLength(); ++i) {
            m_lLines.append(m_pFont->cutToWidth(lTwo.get(i).c_str(), kWritingWidth));
        }
    }
    m_nAscent = baselineOf(*m_pFont);
}

const List<String>& PlayerNote::getLines() {
    layOut();
    return m_lLines;
}

int PlayerNote::getWrittenSize() {
    layOut();
    return m_nSize;
}

SmartPtr<Image> PlayerNote::createImage() {
    ORV_TRACE("PlayerNote::createImage");
    GameApp* pApp = GameApp::get();
    SmartPtr<Theme> pTheme = pApp != nullptr ? pApp->getTheme() : SmartPtr<Theme>();
    if (!pTheme) {
        return SmartPtr<Image>();
    }
    // The paper of the state without a caption; the writing goes on a copy.
    SmartPtr<Image> pPaper = pTheme->getButtonImage("", m_nState, m_nWidth, m_sStyle.c_str())->clone();
    if (m_sText == "") {
        return pPaper;
    }
    layOut();
    ButtonStyle* pStyle = pTheme->getButtonStyle(m_sStyle.c_str());
    // The state's colour is set on a copy, so the font kept by layOut() does not carry one state's
    // colour into the next.
    SmartPtr<Font> pFont = m_pFont->clone();
    if (pStyle->bColorSet[m_nState]) {
        pFont->setColor(pStyle->clrText[m_nState]);
    }
    // One line stands on the lower rule, two on both.
    int nCount = m_lLines.getLength();
    for (int i = 0; i < nCount; ++i) {
        const String& sLine = m_lLines.get(i);
        int nX = kWritingLeft + (kWritingWidth - pFont->getTextWidth(sLine.c_str())) / 2;
        // With one line the index is 2 - 1 + 0 = 1, row 31; with two lines it is 0 and then 1,
        // rows 17 and 31. Subtracting the ascent turns the baseline row into the top row that
        // drawString() gets.
        int nY = kRuleY[2 - nCount + i] - m_nAscent;
        pFont->drawString(pPaper, nX + pStyle->nTextOffsetX[m_nState], nY + pStyle->nTextOffsetY[m_nState],
                          sLine.c_str());
    }
    return pPaper;
}
