// Frames of layout tables drawn by the real renderer on SDL's dummy video driver: a table of
// the test theme in a mode, its frame table built from the parts (corners cropped to the edge
// thickness, repeated middles, side pieces with the partial first piece one pixel short of its
// end, the tiled inside), rendered and compared pixel by pixel with a painter's model whose piece
// positions are worked out by hand from the frame-table rules. Each frame is written as a BMP.
#include "fenlow/app/gamemode.h"
#include "fenlow/ui/theme.h"
#include "fenlow/ui/uitable.h"
#include "support/sdl_image_app.h"
#include "support/ui_screen.h"
#include "support/ui_theme_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ORV::SmartPtr;
using qoxtest::addBackTiles;
using qoxtest::PartPiece;
using qoxtest::PartPixel;
using qoxtest::partPixel;
using qoxtest::piece;

namespace {

using FS = FrameStyle;

class FrameRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_app.app().addBuiltinResources();
        qoxtest::installThemeFixture(m_app.app());
        m_pMode = new GameMode();
        m_pMode->setFlags(GameMode::kActive | GameMode::kVisible | GameMode::kClearFirst);
        m_app.app().startMode(m_pMode);
    }

    // A framed table of the style around a clear content sprite of nW x nH at (x, y), so that
    // the frame's inside shows.
    SmartPtr<Table> framed(const char* pStyle, int nW, int nH, int nX, int nY) {
        SmartPtr<Image> pContent = m_app.app().createImage(nW, nH, 1);
        pContent->fill(Color(0, 0, 0, 0));
        SmartPtr<Table> pTable = new Table(m_pMode);
        pTable->addToCell(SmartPtr<Sprite>(new Sprite(pContent, 0, 0, 0)), 9);
        pTable->setFrameStyle(pStyle);
        pTable->setPosition(nX, nY);
        return pTable;
    }

    // Every pixel of the area is the model's: the last piece covering it, else the black of the
    // cleared screen.
    void expectScreen(const std::vector<PartPiece>& paints, const Rect& area) {
        int nBad = 0;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                PartPixel model = qoxtest::modelPixel(paints, x, y);
                Color want = model.nTag < 0 ? Color(0, 0, 0, 255) : partPixel(model.nTag, model.nX, model.nY);
                Color got = m_screen.pixel(x, y);
                if (!(got == want) && ++nBad <= 8) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": got " << int(got.r) << "," << int(got.g)
                                  << "," << int(got.b) << " want " << int(want.r) << "," << int(want.g) << ","
                                  << int(want.b);
                }
            }
        }
        EXPECT_EQ(nBad, 0);
    }

    qoxtest::SdlImageApp m_app;
    qoxtest::DummyScreen m_screen{160, 120};
    GameMode* m_pMode = nullptr; // owned by the application
};

TEST_F(FrameRenderTest, ThickCornersAreCroppedAndTheInsideIsTiled) {
    // 30 x 20 content at (50, 40) in "plain" (borders 3, 3, 4, 4): a 37 x 27 frame at (47, 37).
    SmartPtr<Table> pTable = framed("plain", 30, 20, 50, 40);
    m_screen.render();
    EXPECT_TRUE(m_screen.save("ui_frame_plain"));

    std::vector<PartPiece> paints;
    // Top edge, 3 thick: the corners keep their first 3 rows; 27 pixels between the corners take
    // two middles and a 7-pixel cut of the third.
    paints.push_back(piece(FS::kUpperLeft, 47, 37, 5, 3));
    paints.push_back(piece(FS::kTop, 52, 37, 10, 3));
    paints.push_back(piece(FS::kTop, 62, 37, 10, 3));
    paints.push_back(piece(FS::kTop, 72, 37, 7, 3));
    paints.push_back(piece(FS::kUpperRight, 79, 37, 5, 3));
    // Bottom edge, 4 thick at y 60: the corners keep their last 4 rows.
    paints.push_back(piece(FS::kLowerLeft, 47, 60, 5, 4, 0, 1));
    paints.push_back(piece(FS::kBottom, 52, 60, 10, 4));
    paints.push_back(piece(FS::kBottom, 62, 60, 10, 4));
    paints.push_back(piece(FS::kBottom, 72, 60, 7, 4));
    paints.push_back(piece(FS::kLowerRight, 79, 60, 5, 4, 0, 1));
    // Side edges: 27 - 5 - 5 = 17 pixels of pieces (a middle and a 7-pixel cut), from y 40. The
    // edge tables are given the 20-pixel row they sit in and stretch like any table: each of
    // their two rows grows by 3 / 2 = 1, so the cut piece starts at 51.
    paints.push_back(piece(FS::kLeft, 47, 40, 3, 10));
    paints.push_back(piece(FS::kLeft, 47, 51, 3, 7));
    paints.push_back(piece(FS::kRight, 80, 40, 4, 10));
    paints.push_back(piece(FS::kRight, 80, 51, 4, 7));
    // The inside, 30 x 20 at (50, 40).
    addBackTiles(paints, 50, 40, 30, 20);
    expectScreen(paints, Rect(40, 30, 100, 70));

    // Moved: the same frame table, drawn at the new place.
    SmartPtr<Table> pFrame = pTable->getFrameTable();
    pTable->setPosition(60, 50);
    EXPECT_EQ(pTable->getFrameTable().get(), pFrame.get());
    m_screen.render();
    for (PartPiece& p : paints) {
        p.nX += 10;
        p.nY += 10;
    }
    expectScreen(paints, Rect(40, 30, 110, 80));
}

TEST_F(FrameRenderTest, SidePiecesSplitTheLengthAroundTheMiddle) {
    // 37 x 20 content at (20, 30) in "sides" (borders 8 each way): a 53 x 36 frame at (12, 22).
    SmartPtr<Table> pTable = framed("sides", 37, 20, 20, 30);
    m_screen.render();
    EXPECT_TRUE(m_screen.save("ui_frame_sides"));

    std::vector<PartPiece> paints;
    // Top and bottom: 53 - 16 = 37, minus the 20-pixel middle = 17: 8 for the first side (a
    // 2-pixel piece from column 3 of the side, one pixel short of its end, then a whole one), 9
    // for the second (a whole one and a 3-pixel piece from its start).
    // One corner picture serves all four corners.
    const int nCorner = FS::kUpperLeft;
    for (int nY : {22, 50}) {
        paints.push_back(piece(nCorner, 12, nY, 8, 8));
        paints.push_back(piece(FS::kTopLeft, 20, nY, 2, 8, 3, 0));
        paints.push_back(piece(FS::kTopLeft, 22, nY, 6, 8));
        paints.push_back(piece(FS::kTop, 28, nY, 20, 8));
        paints.push_back(piece(FS::kTopLeft, 48, nY, 6, 8));
        paints.push_back(piece(FS::kTopLeft, 54, nY, 3, 8));
        paints.push_back(piece(nCorner, 57, nY, 8, 8));
    }
    // Left and right: 36 - 16 = 20, minus 20 for the middle = 0: the middle alone.
    paints.push_back(piece(FS::kLeft, 12, 30, 8, 20));
    paints.push_back(piece(FS::kLeft, 57, 30, 8, 20));
    addBackTiles(paints, 20, 30, 37, 20);
    expectScreen(paints, Rect(0, 10, 80, 70));
}

} // namespace
