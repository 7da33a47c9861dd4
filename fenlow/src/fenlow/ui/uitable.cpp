/*
 * Arranges objects in rows and cells and keeps their positions, an optional themed frame and
 * attached sprites in step with the table. Building calls append and invalidate; the next size
 * query or placing finds the layout stale and runs layout, which measures cells, widens spanned
 * columns, stretches to the requested size and gives each cell's size to its objects.
 * placeChildren then works out positions and Z from the table's own. A nested table is an object
 * in a cell, so both passes recurse into it through the outer size and position methods, which add
 * its frame. After building, setPosition, setZ or updateLayout brings the objects into place.
 */
#include "fenlow/ui/uitable.h"

#include "fenlow/animation/animationcontrollers.h"
#include "fenlow/animation/animsprite.h"
#include "fenlow/app/gameapp.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"

#include <algorithm>
#include <vector>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;

// Starts at -1 so that the outermost pass runs at 0 and has an empty indent. A pass inside it runs
// at 1 and is indented by four blanks; a layout started by placeChildren counts as inside.
int Table::s_nLayoutDepth = -1;

namespace {

// Raises the process-wide layout depth for the lifetime of a pass.
class DepthScope {
public:
    explicit DepthScope(int& nDepth) : m_nDepth(nDepth) { ++m_nDepth; }
    // Runs on every way out of a pass, exceptions included, so the counter is back at -1 once the
    // outermost pass ends.
    ~DepthScope() { --m_nDepth; }
    // A copy would lower the counter twice for one raise.
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    int& m_nDepth;
};

// Where an object of size nSize goes in a space of nSpace by the alignment: at the far end,
// in the middle, or at the start.
int alignedOffset(int nSpace, int nSize, int nAlignment, int nFarBit, int nCentreBit) {
    // The far bit wins when both are set. With a space of 100 and a size of 30 the results are 70,
    // 35 and 0. An object larger than its space gets a negative offset and sticks out: 20 and 30
    // give -10 at the far end.
    if ((nAlignment & nFarBit) != 0) {
        return nSpace - nSize;
    }
    if ((nAlignment & nCentreBit) != 0) {
        return (nSpace - nSize) / 2;
    }
    return 0;
}

} // namespace

// pOwner may be null: the code that adds or removes sprites tests it. Requested sizes of 0 mean no
// stretching, and both size flags are set, so setSize works in both directions until they are
// changed.
Table::Table(GameMode* pOwner)
    : m_bVisible(true), m_nWidth(0), m_nHeight(0), m_bLayoutValid(false), m_nRequestedWidth(0),
      m_nRequestedHeight(0), m_nHSpacing(0), m_nVSpacing(0), m_bDrawFrame(false), m_nZ(0),
      m_bRemoveOnDestroy(false), m_pOwner(pOwner), m_nSizeFlags(kSizeWidth | kSizeHeight), m_hNamedItems(97),
      m_nCellZOffset(3), m_nLayerZOffset(10) {}

Table::~Table() {
    // Without the flag the sprites stay in the mode after the table is gone; the table only lets
    // go of its references.
    if (m_bRemoveOnDestroy) {
        removeSpritesFromMode();
        m_bDrawFrame = false;
        dropFrame();
    }
    // The list holds plain pointers made in attachSprite, so the records have to be deleted by
    // hand. It is already empty if removeSpritesFromMode ran above.
    m_lAttached.clearAndDelete();
}

// ---- Building ----

void Table::newRow() {
    m_lRows.append(new Row());
    invalidate();
}

// Opens the first row itself when there is none. nSpan is stored as given; the layout steps count
// a value below 1 as 1.
void Table::newCell(int nSpan) {
    if (m_lRows.isEmpty()) {
        newRow();
    }
    m_lRows.getLast()->lCells.append(new Cell(nSpan));
    invalidate();
}

// Creates the row and cell that are missing, so addToCell works on an empty table. setCellFlags
// and nameLastItem come through here too and can therefore add an empty cell.
SmartPtr<Table::Cell> Table::getCurrentCell() {
    if (m_lRows.isEmpty()) {
        newRow();
    }
    SmartPtr<Row> pRow = m_lRows.getLast();
    if (pRow->lCells.isEmpty()) {
        pRow->lCells.append(new Cell(1));
    }
    return pRow->lCells.getLast();
}

