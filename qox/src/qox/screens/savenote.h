// SaveNote: the yellow note the menu pins over its left panel while the game cannot save the
// players' progress (GameApp::getSaveRefusal). On the note picture "cork_pap_notice" the game
// writes the heading "SaveNoteTitle" (font "Rovia::NoteTitle", centred) and the text
// "SaveNoteText" with where and why the save was refused (font "Rovia::NoteText", from the left).
// The text breaks between words; a folder's path too long for a line breaks after its "/"
// characters. What does not fit kMaxLines ends in "...".
//
// The geometry is the note picture's (qox/content/make/screens.py): 210 x 156, pinned at its
// upper corners. A sprite, reference counted; main thread only.
#pragma once

#include "fenlow/graphics/font.h"
#include "fenlow/graphics/sprite.h"
#include "orv2/list_impl.h"
#include "orv2/str.h"

class SaveNote : public Sprite {
public:
    // The row the heading stands on.
    static constexpr int kTitleBaseline = 30;
    // The rows the text stands on: the first, and the distance of the next.
    static constexpr int kFirstBaseline = 48;
    static constexpr int kLinePitch = 14;
    static constexpr int kMaxLines = 7;
    // The columns the writing keeps to.
    static constexpr int kWritingLeft = 16;
    static constexpr int kWritingRight = 194;

    // At (nX, nY, nZ), hidden and blank.
    SaveNote(int nX, int nY, int nZ);
    ~SaveNote() override {}

    // The note for the refusal ("<folder> (<reason>)"), shown; "" hides it. The note is written
    // again only when the refusal changes.
    void setRefusal(const ORV::String& sRefusal);
    const ORV::String& getRefusal() const { return m_sRefusal; }
    // The text as written, one entry per line (after the heading).
    const ORV::List<ORV::String>& getLines() const { return m_lLines; }

    // The text broken into lines no wider than nWidth in the font: at blanks and line feeds,
    // and a word wider than a line after each of its "/" (between characters where even one of
    // its parts is too wide).
    static ORV::List<ORV::String> wrap(Font& font, const ORV::String& sText, int nWidth);

private:
    // Writes the heading and the lines on a copy of the note picture and shows it.
    void write();

    ORV::String m_sRefusal;          // what the note tells; "" while hidden
    ORV::List<ORV::String> m_lLines; // the text's lines as written
};
