/*
 * Turns a theme text file into tables of button styles, frame styles and fonts plus slider,
 * separator, radio button and cursor settings, and hands these out to callers. The constructor
 * enters a built-in font and frame style, so the application must exist by then. load() reads line
 * by line: loadCommand() applies a line to the button or frame style opened last, and
 * loadFontSpec() takes a whole font block from the same reader. Borders not given in the file are
 * computed after reading, from the final images. Style names ignore case, font names do not.
 */
#include "fenlow/ui/theme.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/app/helpers.h"
#include "fenlow/graphics/bitmapfont.h"
#include "orv2/error.h"
#include "orv2/resource.h"
#include "orv2/tokenfilereader.h"

#include <algorithm>
#include <iterator>

using ORV::Hash;
using ORV::List;
using ORV::SmartPtr;
using ORV::String;

namespace {

// Names of the built-ins.
const char* const kDefaultFontName = "System::DefaultFont";
const char* const kDefaultFrameName = "System::DefaultFrame";
const char* const kSystemFontImage = "Fenlow::SystemFont";

// The sound events of button styles.
const char* const kEventClicked = "clicked";
// The event word is "highlighted", while the button state in getButtonStateNames() is called
// "highlight"; one does not work in place of the other.
const char* const kEventHighlighted = "highlighted";

// A number of the theme file as a colour channel: held at 0..255 instead of wrapping.
int channel(const String& sValue) {
    // For example 300 becomes 255 and -5 becomes 0.
    return std::min(255, std::max(0, ORV::toInt(sValue.c_str())));
}

// Alignment words of a font block's "textalign" line and their flags.
struct AlignWord {
    const char* pWord; // lower-cased
    int nFlags;        // Font alignment flags
};
// The flags of several words are combined: "right vcenter" gives 2 | 0x20 = 0x22, and "middle" is
// the same as "hcenter vcenter", 4 | 0x20 = 0x24. "justify" is absent because loadFontSpec() lets
// it replace the flags instead of adding to them.
const AlignWord kAlignWords[] = {{"middle", 0x24}, {"left", 1},       {"right", 2},  {"top", 8},
                                 {"bottom", 0x10}, {"vcenter", 0x20}, {"hcenter", 4}};

// A text from a caller's pointer: null counts as "".
String keyOf(const char* pName) {
    // The lower-casing matches the lower-cased keys of the style, part and state tables, so
    // lookups through this helper ignore case.
    return String(pName != nullptr ? pName : "").toLower();
}

} // namespace

// ---- Style records ----

FrameStyle::FrameStyle()
    : nBorderTop(0), nBorderLeft(0), nBorderBottom(0), nBorderRight(0), bHasEdges(false), bHasAlpha(false),
      bBordersExplicit(false) {
    for (bool& bFixed : bFrameFixed) {
        bFixed = false;
    }
}

FrameStyle::~FrameStyle() {
    // The lists hold plain pointers made with new by the "decoration" command, so nothing else
    // would free them.
    for (List<Decoration*>& lList : lDecorations) {
        lList.clearAndDelete();
    }
}

ButtonStyle::ButtonStyle()
    : bResize(false), nLeftCap(0), nRightCap(0), bTileCenter(false), nPadding(20), hSounds(97),
      hSoundsSet(97) {
    for (int i = 0; i < kStateCount; ++i) {
        // Text shifts by 3 in both directions while the button is pushed, until a
        // "buttontextoffset" line gives other numbers for that state.
        nTextOffsetX[i] = i == kPushed ? 3 : 0;
        nTextOffsetY[i] = i == kPushed ? 3 : 0;
        clrText[i] = Color(255, 255, 255, 255);
        bColorSet[i] = false;
    }
    // Both events start with an empty list and a false flag. The flag makes playStyleSound() fall
    // back on the style that load() opens first, until a "buttonsound" line sets it.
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
    createBuiltIns();
}

