// An independent model of what the renderer should draw, for golden-image tests: sprites are
// evaluated per screen pixel by mapping the pixel centre back into the image (inverse of
// position, rotation about the insertion point and scale), sampling the image bilinearly with
// texel centres at half-integers and clamped edges, multiplying by the vertex colour, and
// blending in floating point. Pixels whose centre lies on (or within a hair of) a sprite's edge
// are marked ambiguous, since which side the fill rule gives them is the rasteriser's call.
// Also a maker of SDL images from a pixel function.
#pragma once

#include "fenlow/core/color.h"
#include "fenlow/sdl/sdl_image.h"
#include "orv2/refcount.h"

#include <functional>
#include <vector>

namespace qoxtest {

// A w x h SDLImage (with an alpha channel or not) whose stored pixels come from fnPixel(x, y).
ORV::SmartPtr<SDLImage> makeSDLImage(int nW, int nH, bool bAlpha,
                                     const std::function<Color(int, int)>& fnPixel);

// One sprite as the model draws it. Pixels are the image's stored pixels, row by row.
struct RefSprite {
    int nW = 0, nH = 0;         // stored size
    std::vector<Color> pixels;  // stored pixels
    int nImageAlpha = 255;      // the image's alpha 0..255
    float fInsX = 0, fInsY = 0; // insertion point relative to the stored pixels' top-left
    float fX = 0, fY = 0;       // sprite position
    float fRotation = 0;        // degrees, clockwise on screen
    float fScaleX = 1, fScaleY = 1;
    float fAlpha = 1; // sprite alpha
    Color tint{255, 255, 255, 255};
    int nBlend = 0;             // 0 alpha blending, 1 additive
    int nDrawFlags = 1;         // 1 blend into the colour buffer, 2 write the mask
    bool bMasked = false;       // only where the mask is set
    std::vector<float> polygon; // x, y pairs relative to the stored pixels' top-left: drawn flat
};

// The sprite of an SDLImage placed like a Sprite (position, insertion point and offset).
RefSprite refSpriteOf(SDLImage* pImage, float fX, float fY);

class RefScreen {
public:
    RefScreen(int nW, int nH, Color background);

    void fill(const Color& c);
    // Draws the sprite; every pixel near one of its edges becomes ambiguous.
    void draw(const RefSprite& sprite);
    // A channel (0 r, 1 g, 2 b) of a pixel.
    double channel(int x, int y, int nChannel) const { return m_rgb[size_t((y * m_nW + x) * 3 + nChannel)]; }
    bool isAmbiguous(int x, int y) const { return m_ambiguous[size_t(y * m_nW + x)] != 0; }
    bool isMasked(int x, int y) const { return m_mask[size_t(y * m_nW + x)] != 0; }
    void clearMask() { std::fill(m_mask.begin(), m_mask.end(), 0); }
    int getWidth() const { return m_nW; }
    int getHeight() const { return m_nH; }

private:
    int m_nW, m_nH;
    std::vector<double> m_rgb;
    std::vector<char> m_ambiguous;
    std::vector<char> m_mask;
};

} // namespace qoxtest
