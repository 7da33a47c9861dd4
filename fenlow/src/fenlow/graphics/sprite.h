// Sprite: the engine's visual object. It shows one Image at a float position (where the image's
// insertion point lands), with z order, visibility, alpha, tint, rotation about its position,
// separate x and y scale, a clip rectangle, a blend mode and stencil flags for the renderer, a
// polygon outline, named properties, sprite controllers that animate it, a tooltip and input
// hooks. Controls, labels, animated sprites and the game's characters derive from it.
//
// Held through SmartPtr<Sprite>: a sprite must be owned by a SmartPtr before its controllers run
// (updateControllers and addController pass it on as a SmartPtr). It lives in at most one
// GameMode, which keeps it in z-ordered layers through the three layer handles below, draws it,
// routes input to its hooks and ticks its controllers each frame.
//
// Owns its controllers, its clip rectangle and the renderer's record; shares its image; borrows
// its mode and the property values. A sprite may get controllers or a tooltip before it joins a
// mode: the mode starts ticking them, and the tooltip is created, when the sprite is added.
//
// Coordinates: screen (logical pixels), and canvas coordinates of the displayed image. Angles in
// degrees; positive turns +x towards +y (clockwise on screen). Main thread only.
#pragma once

#include "fenlow/core/color.h"
#include "fenlow/core/point.h"
#include "fenlow/core/rect.h"
#include "fenlow/core/visualobj.h"
#include "fenlow/graphics/image.h"
#include "orv2/hash_impl.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

#include <memory>

class GameMode;
class IVideoDriver;
class Sprite;
class SpriteController;
struct Tooltip;

// The sprites of one z value in a mode, front first.
using SpriteLayer = ORV::List<ORV::SmartPtr<Sprite>>;
// A mode's layers in ascending z; the mode owns the layers.
using SpriteLayerList = ORV::List<SpriteLayer*>;

// Where a sprite is linked into one of its mode's layer lists; both null when it is not.
struct SpriteLayerHandle {
    SpriteLayerHandle() : pLayerNode(nullptr), pNode(nullptr) {}
    bool isLinked() const { return pLayerNode != nullptr; }

    ORV::ListNode<SpriteLayer*>* pLayerNode;     // the layer's node in the layer list
    ORV::ListNode<ORV::SmartPtr<Sprite>>* pNode; // the sprite's node in that layer
};

// The video driver's per-sprite record (vertex caches and the like); the sprite owns it.
class SpriteRenderData {
public:
    virtual ~SpriteRenderData() {}
};

class Sprite : public IVisualObject {
public:
    // Hit-test modes.
    enum HitTestMode {
        kHitOpaque = 0, // a pixel whose alpha is above 0 (or that differs from the colour key)
        kHitPixels = 1, // the rectangle of the stored pixels
        kHitCanvas = 2  // the canvas rectangle
    };
    // Draw flags for the renderer.
    enum DrawFlags {
        kDrawBlend = 1,     // alpha blending on
        kDrawWriteMask = 2, // write the drawn pixels into the stencil mask
        kDrawClearMask = 4  // clear the stencil mask first
    };
    // Blend modes.
    enum BlendMode { kBlendNormal = 0, kBlendAdditive = 1 };

    // Without an image: visible, size 0, nothing drawn until an image is set.
    Sprite();
    Sprite(int nX, int nY, int nZ);
    Sprite(const Point& pos, int nZ);
    // Then setImage: a null image makes the sprite invisible.
    Sprite(ORV::SmartPtr<Image> pImage, int nX, int nY, int nZ);
    Sprite(ORV::SmartPtr<Image> pImage, const Point& pos, int nZ);
    // The image from GameApp::getImage; its lookup errors pass through.
    Sprite(const char* pImageName, int nX, int nY, int nZ);
    Sprite(const char* pImageName, const Point& pos, int nZ);
    // Deletes the controllers and the renderer's record; the mode's handles must be clear (a
    // mode holds its sprites, so a sprite in a mode does not die).
    ~Sprite() override;
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // ---- IVisualObject ----

