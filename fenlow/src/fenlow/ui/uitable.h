// Table: the layout container of the interface. It arranges objects in rows of cells; a cell may
// span several columns and holds one or more objects stacked as layers, each aligned in the cell
// on its own. The table computes column widths and row heights from what it holds, stretches to
// a requested size, places every object, and can surround itself with a theme frame (built by
// Theme::createFrameTable as a table of sprites) and carry sprites attached to its edges. Tables
// nest: a table in a cell is measured with its frame and given the cell's size.
//
// A table has no image of its own: it positions objects that are sprites of its owner mode or
// other tables. It holds references to them; the mode owns the sprites as drawable objects.
// Destruction takes the objects out of the mode only when setRemoveOnDestroy was called.
//
// Sizes and positions are screen pixels; alignment flags (of layers and attached sprites): left
// 1, right 2, horizontal centre 4, top 8, bottom 0x10, vertical centre 0x20 (middle 0x24); no
// horizontal bit means left, no vertical bit means top. Main thread only.
#pragma once

#include "fenlow/core/point.h"
#include "fenlow/core/rect.h"
#include "fenlow/core/visualobj.h"
#include "fenlow/graphics/sprite.h"
#include "orv2/hash_impl.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

class GameMode;
class AnimSprite;

class Table : public IVisualObject {
public:
    // Alignment flags of layers and attached sprites.
    enum Align {
        kAlignLeft = 1,
        kAlignRight = 2,
        kAlignHCenter = 4,
        kAlignTop = 8,
        kAlignBottom = 0x10,
        kAlignVCenter = 0x20,
        kAlignMiddle = 0x24
    };
    // Cell flags.
    enum CellFlags {
        kCellNoStretch = 1, // the cell does not make its columns stretchable
        kCellByTopLeft = 2  // sprites are placed by their image's top-left corner, not its insertion point
    };
    // Size flags: which dimensions setSize may fix.
    enum SizeFlags { kSizeWidth = 1, kSizeHeight = 2 };

    // One object of a cell with its alignment.
    class CellLayer : public ORV::RefCountedObject {
    public:
        CellLayer(ORV::SmartPtr<IVisualObject> pObj, int nAlign) : pObject(pObj), nAlignment(nAlign) {}
        ORV::SmartPtr<IVisualObject> pObject; // null once the table let go of it
        int nAlignment;                       // Align flags
    };

    // A cell: its layers in the order added, the columns it spans and the size the layout gave it.
    class Cell : public ORV::RefCountedObject {
    public:
        explicit Cell(int nSpanCols) : nSpan(nSpanCols), nWidth(0), nHeight(0), nFlags(0) {}
        ORV::List<ORV::SmartPtr<CellLayer>> lLayers; // bottom layer first
        int nSpan;                                   // columns, as given
        int nWidth;                                  // from the layout
        int nHeight;
        int nFlags; // CellFlags
    };

    // A row of cells, left to right.
    class Row : public ORV::RefCountedObject {
    public:
        ORV::List<ORV::SmartPtr<Cell>> lCells;
    };

    // An empty table whose sprites belong to the owner mode (which may be null: nothing is then
    // added to a mode).
    explicit Table(GameMode* pOwner);
    // Deletes the attached-sprite records; with remove on destroy, also takes every object, the
    // frame and the attached sprites out of the mode.
    ~Table() override;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // ---- Building ----

    // Appends an empty row.
    void newRow();
    // Appends a new cell spanning nSpan columns to the last row (a row is started when there is
    // none).
    void newCell(int nSpan);
    // The last cell of the last row; a missing row or cell is created first (span 1).
    ORV::SmartPtr<Cell> getCurrentCell();
    // A new layer of the current cell. A sprite in no mode yet is added to the owner mode; a table
    // also becomes a child table (for findItem). The object is placed at the next placing pass.
    void addToCell(ORV::SmartPtr<IVisualObject> pObject, int nAlignment);
    // The flags (CellFlags) of the current cell.
    void setCellFlags(int nFlags);
    // Stores the object of the current cell's last layer under the name (replacing an earlier
    // one); nothing when the current cell holds no object yet.
    void nameLastItem(const char* pName);
    // The named item of this table, else the first hit in the child tables in the order they were
    // added; null when none has it.
    ORV::SmartPtr<IVisualObject> findItem(const char* pName);
    // Takes every object and attached sprite out of the mode, then drops all rows.
    void clear();
    void setName(const char* pName) { m_sName = pName != nullptr ? pName : ""; }
    ORV::String getName() const { return m_sName; }
    // The destructor takes the objects out of the mode.
    void setRemoveOnDestroy() { m_bRemoveOnDestroy = true; }

