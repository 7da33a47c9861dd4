/*
 * Checks how an image keeps its geometry, shares and changes its pixels, draws onto other images
 * and loads from files, using images held in memory. Two coordinate systems run through all of it:
 * the canvas, which callers see, and the stored pixels, a smaller block that may lie anywhere on
 * that canvas. Sub-images and clones share one surface until an operation such as a blit or a
 * colour change gives them their own, and a flip changes the geometry at once but the pixels only
 * on materialize. The helpers at the top build images whose colours tell where each pixel came
 * from, so a wrong offset shows up as a wrong colour. The loading tests at the end mount small
 * text and picture files in the harness and fetch images through the application by name.
 */
#include "fenlow/graphics/image.h"

#include "fenlow/app/gameapp.h"
#include "support/app_harness.h"
#include "support/mem_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using ORV::SmartPtr;
using ORV::String;
using qoxtest::AppHarness;
using qoxtest::MemImage;

// gtest looks PrintTo up by the argument's type, so this stands outside the unnamed namespace that
// holds the rest.
static void PrintTo(const Color& c, std::ostream* pOut) {
    *pOut << c.toString().c_str();
}

namespace {

const Color kBlack(0, 0, 0, 255);

// A distinct opaque colour for every stored position.
Color cell(int nX, int nY) {
    // Red gives the column and green the row: cell(1, 2) is (30, 50, 99). Indexes above 12 would
    // pass 255. No cell is black, so a copied pixel can't be mistaken for the background.
    return Color(10 + nX * 20, 10 + nY * 20, 99, 255);
}

// An nW x nH image whose stored pixel (x, y) is cell(x, y).
SmartPtr<MemImage> patterned(int nW, int nH, bool bAlpha = false) {
    // The fill colour doesn't matter because the loop writes every pixel. The canvas of a new
    // image matches its stored pixels, so setPixel's canvas coordinates are stored positions here.
    SmartPtr<MemImage> pImage(new MemImage(nW, nH, bAlpha, Color()));
    for (int nY = 0; nY < nH; ++nY) {
        for (int nX = 0; nX < nW; ++nX) {
            pImage->setPixel(nX, nY, cell(nX, nY));
        }
    }
    return pImage;
}

// A row of pixels with the given red values (green and blue 0, opaque).
SmartPtr<MemImage> row(const std::vector<int>& reds) {
    SmartPtr<MemImage> pImage(new MemImage(static_cast<int>(reds.size()), 1, false, Color()));
    for (size_t i = 0; i < reds.size(); ++i) {
        pImage->setPixel(static_cast<int>(i), 0, Color(reds[i], 0, 0, 255));
    }
    return pImage;
}

// The red values of the canvas row y, read through getPixel.
std::vector<int> redsOf(Image* pImage, int nY = 0) {
    // Walks the width of the canvas, not of the stored pixels, so the result has one entry for
    // each canvas column.
    std::vector<int> reds;
    for (int nX = 0; nX < pImage->getWidth(); ++nX) {
        reds.push_back(pImage->getPixel(nX, nY).r);
    }
    return reds;
}

// Gives the form "(left, top - right, bottom)" that the expected strings below use.
std::string text(const Rect& r) {
    return r.toString().c_str();
}

// Each test gets its own harness. The drawing tests mostly build their images directly; the
// loading tests mount files in the harness and ask its application for images.
class ImageTest : public ::testing::Test {
protected:
    AppHarness m_harness;
};

// ---- Geometry ----

TEST_F(ImageTest, RectsAreInInsertionRelativeCoordinates) {
    // With the insertion point (5, 1) as origin, the 10 x 8 canvas runs from (-5, -1) to (5, 7).
    // The 4 x 2 stored pixels at (2, 3) run from (2 - 5, 3 - 1) = (-3, 2) to (1, 4).
    SmartPtr<MemImage> pImage(new MemImage(4, 2, false, kBlack));
    pImage->setCanvas(2, 3, 10, 8);
    pImage->setInsPoint(5, 1);
    EXPECT_EQ("(-5, -1 - 5, 7)", text(pImage->getRect()));
    EXPECT_EQ("(-3, 2 - 1, 4)", text(pImage->getPixelRect()));
    EXPECT_EQ(10, pImage->getDimension(false));
    EXPECT_EQ(8, pImage->getDimension(true));
    EXPECT_EQ(Point(4, 2), pImage->getPixelSize());
    EXPECT_EQ(Point(2, 3), pImage->getPixelOffset());
    // Fractions are cut toward zero: -1.7 becomes -1, where rounding down would give -2.
    pImage->setInsPoint(Point(-1.7f, 2.9f));
    EXPECT_EQ(-1, pImage->getInsPointX());
    EXPECT_EQ(2, pImage->getInsPointY());
}

// Flags 2 and 0x10 choose the last column and row, 7 - 1 = 6 and 5 - 1 = 4; 4 and 0x20 choose the
// middle. When both are set for one direction, the far edge wins, as 0x06 and 0x30 show. 0x40
// measures on the stored pixels instead: 0x64 gives 2 + 4 / 2 = 4 and 1 + 2 / 2 = 2.
TEST_F(ImageTest, AlignInsPointOnCanvasOrStoredPixels) {
    struct Case {
        int nFlags, nX, nY;
    };
    // Canvas 7 x 5; stored 4 x 2 at (2, 1).
    const Case cases[] = {{0x24, 3, 2}, {0x12, 6, 4}, {0, 0, 0},    {9, 0, 0},   {0x06, 6, 0},
                          {0x30, 0, 4}, {0x64, 4, 2}, {0x52, 5, 2}, {0x40, 2, 1}};
    SmartPtr<MemImage> pImage(new MemImage(4, 2, false, kBlack));
    pImage->setCanvas(2, 1, 7, 5);
    // One image serves all cases, so each call must replace both coordinates; flags of 0 put the
    // point back at (0, 0).
    for (const Case& c : cases) {
        pImage->alignInsPoint(c.nFlags);
        EXPECT_EQ(c.nX, pImage->getInsPointX()) << std::hex << c.nFlags;
        EXPECT_EQ(c.nY, pImage->getInsPointY()) << std::hex << c.nFlags;
    }
}

// The stored block moves to 10 - 1 - 4 = 5 across and 9 - 2 - 3 = 4 down. The insertion point is
// mirrored as an edge, to 10 - 2 = 8, and not as a pixel index, which would give 7. That rule is
// its own inverse, so a second flip restores the values exactly.
TEST_F(ImageTest, FlipMovesGeometryAtOnceAndTwiceRestoresIt) {
    SmartPtr<MemImage> pImage(new MemImage(4, 3, false, kBlack));
    pImage->setCanvas(1, 2, 10, 9);
    pImage->setInsPoint(2, 1);
    int nChanges = pImage->m_nGeometryChanges;
    pImage->flipX();
    EXPECT_EQ(Point(5, 2), pImage->getPixelOffset());
    EXPECT_EQ(8, pImage->getInsPointX());
    pImage->flipY();
    EXPECT_EQ(Point(5, 4), pImage->getPixelOffset());
    EXPECT_EQ(8, pImage->getInsPointY());
    bool bX = false;
    bool bY = false;
    pImage->getFlip(bX, bY);
    EXPECT_TRUE(bX && bY);
    // Each flip announces one change of geometry.
    EXPECT_EQ(nChanges + 2, pImage->m_nGeometryChanges);
    pImage->flipX();
    pImage->flipY();
    EXPECT_EQ(Point(1, 2), pImage->getPixelOffset());
    EXPECT_EQ(Point(2, 1), pImage->getInsPoint());
    pImage->getFlip(bX, bY);
    EXPECT_FALSE(bX || bY);
}

// Until materialize runs, a flip is only a pending mark that getFlip reports and pixel reads
// ignore. Carrying it out reorders the pixels and clears the mark, so the pixels are not mirrored
// twice.
TEST_F(ImageTest, FlippedPixelsFollowOnlyWhenMaterialized) {
    SmartPtr<MemImage> pImage = row({1, 2, 3});
    pImage->flipX();
    // Geometry mirrored, pixels not yet: the canvas still reads the old order.
    EXPECT_EQ((std::vector<int>{1, 2, 3}), redsOf(pImage));
    pImage->materialize();
    EXPECT_EQ((std::vector<int>{3, 2, 1}), redsOf(pImage));
    bool bX = true;
    bool bY = true;
    pImage->getFlip(bX, bY);
    EXPECT_FALSE(bX);

    SmartPtr<MemImage> pTall(new MemImage(1, 3, false, kBlack));
    for (int i = 0; i < 3; ++i) {
        pTall->setPixel(0, i, Color(i + 1, 0, 0, 255));
    }
    pTall->flipY();
    pTall->materialize();
    EXPECT_EQ(3, pTall->getPixel(0, 0).r);
    EXPECT_EQ(1, pTall->getPixel(0, 2).r);
}

// ---- Sub-images and clones ----

TEST_F(ImageTest, SubImageViewsAndSharesTheSourcePixels) {
    SmartPtr<MemImage> pSheet = patterned(4, 4);
    SmartPtr<Image> pSub = pSheet->createSubImage(1, 2, 2, 2);
    // A plain pointer into the image that pSub owns; pSub has to outlive it. The cast gives access
    // to the surface, whose identity proves the sharing.
    MemImage* pMem = dynamic_cast<MemImage*>(pSub.get());
    ASSERT_NE(nullptr, pMem);
    EXPECT_EQ(pSheet->getSurface(), pMem->getSurface());
    EXPECT_TRUE(pSub->isShared());
    EXPECT_EQ(Point(2, 2), pSub->getSize());
    int nSX = 0;
    int nSY = 0;
    // The position is that of the view's first pixel on the shared surface, here the (1, 2) it was
    // cut from.
    pSub->getSurfacePosition(nSX, nSY);
    EXPECT_EQ(1, nSX);
    EXPECT_EQ(2, nSY);
    EXPECT_EQ(cell(1, 2), pSub->getPixel(0, 0));
    EXPECT_EQ(cell(2, 3), pSub->getPixel(1, 1));
    // setPixel writes the shared pixels without unsharing: the sheet sees it.
    pSub->setPixel(0, 0, Color(1, 2, 3, 255));
    EXPECT_EQ(Color(1, 2, 3, 255), pSheet->getPixel(1, 2));
}

// The requested size becomes the canvas, and only the overlap with the source is stored. A request
// that starts before the source gets an offset: from (-1, -1) to (2, 2) is a 3 x 3 canvas with 2 x
// 2 stored pixels at (1, 1), so its pixel (1, 1) is the source's (0, 0).
TEST_F(ImageTest, SubImagePartlyOrWhollyOutsideKeepsTheRequestedCanvas) {
    SmartPtr<MemImage> pSheet = patterned(4, 4);
    SmartPtr<Image> pPart = pSheet->createSubImage(2, 2, 4, 4);
    EXPECT_EQ(Point(4, 4), pPart->getSize());
    EXPECT_EQ(Point(2, 2), pPart->getPixelSize());
    EXPECT_EQ(cell(3, 3), pPart->getPixel(1, 1));
    EXPECT_EQ(kBlack, pPart->getPixel(3, 3));

    SmartPtr<Image> pBefore = pSheet->createSubImage(Rect(-1, -1, 2, 2));
    EXPECT_EQ(Point(3, 3), pBefore->getSize());
    EXPECT_EQ(Point(2, 2), pBefore->getPixelSize());
    EXPECT_EQ(Point(1, 1), pBefore->getPixelOffset());
    EXPECT_EQ(cell(0, 0), pBefore->getPixel(1, 1));

    // With no overlap at all the image is valid but stores no pixels, and reading it gives black.
    SmartPtr<Image> pOut = pSheet->createSubImage(10, 10, 3, 3);
    EXPECT_EQ(Point(3, 3), pOut->getSize());
    EXPECT_EQ(Point(0, 0), pOut->getPixelSize());
    EXPECT_EQ(kBlack, pOut->getPixel(0, 0));
}

// The request covers canvas columns and rows 0 to 3, and the sheet's pixels begin at 2. So the
// sub-image stores 2 x 2 pixels, keeps the empty margin as its offset, and reads the same as the
// sheet at equal coordinates.
TEST_F(ImageTest, SubImageOfATrimmedSourceUsesCanvasCoordinates) {
    SmartPtr<MemImage> pSheet = patterned(4, 4);
    pSheet->setCanvas(2, 2, 8, 8);
    SmartPtr<Image> pSub = pSheet->createSubImage(0, 0, 4, 4);
    EXPECT_EQ(Point(2, 2), pSub->getPixelOffset());
    EXPECT_EQ(Point(2, 2), pSub->getPixelSize());
    EXPECT_EQ(pSheet->getPixel(2, 2), pSub->getPixel(2, 2));
    EXPECT_EQ(pSheet->getPixel(3, 3), pSub->getPixel(3, 3));
}

// The left half of the flipped row must be {4, 3}, not the stored {1, 2}. The test never
// materializes the sheet itself, yet it reads mirrored at the end, so its own flip has been
// carried out along the way.
TEST_F(ImageTest, SubImageOfAPendingFlipShowsTheMirroredPixels) {
    SmartPtr<MemImage> pSheet = row({1, 2, 3, 4});
    pSheet->flipX();
    SmartPtr<Image> pLeft = pSheet->createSubImage(0, 0, 2, 1);
    pLeft->materialize();
    EXPECT_EQ((std::vector<int>{4, 3}), redsOf(pLeft));
    EXPECT_EQ((std::vector<int>{4, 3, 2, 1}), redsOf(pSheet));
}

// Materializing rewrites pixels in place, so a shared image first takes a surface of its own;
// otherwise the sheet's first two pixels would be swapped as well.
TEST_F(ImageTest, MaterializingASharedSubImageLeavesTheSheetAlone) {
    SmartPtr<MemImage> pSheet = row({1, 2, 3, 4});
    SmartPtr<Image> pSub = pSheet->createSubImage(0, 0, 2, 1);
    pSub->flipX();
    pSub->materialize();
    EXPECT_FALSE(pSub->isShared());
    EXPECT_EQ((std::vector<int>{2, 1}), redsOf(pSub));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), redsOf(pSheet));
}

