// Label: the text control. It renders its text with a Font into an image of its own and shows
// that image as a sprite; every change of a property that affects the look renders it again
// (it keeps no cache). Dialogs, menus and the layout loader use it for captions and messages;
// the edit box derives from it.
//
// The text is UTF-8; "\n" breaks a line. The text area is the fixed width when one is set, else
// the width of the unwrapped text, and m_nLines lines high, with a padding around it; with a
// background image the text is drawn onto a copy of it and the label is never larger than it.
// Colour, alignment and shadow changes clone the font first, so a font shared with the theme or
// other labels never changes.
//
// A plain label is disabled, not focusable and never notifies. Holds its font and background
// by reference. Needs the application's current theme for its default font "Theme::Default".
#pragma once

#include "fenlow/core/color.h"
#include "fenlow/core/point.h"
#include "fenlow/graphics/font.h"
#include "fenlow/ui/control.h"
#include "orv2/str.h"

class Label : public Control {
public:
    // At (0, 0), z 0, disabled, width from the text. A null text is empty.
    explicit Label(const char* pText);
    Label(const char* pText, int nX, int nY, int nZ);
    // The point's coordinates truncated.
    Label(const char* pText, const Point& pos, int nZ);
    // nWidth: the text area's fixed width, 0 for the text's own width.
    Label(const char* pText, int nX, int nY, int nZ, int nWidth, bool bEnabled);
    // The text drawn onto a copy of the background.
    Label(const char* pText, int nX, int nY, int nZ, ORV::SmartPtr<Image> pBackground, bool bEnabled);
    ~Label() override {}

    // Stores the text and renders it when it differs from the current one (null counts as "").
    virtual void setText(const char* pText);
    ORV::String getText() const { return m_sText; }
    // The text area's height in lines (with the font's spacing between them); renders.
    void setLines(int nLines);
    int getLines() const { return m_nLines; }
    // Without a fixed width one line; else as many lines as the text wraps into at that width
    // (at least 1).
    void fitLines();
    // The fixed width (0: the text's own); with bFit, fitLines; renders.
    void setWidth(int nWidth, bool bFit);
    int getFixedWidth() const { return m_nFixedWidth; }
    // The padding set, or when automatic (-1): with a background, (background height - line
    // height) / 2, or 0 when the background is lower than a line; without, line height / 6.
    virtual int getPadding();
    // -1 for automatic; renders.
    virtual void setPadding(int nPadding);
    // The fixed width when set, else the font's width of the text.
    virtual int getTextWidth();
    void setFont(ORV::SmartPtr<Font> pFont);
    ORV::SmartPtr<Font> getFont() const { return m_pFont; }
    // The current theme's font of that name (or its fallback).
    void setFontName(const char* pName);
    // Font alignment flags (left 1, right 2, hcenter 4, top 8, bottom 0x10, vcenter 0x20, justify
    // 7) on a clone of the font.
    void setTextAlign(int nFlags);
    // The text colour on a clone of the font.
    void setTextColor(Color color);
    // A shadow of the colour on a clone of the font.
    void setShadowColor(Color color);
    // Renders on a copy of the image; the label is never larger than it.
    void setBackgroundImage(ORV::SmartPtr<Image> pImage);
    ORV::SmartPtr<Image> getBackgroundImage() const { return m_pBackground; }
    // The background becomes the current theme's frame image of about nWidth x nHeight in the
    // style, with its insertion point at (nInsX, nInsY).
    void setFrame(int nWidth, int nHeight, const char* pFrameStyle, int nInsX, int nInsY);
    // Every character shown as this text ("" none); takes effect at the next rendering.
    void setMaskChar(const ORV::String& sMask) { m_sMaskChar = sMask; }
    // No alpha channel in the image; takes effect at the next rendering.
    void setOpaque(bool bOpaque) { m_bOpaque = bOpaque; }
    // The text, or the mask repeated once per UTF-8 character of it.
    ORV::String getDisplayText() const;

    // Renders the (masked) text into a new image and shows it.
    void updateLook() override;

protected:
    ORV::String m_sText; // UTF-8 text

private:
    // The common end of every constructor.
    void setUp();

    ORV::SmartPtr<Font> m_pFont;        // measures and draws
    ORV::SmartPtr<Image> m_pBackground; // drawn under the text; may be null
    int m_nFixedWidth;                  // text area width; 0: the text's own
    int m_nLines;                       // text area height in lines
    int m_nPadding;                     // margin around the text; -1 automatic
    bool m_bOpaque;                     // the image has no alpha channel
    ORV::String m_sMaskChar;            // shown per character when not empty
};
