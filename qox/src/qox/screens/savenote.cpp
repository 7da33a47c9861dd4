/*
 * Shows a refusal message as a note picture with a heading and wrapped text. setRefusal() is the
 * entry: on a changed, non-empty message it calls write(), which formats the text, breaks it with
 * wrap(), shortens it to the line limit and draws it on a fresh copy of the picture. wrap()
 * depends only on its arguments, fills lines greedily and splits an overlong word first after
 * slashes, then between characters.
 */
#include "qox/screens/savenote.h"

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

const int kWritingWidth = SaveNote::kWritingRight - SaveNote::kWritingLeft;

// The word's parts, each ending after a "/" (the last one as the word ends).
List<String> pathParts(const String& sWord) {
    List<String> lParts;
    int nStart = 0;
    for (int i = 0; i < sWord.length(); ++i) {
        // "/home/anna" gives "/", "home/" and "anna". mid() takes the first and last index, both
        // included, so the slash stays with the part it ends.
        if (sWord[i] == '/' || i + 1 == sWord.length()) {
            lParts.append(sWord.mid(nStart, i));
            nStart = i + 1;
        }
    }
    return lParts;
}

// The longest beginning of sText (whole UTF-8 characters, at least one) that fits nWidth.
String headThatFits(Font& font, const String& sText, int nWidth) {
    // No glyph is narrower than a pixel: what lies beyond nWidth characters goes at once.
    String sHead = sText.utf8Left(std::max(nWidth, 1));
    // Stops at one character even if that is still too wide, so the cutting loop in wrap() moves
    // forward with each pass.
    while (sHead.utf8Length() > 1 && font.getTextWidth(sHead.c_str()) > nWidth) {
        sHead = sHead.utf8Left(-1);
    }
    return sHead;
}

} // namespace

constexpr int SaveNote::kMaxLines;

SaveNote::SaveNote(int nX, int nY, int nZ) : Sprite(nX, nY, nZ) {
    setVisible(false);
}

void SaveNote::setRefusal(const String& sRefusal) {
    ORV_TRACE("SaveNote::setRefusal");
    // The starting message is "" and the constructor hides the sprite, so a first call with "" has
    // nothing to do.
    if (sRefusal == m_sRefusal.c_str()) {
        return;
    }
    m_sRefusal = sRefusal;
    if (m_sRefusal.length() > 0) {
        write();
    }
    setVisible(m_sRefusal.length() > 0);
}

List<String> SaveNote::wrap(Font& font, const String& sText, int nWidth) {
    List<String> lLines;
    String sLine; // the line being filled
    auto fits = [&](const String& s) { return font.getTextWidth(s.c_str()) <= nWidth; };
    auto place = [&](const String& sWord) {
        String sJoined = sLine.length() > 0 ? sLine + " " + sWord : sWord;
        if (fits(sJoined)) {
            sLine = sJoined;
            return;
        }
        // Reached only with a filled line, since for an empty one the joined text is the word
        // itself and was tested above; no blank line is added here.
        if (fits(sWord)) {
            lLines.append(sLine);
            sLine = sWord;
            return;
        }
        // Too wide for any line: its parts join the line while they fit.
        String sFilled = sLine.length() > 0 ? sLine + " " : String();
        List<String> lParts = pathParts(sWord);
        for (auto* pNode = lParts.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
            String sPart = pNode->value;
            if (fits(sFilled + sPart)) {
                sFilled += sPart;
                continue;
            }
            // When the word starts a line and its first part is already too wide, nothing has been
            // filled yet, and this test prevents an empty line.
            if (sFilled.trimRight().length() > 0) {
                lLines.append(sFilled.trimRight());
            }
            while (!fits(sPart)) {
                String sHead = headThatFits(font, sPart, nWidth);
                lLines.append(sHead);
                sPart = sPart.startingAt(sHead.length());
            }
            sFilled = sPart;
        }
        sLine = sFilled;
    };
    int nAt = 0;
    const int nLength = sText.length();
    while (nAt < nLength) {
        int nEnd = nAt;
        while (nEnd < nLength && sText[nEnd] != ' ' && sText[nEnd] != '\n') {
            ++nEnd;
        }
        // Two blanks in a row leave an empty word, which is skipped, so runs of blanks shrink to
        // one.
        if (nEnd > nAt) {
            place(sText.mid(nAt, nEnd - 1));
        }
        // A line feed closes the line even when it is empty: "a\n\nb" gives "a", "" and "b".
        if (nEnd < nLength && sText[nEnd] == '\n') {
            lLines.append(sLine);
            sLine = "";
        }
        nAt = nEnd + 1;
    }
    if (sLine.length() > 0) {
        lLines.append(sLine);
    }
    return lLines;
}

void SaveNote::write() {
    ORV_TRACE("SaveNote::write");
    GameApp* pApp = GameApp::get();
    SmartPtr<Theme> pTheme = pApp->getTheme();
    SmartPtr<Image> pNote = pApp->getImage("cork_pap_notice")->clone();
    pNote->setInsPoint(0, 0);

    SmartPtr<Font> pTitleFont = pTheme->getFont("Rovia::NoteTitle");
    const char* pTitle = pApp->getString("SaveNoteTitle");
    pTitleFont->drawString(pNote, (pNote->getWidth() - pTitleFont->getTextWidth(pTitle)) / 2,
                           kTitleBaseline - baselineOf(*pTitleFont), pTitle);

    SmartPtr<Font> pFont = pTheme->getFont("Rovia::NoteText");
    String sText = pApp->formatString("SaveNoteText", "%s", m_sRefusal.c_str());
    m_lLines = wrap(*pFont, sText, kWritingWidth);
    if (m_lLines.getLength() > kMaxLines) {
        // The last line that fits says that more follows.
        const String& sLast = m_lLines.get(kMaxLines - 1);
        bool bInPath = sLast.length() > 0 && sLast[sLast.length() - 1] == '/';
        String sCut = sLast + (bInPath ? "" : " ") + m_lLines.get(kMaxLines);
        // Nine lines shrink to six here, and the shortened line appended next makes seven again.
        while (m_lLines.getLength() >= kMaxLines) {
            m_lLines.removeAt(kMaxLines - 1);
        }
        m_lLines.append(pFont->cutToWidth(sCut.c_str(), kWritingWidth));
    }
    const int nAscent = baselineOf(*pFont);
    // Baselines run 48, 62, 76 and so on; the seventh is 48 + 6 * 14 = 132.
    int nRow = kFirstBaseline;
    for (auto* pNode = m_lLines.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        pFont->drawString(pNote, kWritingLeft, nRow - nAscent, pNode->value.c_str());
        nRow += kLinePitch;
    }
    setImage(pNote);
}
