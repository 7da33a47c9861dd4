// PlayerNote: the player's paper note at the top of the menu's cork board, a button (the menu
// opens the player selection with it) in the theme's style "PaperButtonLong", whose caption,
// the greeting with the player's name, is written on the note picture's two ruled lines, inside
// the paper and clear of the pins that hold it, whatever the name. The caption goes on the lower
// line in the largest size of the style's font, from the font's own size down to kMinOneLine,
// that keeps it within the writing width; a longer one is broken after its first word onto both
// lines in a size from kMaxTwoLines down to kMinSize; what still does not fit ends in "...".
// The style's offset of the pushed state moves the writing as it moves a caption.
//
// The geometry is the note picture's (qox/content/make/ui.py): 290 x 52, the rules at the rows
// of kRuleY; the pins stand at the lower left and the upper right corners, so the writing keeps
// to kWritingLeft..kWritingRight (centred on the paper). Reference counted like every sprite.
// Main thread only.
#pragma once

#include "fenlow/graphics/font.h"
#include "fenlow/ui/button.h"
#include "orv2/list_impl.h"
#include "orv2/str.h"

class PlayerNote : public Button {
public:
    // The rows of the ruled lines; the writing stands on them (its baseline is the row).
    static constexpr int kRuleY[2] = {17, 31};
    // The columns the writing keeps to.
    static constexpr int kWritingLeft = 36;
    static constexpr int kWritingRight = 254;
    // Font sizes (pixels): one line down to kMinOneLine, two lines from kMaxTwoLines (the rules'
    // distance leaves room for no larger) down to kMinSize.
    static constexpr int kMinOneLine = 12;
    static constexpr int kMaxTwoLines = 12;
    static constexpr int kMinSize = 9;

    // Command nId, the style "PaperButtonLong", no caption yet.
    explicit PlayerNote(int nId);
    ~PlayerNote() override {}

    // The paper of the current state with the caption written on its rules; null without a
    // theme.
    ORV::SmartPtr<Image> createImage() override;

    // ---- Read by tests ----
    // The caption as written, one entry per line (after the last setText).
    const ORV::List<ORV::String>& getLines();
    // The size it is written in (-1 for a font without sizes).
    int getWrittenSize();

private:
    // Chooses the size and the lines for the caption (once per caption).
    void layOut();
    // The style's font in nSize; its own size for 0, or when it has no other sizes.
    ORV::SmartPtr<Font> sized(int nSize);
    // Whether every line fits the writing width in the font.
    bool fits(Font& font, const ORV::List<ORV::String>& lLines);

    ORV::String m_sLaidOut;          // the caption m_lLines were made for
    ORV::List<ORV::String> m_lLines; // the caption's lines, top first
    ORV::SmartPtr<Font> m_pFont;     // the font they are written in
    int m_nSize;                     // its size
    int m_nAscent;                   // rows from a line's top to its baseline in that font
};
