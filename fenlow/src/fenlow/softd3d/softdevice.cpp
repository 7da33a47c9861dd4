/*
 * Records drawing state and turns vertices into screen-space triangles for m_rasterizer. Setters
 * check a value and store it; a change the rasterizer must know about sets m_bSetupDirty, and the
 * next draw of three or more vertices has updateSetup copy the state across in one go. Transforms
 * stay out of that path, because drawPrimitive multiplies them afresh. Drawing needs beginScene
 * first, which is also where a lost target is noticed, while clear and the setters work outside a
 * scene too.
 */
#include "fenlow/softd3d/softdevice.h"

#include "fenlow/softd3d/softdisplay.h"
#include "fenlow/softd3d/softsurface.h"
#include "fenlow/softd3d/softtexture.h"
#include "orv2/error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Whether the value is one the state offers.
bool validRenderState(SoftRenderState state, uint32_t nValue) {
    // Each limit admits every number from 0 up to the enumerator it names, so an enumerator added
    // beyond it stays refused until the limit is moved.
    switch (state) {
    case kSoftRsZEnable:
        // Only off is accepted, as the device stores no depth to test against.
        return nValue == 0;
    case kSoftRsCullMode:
        return nValue <= kSoftCullCCW;
    case kSoftRsSrcBlend:
    case kSoftRsDestBlend:
        return nValue <= kSoftBlendInvSrcAlpha;
    case kSoftRsAlphaRef:
        return nValue <= 255;
    case kSoftRsAlphaFunc:
    case kSoftRsStencilFunc:
        return nValue <= kSoftCmpAlways;
    case kSoftRsStencilFail:
    case kSoftRsStencilZFail:
    case kSoftRsStencilPass:
        return nValue <= kSoftStencilReplace;
    default:
        // On/off switches, stencil masks and the stencil reference end up here. updateSetup
        // compares the blend, alpha test and stencil switches with 0, so 2 turns them on just as 1
        // does.
        return true;
    }
}

bool validStageState(SoftStageState state, uint32_t nValue) {
    switch (state) {
    case kSoftTssColorOp:
    case kSoftTssAlphaOp:
        return nValue <= kSoftTopModulate;
    case kSoftTssColorArg1:
    case kSoftTssColorArg2:
    case kSoftTssAlphaArg1:
    case kSoftTssAlphaArg2:
        return nValue <= kSoftTaTexture;
    case kSoftTssMagFilter:
    case kSoftTssMinFilter:
        return nValue <= kSoftFilterLinear;
    default:
        return nValue <= kSoftAddressClamp;
    }
}

} // namespace