void Table::addToCell(SmartPtr<IVisualObject> pObject, int nAlignment) {
    ORV_TRACE("Table::addToCell");
    getCurrentCell()->lLayers.append(new CellLayer(pObject, nAlignment));
    SmartPtr<Sprite> pSprite = ORV::dynamicCast<Sprite>(pObject);
    // Only a sprite without a mode is added, so one that the caller has already put into a mode is
    // not added a second time.
    if (ORV::notNULL(pSprite) && pSprite->getMode() == nullptr && m_pOwner != nullptr) {
        m_pOwner->addSprite(pSprite);
    }
    SmartPtr<Table> pTable = ORV::dynamicCast<Table>(pObject);
    if (ORV::notNULL(pTable)) {
        // Nested tables are also listed apart from the cells, so findItem can search them without
        // walking the grid.
        m_lChildTables.append(pTable);
    }
    invalidate();
}

void Table::setCellFlags(int nFlags) {
    // The flags are read while measuring and placing, so a change shows at the next such pass.
    getCurrentCell()->nFlags = nFlags;
}

void Table::nameLastItem(const char* pName) {
    ORV_TRACE("Table::nameLastItem");
    SmartPtr<Cell> pCell = getCurrentCell();
    // With nothing in the current cell, or only a cleared top layer, the call does nothing and the
    // name is not stored.
    if (pCell->lLayers.isEmpty() || ORV::isNULL(pCell->lLayers.getLast()->pObject)) {
        return;
    }
    // The name goes to the top layer only; lower layers of the cell keep the names they got when
    // they were last. A null name is stored as "".
    m_hNamedItems.set(pName != nullptr ? pName : "", pCell->lLayers.getLast()->pObject);
}

SmartPtr<IVisualObject> Table::findItem(const char* pName) {
    ORV_TRACE("Table::findItem");
    String sName = pName != nullptr ? pName : "";
    ORV::setTraceArg(sName.c_str());
    // Own names come first, then the nested tables depth first in the order they were added. A
    // name used here therefore hides the same name further down.
    if (m_hNamedItems.hasKey(sName)) {
        return m_hNamedItems.get(sName);
    }
    for (ORV::ListNode<SmartPtr<Table>>* pNode = m_lChildTables.getHeadNode(); pNode != nullptr;
         pNode = pNode->next) {
        SmartPtr<IVisualObject> pFound = pNode->value->findItem(pName);
        if (ORV::notNULL(pFound)) {
            return pFound;
        }
    }
    return nullptr;
}

void Table::clear() {
    ORV_TRACE("Table::clear");
    // Has to come before the rows are dropped, because it reaches the sprites through them. It
    // takes the attached sprites out as well.
    removeSpritesFromMode();
    m_lRows.clear();
    invalidate();
}

// ---- Settings ----

void Table::setCellSpacing(int nSpacing) {
    // The spacing setters place the table at once through updateLayout, unlike newRow and newCell,
    // which wait for the next pass.
    m_nHSpacing = nSpacing;
    m_nVSpacing = nSpacing;
    updateLayout();
}

void Table::setCellHSpacing(int nSpacing) {
    m_nHSpacing = nSpacing;
    updateLayout();
}

void Table::setCellVSpacing(int nSpacing) {
    m_nVSpacing = nSpacing;
    updateLayout();
}

// Only stores the values; the objects get their new Z at the next placing.
void Table::setZOffsets(int nCellOffset, int nLayerOffset) {
    m_nCellZOffset = nCellOffset;
    m_nLayerZOffset = nLayerOffset;
}

// Also switches the frame on. The frame itself is made by updateFrame at the next placing.
void Table::setFrameStyle(const char* pStyle) {
    m_sFrameStyle = pStyle != nullptr ? pStyle : "";
    m_bDrawFrame = true;
}

void Table::updateLayout() {
    // Forces placeChildren to run layout again even if the sizes were still valid.
    invalidate();
    placeChildren();
}

// ---- Queries ----

int Table::getCellCount(int nRow) const {
    return m_lRows[nRow]->lCells.getLength();
}

int Table::getLayerCount(int nRow, int nCell) const {
    return getCell(nRow, nCell)->lLayers.getLength();
}

// Row and cell have to exist; unlike getCurrentCell, the queries create nothing.
SmartPtr<Table::Cell> Table::getCell(int nRow, int nCell) const {
    return m_lRows[nRow]->lCells[nCell];
}

SmartPtr<IVisualObject> Table::getObject(int nRow, int nCell, int nLayer) const {
    return getCell(nRow, nCell)->lLayers[nLayer]->pObject;
}