    // ---- Settings ----

    // Both spacings; re-places at once.
    void setCellSpacing(int nSpacing);
    void setCellHSpacing(int nSpacing);
    void setCellVSpacing(int nSpacing);
    // z of a cell's first layer above the table's z, and the z step between a cell's layers (no
    // placing).
    void setZOffsets(int nCellOffset, int nLayerOffset);
    // SizeFlags.
    void setSizeFlags(int nFlags) { m_nSizeFlags = nFlags; }
    int getSizeFlags() const { return m_nSizeFlags; }
    // Frame drawing on or off; the frame follows at the next placing pass.
    void setDrawFrame(bool bDraw) { m_bDrawFrame = bDraw; }
    bool getDrawFrame() const { return m_bDrawFrame; }
    // The theme frame style, which also turns frame drawing on (no placing).
    void setFrameStyle(const char* pStyle);
    ORV::String getFrameStyle() const { return m_sFrameStyle; }
    // Extra margins between the content and the frame (top, left, bottom, right; no placing).
    void setExtraBorder(const Rect& margins) { m_extraBorder = margins; }
    // Accepted and ignored.
    void setDebug(bool) {}
    // Invalidates the layout and places everything again.
    void updateLayout();

    // ---- Queries ----

    GameMode* getOwner() const { return m_pOwner; }
    // The frame, a table of sprites; null without a frame.
    ORV::SmartPtr<Table> getFrameTable() const { return m_pFrameTable; }
    int getRowCount() const { return m_lRows.getLength(); }
    // Index errors are the list's "List index out of range : %d (have %d)".
    int getCellCount(int nRow) const;
    int getLayerCount(int nRow, int nCell) const;
    ORV::SmartPtr<Cell> getCell(int nRow, int nCell) const;
    ORV::SmartPtr<IVisualObject> getObject(int nRow, int nCell, int nLayer) const;
    // The sprites of every layer in row, cell and layer order. Recursive: the frame table's
    // sprites first (when a frame is drawn), and child tables' sprites in their places.
    ORV::List<ORV::SmartPtr<Sprite>> getSprites(bool bRecursive);
    ORV::List<ORV::SmartPtr<Sprite>> getAttachedSprites() const;

    // ---- Frame-aware size and position (what a parent table uses for a nested table) ----

    // The size, plus the frame's borders when bWithFrame and a frame is drawn.
    void getOuterSize(int& nW, int& nH, bool bWithFrame);
    // The inverse of getOuterSize, then setSize.
    void setOuterSize(int nW, int nH, bool bWithFrame);
    // The position of the frame's outer corner: the content goes to it plus the left and top
    // borders.
    void setOuterPosition(int nX, int nY, bool bWithFrame);

    // ---- Attached sprites ----

    // Placed relative to the whole table by the alignment (right: at the right edge, horizontal
    // centre: at the middle, else the left edge; the same vertically), z = table z + nZOffset. An
    // AnimSprite gets a controller that plays its animation. Every attached sprite is placed at
    // once.
    void attachSprite(ORV::SmartPtr<Sprite> pSprite, int nAlignment, int nZOffset);

    // ---- IVisualObject ----

    Point getSize() override;
    // Lays out first when the layout is invalid.
    void getSize(int& nW, int& nH) override;
    // Truncates to int.
    void setSize(const Point& size) override;
    // The requested width (with size flag 1) and height (with flag 2); invalidates the layout but
    // places nothing.
    void setSize(int nW, int nH) override;
    Point getPosition() override { return m_position; }
    void getPosition(float& fX, float& fY) override;
    void getPosition(int& nX, int& nY) override;
    // Stores the content's top-left corner and places everything.
    void setPosition(const Point& pos) override;
    void setPosition(float fX, float fY) override;
    void setPosition(int nX, int nY) override;
    int getZ() override { return m_nZ; }
    // Stores and places.
    void setZ(int nZ) override;
    bool isVisible() override { return m_bVisible; }
    // Passed on to every object of every layer, the frame and every attached sprite.
    void setVisible(bool bVisible) override;
    // Passed on to every object and the frame (not to attached sprites).
    void setClipRect(const Rect& rect) override;
    void clearClipRect() override;