    Point getSize() override;
    // The image's canvas size when visible with an image, else 0, 0.
    void getSize(int& nW, int& nH) override;
    // A sprite's size is its image's: these do nothing.
    void setSize(const Point& size) override;
    void setSize(int nW, int nH) override;
    int getWidth() override;
    int getHeight() override;
    Point getPosition() override;
    void getPosition(float& fX, float& fY) override;
    void getPosition(int& nX, int& nY) override;
    // setPosition(pos, false).
    void setPosition(const Point& pos) override;
    void setPosition(float fX, float fY) override;
    void setPosition(int nX, int nY) override;
    int getZ() override { return m_nZ; }
    // Stores the z; when it changed and the sprite is in a mode, the mode re-sorts it.
    void setZ(int nZ) override;
    bool isVisible() override { return m_bVisible; }
    // Stores the flag, then updateTooltip and updateClippedImage.
    void setVisible(bool bVisible) override;
    void setClipRect(const Rect& rect) override;
    void clearClipRect() override;

    // ---- Position ----

    // With bKeepImageInPlace (and an image), the image's insertion point moves to the image
    // point under pos, so the picture stays where it is on screen; the image object itself
    // changes, for every sprite that shares it. Calls onPositionChanging before the position is
    // stored and onPositionChanged after.
    virtual void setPosition(const Point& pos, bool bKeepImageInPlace);
    virtual void setPosition(float fX, float fY, bool bKeepImageInPlace);
    virtual void setPosition(int nX, int nY, bool bKeepImageInPlace);
    // The position truncated toward zero.
    virtual int getX();
    virtual int getY();

    // ---- Appearance ----

    // 0..1, 1 opaque.
    virtual void setAlpha(float fAlpha);
    float getAlpha() const { return m_fAlpha; }
    // Stores the image (null allowed), then setVisible(image is not null) and updateClippedImage.
    void setImage(ORV::SmartPtr<Image> pImage);
    // GameApp::getImage(name), then as above; on a failed lookup the old image stays.
    void setImage(const char* pImageName);
    ORV::SmartPtr<Image> getImage() const { return m_pImage; }
    // The image actually drawn: the part inside the clip rectangle when clipped, else the image;
    // null when nothing of it is inside the clip rectangle.
    ORV::SmartPtr<Image> getDisplayImage() const { return m_pDisplayImage; }
    bool isClipped() const { return m_pDisplayImage.get() != m_pImage.get(); }
    // Degrees about the position; setting it does not rebuild the clipped image.
    float getRotation() const { return m_fRotation; }
    void setRotation(float fDegrees) { m_fRotation = fDegrees; }
    void setScale(float fScale);
    void setScale(float fScaleX, float fScaleY);
    Point getScale() const { return Point(m_fScaleX, m_fScaleY); }
    void getScale(float& fScaleX, float& fScaleY) const {
        fScaleX = m_fScaleX;
        fScaleY = m_fScaleY;
    }
    float getScaleX() const { return m_fScaleX; }
    float getScaleY() const { return m_fScaleY; }
    bool isScaled() const { return m_fScaleX != 1.0f || m_fScaleY != 1.0f; }
    // Pixel colours are multiplied by tint / 255 when drawn; (255, 255, 255, 255) is untinted.
    void setTint(Color tint) { m_tint = tint; }
    Color getTint() const { return m_tint; }
    void setBlendMode(int nMode) { m_nBlendMode = nMode; }
    int getBlendMode() const { return m_nBlendMode; }
    void setDrawFlags(int nFlags) { m_nDrawFlags = nFlags; }
    int getDrawFlags() const { return m_nDrawFlags; }
    // Draw only where the stencil mask is set.
    void setMasked(bool bMasked) { m_bMasked = bMasked; }
    bool isMasked() const { return m_bMasked; }
    // The outline in image coordinates, drawn as an untextured fan instead of the image when
    // not empty; the stamp becomes GameApp::getFrameCounter (0 without an application).
    void setPolygon(const ORV::List<Point>& lPoints);
    const ORV::List<Point>& getPolygon() const { return m_lPolygon; }
    // -1 when no outline was ever set.
    int getPolygonStamp() const { return m_nPolygonStamp; }
    bool hasClipRect() const { return m_pClipRect != nullptr; }
    // Rect(0, 0, 0, 0) without one.
    Rect getClipRect() const;
    // Rebuilds the display image for the clip rectangle: the image, a sub-image sharing its
    // pixels that shows the part inside (at the same screen place), or null.
    void updateClippedImage();