List<SmartPtr<Sprite>> Table::getSprites(bool bRecursive) {
    ORV_TRACE("Table::getSprites");
    List<SmartPtr<Sprite>> lSprites;
    // The frame's sprites come first and only in a recursive call. Attached sprites are not part
    // of the result; getAttachedSprites returns those.
    if (bRecursive && m_bDrawFrame && ORV::notNULL(m_pFrameTable)) {
        lSprites.appendAll(m_pFrameTable->getSprites(true));
    }
    forEachLayer([&](CellLayer& layer) {
        SmartPtr<Sprite> pSprite = ORV::dynamicCast<Sprite>(layer.pObject);
        SmartPtr<Table> pTable = ORV::dynamicCast<Table>(layer.pObject);
        if (ORV::notNULL(pSprite)) {
            lSprites.append(pSprite);
        } else if (bRecursive && ORV::notNULL(pTable)) {
            lSprites.appendAll(pTable->getSprites(true));
        }
    });
    return lSprites;
}

List<SmartPtr<Sprite>> Table::getAttachedSprites() const {
    List<SmartPtr<Sprite>> lSprites;
    for (ORV::ListNode<AttachedSprite*>* pNode = m_lAttached.getHeadNode(); pNode != nullptr;
         pNode = pNode->next) {
        lSprites.append(pNode->value->pSprite);
    }
    return lSprites;
}

// ---- Frame-aware size and position ----

namespace {

// The frame borders of the current theme's style; all 0 without a theme.
Rect frameBorders(const String& sStyle) {
    GameApp* pApp = GameApp::get();
    SmartPtr<Theme> pTheme = pApp != nullptr ? pApp->getTheme() : SmartPtr<Theme>();
    return ORV::notNULL(pTheme) ? pTheme->getFrameBorders(sStyle.c_str()) : Rect();
}

} // namespace

// A size of 100 x 50 with borders of 8 on each side gives 116 x 66. Only the theme's borders count
// here; the extra border enters in updateFrame.
void Table::getOuterSize(int& nW, int& nH, bool bWithFrame) {
    getSize(nW, nH);
    if (bWithFrame && m_bDrawFrame) {
        Rect borders = frameBorders(m_sFrameStyle);
        nW += borders.left + borders.right;
        nH += borders.top + borders.bottom;
    }
}

// The reverse of getOuterSize: with borders of 8, an outer width of 116 leaves 100 for the cells.
// sizeCells uses it so that a nested table fits its cell together with its frame.
void Table::setOuterSize(int nW, int nH, bool bWithFrame) {
    if (bWithFrame && m_bDrawFrame) {
        Rect borders = frameBorders(m_sFrameStyle);
        nW -= borders.left + borders.right;
        nH -= borders.top + borders.bottom;
    }
    setSize(nW, nH);
}

void Table::setOuterPosition(int nX, int nY, bool bWithFrame) {
    if (bWithFrame && m_bDrawFrame) {
        Rect borders = frameBorders(m_sFrameStyle);
        // m_position is the top left corner of the cells, not of the frame, so the table moves in
        // by the left and top borders.
        nX += borders.left;
        nY += borders.top;
    }
    setPosition(nX, nY);
}

// Measuring and placing both ask here, so a nested table counts with its frame in both.
void Table::getObjectSize(const SmartPtr<IVisualObject>& pObject, int& nW, int& nH) {
    Table* pTable = dynamic_cast<Table*>(pObject.get());
    if (pTable != nullptr) {
        pTable->getOuterSize(nW, nH, true);
    } else {
        pObject->getSize(nW, nH);
    }
}

// ---- Attached sprites ----

void Table::attachSprite(SmartPtr<Sprite> pSprite, int nAlignment, int nZOffset) {
    ORV_TRACE("Table::attachSprite");
    // pSprite must not be null, since placeAttachedSprites uses it without a test. The call does
    // not add the sprite to the mode. The record belongs to m_lAttached until clearAndDelete.
    AttachedSprite* pRecord = new AttachedSprite();
    pRecord->pSprite = pSprite;
    pRecord->pAnimSprite = ORV::dynamicCast<AnimSprite>(pSprite);
    pRecord->nAlignment = nAlignment;
    pRecord->nZOffset = nZOffset;
    if (ORV::notNULL(pRecord->pAnimSprite)) {
        pSprite->addController(new SCPlayAnimation(false));
    }
    m_lAttached.append(pRecord);
    placeAttachedSprites();
}