    // Four blanks per level of the layout passes running now (for diagnostic dumps).
    static ORV::String getLayoutIndent();

private:
    // Column widths and row heights from the content, stretched to the requested size; every
    // object gets its cell's size.
    void layout();
    // The column widths, column stretch marks, row heights and spanning cells' needs of one
    // layout pass (defined in uitable.cpp).
    struct Grid;
    // Row heights, the widths of single-column cells' columns, which columns stretch, and the
    // widths spanning cells need, from the sizes of what the cells hold.
    void measureCells(Grid& grid);
    // Spanning cells widen their columns: empty columns take the need, else it is shared in
    // proportion to the widths (the last column of the range gets what integer division left).
    static void widenSpannedColumns(Grid& grid);
    // What the requested size leaves over is shared among the stretchable columns and all rows.
    void stretchToRequestedSize(Grid& grid) const;
    // Every cell gets its size from its row and columns, every object its cell's size.
    void sizeCells(const Grid& grid);
    // Places the frame, every object and the attached sprites (laying out first when needed).
    void placeChildren();
    void placeAttachedSprites();
    // Builds, moves or drops the frame table to fit the content.
    void updateFrame();
    // Takes the objects of every layer (nested tables recursively, with their frames) and the
    // attached sprites out of the owner mode and lets go of them.
    void removeSpritesFromMode();
    // Takes the frame's sprites out of the mode and drops it.
    void dropFrame();
    void invalidate() { m_bLayoutValid = false; }
    // Calls fn (CellLayer&) for every layer of every cell, in row, cell and layer order.
    template <class F>
    void forEachLayer(F fn) {
        for (ORV::ListNode<ORV::SmartPtr<Row>>* pRow = m_lRows.getHeadNode(); pRow != nullptr;
             pRow = pRow->next) {
            for (ORV::ListNode<ORV::SmartPtr<Cell>>* pCell = pRow->value->lCells.getHeadNode();
                 pCell != nullptr; pCell = pCell->next) {
                for (ORV::ListNode<ORV::SmartPtr<CellLayer>>* pLayer = pCell->value->lLayers.getHeadNode();
                     pLayer != nullptr; pLayer = pLayer->next) {
                    fn(*pLayer->value);
                }
            }
        }
    }
    // An object's size and position as the layout sees it (a table with its frame).
    static void getObjectSize(const ORV::SmartPtr<IVisualObject>& pObject, int& nW, int& nH);

    // A sprite placed relative to the table's edges.
    struct AttachedSprite {
        ORV::SmartPtr<Sprite> pSprite;         // the sprite
        ORV::SmartPtr<AnimSprite> pAnimSprite; // the same object when it is an AnimSprite, else null
        int nAlignment;                        // Align flags on the whole table
        int nZOffset;                          // above the table's z
    };

    ORV::List<ORV::SmartPtr<Row>> m_lRows; // top to bottom
    Point m_position;                      // top-left corner of the content
    bool m_bVisible;                       // last value given to setVisible; true at first
    int m_nWidth;                          // computed content size
    int m_nHeight;
    bool m_bLayoutValid;   // false after every change that affects sizes
    int m_nRequestedWidth; // asked for through setSize
    int m_nRequestedHeight;
    int m_nHSpacing;                        // pixels between columns
    int m_nVSpacing;                        // pixels between rows
    bool m_bDrawFrame;                      // a theme frame surrounds the table
    int m_nZ;                               // z order
    bool m_bRemoveOnDestroy;                // the destructor removes the objects from the mode
    ORV::SmartPtr<Table> m_pFrameTable;     // the frame; null without one
    ORV::String m_sFrameStyle;              // theme frame style name
    ORV::String m_sOldFrameSpec;            // borders and size of the frame last built
    ORV::List<AttachedSprite*> m_lAttached; // owned records
    GameMode* m_pOwner;                     // receives the sprites; not owned
    int m_nSizeFlags;                       // SizeFlags
    Rect m_extraBorder;                     // margins between content and frame
    ORV::Hash<ORV::String, ORV::SmartPtr<IVisualObject>> m_hNamedItems; // by name
    ORV::List<ORV::SmartPtr<Table>> m_lChildTables;                     // tables in cells, in order added
    int m_nCellZOffset;  // z of a cell's first layer above the table's z
    int m_nLayerZOffset; // z step between a cell's layers
    ORV::String m_sName; // for diagnostics

    static int s_nLayoutDepth; // layout passes running now, -1 when none
};
