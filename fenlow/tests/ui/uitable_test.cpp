// Table: column widths, row heights, spans, stretching, alignment, spacing, nesting and z order
// against hand-computed positions (a table of cases over plain boxes); then sprites of a mode,
// named items, visibility, attached sprites, removal, and the theme frame (built from the
// test theme's parts, moved without rebuilding, rebuilt on a new size).
#include "fenlow/ui/uitable.h"

#include "fenlow/app/gamemode.h"
#include "fenlow/ui/theme.h"
#include "support/app_harness.h"
#include "support/glyph_sheet.h"
#include "support/ui_theme_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using ORV::SmartPtr;

namespace {

// A fixed-size object that records where the table puts it and what size it is given.
class Box : public IVisualObject {
public:
    Box(int nW, int nH) : m_nW(nW), m_nH(nH) {}
    // Reports the natural size given to the constructor, whatever setSize was called with, so a
    // table that measures its boxes again after a layout gets the same numbers.
    Point getSize() override { return Point(float(m_nW), float(m_nH)); }
    void getSize(int& nW, int& nH) override {
        nW = m_nW;
        nH = m_nH;
    }
    // Forwards to the integer overload, so m_nGivenW and m_nGivenH record the call whichever form
    // the table uses; fractions are cut off.
    void setSize(const Point& size) override { setSize(int(size.x), int(size.y)); }
    // Keeps the given size apart from m_nW and m_nH. Overwriting those would let one stretched
    // layout raise the minimum size of the next.
    void setSize(int nW, int nH) override {
        m_nGivenW = nW;
        m_nGivenH = nH;
    }
    Point getPosition() override { return m_pos; }
    void getPosition(float& fX, float& fY) override {
        fX = m_pos.x;
        fY = m_pos.y;
    }
    void getPosition(int& nX, int& nY) override {
        nX = int(m_pos.x);
        nY = int(m_pos.y);
    }
    void setPosition(const Point& pos) override { m_pos = pos; }
    void setPosition(float fX, float fY) override { m_pos = Point(fX, fY); }
    void setPosition(int nX, int nY) override { m_pos = Point(float(nX), float(nY)); }
    int getZ() override { return m_nZ; }
    void setZ(int nZ) override { m_nZ = nZ; }
    bool isVisible() override { return m_bVisible; }
    void setVisible(bool bVisible) override { m_bVisible = bVisible; }
    // The rectangle itself is ignored. Set counts up and clear counts down, so a matched pair
    // leaves 0 and a lone set leaves 1.
    void setClipRect(const Rect&) override { ++m_nClips; }
    void clearClipRect() override { --m_nClips; }

    // Gives the position in the "x,y" form of LayoutCase::positions, with fractions cut off.
    std::string where() const { return std::to_string(int(m_pos.x)) + "," + std::to_string(int(m_pos.y)); }

