/*
 * Reads a theme description line by line into tables of fonts, button styles and frame styles, and
 * composes frame and button images from them at the size asked for. The constructor puts in a
 * built-in font and frame first, so a font lookup has something to fall back on; load then adds to
 * the tables or replaces entries. A frame edge is measured before anything is painted, because
 * whole pieces can make the frame larger than requested. Composed images go into the application's
 * image cache under keys built from style, size, text and state, and font lookups hand out clones
 * that callers may change.
 */
#include "fenlow/ui/theme.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/app/helpers.h"
#include "fenlow/graphics/bitmapfont.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/ui/uitable.h"
#include "orv2/error.h"
#include "orv2/resource.h"
#include "orv2/tokenfilereader.h"

#include <algorithm>
#include <iterator>

using ORV::Hash;
using ORV::isNULL;
using ORV::List;
using ORV::notNULL;
using ORV::SmartPtr;
using ORV::String;

namespace {

// Names of the built-ins.
const char* const kDefaultFontName = "System::DefaultFont";
const char* const kDefaultFrameName = "System::DefaultFrame";
const char* const kSystemFontImage = "Fenlow::SystemFont";

// The sound events of button styles.
const char* const kEventClicked = "clicked";
const char* const kEventHighlighted = "highlighted";

// A number of the theme file as a colour channel: held at 0..255 instead of wrapping.
int channel(const String& sValue) {
    return std::min(255, std::max(0, ORV::toInt(sValue.c_str())));
}

// Alignment words of a font block's "textalign" line and their flags.
struct AlignWord {
    const char* pWord; // lower-cased
    int nFlags;        // Font alignment flags
};
// The flags are single bits except "middle", which is vcenter and hcenter together: 0x20 | 4 =
// 0x24. A line "left middle" therefore gives 1 | 0x24 = 0x25.
const AlignWord kAlignWords[] = {{"middle", 0x24}, {"left", 1},       {"right", 2},  {"top", 8},
                                 {"bottom", 0x10}, {"vcenter", 0x20}, {"hcenter", 4}};

// A line of the theme file whose values cannot be used: BadStateException "Theme::load :
// <reason> (line <n>: <line>)", the line numbered from 1.
[[noreturn]] void throwBadLine(const ORV::TokenFileReader& reader, const char* pReason) {
    ORV_THROW(ORV::BadStateException, String::format("Theme::load : %s (line %d: %s)", pReason,
                                                     reader.getLineNumber() + 1, reader.getLine().c_str())
                                          .c_str());
}

// A text from a caller's pointer: null counts as "".
String keyOf(const char* pName) {
    // Styles, frame parts and button states are all looked up through this lower-cased form, so
    // case does not matter in their names. The empty key is the unnamed style that load creates.
    return String(pName != nullptr ? pName : "").toLower();
}

} // namespace

// ---- Style records ----

const FrameStyle::EdgeParts& FrameStyle::getEdgeParts(int nEdge) {
    // nEdge indexes the rows directly, so they must stay in the order of the edge constants.
    // Within a row the parts run from left to right or from top to bottom, the order in which
    // drawFrameEdge lays them.
    static const EdgeParts kEdges[kEdgeCount] = {
        {false, kUpperLeft, kTopLeft, kTop, kTopRight, kUpperRight},
        {false, kLowerLeft, kBottomLeft, kBottom, kBottomRight, kLowerRight},
        {true, kUpperLeft, kLeftTop, kLeft, kLeftBottom, kLowerLeft},
        {true, kUpperRight, kRightTop, kRight, kRightBottom, kLowerRight}};
    ORV_ASSERT(nEdge >= 0 && nEdge < kEdgeCount);
    return kEdges[nEdge];
}

// With bBordersExplicit false the border numbers are provisional: finishFrameBorders replaces them
// with the sizes of the edge images unless a border_udlr line sets the flag.
FrameStyle::FrameStyle()
    : nBorderTop(0), nBorderLeft(0), nBorderBottom(0), nBorderRight(0), bHasEdges(false), bHasAlpha(false),
      bBordersExplicit(false) {
    for (bool& bFixed : bFrameFixed) {
        bFixed = false;
    }
}

FrameStyle::~FrameStyle() {
    // Decorations are held by raw pointer and belong to the style, while the part images are
    // counted and go by themselves.
    for (List<Decoration*>& lList : lDecorations) {
        lList.clearAndDelete();
    }
}

ButtonStyle::ButtonStyle()
    : bResize(false), nLeftCap(0), nRightCap(0), bTileCenter(false), nPadding(20), hSounds(97),
      hSoundsSet(97) {
    for (int i = 0; i < kStateCount; ++i) {
        // Until a theme says otherwise, the caption of a pushed button sits 3 pixels right of and
        // below its place in the other states.
        nTextOffsetX[i] = i == kPushed ? 3 : 0;
        nTextOffsetY[i] = i == kPushed ? 3 : 0;
        clrText[i] = Color(255, 255, 255, 255);
        // While this is false, clrText is ignored and the caption keeps the colour of its font
        // (see getButtonCaption).
        bColorSet[i] = false;
    }
    // Both events start with an empty list and a cleared flag. The flag, not the list, tells
    // playStyleSound whether to use this style's sounds or those of the unnamed style.
    for (const char* pEvent : {kEventClicked, kEventHighlighted}) {
        hSounds.set(pEvent, List<SmartPtr<Sample>>());
        hSoundsSet.set(pEvent, false);
    }
}

// ---- Construction and loading ----

Theme::Theme()
    : m_hBtnStyle(97), m_hFrmStyle(97), m_hFont(97), m_bCacheImages(true), m_nSliderRangeMin(-1),
      m_nSliderRangeMax(-1), m_fSliderScaleMin(1.0f), m_fSliderScaleMax(1.0f),
      m_nSliderStyle(kSliderEmptyFull) {
    ORV_TRACE("Theme::Theme");
    // Done before any file is read, because getFont answers unknown names with the built-in font.
    createBuiltIns();
}

// Both tables hold raw pointers and are the owners of their styles, so pointers handed out by
// getButtonStyle and getFrameStyle end with the theme.
Theme::~Theme() {
    m_hBtnStyle.clearAndDelete();
    m_hFrmStyle.clearAndDelete();
}

void Theme::createBuiltIns() {
    ORV_TRACE("Theme::createBuiltIns");
    GameApp* pApp = GameApp::get();
    // The built-ins are made from application images, so a theme can only be constructed once the
    // application exists.
    ORV_ASSERT(pApp);

    SmartPtr<SimpleFont> pFont = new SimpleFont();
    pFont->loadGlyphs(pApp->getImage(kSystemFontImage));
    addFont(kDefaultFontName, pFont);

    FrameStyle* pStyle = newFrameStyle(kDefaultFrameName);
    const Color grey(128, 128, 128, 255);
    SmartPtr<Image> pBack = pApp->createImage(100, 100, 0);
    SmartPtr<Image> pCorner = pApp->createImage(5, 5, 0);
    SmartPtr<Image> pHorizontal = pApp->createImage(100, 5, 0);
    SmartPtr<Image> pVertical = pApp->createImage(5, 100, 0);
    pCorner->fill(grey);
    pHorizontal->fill(grey);
    pVertical->fill(grey);
    // The parts go through setFramePart, as those of a theme file do, so that the variants list
    // and the edge flag are filled in too; drawFrameEdge picks its pieces from the variants and
    // not from lFramePart.
    setFramePart(pStyle, "back", pBack, false);
    setFramePart(pStyle, "top", pHorizontal, false);
    setFramePart(pStyle, "bottom", pHorizontal, false);
    setFramePart(pStyle, "right", pVertical, false);
    setFramePart(pStyle, "left", pVertical, false);
    // One 5 x 5 image serves as all four corners, matching the thickness of the edge strips.
    for (const char* pCornerName : {"ul", "ur", "ll", "lr"}) {
        setFramePart(pStyle, pCornerName, pCorner, false);
    }
    // Gives 5 pixels on each side: the height of the horizontal strip and the width of the
    // vertical one.
    computeFrameBorders(pStyle);
}

// Starts a style from nothing, even when the name is taken. Pointers to the earlier style of that
// name are dead after this call, so fetch them again from getFrameStyle.
FrameStyle* Theme::newFrameStyle(const String& sName) {
    ORV_TRACE("Theme::newFrameStyle");
    String sKey = sName.toLower();
    // The replaced style is ours: deleting it keeps the table the only owner of its styles.
    if (m_hFrmStyle.hasKey(sKey)) {
        delete m_hFrmStyle.remove(sKey);
    }
    FrameStyle* pStyle = new FrameStyle();
    m_hFrmStyle.set(sKey, pStyle);
    return pStyle;
}

// Only the unnamed button and frame styles, the slider range, scale and style, the theme name and
// the text prefix start afresh. Named styles, fonts and images from an earlier load stay until a
// line of this file replaces them.
void Theme::load(const char* pFile) {
    ORV_TRACE("Theme::load");
    ORV::setTraceArg(pFile);
    GameApp* pApp = GameApp::get();
    ORV_ASSERT(pApp);
    m_sName = pFile;
    // The default prefix for caption images is the file name and "::"; a textprefix line can
    // replace it.
    m_sTextPrefix = m_sName + "::";

    if (m_hBtnStyle.hasKey("")) {
        delete m_hBtnStyle.remove("");
    }
    // The unnamed styles are the current ones until the first buttonstyle or framestyle line, so
    // settings at the top of a file land in them. The unnamed button style also supplies the
    // sounds of styles that have none.
    ButtonStyle* pButtonStyle = new ButtonStyle();
    m_hBtnStyle.set("", pButtonStyle);
    FrameStyle* pFrameStyle = newFrameStyle("");

    m_fSliderScaleMin = 1.0f;
    m_fSliderScaleMax = 1.0f;
    // -1 marks a range that was not given, and getSliderRange tests for it.
    m_nSliderRangeMin = -1;
    m_nSliderRangeMax = -1;
    m_nSliderStyle = kSliderEmptyFull;

    try {
        SmartPtr<ORV::Resource> pResource = pApp->getResource(pFile);
        String sText = pResource->toString();
        ORV::TokenFileReader reader(sText.c_str());
        while (!reader.isEmpty()) {
            reader.nextLine();
            // Both style pointers are passed by reference: a buttonstyle or framestyle line
            // redirects them, and the lines that follow then apply to that style.
            loadCommand(reader, pButtonStyle, pFrameStyle);
        }
    } catch (...) {
        // The styles read so far stay usable: they get their borders as after a whole file.
        finishFrameBorders();
        throw;
    }
    finishFrameBorders();
}

