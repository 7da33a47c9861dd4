// Theme: the look of the user interface. A theme holds named button styles, named frame styles,
// named fonts, two separator images, the default mouse cursor, the slider and radio-button images
// and the slider settings. The application holds the current theme (GameApp::setTheme); controls
// ask it for fonts, images and sounds.
//
// A constructed theme is usable: it has the bitmap font "System::DefaultFont" (a SimpleFont cut
// from the image "Fenlow::SystemFont") and the plain grey frame style "System::DefaultFrame".
// Theme::load then fills it from a theme file, a line-oriented text resource of commands and font
// blocks; loading stops at the first error and keeps what was read up to there.
//
// Names: button-style, frame-style, frame-part and button-state names are case-insensitive (kept
// lower-cased); font names are case-sensitive. Image and sample names go to the application's
// caches as written.
//
// The theme owns its button and frame styles (and through them their decorations); it shares
// fonts and images. It also holds the process-wide table of font factories that font blocks
// name with their "class" line: the platform registers its TrueType factory and the application
// the bitmap-font factories at start-up. Main thread only; needs the application object
// (GameApp::get) for images, samples and resources.
#pragma once

#include "fenlow/core/color.h"
#include "fenlow/core/rect.h"
#include "fenlow/graphics/font.h"
#include "fenlow/graphics/image.h"
#include "fenlow/platform/audiodriver.h"
#include "orv2/hash_impl.h"
#include "orv2/list_impl.h"
#include "orv2/random.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

namespace ORV {
class TokenFileReader;
}
class GameMode;
class Table;

// An extra image placed on a frame part (corners of frame images, every part of frame tables).
struct Decoration {
    Decoration(ORV::SmartPtr<Image> pImg, bool bIgnore) : pImage(pImg), bIgnoreSize(bIgnore) {}

    ORV::SmartPtr<Image> pImage; // the picture
    bool bIgnoreSize;            // placed even when larger than the frame
};

// How frames of one style are built from part images: four corners, four edges (a middle piece
// with optional side pieces next to the corners) and a back image for the inside. A plain record
// filled by the theme file; owns its decorations.
class FrameStyle {
public:
    // Part indices (the frame-part names of theme files in brackets).
    enum Part {
        kTop = 0,          // "top": middle of the top edge
        kBottom = 1,       // "bottom" or "down": middle of the bottom edge
        kLeft = 2,         // "left": middle of the left edge
        kRight = 3,        // "right": middle of the right edge
        kUpperLeft = 4,    // "ul" corner
        kUpperRight = 5,   // "ur" corner
        kLowerLeft = 6,    // "ll" corner
        kLowerRight = 7,   // "lr" corner
        kLeftTop = 8,      // "lt": left edge, side piece next to "ul"
        kLeftBottom = 9,   // "lb": left edge, side piece next to "ll"
        kRightTop = 10,    // "rt": right edge, side piece next to "ur"
        kRightBottom = 11, // "rb": right edge, side piece next to "lr"
        kTopLeft = 12,     // "tl": top edge, side piece next to "ul"
        kTopRight = 13,    // "tr": top edge, side piece next to "ur"
        kBottomLeft = 14,  // "bl": bottom edge, side piece next to "ll"
        kBottomRight = 15, // "br": bottom edge, side piece next to "lr"
        kBack = 16,        // "back": the inside
        kPartCount = 17
    };
    // The four edges of a frame; each runs from a first corner over a first side piece, the
    // middle and a second side piece to a second corner.
    enum Edge {
        kTopEdge = 0,    // horizontal: ul, tl, top, tr, ur
        kBottomEdge = 1, // horizontal: ll, bl, bottom, br, lr
        kLeftEdge = 2,   // vertical: ul, lt, left, lb, ll
        kRightEdge = 3,  // vertical: ur, rt, right, rb, lr
        kEdgeCount = 4
    };
    // The parts of an edge in order, and its direction.
    struct EdgeParts {
        bool bVertical;
        int nFirstCorner;
        int nFirstSide;
        int nMiddle;
        int nSecondSide;
        int nSecondCorner;
    };
    static const EdgeParts& getEdgeParts(int nEdge);

    // No parts, no decorations, borders 0, every flag false.
    FrameStyle();
    // Deletes the decorations.
    virtual ~FrameStyle();
    FrameStyle(const FrameStyle&) = delete;
    FrameStyle& operator=(const FrameStyle&) = delete;