    int m_nW;
    int m_nH;
    // -1 means that no size has been given yet, which a real size of 0 could not express.
    int m_nGivenW = -1; // last setSize
    int m_nGivenH = -1;
    Point m_pos;
    int m_nZ = 0;
    bool m_bVisible = true;
    int m_nClips = 0;
};

// Builds a table and names the boxes it expects to find where.
struct LayoutCase {
    const char* pName;
    // Fills the table and appends each box to the vector. The order of appending matters, because
    // box i is compared with positions[i].
    std::function<void(Table&, std::vector<SmartPtr<Box>>&)> fnBuild;
    std::vector<std::string> positions; // each box's "x,y" after the table is placed at (100, 50)
    int nWidth;                         // the table's size
    int nHeight;
};

// The vector keeps a reference to each new box, so the test can still read its position after the
// table has laid it out.
SmartPtr<Box> box(std::vector<SmartPtr<Box>>& boxes, int nW, int nH) {
    boxes.push_back(new Box(nW, nH));
    return boxes.back();
}

const int kTL = Table::kAlignLeft | Table::kAlignTop;

// A new cell spanning nSpan columns, holding one box of nW x nH with the alignment.
void cell(Table& t, std::vector<SmartPtr<Box>>& b, int nW, int nH, int nAlign = kTL, int nSpan = 1) {
    t.newCell(nSpan);
    t.addToCell(box(b, nW, nH), nAlign);
}

// Expected positions include the table's own (100, 50); subtract it to get the place inside the
// table.
const LayoutCase kCases[] = {
    {"grid with spacing: widest per column, highest per row",
     [](Table& t, std::vector<SmartPtr<Box>>& b) {
         // Columns are max(10, 15) = 15 and max(20, 5) = 20 wide, rows 8 and 5 high. The second
         // column starts at 100 + 15 + 2 = 117 and the second row at 50 + 8 + 1 = 59. The totals
         // are 15 + 2 + 20 = 37 and 8 + 1 + 5 = 14.
         t.setCellHSpacing(2);
         t.setCellVSpacing(1);
         cell(t, b, 10, 5);
         cell(t, b, 20, 8);
         t.newRow();
         cell(t, b, 15, 3);
         cell(t, b, 5, 5);
     },
     {"100,50", "117,50", "100,59", "117,59"},
     37,
     14},
    {"alignment inside a 40 x 20 cell: right-bottom, middle, none, centre-top",
     [](Table& t, std::vector<SmartPtr<Box>>& b) {
         // No newCell is called, so all five boxes are layers of one cell, and this largest one
         // sets its size.
         t.addToCell(box(b, 40, 20), kTL);
         // Right and bottom edges meet the cell's: 100 + 40 - 10 = 130 and 50 + 20 - 6 = 64.
         t.addToCell(box(b, 10, 6), Table::kAlignRight | Table::kAlignBottom);
         t.addToCell(box(b, 10, 6), Table::kAlignMiddle);
         t.addToCell(box(b, 11, 7), 0);
         // The free width is 40 - 11 = 29, and half of it is rounded down to 14, giving x = 114.
         t.addToCell(box(b, 11, 7), Table::kAlignHCenter | Table::kAlignTop);
     },
     {"100,50", "130,64", "115,57", "100,50", "114,50"},
     40,
     20},
    {"a span shares its need in proportion: 30 + 50 needing 100 become 37 + 63",
     [](Table& t, std::vector<SmartPtr<Box>>& b) {
         // The span needs 100 where its columns hold 30 + 50 = 80. The first becomes 30 * 100 / 80
         // = 37 after rounding down, and the last takes the remaining 63.
         cell(t, b, 100, 4, kTL, 2);
         t.newRow();
         cell(t, b, 30, 4);
         // Right alignment puts this box at 100 + 100 - 50 = 150, which checks the right edge of
         // the widened column.
         cell(t, b, 50, 4, Table::kAlignRight);
     },
     {"100,50", "100,54", "150,54"},
     100,
     8},
    {"a span over an empty column gives it all the need",
     [](Table& t, std::vector<SmartPtr<Box>>& b) {
         // Column 1 has no content of its own, so it receives the full 100 while column 0 keeps
         // 30. The table ends up 130 wide, more than the span asked for.
         cell(t, b, 100, 4, kTL, 2);
         t.newRow();
         cell(t, b, 30, 4);
     },
     {"100,50", "100,54"},
     130,
     8},
    {"a span over three empty columns shares its need 33 + 33 + 34: the last keeps the rest",
     [](Table& t, std::vector<SmartPtr<Box>>& b) {
         cell(t, b, 100, 4, kTL, 3);
         t.newRow();
         for (int i = 0; i < 3; ++i) {
             t.newCell(1);
             // A box of zero width aligned right lands exactly on its column's right edge, so the
             // three positions show the shares: 133, 166 and 200.
             t.addToCell(box(b, 0, 4), Table::kAlignRight);
         }
     },
     {"100,50", "133,54", "166,54", "200,54"},
     100,
     8},
    {"a span over a 30-pixel column and two empty ones gives them 50 + 51; the first keeps its 30",
     [](Table& t, std::vector<SmartPtr<Box>>& b) {
         // The odd need of 101 splits into 50 and 51 over the empty columns. Their right edges are
         // 100 + 30 + 50 = 180 and 180 + 51 = 231.
         cell(t, b, 101, 4, kTL, 3);
         t.newRow();
         cell(t, b, 30, 4);
         t.newCell(1);
         t.addToCell(box(b, 0, 4), Table::kAlignRight);
         t.newCell(1);
         t.addToCell(box(b, 0, 4), Table::kAlignRight);
     },
     {"100,50", "100,54", "180,54", "231,54"},
     131,
     8},
    {"a span ends at the sum of its columns, not counting the spacing between them",
     [](Table& t, std::vector<SmartPtr<Box>>& b) {
         t.setCellHSpacing(10);
         cell(t, b, 30, 4);
         cell(t, b, 50, 4);
         t.newRow();
         // The span covers 30 + 50 = 80, so the box sits at 100 + 80 - 20 = 160. With the spacing
         // of 10 counted it would be at 170. The table's own width of 90 does include that
         // spacing.
         cell(t, b, 20, 4, Table::kAlignRight, 2);
     },
     {"100,50", "140,50", "160,54"},
     90,
     8},
    {"three stretchable columns share 10 extra pixels 3 each; the tenth is lost",
     [](Table& t, std::vector<SmartPtr<Box>>& b) {
         for (int i = 0; i < 3; ++i) {
             cell(t, b, 10, 4);
         }
         // The content is 30 wide, so 10 pixels are left over and 10 / 3 gives 3 to each column: 3
         // * 13 = 39, not 40. The height of 0 leaves the row at its content height of 4.
         t.setSize(40, 0);
     },
     {"100,50", "113,50", "126,50"},
     39,
     4},
    {"columns of no-stretch cells only are never widened",
     [](Table& t, std::vector<SmartPtr<Box>>& b) {
         t.newCell(1);
         // The flag applies to the current cell and does not carry over to the one opened next.
         // Column 1 therefore takes all 30 extra pixels and spans 110 to 150, which puts its
         // right-aligned box at 140.
         t.setCellFlags(Table::kCellNoStretch);
         t.addToCell(box(b, 10, 4), kTL);
         cell(t, b, 10, 4, Table::kAlignRight);
         t.setSize(50, 0);
     },
     {"100,50", "140,50"},
     50,
     4},
    {"a requested width below the content changes nothing",
     [](Table& t, std::vector<SmartPtr<Box>>& b) {
         cell(t, b, 30, 4);
         cell(t, b, 30, 4);
         t.setSize(20, 0);
     },
     {"100,50", "130,50"},
     60,
     4},
    {"the requested height goes to every row alike",
     [](Table& t, std::vector<SmartPtr<Box>>& b) {
         t.setCellVSpacing(1);
         t.addToCell(box(b, 5, 5), kTL);
         t.newRow();
         t.addToCell(box(b, 5, 5), Table::kAlignBottom);
         // The content is 5 + 1 + 5 = 11 high, so each row gains 5 of the 10 extra pixels. The
         // second row runs from 50 + 10 + 1 = 61 to 71, and its bottom-aligned box starts at 66.
         t.setSize(0, 21);
     },
     {"100,50", "100,66"},
     5,
     21},
    {"a nested table gets its cell's size and stretches inside it",
     [](Table& t, std::vector<SmartPtr<Box>>& b) {
         // The inner table needs 20 but its column is 50 wide because of the box below. It is
         // given the 50 and spreads the extra 30 as 15 per column, so its second box starts at 100
         // + 25 = 125.
         SmartPtr<Table> pInner = new Table(nullptr);
         pInner->newCell(1);
         pInner->addToCell(box(b, 10, 10), kTL);
         pInner->newCell(1);
         pInner->addToCell(box(b, 10, 10), kTL);
         t.addToCell(pInner, kTL);
         t.newRow();
         t.addToCell(box(b, 50, 5), kTL);
     },
     {"100,50", "125,50", "100,60"},
     50,
     15},
    {"a table with no rows is 0 wide and minus its vertical spacing high",
     [](Table& t, std::vector<SmartPtr<Box>>& b) { t.setCellSpacing(4); },
     {},
     0,
     -4},
};

class TableLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Builds one case, places the table, then compares each box and the total size with the
// hand-computed values.
TEST_P(TableLayoutTest, PlacesEveryObjectWhereTheRulesSay) {
    const LayoutCase& c = GetParam();
    Table table(nullptr);
    std::vector<SmartPtr<Box>> boxes;
    c.fnBuild(table, boxes);
    // Comes after the build, since the box positions are read directly afterwards and must reflect
    // the finished layout.
    table.setPosition(100, 50);
    // Must be an ASSERT: with a count mismatch the loop below could index past the end of
    // positions.
    ASSERT_EQ(boxes.size(), c.positions.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i]->where(), c.positions[i]) << "box " << i;
    }
    EXPECT_EQ(table.getWidth(), c.nWidth);
    EXPECT_EQ(table.getHeight(), c.nHeight);
}