// Borders are worked out once all lines are read, since a later frame line may still replace an
// edge image. Styles from earlier loads and the built-in frame are gone over as well, with the
// same result if their images have not changed.
void Theme::finishFrameBorders() {
    ORV_TRACE("Theme::finishFrameBorders");
    List<FrameStyle*> lStyles = m_hFrmStyle.getValues();
    for (int i = 0; i < lStyles.getLength(); ++i) {
        if (!lStyles[i]->bBordersExplicit) {
            computeFrameBorders(lStyles[i]);
        }
    }
}

// Carries out one line. Commands with several values, such as border_udlr or sliderimages, first
// read them all into locals and only then store them, so a line that fails on a missing or bad
// value leaves no half-changed setting. Keep that order when adding commands.
void Theme::loadCommand(ORV::TokenFileReader& reader, ButtonStyle*& pButtonStyle, FrameStyle*& pFrameStyle) {
    ORV_TRACE("Theme::loadCommand");
    GameApp* pApp = GameApp::get();
    List<String>& lTok = reader.getTokens();
    String sCommand = lTok[0].toLower();
    ORV::setTraceArg(reader.getLine().c_str());
    int nCount = lTok.getLength();
    auto image = [&](int i) { return pApp->getImage(lTok[i].c_str()); };
    auto number = [&](int i) { return ORV::toInt(lTok[i].c_str()); };

    if (sCommand == "buttonstyle") {
        String sKey = lTok[1].toLower();
        // A buttonstyle line for a known name reopens that style and adds to it, unlike
        // framestyle, which begins again with an empty one.
        if (!m_hBtnStyle.hasKey(sKey)) {
            m_hBtnStyle.set(sKey, new ButtonStyle());
        }
        pButtonStyle = m_hBtnStyle.get(sKey);
    } else if (sCommand == "buttonimage") {
        int nState = getButtonStateIndex(lTok[1].c_str());
        pButtonStyle->pImage[nState] = image(2);
    } else if (sCommand == "buttontextoffset") {
        int nState = getButtonStateIndex(lTok[1].c_str());
        int nX = number(2);
        int nY = number(3);
        pButtonStyle->nTextOffsetX[nState] = nX;
        pButtonStyle->nTextOffsetY[nState] = nY;
    } else if (sCommand == "buttonfont") {
        // nCount includes the command word. With one argument the font applies to all states; with
        // two, the first names the state: "buttonfont Title" against "buttonfont pushed Title".
        if (nCount == 2) {
            for (String& sFont : pButtonStyle->sFontName) {
                sFont = lTok[1];
            }
        } else {
            int nState = getButtonStateIndex(lTok[1].c_str());
            pButtonStyle->sFontName[nState] = lTok[2];
        }
    } else if (sCommand == "buttoncap") {
        int nLeft = number(1);
        // A single number serves both ends: "buttoncap 8" means 8 and 8.
        int nRight = nCount == 2 ? nLeft : number(2);
        pButtonStyle->nLeftCap = nLeft;
        pButtonStyle->nRightCap = nRight;
    } else if (sCommand == "resizebuttons") {
        // Anything but "false" switches resizing on, whereas tilecenter below needs the exact word
        // "true".
        pButtonStyle->bResize = lTok[1].toLower() != "false";
    } else if (sCommand == "tilecenter") {
        pButtonStyle->bTileCenter = lTok[1].toLower() == "true";
    } else if (sCommand == "buttonsound") {
        String sEvent = lTok[1].toLower();
        SmartPtr<Sample> pSample = pApp->getSample(lTok[2].c_str());
        // Repeated lines for one event collect alternatives, of which playStyleSound picks one at
        // random. Setting the flag afterwards cuts the style off from the unnamed style's sounds
        // for this event only.
        pButtonStyle->hSounds.getOrCreate(sEvent).append(pSample);
        pButtonStyle->hSoundsSet.set(sEvent, true);
    } else if (sCommand == "framestyle") {
        // Drops whatever a style of this name held before, including its decorations and its
        // explicit borders.
        pFrameStyle = newFrameStyle(lTok[1]);
    } else if (sCommand == "frame") {
        SmartPtr<Image> pImage = image(2);
        bool bFixed = false;
        for (int i = 3; i < nCount; ++i) {
            // The word may stand anywhere after the image, and words other than "fixed" are passed
            // over.
            bFixed = bFixed || lTok[i].toLower() == "fixed";
        }
        setFramePart(pFrameStyle, lTok[1].c_str(), pImage, bFixed);
    } else if (sCommand == "decoration") {
        int nPart = getFramePartIndex(lTok[1].c_str());
        SmartPtr<Image> pImage = image(2);
        bool bIgnoreSize = nCount > 3 && lTok[3].toLower() == "ignoresize";
        // The style takes ownership of the new decoration and deletes it in its destructor.
        pFrameStyle->lDecorations[nPart].append(new Decoration(pImage, bIgnoreSize));
    } else if (sCommand == "border_udlr") {
        int nUp = number(1);
        int nDown = number(2);
        int nLeft = number(3);
        int nRight = number(4);
        pFrameStyle->nBorderTop = nUp;
        pFrameStyle->nBorderBottom = nDown;
        pFrameStyle->nBorderLeft = nLeft;
        pFrameStyle->nBorderRight = nRight;
        // Keeps finishFrameBorders from overwriting these four numbers with the image sizes.
        pFrameStyle->bBordersExplicit = true;
    } else if (sCommand == "defaultcursor") {
        SmartPtr<Image> pImage = image(1);
        // Four tokens are the command, the image, x and y; with any other count the insertion
        // point is left alone.
        if (nCount == 4) {
            pImage->setInsPoint(number(2), number(3));
        }
        m_pDefaultCursor = pImage;
    } else if (sCommand == "longseparator") {
        m_pLongSeparator = image(1);
    } else if (sCommand == "shortseparator") {
        m_pShortSeparator = image(1);
    } else if (sCommand == "textprefix") {
        m_sTextPrefix = lTok[1];
    } else if (sCommand == "sliderimages") {
        SmartPtr<Image> pEmpty = image(1);
        SmartPtr<Image> pFull = image(2);
        SmartPtr<Image> pThumb = image(3);
        m_pSliderEmpty = pEmpty;
        m_pSliderFull = pFull;
        m_pSliderThumb = pThumb;
    } else if (sCommand == "sliderstyle") {
        String sStyle = lTok[1].toLower();
        if (sStyle == "emptyfull") {
            m_nSliderStyle = kSliderEmptyFull;
        } else if (sStyle == "frontback") {
            // Read before the style changes, so that a frontback line without a palette fails and
            // leaves the earlier style in force.
            String sPalette = lTok[2];
            m_nSliderStyle = kSliderFrontBack;
            m_sSliderPalette = sPalette;
        } else {
            ORV_THROW(ORV::FatalErrorException,
                      String::format("Unknown slider style '%s'", lTok[1].c_str()).c_str());
        }
    } else if (sCommand == "sliderrange") {
        int nMin = number(1);
        int nMax = number(2);
        // Sliders divide by the track's length: an empty or reversed track is refused here,
        // where the file can be named, rather than failing in the first slider.
        if (nMax <= nMin) {
            throwBadLine(reader, "the slider track must end after it starts");
        }
        m_nSliderRangeMin = nMin;
        m_nSliderRangeMax = nMax;
    } else if (sCommand == "sliderscale") {
        float fMin = ORV::toFloat(lTok[1].c_str());
        float fMax = ORV::toFloat(lTok[2].c_str());
        // A thumb of scale 0 (or less) has no size to draw or to hit.
        if (!(fMin > 0.0f) || !(fMax > 0.0f)) {
            throwBadLine(reader, "slider thumb scales must be above 0");
        }
        m_fSliderScaleMin = fMin;
        m_fSliderScaleMax = fMax;
    } else if (sCommand == "radiobuttonimages") {
        SmartPtr<Image> pUnchecked = image(1);
        SmartPtr<Image> pChecked = image(2);
        m_pRadioUnchecked = pUnchecked;
        m_pRadioChecked = pChecked;
    } else if (sCommand == "font") {
        // A copy is needed: lTok refers to the reader's token list, which changes as loadFontSpec
        // reads on.
        String sName = lTok[1];
        loadFontSpec(sName, reader);
    } else if (sCommand == "imagecopy") {
        // Cloned so that a later imageinspos line for the new name does not move the insertion
        // point of the source.
        SmartPtr<Image> pCopy = image(1)->clone();
        pApp->addImage(lTok[2].c_str(), pCopy);
    } else if (sCommand == "imageinspos") {
        SmartPtr<Image> pImage = image(1);
        String sX = lTok[2].trim();
        String sY = lTok[3].trim();
        pImage->setInsPoint(resolveAlignedCoordinate(sX.c_str(), pImage.get(), true),
                            resolveAlignedCoordinate(sY.c_str(), pImage.get(), false));
    } else {
        ORV_THROW(ORV::BadStateException,
                  String::format("Theme::load : Unknown command %s", sCommand.c_str()).c_str());
    }
}