Theme::~Theme() {
    // Both tables hold plain pointers that the theme owns. Pointers handed out by getButtonStyle()
    // and getFrameStyle() therefore must not be used after the theme is gone.
    m_hBtnStyle.clearAndDelete();
    m_hFrmStyle.clearAndDelete();
}

// Enters what has to exist before any file is read. getFont() falls back on this font for unknown
// names, so it must be in the table before anyone asks for a font.
void Theme::createBuiltIns() {
    ORV_TRACE("Theme::createBuiltIns");
    GameApp* pApp = GameApp::get();
    ORV_ASSERT(pApp);

    SmartPtr<SimpleFont> pFont = new SimpleFont();
    pFont->loadGlyphs(pApp->getImage(kSystemFontImage));
    addFont(kDefaultFontName, pFont);

    FrameStyle* pStyle = newFrameStyle(kDefaultFrameName);
    const Color grey(128, 128, 128, 255);
    // The back image is left as createImage() returns it; the grey goes just to the edges and
    // corners.
    SmartPtr<Image> pBack = pApp->createImage(100, 100, 0);
    SmartPtr<Image> pCorner = pApp->createImage(5, 5, 0);
    SmartPtr<Image> pHorizontal = pApp->createImage(100, 5, 0);
    SmartPtr<Image> pVertical = pApp->createImage(5, 100, 0);
    pCorner->fill(grey);
    pHorizontal->fill(grey);
    pVertical->fill(grey);
    setFramePart(pStyle, "back", pBack, false);
    // One image object serves both top and bottom, another both left and right, so drawing into
    // one of them later would change two sides.
    setFramePart(pStyle, "top", pHorizontal, false);
    setFramePart(pStyle, "bottom", pHorizontal, false);
    setFramePart(pStyle, "right", pVertical, false);
    setFramePart(pStyle, "left", pVertical, false);
    for (const char* pCornerName : {"ul", "ur", "ll", "lr"}) {
        setFramePart(pStyle, pCornerName, pCorner, false);
    }
    // Gives 5 on each side: the horizontal image is 5 high and the vertical one 5 wide.
    computeFrameBorders(pStyle);
}

// Starts from a fresh style each time, so a second "framestyle" line with the same name drops all
// that was gathered under the first. Pointers to the replaced style must not be used afterwards.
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

// Loads on top of what the theme already holds. The two starting styles are made anew and the
// slider style, range and scale are reset, while other styles, fonts and images from an earlier
// load stay until a line replaces them.
void Theme::load(const char* pFile) {
    ORV_TRACE("Theme::load");
    ORV::setTraceArg(pFile);
    GameApp* pApp = GameApp::get();
    ORV_ASSERT(pApp);
    m_sName = pFile;
    // A file "main.theme" gives the prefix "main.theme::"; a "textprefix" line in the file
    // replaces it.
    m_sTextPrefix = m_sName + "::";

    if (m_hBtnStyle.hasKey("")) {
        // The table owns its styles through plain pointers, so the old one is deleted before its
        // key is used again.
        delete m_hBtnStyle.remove("");
    }
    // The two styles made here take the lines that come before the first "buttonstyle" or
    // "framestyle" line.
    ButtonStyle* pButtonStyle = new ButtonStyle();
    m_hBtnStyle.set("", pButtonStyle);
    FrameStyle* pFrameStyle = newFrameStyle("");

    m_fSliderScaleMin = 1.0f;
    m_fSliderScaleMax = 1.0f;
    // A minimum of -1 stands for "no range given"; getSliderRange() returns false for it.
    m_nSliderRangeMin = -1;
    m_nSliderRangeMax = -1;
    m_nSliderStyle = kSliderEmptyFull;

    try {
        SmartPtr<ORV::Resource> pResource = pApp->getResource(pFile);
        String sText = pResource->toString();
        ORV::TokenFileReader reader(sText.c_str());
        // A "font" command reads further lines from the same reader, so the end of the text is
        // checked anew after each command.
        while (!reader.isEmpty()) {
            reader.nextLine();
            // Both style pointers go in by reference: a "buttonstyle" or "framestyle" line
            // switches them, and the lines after it then land in the new style.
            loadCommand(reader, pButtonStyle, pFrameStyle);
        }
    } catch (...) {
        // The styles read so far stay usable: they get their borders as after a whole file.
        finishFrameBorders();
        throw;
    }
    finishFrameBorders();
}

