// Font: the engine's abstract, reference-counted text renderer; and FontFactory, the maker of
// one font class from a list of argument texts.
//
// A font holds the text style (colour, shadow, alignment, line spacing, line trimming) and does
// all text layout itself: greedy word wrapping to a pixel width, placing the wrapped lines in a
// rectangle by the alignment flags, justified lines, and the extent of the drawn block. The work
// per glyph (drawing one line, measuring, the line height) belongs to the concrete classes (the
// TrueType font and the bitmap fonts). Fonts keep the factory and the arguments they were made
// from, so that a caller can ask the factory for a variant (another size) later.
//
// Alignment flags: left 1, right 2, horizontal centre 4, vertical centre 0x20; the three low
// bits all set (7) mean justified. Top (8) and bottom (0x10) have no effect: a block that is not
// vertically centred starts at the rectangle's top. Main thread only.
#pragma once

#include "fenlow/core/color.h"
#include "fenlow/core/rect.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

class Image;
class FontFactory;

class Font : public ORV::RefCountedObject {
public:
    // White text with a black shadow one pixel right and down, left-aligned, no extra line
    // spacing, lines trimmed; no factory.
    Font();
    // Releases the factory and the argument list.
    ~Font() override;

    // A new font of the same class sharing the glyph data, with the same style.
    virtual ORV::SmartPtr<Font> clone() = 0;
    // drawTextInRect on a copy of rect: the caller's rectangle is not changed.
    virtual void drawText(ORV::SmartPtr<Image> pTarget, const Rect& rect, const char* pText);
    // Wraps the text to the rectangle's width, places the lines by the alignment and draws
    // them; on return rect holds the extent of the drawn block (shadow included, one line
    // spacing below the last line).
    virtual void drawTextInRect(ORV::SmartPtr<Image> pTarget, Rect& rect, const char* pText);
    // Draws one line with the top-left corner of its box at (nX, nY), in the font's colour and,
    // when the shadow is on and the class draws one, with its shadow.
    virtual void drawString(ORV::SmartPtr<Image> pTarget, int nX, int nY, const char* pText) = 0;
    // The font can draw the character.
    virtual bool hasGlyph(char c) = 0;
    // Width of the text in pixels (the widest line when it holds line breaks).
    virtual int getTextWidth(const char* pText) = 0;
    // Height of one line in pixels.
    virtual int getLineHeight() = 0;

    virtual void setTrimLines(bool bTrim) { m_bTrimLines = bTrim; }
    virtual bool getTrimLines() const { return m_bTrimLines; }
    virtual void setColor(const Color& color) { m_clrText = color; }
    virtual Color getColor() const { return m_clrText; }
    virtual void setShadow(bool bShadow) { m_bShadow = bShadow; }
    virtual bool hasShadow() const { return m_bShadow; }
    virtual void setShadowColor(const Color& color) { m_clrShadow = color; }
    virtual Color getShadowColor() const { return m_clrShadow; }
    // Pixels to the right and down at which the shadow is drawn.
    virtual void setShadowOffset(int nOffset) { m_nShadowOffset = nOffset; }
    virtual int getShadowOffset() const { return m_nShadowOffset; }
    virtual void setAlignment(int nFlags) { m_nAlignment = nFlags; }
    virtual int getAlignment() const { return m_nAlignment; }
    // Extra pixels between two lines.
    virtual int getLineSpacing() const { return m_nLineSpacing; }
    virtual void setLineSpacing(int nSpacing) { m_nLineSpacing = nSpacing; }
    // Takes over, through this font's setters and in this order, the other font's trim flag,
    // colour, shadow colour, shadow flag, shadow offset, alignment and line spacing.
    virtual void copyStyle(const Font& other);
    // Keeps the factory and a copy of the arguments the font was made from.
    virtual void setFactoryInfo(ORV::SmartPtr<FontFactory> pFactory, const ORV::List<ORV::String>& lArgs);
    // A copy of the arguments.
    virtual ORV::List<ORV::String> getFactoryArgs() const { return m_lFactoryArgs; }
    virtual ORV::SmartPtr<FontFactory> getFactory() const;
    // The size the factory made the font in (its parameter 0); -1 without a factory.
    int getFactorySize() const;
    // A new font of the same arguments made by the factory in nSize (the style is not copied);
    // null without a factory.
    ORV::SmartPtr<Font> makeSized(int nSize) const;
    // Draws one line stretched to nWidth: the words (separated by blank runs) start at nX and
    // the room left is shared out evenly between them, the remainder of the division staying at
    // the right end. A single word is drawn as it is, no word draws nothing.
    virtual void drawJustifiedLine(ORV::SmartPtr<Image> pTarget, int nX, int nY, int nWidth,
                                   const char* pText);

    // The text broken greedily into lines no wider than nWidth where possible: blank runs and
    // other runs are the units, and every LF ends a line and stays at its end. Lines keep their
    // blanks. A unit wider than nWidth gets a line of its own and is not split; when it comes
    // first in its paragraph an empty line precedes it. A null or empty text gives no line.
    ORV::List<ORV::String> wrapText(const char* pText, int nWidth);
    // The text as it fits nWidth pixels on one line: itself when it fits, else its longest
    // beginning (whole UTF-8 characters) that fits with "..." after it, or "" when not even
    // that fits.
    ORV::String cutToWidth(const char* pText, int nWidth);
    // The rectangle that the wrapped text needs inside rect: as wide as rect, as high as its
    // lines with the spacing between them (none below the last, no shadow), but never below
    // rect's bottom. A text without lines needs no height.
    Rect textBlockRect(Rect rect, const char* pText);

private:
    bool m_bTrimLines;                     // wrapped lines are trimmed before they are measured and drawn
    Color m_clrText;                       // text colour
    bool m_bShadow;                        // a shadow is drawn under the text
    Color m_clrShadow;                     // shadow colour
    int m_nShadowOffset;                   // shadow distance right and down, in pixels
    int m_nAlignment;                      // alignment flags
    int m_nLineSpacing;                    // extra pixels between lines
    ORV::List<ORV::String> m_lFactoryArgs; // the arguments the font was made from
    ORV::SmartPtr<FontFactory> m_pFactory; // the factory that made the font; null when none
};

// Makes fonts of one class from a list of argument texts; the theme knows the factories by class
// name. The parameter slots let a caller read or change one argument in a factory's own way (the
// TrueType factory's size, for one); a factory that has no such parameter keeps the defaults:
// setters answer false, getIntParam -1, getStringParam "".
class FontFactory : public ORV::RefCountedObject {
public:
    ~FontFactory() override {}

    // A new font made from the arguments; throws when they name nothing usable.
    virtual ORV::SmartPtr<Font> createFont(const ORV::List<ORV::String>& lArgs) = 0;
    // Writes parameter nWhich into the arguments; true when the factory has that parameter.
    virtual bool setIntParam(ORV::List<ORV::String>& lArgs, int nWhich, int nValue);
    virtual bool setStringParam(ORV::List<ORV::String>& lArgs, int nWhich, const ORV::String& sValue);
    // Reads parameter nWhich from the arguments.
    virtual int getIntParam(const ORV::List<ORV::String>& lArgs, int nWhich);
    virtual ORV::String getStringParam(const ORV::List<ORV::String>& lArgs, int nWhich);
};