// In code a negative size fails an assertion. The same mistake in a .subimage file is reported as
// a fatal error that names the file.
TEST_F(ImageTest, NegativeSubImageSizeIsRefused) {
    SmartPtr<MemImage> pSheet = patterned(4, 4);
    EXPECT_THROW(pSheet->createSubImage(0, 0, -2, 2), ORV::AssertFailException);
}

// The copy begins on the same surface and takes its own at the first changing operation. Its alpha
// and insertion point come along from the start.
TEST_F(ImageTest, CloneSharesUntilChangedAndKeepsInsertionPoint) {
    SmartPtr<MemImage> pImage = patterned(3, 2);
    pImage->setInsPoint(1, 1);
    pImage->setAlpha(77);
    SmartPtr<Image> pCopy = pImage->clone();
    EXPECT_EQ(Point(1, 1), pCopy->getInsPoint());
    EXPECT_EQ(77, pCopy->getAlpha());
    EXPECT_EQ(pImage->getSurface(), dynamic_cast<MemImage*>(pCopy.get())->getSurface());
    // multiplyColor unshares, while setPixel, as the sub-image test above shows, writes through to
    // every sharer.
    pCopy->multiplyColor(Color(0, 0, 0, 255));
    EXPECT_EQ(Color(0, 0, 0, 255), pCopy->getPixel(2, 1));
    EXPECT_EQ(cell(2, 1), pImage->getPixel(2, 1));
}

