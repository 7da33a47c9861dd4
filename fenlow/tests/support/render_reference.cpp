/*
 * Computes in floating point the picture that sprites should give, so that rendered output can be
 * checked against it. refSpriteOf() copies an image's pixels and placement into a RefSprite, and
 * RefScreen::draw() lays such sprites over the screen in call order, each blending with what
 * earlier ones left. The mask is state shared between draws: a sprite that writes it must be drawn
 * before those it limits. Pixels too close to an edge are flagged as ambiguous and keep their old
 * colour and mask.
 */
#include "support/render_reference.h"

#include <algorithm>
#include <cmath>

namespace qoxtest {

namespace {

// Pixel centres closer than this (in image pixels) to an edge are left to the rasteriser.
const double kEdgeEps = 1e-3;

} // namespace

ORV::SmartPtr<SDLImage> makeSDLImage(int nW, int nH, bool bAlpha,
                                     const std::function<Color(int, int)>& fnPixel) {
    ORV::SmartPtr<SDLImage> pImage(new SDLImage(nW, nH, bAlpha, false));
    // Pixels are written between lock() and unlock(); fnPixel is called once for each, row by row,
    // while the image is locked.
    pImage->lock();
    for (int y = 0; y < nH; ++y) {
        for (int x = 0; x < nW; ++x) {
            pImage->writePixel(x, y, fnPixel(x, y));
        }
    }
    pImage->unlock();
    return pImage;
}

RefSprite refSpriteOf(SDLImage* pImage, float fX, float fY) {
    RefSprite s;
    s.nW = pImage->getPixelWidth();
    s.nH = pImage->getPixelHeight();
    pImage->lock();
    for (int y = 0; y < s.nH; ++y) {
        for (int x = 0; x < s.nW; ++x) {
            Color c = pImage->readPixel(x, y);
            if (!pImage->hasAlpha()) {
                // Without an alpha channel the pixel counts as opaque, whatever alpha readPixel()
                // reports.
                c.a = 255;
            }
            s.pixels.push_back(c);
        }
    }
    pImage->unlock();
    int nOffX = 0;
    int nOffY = 0;
    pImage->getPixelOffset(nOffX, nOffY);
    // Subtracting the offset makes the insertion point relative to the stored pixels: insertion x
    // 20 with offset 5 gives 15.
    s.fInsX = float(pImage->getInsPointX() - nOffX);
    s.fInsY = float(pImage->getInsPointY() - nOffY);
    // Kept apart from the pixels' own alpha; draw() puts it into the vertex colour, where it is
    // truncated together with the sprite's alpha.
    s.nImageAlpha = pImage->getAlpha();
    s.fX = fX;
    s.fY = fY;
    return s;
}

RefScreen::RefScreen(int nW, int nH, Color background)
    : m_nW(nW), m_nH(nH), m_rgb(size_t(nW * nH * 3)), m_ambiguous(size_t(nW * nH), 0),
      m_mask(size_t(nW * nH), 0) {
    fill(background);
}

// Replaces the colours alone. The mask stays until clearMask(), and ambiguous flags stay for the
// life of the screen.
void RefScreen::fill(const Color& c) {
    for (int i = 0; i < m_nW * m_nH; ++i) {
        m_rgb[size_t(i * 3)] = c.r;
        m_rgb[size_t(i * 3 + 1)] = c.g;
        m_rgb[size_t(i * 3 + 2)] = c.b;
    }
}

void RefScreen::draw(const RefSprite& s) {
    // The vertex colour: each channel truncated to a byte.
    double fAlpha = s.nImageAlpha / 255.0 * s.fAlpha;
    fAlpha = std::max(0.0, std::min(1.0, fAlpha));
    // Truncation matters for exact comparison: an alpha of 0.5 becomes 127.5 and then 127, not
    // 128.
    const double vertex[4] = {
        double(int(float(s.tint.r) / 255.0f * 255.0f)), double(int(float(s.tint.g) / 255.0f * 255.0f)),
        double(int(float(s.tint.b) / 255.0f * 255.0f)), double(int(float(fAlpha) * 255.0f))};
    const double fAngle = s.fRotation * M_PI / 180.0;
    const double c = std::cos(fAngle);
    const double sn = std::sin(fAngle);
    for (int y = 0; y < m_nH; ++y) {
        for (int x = 0; x < m_nW; ++x) {
            // Screen pixel centre relative to the half-pixel-shifted position, turned back and
            // unscaled: image coordinates relative to the insertion point.
            const double dx = x - (s.fX - 0.5);
            const double dy = y - (s.fY - 0.5);
            // Inverse rotation with y pointing down, so positive angles turn clockwise. At 90
            // degrees a pixel 10 below the position (dx 0, dy 10) gives rx 10, ry 0: it shows what
            // lies to the right of the insertion point. Scale is undone after the rotation because
            // drawing applies it before.
            const double rx = (dx * c + dy * sn) / s.fScaleX;
            const double ry = (-dx * sn + dy * c) / s.fScaleY;
            const double ix = rx + s.fInsX;
            const double iy = ry + s.fInsY;
            double src[4];
            bool bEdge = false;
            if (!s.polygon.empty()) {
                // Flat polygon: inside test by winding of each edge.
                const size_t n = s.polygon.size() / 2;
                double fMinSide = 1e30;
                int nSign = 0;
                bool bInside = true;
                for (size_t i = 0; i < n; ++i) {
                    const double ax = s.polygon[2 * i], ay = s.polygon[2 * i + 1];
                    const double bx = s.polygon[2 * ((i + 1) % n)], by = s.polygon[2 * ((i + 1) % n) + 1];
                    const double fLen = std::hypot(bx - ax, by - ay);
                    // Cross product over edge length: the signed distance of the point from the
                    // line through this edge. Its sign tells the side.
                    const double fSide = ((bx - ax) * (iy - ay) - (by - ay) * (ix - ax)) / fLen;
                    fMinSide = std::min(fMinSide, std::fabs(fSide));
                    // The point is inside when all edges see it on the same side, which works for
                    // convex outlines in either winding. A distance of 0 counts as -1, but such a
                    // pixel is skipped as ambiguous anyway.
                    const int nThis = fSide > 0 ? 1 : -1;
                    if (nSign == 0) {
                        nSign = nThis;
                    } else if (nThis != nSign) {
                        bInside = false;
                    }
                }
                // Distances are to the whole line and not just the edge, so pixels outside the
                // outline but in line with an edge are flagged too.
                bEdge = fMinSide < kEdgeEps;
                if (bEdge) {
                    m_ambiguous[size_t(y * m_nW + x)] = 1;
                }
                if (!bInside || bEdge) {
                    continue;
                }
                for (int k = 0; k < 4; ++k) {
                    src[k] = vertex[k];
                }
            } else {
                const double fDist = std::min(std::min(std::fabs(ix), std::fabs(ix - s.nW)),
                                              std::min(std::fabs(iy), std::fabs(iy - s.nH)));
                const bool bInside = ix > 0 && ix < s.nW && iy > 0 && iy < s.nH;
                // The distances are to endless lines, so a point far from the image can still be
                // near one. The widened rectangle limits the flag to pixels at the image's real
                // border.
                if (fDist < kEdgeEps && (bInside || (ix > -kEdgeEps && ix < s.nW + kEdgeEps &&
                                                     iy > -kEdgeEps && iy < s.nH + kEdgeEps))) {
                    m_ambiguous[size_t(y * m_nW + x)] = 1;
                    continue;
                }
                if (!bInside) {
                    continue;
                }
                // Bilinear between texel centres, edges clamped.
                const double tx = ix - 0.5;
                const double ty = iy - 0.5;
                // floor() and not a plain cast, since tx can be negative: ix 0.2 gives tx -0.3, x0
                // -1 and fx 0.7, and both columns clamp to texel 0. Inside the image, ix 1.25
                // gives tx 0.75, so texel 0 weighs 0.25 and texel 1 weighs 0.75.
                const int x0 = int(std::floor(tx));
                const int y0 = int(std::floor(ty));
                const double fx = tx - x0;
                const double fy = ty - y0;
                auto at = [&](int px, int py, int k) {
                    px = std::max(0, std::min(s.nW - 1, px));
                    py = std::max(0, std::min(s.nH - 1, py));
                    const Color& p = s.pixels[size_t(py * s.nW + px)];
                    return double(k == 0 ? p.r : (k == 1 ? p.g : (k == 2 ? p.b : p.a)));
                };
                for (int k = 0; k < 4; ++k) {
                    const double t = (at(x0, y0, k) * (1 - fx) + at(x0 + 1, y0, k) * fx) * (1 - fy) +
                                     (at(x0, y0 + 1, k) * (1 - fx) + at(x0 + 1, y0 + 1, k) * fx) * fy;
                    src[k] = t * vertex[k] / 255.0;
                }
            }
            const size_t nPixel = size_t(y * m_nW + x);
            // A sprite that writes the mask is not itself limited by it, even with bMasked set.
            // With both flag bits set, it writes the mask and then also blends its colour.
            if ((s.nDrawFlags & 2) != 0) {
                // The mask takes every pixel that shows something (alpha rounds to above 0).
                if (src[3] >= 0.5) {
                    m_mask[nPixel] = 1;
                }
            } else if (s.bMasked && m_mask[nPixel] == 0) {
                continue;
            }
            if ((s.nDrawFlags & 1) == 0) {
                continue;
            }
            const double a = src[3] / 255.0;
            for (int k = 0; k < 3; ++k) {
                double& d = m_rgb[nPixel * 3 + size_t(k)];
                // With source 200, alpha 0.5 and 100 on screen, alpha blending gives 150 and
                // additive gives 200. Results are not rounded to bytes between sprites, so no
                // rounding error builds up over several draws.
                d = s.nBlend == 1 ? std::min(255.0, d + src[k] * a) : src[k] * a + d * (1 - a);
            }
        }
    }
}

} // namespace qoxtest