INSTANTIATE_TEST_SUITE_P(Cases, TableLayoutTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& caseInfo) {
                             // Test names may hold just letters, digits and underscores, so the
                             // descriptive titles cannot serve. The index can, but inserting a
                             // case in the middle renumbers those after it.
                             return "case" + std::to_string(caseInfo.index);
                         });

// Alternates changes and measurements, so a size kept from an earlier measurement would fail. The
// height is the sum of the rows plus one spacing fewer than there are rows: -2 for none, 0 for one
// empty row, 3 + 2 + 0 = 5 at the end.
TEST(TableTest, NewRowsAndCellsAfterALayoutAreMeasured) {
    Table table(nullptr);
    table.setCellVSpacing(2);
    EXPECT_EQ(table.getHeight(), -2); // no rows yet
    table.newRow();
    EXPECT_EQ(table.getHeight(), 0) << "an empty row";
    table.newCell(1);
    table.addToCell(new Box(5, 3), kTL);
    EXPECT_EQ(table.getHeight(), 3);
    // This cell spans two columns without content; with no horizontal spacing set, the width stays
    // at 5.
    table.newCell(2);
    EXPECT_EQ(table.getWidth(), 5) << "an empty cell adds no width";
    table.newRow();
    EXPECT_EQ(table.getHeight(), 5) << "a second, empty row adds its spacing";
}