// Reads on from the line after "font" up to the closing brace, using up the reader's lines itself.
// The font is added to the table only at "}", so a block that fails part way leaves the table as
// it was. A copy or class line must come before the settings; a second one starts from a new font
// and drops the settings made so far.
void Theme::loadFontSpec(const String& sName, ORV::TokenFileReader& reader) {
    ORV_TRACE("Theme::loadFontSpec");
    ORV::setTraceArg(sName.c_str());
    SmartPtr<Font> pFont;
    for (;;) {
        // At the end of the text this throws the list's index error: the block has no "}".
        reader.nextLine();
        List<String>& lTok = reader.getTokens();
        String sCommand = lTok[0].toLower();
        if (sCommand == "{") {
            continue;
        }
        if (sCommand == "}") {
            if (ORV::isNULL(pFont)) {
                ORV_THROW(
                    ORV::BadStateException,
                    String::format("Theme::loadFontSpec : Font %s has no copy or class line", sName.c_str())
                        .c_str());
            }
            addFont(sName.c_str(), pFont);
            return;
        }
        if (sCommand == "copy") {
            // getFont returns a clone, so the lines that follow change only the new font. An
            // unknown name is reported there and gives the built-in font instead of an error.
            pFont = getFont(lTok[1].c_str());
            continue;
        }
        if (sCommand == "class") {
            List<String> lArgs;
            // Token 1 is the class name, and everything after it goes to the factory as text.
            for (int i = 2; i < lTok.getLength(); ++i) {
                lArgs.append(lTok[i]);
            }
            pFont = createFont(lTok[1], lArgs);
            continue;
        }

        static const char* const kStyleCommands[] = {"copysettings", "textcolor",  "shadowcolor",
                                                     "shadowoffset", "drawshadow", "extralinespacing",
                                                     "textalign"};
        // Checked before the test for a missing font, so that a mistyped word is reported as
        // unknown rather than as standing too early.
        bool bKnown = std::any_of(std::begin(kStyleCommands), std::end(kStyleCommands),
                                  [&](const char* pCommand) { return sCommand == pCommand; });
        if (!bKnown) {
            ORV_THROW(ORV::BadStateException,
                      String::format("Theme::loadFontSpec : Unknown command %s", sCommand.c_str()).c_str());
        }
        if (ORV::isNULL(pFont)) {
            ORV_THROW(ORV::BadStateException,
                      String::format("Theme::loadFontSpec : %s before the copy or class line of font %s",
                                     sCommand.c_str(), sName.c_str())
                          .c_str());
        }

        if (sCommand == "copysettings") {
            SmartPtr<Font> pSource = getFont(lTok[1].c_str());
            pFont->copyStyle(*pSource);
        } else if (sCommand == "textcolor") {
            pFont->setColor(Color(channel(lTok[1]), channel(lTok[2]), channel(lTok[3]), 255));
        } else if (sCommand == "shadowcolor") {
            pFont->setShadowColor(Color(channel(lTok[1]), channel(lTok[2]), channel(lTok[3]), 255));
        } else if (sCommand == "shadowoffset") {
            pFont->setShadowOffset(ORV::toInt(lTok[1].c_str()));
        } else if (sCommand == "drawshadow") {
            pFont->setShadow(lTok[1].toLower() == "true");
        } else if (sCommand == "extralinespacing") {
            pFont->setLineSpacing(ORV::toInt(lTok[1].c_str()));
        } else { // "textalign"
            // Starting from 0 means that each textalign line replaces the alignment as a whole.
            // Words that are not in the table add nothing.
            int nFlags = 0;
            for (int i = 1; i < lTok.getLength(); ++i) {
                String sWord = lTok[i].toLower();
                if (sWord == "justify") {
                    // This is an assignment, so it drops the words before it, while later ones
                    // still add their bits: "top justify" gives 7, "justify top" gives 7 | 8 = 15.
                    nFlags = 7;
                    continue;
                }
                for (const AlignWord& word : kAlignWords) {
                    if (sWord == word.pWord) {
                        // Flags are bits: a repeated word cannot carry into another bit.
                        nFlags |= word.nFlags;
                    }
                }
            }
            pFont->setAlignment(nFlags);
        }
    }
}

// ---- Fonts ----

SmartPtr<Font> Theme::getFont(const char* pName) {
    ORV_TRACE("Theme::getFont");
    String sName = pName != nullptr ? pName : "";
    ORV::setTraceArg(sName.c_str());
    // The suffixed name goes first, so setting a suffix swaps in variants where they exist: with
    // suffix "_big", "Title" tries "Title_big" and then "Title".
    String sSuffixed = sName + m_sFontSuffix;
    if (m_hFont.hasKey(sSuffixed)) {
        // The caller gets its own copy. loadFontSpec and getButtonCaption rely on this when they
        // change the colour or style of the font they were given.
        return m_hFont.get(sSuffixed)->clone();
    }
    if (m_hFont.hasKey(sName)) {
        return m_hFont.get(sName)->clone();
    }
    // Ends the recursion: the fallback below calls this method with the default name, which would
    // repeat without end if that font were missing too.
    if (sName == kDefaultFontName) {
        ORV_ASSERT(false);
    }
    if (GameApp::get() != nullptr) {
        // An unknown font is reported but is not an error; the text then appears in the built-in
        // font.
        GameApp::get()->reportMissingResource((String("[font] ") + sName).c_str());
    }
    return getFont(kDefaultFontName);
}

bool Theme::hasFont(const char* pName) {
    ORV_TRACE("Theme::hasFont");
    String sName = pName != nullptr ? pName : "";
    // Tries the same two names as getFont, so false means that getFont would fall back to the
    // built-in font.
    return m_hFont.hasKey(sName + m_sFontSuffix) || m_hFont.hasKey(sName);
}

void Theme::addFont(const char* pName, SmartPtr<Font> pFont) {
    ORV_TRACE("Theme::addFont");
    // Font names keep their case, unlike style names. The table shares the caller's font object,
    // so changes made to it later show up in the clones handed out after them.
    m_hFont.set(pName != nullptr ? pName : "", pFont);
}

Hash<String, SmartPtr<FontFactory>>& Theme::getFontFactories() {
    // Made on first use, so that registering never depends on the order of static construction.
    static Hash<String, SmartPtr<FontFactory>> s_hFontFactories(97);
    return s_hFontFactories;
}

void Theme::registerFontFactory(const String& sClassName, SmartPtr<FontFactory> pFactory) {
    ORV_TRACE("Theme::registerFontFactory");
    // The class name is lower-cased here and in createFont, so both must go on doing it the same
    // way.
    getFontFactories().set(sClassName.toLower(), pFactory);
}

SmartPtr<Font> Theme::createFont(const String& sClassName, const List<String>& lArgs) {
    ORV_TRACE("Theme::createFont");
    String sKey = sClassName.toLower();
    ORV::setTraceArg(sKey.c_str());
    Hash<String, SmartPtr<FontFactory>>& hFactories = getFontFactories();
    // Checked first so that the error can name the class; in a font block this ends the load.
    if (!hFactories.hasKey(sKey)) {
        ORV_THROW(ORV::FatalErrorException,
                  String::format("Can't find factory for font class '%s'", sKey.c_str()).c_str());
    }
    return hFactories.get(sKey)->createFont(lArgs);
}

// ---- Styles ----

ButtonStyle* Theme::getButtonStyle(const char* pName) {
    ORV_TRACE("Theme::getButtonStyle");
    return m_hBtnStyle.get(keyOf(pName));
}

bool Theme::hasButtonStyle(const char* pName) {
    ORV_TRACE("Theme::hasButtonStyle");
    return m_hBtnStyle.hasKey(keyOf(pName));
}

bool Theme::hasFrameStyle(const char* pName) {
    ORV_TRACE("Theme::hasFrameStyle");
    return m_hFrmStyle.hasKey(keyOf(pName));
}

FrameStyle* Theme::getFrameStyle(const char* pName) {
    ORV_TRACE("Theme::getFrameStyle");
    String sKey = keyOf(pName);
    ORV::setTraceArg(sKey.c_str());
    // An unknown style stops here. The other frame methods fetch their style through this one and
    // so need no test of their own.
    ORV_ASSERT(m_hFrmStyle.hasKey(sKey));
    return m_hFrmStyle.get(sKey);
}

// Maps the words of the theme file to part indices; "down" is a second word for "bottom". The
// corners are ul, ur, ll and lr. Other two-letter names give the edge first and then the end of
// it: "lt" is the top end of the left edge, "tl" the left end of the top edge. Note that "ll" and
// "lr" are corners, not ends of the left edge.
Hash<String, int>& Theme::getFramePartNames() {
    static Hash<String, int> s_hParts = [] {
        Hash<String, int> hParts(97);
        const struct {
            const char* pName;
            int nPart;
        } kParts[] = {{"top", FrameStyle::kTop},        {"bottom", FrameStyle::kBottom},
                      {"down", FrameStyle::kBottom},    {"left", FrameStyle::kLeft},
                      {"right", FrameStyle::kRight},    {"ul", FrameStyle::kUpperLeft},
                      {"ur", FrameStyle::kUpperRight},  {"ll", FrameStyle::kLowerLeft},
                      {"lr", FrameStyle::kLowerRight},  {"lt", FrameStyle::kLeftTop},
                      {"lb", FrameStyle::kLeftBottom},  {"rt", FrameStyle::kRightTop},
                      {"rb", FrameStyle::kRightBottom}, {"tl", FrameStyle::kTopLeft},
                      {"tr", FrameStyle::kTopRight},    {"bl", FrameStyle::kBottomLeft},
                      {"br", FrameStyle::kBottomRight}, {"back", FrameStyle::kBack}};
        for (const auto& part : kParts) {
            hParts.set(part.pName, part.nPart);
        }
        return hParts;
    }();
    return s_hParts;
}