// ---- Blitting ----

TEST_F(ImageTest, ClipBlitReportsStoredCoordinatesOfBothSides) {
    SmartPtr<MemImage> pDst(new MemImage(10, 10, false, kBlack));
    SmartPtr<MemImage> pSrc(new MemImage(4, 4, false, kBlack));
    pSrc->setCanvas(1, 1, 6, 6);
    int nSX = 0, nSY = 0, nW = 6, nH = 6, nDX = -2, nDY = 3;
    ASSERT_TRUE(pDst->clipBlit(pSrc, nSX, nSY, nW, nH, nDX, nDY));
    EXPECT_EQ(1, nSX);
    EXPECT_EQ(0, nSY);
    EXPECT_EQ(3, nW);
    EXPECT_EQ(4, nH);
    EXPECT_EQ(0, nDX);
    EXPECT_EQ(4, nDY);
}

// The cases are a target beyond the far corner, one that ends exactly at the left edge (-2 + 2 =
// 0), a source rectangle past the source's pixels, and a negative width. Each answers false, which
// tells the caller to draw nothing.
TEST_F(ImageTest, ClipBlitOutsideDrawsNothing) {
    SmartPtr<MemImage> pDst(new MemImage(4, 4, false, kBlack));
    SmartPtr<MemImage> pSrc = patterned(2, 2);
    struct Case {
        int nSX, nSY, nW, nH, nDX, nDY;
    };
    const Case cases[] = {{0, 0, 2, 2, 10, 10}, {0, 0, 2, 2, -2, 0}, {5, 5, 2, 2, 0, 0}, {0, 0, -2, 2, 1, 1}};
    for (const Case& c : cases) {
        // clipBlit changes its arguments through references, so it works on copies of the constant
        // case.
        int nSX = c.nSX, nSY = c.nSY, nW = c.nW, nH = c.nH, nDX = c.nDX, nDY = c.nDY;
        EXPECT_FALSE(pDst->clipBlit(pSrc, nSX, nSY, nW, nH, nDX, nDY));
    }
    pDst->blit(pSrc, 10, 10);
    for (int nY = 0; nY < 4; ++nY) {
        for (int nX = 0; nX < 4; ++nX) {
            EXPECT_EQ(kBlack, pDst->getPixel(nX, nY));
        }
    }
}

