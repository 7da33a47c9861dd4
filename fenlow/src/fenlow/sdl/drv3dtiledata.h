// Texture tiles of the 3D video drivers. A driver keeps an image's pixels on the device as
// textures whose sides are powers of two: a Surface is cut into tiles, each with a texture of
// its own; an SDLImage, which shows a rectangle of a (possibly shared) surface, is drawn from
// the surface tiles its rectangle overlaps, clipped to it and sharing their textures.
//
// Drv3DTileData is a tile set: per tile four corners (top-left, top-right, bottom-right,
// bottom-left), each with a position and texture coordinates, plus the stamp of its last build.
// How textures are held and shared is the driver's (releaseTextures, shareTextures).
// Drv3DSurfaceData and Drv3DImageData are the per-surface and per-image driver data of the 3D
// drivers: each owns one tile set. SDL3DVideoDriverBase builds them (uploadImage,
// prepareSDLImage); the concrete driver makes the textures. Main thread only.
#pragma once

#include "fenlow/sdl/sdl_image.h"

#include <memory>
#include <vector>

// The smallest power of two that is at least n; 1 for n of 1 or less.
int nextPowerOfTwo(int n);
// The tile side for a surface side of n pixels: of nMin and the doublings up to nMax that are
// not above n, the one that wastes least texture on the last, partial tile (the cost of side s
// is s x (n / s) + nextPowerOfTwo(n mod s), a remainder of 0 costing 1); ties go to the larger
// side.
int chooseTileSize(int n, int nMin, int nMax);

class Drv3DTileData {
public:
    // No tiles; never built (stamp -1).
    Drv3DTileData();
    // Frees the corner arrays (the subclass releases its textures first).
    virtual ~Drv3DTileData();
    Drv3DTileData(const Drv3DTileData&) = delete;
    Drv3DTileData& operator=(const Drv3DTileData&) = delete;

    // nCount tiles, their corners zeroed; the set gets a new build number.
    virtual void allocateTiles(int nCount);
    // No tiles; never built.
    virtual void freeTiles();
    // Lets go of the tiles' textures (and of the set's hold on them).
    virtual void releaseTextures() = 0;
    // Tile nIndex shows the texture of tile nOtherIndex of pOther from now on.
    virtual void shareTextures(int nIndex, Drv3DTileData* pOther, int nOtherIndex) = 0;

    int getTileCount() const { return m_nTileCount; }
    // Frame counter of the last build; -1 never built.
    int getStamp() const { return m_nStamp; }
    void setStamp(int nStamp) { m_nStamp = nStamp; }
    // Distinct for every allocateTiles of any set in the process (0 before the first).
    int getBuildNumber() const { return m_nBuildNumber; }
    // For a set that shares another set's textures: that set's build number at the time.
    int getSourceBuildNumber() const { return m_nSourceBuildNumber; }
    void setSourceBuildNumber(int nBuild) { m_nSourceBuildNumber = nBuild; }

    // Corner nCorner = 4 x tile + k, k: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
    void setCorner(int nCorner, float fX, float fY, float fU, float fV);
    float getX(int nCorner) const { return m_aX[size_t(nCorner)]; }
    float getY(int nCorner) const { return m_aY[size_t(nCorner)]; }
    float getU(int nCorner) const { return m_aU[size_t(nCorner)]; }
    float getV(int nCorner) const { return m_aV[size_t(nCorner)]; }

private:
    int m_nStamp;             // frame counter of the last build, -1 never
    int m_nTileCount;         // tiles allocated
    int m_nBuildNumber;       // this set's allocation, process-wide unique
    int m_nSourceBuildNumber; // build number of the set whose textures are shared, 0 none
    std::vector<float> m_aU;  // per corner: texture u
    std::vector<float> m_aV;  // per corner: texture v
    std::vector<float> m_aX;  // per corner: x (surface pixels, or image pixels for an image)
    std::vector<float> m_aY;  // per corner: y

    static int s_nBuilds; // allocations so far
};

// A 3D driver's data for one surface: the tile set that owns the surface's textures.
class Drv3DSurfaceData : public DrvSurfaceData {
public:
    // Takes the tile set.
    explicit Drv3DSurfaceData(Drv3DTileData* pTiles) : m_pTiles(pTiles) {}
    Drv3DTileData* getTiles() const { return m_pTiles.get(); }

private:
    std::unique_ptr<Drv3DTileData> m_pTiles; // owned
};

// A 3D driver's data for one image: the tile set sharing its surface's textures.
class Drv3DImageData : public DrvImageData {
public:
    // Takes the tile set.
    explicit Drv3DImageData(Drv3DTileData* pTiles) : m_pTiles(pTiles) {}
    Drv3DTileData* getTiles() const { return m_pTiles.get(); }

private:
    std::unique_ptr<Drv3DTileData> m_pTiles; // owned
};