// The word for the third state is "highlight", while the sound event in buttonsound lines is
// "highlighted".
Hash<String, int>& Theme::getButtonStateNames() {
    static Hash<String, int> s_hStates = [] {
        Hash<String, int> hStates(97);
        hStates.set("normal", ButtonStyle::kNormal);
        hStates.set("pushed", ButtonStyle::kPushed);
        hStates.set("highlight", ButtonStyle::kHighlighted);
        hStates.set("disabled", ButtonStyle::kDisabled);
        return hStates;
    }();
    return s_hStates;
}

int Theme::getFramePartIndex(const char* pPart) {
    ORV_TRACE("Theme::getFramePartIndex");
    return getFramePartNames().get(keyOf(pPart));
}

int Theme::getButtonStateIndex(const char* pState) {
    ORV_TRACE("Theme::getButtonStateIndex");
    return getButtonStateNames().get(keyOf(pState));
}

// ---- Frame style data ----

void Theme::setFramePart(FrameStyle* pStyle, const char* pPart, SmartPtr<Image> pImage, bool bFixed) {
    ORV_TRACE("Theme::setFramePart");
    ORV_ASSERT(pStyle);
    int nPart = getFramePartIndex(pPart);
    // The newest image becomes the one that is measured, while all of them stay in the variants
    // list for drawFrameEdge to choose from. Variants of one part therefore need equal lengths,
    // since pieces are counted by the newest image's length but laid by their own.
    pStyle->lFramePart[nPart] = pImage;
    pStyle->lVariants[nPart].append(pImage);
    // One part with alpha is enough to give the whole composed frame an alpha channel. The flag is
    // not lowered when the part is replaced later.
    if (ORV::notNULL(pImage) && pImage->hasAlpha()) {
        pStyle->bHasAlpha = true;
    }
    // A style with only a back counts as having no edges, which isPlainBackFrame and getFrameImage
    // depend on.
    if (nPart != FrameStyle::kBack) {
        pStyle->bHasEdges = true;
    }
    // The fixed mark is only ever set here; a later frame line without the word does not clear it.
    if (bFixed) {
        pStyle->bFrameFixed[nPart] = true;
    }
}

void Theme::computeFrameBorders(FrameStyle* pStyle) {
    ORV_TRACE("Theme::computeFrameBorders");
    auto height = [&](int nPart) {
        return ORV::notNULL(pStyle->lFramePart[nPart]) ? pStyle->lFramePart[nPart]->getHeight() : 0;
    };
    auto width = [&](int nPart) {
        return ORV::notNULL(pStyle->lFramePart[nPart]) ? pStyle->lFramePart[nPart]->getWidth() : 0;
    };
    // Thickness comes from the middle pieces alone, and corners are not consulted. A missing piece
    // counts as 0, so a style with nothing but a back gets no borders.
    pStyle->nBorderTop = height(FrameStyle::kTop);
    pStyle->nBorderBottom = height(FrameStyle::kBottom);
    pStyle->nBorderLeft = width(FrameStyle::kLeft);
    pStyle->nBorderRight = width(FrameStyle::kRight);
}

Rect Theme::getFrameBorders(const char* pStyle) {
    ORV_TRACE("Theme::getFrameBorders");
    FrameStyle* pFrame = getFrameStyle(pStyle);
    // The rectangle carries four thicknesses, not a position: the built-in frame gives 5 in every
    // field.
    Rect borders;
    borders.top = pFrame->nBorderTop;
    borders.left = pFrame->nBorderLeft;
    borders.bottom = pFrame->nBorderBottom;
    borders.right = pFrame->nBorderRight;
    return borders;
}

bool Theme::frameHasEdges(const char* pStyle) {
    ORV_TRACE("Theme::frameHasEdges");
    return getFrameStyle(pStyle)->bHasEdges;
}

SmartPtr<Image> Theme::getFrameBackImage(const char* pStyle) {
    ORV_TRACE("Theme::getFrameBackImage");
    return getFrameStyle(pStyle)->lFramePart[FrameStyle::kBack];
}

bool Theme::isPlainBackFrame(const char* pStyle) {
    ORV_TRACE("Theme::isPlainBackFrame");
    FrameStyle* pFrame = getFrameStyle(pStyle);
    // True for a style that consists of nothing but its back image. Without a back the answer is
    // false as well.
    return !pFrame->bHasEdges && ORV::notNULL(pFrame->lFramePart[FrameStyle::kBack]);
}

// ---- Images and settings ----

SmartPtr<Image>& Theme::blankIfMissing(SmartPtr<Image>& pSlot, int nW, int nH) {
    // The blank is stored in the slot, so later calls return the same image, and the size asked
    // for matters only the first time.
    if (ORV::isNULL(pSlot)) {
        pSlot = GameApp::get()->createImage(nW, nH, 0);
    }
    return pSlot;
}

SmartPtr<Image> Theme::getLongSeparator() {
    ORV_TRACE("Theme::getLongSeparator");
    return blankIfMissing(m_pLongSeparator, 10, 10);
}

SmartPtr<Image> Theme::getShortSeparator() {
    ORV_TRACE("Theme::getShortSeparator");
    if (ORV::isNULL(m_pShortSeparator)) {
        // The long separator is shared, not copied, and stays in the short one's slot from then
        // on.
        m_pShortSeparator = getLongSeparator();
    }
    return m_pShortSeparator;
}

void Theme::getSliderImages(SmartPtr<Image>& pEmpty, SmartPtr<Image>& pFull, SmartPtr<Image>& pThumb) {
    ORV_TRACE("Theme::getSliderImages");
    pEmpty = blankIfMissing(m_pSliderEmpty, 100, 25);
    pFull = blankIfMissing(m_pSliderFull, 100, 25);
    pThumb = blankIfMissing(m_pSliderThumb, 25, 25);
}

bool Theme::getSliderRange(int& nMin, int& nMax) const {
    nMin = m_nSliderRangeMin;
    nMax = m_nSliderRangeMax;
    // The outputs are written either way; both are -1 when the theme gave no range, so callers
    // have to look at the result before using them.
    return m_nSliderRangeMin != -1;
}

void Theme::getSliderScale(float& fMin, float& fMax) const {
    fMin = m_fSliderScaleMin;
    fMax = m_fSliderScaleMax;
}

void Theme::getRadioButtonImages(SmartPtr<Image>& pUnchecked, SmartPtr<Image>& pChecked) {
    ORV_TRACE("Theme::getRadioButtonImages");
    pUnchecked = blankIfMissing(m_pRadioUnchecked, 25, 25);
    pChecked = blankIfMissing(m_pRadioChecked, 35, 35);
}

// ---- Sounds ----

void Theme::playClickSound(const char* pStyle) {
    ORV_TRACE("Theme::playClickSound");
    playStyleSound(pStyle, kEventClicked);
}

void Theme::playHighlightSound(const char* pStyle) {
    ORV_TRACE("Theme::playHighlightSound");
    playStyleSound(pStyle, kEventHighlighted);
}

void Theme::playStyleSound(const char* pStyle, const char* pEvent) {
    ORV_TRACE("Theme::playStyleSound");
    ButtonStyle* pButtonStyle = getButtonStyle(pStyle);
    // A style uses its own sounds for an event only after a buttonsound line for that event. A
    // style that sets just "clicked" still takes its "highlighted" sound from the unnamed style.
    bool bOwnList = pButtonStyle->hSoundsSet.hasKey(pEvent) && pButtonStyle->hSoundsSet.get(pEvent);
    ButtonStyle* pSource = bOwnList ? pButtonStyle : getButtonStyle("");
    if (!pSource->hSounds.hasKey(pEvent)) {
        return;
    }
    const List<SmartPtr<Sample>>& lSamples = pSource->hSounds.get(pEvent);
    // An empty list means silence and must not reach the random pick.
    if (!lSamples.isEmpty()) {
        GameApp::get()->playSample(ORV::pickRandom(lSamples), false, -1);
    }
}

// ---- Frame images ----

namespace {

// Used in messages only, but indexed by the edge and part constants, so both tables have to follow
// the order of those constants.
const char* const kEdgeNames[FrameStyle::kEdgeCount] = {"top", "bottom", "left", "right"};
const char* const kPartNames[FrameStyle::kPartCount] = {"top", "bottom", "left", "right", "ul",  "ur",
                                                        "ll",  "lr",     "lt",   "lb",    "rt",  "rb",
                                                        "tl",  "tr",     "bl",   "br",    "back"};

// A style name of a caller for messages and keys: null counts as "".
String styleName(const char* pStyle) {
    return String(pStyle != nullptr ? pStyle : "");
}

// A frame style that cannot be built: refused with a message naming the style, instead of
// dividing by a zero size or repeating a zero-length piece for ever.
[[noreturn]] void refuseFrameStyle(const char* pStyle, const String& sWhy) {
    ORV_THROW(ORV::FatalErrorException,
              String::format("Frame style '%s' cannot be built: %s", styleName(pStyle).c_str(), sWhy.c_str())
                  .c_str());
}

// The length of an image along an edge: its width for a horizontal edge, its height for a
// vertical one; 0 for a missing image.
int edgeSize(const SmartPtr<Image>& pImage, bool bVertical) {
    return ORV::notNULL(pImage) ? pImage->getDimension(bVertical) : 0;
}

// Puts a piece into a composed frame with its insertion point at (x, y): a piece with alpha keeps
// its alpha, one without is drawn.
void putPiece(const SmartPtr<Image>& pTarget, const SmartPtr<Image>& pPiece, int nX, int nY) {
    if (pPiece->hasAlpha()) {
        pTarget->copy(pPiece, nX, nY);
    } else {
        pTarget->drawImage(pPiece, nX, nY);
    }
}

} // namespace