// The source's top left corner goes to (-1, -1), which cuts off its first row and column. What is
// left covers 2 x 2 pixels, and the target beyond that stays as it was.
TEST_F(ImageTest, BlitIsClippedAndPlacedByTheSourceInsertionPoint) {
    SmartPtr<MemImage> pDst(new MemImage(4, 4, false, kBlack));
    SmartPtr<MemImage> pSrc = patterned(3, 3);
    pSrc->setInsPoint(1, 1);
    pDst->blit(pSrc, 0, 0); // the source's (1, 1) lands on (0, 0)
    EXPECT_EQ(cell(1, 1), pDst->getPixel(0, 0));
    EXPECT_EQ(cell(2, 2), pDst->getPixel(1, 1));
    EXPECT_EQ(kBlack, pDst->getPixel(2, 2));
    EXPECT_EQ(kBlack, pDst->getPixel(0, 2));
}

// The rectangle names the source's whole canvas, so its stored pixels keep their margin of 1 and
// land at (1, 1), not at the corner.
TEST_F(ImageTest, BlitHonoursTheSourceOffset) {
    SmartPtr<MemImage> pDst(new MemImage(5, 5, false, kBlack));
    SmartPtr<MemImage> pSrc = patterned(2, 2);
    pSrc->setCanvas(1, 1, 4, 4);
    pDst->blit(pSrc, Rect(0, 0, 4, 4), 0, 0);
    EXPECT_EQ(kBlack, pDst->getPixel(0, 0));
    EXPECT_EQ(cell(0, 0), pDst->getPixel(1, 1));
    EXPECT_EQ(cell(1, 1), pDst->getPixel(2, 2));
    EXPECT_EQ(kBlack, pDst->getPixel(3, 3));
}

// The target stores 2 x 2 pixels at (3, 3), and the copy lands on (0, 0) to (2, 2). The stored
// block grows to hold both, (0, 0) to (5, 5), on an unchanged canvas. The old pixels keep their
// canvas positions, and the gap between the blocks is filled with transparent black.
TEST_F(ImageTest, ClipBlitEnlargesTrimmedStoredPixels) {
    SmartPtr<MemImage> pDst(new MemImage(2, 2, true, Color(9, 9, 9, 255)));
    pDst->setCanvas(3, 3, 8, 8);
    SmartPtr<MemImage> pSrc = patterned(2, 2, true);
    pDst->copy(pSrc, 0, 0);
    EXPECT_EQ(Point(0, 0), pDst->getPixelOffset());
    EXPECT_EQ(Point(5, 5), pDst->getPixelSize());
    EXPECT_EQ(Point(8, 8), pDst->getSize());
    EXPECT_EQ(cell(1, 1), pDst->getPixel(1, 1));
    EXPECT_EQ(Color(9, 9, 9, 255), pDst->getPixel(3, 3));
    EXPECT_EQ(Color(9, 9, 9, 255), pDst->getPixel(4, 4));
    EXPECT_EQ(Color(0, 0, 0, 0), pDst->getPixel(2, 2));
}

TEST_F(ImageTest, ClipBlitIntoAnEmptyImageStoresExactlyTheTarget) {
    // A sub-image cut wholly outside its source is a way to get a 6 x 6 canvas with no stored
    // pixels. As there is no old block to include, the new one is just the 2 x 2 copy at (4, 1).
    SmartPtr<Image> pDst = m_harness.app().createImage(1, 1, 1)->createSubImage(10, 10, 6, 6);
    ASSERT_EQ(Point(0, 0), pDst->getPixelSize());
    SmartPtr<MemImage> pSrc = patterned(2, 2, true);
    pDst->copy(pSrc, 4, 1);
    EXPECT_EQ(Point(4, 1), pDst->getPixelOffset());
    EXPECT_EQ(Point(2, 2), pDst->getPixelSize());
    EXPECT_EQ(cell(1, 1), pDst->getPixel(5, 2));
}

// Only the first pixel is overwritten; the second must still be the 2 it had while shared, so
// unsharing copies the old pixels.
TEST_F(ImageTest, BlittingIntoASharedImageUnsharesItFirst) {
    SmartPtr<MemImage> pSheet = row({1, 2, 3, 4});
    SmartPtr<Image> pSub = pSheet->createSubImage(0, 0, 2, 1);
    pSub->blit(row({9}), 0, 0);
    EXPECT_EQ((std::vector<int>{9, 2}), redsOf(pSub));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), redsOf(pSheet));
}