// The depth-stencil buffer is looked up once, here, so one attached to the target later goes
// unnoticed by this device. The defaults are written straight into the slots without storeState;
// m_bSetupDirty starts out true, so the first draw still hands them to the rasterizer.
SoftDevice::SoftDevice(SoftSurface* pTarget)
    : m_pTarget(pTarget), m_pDepthStencil(pTarget->getDepthStencil()), m_pTexture(nullptr), m_bInScene(false),
      m_bSetupDirty(true) {
    ORV_TRACE("SoftDevice::SoftDevice");
    m_viewport = SoftViewport{0, 0, pTarget->getWidth(), pTarget->getHeight(), 0.0f, 1.0f};
    for (SoftMatrix& m : m_transforms) {
        m = softMatrixIdentity();
    }
    m_nStates[kSoftRsZEnable] = 0;
    m_nStates[kSoftRsCullMode] = kSoftCullCCW;
    m_nStates[kSoftRsLighting] = 1;
    m_nStates[kSoftRsTexturePerspective] = 1;
    m_nStates[kSoftRsAlphaBlendEnable] = 0;
    m_nStates[kSoftRsSrcBlend] = kSoftBlendOne;
    m_nStates[kSoftRsDestBlend] = kSoftBlendZero;
    m_nStates[kSoftRsAlphaTestEnable] = 0;
    m_nStates[kSoftRsAlphaRef] = 0;
    m_nStates[kSoftRsAlphaFunc] = kSoftCmpAlways;
    m_nStates[kSoftRsStencilEnable] = 0;
    m_nStates[kSoftRsStencilFunc] = kSoftCmpAlways;
    m_nStates[kSoftRsStencilRef] = 0;
    m_nStates[kSoftRsStencilMask] = 0xFFFFFFFFu;
    m_nStates[kSoftRsStencilWriteMask] = 0xFFFFFFFFu;
    m_nStates[kSoftRsStencilFail] = kSoftStencilKeep;
    m_nStates[kSoftRsStencilZFail] = kSoftStencilKeep;
    m_nStates[kSoftRsStencilPass] = kSoftStencilKeep;
    m_nStageStates[kSoftTssColorOp] = kSoftTopModulate;
    m_nStageStates[kSoftTssColorArg1] = kSoftTaTexture;
    m_nStageStates[kSoftTssColorArg2] = kSoftTaCurrent;
    m_nStageStates[kSoftTssAlphaOp] = kSoftTopSelectArg1;
    m_nStageStates[kSoftTssAlphaArg1] = kSoftTaTexture;
    m_nStageStates[kSoftTssAlphaArg2] = kSoftTaCurrent;
    m_nStageStates[kSoftTssMagFilter] = kSoftFilterPoint;
    m_nStageStates[kSoftTssMinFilter] = kSoftFilterPoint;
    m_nStageStates[kSoftTssAddressU] = kSoftAddressWrap;
    m_nStageStates[kSoftTssAddressV] = kSoftAddressWrap;
}

SoftResult SoftDevice::setViewport(const SoftViewport& viewport) {
    ORV_TRACE("SoftDevice::setViewport");
    // The far edges may touch the target's but not pass them: in a target 640 wide, x 600 allows a
    // width of 40 and not 41. clear fills this area with no bounds check of its own, so it relies
    // on the limit held here.
    if (viewport.nX < 0 || viewport.nY < 0 || viewport.nWidth < 1 || viewport.nHeight < 1 ||
        viewport.nX + viewport.nWidth > m_pTarget->getWidth() ||
        viewport.nY + viewport.nHeight > m_pTarget->getHeight()) {
        return kSoftErrInvalidParams;
    }
    m_viewport = viewport;
    m_bSetupDirty = true;
    return kSoftOk;
}

SoftResult SoftDevice::setTransform(SoftTransform which, const SoftMatrix& matrix) {
    ORV_TRACE("SoftDevice::setTransform");
    if (which < 0 || which >= kSoftTransformCount) {
        return kSoftErrInvalidParams;
    }
    // m_bSetupDirty is left alone because the rasterizer setup holds no matrix; drawPrimitive
    // reads the transforms directly.
    m_transforms[which] = matrix;
    return kSoftOk;
}

SoftResult SoftDevice::getTransform(SoftTransform which, SoftMatrix* pMatrix) const {
    ORV_TRACE("SoftDevice::getTransform");
    if (which < 0 || which >= kSoftTransformCount || pMatrix == nullptr) {
        return kSoftErrInvalidParams;
    }
    *pMatrix = m_transforms[which];
    return kSoftOk;
}

SoftResult SoftDevice::setRenderState(SoftRenderState state, uint32_t nValue) {
    ORV_TRACE("SoftDevice::setRenderState");
    if (state < 0 || state >= kSoftRsCount) {
        return kSoftErrInvalidParams;
    }
    return storeState(m_nStates[state], validRenderState(state, nValue), nValue);
}

uint32_t SoftDevice::getRenderState(SoftRenderState state) const {
    return state >= 0 && state < kSoftRsCount ? m_nStates[state] : 0;
}

