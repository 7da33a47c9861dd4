// Mug: one beer glass or coffee cup of the bar, with its capacity, the sips left in it, its
// clean or dirty state and whether a customer drinks from it. It owns its picture, a sparkle
// that twinkles on clean empty mugs and, while highlighted, a glow; all three are sprites of the
// play screen. The play state's list of mugs holds every mug of the day.
//
// Looks: the sequence "stand_<word>" (the standing frame shows the side it is seen from) or,
// while a customer drinks, "drink_<word>" at the drinking frame; the word is "limpio" for a
// clean empty mug, else by the sips left: "vacio", "medio", "lleno", "espuma". The picture is a
// still: the sprite is stopped.
#pragma once

#include "fenlow/animation/animsprite.h"
#include "orv2/refcount.h"

class PlayMode;
class Image;

class Mug : public ORV::RefCountedObject {
public:
    enum Type { kBeer = 0, kCoffee = 1 };

    // A clean empty mug of the type (capacity 3 sips for beer from "jarro.anim", 1 for coffee
    // from "cafe.anim"), its sprite and its hidden, stopped sparkle ("blink.anim") at (-100,
    // -100), z -1000, both added to the play screen.
    Mug(PlayMode* pMode, int nType);
    // Takes the sprite and the sparkle (and a glow) off the play screen.
    ~Mug() override;

    // "beer" or "coffee" (exactly) -> a new mug; anything else -> null.
    static Mug* create(PlayMode* pMode, const char* pType);

    int getType() const { return m_nType; }
    int getCapacity() const { return m_nCapacity; }
    int getContents() const { return m_nContents; }
    bool isEmpty() const;
    bool isFull() const;
    bool isClean() const { return m_bClean; }
    bool isDrinking() const { return m_bDrinking; }
    bool isSobering() const { return m_bSobers; }
    ORV::SmartPtr<AnimSprite> getSprite() const { return m_pSprite; }
    ORV::SmartPtr<AnimSprite> getSparkle() const { return m_pSparkle; }
    ORV::SmartPtr<AnimSprite> getGlow() const { return m_pGlow; }
    int getStandFrame() const { return m_nStandFrame; }
    int getDrinkFrame() const { return m_nDrinkFrame; }
    // The HUD icon: frame 0 of "canonical" when clean and empty, else contents + 1.
    ORV::SmartPtr<Image> getIconImage();

    // 0 <= n <= capacity ("Assertion failed : nContents >= 0" / "... <= m_nCapacity").
    void setContents(int nContents);
    // Hides and stops the sparkle, then full; the clean flag stays.
    void fill();
    // Clean and empty.
    void wash();
    // Clean, without a change of look until the next one.
    void setClean() { m_bClean = true; }
    void setSobering(bool bSobers) { m_bSobers = bSobers; }
    // "Assertion failed : !isEmpty()"; then drinking.
    void startDrinking();
    // "Assertion failed : isDrinking()" and "!isEmpty()"; dirty, one sip less.
    void drinkSip();
    // Not drinking; drinking frame 0.
    void stopDrinking();
    void setDrinkFrame(int nFrame);
    void setStandFrame(int nFrame);
    // On: one glow ("jarro_brillo.anim") centred on the mug one z below it; off: no glow.
    void setHighlight(bool bOn);
    // One frame: the glow advances, the sparkle follows the mug and twinkles (see mug.cpp).
    void update(float fDt);

private:
    // Shows the look of the contents and state (see the lead comment); hides the sparkle.
    void updateLook();
    // The next sparkle in 0.00 .. 1.99 seconds.
    void resetSparkleTime();
    // The look word of the contents.
    const char* lookWord() const;

    bool m_bSobers = false;               // sobers up the customer who empties it
    ORV::SmartPtr<AnimSprite> m_pSprite;  // the mug's picture
    PlayMode* m_pPlayMode;                // not owned
    int m_nType;                          // Type
    int m_nCapacity;                      // sips when full
    bool m_bDrinking = false;             // a customer drinks from it
    bool m_bClean = true;                 // not drunk from since the last wash
    int m_nContents = 0;                  // sips left
    int m_nDrinkFrame = 0;                // frame of the drinking sequence; 0 not drinking
    int m_nStandFrame = 0;                // frame of the standing sequence
    ORV::SmartPtr<AnimSprite> m_pSparkle; // the twinkle
    float m_fSparkleTime = 0.0f;          // seconds to the next twinkle
    int m_nSparkleX = 0;                  // twinkle offset from the mug sprite
    int m_nSparkleY = 0;
    ORV::SmartPtr<AnimSprite> m_pGlow; // highlight glow; null when not highlighted
};