void Table::placeAttachedSprites() {
    ORV_TRACE("Table::placeAttachedSprites");
    int nX = 0;
    int nY = 0;
    getPosition(nX, nY);
    int nW = 0;
    int nH = 0;
    getSize(nW, nH);
    for (ORV::ListNode<AttachedSprite*>* pNode = m_lAttached.getHeadNode(); pNode != nullptr;
         pNode = pNode->next) {
        const AttachedSprite* pRecord = pNode->value;
        int nAlign = pRecord->nAlignment;
        // The sprite's position is set on the edge or centre line itself, and its own size is not
        // taken off as it is for objects in cells. For a table at x 10 with a width of 100, right
        // gives 110, centre 60 and left 10.
        int nPlaceX = (nAlign & kAlignRight) != 0     ? nX + nW
                      : (nAlign & kAlignHCenter) != 0 ? nX + nW / 2
                                                      : nX;
        int nPlaceY = (nAlign & kAlignBottom) != 0    ? nY + nH
                      : (nAlign & kAlignVCenter) != 0 ? nY + nH / 2
                                                      : nY;
        pRecord->pSprite->setPosition(nPlaceX, nPlaceY);
        pRecord->pSprite->setZ(m_nZ + pRecord->nZOffset);
    }
}

// ---- IVisualObject ----

Point Table::getSize() {
    int nW = 0;
    int nH = 0;
    getSize(nW, nH);
    return Point(float(nW), float(nH));
}

void Table::getSize(int& nW, int& nH) {
    // A size query may run a whole layout and so resize the objects in the cells. The result
    // leaves out the frame.
    if (!m_bLayoutValid) {
        layout();
    }
    nW = m_nWidth;
    nH = m_nHeight;
}

void Table::setSize(const Point& size) {
    setSize(static_cast<int>(size.x), static_cast<int>(size.y));
}

// The requested size is a lower bound: layout adds room up to it but does not cut content. After
// setSize(50, 50) on a table whose cells need a width of 80, getSize reports 80. A direction whose
// flag is off ignores the call.
void Table::setSize(int nW, int nH) {
    if ((m_nSizeFlags & kSizeWidth) != 0) {
        m_nRequestedWidth = nW;
        m_nWidth = nW;
    }
    if ((m_nSizeFlags & kSizeHeight) != 0) {
        m_nRequestedHeight = nH;
        m_nHeight = nH;
    }
    invalidate();
}

void Table::getPosition(float& fX, float& fY) {
    fX = m_position.x;
    fY = m_position.y;
}

void Table::getPosition(int& nX, int& nY) {
    nX = static_cast<int>(m_position.x);
    nY = static_cast<int>(m_position.y);
}

// Children hold absolute positions, so each move places the whole table again, nested tables
// included.
void Table::setPosition(const Point& pos) {
    m_position = pos;
    placeChildren();
}

void Table::setPosition(float fX, float fY) {
    setPosition(Point(fX, fY));
}

void Table::setPosition(int nX, int nY) {
    setPosition(Point(float(nX), float(nY)));
}

// The Z of cells, frame and attached sprites is derived from this value, hence the full placing.
void Table::setZ(int nZ) {
    m_nZ = nZ;
    placeChildren();
}

void Table::setVisible(bool bVisible) {
    ORV_TRACE("Table::setVisible");
    // Remembered because updateFrame may make a new frame while the table is hidden and must hide
    // that one too.
    m_bVisible = bVisible;
    forEachLayer([&](CellLayer& layer) {
        if (ORV::notNULL(layer.pObject)) {
            layer.pObject->setVisible(bVisible);
        }
    });
    if (ORV::notNULL(m_pFrameTable)) {
        m_pFrameTable->setVisible(bVisible);
    }
    for (ORV::ListNode<AttachedSprite*>* pNode = m_lAttached.getHeadNode(); pNode != nullptr;
         pNode = pNode->next) {
        pNode->value->pSprite->setVisible(bVisible);
    }
}

void Table::setClipRect(const Rect& rect) {
    ORV_TRACE("Table::setClipRect");
    // Covers the objects in the cells and the present frame; attached sprites are left alone.
    forEachLayer([&](CellLayer& layer) {
        if (ORV::notNULL(layer.pObject)) {
            layer.pObject->setClipRect(rect);
        }
    });
    if (ORV::notNULL(m_pFrameTable)) {
        m_pFrameTable->setClipRect(rect);
    }
}