// Counts which drawing operation drawImage chose.
class RecordingImage : public MemImage {
public:
    // Starts as a single opaque blue pixel, so that a blended and a copied red come out different.
    RecordingImage(bool bAlpha) : MemImage(1, 1, bAlpha, Color(0, 0, 255, 255)) {}
    using MemImage::blit;
    // Overriding one overload hides the others of that name, which is why the using-declaration
    // above is needed. The call is counted and then passed on, so the pixels still change.
    void blit(Image* pSrc, const Rect& srcRect, int nX, int nY) override {
        ++m_nBlits;
        MemImage::blit(pSrc, srcRect, nX, nY);
    }
    void blendAlpha(Image* pSrc, int nSrcX, int nSrcY, int nW, int nH, int nX, int nY) override {
        ++m_nBlends;
        MemImage::blendAlpha(pSrc, nSrcX, nSrcY, nW, nH, nX, nY);
    }
    int m_nBlits = 0;
    int m_nBlends = 0;
};

// Red at alpha 128 over opaque blue gives 128 red and 255 - 128 = 127 blue. If either side lacks
// an alpha channel the pixels are copied instead, and both of those pairings are tried below.
TEST_F(ImageTest, DrawImageBlendsOnlyWhenBothHaveAlpha) {
    SmartPtr<RecordingImage> pDst(new RecordingImage(true));
    SmartPtr<MemImage> pSrc(new MemImage(1, 1, true, Color(255, 0, 0, 128)));
    pDst->drawImage(pSrc, 0, 0);
    EXPECT_EQ(1, pDst->m_nBlends);
    EXPECT_EQ(0, pDst->m_nBlits);
    EXPECT_EQ(Color(128, 0, 127, 255), pDst->getPixel(0, 0));

    SmartPtr<RecordingImage> pOpaque(new RecordingImage(false));
    pOpaque->drawImage(pSrc, Rect(0, 0, 1, 1), 0, 0);
    pDst->drawImage(row({7}), 0, 0);
    EXPECT_EQ(1, pOpaque->m_nBlits);
    EXPECT_EQ(0, pOpaque->m_nBlends);
    EXPECT_EQ(1, pDst->m_nBlits);
    EXPECT_EQ(7, pDst->getPixel(0, 0).r);
}

// ---- Pixels ----

TEST_F(ImageTest, PixelAccessUsesCanvasCoordinates) {
    SmartPtr<MemImage> pImage(new MemImage(2, 2, false, kBlack));
    pImage->setCanvas(2, 2, 6, 6);
    pImage->setPixel(2, 3, Color(200, 1, 2, 255));
    pImage->setPixel(0, 0, Color(50, 50, 50, 255)); // outside the stored pixels: nothing
    pImage->lock();
    EXPECT_EQ(Color(200, 1, 2, 255), pImage->readPixel(0, 1));
    pImage->unlock();
    EXPECT_EQ(Color(200, 1, 2, 255), pImage->getPixel(2, 3));
    EXPECT_EQ(kBlack, pImage->getPixel(0, 0));
    EXPECT_EQ(kBlack, pImage->getPixel(-1, 9));
    EXPECT_EQ(0, pImage->getLockDepth());
}

// The limit is inclusive: alpha 40 counts as transparent at 40, and 41 doesn't. Points are cut to
// whole pixels, so (2.9, 0.5) is canvas (2, 0), the second stored pixel. Outside the stored pixels
// an image with alpha is transparent even at limit 0, but one with neither alpha nor key is opaque
// everywhere.
TEST_F(ImageTest, TransparencyByAlphaKeyOrNeither) {
    SmartPtr<MemImage> pPlain(new MemImage(2, 2, false, kBlack));
    EXPECT_FALSE(pPlain->isTransparentAt(0, 0, 255));
    EXPECT_FALSE(pPlain->isTransparentAt(-5, -5, 0));

    SmartPtr<MemImage> pAlpha(new MemImage(2, 1, true, Color(1, 1, 1, 40)));
    pAlpha->setPixel(1, 0, Color(1, 1, 1, 41));
    pAlpha->setCanvas(1, 0, 4, 1);
    EXPECT_TRUE(pAlpha->isTransparentAt(1, 0, 40));
    EXPECT_FALSE(pAlpha->isTransparentAt(Point(2.9f, 0.5f), 40));
    EXPECT_TRUE(pAlpha->isTransparentAt(0, 0, 0)); // outside the stored pixels

    // With a colour key the colour decides: pixel 1 matches the key and is transparent although
    // its alpha is 255 and the limit is 0.
    SmartPtr<MemImage> pKeyed = row({5, 6});
    pKeyed->setColorKey(Color(6, 0, 0, 255));
    EXPECT_FALSE(pKeyed->isTransparentAt(0, 0, 0));
    EXPECT_TRUE(pKeyed->isTransparentAt(1, 0, 0));
}