    // ---- Properties (named untyped values, not owned) ----

    void setProperty(const ORV::String& sName, void* pValue);
    bool hasProperty(const ORV::String& sName);
    // A name never set throws the hash's "Hash key not found : <name>".
    void* getProperty(const ORV::String& sName);

    // ---- Screen geometry and hit tests ----

    // Screen bounds of the display image's canvas / stored pixels, scaled and rotated;
    // Rect(0, 0, 0, 0) when invisible or nothing is displayed.
    virtual Rect getScreenRect();
    virtual Rect getScreenPixelRect();
    // A screen point in canvas coordinates of the display image, and back.
    Point screenToLocal(const Point& screen);
    Point localToScreen(const Point& local);
    // By the hit-test mode; false when nothing is displayed.
    virtual bool hitTest(const Point& screen);
    virtual void setHitTestMode(int nMode);
    int getHitTestMode() const { return m_nHitTestMode; }
    bool isInsideCanvas(const Point& screen);
    bool isInsideCanvas(int nX, int nY);
    bool isInsidePixels(const Point& screen);
    // Inside the stored pixels and not transparent there by the threshold.
    bool isOpaqueAt(const Point& screen, int nAlphaThreshold);
    // Whether the stored-pixel (canvas) rectangles of the two sprites, each scaled and rotated
    // by its own sprite, overlap; false when either displays nothing.
    bool overlapsPixels(ORV::SmartPtr<Sprite> pOther);
    bool overlapsCanvas(ORV::SmartPtr<Sprite> pOther);

    // ---- Controllers ----

    // Takes ownership, registers the sprite for ticking with its mode (or when it joins one),
    // then starts the controller.
    virtual void addController(SpriteController* pController);
    // Deletes the controller when the sprite holds it (its start/update/finish are not called).
    virtual void removeController(SpriteController* pController);
    // Updates each controller in the order of adding; those reporting done are deleted at once,
    // and controllers added meanwhile run in the same pass.
    virtual void updateControllers(float fDt);
    // The same walk with finish: every controller jumps to its end.
    virtual void finishControllers();
    virtual int getControllerCount();
    // An index outside the list throws the list's index error.
    virtual SpriteController* getController(int nIndex);
    virtual void removeAllControllers();

    // ---- Input hooks (nothing here; handled hooks return true) ----

    virtual void onMouseEnter() {}
    virtual void onMouseLeave() {}
    virtual void onMouseMove(int nX, int nY) {}
    // Button bits: left 1, middle 2, right 4, wheel up 8, wheel down 16.
    virtual bool onMouseDown(int nButton) { return false; }
    virtual bool onMouseUp(int nButton) { return false; }
    virtual void onFocusGained() {}
    virtual void onFocusLost() {}
    // SDL key symbols and modifier masks.
    virtual bool onKeyDown(int nKey, int nModifiers) { return false; }
    virtual bool onKeyUp(int nKey, int nModifiers) { return false; }
    virtual bool onChar(int nUnicode) { return false; }

    // ---- Hooks of placement and membership ----

    // Before a move is stored, with the new position truncated.
    virtual void onPositionChanging(int nX, int nY) {}
    // After every move: the clipped image and the tooltip follow.
    virtual void onPositionChanged();
    // After the sprite joined a mode; nothing here.
    virtual void onAddedToMode() {}
    // After the sprite left its mode: its tooltip is removed, and it forgets the mode.
    virtual void onRemovedFromMode();
    // Keeps the tooltip over the screen pixel rectangle and enabled exactly while visible.
    virtual void updateTooltip();