TEST(TableTest, ObjectsGetTheirCellsSizeAndTheTablesZ) {
    Table table(nullptr);
    SmartPtr<Box> pWide = new Box(30, 4);
    SmartPtr<Box> pA = new Box(5, 9);
    SmartPtr<Box> pB = new Box(5, 2);
    table.newCell(2);
    table.addToCell(pWide, kTL);
    table.newRow();
    table.newCell(1);
    table.addToCell(pA, kTL);
    table.addToCell(pB, kTL);
    // No position is set in this test, so the sizes checked next show that the layout has been
    // done by the time setZ returns.
    table.setZ(5);
    EXPECT_EQ(pWide->m_nGivenW, 35);
    EXPECT_EQ(pWide->m_nGivenH, 4);
    // Column 0 is 5 wide; the span gave its whole need to the empty column 1, so it covers 35.
    EXPECT_EQ(pA->m_nGivenW, 5);
    // Both layers share one cell, whose height comes from the taller of them: max(9, 2) = 9.
    EXPECT_EQ(pA->m_nGivenH, 9);
    // A cell's first layer sits 3 above the table, each further layer 10 higher.
    EXPECT_EQ(pWide->getZ(), 8);
    EXPECT_EQ(pA->getZ(), 8);
    // 5 for the table + 3 for the first layer + 10 for the second = 18.
    EXPECT_EQ(pB->getZ(), 18);
    // Replaces both offsets: the second layer is now at 1 + 0 + 1 = 2.
    table.setZOffsets(0, 1);
    table.setZ(1);
    EXPECT_EQ(pB->getZ(), 2);
}