    int nBorderTop; // frame thickness on each side
    int nBorderLeft;
    int nBorderBottom;
    int nBorderRight;
    ORV::SmartPtr<Image> lFramePart[kPartCount]; // each part's image (the last one given); may be null
    bool bFrameFixed[kPartCount];                // the part keeps its own size, never cut to fit
    ORV::List<ORV::SmartPtr<Image>> lVariants[kPartCount]; // every image given for the part, in order
    ORV::List<Decoration*> lDecorations[kPartCount];       // extra images per part; owned
    bool bHasEdges;                                        // some part other than "back" was given
    bool bHasAlpha;                                        // some part image has an alpha channel
    bool bBordersExplicit;                                 // the borders came from "border_udlr"
};

// How the theme draws a button in each of its four states, and the sounds it plays. A plain
// record filled by the theme file.
class ButtonStyle {
public:
    // Button states (their names in theme files in brackets).
    enum State {
        kNormal = 0,      // "normal"
        kPushed = 1,      // "pushed"
        kHighlighted = 2, // "highlight"
        kDisabled = 3,    // "disabled"
        kStateCount = 4
    };

    // Every state: font "", no image, white text not marked set, offset (0, 0) but (3, 3) when
    // pushed. No resizing, caps 0, no tile rounding, padding 20; the events "clicked" and
    // "highlighted" with empty sample lists, neither marked set.
    ButtonStyle();
    virtual ~ButtonStyle() {}
    ButtonStyle(const ButtonStyle&) = delete;
    ButtonStyle& operator=(const ButtonStyle&) = delete;

    ORV::String sFontName[kStateCount];       // theme font of the caption; "" means "Theme::Button"
    ORV::SmartPtr<Image> pImage[kStateCount]; // background image; may be null
    int nTextOffsetX[kStateCount];            // caption offset from the button's centre
    int nTextOffsetY[kStateCount];
    Color clrText[kStateCount];  // caption colour, used where bColorSet
    bool bColorSet[kStateCount]; // clrText overrides the font's colour
    bool bResize;                // the width follows the caption or the caller
    int nLeftCap;                // background columns never repeated, left
    int nRightCap;               // and right
    bool bTileCenter;            // a resized width is rounded to whole middle tiles
    int nPadding;                // pixels each side of the caption of a resizing button
    ORV::Hash<ORV::String, ORV::List<ORV::SmartPtr<Sample>>> hSounds; // event -> samples
    ORV::Hash<ORV::String, bool> hSoundsSet; // event -> got samples from this style's lines
};

class Theme : public ORV::RefCountedObject {
public:
    // Slider styles.
    enum SliderStyle { kSliderEmptyFull = 0, kSliderFrontBack = 1 };

    // Built-in defaults: the font "System::DefaultFont" and the frame style
    // "System::DefaultFrame" (its borders computed from its parts). Needs the application and the
    // image "Fenlow::SystemFont" (the lookup errors pass through).
    Theme();
    // Deletes every button and frame style.
    ~Theme() override;
    Theme(const Theme&) = delete;
    Theme& operator=(const Theme&) = delete;

    // Reads the theme file, a resource fetched through GameApp::getResource (whose
    // ResourceException a missing file gives). The name becomes the theme's name and the text
    // prefix the name followed by "::"; default button and frame styles are stored under "".
    // Errors of the file are exceptions: an unknown command BadStateException "Theme::load :
    // Unknown command <command>", a short line the list's "List index out of range : %d (have
    // %d)", an unknown state or part name the hash's "Hash key not found : <name>", an unknown
    // slider style FatalErrorException "Unknown slider style '<word>'". Meant for a freshly
    // constructed theme.
    void load(const char* pFile);
    // The loaded file's name; "" before load.
    ORV::String getName() const { return m_sName; }
    // Prefix of image names that stand in for rendered button captions.
    ORV::String getTextPrefix() const { return m_sTextPrefix; }

    // ---- Fonts ----