// Measures one edge without drawing it: the number of middle and side pieces and the total length.
// A fixed mark on the middle or on either side piece selects the second of two modes. Without one,
// the total is exactly the length wanted; with one, whole pieces are added until that length is
// reached, so the total may be larger.
Theme::EdgeLayout Theme::layoutFrameEdge(const char* pStyleName, FrameStyle* pStyle, int nEdge, int nWanted) {
    ORV_TRACE("Theme::layoutFrameEdge");
    const FrameStyle::EdgeParts& edge = FrameStyle::getEdgeParts(nEdge);
    const bool bIsY = edge.bVertical;
    const int nLCorner = edge.nFirstCorner;
    const int nLSide = edge.nFirstSide;
    const int nMid = edge.nMiddle;
    const int nRSide = edge.nSecondSide;
    const int nRCorner = edge.nSecondCorner;
    const int nL = edgeSize(pStyle->lFramePart[nLCorner], bIsY);
    const int nR = edgeSize(pStyle->lFramePart[nRCorner], bIsY);
    const int nMidSize = edgeSize(pStyle->lFramePart[nMid], bIsY);
    EdgeLayout layout = {0, 0, 0};

    bool bFixed = pStyle->bFrameFixed[nMid] || pStyle->bFrameFixed[nLSide] || pStyle->bFrameFixed[nRSide];
    if (!bFixed) {
        // Stretch mode: middles cover the length between the corners; the side pieces are unused.
        for (int nCorner : {nLCorner, nRCorner}) {
            if (ORV::isNULL(pStyle->lFramePart[nCorner])) {
                refuseFrameStyle(pStyleName, String::format("no \"%s\" corner", kPartNames[nCorner]));
            }
        }
        if (nMidSize <= 0) {
            refuseFrameStyle(pStyleName, String::format("no \"%s\" middle piece for its %s edge",
                                                        kPartNames[nMid], kEdgeNames[nEdge]));
        }
        // The extra middle covers the remainder. For a wanted length of 250 with corners of 5 and
        // a middle of 100 this gives 240 / 100 + 1 = 3 middles, laid from 5 to 305; the surplus
        // runs past the frame, and the far corner is painted over it later.
        layout.nMiddles = (nWanted - (nL + nR)) / nMidSize + 1;
        layout.nTotal = nWanted;
        return layout;
    }

    ORV_ASSERT(notNULL(pStyle->lFramePart[nLCorner]));
    ORV_ASSERT(notNULL(pStyle->lFramePart[nRCorner]));
    // Side pieces come in pairs: both or neither, and both fixed or neither. If they are fixed, a
    // middle has to be fixed too or be absent.
    ORV_ASSERT(isNULL(pStyle->lFramePart[nLSide]) == isNULL(pStyle->lFramePart[nRSide]));
    ORV_ASSERT(pStyle->bFrameFixed[nLSide] == pStyle->bFrameFixed[nRSide]);
    if (pStyle->bFrameFixed[nLSide]) {
        ORV_ASSERT(pStyle->bFrameFixed[nMid] || isNULL(pStyle->lFramePart[nMid]));
    }
    const bool bSides = ORV::notNULL(pStyle->lFramePart[nLSide]);
    const bool bMiddle = ORV::notNULL(pStyle->lFramePart[nMid]);
    int nSideSize = 0;
    if (bSides) {
        int lSide1Size[2] = {pStyle->lFramePart[nLSide]->getWidth(), pStyle->lFramePart[nLSide]->getHeight()};
        int lSide2Size[2] = {pStyle->lFramePart[nRSide]->getWidth(), pStyle->lFramePart[nRSide]->getHeight()};
        // bIsY picks width (0) or height (1). The two lengths must agree because the loop below
        // adds sides in pairs and counts both with one length.
        ORV_ASSERT(lSide1Size[bIsY] == lSide2Size[bIsY]);
        nSideSize = lSide1Size[bIsY];
    }
    // The piece that repeats must have a length, or the loop below would never end.
    if (bSides ? nSideSize <= 0 : nMidSize <= 0) {
        refuseFrameStyle(pStyleName, String::format("no piece with a length to repeat along its %s edge",
                                                    kEdgeNames[nEdge]));
    }
    layout.nTotal = nL + nR;
    // With sides the middle is laid once and the sides fill up around it; without them the middle
    // repeats. For corners of 10, a middle of 40, sides of 15 and a wanted length of 100, the
    // total runs 20, 60, 90, 120: one middle and four side pieces.
    while (layout.nTotal < nWanted) {
        if (!bSides || (layout.nMiddles == 0 && bMiddle)) {
            ++layout.nMiddles;
            layout.nTotal += nMidSize;
        } else {
            layout.nSides += 2;
            layout.nTotal += 2 * nSideSize;
        }
    }
    return layout;
}

void Theme::adjustFrameSize(int& nW, int& nH, const char* pStyle) {
    ORV_TRACE("Theme::adjustFrameSize");
    FrameStyle* pFrame = getFrameStyle(pStyle);
    // Opposite edges are measured separately and must reach the same length, or the frame would
    // not be a rectangle. Stretched edges give back the size asked for; fixed ones may enlarge it,
    // as from 100 to 120.
    int nTopW = layoutFrameEdge(pStyle, pFrame, FrameStyle::kTopEdge, nW).nTotal;
    int nBotW = layoutFrameEdge(pStyle, pFrame, FrameStyle::kBottomEdge, nW).nTotal;
    int nLeftH = layoutFrameEdge(pStyle, pFrame, FrameStyle::kLeftEdge, nH).nTotal;
    int nRightH = layoutFrameEdge(pStyle, pFrame, FrameStyle::kRightEdge, nH).nTotal;
    ORV_ASSERT(nTopW == nBotW);
    ORV_ASSERT(nLeftH == nRightH);
    nW = nTopW;
    nH = nLeftH;
}

SmartPtr<Image> Theme::createTiledBack(int nW, int nH, const char* pStyleName, FrameStyle* pStyle) {
    ORV_TRACE("Theme::createTiledBack");
    SmartPtr<Image> pBack = pStyle->lFramePart[FrameStyle::kBack];
    if (ORV::isNULL(pBack) || pBack->getWidth() <= 0 || pBack->getHeight() <= 0) {
        refuseFrameStyle(pStyleName, "no \"back\" image with a size");
    }
    // An image needs at least one pixel each way; a frame that small only shows its clipped corners.
    SmartPtr<Image> pImage =
        GameApp::get()->createImage(std::max(nW, 1), std::max(nH, 1), pStyle->bHasAlpha ? 1 : 0);
    // Tiles start at the upper left, and the last column and row may run over the image's edge: a
    // width of 250 with a 100-pixel back puts tiles at 0, 100 and 200.
    for (int nY = 0; nY < nH; nY += pBack->getHeight()) {
        for (int nX = 0; nX < nW; nX += pBack->getWidth()) {
            putPiece(pImage, pBack, nX, nY);
        }
    }
    return pImage;
}

void Theme::drawFrameEdge(SmartPtr<Image> pFrame, FrameStyle* pStyle, int nEdge, const EdgeLayout& layout) {
    ORV_TRACE("Theme::drawFrameEdge");
    const FrameStyle::EdgeParts& edge = FrameStyle::getEdgeParts(nEdge);
    const bool bVertical = edge.bVertical;
    // The edge's place across its direction.
    int nAcross = 0;
    // The offset is taken from the corner, not from the edge piece, so that the pieces start level
    // with the inner side of the corner image. The top and left edges stay at 0.
    if (nEdge == FrameStyle::kBottomEdge) {
        nAcross = pFrame->getHeight() - pStyle->lFramePart[FrameStyle::kLowerLeft]->getHeight();
    } else if (nEdge == FrameStyle::kRightEdge) {
        nAcross = pFrame->getWidth() - pStyle->lFramePart[FrameStyle::kUpperRight]->getWidth();
    }
    // Starts behind the first corner. The running position is shared by the three calls of place
    // below, so their order is the order along the edge.
    int nAlong = edgeSize(pStyle->lFramePart[edge.nFirstCorner], bVertical);
    auto place = [&](int nPart, int nCount) {
        for (int i = 0; i < nCount; ++i) {
            SmartPtr<Image> pPiece = ORV::pickRandom(pStyle->lVariants[nPart]);
            if (bVertical) {
                putPiece(pFrame, pPiece, nAcross, nAlong);
            } else {
                putPiece(pFrame, pPiece, nAlong, nAcross);
            }
            // Advances by the length of the variant actually picked.
            nAlong += edgeSize(pPiece, bVertical);
        }
    };
    // layoutFrameEdge adds sides two at a time, so the count is even and halves without loss. In
    // stretch mode it is 0 and only middles are laid.
    place(edge.nFirstSide, layout.nSides / 2);
    place(edge.nMiddle, layout.nMiddles);
    place(edge.nSecondSide, layout.nSides / 2);
}

// Begins at a random entry and goes round the list once, so a decoration that is too large is
// passed over in favour of the next that fits: with three entries and start 2 the order is 2, 0,
// 1. Returns null when the part has none that fit. The result still belongs to the style.
Decoration* Theme::pickDecoration(FrameStyle* pStyle, int nPart, int nW, int nH) {
    ORV_TRACE("Theme::pickDecoration");
    List<Decoration*>& lDecorations = pStyle->lDecorations[nPart];
    int nCount = lDecorations.getLength();
    if (nCount == 0) {
        return nullptr;
    }
    int nStart = getRandom().nextInt(0, nCount - 1);
    for (int i = 0; i < nCount; ++i) {
        Decoration* pDecoration = lDecorations[(nStart + i) % nCount];
        SmartPtr<Image> pImage = pDecoration->pImage;
        if (ORV::notNULL(pImage) &&
            (pDecoration->bIgnoreSize || (pImage->getWidth() <= nW && pImage->getHeight() <= nH))) {
            return pDecoration;
        }
    }
    return nullptr;
}