    // ---- Mode and tooltip ----

    GameMode* getMode() const { return m_pMode; }
    // Called by the mode that adds the sprite: stores it, creates a tooltip asked for before,
    // then onAddedToMode.
    void setMode(GameMode* pMode);
    // Called by the mode when the sprite leaves it; nothing here.
    void invalidate() {}
    // Creates the tooltip over the screen pixel rectangle, or changes its text.
    void setTooltip(const char* pText);
    void removeTooltip();
    // The mode's record of the tooltip, null when there is none (or it waits for a mode).
    Tooltip* getTooltip() const { return m_pTooltip; }
    // Registered for ticking with the mode.
    bool isControlled() const { return m_controlledPlace.isLinked(); }

    // ---- Renderer ----

    // Owned; a new record replaces (and deletes) the old one.
    SpriteRenderData* getRenderData() const { return m_pRenderData.get(); }
    void setRenderData(SpriteRenderData* pData) { m_pRenderData.reset(pData); }
    static void setVideoDriver(IVideoDriver* pDriver) { s_pVideoDriver = pDriver; }
    static IVideoDriver* getVideoDriver() { return s_pVideoDriver; }

private:
    friend class GameMode;

    // The start values of every constructor.
    void init(float fX, float fY, int nZ);
    // rect (insertion-relative) scaled, rotated and placed on the screen.
    Rect transformRect(const Rect& rect);
    // One pass over the controllers: update by dt, or finish with bFinish; done ones deleted.
    void runControllers(float fDt, bool bFinish);
    // The two sprites' rectangles of the display images (canvas or stored pixels) overlap.
    bool rectsCollide(Sprite* pOther, bool bPixels);
    // Called by a mode that drops all its sprites at once: forget the mode and the tooltip
    // handle without any hook.
    void detachFromMode();

    SpriteLayerHandle m_layerPlace;              // place in the mode's sprite layers; the mode's to change
    SpriteLayerHandle m_controlPlace;            // place in the mode's control layers (controls only)
    SpriteLayerHandle m_controlledPlace;         // place among the mode's controlled sprites
    GameMode* m_pMode;                           // the mode the sprite is in; not owned
    ORV::Hash<ORV::String, void*> m_hProperties; // named values; not owned
    ORV::SmartPtr<Image> m_pImage;               // the image as set; may be null
    int m_nZ;                                    // draw order, higher on top
    bool m_bVisible;                             // shown (a sprite without an image still has size 0)
    float m_fX;                                  // screen position of the insertion point
    float m_fY;
    float m_fAlpha;    // 0..1
    float m_fRotation; // degrees about the position
    Color m_tint;      // colour multiplier, 255 = unchanged
    float m_fScaleX;   // size factors about the position
    float m_fScaleY;
    int m_nDrawFlags;                                // DrawFlags for the renderer
    int m_nBlendMode;                                // BlendMode
    bool m_bMasked;                                  // drawn only where the stencil mask is set
    ORV::List<SpriteController*> m_lControllers;     // owned, in the order of adding
    ORV::List<Point> m_lPolygon;                     // outline in image coordinates; empty draws the image
    int m_nPolygonStamp;                             // frame counter of the last setPolygon, -1 never
    std::unique_ptr<Rect> m_pClipRect;               // screen clip rectangle, null when unclipped
    ORV::SmartPtr<Image> m_pDisplayImage;            // what is drawn: the image, its clipped part or null
    Tooltip* m_pTooltip;                             // the mode's tooltip record; not owned
    ORV::String m_sPendingTooltip;                   // tooltip text waiting for a mode
    bool m_bTooltipPending;                          // m_sPendingTooltip is to be created on joining a mode
    int m_nHitTestMode;                              // HitTestMode
    std::unique_ptr<SpriteRenderData> m_pRenderData; // the video driver's record; owned

    static IVideoDriver* s_pVideoDriver; // the driver kept for all sprites
};