void Table::clearClipRect() {
    ORV_TRACE("Table::clearClipRect");
    forEachLayer([&](CellLayer& layer) {
        if (ORV::notNULL(layer.pObject)) {
            layer.pObject->clearClipRect();
        }
    });
    if (ORV::notNULL(m_pFrameTable)) {
        m_pFrameTable->clearClipRect();
    }
}

String Table::getLayoutIndent() {
    String sIndent;
    for (int i = 0; i < s_nLayoutDepth; ++i) {
        sIndent += "    ";
    }
    return sIndent;
}

// ---- Layout and placing ----

// The sizes one layout pass works out.
struct Table::Grid {
    // The width a spanning cell needs over its columns.
    struct Constraint {
        int nFirst; // first column
        int nLast;  // last column
        int nSize;  // pixels needed over them
    };

    std::vector<int> colWidths;          // per column
    std::vector<bool> colStretch;        // the column may take extra width
    std::vector<int> rowHeights;         // per row
    std::vector<Constraint> constraints; // the widths spanning cells need
};

void Table::layout() {
    ORV_TRACE("Table::layout");
    m_nWidth = 0;
    m_nHeight = 0;
    DepthScope depth(s_nLayoutDepth);

    Grid grid;
    // The order matters: spans can be compared only with columns measured over all rows, extra
    // room is known only once the columns are wide enough, and cells take the final widths and
    // heights.
    measureCells(grid);
    widenSpannedColumns(grid);
    stretchToRequestedSize(grid);
    sizeCells(grid);

    int nWidth = 0;
    for (int nColumnWidth : grid.colWidths) {
        nWidth += nColumnWidth + m_nHSpacing;
    }
    // The loop adds a spacing after each column, so one is taken back: widths 30 and 40 with
    // spacing 5 give 35 + 45 - 5 = 75. The max keeps a table without columns at 0.
    m_nWidth = std::max(0, nWidth - m_nHSpacing);
    int nHeight = 0;
    for (int nRowHeight : grid.rowHeights) {
        nHeight += nRowHeight + m_nVSpacing;
    }
    m_nHeight = nHeight - m_nVSpacing;
    m_bLayoutValid = true;
}

void Table::measureCells(Grid& grid) {
    for (ORV::ListNode<SmartPtr<Row>>* pRow = m_lRows.getHeadNode(); pRow != nullptr; pRow = pRow->next) {
        int nRowHeight = 0;
        int nColumn = 0;
        for (ORV::ListNode<SmartPtr<Cell>>* pCellNode = pRow->value->lCells.getHeadNode();
             pCellNode != nullptr; pCellNode = pCellNode->next) {
            Cell* pCell = pCellNode->value.get();
            pCell->nWidth = 0;
            int nContentW = 0;
            int nContentH = 0;
            for (ORV::ListNode<SmartPtr<CellLayer>>* pLayer = pCell->lLayers.getHeadNode(); pLayer != nullptr;
                 pLayer = pLayer->next) {
                if (ORV::isNULL(pLayer->value->pObject)) {
                    continue;
                }
                int nW = 0;
                int nH = 0;
                // For a nested table this runs its layout if that is stale, so inner tables are
                // measured before the outer one goes on.
                getObjectSize(pLayer->value->pObject, nW, nH);
                // Layers lie on top of each other, so the cell takes the largest width and height
                // among them: 30 x 10 and 20 x 25 need 30 x 25.
                nContentW = std::max(nContentW, nW);
                nContentH = std::max(nContentH, nH);
            }
            nRowHeight = std::max(nRowHeight, nContentH);
            int nSpan = std::max(pCell->nSpan, 1);
            int nEnd = nColumn + nSpan;
            // The grid grows to the widest row. Both vectors grow together, since they are read
            // with the same index.
            if (static_cast<int>(grid.colWidths.size()) < nEnd) {
                grid.colWidths.resize(nEnd, 0);
                grid.colStretch.resize(nEnd, false);
            }
            // One cell without the flag is enough to let its columns stretch; a column keeps its
            // width only if each cell over it has the flag.
            if ((pCell->nFlags & kCellNoStretch) == 0) {
                for (int i = nColumn; i < nEnd; ++i) {
                    grid.colStretch[i] = true;
                }
            }
            if (nSpan == 1) {
                grid.colWidths[nColumn] = std::max(grid.colWidths[nColumn], nContentW);
            } else {
                // Put off until the rows are all measured, because a later row may still widen the
                // columns under this cell.
                grid.constraints.push_back({nColumn, nEnd - 1, nContentW});
            }
            nColumn = nEnd;
        }
        // A row without cells gets an entry of 0 as well, so row indexes still match in sizeCells.
        grid.rowHeights.push_back(nRowHeight);
    }
}