// Goes through the whole table, so the built-in style and styles of earlier loads are computed
// again as well; with unchanged images they get the same numbers.
void Theme::finishFrameBorders() {
    ORV_TRACE("Theme::finishFrameBorders");
    List<FrameStyle*> lStyles = m_hFrmStyle.getValues();
    for (int i = 0; i < lStyles.getLength(); ++i) {
        if (!lStyles[i]->bBordersExplicit) {
            computeFrameBorders(lStyles[i]);
        }
    }
}

// Runs one line: the first token picks the command, the others are its arguments. The branches
// fetch their arguments before they write to a style or member, so a line that fails on a missing
// token leaves the old values in place. Keep that order in new commands.
void Theme::loadCommand(ORV::TokenFileReader& reader, ButtonStyle*& pButtonStyle, FrameStyle*& pFrameStyle) {
    ORV_TRACE("Theme::loadCommand");
    GameApp* pApp = GameApp::get();
    List<String>& lTok = reader.getTokens();
    String sCommand = lTok[0].toLower();
    ORV::setTraceArg(reader.getLine().c_str());
    // Counts the command word too: "buttoncap 8" has a count of 2.
    int nCount = lTok.getLength();
    auto image = [&](int i) { return pApp->getImage(lTok[i].c_str()); };
    auto number = [&](int i) { return ORV::toInt(lTok[i].c_str()); };

    if (sCommand == "buttonstyle") {
        String sKey = lTok[1].toLower();
        // A button style named a second time is reopened, not replaced, so later lines add to it
        // or overwrite single settings.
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
        // "buttonfont Big" sets the font for all states, "buttonfont pushed Big" for the pushed
        // state alone.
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
        // One number serves both sides: "buttoncap 8" gives 8 and 8, "buttoncap 8 4" gives 8 and
        // 4.
        int nRight = nCount == 2 ? nLeft : number(2);
        pButtonStyle->nLeftCap = nLeft;
        pButtonStyle->nRightCap = nRight;
    } else if (sCommand == "resizebuttons") {
        // The two switches treat other words differently: resizing is turned on by anything but
        // "false", whereas tiling needs "true".
        pButtonStyle->bResize = lTok[1].toLower() != "false";
    } else if (sCommand == "tilecenter") {
        pButtonStyle->bTileCenter = lTok[1].toLower() == "true";
    } else if (sCommand == "buttonsound") {
        String sEvent = lTok[1].toLower();
        SmartPtr<Sample> pSample = pApp->getSample(lTok[2].c_str());
        // Lines for the same event add up, and playStyleSound() picks one of the collected samples
        // at random.
        pButtonStyle->hSounds.getOrCreate(sEvent).append(pSample);
        pButtonStyle->hSoundsSet.set(sEvent, true);
    } else if (sCommand == "framestyle") {
        pFrameStyle = newFrameStyle(lTok[1]);
    } else if (sCommand == "frame") {
        SmartPtr<Image> pImage = image(2);
        bool bFixed = false;
        // "fixed" may stand anywhere after the image name, and other extra words are passed over.
        // The "decoration" command looks for "ignoresize" in the fourth token alone.
        for (int i = 3; i < nCount; ++i) {
            bFixed = bFixed || lTok[i].toLower() == "fixed";
        }
        setFramePart(pFrameStyle, lTok[1].c_str(), pImage, bFixed);
    } else if (sCommand == "decoration") {
        int nPart = getFramePartIndex(lTok[1].c_str());
        SmartPtr<Image> pImage = image(2);
        bool bIgnoreSize = nCount > 3 && lTok[3].toLower() == "ignoresize";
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
        // Keeps finishFrameBorders() from replacing these numbers by image sizes, even when
        // "frame" lines follow in the same style.
        pFrameStyle->bBordersExplicit = true;
    } else if (sCommand == "defaultcursor") {
        SmartPtr<Image> pImage = image(1);
        // Four tokens are the command, the image and the x and y of the insertion point. With any
        // other count the image keeps the point it has.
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
        m_nSliderRangeMin = nMin;
        m_nSliderRangeMax = nMax;
    } else if (sCommand == "sliderscale") {
        float fMin = ORV::toFloat(lTok[1].c_str());
        float fMax = ORV::toFloat(lTok[2].c_str());
        m_fSliderScaleMin = fMin;
        m_fSliderScaleMax = fMax;
    } else if (sCommand == "radiobuttonimages") {
        SmartPtr<Image> pUnchecked = image(1);
        SmartPtr<Image> pChecked = image(2);
        m_pRadioUnchecked = pUnchecked;
        m_pRadioChecked = pChecked;
    } else if (sCommand == "font") {
        // Copied out of the token list, because loadFontSpec() moves the reader on while it still
        // needs the name.
        String sName = lTok[1];
        loadFontSpec(sName, reader);
    } else if (sCommand == "imagecopy") {
        // Adds a clone under the second name, so that an "imageinspos" line can then place the
        // copy separately from its source.
        SmartPtr<Image> pCopy = image(1)->clone();
        pApp->addImage(lTok[2].c_str(), pCopy);
    } else if (sCommand == "imageinspos") {
        SmartPtr<Image> pImage = image(1);
        String sX = lTok[2].trim();
        String sY = lTok[3].trim();
        // The last argument tells the axis: true for x, false for y.
        pImage->setInsPoint(resolveAlignedCoordinate(sX.c_str(), pImage.get(), true),
                            resolveAlignedCoordinate(sY.c_str(), pImage.get(), false));
    } else {
        ORV_THROW(ORV::BadStateException,
                  String::format("Theme::load : Unknown command %s", sCommand.c_str()).c_str());
    }
}