TEST(TableTest, NamedItemsAreFoundThroughNestedTables) {
    Table outer(nullptr);
    SmartPtr<Table> pInner = new Table(nullptr);
    SmartPtr<Box> pOk = new Box(1, 1);
    SmartPtr<Box> pTitle = new Box(1, 1);
    pInner->addToCell(pOk, kTL);
    pInner->nameLastItem("ok");
    outer.nameLastItem("nothing yet"); // no object in the cell: ignored
    outer.addToCell(pTitle, kTL);
    outer.nameLastItem("title");
    outer.newRow();
    outer.addToCell(pInner, kTL);
    EXPECT_EQ(outer.findItem("title").get(), pTitle.get());
    EXPECT_EQ(outer.findItem("ok").get(), pOk.get());
    EXPECT_TRUE(ORV::isNULL(outer.findItem("nothing yet")));
    // The search goes down into nested tables but not up: the inner table does not know its
    // parent's names.
    EXPECT_TRUE(ORV::isNULL(pInner->findItem("title")));
    EXPECT_EQ(outer.getRowCount(), 2);
    EXPECT_EQ(outer.getCellCount(1), 1);
    EXPECT_EQ(outer.getLayerCount(0, 0), 1);
    EXPECT_EQ(outer.getObject(1, 0, 0).get(), pInner.get());
    // Rows count from 0 and there are two, so row 2 is the first one out of range.
    EXPECT_THROW(outer.getObject(2, 0, 0), ORV::FatalErrorException);
}

TEST(TableTest, VisibilityAndClippingReachEveryObject) {
    Table table(nullptr);
    SmartPtr<Box> pA = new Box(1, 1);
    SmartPtr<Table> pInner = new Table(nullptr);
    SmartPtr<Box> pB = new Box(1, 1);
    pInner->addToCell(pB, kTL);
    table.addToCell(pA, kTL);
    table.newCell(1);
    table.addToCell(pInner, kTL);
    EXPECT_TRUE(table.isVisible());
    table.setVisible(false);
    EXPECT_FALSE(pA->isVisible());
    EXPECT_FALSE(pB->isVisible());
    table.setClipRect(Rect(0, 0, 5, 5));
    // pB sits in the nested table, so its count shows that the clip was passed down through
    // pInner.
    EXPECT_EQ(pB->m_nClips, 1);
    table.clearClipRect();
    EXPECT_EQ(pA->m_nClips, 0);
}

// A table of sprites in a mode on the application's doubles, with the test theme.
class TableModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        qoxtest::mountSystemFont(m_harness);
        qoxtest::installThemeFixture(m_harness.app());
    }
    // Makes a sprite with a fresh image of the given size. It belongs to no mode until a table or
    // the test adds it.
    SmartPtr<Sprite> sprite(int nW, int nH) {
        return new Sprite(m_harness.app().createImage(nW, nH, 1), 0, 0, 0);
    }

    qoxtest::AppHarness m_harness;
    GameMode m_mode; // made after the application, gone before it
};

TEST_F(TableModeTest, SpritesJoinTheOwnerModeAndLeaveItOnClear) {
    Table table(&m_mode);
    SmartPtr<Sprite> pA = sprite(10, 10);
    SmartPtr<Sprite> pB = sprite(10, 10);
    table.addToCell(pA, kTL);
    SmartPtr<Table> pInner = new Table(&m_mode);
    pInner->addToCell(pB, kTL);
    table.newCell(1);
    table.addToCell(pInner, kTL);
    EXPECT_EQ(pA->getMode(), &m_mode);
    EXPECT_EQ(pB->getMode(), &m_mode);
    // Without nesting just pA is listed; with it pB follows, after the table's own sprite.
    ASSERT_EQ(table.getSprites(false).getLength(), 1);
    ASSERT_EQ(table.getSprites(true).getLength(), 2);
    EXPECT_EQ(table.getSprites(true)[1].get(), pB.get());

    table.clear();
    // The local smart pointers keep both sprites alive after the clear, so their mode can still be
    // asked for.
    EXPECT_EQ(pA->getMode(), nullptr);
    EXPECT_EQ(pB->getMode(), nullptr);
    EXPECT_EQ(table.getRowCount(), 0);
    EXPECT_TRUE(m_mode.getAllSprites().isEmpty());
}

TEST_F(TableModeTest, SpritesInCellsThatPlaceByTopLeftAddTheirInsertionPoint) {
    Table table(&m_mode);
    SmartPtr<Sprite> pSprite = sprite(10, 10);
    // The sprite's position is that of its insertion point. To get the image's top left corner to
    // (20, 30), the table has to place the sprite at (20 + 3, 30 + 4).
    pSprite->getImage()->setInsPoint(3, 4);
    table.setCellFlags(Table::kCellByTopLeft);
    table.addToCell(pSprite, kTL);
    table.setPosition(20, 30);
    EXPECT_EQ(pSprite->getX(), 23);
    EXPECT_EQ(pSprite->getY(), 34);
}

