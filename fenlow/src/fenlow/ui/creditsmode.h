// CreditsMode: the scrolling credits screen. A full-screen mode (nothing below it is drawn) with
// a darkened background picture over which a column of items (text blocks, images and blank
// spaces) rises from the bottom edge of a text area to its top edge at a fixed speed. Graded
// strips of the same darkened picture lie over both edges of the text area (and opaque ones
// outside it), so items fade in at the bottom and out at the top. The screen ends when the last
// item has left the text area, or on the first key or mouse-button release.
//
// The owner sets it up and queues the items (in display order) before starting it; an item is
// a sprite or label that the mode has also added to its own sprites. Items added without
// queueing are the caller's to place; they do not scroll. A screen started with no item
// queued ends in its first frame.
//
// Owns its lists of items (the mode owns the sprites). Main thread only.
#pragma once

#include "fenlow/app/gamemode.h"
#include "fenlow/core/visualobj.h"
#include "fenlow/ui/label.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

class Image;

class CreditsMode : public GameMode {
public:
    // z of the background, the items and the strips.
    enum Z { kBackgroundZ = -2000, kItemZ = 10, kStripZ = 200 };

    // Scrolls 30 pixels a second through the text area from row 50 to 50 rows above the
    // screen's bottom, with 25 strips of 5 rows at each edge and the background darkened by 192.
    CreditsMode();
    ~CreditsMode() override;

    // ---- Set-up, before the mode starts ----

    // The name of the background image (looked up when the mode starts).
    void setBackground(const char* pName);
    // nCount graded strips of nHeight rows at each edge of the text area.
    void setFadeStrips(int nCount, int nHeight);
    // The text area's top and bottom rows.
    void setTextArea(int nTop, int nBottom);
    int getTextTop() const { return m_nTextTop; }
    int getTextBottom() const { return m_nTextBottom; }
    // Pixels a second.
    void setScrollSpeed(float fSpeed) { m_fScrollSpeed = fSpeed; }
    float getScrollSpeed() const { return m_fScrollSpeed; }
    // How much the background is darkened, 0 .. 255; outside that range throws
    // AssertFailException "Assertion failed : m_nDarkStrength >= 0" (or "<= 255") and keeps the
    // old value.
    void setDarkStrength(int nStrength);
    int getDarkStrength() const { return m_nDarkStrength; }
    // Whether the mode ends once the last item is gone (else it stays, finished).
    void setEndWhenDone(bool bEnd) { m_bEndWhenDone = bEnd; }
    // Every item has passed.
    bool isFinished() const { return m_bFinished; }
    // The items on their way up (oldest first) and those still to enter (in order).
    ORV::List<ORV::SmartPtr<IVisualObject>>& getActiveItems() { return m_lActive; }
    ORV::List<ORV::SmartPtr<IVisualObject>>& getPendingItems() { return m_lPending; }

    // ---- Items ----

    // A label of the text, or of its string-table text when the table has it as a key: white on
    // a black shadow, centred, one line per "\n"-separated piece (blank lines not counted); a
    // line holding only "-" shows as an empty line that counts. Added to the mode, queued when
    // bQueue.
    ORV::SmartPtr<Label> addText(const char* pText, bool bQueue);
    // A sprite of the named image (a missing one fails as GameApp::getImage does).
    ORV::SmartPtr<Sprite> addImage(const char* pName, bool bQueue);
    // A sprite of the image at z 10, added to the mode, queued when bQueue.
    ORV::SmartPtr<Sprite> addImageSprite(ORV::SmartPtr<Image> pImage, bool bQueue);
    // A queued invisible block 10 pixels wide and nHeight high: the next item comes that much
    // further down.
    void addSpace(int nHeight);
    // Hides the item, parks it off the screen and appends it to the items to enter.
    void queueItem(ORV::SmartPtr<IVisualObject> pItem);

    // ---- Mode hooks ----

    // The darkened background, the strips and the first item; the cursor hidden; 60 frames a
    // second.
    void onStart() override;
    // Shows the cursor.
    void onEnd() override;
    // Scrolls the whole pixels due (the fraction carried over); an item whose bottom reaches
    // the top edge leaves the column; the next item enters below the newest one once that one's
    // bottom has come up to the bottom edge. dt in seconds.
    void update(float fDt) override;
    // Any key release ends the screen; handled.
    bool onKeyUp(int nKey, int nModifiers) override;
    // Any mouse-button release ends the screen; handled.
    bool onMouseUp(int nButton, int nX, int nY) override;

private:
    // A sprite of the background's rows y0 .. y1 at the same place, above the items, with the
    // alpha (0 .. 255) and the darkening; nothing for an empty row range.
    void addStrip(ORV::SmartPtr<Image> pBackground, int nY0, int nY1, int nAlpha);
    // Moves the first item to enter into the column, centred, its top on the bottom edge.
    void startNextItem();
    // The tint that darkens by m_nDarkStrength.
    Color darkTint() const;

    ORV::String m_sBackground;                          // background image name
    ORV::List<ORV::SmartPtr<IVisualObject>> m_lActive;  // items on their way up, oldest first
    ORV::List<ORV::SmartPtr<IVisualObject>> m_lPending; // items still to enter, in order
    float m_fScrollSpeed;                               // pixels a second
    int m_nTextTop;                                     // top row of the text area
    int m_nTextBottom;                                  // bottom row of the text area
    int m_nStripCount;                                  // graded strips at each edge
    int m_nStripHeight;                                 // rows of each strip
    int m_nDarkStrength;                                // darkening of the background, 0 .. 255
    float m_fScrollAccum;                               // fraction of a pixel not yet scrolled
    bool m_bEndWhenDone;                                // end the mode when the last item is gone
    bool m_bFinished;                                   // every item has passed
};