    // A new copy of the font under name + the font suffix, else under name, else (after
    // GameApp::reportMissingResource("[font] <name>")) of "System::DefaultFont". Only a missing
    // default font is an error ("Assertion failed : false"). Writes the name into the trace.
    ORV::SmartPtr<Font> getFont(const char* pName);
    // name + the font suffix, or name alone, is a font of the theme.
    bool hasFont(const char* pName);
    // Stores or replaces the font under the name (case kept).
    void addFont(const char* pName, ORV::SmartPtr<Font> pFont);
    // Appended to a font name for the first lookup.
    void setFontSuffix(const char* pSuffix) { m_sFontSuffix = pSuffix; }
    ORV::String getFontSuffix() const { return m_sFontSuffix; }
    // Enters the factory under the lower-cased class name; a later registration under the same
    // name replaces the earlier one.
    static void registerFontFactory(const ORV::String& sClassName, ORV::SmartPtr<FontFactory> pFactory);
    // A new font from the factory registered under the lower-cased class name, made from the
    // arguments. An unknown class throws FatalErrorException "Can't find factory for font class
    // '<lower-cased name>'"; the factory's own errors pass through.
    static ORV::SmartPtr<Font> createFont(const ORV::String& sClassName, const ORV::List<ORV::String>& lArgs);

    // ---- Styles ----

    // The style under the lower-cased name (null counts as ""); a missing one throws the hash's
    // FatalErrorException "Hash key not found : <name>".
    ButtonStyle* getButtonStyle(const char* pName);
    // The theme font a caption of the style is drawn in for the state (0..3): the style's font
    // name, else "Theme::Button".
    ORV::SmartPtr<Font> getCaptionFont(const ButtonStyle& style, int nState);
    bool hasButtonStyle(const char* pName);
    bool hasFrameStyle(const char* pName);
    // The style under the lower-cased name (null counts as ""), which is written into the trace;
    // a missing one fails "Assertion failed : m_hFrmStyle.hasKey(sKey)".
    FrameStyle* getFrameStyle(const char* pName);
    // The index of a frame-part name in any case ("down" is "bottom"); an unknown name throws
    // the hash's "Hash key not found : <lower-cased name>".
    static int getFramePartIndex(const char* pPart);
    // The index of a button-state name in any case; unknown names throw as above.
    static int getButtonStateIndex(const char* pState);

    // ---- Frame style data ----

    // The image becomes the part's image and joins its variants; the style gets alpha when the
    // image has it and edges when the part is not "back"; bFixed sets the part's fixed flag (a
    // later call without it does not clear it). The part name as in getFramePartIndex.
    void setFramePart(FrameStyle* pStyle, const char* pPart, ORV::SmartPtr<Image> pImage, bool bFixed);
    // Borders from the parts: top = height of "top", bottom = height of "bottom", left = width
    // of "left", right = width of "right"; a missing part counts 0.
    static void computeFrameBorders(FrameStyle* pStyle);
    // The style's borders as a Rect (top, left, bottom, right).
    Rect getFrameBorders(const char* pStyle);
    // The style has a part other than "back".
    bool frameHasEdges(const char* pStyle);
    // The style's "back" part; may be null.
    ORV::SmartPtr<Image> getFrameBackImage(const char* pStyle);
    // No edges, and a back image exists.
    bool isPlainBackFrame(const char* pStyle);
    // Replaces the wanted size by the size the style builds: the four edges are laid out (top
    // and bottom for nW, left and right for nH); the two horizontal totals must agree
    // ("Assertion failed : nTopW == nBotW"), and so must the vertical ones ("Assertion failed :
    // nLeftH == nRightH"). A style that cannot build an edge (a missing corner or middle piece,
    // a piece of size 0, mismatched side pieces) fails when it is measured, not when loaded.
    void adjustFrameSize(int& nW, int& nH, const char* pStyle);
    // A frame image of the size adjustFrameSize gives: the back tiled from the top-left, the four
    // edges (pieces drawn at random among each part's variants), the corners last, then one
    // decoration per corner part that has any. Cached in the application's image cache under
    // "Frm::<style>::<W>x<H>" while the theme caches images.
    ORV::SmartPtr<Image> getFrameImage(int nW, int nH, const char* pStyle);
    // A frame of the adjusted size as a Table of sprites of the owner mode (one sprite per corner,
    // piece and back tile; only small sub-images are made), with the decorations of every part
    // attached. Every sprite is added to the owner mode.
    ORV::SmartPtr<Table> createFrameTable(GameMode* pOwner, int nW, int nH, const char* pStyle);
    // One edge of a frame table, nLength long and nThickness thick, from the parts given by
    // index (FrameStyle::Part); horizontal edges carry their corners, vertical ones do not.
    ORV::SmartPtr<Table> createFrameEdgeTable(GameMode* pOwner, bool bVertical, int nLength, int nThickness,
                                              int nFirstCorner, int nFirstSide, int nMiddle, int nSecondSide,
                                              int nSecondCorner, const char* pStyle);
    // The image itself when it is no thicker than nThickness across the edge (its height for a
    // horizontal edge, its width for a vertical one); else a sub-image keeping the outer rows or
    // columns: the first ones when bAtStart (top and left edges), the last ones otherwise.
    static ORV::SmartPtr<Image> cropToThickness(ORV::SmartPtr<Image> pImage, int nThickness, bool bVertical,
                                                bool bAtStart);
    // Frame images are cached and reused.
    void setCacheImages(bool bCache) { m_bCacheImages = bCache; }
    bool isCachingImages() const { return m_bCacheImages; }
    // Draws the first decoration to try among several: the process's default generator.
    ORV::Random& getRandom() { return ORV::defaultRandom(); }

