// GameMode: one screen on the application's mode stack (the main menu, the play screen, every
// dialog). The application decides from the mode's flags and state when it is ticked, drawn and
// given input; the mode decides when it ends.
//
// A mode owns the sprites placed on it: it keeps them in layers by z (one layer per z value,
// layers in ascending z, each layer front first) which the video driver draws from the first
// layer to the last, each from its front; so lower z is drawn first, and among sprites of one z
// the one added last is drawn first, under the others. Each sprite carries its own handles into
// these lists, so adding, removing and re-sorting costs one walk over the layers, none over the
// sprites. A second set of layers holds the sprites that have controllers; the mode ticks them
// once per frame and drops a sprite from that set once its last controller is gone.
//
// It keeps a list of free particles (handed over by emitters, controllers or the game), which it
// updates once per frame until they die.
//
// It also owns the tooltip records of its sprites (each with a text sprite of its own, kept hidden
// above everything) and notifies nobody: as an ICallbackTarget it is what controls, dialogs and
// controllers report to.
//
// Main thread only.
#pragma once

#include "fenlow/callbacktarget.h"
#include "fenlow/point.h"
#include "fenlow/rect.h"
#include "fenlow/sprite.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

class GameApp;
class Particle;

// One tooltip of a mode: shown over its hot rectangle while enabled. Owned by the mode's tooltip
// list; a sprite keeps only a pointer to its record.
struct Tooltip {
    Rect rect;                     // hot rectangle on the screen (right and bottom exclusive)
    ORV::SmartPtr<Sprite> pSprite; // the text's sprite in the mode, hidden at the top z
    ORV::String sText;             // the text shown
    bool bEnabled;                 // a disabled tooltip is never shown
};

class GameMode : public ICallbackTarget {
public:
    // The flag word.
    enum Flags {
        kActive = 0x1,      // ticked each frame, given input, can be drawn
        kVisible = 0x2,     // its sprite layers are drawn (only when also active)
        kDrawBelow = 0x4,   // the modes under it are drawn too
        kUpdateBelow = 0x8, // the modes under it are ticked too
        kInputBelow = 0x10, // input it does not consume goes on to the mode under it
        kClearFirst = 0x20  // the screen is cleared to black before it is drawn
    };
    // The states.
    enum State { kStateNew = 0, kStateRunning = 1, kStateSuspended = 2, kStateEnded = 3 };
    // z of the tooltips' text sprites: above everything.
    static constexpr int kTooltipZ = 0x7fffffff;

    // The application from GameApp::get (may be none in tools and tests); flags active and
    // visible; state new; no sprites.
    GameMode();
    // Releases the free particles (which take their sprites off the mode), then removes all
    // tooltips and all sprites; the sprites forget the mode.
    ~GameMode() override;
    GameMode(const GameMode&) = delete;
    GameMode& operator=(const GameMode&) = delete;

    // Notifications from controls, dialogs and controllers; nothing here.
    int callback(int nId, int nData) override;
    virtual GameApp* getApp() { return m_pApp; }
    // The mode's own step of a frame; dt in seconds. Nothing here.
    virtual void update(float fDt) {}

    // ---- Flags and state ----

    int getFlags() const { return m_nFlags; }
    // Stores the word; when the active, visible or draw-below bit changed, the video driver is
    // asked to redraw the whole screen.
    void setFlags(int nFlags);
    void addFlags(int nBits) { setFlags(m_nFlags | nBits); }
    void removeFlags(int nBits) { setFlags(m_nFlags & ~nBits); }
    bool isActive() const { return (m_nFlags & kActive) != 0; }
    bool isVisible() const { return (m_nFlags & kVisible) != 0; }
    int getState() const { return m_nState; }
    void setState(int nState) { m_nState = nState; }

    // ---- Frame ----

    // One frame of an active mode: update, then the sprite controllers, then the particles.
    void tick(float fDt);
    // updateControllers on every controlled sprite, over a snapshot (controllers may add or
    // remove sprites meanwhile); a sprite left without controllers leaves the controlled set.
    void updateControllers(float fDt);

    // ---- Particles ----

    // Appends the particle (the list holds it until it dies).
    void addParticle(ORV::SmartPtr<Particle> pParticle);
    // Appends every particle of the list, in order.
    void addParticles(const ORV::List<ORV::SmartPtr<Particle>>& lParticles);
    // The free particles, in update order.
    ORV::List<ORV::SmartPtr<Particle>>& getParticles() { return m_lParticles; }
    // updateParticleList over the free particles: the dead ones leave the list, and the
    // particles of a dead one's nested emitter join it.
    void updateParticles(float fDt);

    // ---- Sprites ----

