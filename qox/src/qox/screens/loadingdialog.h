// LoadingDialog: the small framed window with a turning clock that the play screen shows over
// itself while it builds a day in stages. It shades the screen, keeps the modes below drawn and
// ticked (so that the set-up goes on), turns the clock at ten pictures per second, shows the
// loading text picture and an optional tip line, and ends itself on the first update after
// finish().
//
// Owned by the application once started; it owns its table and sprites. The pictures are
// "clock_0" .. "clock_20" (the hand), "clock" (the face over it) and the text picture.
#pragma once

#include "fenlow/graphics/sprite.h"
#include "fenlow/ui/uitable.h"
#include "orv2/str.h"
#include "qox/app/qoxmode.h"

class LoadingDialog : public QOXMode {
public:
    // pTextImage: the loading text picture's name; null selects "text_loading".
    explicit LoadingDialog(const char* pTextImage);
    ~LoadingDialog() override;

    // The tip line under the clock; shown only when set before the dialog starts (and when the
    // application has a theme to write it with).
    void setTip(const char* pText) { m_sTip = pText != nullptr ? pText : ""; }
    // Loading is over: the cursor is shown and the dialog ends on its next update.
    void finish();

    // Builds the shade and the table, centred at z 10000, and hides the cursor.
    void onStart() override;
    // Ends after finish(); hides the cursor every frame; the clock steps every 0.1 s, at most
    // one picture per frame.
    void update(float fDt) override;

    // Read by tests.
    int getClockFrame() const { return m_nClockFrame; }
    bool isDone() const { return m_bDone; }
    ORV::SmartPtr<Table> getTable() const { return m_pTable; }
    ORV::SmartPtr<Sprite> getClockHand() const { return m_pClockHand; }

private:
    // A copy of the named picture with its insertion point at (0, 0).
    ORV::SmartPtr<Image> copyOf(const char* pName);

    bool m_bDone = false;               // loading has finished
    int m_nClockFrame = 0;              // the hand picture shown, 0..20
    float m_fClockTime = 0.0f;          // seconds to the next hand picture
    ORV::SmartPtr<Table> m_pTable;      // the framed window
    ORV::SmartPtr<Sprite> m_pClockHand; // the hand, whose picture changes
    ORV::String m_sTextImage;           // the loading text picture's name
    ORV::String m_sTip;                 // the tip line; empty shows none
};