    // ---- Images and settings ----

    ORV::SmartPtr<Image> getDefaultCursor() const { return m_pDefaultCursor; }
    void setDefaultCursor(ORV::SmartPtr<Image> pImage) { m_pDefaultCursor = pImage; }
    // Without one, a blank 10 x 10 image is made once and kept.
    ORV::SmartPtr<Image> getLongSeparator();
    // Without one, the long separator is taken and kept.
    ORV::SmartPtr<Image> getShortSeparator();
    // Missing images are replaced once, and kept, by blank images of 100 x 25 (empty, full)
    // and 25 x 25 (thumb).
    void getSliderImages(ORV::SmartPtr<Image>& pEmpty, ORV::SmartPtr<Image>& pFull,
                         ORV::SmartPtr<Image>& pThumb);
    // The track range in pixels; true when the minimum is not -1 (none).
    bool getSliderRange(int& nMin, int& nMax) const;
    // The thumb's scale at the two ends of the track.
    void getSliderScale(float& fMin, float& fMax) const;
    // SliderStyle.
    int getSliderStyle() const { return m_nSliderStyle; }
    // Image name of the "frontback" palette.
    ORV::String getSliderPaletteName() const { return m_sSliderPalette; }
    // Missing images are replaced once, and kept, by blank images of 25 x 25 (unchecked) and
    // 35 x 35 (checked).
    void getRadioButtonImages(ORV::SmartPtr<Image>& pUnchecked, ORV::SmartPtr<Image>& pChecked);

    // ---- Button images ----

    // The image of a button of the style in the state (ButtonStyle::State) with the caption
    // pText, a string-table key or a literal caption: the state's background (resized to the
    // caption or to nWidth when the style resizes; nWidth -1 lets the caption decide) with the
    // caption centred on it, half transparent when disabled. A caption whose text names an
    // image (the text prefix followed by the looked-up text, or the text itself) shows that
    // image instead of rendered text. Cached under "<theme>::Btn::<style>::<text>_<w>_<state>"
    // (w is -1 for styles that do not resize), the caption under "Txt::" followed by that key.
    // An unknown style throws FatalErrorException "Unknown button style '<style>'"; a resizing
    // style whose background has no columns between its caps is refused by name.
    ORV::SmartPtr<Image> getButtonImage(const char* pText, int nState, int nWidth, const char* pStyle);
    // A text made to fit a caption of the style (the style must exist): on a background that
    // does not resize, in the style's font, cut short with "..." (Font::cutToWidth) to the
    // background's width less nMargin pixels each side; unchanged for a resizing style or one
    // without a background. For captions that show what a player typed, such as names.
    ORV::String fitCaption(const char* pText, const char* pStyle, int nMargin);
    // The caption colour of one state (0..3), or of all four for state 4, marked set so that it
    // overrides the font's colour. The style must exist (getButtonStyle).
    void setButtonTextColor(Color color, int nState, const char* pStyle);
    // The caption offset of one state, or of all four for state 4.
    void setButtonTextOffset(int nX, int nY, int nState, const char* pStyle);

    // ---- Sounds ----