// Builds one font from the lines up to "}". A "copy" or "class" line has to come before the style
// lines, since these act on pFont; a second one starts over with another font and loses the
// settings made so far. The font enters the table only at "}", so a block that fails adds nothing.
void Theme::loadFontSpec(const String& sName, ORV::TokenFileReader& reader) {
    ORV_TRACE("Theme::loadFontSpec");
    ORV::setTraceArg(sName.c_str());
    SmartPtr<Font> pFont;
    for (;;) {
        // At the end of the text this throws the list's index error: the block has no "}".
        reader.nextLine();
        List<String>& lTok = reader.getTokens();
        String sCommand = lTok[0].toLower();
        // Skipped without counting depth, so the first "}" ends the block.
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
            // getFont() returns a clone, so the style lines below leave the source font alone. An
            // unknown name gives a copy of the default font, not an error.
            pFont = getFont(lTok[1].c_str());
            continue;
        }
        if (sCommand == "class") {
            List<String> lArgs;
            // Tokens 0 and 1 are the command and the class name, so "class Bitmap a b" passes on
            // "a" and "b".
            for (int i = 2; i < lTok.getLength(); ++i) {
                lArgs.append(lTok[i]);
            }
            pFont = createFont(lTok[1], lArgs);
            continue;
        }

        static const char* const kStyleCommands[] = {"copysettings", "textcolor",  "shadowcolor",
                                                     "shadowoffset", "drawshadow", "extralinespacing",
                                                     "textalign"};
        // Checked ahead of the test for a font, so that a misspelt command is reported as unknown
        // even when it stands before the copy or class line.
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
            // Reached by whichever listed command has no branch above. A new entry in
            // kStyleCommands needs its own branch, or its arguments would be read as alignment
            // words.
            int nFlags = 0;
            for (int i = 1; i < lTok.getLength(); ++i) {
                String sWord = lTok[i].toLower();
                if (sWord == "justify") {
                    // Replaces the flags gathered so far, but later words still add to it: "top
                    // justify" gives 7, "justify top" gives 7 | 8 = 15.
                    nFlags = 7;
                    continue;
                }
                // A word that is not in the table adds nothing, so a line without known words sets
                // the flags to 0.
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
    // Looks for the suffixed name, then the plain name, and in the end reports the font as missing
    // and takes the default one. The result is a clone in all three cases, so callers may change
    // it without altering the table.
    ORV_TRACE("Theme::getFont");
    String sName = pName != nullptr ? pName : "";
    ORV::setTraceArg(sName.c_str());
    // With a suffix "_big", "title" is first sought as "title_big", which lets a variant take the
    // place of the plain font without callers knowing.
    String sSuffixed = sName + m_sFontSuffix;
    if (m_hFont.hasKey(sSuffixed)) {
        return m_hFont.get(sSuffixed)->clone();
    }
    if (m_hFont.hasKey(sName)) {
        return m_hFont.get(sName)->clone();
    }
    // The default font itself is missing. The fallback at the end would ask for the same name
    // again and never come to an end.
    if (sName == kDefaultFontName) {
        ORV_ASSERT(false);
    }
    if (GameApp::get() != nullptr) {
        GameApp::get()->reportMissingResource((String("[font] ") + sName).c_str());
    }
    return getFont(kDefaultFontName);
}

bool Theme::hasFont(const char* pName) {
    ORV_TRACE("Theme::hasFont");
    String sName = pName != nullptr ? pName : "";
    // Searches as getFont() does but without the fallback: false means that getFont() would report
    // the name and return the default font.
    return m_hFont.hasKey(sName + m_sFontSuffix) || m_hFont.hasKey(sName);
}

void Theme::addFont(const char* pName, SmartPtr<Font> pFont) {
    ORV_TRACE("Theme::addFont");
    // A font already under this name is replaced. The name is stored as written, and the table
    // shares the font object with the caller; copies are made later, in getFont().
    m_hFont.set(pName != nullptr ? pName : "", pFont);
}

Hash<String, SmartPtr<FontFactory>>& Theme::getFontFactories() {
    // Made on first use, so that registering never depends on the order of static construction.
    static Hash<String, SmartPtr<FontFactory>> s_hFontFactories(97);
    return s_hFontFactories;
}

void Theme::registerFontFactory(const String& sClassName, SmartPtr<FontFactory> pFactory) {
    ORV_TRACE("Theme::registerFontFactory");
    // The table is a static of its function, so all themes share what is registered here.
    getFontFactories().set(sClassName.toLower(), pFactory);
}

SmartPtr<Font> Theme::createFont(const String& sClassName, const List<String>& lArgs) {
    ORV_TRACE("Theme::createFont");
    String sKey = sClassName.toLower();
    ORV::setTraceArg(sKey.c_str());
    Hash<String, SmartPtr<FontFactory>>& hFactories = getFontFactories();
    if (!hFactories.hasKey(sKey)) {
        ORV_THROW(ORV::FatalErrorException,
                  String::format("Can't find factory for font class '%s'", sKey.c_str()).c_str());
    }
    // The arguments arrive without the class name, which loadFontSpec() has already split off.
    return hFactories.get(sKey)->createFont(lArgs);
}

// ---- Styles ----

ButtonStyle* Theme::getButtonStyle(const char* pName) {
    ORV_TRACE("Theme::getButtonStyle");
    // An unknown name ends in the table's key error, so ask hasButtonStyle() first where the name
    // may be missing. The theme keeps ownership of the style.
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
    // Callers unsure of a name ask hasFrameStyle() first. The returned pointer holds until
    // newFrameStyle() is called for the same name or the theme is destroyed.
    ORV_ASSERT(m_hFrmStyle.hasKey(sKey));
    return m_hFrmStyle.get(sKey);
}

Hash<String, int>& Theme::getFramePartNames() {
    // Filled once, on the first call. "bottom" and "down" name the same part, but the order of
    // letters matters elsewhere: "tl" and "lt" are two parts, and the corner "ul" is a third.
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
    // A word outside the table fails with the table's key error, which stops the load with the
    // offending line as the trace argument's context.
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
    pStyle->lFramePart[nPart] = pImage;
    // The list keeps every image given for the part, while lFramePart holds the last one. Two
    // "frame top" lines leave two variants, and the second image decides the border height.
    pStyle->lVariants[nPart].append(pImage);
    // Nothing clears this flag: an earlier image with alpha remains among the variants even after
    // an opaque one follows.
    if (ORV::notNULL(pImage) && pImage->hasAlpha()) {
        pStyle->bHasAlpha = true;
    }
    // Corners and the other named parts count as edges too; the back is the sole exception.
    if (nPart != FrameStyle::kBack) {
        pStyle->bHasEdges = true;
    }
    if (bFixed) {
        // Only switched on here, so a later line for the same part without "fixed" leaves it
        // fixed.
        pStyle->bFrameFixed[nPart] = true;
    }
}

// Takes the borders from the four side images alone; corner sizes have no influence, and a side
// without an image gets 0.
void Theme::computeFrameBorders(FrameStyle* pStyle) {
    ORV_TRACE("Theme::computeFrameBorders");
    auto height = [&](int nPart) {
        return ORV::notNULL(pStyle->lFramePart[nPart]) ? pStyle->lFramePart[nPart]->getHeight() : 0;
    };
    auto width = [&](int nPart) {
        return ORV::notNULL(pStyle->lFramePart[nPart]) ? pStyle->lFramePart[nPart]->getWidth() : 0;
    };
    pStyle->nBorderTop = height(FrameStyle::kTop);
    pStyle->nBorderBottom = height(FrameStyle::kBottom);
    pStyle->nBorderLeft = width(FrameStyle::kLeft);
    pStyle->nBorderRight = width(FrameStyle::kRight);
}

Rect Theme::getFrameBorders(const char* pStyle) {
    ORV_TRACE("Theme::getFrameBorders");
    FrameStyle* pFrame = getFrameStyle(pStyle);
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
    // Null when the style has no back image; isPlainBackFrame() tests for that.
    return getFrameStyle(pStyle)->lFramePart[FrameStyle::kBack];
}

bool Theme::isPlainBackFrame(const char* pStyle) {
    ORV_TRACE("Theme::isPlainBackFrame");
    FrameStyle* pFrame = getFrameStyle(pStyle);
    return !pFrame->bHasEdges && ORV::notNULL(pFrame->lFramePart[FrameStyle::kBack]);
}

// ---- Images and settings ----

SmartPtr<Image>& Theme::blankIfMissing(SmartPtr<Image>& pSlot, int nW, int nH) {
    // The blank is stored in the slot itself, so it is made once and returned again on later
    // calls, until a theme line puts a real image there.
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
    // Falls back on the long separator, or its 10 by 10 blank, and keeps that image from then on.
    if (ORV::isNULL(m_pShortSeparator)) {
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
    // The minimum alone decides. On false the two numbers are no usable range, so test the result
    // before using them.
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

// Plays the style's own sounds if a "buttonsound" line gave it any for this event, otherwise those
// of the style that load() opens first. The flag decides, not the length of the list.
void Theme::playStyleSound(const char* pStyle, const char* pEvent) {
    ORV_TRACE("Theme::playStyleSound");
    ButtonStyle* pButtonStyle = getButtonStyle(pStyle);
    bool bOwnList = pButtonStyle->hSoundsSet.hasKey(pEvent) && pButtonStyle->hSoundsSet.get(pEvent);
    ButtonStyle* pSource = bOwnList ? pButtonStyle : getButtonStyle("");
    // An event without an entry is silent rather than an error; get() would fail on the missing
    // key.
    if (!pSource->hSounds.hasKey(pEvent)) {
        return;
    }
    const List<SmartPtr<Sample>>& lSamples = pSource->hSounds.get(pEvent);
    // An empty list is the normal state when the theme names no sound, so there is nothing to pick
    // from.
    if (!lSamples.isEmpty()) {
        GameApp::get()->playSample(ORV::pickRandom(lSamples), false, -1);
    }
}