// Spans include their start and exclude their end: in row 1, columns 0 to 1 are clear, and 0 to 2
// take in the opaque pixel. The span checks are made between lock and unlock; the whole-row and
// whole-column checks are called without a lock. At limit 255 even the opaque pixel counts as
// transparent.
TEST_F(ImageTest, RowsColumnsAndSpans) {
    // A 3 x 3 glyph with one opaque pixel at (1, 1).
    SmartPtr<MemImage> pGlyph(new MemImage(3, 3, true, Color(0, 0, 0, 0)));
    pGlyph->setPixel(1, 1, Color(255, 255, 255, 255));
    EXPECT_TRUE(pGlyph->isRowTransparent(0, 0));
    EXPECT_FALSE(pGlyph->isRowTransparent(1, 0));
    EXPECT_TRUE(pGlyph->isRowTransparent(1, 255));
    EXPECT_TRUE(pGlyph->isColumnTransparent(2, 0));
    EXPECT_FALSE(pGlyph->isColumnTransparent(1, 0));
    pGlyph->lock();
    EXPECT_TRUE(pGlyph->isRowSpanClear(1, 0, 1));
    EXPECT_FALSE(pGlyph->isRowSpanClear(1, 0, 2));
    EXPECT_TRUE(pGlyph->isRowSpanClear(1, 2, 3));
    EXPECT_TRUE(pGlyph->isColumnSpanClear(1, 2, 3));
    EXPECT_FALSE(pGlyph->isColumnSpanClear(1, 0, 3));
    pGlyph->unlock();

    // Without alpha the key decides again: the first pixel has the key colour, and the full span
    // meets the 6.
    SmartPtr<MemImage> pKeyed = row({5, 6, 5});
    pKeyed->setColorKey(Color(5, 0, 0, 255));
    pKeyed->lock();
    EXPECT_TRUE(pKeyed->isRowSpanClear(0, 0, 1));
    EXPECT_FALSE(pKeyed->isRowSpanClear(0, 0, 3));
    pKeyed->unlock();
}

// Remapping with (2, 1, 0) swaps red and blue. Multiplying divides by 256 and drops the fraction:
// 50 * 128 / 256 = 25, and 100 * 255 / 256 = 99, so a colour factor of 255 still darkens slightly.
// Alpha stays 77 through both steps, and each step announces one change of pixels. Channel number
// 3 is refused.
TEST_F(ImageTest, RemapAndMultiplyChangeEveryStoredPixel) {
    SmartPtr<MemImage> pImage(new MemImage(2, 1, true, Color(200, 100, 50, 77)));
    pImage->remapChannels(2, 1, 0);
    EXPECT_EQ(Color(50, 100, 200, 77), pImage->getPixel(1, 0));
    pImage->multiplyColor(Color(128, 255, 0, 255));
    EXPECT_EQ(Color(25, 99, 0, 77), pImage->getPixel(0, 0));
    EXPECT_EQ(2, pImage->m_nPixelChanges);
    EXPECT_THROW(pImage->remapChannels(0, 3, 1), ORV::AssertFailException);
}

// A factor of 255 returns before doing anything: no unsharing and no announced change. With 128
// the view unshares once and gets 200 * 128 / 256 = 100, and the sheet keeps its 200.
TEST_F(ImageTest, MultiplyAlphaKeepsZeroAndFullFactorChangesNothing) {
    SmartPtr<MemImage> pSheet(new MemImage(2, 1, true, Color(1, 2, 3, 200)));
    pSheet->setPixel(1, 0, Color(1, 2, 3, 0));
    SmartPtr<Image> pSub = pSheet->createSubImage(0, 0, 2, 1);
    MemImage* pMem = dynamic_cast<MemImage*>(pSub.get());
    pSub->multiplyAlpha(255);
    EXPECT_EQ(0, pMem->m_nUnshares);
    EXPECT_EQ(0, pMem->m_nPixelChanges);
    EXPECT_TRUE(pSub->isShared());
    pSub->multiplyAlpha(128);
    EXPECT_EQ(1, pMem->m_nUnshares);
    EXPECT_EQ(100, pSub->getPixel(0, 0).a);
    EXPECT_EQ(0, pSub->getPixel(1, 0).a);
    EXPECT_EQ(200, pSheet->getPixel(0, 0).a);
}

TEST_F(ImageTest, MultiplyAlphaSaturates) {
    struct Case {
        int nAlpha;
        int nFactor;
        int nExpected; // min(max(alpha * factor / 256, 0), 255)
    };
    // The product is divided by 256 and then held between 0 and 255: 200 * 300 / 256 gives 234,
    // and 255 * 382 / 256 gives 380, held at 255. The largest product, 255 * 8388607 = 2139094785,
    // still fits a signed 32-bit number.
    const Case kCases[] = {{255, 382, 255},    {255, 257, 255}, {200, 300, 234}, {255, 256, 255},
                           {2, 300, 2},        {255, -127, 0},  {1, -1, 0},      {255, 8388607, 255},
                           {255, -8388607, 0}, {128, 0, 0},     {64, 512, 128}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "alpha " << c.nAlpha << " x " << c.nFactor);
        SmartPtr<MemImage> pImage(new MemImage(1, 1, true, Color(9, 8, 7, c.nAlpha)));
        pImage->multiplyAlpha(c.nFactor);
        EXPECT_EQ(Color(9, 8, 7, c.nExpected), pImage->getPixel(0, 0));
    }
}