    // One sample, drawn at random, of the style's "clicked" / "highlighted" list, or of the
    // default style's ("") when the style got no samples for that event; nothing when the list is
    // empty. The style must exist (getButtonStyle).
    void playClickSound(const char* pStyle);
    void playHighlightSound(const char* pStyle);

private:
    // Reads a font block from the reader up to its "}" line and stores the font under sName.
    // An unknown command throws BadStateException "Theme::loadFontSpec : Unknown command
    // <command>"; a style line before the block's "copy" or "class" line, and a block that makes
    // no font, throw BadStateException too.
    void loadFontSpec(const ORV::String& sName, ORV::TokenFileReader& reader);
    // Executes one line of the theme file (tokens of the current line of the reader).
    void loadCommand(ORV::TokenFileReader& reader, ButtonStyle*& pButtonStyle, FrameStyle*& pFrameStyle);
    // Borders from the parts for every frame style without "border_udlr".
    void finishFrameBorders();
    // Stores a new frame style under the lower-cased name, deleting one it replaces.
    FrameStyle* newFrameStyle(const ORV::String& sName);
    // The built-in default font and frame style.
    void createBuiltIns();
    // The sample list for the event of the style, or of the default style; plays one of it.
    void playStyleSound(const char* pStyle, const char* pEvent);
    // How an edge is built at some wanted length: its total length and how many side and middle
    // pieces it takes.
    struct EdgeLayout {
        int nTotal;   // length reached
        int nSides;   // side pieces, both sides together (an even number)
        int nMiddles; // middle pieces
    };
    // Lays out the edge (kTopEdge ... kRightEdge) of the style for the wanted length. Stretch
    // mode (no fixed piece): as many middles as cover the length, total = wanted. Fixed mode:
    // whole pieces added until the total reaches the wanted length.
    EdgeLayout layoutFrameEdge(const char* pStyleName, FrameStyle* pStyle, int nEdge, int nWanted);
    // A W x H image covered with copies of the style's "back" part from (0, 0).
    ORV::SmartPtr<Image> createTiledBack(int nW, int nH, const char* pStyleName, FrameStyle* pStyle);
    // Draws the pieces of one edge between its corners into the frame image.
    void drawFrameEdge(ORV::SmartPtr<Image> pFrame, FrameStyle* pStyle, int nEdge, const EdgeLayout& layout);
    // The decoration of the part to draw on a frame of nW x nH: from a random start, the first
    // whose image exists and that ignores size or fits; null when none does.
    Decoration* pickDecoration(FrameStyle* pStyle, int nPart, int nW, int nH);
    // The caption image of a button: a copy of the cached one, of a stand-in image, or rendered
    // with the state's font, with its insertion point at its centre.
    ORV::SmartPtr<Image> getButtonCaption(const ORV::String& sKey, const char* pText,
                                          const ORV::String& sLookup, const ORV::String& sDrawn,
                                          ButtonStyle* pStyle, int nState);
    // A blank image from the application, kept in slot unless slot has one already.
    static ORV::SmartPtr<Image>& blankIfMissing(ORV::SmartPtr<Image>& pSlot, int nW, int nH);

    // The table of font factories by lower-cased class name, made at its first use.
    static ORV::Hash<ORV::String, ORV::SmartPtr<FontFactory>>& getFontFactories();
    // Frame-part and button-state names to their indices, made at their first use.
    static ORV::Hash<ORV::String, int>& getFramePartNames();
    static ORV::Hash<ORV::String, int>& getButtonStateNames();

    ORV::Hash<ORV::String, ButtonStyle*> m_hBtnStyle;    // button styles by lower-cased name; owned
    ORV::Hash<ORV::String, FrameStyle*> m_hFrmStyle;     // frame styles by lower-cased name; owned
    ORV::Hash<ORV::String, ORV::SmartPtr<Font>> m_hFont; // fonts by name (case-sensitive)
    ORV::String m_sFontSuffix;                           // tried after a font name first
    ORV::SmartPtr<Image> m_pLongSeparator;               // null until given or first asked for
    ORV::SmartPtr<Image> m_pShortSeparator;              // null until given or first asked for
    ORV::String m_sName;                                 // the loaded theme file's name
    ORV::String m_sTextPrefix;                           // prefix of caption stand-in images
    ORV::SmartPtr<Image> m_pDefaultCursor;               // cursor installed with the theme; may be null
    bool m_bCacheImages;                                 // frame images are cached and reused
    ORV::SmartPtr<Image> m_pSliderFull;                  // filled track
    ORV::SmartPtr<Image> m_pSliderEmpty;                 // empty track
    ORV::SmartPtr<Image> m_pSliderThumb;                 // thumb
    int m_nSliderRangeMin;                               // track range in pixels; -1 none
    int m_nSliderRangeMax;
    float m_fSliderScaleMin; // thumb scale at the track's ends
    float m_fSliderScaleMax;
    int m_nSliderStyle;                     // SliderStyle
    ORV::String m_sSliderPalette;           // palette image of the "frontback" style
    ORV::SmartPtr<Image> m_pRadioUnchecked; // radio-button images
    ORV::SmartPtr<Image> m_pRadioChecked;
};