    // Links the sprite into the sprite layers at its z, then Sprite::setMode(this), and into the
    // controlled set when it already has controllers; returns it. A sprite already in this mode
    // stays as it is; one in another mode leaves that mode first. Null is returned as it is.
    ORV::SmartPtr<Sprite> addSprite(ORV::SmartPtr<Sprite> pSprite);
    // Unlinks the sprite from every layer list it is in here, then Sprite::invalidate and its
    // onRemovedFromMode. The mode's reference goes. Null, or a sprite of another mode, is ignored.
    void removeSprite(ORV::SmartPtr<Sprite> pSprite);
    void removeSprites(const ORV::List<ORV::SmartPtr<Sprite>>& lSprites);
    // Drops every sprite at once: handles cleared, layers deleted; the sprites forget the mode
    // and their tooltip handles, and no sprite hook is called.
    void removeAllSprites();
    // The sprite is linked into this mode's sprite layers.
    bool isSpriteAdded(ORV::SmartPtr<Sprite> pSprite);
    // Re-sorts a sprite of this mode at its present z (the controlled set keeps its order).
    void updateSpriteZ(Sprite* pSprite);
    // Links the sprite into the controlled set (once); Sprite::addController calls it.
    ORV::SmartPtr<Sprite> addControlledSprite(ORV::SmartPtr<Sprite> pSprite);
    void removeControlledSprite(ORV::SmartPtr<Sprite> pSprite);
    // The layers themselves, ascending z.
    SpriteLayerList& getSpriteLayers() { return m_lSpriteLayers; }
    SpriteLayerList& getControlledLayers() { return m_lControlledLayers; }
    // Flat copies, layer by layer in ascending z, each layer front first.
    ORV::List<ORV::SmartPtr<Sprite>> getAllSprites();
    ORV::List<ORV::SmartPtr<Sprite>> getControlledSprites();
    // Among the listed sprites whose screen pixel rectangle holds the point (and, with
    // bTestPixels, whose pixel there passes Sprite::isOpaqueAt with the threshold), the one with
    // the highest z, the first on equal z; null when none.
    ORV::SmartPtr<Sprite> getSpriteAt(const Point& pt, const ORV::List<ORV::SmartPtr<Sprite>>& lSprites,
                                      bool bTestPixels, int nAlphaThreshold);

    // ---- Tooltips ----

    // A new enabled record over the rectangle, with a new hidden text sprite at kTooltipZ added
    // to this mode; then setTooltipText.
    Tooltip* addTooltip(const Rect& rect, const char* pText);
    // The text of the record; its sprite keeps its visibility.
    void setTooltipText(Tooltip* pTooltip, const char* pText);
    void setTooltipEnabled(Tooltip* pTooltip, bool bEnabled);
    void setTooltipRect(Tooltip* pTooltip, const Rect& rect);
    // Removes the record's sprite from the mode, then deletes the record.
    void removeTooltip(Tooltip* pTooltip);
    void removeAllTooltips();
    // In creation order.
    const ORV::List<Tooltip*>& getTooltips() const { return m_lTooltips; }

private:
    // Links the sprite at the front of the layer of its z in lLayers (creating the layer where
    // needed) and stores the place in handle.
    static void linkSprite(SpriteLayerList& lLayers, Sprite* pSprite, SpriteLayerHandle& handle);
    // Unlinks the sprite by its handle, deletes a layer left empty and clears the handle. Returns
    // the mode's reference, so that the sprite outlives the unlinking.
    static ORV::SmartPtr<Sprite> unlinkSprite(SpriteLayerList& lLayers, SpriteLayerHandle& handle);
    // Deletes every layer of the list after clearing the handles of their sprites.
    void clearLayers(SpriteLayerList& lLayers, SpriteLayerHandle Sprite::*pHandle);
    // Clears the tooltip handle of every sprite of the mode that points to the record (to any
    // record when null), so that no sprite keeps a record that is about to be deleted.
    void forgetTooltip(Tooltip* pTooltip);
    // The sprites of the layers, flat.
    static ORV::List<ORV::SmartPtr<Sprite>> flatten(const SpriteLayerList& lLayers);

    GameApp* m_pApp;                     // the application; not owned
    int m_nFlags;                        // Flags
    int m_nState;                        // State
    SpriteLayerList m_lSpriteLayers;     // every sprite of the mode by z; layers owned
    SpriteLayerList m_lControlledLayers; // sprites with controllers by z; layers owned
    ORV::List<Tooltip*> m_lTooltips;     // tooltip records in creation order; owned

    ORV::List<ORV::SmartPtr<Particle>> m_lParticles; // free particles, updated every frame
};