// A mask without alpha supplies its red values, one with alpha its alpha values. The image gains
// an alpha channel and keeps its colours. The mask may be larger than the image: the third column
// of the row is not used.
TEST_F(ImageTest, CopyAlphaFromMaskAlphaOrRed) {
    SmartPtr<MemImage> pImage(new MemImage(2, 1, false, Color(10, 20, 30, 255)));
    SmartPtr<MemImage> pRedMask = row({0, 180, 255});
    pImage->copyAlphaFrom(pRedMask);
    EXPECT_TRUE(pImage->hasAlpha());
    EXPECT_EQ(Color(10, 20, 30, 0), pImage->getPixel(0, 0));
    EXPECT_EQ(Color(10, 20, 30, 180), pImage->getPixel(1, 0));

    SmartPtr<MemImage> pAlphaMask(new MemImage(2, 1, true, Color(255, 255, 255, 66)));
    int nGeometryChanges = pImage->m_nGeometryChanges;
    pImage->copyAlphaFrom(pAlphaMask);
    EXPECT_EQ(66, pImage->getPixel(1, 0).a);
    // Announced as a change of geometry, so renderers rebuild the image's textures whole, not
    // as a change of pixels.
    EXPECT_EQ(nGeometryChanges + 1, pImage->m_nGeometryChanges);

    SmartPtr<MemImage> pSmall = row({1});
    // The message quotes the asserted condition, so changing that expression in the
    // implementation, even just its names, means changing this text too.
    try {
        pImage->copyAlphaFrom(pSmall);
        FAIL() << "a mask smaller than the image was read";
    } catch (const ORV::AssertFailException& e) {
        EXPECT_STREQ("Assertion failed : nMaskW >= m_nPixelWidth && nMaskH >= m_nPixelHeight",
                     e.getMessage());
    }
}

// Each alpha value becomes an equal red, green and blue at full opacity. The result is as large as
// the stored pixels, 2 x 1, and doesn't take over the 9 x 9 canvas.
TEST_F(ImageTest, ExtractAlphaGivesGreyOpaquePixels) {
    SmartPtr<MemImage> pImage(new MemImage(2, 1, true, Color(10, 20, 30, 5)));
    pImage->setPixel(1, 0, Color(0, 0, 0, 250));
    pImage->setCanvas(3, 3, 9, 9);
    SmartPtr<Image> pAlpha = pImage->extractAlpha();
    EXPECT_EQ(Point(2, 1), pAlpha->getSize());
    EXPECT_EQ(Color(5, 5, 5, 255), pAlpha->getPixel(0, 0));
    EXPECT_EQ(Color(250, 250, 250, 255), pAlpha->getPixel(1, 0));
}

// Goes through convertToFormat, which makes a new image and has to carry these settings over. The
// target format has an alpha channel, so the result has one although the source has none.
TEST_F(ImageTest, CopyAttributesTakesKeyAlphaInsertionAndCanvas) {
    SmartPtr<MemImage> pSrc(new MemImage(2, 2, false, kBlack));
    pSrc->setColorKey(Color(1, 2, 3, 255));
    pSrc->setAlpha(99);
    pSrc->setInsPoint(4, 5);
    pSrc->setCanvas(1, 2, 7, 8);
    SmartPtr<Image> pConverted =
        pSrc->convertToFormat(PixelFormat(32, 0xFF000000u, 0xFF0000u, 0xFF00u, 0xFFu));
    EXPECT_TRUE(pConverted->hasAlpha());
    EXPECT_TRUE(pConverted->hasColorKey());
    EXPECT_EQ(Color(1, 2, 3, 255), pConverted->getColorKey());
    EXPECT_EQ(99, pConverted->getAlpha());
    EXPECT_EQ(Point(4, 5), pConverted->getInsPoint());
    EXPECT_EQ(Point(1, 2), pConverted->getPixelOffset());
    EXPECT_EQ(Point(7, 8), pConverted->getSize());
}

// ---- Side files ----

std::string picture(int nW, int nH) {
    std::vector<Color> pixels;
    for (int nY = 0; nY < nH; ++nY) {
        for (int nX = 0; nX < nW; ++nX) {
            pixels.push_back(cell(nX, nY));
        }
    }
    return qoxtest::encodeMemPicture(nW, nH, false, pixels);
}

// Names are lowered before the lookup: "Hero" finds hero.img and the image is called "hero". With
// no .spec beside it, the canvas is the size of the picture.
TEST_F(ImageTest, LoadReadsThePictureAndKeepsTheName) {
    m_harness.mount({{"hero.img", picture(3, 2)}});
    SmartPtr<Image> pHero = m_harness.app().getImage("Hero");
    EXPECT_EQ(String("hero"), pHero->getName());
    EXPECT_EQ(Point(3, 2), pHero->getSize());
    EXPECT_EQ(Point(0, 0), pHero->getInsPoint());
    EXPECT_EQ(cell(2, 1), pHero->getPixel(2, 1));
}

// The four numbers are canvas width and height, then the offset of the stored pixels. Tabs
// separate as well as blanks do, and # starts a comment even after values. The file changes only
// the geometry, so the picture's first pixel is now read at (3, 4).
TEST_F(ImageTest, SpecSetsTheCanvasLastLineWinning) {
    m_harness.mount({{"hero.img", picture(3, 2)},
                     {"hero.spec", "# trimmed artwork\nvcanvas 40 30 1 1\nvcanvas\t20 10 3 4 # final\n"}});
    SmartPtr<Image> pHero = m_harness.app().getImage("hero");
    EXPECT_EQ(Point(20, 10), pHero->getSize());
    EXPECT_EQ(Point(3, 4), pHero->getPixelOffset());
    EXPECT_EQ(Point(3, 2), pHero->getPixelSize());
    EXPECT_EQ(cell(0, 0), pHero->getPixel(3, 4));
}