// Measures all four edges, then paints the back, the edges, the corners and the corner decorations
// in that order, because each layer may cover the one before. The corners in particular hide the
// overrun of stretched edges. The returned image can be larger than nW x nH for styles with fixed
// pieces.
SmartPtr<Image> Theme::getFrameImage(int nW, int nH, const char* pStyle) {
    ORV_TRACE("Theme::getFrameImage");
    GameApp* pApp = GameApp::get();
    FrameStyle* pFrame = getFrameStyle(pStyle);
    EdgeLayout layouts[FrameStyle::kEdgeCount];
    for (int nEdge = 0; nEdge < FrameStyle::kEdgeCount; ++nEdge) {
        bool bVertical = FrameStyle::getEdgeParts(nEdge).bVertical;
        layouts[nEdge] = layoutFrameEdge(pStyle, pFrame, nEdge, bVertical ? nH : nW);
    }
    int nTopW = layouts[FrameStyle::kTopEdge].nTotal;
    int nBotW = layouts[FrameStyle::kBottomEdge].nTotal;
    int nLeftH = layouts[FrameStyle::kLeftEdge].nTotal;
    int nRightH = layouts[FrameStyle::kRightEdge].nTotal;
    ORV_ASSERT(nTopW == nBotW);
    ORV_ASSERT(nLeftH == nRightH);
    const int nFrameW = nTopW;
    const int nFrameH = nLeftH;

    // The key holds the measured size, so requests that end at the same size share an image: 100
    // and 110 both become 120 in a style that grows that way. The random variants and decorations
    // are frozen with it as long as the cached image is used.
    String sKey = String::format("Frm::%s::%dx%d", styleName(pStyle).c_str(), nFrameW, nFrameH);
    if (m_bCacheImages && pApp->isImageCached(sKey.c_str())) {
        return pApp->getImage(sKey.c_str());
    }
    SmartPtr<Image> pImage = createTiledBack(nFrameW, nFrameH, pStyle, pFrame);
    // A style without edge parts is the back alone. (Styles measured above have their corners
    // and middles, so this holds only for styles that got their parts some other way.)
    if (frameHasEdges(pStyle)) {
        for (int nEdge = 0; nEdge < FrameStyle::kEdgeCount; ++nEdge) {
            drawFrameEdge(pImage, pFrame, nEdge, layouts[nEdge]);
        }
        SmartPtr<Image> pUpperRight = pFrame->lFramePart[FrameStyle::kUpperRight];
        SmartPtr<Image> pLowerLeft = pFrame->lFramePart[FrameStyle::kLowerLeft];
        // The right-hand corners share one x and the lower ones share one y, taken from the upper
        // right and lower left images, so the lower right image should match both in size.
        const int nRightX = nFrameW - pUpperRight->getWidth();
        const int nLowerY = nFrameH - pLowerLeft->getHeight();
        pImage->copy(pFrame->lFramePart[FrameStyle::kUpperLeft], 0, 0);
        pImage->copy(pUpperRight, nRightX, 0);
        pImage->copy(pLowerLeft, 0, nLowerY);
        pImage->copy(pFrame->lFramePart[FrameStyle::kLowerRight], nRightX, nLowerY);

        // Only corner decorations are drawn into the image; those of the four edges appear in
        // createFrameTable alone.
        for (int nPart : {FrameStyle::kUpperLeft, FrameStyle::kUpperRight, FrameStyle::kLowerLeft,
                          FrameStyle::kLowerRight}) {
            Decoration* pDecoration = pickDecoration(pFrame, nPart, nFrameW, nFrameH);
            if (pDecoration == nullptr) {
                continue;
            }
            SmartPtr<Image> pDecor = pDecoration->pImage;
            bool bRight = nPart == FrameStyle::kUpperRight || nPart == FrameStyle::kLowerRight;
            bool bLower = nPart == FrameStyle::kLowerLeft || nPart == FrameStyle::kLowerRight;
            pImage->drawImage(pDecor, bRight ? nFrameW - pDecor->getWidth() : 0,
                              bLower ? nFrameH - pDecor->getHeight() : 0);
        }
    }
    if (m_bCacheImages) {
        pApp->addImage(sKey.c_str(), pImage);
    }
    return pImage;
}

// ---- Frame tables ----

SmartPtr<Image> Theme::cropToThickness(SmartPtr<Image> pImage, int nThickness, bool bVertical,
                                       bool bAtStart) {
    ORV_TRACE("Theme::cropToThickness");
    if (ORV::isNULL(pImage)) {
        return pImage;
    }
    // Across a horizontal edge is the height, across a vertical one the width.
    int nAcross = pImage->getDimension(!bVertical);
    // An image that is thin enough is returned itself, not copied.
    if (nAcross <= nThickness) {
        return pImage;
    }
    // The outer side of the edge is kept: a 10-pixel piece cut to 6 keeps pixels 0 to 5 on the top
    // or left edge and 4 to 9 on the bottom or right one.
    int nStart = bAtStart ? 0 : nAcross - nThickness;
    return bVertical ? pImage->createSubImage(nStart, 0, nThickness, pImage->getHeight())
                     : pImage->createSubImage(0, nStart, pImage->getWidth(), nThickness);
}

// Builds one edge from sprites in a table: a horizontal edge is a row of cells that includes both
// corners, a vertical one is a column without them, since the top and bottom edges already carry
// them. Unlike layoutFrameEdge, it cuts a piece where whole ones do not fit the length exactly.
SmartPtr<Table> Theme::createFrameEdgeTable(GameMode* pOwner, bool bVertical, int nLength, int nThickness,
                                            int nLCorner, int nLSide, int nMid, int nRSide, int nRCorner,
                                            const char* pStyleName) {
    ORV_TRACE("Theme::createFrameEdgeTable");
    FrameStyle* pStyle = getFrameStyle(pStyleName);
    SmartPtr<Table> pEdge = new Table(pOwner);
    pEdge->setZOffsets(0, 1);
    // Only the top and left edges begin at the upper left corner, and for these two the outer side
    // is the start of the image.
    const bool bAtStart = nLCorner == FrameStyle::kUpperLeft;
    auto size = [&](const SmartPtr<Image>& pImage) { return edgeSize(pImage, bVertical); };
    auto crop = [&](int nPart) {
        return cropToThickness(pStyle->lFramePart[nPart], nThickness, bVertical, bAtStart);
    };
    auto newSlot = [&]() {
        if (bVertical) {
            pEdge->newRow();
        } else {
            pEdge->newCell(1);
        }
    };
    auto addPiece = [&](const SmartPtr<Image>& pImage) {
        pEdge->addToCell(SmartPtr<Sprite>(new Sprite(pImage, 0, 0, 0)), Table::kAlignLeft | Table::kAlignTop);
    };
    // A sub-image of the piece from the given offset along the edge, nLong long.
    auto cut = [&](const SmartPtr<Image>& pImage, int nFrom, int nLong) {
        return bVertical ? pImage->createSubImage(0, nFrom, pImage->getWidth(), nLong)
                         : pImage->createSubImage(nFrom, 0, nLong, pImage->getHeight());
    };

    if (!bVertical) {
        ORV_ASSERT(notNULL(pStyle->lFramePart[nLCorner]));
        pEdge->newCell(1);
        addPiece(crop(nLCorner));
    }
    ORV_ASSERT(isNULL(pStyle->lFramePart[nLSide]) == isNULL(pStyle->lFramePart[nRSide]));
    ORV_ASSERT(pStyle->bFrameFixed[nLSide] == pStyle->bFrameFixed[nRSide]);
    if (pStyle->bFrameFixed[nLSide]) {
        ORV_ASSERT(pStyle->bFrameFixed[nMid] || isNULL(pStyle->lFramePart[nMid]));
    }

    // The corners are taken off for vertical edges as well: they do not show them, but the rows
    // above and below fill that space.
    int nAvail = nLength - size(pStyle->lFramePart[nLCorner]) - size(pStyle->lFramePart[nRCorner]);
    if (nAvail <= 0) {
        nAvail = 0;
    }
    if (ORV::isNULL(pStyle->lFramePart[nLSide])) {
        SmartPtr<Image> pMid = crop(nMid);
        ORV_ASSERT(notNULL(pMid));
        int nMidSize = size(pMid);
        if (nMidSize <= 0) {
            refuseFrameStyle(pStyleName,
                             String::format("its \"%s\" middle piece has no length", kPartNames[nMid]));
        }
        // With 230 pixels left and a middle of 100 this places two whole pieces, and the remaining
        // 30 are cut from the start of a third.
        for (int n = nAvail / nMidSize; n > 0; --n) {
            nAvail -= nMidSize;
            newSlot();
            addPiece(pMid);
        }
        if (nAvail > 0) {
            newSlot();
            addPiece(cut(pMid, 0, nAvail));
        }
    } else {
        SmartPtr<Image> pMid = pStyle->lFramePart[nMid];
        if (ORV::notNULL(pMid)) {
            // The middle appears once, between the sides. If it alone overfills the space, both
            // halves below come out at 0 or less and no side piece is placed.
            nAvail -= size(pMid);
        }
        SmartPtr<Image> pSide1 = pStyle->lFramePart[nLSide];
        SmartPtr<Image> pSide2 = pStyle->lFramePart[nRSide];
        const int nSide1 = size(pSide1);
        const int nSide2 = size(pSide2);
        if (nSide1 <= 0 || nSide2 <= 0) {
            refuseFrameStyle(pStyleName, String::format("a side piece of its \"%s\" edge has no length",
                                                        kPartNames[nMid]));
        }
        // An odd pixel goes to the second side: 75 splits into 37 and 38.
        int nHalf = nAvail / 2;
        int nRest = nAvail - nHalf;
        // The first side starts with its partial piece, cut one pixel short of the piece's end.
        int nPartial = nHalf % nSide1;
        if (nPartial > 0) {
            newSlot();
            addPiece(cut(pSide1, nSide1 - nPartial - 1, nPartial));
        }
        // The cut piece came first so that whole pieces adjoin the middle. For a half of 37 and a
        // side of 15 that is a piece of 7, then two whole ones; nHalf ends at 7, which has been
        // placed already.
        while (nHalf >= nSide1) {
            nHalf -= nSide1;
            newSlot();
            addPiece(pSide1);
        }
        if (ORV::notNULL(pMid)) {
            newSlot();
            addPiece(pMid);
        }
        // Mirrors the first side: whole pieces next to the middle and the cut one last, against
        // the corner.
        while (nRest >= nSide2) {
            newSlot();
            addPiece(pSide2);
            nRest -= nSide2;
        }
        if (nRest > 0) {
            newSlot();
            addPiece(cut(pSide2, 0, nRest));
        }
    }
    if (!bVertical) {
        ORV_ASSERT(notNULL(pStyle->lFramePart[nRCorner]));
        pEdge->newCell(1);
        addPiece(crop(nRCorner));
    }
    return pEdge;
}