SoftResult SoftDevice::setTextureStageState(int nStage, SoftStageState state, uint32_t nValue) {
    ORV_TRACE("SoftDevice::setTextureStageState");
    if (nStage != 0) {
        return kSoftErrUnsupported;
    }
    if (state < 0 || state >= kSoftTssCount) {
        return kSoftErrInvalidParams;
    }
    return storeState(m_nStageStates[state], validStageState(state, nValue), nValue);
}

// Both state setters end here after their range check, which must come first because nSlot already
// refers to an array element. Setting a state to the value it has keeps the setup valid, so a
// caller may repeat its states for each sprite without forcing a rebuild.
SoftResult SoftDevice::storeState(uint32_t& nSlot, bool bValid, uint32_t nValue) {
    if (!bValid) {
        return kSoftErrUnsupported;
    }
    if (nSlot != nValue) {
        nSlot = nValue;
        m_bSetupDirty = true;
    }
    return kSoftOk;
}

uint32_t SoftDevice::getTextureStageState(int nStage, SoftStageState state) const {
    return nStage == 0 && state >= 0 && state < kSoftTssCount ? m_nStageStates[state] : 0;
}

SoftResult SoftDevice::setTexture(int nStage, SoftTexture* pTexture) {
    ORV_TRACE("SoftDevice::setTexture");
    if (nStage != 0) {
        return kSoftErrUnsupported;
    }
    if (pTexture != m_pTexture) {
        m_pTexture = pTexture;
        m_bSetupDirty = true;
    }
    return kSoftOk;
}

SoftResult SoftDevice::clear(uint32_t nFlags, uint32_t nColor, float fZ, uint32_t nStencil) {
    ORV_TRACE("SoftDevice::clear");
    if ((nFlags & ~uint32_t(kSoftClearTarget | kSoftClearStencil)) != 0 || nFlags == 0) {
        return kSoftErrInvalidParams;
    }
    const SoftViewport& vp = m_viewport;
    if ((nFlags & kSoftClearTarget) != 0) {
        uint32_t* pPixels = m_pTarget->getPixels();
        // The top byte is dropped, so 0xFF102030 is stored as 0x00102030.
        const uint32_t nValue = nColor & 0x00FFFFFFu;
        for (int y = vp.nY; y < vp.nY + vp.nHeight; ++y) {
            // The pitch counts pixels here, not bytes, because it is added to a uint32_t pointer.
            uint32_t* pRow = pPixels + size_t(y) * size_t(m_pTarget->getPitch()) + size_t(vp.nX);
            std::fill(pRow, pRow + vp.nWidth, nValue);
        }
    }
    if ((nFlags & kSoftClearStencil) != 0 && m_pDepthStencil != nullptr) {
        // The value is cut to the bits the layout has: with 1 stencil bit nMax is 1 and a request
        // for 3 stores 1; with 8 bits nMax is 255, which still fits the uint8_t.
        const uint32_t nMax = (1u << m_pDepthStencil->getDepthFormat().nStencilBits) - 1u;
        const uint8_t nValue = uint8_t(nStencil & nMax);
        uint8_t* pStencil = m_pDepthStencil->getStencil();
        for (int y = vp.nY; y < vp.nY + vp.nHeight; ++y) {
            uint8_t* pRow = pStencil + size_t(y) * size_t(m_pDepthStencil->getStencilPitch()) + size_t(vp.nX);
            std::fill(pRow, pRow + vp.nWidth, nValue);
        }
    }
    return kSoftOk;
}

SoftResult SoftDevice::beginScene() {
    ORV_TRACE("SoftDevice::beginScene");
    if (m_bInScene) {
        return kSoftErrInScene;
    }
    // The simulated failure is asked for first and used up even if the target is lost as well. A
    // call refused above for an open scene uses none up, so after simulateSceneFailures(2) two
    // attempts at opening fail and the third depends on the target alone.
    if (SoftDisplay::takeSceneFailure() || m_pTarget->isLost()) {
        return kSoftErrSurfaceLost;
    }
    m_bInScene = true;
    return kSoftOk;
}

