/*
 * Edits a single line of text from the keyboard and draws it with a caret. Keys and typed
 * characters arrive separately: onKeyDown moves the caret or removes a character, onChar filters a
 * character and inserts it. Both build the new string around m_nCursor and hand it to setText,
 * whose rendering comes back through updateLook. There the inherited label drawing runs first and
 * the caret is painted onto its result. The caret counts UTF-8 characters, and each path that
 * changes it or the text keeps it between 0 and the text's length.
 */
#include "fenlow/ui/editbox.h"

#include "fenlow/app/gamemode.h"
#include "orv2/error.h"

#include <algorithm>

using ORV::SmartPtr;
using ORV::String;

namespace {

// SDL key symbols.
const int kKeyBackspace = 8;
const int kKeyTab = 9;
const int kKeyReturn = 13;
const int kKeyEscape = 27;
const int kKeyDelete = 127;
const int kKeyRight = 275;
const int kKeyLeft = 276;
const int kKeyHome = 278;
const int kKeyEnd = 279;

// Num Lock, Caps Lock and the Mode key do not count as modifiers.
bool noModifier(int nModifiers) {
    // The mask drops bits 12 to 15, so 0x1000 counts as no modifier, while left Shift (0x0001)
    // makes this false.
    return (nModifiers & 0xFFFF0FFF) == 0;
}

} // namespace

EditBox::EditBox() : Label("", 0, 0, 0, 0, true) {
    setUp();
}

EditBox::EditBox(int nX, int nY, int nZ, int nWidth, bool bEnabled)
    : Label("", nX, nY, nZ, nWidth, bEnabled) {
    setUp();
}

EditBox::EditBox(int nX, int nY, int nZ, SmartPtr<Image> pBackground, bool bEnabled)
    : Label("", nX, nY, nZ, pBackground, bEnabled) {
    setUp();
}

// Label's constructor has already run its own setUp, which turned focus off, so the box turns it
// on afterwards.
void EditBox::setUp() {
    ORV_TRACE("EditBox::setUp");
    m_nCursor = 0;
    m_nMaxLength = -1;
    setFocusable(true);
    set(nullptr, -1, 0);
}

void EditBox::setAllowedChars(const char* pChars) {
    m_sAllowedChars = pChars != nullptr ? pChars : "";
}

void EditBox::setForbiddenChars(const char* pChars) {
    m_sForbiddenChars = pChars != nullptr ? pChars : "";
}

void EditBox::setCursor(int nPosition) {
    // The clamp lets onKeyDown pass m_nCursor - 1 or + 1 unchecked: Left at 0 asks for -1 and
    // stays at 0.
    m_nCursor = std::max(0, std::min(nPosition, m_sText.utf8Length()));
    updateLook();
}

void EditBox::setText(const char* pText) {
    Label::setText(pText);
    int nLength = m_sText.utf8Length();
    if (m_nCursor >= nLength) {
        m_nCursor = nLength;
    }
}

int EditBox::getTextWidth() {
    int nWidth = Label::getTextWidth();
    if (hasFocus()) {
        nWidth += getFont()->getTextWidth("__");
    }
    return nWidth;
}

void EditBox::updateLook() {
    ORV_TRACE("EditBox::updateLook");
    Label::updateLook();
    SmartPtr<Image> pImage = getImage();
    if (!hasFocus() || ORV::isNULL(pImage)) {
        return;
    }
    int nPad = getPadding();
    // Label::setText renders before EditBox::setText corrects the caret, so it is clamped here
    // too: when "hello" with the caret at 5 becomes "hi", the caret must be 2 before the text left
    // of it is measured.
    m_nCursor = std::max(0, std::min(m_nCursor, m_sText.utf8Length()));
    String sShown = getDisplayText();
    int nX = nPad + getFont()->getTextWidth(sShown.utf8Left(m_nCursor).c_str());
    getFont()->drawString(pImage, nX, nPad, "_");
    setImage(pImage);
}

void EditBox::onFocusGained() {
    m_nCursor = m_sText.utf8Length();
    updateLook();
}

void EditBox::onFocusLost() {
    updateLook();
}

void EditBox::notifyChange() {
    if (getId() != -1) {
        trigger();
    }
}

bool EditBox::onKeyDown(int nKey, int nModifiers) {
    ORV_TRACE("EditBox::onKeyDown");
    int nLength = m_sText.utf8Length();
    switch (nKey) {
    case kKeyBackspace:
        if (m_nCursor > 0) {
            // The caret moves first because setText renders at once: "abc" with the caret at 3
            // gives caret 2 and text "ab".
            --m_nCursor;
            setText((m_sText.utf8Left(m_nCursor) + m_sText.utf8StartingAt(m_nCursor + 1)).c_str());
        }
        notifyChange();
        return true;
    case kKeyDelete:
        if (m_nCursor < nLength) {
            setText((m_sText.utf8Left(m_nCursor) + m_sText.utf8StartingAt(m_nCursor + 1)).c_str());
        }
        notifyChange();
        return true;
    default:
        break;
    }
    // Backspace and Delete are dealt with above, so they work with Shift or Ctrl held; the keys
    // below are then left unhandled.
    if (!noModifier(nModifiers)) {
        return false;
    }
    switch (nKey) {
    case kKeyLeft:
        setCursor(m_nCursor - 1);
        return true;
    case kKeyRight:
        setCursor(m_nCursor + 1);
        return true;
    case kKeyHome:
        setCursor(0);
        return true;
    case kKeyEnd:
        setCursor(nLength);
        return true;
    case kKeyTab:
    case kKeyReturn:
    case kKeyEscape:
        if (getMode() != nullptr) {
            getMode()->onKeyDown(nKey, nModifiers);
        }
        return true;
    default:
        return false;
    }
}

bool EditBox::onChar(int nChar) {
    ORV_TRACE("EditBox::onChar");
    // A lone surrogate half has no UTF-8 form of its own.
    if (nChar <= 0 || (nChar >= 0xD800 && nChar <= 0xDFFF)) {
        return false;
    }
    if (m_nMaxLength != -1 && m_sText.utf8Length() >= m_nMaxLength) {
        return true;
    }
    String sChar = String::fromCodepoint(unsigned(nChar));
    bool bAllowed = m_sAllowedChars == "" || m_sAllowedChars.find(sChar.c_str()) >= 0;
    bool bForbidden = m_sForbiddenChars != "" && m_sForbiddenChars.find(sChar.c_str()) >= 0;
    if (!bAllowed || bForbidden) {
        return false;
    }
    String sNew = m_sText.utf8Left(m_nCursor) + sChar + m_sText.utf8StartingAt(m_nCursor);
    int nFixed = getFixedWidth();
    if (nFixed >= 1 && getFont()->getTextWidth(sNew.c_str()) > nFixed) {
        return true;
    }
    // Moved before setText so that its rendering shows the caret behind the new character: "ac"
    // with the caret at 1 and a typed "b" gives "abc" and caret 2.
    ++m_nCursor;
    setText(sNew.c_str());
    notifyChange();
    return true;
}

void EditBox::onAddedToMode() {
    setTarget(getMode());
}