TEST_F(TableModeTest, AttachedSpritesFollowTheTablesEdges) {
    Table table(&m_mode);
    table.addToCell(sprite(40, 20), kTL);
    // Alignment picks a point of the 40 x 20 table at (10, 5), and the sprite's own 2 x 2 size is
    // not subtracted: right-bottom is (10 + 40, 5 + 20), middle is (10 + 20, 5 + 10).
    struct {
        int nAlign;
        int nX;
        int nY;
    } kPlaces[] = {
        {0, 10, 5}, {Table::kAlignRight | Table::kAlignBottom, 50, 25}, {Table::kAlignMiddle, 30, 15}};
    std::vector<SmartPtr<Sprite>> attached;
    for (const auto& place : kPlaces) {
        attached.push_back(sprite(2, 2));
        // The test puts the sprite into the mode itself before attaching it.
        m_mode.addSprite(attached.back());
        table.attachSprite(attached.back(), place.nAlign, 7);
    }
    table.setPosition(10, 5);
    for (size_t i = 0; i < attached.size(); ++i) {
        EXPECT_EQ(attached[i]->getX(), kPlaces[i].nX) << i;
        EXPECT_EQ(attached[i]->getY(), kPlaces[i].nY) << i;
        EXPECT_EQ(attached[i]->getZ(), 7);
    }
    EXPECT_EQ(table.getAttachedSprites().getLength(), 3);
    table.setVisible(false);
    EXPECT_FALSE(attached[0]->isVisible());
}

TEST_F(TableModeTest, RemoveOnDestroyTakesEverythingOutOfTheMode) {
    SmartPtr<Sprite> pKept = sprite(5, 5);
    SmartPtr<Sprite> pGone = sprite(5, 5);
    {
        // Has no remove-on-destroy setting, so its sprite must outlive it in the mode. It is the
        // counterpart to the table below.
        Table plain(&m_mode);
        plain.addToCell(pKept, kTL);
        Table removing(&m_mode);
        removing.setFrameStyle("plain");
        removing.addToCell(pGone, kTL);
        removing.setRemoveOnDestroy();
        removing.setPosition(10, 10);
        // The two content sprites alone would give 2, so a larger count proves that frame pieces
        // exist for the destructor to remove.
        EXPECT_GT(m_mode.getAllSprites().getLength(), 2); // the frame's pieces too
    }
    EXPECT_EQ(pKept->getMode(), &m_mode);
    EXPECT_EQ(pGone->getMode(), nullptr);
    // The one left is pKept; the frame pieces have gone together with pGone.
    EXPECT_EQ(m_mode.getAllSprites().getLength(), 1);
}

