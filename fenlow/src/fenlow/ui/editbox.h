// EditBox: the single-line text entry. A Label that takes the keyboard focus (on a left or
// right press, or Control::setFocus), shows a caret "_" after the first m_nCursor characters
// while focused (the caret does not blink), inserts typed characters at the caret and edits
// with Backspace, Delete, Left, Right, Home and End. Tab, Return and Escape go on to the
// owning mode's onKeyDown at once, so a dialog can answer them.
//
// A typed character is taken only when the text is shorter than the maximum length (-1: no
// limit), the allowed set is empty or holds it, the forbidden set does not hold it (byte-string
// search of its UTF-8 form), and, with a fixed width, the new text still fits it. A character
// the sets refuse is left unhandled for the mode; the limits swallow it. Positions count UTF-8
// characters. The label's mask hides the text when set; the caret follows the mask.
//
// With an id other than -1 (the default) every edit notifies the target, which becomes the mode
// the box is added to. Main thread only; needs the application's current theme.
#pragma once

#include "fenlow/ui/label.h"
#include "orv2/str.h"

class EditBox : public Label {
public:
    // Empty, at (0, 0), z 0, the text's own width, enabled.
    EditBox();
    // nWidth: the fixed width of the text area (0 for the text's own).
    EditBox(int nX, int nY, int nZ, int nWidth, bool bEnabled);
    // The text drawn on a copy of the background.
    EditBox(int nX, int nY, int nZ, ORV::SmartPtr<Image> pBackground, bool bEnabled);
    ~EditBox() override {}

    // The characters that may be typed ("" any) and those that may not ("" none); no rendering.
    void setAllowedChars(const char* pChars);
    void setForbiddenChars(const char* pChars);
    ORV::String getAllowedChars() const { return m_sAllowedChars; }
    ORV::String getForbiddenChars() const { return m_sForbiddenChars; }
    // The most UTF-8 characters typing may reach (-1 none); the text is not cut.
    void setMaxLength(int nMax) { m_nMaxLength = nMax; }
    int getMaxLength() const { return m_nMaxLength; }
    // Held at 0 .. the text's length in characters; renders.
    void setCursor(int nPosition);
    int getCursor() const { return m_nCursor; }

    // The label's setter; a caret at or beyond the new text's end moves to it.
    void setText(const char* pText) override;
    // The label's width, plus room for "__" while focused so the caret fits after the text.
    int getTextWidth() override;
    // The label's rendering, then the caret while focused.
    void updateLook() override;
    // The caret goes to the end of the text; renders with the caret.
    void onFocusGained() override;
    // Renders without the caret.
    void onFocusLost() override;
    // The editing keys (see the class comment); true when handled.
    bool onKeyDown(int nKey, int nModifiers) override;
    // A typed character (UTF-16 code unit; surrogate halves are refused); true when handled.
    bool onChar(int nChar) override;
    // The mode becomes the target.
    void onAddedToMode() override;

private:
    // The common end of the constructors.
    void setUp();
    // Notifies the target when an id is set.
    void notifyChange();

    int m_nCursor;                 // caret in UTF-8 characters, 0 .. the text's length
    int m_nMaxLength;              // most characters typing may reach; -1 none
    ORV::String m_sAllowedChars;   // "" any
    ORV::String m_sForbiddenChars; // "" none
};