// Reported positions count from 0 and include comment lines: the bad word in a.spec follows one
// comment and is at 1. A vcanvas line must have five parts, the word and four numbers. The numbers
// are checked on each line, so the good first line of c.spec doesn't hide the bad second one.
TEST_F(ImageTest, SpecErrorsNameTheProblem) {
    m_harness.mount({{"a.img", picture(1, 1)},
                     {"a.spec", "# first\ncanvas 1 2 3\n"},
                     {"b.img", picture(1, 1)},
                     {"b.spec", "vcanvas 1 2 3\n"},
                     {"c.img", picture(1, 1)},
                     {"c.spec", "vcanvas 4 4 0 0\nvcanvas -20 10 0 0\n"},
                     {"d.img", picture(1, 1)},
                     {"d.spec", "vcanvas 10 10 -2147483648 0\n"}});
    GameApp& app = m_harness.app();
    EXPECT_EQ("Unknown token canvas at a.spec, line 1",
              qoxtest::thrownMessage<ORV::FatalErrorException>([&] { app.getImage("a"); }));
    EXPECT_EQ("Assertion failed : lToks.getLength() == 5",
              qoxtest::thrownMessage<ORV::AssertFailException>([&] { app.getImage("b"); }));
    EXPECT_EQ("Bad canvas size -20 x 10 at c.spec, line 1",
              qoxtest::thrownMessage<ORV::FatalErrorException>([&] { app.getImage("c"); }));
    EXPECT_EQ("Canvas out of range at d.spec, line 0",
              qoxtest::thrownMessage<ORV::FatalErrorException>([&] { app.getImage("d"); }));
    // An image whose .spec fails is not left in the cache, so a later request can't return it half
    // set up.
    EXPECT_FALSE(app.isImageCached("a"));
}

// The file gives the source name, then x, y, width and height; further words are ignored. Loading
// the frame loads and caches the sheet, and both use one surface. The frame's own .spec then
// places its pixels at (1, 1), so frame (1, 1) is sheet (1, 2).
TEST_F(ImageTest, SubImageFileViewsTheCachedSource) {
    m_harness.mount({{"sheet.img", picture(4, 4)},
                     {"frame1.subimage", "Sheet 1 2 2 2 ignored"},
                     {"frame1.spec", "vcanvas 5 5 1 1"}});
    GameApp& app = m_harness.app();
    SmartPtr<Image> pFrame = app.getImage("frame1");
    EXPECT_TRUE(app.isImageCached("sheet"));
    SmartPtr<Image> pSheet = app.getImage("sheet");
    EXPECT_EQ(dynamic_cast<MemImage*>(pSheet.get())->getSurface(),
              dynamic_cast<MemImage*>(pFrame.get())->getSurface());
    EXPECT_EQ(Point(5, 5), pFrame->getSize());
    EXPECT_EQ(cell(1, 2), pFrame->getPixel(1, 1));
    EXPECT_EQ(cell(2, 3), pFrame->getPixel(2, 2));
    // Two loads serve the two names: the later request for the sheet is answered from the cache.
    EXPECT_EQ(2, m_harness.factory()->m_nLoads);
}

// "short" has three words, so asking for the word at index 3 fails. In "huge" the right edge,
// 2147483647 + 10, passes the 32-bit range and must be reported, not wrapped round to a negative
// number. For a missing source only the general exception type is fixed.
TEST_F(ImageTest, SubImageFileErrors) {
    m_harness.mount({{"sheet.img", picture(4, 4)},
                     {"short.subimage", "sheet 1 2"},
                     {"neg.subimage", "sheet 0 0 -3 2"},
                     {"ghost.subimage", "nowhere 0 0 1 1"},
                     {"huge.subimage", "sheet 2147483647 0 10 10"}});
    GameApp& app = m_harness.app();
    EXPECT_EQ("List index out of range : 3 (have 3)",
              qoxtest::thrownMessage<ORV::FatalErrorException>([&] { app.getImage("short"); }));
    EXPECT_EQ("Bad sub-image size -3 x 2 in neg.subimage",
              qoxtest::thrownMessage<ORV::FatalErrorException>([&] { app.getImage("neg"); }));
    EXPECT_EQ("Sub-image rectangle out of range in huge.subimage",
              qoxtest::thrownMessage<ORV::FatalErrorException>([&] { app.getImage("huge"); }));
    EXPECT_THROW(app.getImage("ghost"), ORV::Exception);
}

// The chain in the message uses final names: "A" is lowered to a, and d-alias is replaced by c, so
// a cycle hidden behind an alias is found and reads c -> c. An image naming itself is the shortest
// case.
TEST_F(ImageTest, SubImageCyclesAreRefused) {
    m_harness.mount({{"loop.subimage", "loop 0 0 1 1"},
                     {"a.subimage", "b 0 0 1 1"},
                     {"b.subimage", "A 0 0 1 1"},
                     {"c.subimage", "d-alias 0 0 1 1"},
                     {"image-alias.txt", "d-alias c\n"}});
    GameApp& app = m_harness.app();
    EXPECT_EQ("Sub-image cycle : loop -> loop",
              qoxtest::thrownMessage<ORV::FatalErrorException>([&] { app.getImage("loop"); }));
    EXPECT_EQ("Sub-image cycle : a -> b -> a",
              qoxtest::thrownMessage<ORV::FatalErrorException>([&] { app.getImage("a"); }));
    EXPECT_EQ("Sub-image cycle : c -> c",
              qoxtest::thrownMessage<ORV::FatalErrorException>([&] { app.getImage("c"); }));
    // Nothing half-loaded stays behind, and later loads are unaffected.
    EXPECT_TRUE(app.getCachedImageNames().isEmpty());
    // Files can be mounted while the application is running. This load succeeds after three
    // failures, so an abandoned chain leaves no mark that would block the next image.
    m_harness.mount({{"fine.img", picture(1, 1)}});
    EXPECT_EQ(cell(0, 0), app.getImage("fine")->getPixel(0, 0));
}

} // namespace
