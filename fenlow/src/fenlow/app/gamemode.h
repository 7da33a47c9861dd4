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
// Controls added with addControl are also kept in a second z-ordered set, the control layers, for
// the application's mouse hit tests; the mode tracks the control under the mouse (hovered) and
// the one with the keyboard focus. The application offers input to the mode through its virtual
// hooks (onKeyDown, onMouseDown, ...) after offering it to those controls.
//
// It also owns the tooltip records of its sprites (each with a text sprite of its own, kept hidden
// above everything, its image composed by the current theme) and shows the record under a mouse
// that rests for the tooltip delay. As an ICallbackTarget it is what controls, dialogs and
// controllers report to.
//
// Life on the stack: GameApp::startMode starts it (onStart once, then running), endMode ends it
// (onEnd, then the application deletes it after the frame), suspendMode takes it off the stack
// for its owner to keep. Only the topmost mode may end or suspend itself.
//
// Main thread only.
#pragma once

#include "fenlow/core/callbacktarget.h"
#include "fenlow/core/point.h"
#include "fenlow/core/rect.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/ui/control.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

class GameApp;
class Font;
class Sample;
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
    // visible; state new; no sprites; all mouse buttons; tooltips after a 0.25 s rest, 25 pixels
    // right of and below the mouse, in the theme's button style "Tooltip" when the application
    // has a theme with that style. Needs no video driver.
    GameMode();
    // Releases the free particles (which take their sprites off the mode), then removes all
    // tooltips and all sprites; the sprites forget the mode; deletes the exit transition.
    ~GameMode() override;
    GameMode(const GameMode&) = delete;
    GameMode& operator=(const GameMode&) = delete;

    // Notifications from controls, dialogs and controllers; nothing here.
    int callback(int nId, int nData) override;
    virtual GameApp* getApp() { return m_pApp; }
    // The mode's own step of a frame; dt in seconds. Nothing here.
    virtual void update(float fDt) {}

    // ---- Hooks (the base does nothing unless said otherwise) ----

    // Ends the modes above this one, topmost first, until this one is on top (or the stack is
    // empty).
    virtual void endModesAbove();
    // Called once, when the application starts the new mode.
    virtual void onStart() {}
    // Called by endMode before the mode leaves the stack: removeAllSprites.
    virtual void onEnd();
    // Called by suspendMode before the mode leaves the stack.
    virtual void onSuspend() {}
    // The mode became the topmost one.
    virtual void onGainFocus() {}
    // pNewTop was pushed over this mode.
    virtual void onLoseFocus(GameMode* pNewTop) {}
    // The window's close request; true takes it (nobody else hears of it). False here.
    virtual bool onQuitRequested() { return false; }
    // Before the application writes the settings: the mode stores its own.
    virtual void onSaveSettings() {}
    // The window gained / lost activation.
    virtual void onAppActivated() {}
    virtual void onAppDeactivated() {}
    // Input that the mode's controls left (keys as SDL key symbols and modifier masks, buttons
    // as bits, positions in logical pixels); true when handled. False here.
    virtual bool onKeyDown(int nKey, int nModifiers) { return false; }
    virtual bool onKeyUp(int nKey, int nModifiers) { return false; }
    virtual bool onChar(int nChar) { return false; }
    virtual bool onMouseMove(int nX, int nY) { return false; }
    virtual bool onMouseUp(int nButton, int nX, int nY) { return false; }
    virtual bool onMouseDown(int nButton, int nX, int nY) { return false; }
    // Set-up of a transition mode, which stands between two screens and starts or ends them
    // itself: nKind 1, the mode it leads to (or from), and nExit 1 for an exit transition, 0 for
    // an entry one. Nothing here; no transition mode exists in the engine.
    virtual void initTransition(int nKind, GameMode* pMode, int nExit) {}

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
    // The buttons (bits) that the application's mouse dispatch gives this mode; -1 all.
    int getMouseButtonMask() const { return m_nMouseButtonMask; }
    void setMouseButtonMask(int nMask) { m_nMouseButtonMask = nMask; }

    // ---- Ending and suspending (the topmost mode only) ----

    // With an exit transition set, the transition is started instead (and the field cleared);
    // else onEnd, state ended, and the application takes the mode off the stack and deletes it
    // after the frame. A mode that is not the topmost throws FatalErrorException "Only the
    // topmost mode can call endMode() [this = 0x..., topmost = 0x...]" (addresses at full
    // pointer width) and changes nothing.
    void endMode();
    // onSuspend, state suspended, and off the stack; whoever suspended it keeps it. The same
    // error as endMode, naming suspendMode().
    void suspendMode();
    // The mode (owned from now on; an earlier one is deleted) that endMode starts instead of
    // ending at once; null for none.
    void setExitTransition(GameMode* pTransition);
    GameMode* getExitTransition() const { return m_pExitTransition; }
    // The transition ("Assertion failed : pTransition" when null) gets initTransition(1, this,
    // 1) and is started; it finishes the hand-over itself.
    void startExitTransition(GameMode* pTransition);

    // ---- Entry points of the application ----

    // Tooltip sprites hidden, then onGainFocus.
    void gainFocus();
    // Tooltip sprites hidden, then onLoseFocus.
    void loseFocus(GameMode* pNewTop);
    // A pointer motion: the tooltip delay starts again (a shown tooltip follows at once), then
    // onMouseMove, whose result is returned.
    bool handleMouseMove(int nX, int nY);

    // ---- Frame ----

    // One frame of an active mode: update, then the sprite controllers, then the particles, then
    // the tooltip delay.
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
    // Unlinks the sprite from every layer list it is in here (a control through removeControl),
    // then Sprite::invalidate and its onRemovedFromMode. The mode's reference goes. Null, or a
    // sprite of another mode, is ignored.
    void removeSprite(ORV::SmartPtr<Sprite> pSprite);
    void removeSprites(const ORV::List<ORV::SmartPtr<Sprite>>& lSprites);
    // Drops every sprite at once: handles cleared, layers deleted (controls included), hovered
    // and focused control released; the sprites forget the mode and their tooltip handles, and no
    // sprite hook is called.
    void removeAllSprites();
    // The sprite is linked into this mode's sprite layers.
    bool isSpriteAdded(ORV::SmartPtr<Sprite> pSprite);
    // Re-sorts a sprite of this mode at its present z, among the sprites and, for a control,
    // among the controls (the controlled set keeps its order).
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

    // ---- Controls ----

    // Adds the control as a sprite when it is not one of this mode's yet, then (once) to the
    // control layers for hit tests; hover states then follow the pointer. Returns it.
    ORV::SmartPtr<Control> addControl(ORV::SmartPtr<Control> pControl);
    // Takes the control out of the control layers (it stays a sprite of the mode); a hovered
    // control gets onMouseLeave and a focused one onFocusLost first, and the mode forgets it as
    // such; then hover states follow the pointer.
    void removeControl(ORV::SmartPtr<Control> pControl);
    // The control layers, ascending z.
    SpriteLayerList& getControlLayers() { return m_lControlLayers; }
    // The controls, flat: layer by layer in ascending z, each layer front first.
    ORV::List<ORV::SmartPtr<Control>> getControls();
    // The control whose hit test holds the point: highest z first, within a z the one added
    // last; null when none.
    ORV::SmartPtr<Control> getControlAt(int nX, int nY);
    ORV::SmartPtr<Control> getFocusedControl() const { return m_pFocusedControl; }
    ORV::SmartPtr<Control> getHoveredControl() const { return m_pHoveredControl; }
    // Plain replacement, no hooks (the application's mouse dispatch calls the hooks itself).
    void setHoveredControl(ORV::SmartPtr<Control> pControl) { m_pHoveredControl = pControl; }
    // Nothing when it has the focus already; else it (when not null) takes the focus and gets
    // onFocusGained, then the control that had the focus gets onFocusLost.
    void setFocusedControl(ORV::SmartPtr<Control> pControl);

    // ---- Resources, through the application ----

    ORV::SmartPtr<Image> getImage(const char* pName);
    ORV::SmartPtr<Image> createImage(int nW, int nH, int nFlags);
    ORV::SmartPtr<Sample> getSample(const char* pName);
    // The string table's text of the key (GameApp::getString): the key itself when the table
    // lacks it.
    const char* getString(const char* pKey);
    // A copy of the current theme's font.
    ORV::SmartPtr<Font> getFont(const char* pName);
    // IVideoDriver::setOption.
    int setVideoOption(int nOption);

    // ---- Screen utilities ----

    // A sprite of a blank black 10 x 10 image at (0, 0), z -1000, with the alpha, scaled by a
    // ninth of the screen size each way so that it overshoots the screen; added and returned.
    ORV::SmartPtr<Sprite> addBackgroundShade(float fAlpha);
    // The largest size, from the named font's point size down to 6, at which the text wrapped to
    // nMaxWidth is narrower than nMaxWidth and lower than nMaxHeight: a new font of that size
    // with the named font's style; *pWrapped (when given) gets the wrapped lines joined with
    // "\n" (a line ending at a break of the text gets no second one). When no size fits (or the font cannot
    // be resized), a copy of the named font, and *pWrapped is left alone.
    ORV::SmartPtr<Font> getFontToFit(const char* pFontName, int nMaxWidth, int nMaxHeight, const char* pText,
                                     ORV::String* pWrapped);

    // ---- Tooltips ----

    // A new enabled record over the rectangle, with a new hidden text sprite at kTooltipZ added
    // to this mode; then setTooltipText.
    Tooltip* addTooltip(const Rect& rect, const char* pText);
    // The text of the record and its sprite's image, composed by the current theme in the
    // tooltip style; the sprite keeps its visibility.
    void setTooltipText(Tooltip* pTooltip, const char* pText);
    void setTooltipEnabled(Tooltip* pTooltip, bool bEnabled);
    void setTooltipRect(Tooltip* pTooltip, const Rect& rect);
    // Removes the record's sprite from the mode, then deletes the record; a shown one is no
    // longer shown.
    void removeTooltip(Tooltip* pTooltip);
    void removeAllTooltips();
    // In creation order.
    const ORV::List<Tooltip*>& getTooltips() const { return m_lTooltips; }
    // Hides every tooltip sprite (the shown record stays chosen).
    void hideTooltips();
    // Hides every tooltip sprite; the shown record stays while the mouse is inside its
    // rectangle, else becomes the first enabled record under the mouse (or none). A shown one
    // is made visible at the mouse plus the tooltip offset, pulled inside the screen.
    void updateTooltip();
    // The rest countdown: when running, it goes down by dt; when it runs out with no tooltip
    // shown, updateTooltip. It starts again at each mouse motion.
    void updateTooltipDelay(float fDt);
    // The record shown now; null when none.
    Tooltip* getShownTooltip() const { return m_pShownTooltip; }
    // The theme button style of the tooltip images ("" the theme's default style).
    void setTooltipStyle(const char* pStyle) { m_sTooltipStyle = pStyle; }
    const ORV::String& getTooltipStyle() const { return m_sTooltipStyle; }
    // Where a tooltip shows relative to the mouse.
    void setTooltipOffset(const Point& offset) { m_tooltipOffset = offset; }
    // The rest time before a tooltip shows; the countdown starts from it now.
    void setTooltipDelay(float fSeconds);
    float getTooltipDelay() const { return m_fTooltipDelay; }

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
    // A sprite of the control layers as the Control it is (only controls are linked there).
    static Control* asControl(Sprite* pSprite) { return static_cast<Control*>(pSprite); }
    // The text drawn for a tooltip by the current theme: its button image of the text in the
    // tooltip style's normal state at the natural width (Theme::getButtonImage: caps, resizing,
    // tile rounding and padding as the style says). A theme without that button style (one
    // that was never loaded has none) gives the caption alone in its "Theme::Button" font. Null
    // without an application or theme.
    ORV::SmartPtr<Image> renderTooltipImage(const char* pText);
    // The error of endMode / suspendMode called on a mode that is not the topmost.
    [[noreturn]] void throwNotTopmost(const char* pOperation, GameMode* pTop);

    GameApp* m_pApp;                          // the application; not owned
    int m_nFlags;                             // Flags
    int m_nState;                             // State
    SpriteLayerList m_lSpriteLayers;          // every sprite of the mode by z; layers owned
    SpriteLayerList m_lControlLayers;         // the controls by z, for hit tests; layers owned
    SpriteLayerList m_lControlledLayers;      // sprites with controllers by z; layers owned
    ORV::SmartPtr<Control> m_pHoveredControl; // control under the mouse; may be null
    ORV::SmartPtr<Control> m_pFocusedControl; // control with the keyboard focus; may be null
    int m_nMouseButtonMask;                   // buttons the mode receives; -1 all
    ORV::List<Tooltip*> m_lTooltips;          // tooltip records in creation order; owned
    Tooltip* m_pShownTooltip;                 // the record shown now; null none
    float m_fTooltipCountdown;                // seconds left of the rest; negative once run out
    float m_fTooltipDelay;                    // rest before a tooltip shows, seconds
    ORV::String m_sTooltipStyle;              // theme button style of tooltip images
    Point m_tooltipOffset;                    // tooltip position relative to the mouse
    GameMode* m_pExitTransition;              // started by endMode instead of ending; owned; null none

    ORV::List<ORV::SmartPtr<Particle>> m_lParticles; // free particles, updated every frame
};