// Builds the frame from sprites instead of one composed image, in three rows: the top edge; the
// left edge, the inside and the right edge; the bottom edge. Decorations are attached on top. The
// result is not cached, so each call makes new tables and sprites.
SmartPtr<Table> Theme::createFrameTable(GameMode* pOwner, int nW, int nH, const char* pStyleName) {
    ORV_TRACE("Theme::createFrameTable");
    // Raises the local size to what the style's pieces need before anything is measured against
    // it; all later sizes use these values.
    adjustFrameSize(nW, nH, pStyleName);
    FrameStyle* pStyle = getFrameStyle(pStyleName);
    SmartPtr<Table> pFrame = new Table(pOwner);
    pFrame->setZOffsets(0, 1);

    auto height = [&](int nPart) { return edgeSize(pStyle->lFramePart[nPart], true); };
    auto width = [&](int nPart) { return edgeSize(pStyle->lFramePart[nPart], false); };
    // Edges thicker than the frame share the shortage: the first loses half, the second the rest.
    // A thickness never goes below 0.
    auto share = [](int& nFirst, int& nSecond, int nSpace) {
        // Edges of 10 and 7 in a space of 12 have an excess of 5: the first gives up 2 and becomes
        // 8, the second gives up 3 and becomes 4.
        if (nFirst + nSecond > nSpace) {
            int nExcess = nFirst + nSecond - nSpace;
            nFirst -= nExcess / 2;
            nSecond -= nExcess - nExcess / 2;
            nFirst = std::max(nFirst, 0);
            nSecond = std::max(nSecond, 0);
        }
    };
    int nTop = height(FrameStyle::kTop);
    int nBottom = height(FrameStyle::kBottom);
    share(nTop, nBottom, nH);
    int nLeft = width(FrameStyle::kLeft);
    int nRight = width(FrameStyle::kRight);
    share(nLeft, nRight, nW);

    using FS = FrameStyle;
    SmartPtr<Table> pTopEdge = createFrameEdgeTable(pOwner, false, nW, nTop, FS::kUpperLeft, FS::kTopLeft,
                                                    FS::kTop, FS::kTopRight, FS::kUpperRight, pStyleName);
    SmartPtr<Table> pBottomEdge =
        createFrameEdgeTable(pOwner, false, nW, nBottom, FS::kLowerLeft, FS::kBottomLeft, FS::kBottom,
                             FS::kBottomRight, FS::kLowerRight, pStyleName);
    SmartPtr<Table> pLeftEdge = createFrameEdgeTable(pOwner, true, nH, nLeft, FS::kUpperLeft, FS::kLeftTop,
                                                     FS::kLeft, FS::kLeftBottom, FS::kLowerLeft, pStyleName);
    SmartPtr<Table> pRightEdge =
        createFrameEdgeTable(pOwner, true, nH, nRight, FS::kUpperRight, FS::kRightTop, FS::kRight,
                             FS::kRightBottom, FS::kLowerRight, pStyleName);

    // Taken from the finished tables rather than the planned thickness, so the inside follows the
    // real size of the edges; it stops at 0 for very small frames.
    int nInsideW = std::max(0, nW - pLeftEdge->getWidth() - pRightEdge->getWidth());
    int nInsideH = std::max(0, nH - pTopEdge->getHeight() - pBottomEdge->getHeight());

    SmartPtr<Image> pBack = pStyle->lFramePart[FrameStyle::kBack];
    if (ORV::isNULL(pBack) || pBack->getWidth() <= 0 || pBack->getHeight() <= 0) {
        refuseFrameStyle(pStyleName, "no \"back\" image with a size");
    }
    const int nBackW = pBack->getWidth();
    const int nBackH = pBack->getHeight();
    const int nAlign = Table::kAlignLeft | Table::kAlignTop;
    SmartPtr<Table> pInside = new Table(pOwner);
    pInside->setZOffsets(0, 1);
    // Three cut tiles finish the right column, the last row and the corner where they meet. An
    // inside of 250 x 130 over a 100 x 100 back needs 50 x 100, 100 x 30 and 50 x 30.
    SmartPtr<Image> pRowEnd = pBack->createSubImage(0, 0, nInsideW % nBackW, nBackH);
    SmartPtr<Image> pLastRow = pBack->createSubImage(0, 0, nBackW, nInsideH % nBackH);
    SmartPtr<Image> pLastRowEnd = pBack->createSubImage(0, 0, nInsideW % nBackW, nInsideH % nBackH);
    // One row of tiles: whole ones while they fit, then the cut one.
    auto addRow = [&](const SmartPtr<Image>& pTile, const SmartPtr<Image>& pEnd) {
        int nLeftW = nInsideW;
        for (; nLeftW >= nBackW; nLeftW -= nBackW) {
            pInside->addToCell(SmartPtr<Sprite>(new Sprite(pTile, 0, 0, 0)), nAlign);
            // Opens the place for the next tile. After the last whole tile this is the cell for
            // the cut one, and it stays empty when the width divides evenly.
            pInside->newCell(1);
        }
        if (nLeftW > 0) {
            pInside->addToCell(SmartPtr<Sprite>(new Sprite(pEnd, 0, 0, 0)), nAlign);
        }
    };
    // Each pass lays one row of full height, and the new row it opens at the end is the one that
    // the last, lower row goes into.
    for (int nLeftH = nInsideH; nLeftH >= nBackH; nLeftH -= nBackH) {
        addRow(pBack, pRowEnd);
        pInside->newRow();
    }
    addRow(pLastRow, pLastRowEnd);

    // The cells of the top and bottom edge are opened with 3 to match the three cells of the row
    // between them.
    pFrame->newCell(3);
    pFrame->addToCell(pTopEdge, nAlign);
    pFrame->newRow();
    pFrame->addToCell(pLeftEdge, nAlign);
    pFrame->newCell(1);
    pFrame->addToCell(pInside, nAlign);
    pFrame->newCell(1);
    pFrame->addToCell(pRightEdge, nAlign);
    pFrame->newRow();
    pFrame->newCell(3);
    pFrame->addToCell(pBottomEdge, nAlign);

    // Decorations of the edges and corners, placed on the whole frame.
    const struct {
        int nPart;
        int nAlign;
    } kDecorationPlaces[] = {{FS::kTop, 12},       {FS::kBottom, 20},    {FS::kLeft, 33},
                             {FS::kRight, 34},     {FS::kUpperLeft, 9},  {FS::kUpperRight, 10},
                             {FS::kLowerLeft, 17}, {FS::kLowerRight, 18}};
    for (const auto& place : kDecorationPlaces) {
        Decoration* pDecoration = pickDecoration(pStyle, place.nPart, nW, nH);
        if (pDecoration == nullptr) {
            continue;
        }
        SmartPtr<Sprite> pSprite = new Sprite(pDecoration->pImage, 0, 0, 0);
        // Without an owner the sprite is only attached to the table and joins no mode here.
        if (pOwner != nullptr) {
            pOwner->addSprite(pSprite);
        }
        pFrame->attachSprite(pSprite, place.nAlign, 1);
    }
    return pFrame;
}

// ---- Button images ----