void Table::widenSpannedColumns(Grid& grid) {
    std::vector<int>& colWidths = grid.colWidths;
    // Taken in reading order, each on the widths the earlier ones left, so a span may already fit
    // thanks to one before it.
    for (const Grid::Constraint& c : grid.constraints) {
        int nSum = 0;
        int nEmpty = 0;
        for (int i = c.nFirst; i <= c.nLast; ++i) {
            nSum += colWidths[i];
            nEmpty += colWidths[i] == 0 ? 1 : 0;
        }
        if (c.nSize <= nSum) {
            continue;
        }
        if (nEmpty > 0) {
            int nEach = c.nSize / nEmpty;
            int nLastEmpty = c.nFirst;
            for (int i = c.nFirst; i <= c.nLast; ++i) {
                if (colWidths[i] == 0) {
                    colWidths[i] = nEach;
                    nLastEmpty = i;
                }
            }
            // The last empty column takes the rounding remainder: 100 over three empty columns
            // gives 33, 33 and 34.
            colWidths[nLastEmpty] += c.nSize - nEmpty * nEach;
        } else {
            // Scales the columns in proportion and gives the last one the rest, so they add up to
            // exactly nSize. 100 over widths 20 and 10 gives 100 * 20 / 30 = 66 and then 34. nSum
            // cannot be 0 here, since no column is empty.
            int nLeft = c.nSize;
            for (int i = c.nFirst; i < c.nLast; ++i) {
                int nWidth = c.nSize * colWidths[i] / nSum;
                colWidths[i] = nWidth;
                nLeft -= nWidth;
            }
            colWidths[c.nLast] = nLeft;
        }
    }
}

void Table::stretchToRequestedSize(Grid& grid) const {
    const int nColumns = static_cast<int>(grid.colWidths.size());
    const int nRows = static_cast<int>(grid.rowHeights.size());
    int nSumW = 0;
    for (int nWidth : grid.colWidths) {
        nSumW += nWidth;
    }
    // Requested 200, spacing 10 and widths 50 and 60 leave 80, so two stretchable columns grow by
    // 40 each to 90 and 100. With a request of 0 or one below the content, the extra is not
    // positive and the widths stay.
    int nExtraW = m_nRequestedWidth - (nColumns - 1) * m_nHSpacing - nSumW;
    int nStretchable = static_cast<int>(std::count(grid.colStretch.begin(), grid.colStretch.end(), true));
    if (nExtraW > 0 && nColumns > 0 && nStretchable > 0) {
        for (int i = 0; i < nColumns; ++i) {
            if (grid.colStretch[i]) {
                // Whole-number division: a remainder smaller than the number of stretchable
                // columns is not handed out.
                grid.colWidths[i] += nExtraW / nStretchable;
            }
        }
    }
    int nSumH = 0;
    for (int nHeight : grid.rowHeights) {
        nSumH += nHeight;
    }
    // Rows have no flag against stretching, so the extra height is shared by them all.
    int nExtraH = m_nRequestedHeight - (nRows - 1) * m_nVSpacing - nSumH;
    if (nExtraH > 0 && nRows > 0) {
        for (int& nHeight : grid.rowHeights) {
            nHeight += nExtraH / nRows;
        }
    }
}

void Table::sizeCells(const Grid& grid) {
    const int nColumns = static_cast<int>(grid.colWidths.size());
    int nRowIndex = 0;
    for (ORV::ListNode<SmartPtr<Row>>* pRow = m_lRows.getHeadNode(); pRow != nullptr; pRow = pRow->next) {
        int nColumn = 0;
        for (ORV::ListNode<SmartPtr<Cell>>* pCellNode = pRow->value->lCells.getHeadNode();
             pCellNode != nullptr; pCellNode = pCellNode->next) {
            Cell* pCell = pCellNode->value.get();
            int nSpan = std::max(pCell->nSpan, 1);
            pCell->nHeight = grid.rowHeights[nRowIndex];
            pCell->nWidth = 0;
            for (int i = nColumn; i < nColumn + nSpan && i < nColumns; ++i) {
                pCell->nWidth += grid.colWidths[i];
            }
            nColumn += nSpan;
            for (ORV::ListNode<SmartPtr<CellLayer>>* pLayer = pCell->lLayers.getHeadNode(); pLayer != nullptr;
                 pLayer = pLayer->next) {
                SmartPtr<IVisualObject> pObject = pLayer->value->pObject;
                if (ORV::isNULL(pObject)) {
                    continue;
                }
                Table* pTable = dynamic_cast<Table*>(pObject.get());
                if (pTable != nullptr) {
                    // The cell size includes the nested table's frame. setSize marks that table
                    // stale, so it lays itself out for the new size when it is next asked or
                    // placed.
                    pTable->setOuterSize(pCell->nWidth, pCell->nHeight, true);
                } else {
                    pObject->setSize(pCell->nWidth, pCell->nHeight);
                }
            }
        }
        ++nRowIndex;
    }
}

