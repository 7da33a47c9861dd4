// CashDigits: an amount of money shown as a row of digit pictures, optionally with a progress
// bar under it (red track, green part for value / maximum). The play screen's HUD shows the
// day's sales with one; the day statistics show their counters with several.
//
// It is a Table whose cells hold the digit sprites; the sprites are added to the mode given at
// construction (borrowed, it must outlive the display). The ten digit pictures are views into
// the application's cached image "cash_digits" (ten glyphs 0..9 of equal width), cut once per
// display; no picture outlives the application that made it.
//
// A negative amount shows its magnitude with a minus sign in the leftmost cell (the strip has no
// glyph for it): the cells never index outside the ten digits.
#pragma once

#include "fenlow/graphics/image.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/ui/uitable.h"
#include "orv2/list_impl.h"

class GameMode;

class CashDigits : public Table {
public:
    // nDigits cells showing 0, and a bar under them when nMaximum > 0 (empty at 0).
    CashDigits(GameMode* pMode, int nDigits, int nMaximum);
    ~CashDigits() override;

    // Shows the value: the rightmost nDigits digits (0 where the value is shorter); the bar
    // shows value / maximum of its width, clamped to 0..full.
    void setValue(int nValue);
    int getValue() const { return m_nValue; }
    // Does nothing: the display keeps the size of its cells.
    void setSize(int nW, int nH) override;
    using Table::setSize;

    // Read by tests: the digit sprites (leftmost first) and the visible part of the bar.
    const ORV::List<ORV::SmartPtr<Sprite>>& getDigitSprites() const { return m_lDigitSprites; }
    ORV::SmartPtr<Sprite> getBarSprite() const { return m_pBarSprite; }
    // The picture of digit 0..9, or 10 for the minus sign.
    ORV::SmartPtr<Image> getDigitImage(int nDigit) const {
        return m_apDigits[nDigit < 0 || nDigit > 10 ? 0 : nDigit];
    }

private:
    ORV::SmartPtr<Image> m_apDigits[11];              // digits 0..9, then the minus sign
    int m_nDigits;                                    // number of digit cells
    int m_nValue = 0;                                 // the value shown last
    ORV::List<ORV::SmartPtr<Sprite>> m_lDigitSprites; // one per digit, leftmost first
    ORV::SmartPtr<Sprite> m_pBarSprite;               // visible part of the bar; null without a bar
    ORV::SmartPtr<Image> m_pBarImage;                 // the full-width green bar; null without a bar
    int m_nMaximum;                                   // value of a full bar; 0 = no bar
};