SoftResult SoftDevice::endScene() {
    ORV_TRACE("SoftDevice::endScene");
    if (!m_bInScene) {
        return kSoftErrNotInScene;
    }
    m_bInScene = false;
    return kSoftOk;
}

// Copies the states as a whole, not just the changed ones, so a new state that affects filling
// must be added here as well. The z-fail operation is not copied: with kSoftRsZEnable held at 0 no
// depth test can fail.
void SoftDevice::updateSetup() {
    ORV_TRACE("SoftDevice::updateSetup");
    SoftRasterSetup s;
    s.pColor = m_pTarget->getPixels();
    s.nColorPitch = m_pTarget->getPitch();
    s.pStencil = m_pDepthStencil != nullptr ? m_pDepthStencil->getStencil() : nullptr;
    s.nStencilPitch = m_pDepthStencil != nullptr ? m_pDepthStencil->getStencilPitch() : 0;
    s.nStencilMax =
        m_pDepthStencil != nullptr ? (1u << m_pDepthStencil->getDepthFormat().nStencilBits) - 1u : 0u;
    s.clip = SoftRect{m_viewport.nX, m_viewport.nY, m_viewport.nX + m_viewport.nWidth,
                      m_viewport.nY + m_viewport.nHeight};
    s.pTexture = m_pTexture;
    s.nMagFilter = int(m_nStageStates[kSoftTssMagFilter]);
    s.nMinFilter = int(m_nStageStates[kSoftTssMinFilter]);
    s.nAddressU = int(m_nStageStates[kSoftTssAddressU]);
    s.nAddressV = int(m_nStageStates[kSoftTssAddressV]);
    s.nColorOp = int(m_nStageStates[kSoftTssColorOp]);
    s.nColorArg1 = int(m_nStageStates[kSoftTssColorArg1]);
    s.nColorArg2 = int(m_nStageStates[kSoftTssColorArg2]);
    s.nAlphaOp = int(m_nStageStates[kSoftTssAlphaOp]);
    s.nAlphaArg1 = int(m_nStageStates[kSoftTssAlphaArg1]);
    s.nAlphaArg2 = int(m_nStageStates[kSoftTssAlphaArg2]);
    s.nCull = int(m_nStates[kSoftRsCullMode]);
    s.bBlend = m_nStates[kSoftRsAlphaBlendEnable] != 0;
    s.nSrcBlend = int(m_nStates[kSoftRsSrcBlend]);
    s.nDestBlend = int(m_nStates[kSoftRsDestBlend]);
    s.bAlphaTest = m_nStates[kSoftRsAlphaTestEnable] != 0;
    s.nAlphaFunc = int(m_nStates[kSoftRsAlphaFunc]);
    s.nAlphaRef = m_nStates[kSoftRsAlphaRef];
    s.bStencil = m_nStates[kSoftRsStencilEnable] != 0 && s.pStencil != nullptr;
    s.nStencilFunc = int(m_nStates[kSoftRsStencilFunc]);
    // Cut to the same range as the values clear writes, so that the two can match: with 8 bits,
    // 0x1FF becomes 0xFF.
    s.nStencilRef = m_nStates[kSoftRsStencilRef] & s.nStencilMax;
    s.nStencilMask = m_nStates[kSoftRsStencilMask];
    s.nStencilWriteMask = m_nStates[kSoftRsStencilWriteMask];
    s.nStencilFailOp = int(m_nStates[kSoftRsStencilFail]);
    s.nStencilPassOp = int(m_nStates[kSoftRsStencilPass]);
    m_rasterizer.setSetup(s);
    m_bSetupDirty = false;
}