void Table::placeChildren() {
    ORV_TRACE("Table::placeChildren");
    DepthScope depth(s_nLayoutDepth);
    // Has to come first: the frame and the offsets below are worked out from the sizes that layout
    // sets.
    if (!m_bLayoutValid) {
        layout();
    }
    updateFrame();

    float fY = m_position.y;
    for (ORV::ListNode<SmartPtr<Row>>* pRow = m_lRows.getHeadNode(); pRow != nullptr; pRow = pRow->next) {
        if (pRow->value->lCells.isEmpty()) {
            continue;
        }
        float fX = m_position.x;
        int nRowHeight = 0;
        for (ORV::ListNode<SmartPtr<Cell>>* pCellNode = pRow->value->lCells.getHeadNode();
             pCellNode != nullptr; pCellNode = pCellNode->next) {
            Cell* pCell = pCellNode->value.get();
            nRowHeight = pCell->nHeight;
            // Starts afresh in each cell. With the constructor's offsets and a table Z of 0, the
            // layers get 3, 13 and 23. A nested table adds its own offsets to the Z it is given.
            int nZ = getZ() + m_nCellZOffset;
            for (ORV::ListNode<SmartPtr<CellLayer>>* pLayer = pCell->lLayers.getHeadNode(); pLayer != nullptr;
                 pLayer = pLayer->next) {
                SmartPtr<IVisualObject> pObject = pLayer->value->pObject;
                if (ORV::isNULL(pObject)) {
                    continue;
                }
                int nW = 0;
                int nH = 0;
                // Asked again because sizeCells has resized the object since measuring. One that
                // keeps a smaller size is aligned within the cell.
                getObjectSize(pObject, nW, nH);
                int nAlign = pLayer->value->nAlignment;
                int nDX = alignedOffset(pCell->nWidth, nW, nAlign, kAlignRight, kAlignHCenter);
                int nDY = alignedOffset(pCell->nHeight, nH, nAlign, kAlignBottom, kAlignVCenter);
                Sprite* pSprite = dynamic_cast<Sprite*>(pObject.get());
                // With this flag the image's insertion point is added to the offset: a point of 5,
                // 8 shifts the sprite 5 right and 8 down. Objects that are no sprite or have no
                // image keep the plain offset.
                if ((pCell->nFlags & kCellByTopLeft) != 0 && pSprite != nullptr &&
                    ORV::notNULL(pSprite->getImage())) {
                    nDX += pSprite->getImage()->getInsPointX();
                    nDY += pSprite->getImage()->getInsPointY();
                }
                // The fraction is cut off only here; fX and fY carry on with the fraction of
                // m_position.
                int nPlaceX = static_cast<int>(fX + nDX);
                int nPlaceY = static_cast<int>(fY + nDY);
                Table* pTable = dynamic_cast<Table*>(pObject.get());
                if (pTable != nullptr) {
                    pTable->setOuterPosition(nPlaceX, nPlaceY, true);
                } else {
                    pObject->setPosition(nPlaceX, nPlaceY);
                }
                // For a nested table this places its objects again, now with their Z derived from
                // the new value.
                pObject->setZ(nZ);
                nZ += m_nLayerZOffset;
            }
            fX += pCell->nWidth + m_nHSpacing;
        }
        // sizeCells gives the cells of a row the same height, so the value left by the last cell
        // stands for the row.
        fY += nRowHeight + m_nVSpacing;
    }
    placeAttachedSprites();
}