TEST_F(TableModeTest, TheFrameSurroundsTheContentAndFollowsTheTable) {
    Table table(&m_mode);
    table.addToCell(sprite(30, 20), kTL);
    table.setExtraBorder(Rect(2, 1, 2, 1)); // left 2, top 1, right 2, bottom 1
    table.setFrameStyle("plain");
    table.setZ(4);
    table.setPosition(50, 40);
    // "plain" has borders top 3, left 3, bottom 4, right 4 (its edge parts' thickness).
    int nW = 0;
    int nH = 0;
    table.getOuterSize(nW, nH, true);
    // 30 + 3 + 4 = 37, and 20 + 3 + 4 = 27 for the height. The extra border is not part of this
    // size, though the frame built below does cover it.
    EXPECT_EQ(nW, 37);
    EXPECT_EQ(nH, 27);
    SmartPtr<Table> pFrame = table.getFrameTable();
    ASSERT_TRUE(ORV::notNULL(pFrame));
    // The frame is the content plus borders and extra margins, behind the content.
    EXPECT_EQ(pFrame->getPosition(), Point(45.0f, 36.0f));
    // The last 4 is the extra border, 2 on the left and 2 on the right. The left border and margin
    // also explain the frame's x: 50 - 3 - 2 = 45.
    EXPECT_EQ(pFrame->getWidth(), 30 + 3 + 4 + 4);
    EXPECT_EQ(pFrame->getHeight(), 20 + 3 + 4 + 2);
    EXPECT_EQ(pFrame->getZ(), 4);
    // The frame's first sprite is its top left piece, so it has the frame's own position.
    SmartPtr<Sprite> pCorner = pFrame->getSprites(true)[0];
    EXPECT_EQ(pCorner->getX(), 45);
    EXPECT_EQ(pCorner->getY(), 36);
    EXPECT_EQ(pCorner->getMode(), &m_mode);

    // Moving keeps the frame and moves it; resizing builds a new one and drops the old pieces.
    table.setPosition(60, 40);
    // Same object, not an equal one: a move must not build new sprites.
    EXPECT_EQ(table.getFrameTable().get(), pFrame.get());
    EXPECT_EQ(pCorner->getX(), 55);
    table.setSize(50, 0);
    table.updateLayout();
    // pFrame still holds the old frame table, so the new one cannot reuse its address and the
    // comparison is reliable.
    EXPECT_NE(table.getFrameTable().get(), pFrame.get());
    // The old piece is out of the mode although pFrame and pCorner still keep it alive, so leaving
    // the mode does not depend on the last reference going away.
    EXPECT_EQ(pCorner->getMode(), nullptr);
    EXPECT_EQ(table.getFrameTable()->getWidth(), 50 + 3 + 4 + 4);

    // Turning the frame off takes its pieces away.
    int nWithFrame = m_mode.getAllSprites().getLength();
    table.setDrawFrame(false);
    table.updateLayout();
    EXPECT_TRUE(ORV::isNULL(table.getFrameTable()));
    EXPECT_EQ(m_mode.getAllSprites().getLength(), 1);
    // Guards the check before it: had there been no frame pieces, a count of 1 would prove
    // nothing.
    EXPECT_GT(nWithFrame, 1);
}

TEST_F(TableModeTest, ANestedFramedTableIsMeasuredWithItsFrame) {
    Table outer(&m_mode);
    SmartPtr<Table> pInner = new Table(&m_mode);
    SmartPtr<Sprite> pInside = sprite(20, 10);
    pInner->addToCell(pInside, kTL);
    pInner->setFrameStyle("plain");
    SmartPtr<Sprite> pBeside = sprite(5, 5);
    outer.addToCell(pInner, kTL);
    outer.newCell(1);
    outer.addToCell(pBeside, kTL);
    outer.setPosition(0, 0);
    // 20 + 3 + 4 wide, 10 + 3 + 4 high with its frame; its content starts inside the borders.
    EXPECT_EQ(outer.getWidth(), 27 + 5);
    // The row takes the taller of the framed table, 10 + 3 + 4 = 17, and the 5-pixel sprite.
    EXPECT_EQ(outer.getHeight(), 17);
    EXPECT_EQ(pInside->getX(), 3);
    EXPECT_EQ(pInside->getY(), 3);
    // The neighbour starts after the whole framed width of 27, not after the 20 of the content, so
    // it does not overlap the border.
    EXPECT_EQ(pBeside->getX(), 27);

    // Clearing the outer table takes the nested frame away too.
    outer.clear();
    EXPECT_TRUE(m_mode.getAllSprites().isEmpty());
}

TEST_F(TableModeTest, AFrameStyleThatCannotBeBuiltIsRefusedByName) {
    Table table(&m_mode);
    table.addToCell(sprite(30, 20), kTL);
    // Setting the style stands outside the try block because the exception is expected later, when
    // placing the table makes it build the frame.
    table.setFrameStyle("nomiddle");
    try {
        table.setPosition(0, 0);
        // Reached if nothing was thrown; it records the failure, so a silently accepted style
        // cannot pass.
        FAIL() << "no exception";
    } catch (const ORV::FatalErrorException& e) {
        // Looks for the style name with its quotes, so the message must name the style that was
        // refused.
        EXPECT_NE(std::string(e.getMessage()).find("'nomiddle'"), std::string::npos) << e.getMessage();
    }
}

} // namespace