namespace {

// a / b rounded up, for b > 0 and any a.
int ceilDiv(int a, int b) {
    // C++ division rounds towards zero, which already is upwards for a negative a: ceilDiv(7, 3)
    // is 3 and ceilDiv(-7, 3) is -2.
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

} // namespace

// Returns the caption image with its insertion point at the centre. It tries the cached caption,
// an image named by the text prefix and sLookup, an image named by the raw text, and at last draws
// sDrawn in the style's font. The caller gets a clone, because getButtonImage fades disabled
// captions in place and the cached one must stay as it is.
SmartPtr<Image> Theme::getButtonCaption(const String& sKey, const char* pText, const String& sLookup,
                                        const String& sDrawn, ButtonStyle* pStyle, int nState) {
    ORV_TRACE("Theme::getButtonCaption");
    GameApp* pApp = GameApp::get();
    String sCaptionKey = String("Txt::") + sKey;
    if (pApp->isImageCached(sCaptionKey.c_str())) {
        return pApp->getImage(sCaptionKey.c_str())->clone();
    }
    SmartPtr<Image> pFound;
    // A caption with no text has no stand-in image to look for.
    if (String(pText) != "") {
        // With the prefix "menu::" and the text "Play", which is no string of the application,
        // this looks for "menu::play".
        String sPrefixed = m_sTextPrefix + sLookup;
        if (pApp->imageExists(sPrefixed.c_str())) {
            pFound = pApp->getImage(sPrefixed.c_str());
        } else if (pApp->imageExists(pText)) {
            pFound = pApp->getImage(pText);
        }
    }
    if (isNULL(pFound)) {
        SmartPtr<Font> pFont = getCaptionFont(*pStyle, nState);
        // An empty caption still gets a (transparent) pixel column, so the image is valid.
        int nTextW = std::max(1, pFont->getTextWidth(sDrawn.c_str()));
        pFound = pApp->createImage(nTextW, std::max(1, 2 * pFont->getLineHeight()), 1);
        // Changes only this caption's clone of the font. Without an explicit colour for the state,
        // the font's own colour is used.
        if (pStyle->bColorSet[nState]) {
            pFont->setColor(pStyle->clrText[nState]);
        }
        Rect rect(0, 0, pFound->getWidth(), pFound->getHeight());
        pFont->drawTextInRect(pFound, rect, sDrawn.c_str());
    }
    // The image found may be one the application shares with others, so the insertion point is
    // moved on a copy.
    SmartPtr<Image> pCentred = pFound->clone();
    pCentred->setInsPoint(pCentred->getWidth() / 2, pCentred->getHeight() / 2);
    pApp->addImage(sCaptionKey.c_str(), pCentred);
    return pCentred->clone();
}

// Composes a button for one state: the background, fixed or stretched, with the caption over its
// middle. nWidth counts only for styles that resize, where -1 means as wide as the caption and its
// padding need. The result is shared through the image cache, so callers should not draw into it.
SmartPtr<Image> Theme::getButtonImage(const char* pText, int nState, int nWidth, const char* pStyleName) {
    ORV_TRACE("Theme::getButtonImage");
    GameApp* pApp = GameApp::get();
    String sStyleName = styleName(pStyleName);
    ORV::setTraceArg(sStyleName.c_str());
    // Tested here so that an unknown style gives an error naming it, before getButtonStyle is
    // asked.
    if (!hasButtonStyle(pStyleName)) {
        ORV_THROW(ORV::FatalErrorException,
                  String::format("Unknown button style '%s'", sStyleName.c_str()).c_str());
    }
    ORV_ASSERT(nState >= 0 && nState < ButtonStyle::kStateCount);
    ButtonStyle* pStyle = getButtonStyle(pStyleName);
    String sText = pText != nullptr ? pText : "";

    // The caption as looked up among the stand-in images, and as drawn.
    bool bHasString = pApp->hasString(sText.c_str());
    // A text that names a string of the application is replaced by that string in both roles.
    // Otherwise the lookup form is lower-cased and the drawn form keeps its case.
    String sLookup = bHasString ? String(pApp->getString(sText.c_str())) : sText.toLower();
    String sDrawn = bHasString ? String(pApp->getString(sText.c_str())) : sText;

    // Styles of fixed size ignore the width, so it is left out of the key and requests for
    // different widths share one image.
    int nKeyWidth = pStyle->bResize ? nWidth : -1;
    // The theme's name is part of the key, which keeps buttons of different themes apart. Theme
    // "dark", style "ok", text "Play" and state 0 at a free width give "dark::Btn::ok::Play_-1_0".
    String sKey = String::format("%s::Btn::%s::%s_%d_%d", m_sName.c_str(), sStyleName.c_str(), sText.c_str(),
                                 nKeyWidth, nState);
    if (pApp->isImageCached(sKey.c_str())) {
        return pApp->getImage(sKey.c_str());
    }

    SmartPtr<Image> pCaption = getButtonCaption(sKey, sText.c_str(), sLookup, sDrawn, pStyle, nState);
    if (nState == ButtonStyle::kDisabled) {
        // A disabled caption is shown at about half strength; one without alpha of its own gets a
        // uniform 128 instead.
        if (pCaption->hasAlpha()) {
            pCaption->multiplyAlpha(0x80);
        } else {
            pCaption->setAlpha(128);
        }
    }

    // A state without a background of its own shows the normal one; a style without any shows
    // the caption on a transparent ground.
    SmartPtr<Image> pBack = pStyle->pImage[nState];
    if (isNULL(pBack)) {
        pBack = pStyle->pImage[ButtonStyle::kNormal];
    }
    if (isNULL(pBack)) {
        pBack = pApp->createImage(pCaption->getWidth(), pCaption->getHeight(), 1);
    }
    const int nBackW = pBack->getWidth();
    const int nBackH = pBack->getHeight();
    const int nBackAlpha = pBack->hasAlpha() ? 1 : 0;
    SmartPtr<Image> pImage;
    if (!pStyle->bResize) {
        // A caption wider than the background widens the button and the background is centred: 100
        // under 140 starts at x 20.
        int nW = std::max(nBackW, pCaption->getWidth());
        pImage = pApp->createImage(nW, nBackH, nBackAlpha);
        pImage->copy(pBack, (nW - nBackW) / 2, 0);
    } else {
        const int nLeftCap = pStyle->nLeftCap;
        const int nRightCap = pStyle->nRightCap;
        const int nMiddle = nBackW - nLeftCap - nRightCap;
        // The middle is the step of the copying loop below and the divisor for tiling, so it has
        // to be above 0.
        if (nMiddle <= 0) {
            ORV_THROW(
                ORV::FatalErrorException,
                String::format("Button style '%s' cannot be resized: its caps %d + %d leave no middle in "
                               "its %d-pixel background",
                               sStyleName.c_str(), nLeftCap, nRightCap, nBackW)
                    .c_str());
        }
        // A caption of 60 with the default padding of 20 gives 100.
        int nW = nWidth != -1 ? nWidth : pCaption->getWidth() + 2 * pStyle->nPadding;
        if (pStyle->bTileCenter) {
            // Rounds up to whole middles, then drops one if the caption still fits without it.
            // With caps of 10, a middle of 30, a caption of 60 and a width of 100: 80 / 30 rounds
            // up to 3, two tiles hold the 60, so the width becomes 2 * 30 + 20 = 80.
            int nTiles = ceilDiv(nW - nLeftCap - nRightCap, nMiddle);
            if ((nTiles - 1) * nMiddle >= pCaption->getWidth()) {
                --nTiles;
            }
            nW = nTiles * nMiddle + nLeftCap + nRightCap;
        }
        nW = std::max(nW, 1);
        pImage = pApp->createImage(nW, nBackH, nBackAlpha);
        Rect middle(nLeftCap, 0, nBackW - nRightCap, nBackH);
        // The last middle may reach under the right cap: at a width of 100 with caps of 10 and a
        // middle of 30 they lie at 10, 40 and 70 and end at 100. The caps are therefore copied
        // afterwards.
        for (int nX = nLeftCap; nX < nW - nRightCap; nX += nMiddle) {
            pImage->copy(pBack, middle, nX, 0);
        }
        pImage->copy(pBack, Rect(0, 0, nLeftCap, nBackH), 0, 0);
        pImage->copy(pBack, Rect(nBackW - nRightCap, 0, nBackW, nBackH), nW - nRightCap, 0);
    }
    // The caption's insertion point is its centre, so it is centred on the button and then shifted
    // by the state's offset.
    pImage->drawImage(pCaption, pImage->getWidth() / 2 + pStyle->nTextOffsetX[nState],
                      pImage->getHeight() / 2 + pStyle->nTextOffsetY[nState]);
    pApp->addImage(sKey.c_str(), pImage);
    // The cache may be switched off (DisableImageCache): the composed image is the answer then.
    return pApp->isImageCached(sKey.c_str()) ? pApp->getImage(sKey.c_str()) : pImage;
}

// A state without a font name uses "Theme::Button"; if the theme does not define that either,
// getFont falls back to the built-in font. The result is a clone.
SmartPtr<Font> Theme::getCaptionFont(const ButtonStyle& style, int nState) {
    const String& sFont = style.sFontName[nState];
    return getFont(sFont == "" ? "Theme::Button" : sFont.c_str());
}

// Shortens a caption to what the normal background can hold. Styles that resize grow with their
// text, and styles without a background take their size from it, so for both the text comes back
// unchanged.
String Theme::fitCaption(const char* pText, const char* pStyleName, int nMargin) {
    ORV_TRACE("Theme::fitCaption");
    ButtonStyle* pStyle = getButtonStyle(pStyleName);
    SmartPtr<Image> pBack = pStyle->pImage[ButtonStyle::kNormal];
    if (pStyle->bResize || isNULL(pBack)) {
        return String(pText);
    }
    SmartPtr<Font> pFont = getCaptionFont(*pStyle, ButtonStyle::kNormal);
    // The margin counts on both sides: a background of 120 with a margin of 10 leaves 100 pixels
    // for the text.
    return pFont->cutToWidth(pText, pBack->getWidth() - 2 * nMargin);
}

// Sets the colour for one state, or for all of them when nState is kStateCount. The keys of cached
// buttons and captions do not include the colour, so set it before the buttons concerned are first
// drawn.
void Theme::setButtonTextColor(Color color, int nState, const char* pStyleName) {
    ORV_TRACE("Theme::setButtonTextColor");
    ButtonStyle* pStyle = getButtonStyle(pStyleName);
    ORV_ASSERT(nState >= 0 && nState <= ButtonStyle::kStateCount);
    for (int i = 0; i < ButtonStyle::kStateCount; ++i) {
        if (i == nState || nState == ButtonStyle::kStateCount) {
            pStyle->clrText[i] = color;
            // Without this flag getButtonCaption would ignore the colour and keep the font's own.
            pStyle->bColorSet[i] = true;
        }
    }
}

// Takes kStateCount for all states, as setButtonTextColor does. The offset is applied when a
// button is composed, so images already in the cache keep the old one.
void Theme::setButtonTextOffset(int nX, int nY, int nState, const char* pStyleName) {
    ORV_TRACE("Theme::setButtonTextOffset");
    ButtonStyle* pStyle = getButtonStyle(pStyleName);
    ORV_ASSERT(nState >= 0 && nState <= ButtonStyle::kStateCount);
    for (int i = 0; i < ButtonStyle::kStateCount; ++i) {
        if (i == nState || nState == ButtonStyle::kStateCount) {
            pStyle->nTextOffsetX[i] = nX;
            pStyle->nTextOffsetY[i] = nY;
        }
    }
}
