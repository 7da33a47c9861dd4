/*
 * Picks power-of-two texture sizes and keeps the corner arrays of a tile set. allocateTiles gives
 * the four arrays the same length, four entries per tile, so setCorner can use one index for them
 * all and has to come after it.
 */
#include "fenlow/sdl/drv3dtiledata.h"

#include "orv2/error.h"

int Drv3DTileData::s_nBuilds = 0;

int nextPowerOfTwo(int n) {
    ORV_TRACE("nextPowerOfTwo");
    int nPower = 1;
    while (nPower < n) {
        nPower <<= 1;
    }
    return nPower;
}

int chooseTileSize(int n, int nMin, int nMax) {
    ORV_TRACE("chooseTileSize");
    auto cost = [n](int s) {
        const int nRest = n % s;
        return s * (n / s) + (nRest == 0 ? 1 : nextPowerOfTwo(nRest));
    };
    int nBest = nMin;
    int nBestCost = cost(nMin);
    for (int s = nMin * 2; s <= nMax && s <= n; s *= 2) {
        const int nCost = cost(s);
        // With 300 pixels and sides 64 to 256 each side costs 320, so <= lets 256 win; with 200,
        // side 64 costs 192 + 8 = 200 and beats 128 at 256.
        if (nCost <= nBestCost) {
            nBest = s;
            nBestCost = nCost;
        }
    }
    return nBest;
}

Drv3DTileData::Drv3DTileData() : m_nStamp(-1), m_nTileCount(0), m_nBuildNumber(0), m_nSourceBuildNumber(0) {
    ORV_TRACE("Drv3DTileData::Drv3DTileData");
}

Drv3DTileData::~Drv3DTileData() {}

void Drv3DTileData::allocateTiles(int nCount) {
    ORV_TRACE("Drv3DTileData::allocateTiles");
    ORV_ASSERT(nCount >= 0);
    m_nTileCount = nCount;
    m_aU.assign(size_t(nCount) * 4, 0.0f);
    m_aV.assign(size_t(nCount) * 4, 0.0f);
    m_aX.assign(size_t(nCount) * 4, 0.0f);
    m_aY.assign(size_t(nCount) * 4, 0.0f);
    // Counts up even for an unchanged tile count, so a set that noted the earlier number can tell
    // the difference.
    m_nBuildNumber = ++s_nBuilds;
}

void Drv3DTileData::freeTiles() {
    ORV_TRACE("Drv3DTileData::freeTiles");
    m_nTileCount = 0;
    m_aU.clear();
    m_aV.clear();
    m_aX.clear();
    m_aY.clear();
    m_nStamp = -1;
}

void Drv3DTileData::setCorner(int nCorner, float fX, float fY, float fU, float fV) {
    ORV_ASSERT(nCorner >= 0 && nCorner < 4 * m_nTileCount);
    const size_t i = size_t(nCorner);
    m_aX[i] = fX;
    m_aY[i] = fY;
    m_aU[i] = fU;
    m_aV[i] = fV;
}