void Table::dropFrame() {
    if (ORV::notNULL(m_pFrameTable)) {
        // The frame's sprites belong to the mode too, so dropping the table alone would leave them
        // on screen.
        m_pFrameTable->removeSpritesFromMode();
        m_pFrameTable = nullptr;
    }
    // Cleared along with the frame: updateFrame asserts that there is no old spec without a frame,
    // and the empty spec makes it build a new one.
    m_sOldFrameSpec = "";
}

void Table::updateFrame() {
    ORV_TRACE("Table::updateFrame");
    GameApp* pApp = GameApp::get();
    SmartPtr<Theme> pTheme = pApp != nullptr ? pApp->getTheme() : SmartPtr<Theme>();
    if (!m_bDrawFrame || ORV::isNULL(pTheme)) {
        dropFrame();
        return;
    }
    Rect borders = pTheme->getFrameBorders(m_sFrameStyle.c_str());
    int nW = 0;
    int nH = 0;
    getSize(nW, nH);
    // A content width of 100 with borders of 8 and extra borders of 4 on both sides gives 124.
    const int nFrameW = nW + borders.right + borders.left + m_extraBorder.right + m_extraBorder.left;
    const int nFrameH = nH + borders.bottom + m_extraBorder.bottom + m_extraBorder.top + borders.top;
    int nAdjustedW = nFrameW;
    int nAdjustedH = nFrameH;
    pTheme->adjustFrameSize(nAdjustedW, nAdjustedH, m_sFrameStyle.c_str());
    // Borders and adjusted size form the key of the frame. While it stays the same the frame table
    // is kept and only moved, so moving the table does not make new sprites.
    String sSpec = borders.toString() + String::format(" %d %d", nAdjustedW, nAdjustedH);
    ORV_ASSERT(notNULL(m_pFrameTable) || m_sOldFrameSpec == "");

    // What the theme added is split over both sides. If it turned 124 into 130, content at x 50
    // puts the frame at 50 - 4 - 3 - 8 = 35.
    float fX = m_position.x - m_extraBorder.left - (nAdjustedW - nFrameW) / 2 - borders.left;
    float fY = m_position.y - m_extraBorder.top - (nAdjustedH - nFrameH) / 2 - borders.top;
    bool bNew = sSpec != m_sOldFrameSpec;
    if (bNew) {
        if (ORV::notNULL(m_pFrameTable)) {
            m_pFrameTable->removeSpritesFromMode();
        }
        m_pFrameTable = pTheme->createFrameTable(m_pOwner, nAdjustedW, nAdjustedH, m_sFrameStyle.c_str());
        // Set directly, because setZ would place the frame before it has its position; the
        // setPosition below then places it once with the right Z.
        m_pFrameTable->m_nZ = m_nZ;
        if (!m_bVisible) {
            m_pFrameTable->setVisible(false);
        }
    }
    // A new frame is placed in full once, wherever it was made.
    Point framePos(fX, fY);
    if (bNew || m_pFrameTable->getPosition().x != framePos.x ||
        m_pFrameTable->getPosition().y != framePos.y) {
        m_pFrameTable->setPosition(framePos);
    }
    if (m_pFrameTable->getZ() != m_nZ) {
        m_pFrameTable->setZ(m_nZ);
    }
    m_sOldFrameSpec = sSpec;
}

void Table::removeSpritesFromMode() {
    ORV_TRACE("Table::removeSpritesFromMode");
    // The table's own frame is not touched here; the destructor, for one, calls dropFrame for it
    // afterwards.
    forEachLayer([&](CellLayer& layer) {
        SmartPtr<Sprite> pSprite = ORV::dynamicCast<Sprite>(layer.pObject);
        if (ORV::notNULL(pSprite) && m_pOwner != nullptr) {
            m_pOwner->removeSprite(pSprite);
        }
        SmartPtr<Table> pTable = ORV::dynamicCast<Table>(layer.pObject);
        if (ORV::notNULL(pTable)) {
            // A nested table leaves with its frame: nothing of it stays on screen.
            pTable->removeSpritesFromMode();
            pTable->dropFrame();
        }
        // Rows and cells stay but their layers are now empty, which is why the loops over layers
        // test for a null object. The table has to be filled again to show anything.
        layer.pObject = nullptr;
    });
    for (ORV::ListNode<AttachedSprite*>* pNode = m_lAttached.getHeadNode(); pNode != nullptr;
         pNode = pNode->next) {
        if (m_pOwner != nullptr) {
            m_pOwner->removeSprite(pNode->value->pSprite);
        }
    }
    // The records go too, so sprites have to be attached anew after this call.
    m_lAttached.clearAndDelete();
}