SoftResult SoftDevice::drawPrimitive(SoftPrimitive type, const SoftVertex* pVertices, int nCount) {
    ORV_TRACE("SoftDevice::drawPrimitive");
    if (!m_bInScene) {
        return kSoftErrNotInScene;
    }
    if (pVertices == nullptr || nCount < 0) {
        return kSoftErrInvalidParams;
    }
    if (type != kSoftPrimTriangleList && type != kSoftPrimTriangleStrip && type != kSoftPrimTriangleFan) {
        return kSoftErrUnsupported;
    }
    if (nCount < 3) {
        return kSoftOk;
    }
    if (m_bSetupDirty) {
        updateSetup();
    }
    // world x view x projection, in double so that long chains keep their precision.
    double m[4][4];
    {
        // Vectors are rows multiplied from the left, so the world matrix comes first in the
        // product and a translation sits in row 3.
        const SoftMatrix wv =
            softMatrixMultiply(m_transforms[kSoftTransformWorld], m_transforms[kSoftTransformView]);
        const SoftMatrix& p = m_transforms[kSoftTransformProjection];
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                double f = 0.0;
                for (int k = 0; k < 4; ++k) {
                    f += double(wv.m[i][k]) * double(p.m[k][j]);
                }
                m[i][j] = f;
            }
        }
    }
    const double fHalfW = m_viewport.nWidth * 0.5;
    const double fHalfH = m_viewport.nHeight * 0.5;
    m_aScreen.resize(size_t(nCount));
    for (int i = 0; i < nCount; ++i) {
        const SoftVertex& v = pVertices[i];
        const double x = v.x, y = v.y, z = v.z;
        // The input w is taken as 1, which is why row 3 is added unscaled. Column 2, the depth, is
        // left out because nothing below uses it.
        const double cx = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
        const double cy = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
        const double cw = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
        SoftScreenVertex& s = m_aScreen[size_t(i)];
        if (cw <= 0.0) {
            // Behind the projection: its triangles are dropped (the rasterizer skips NaN).
            s.x = s.y = std::numeric_limits<double>::quiet_NaN();
        } else {
            // After the divide, -1 to 1 spans the viewport, and y is flipped because screen rows
            // count downwards. In a 640 x 480 viewport at 0, 0, the point (0.5, 0.5) lands at x =
            // 1.5 * 320 = 480 and y = 0.5 * 240 = 120.
            s.x = m_viewport.nX + (cx / cw + 1.0) * fHalfW;
            s.y = m_viewport.nY + (1.0 - cy / cw) * fHalfH;
        }
        s.u = v.u;
        s.v = v.v;
        s.nDiffuse = v.nDiffuse;
    }
    const SoftScreenVertex* p = m_aScreen.data();
    // A sprite's quad is filled as one rectangle when it is one.
    if (nCount == 4 && type == kSoftPrimTriangleStrip && m_rasterizer.drawRectangle(p[0], p[1], p[3], p[2])) {
        return kSoftOk;
    }
    if (nCount == 4 && type == kSoftPrimTriangleFan && m_rasterizer.drawRectangle(p[0], p[1], p[2], p[3])) {
        return kSoftOk;
    }
    switch (type) {
    case kSoftPrimTriangleList:
        // Leftover vertices are ignored: 7 vertices give triangles starting at 0 and 3, and the
        // seventh is dropped.
        for (int i = 0; i + 2 < nCount; i += 3) {
            m_rasterizer.drawTriangle(p[i], p[i + 1], p[i + 2]);
        }
        break;
    case kSoftPrimTriangleStrip:
        for (int i = 0; i + 2 < nCount; ++i) {
            // Every other triangle is turned round so that all keep the strip's winding.
            if ((i & 1) == 0) {
                m_rasterizer.drawTriangle(p[i], p[i + 1], p[i + 2]);
            } else {
                // For i = 1 this passes vertices 2, 1, 3; in the order 1, 2, 3 the triangle would
                // wind the other way and culling could drop it.
                m_rasterizer.drawTriangle(p[i + 1], p[i], p[i + 2]);
            }
        }
        break;
    default:
        for (int i = 1; i + 1 < nCount; ++i) {
            m_rasterizer.drawTriangle(p[0], p[i], p[i + 1]);
        }
        break;
    }
    return kSoftOk;
}
