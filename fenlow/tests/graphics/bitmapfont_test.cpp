// Bitmap fonts cut from glyph sheets that the tests draw in memory: the cutting, the metrics, the
// refusals of sheets that cannot be cut, and text drawn by SimpleFont (tinted, with shadows) and
// BitmapFont (the sheet's colours), compared pixel by pixel with an independent painting of the
// same glyph shapes.
#include "fenlow/graphics/bitmapfont.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/image.h"
#include "fenlow/sdl/sdl_image.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"
#include "support/app_harness.h"
#include "support/mem_image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;
using qoxtest::MemImage;

namespace {

// The characters of the sheet's seven rows, Latin-1, each row beginning with its "A".
const char* const kRows[7] = {
    "ABCDEFGHIJKLMN\xD1OPQRSTUVWXYZ\xC1\xC9\xCD\xD3\xDA",
    "Aabcdefghijklmn\xF1opqrstuvwxyz\xE1\xE9\xED\xF3\xFA",
    "A0123456789\xE4\xF6\xC4\xD6\xE0\xE2\xC0\xC2\xE8\xEA\xC8\xCA\xEE\xEF\xCE\xCF\xF4\xD4\xF9\xFB\xD9\xDB",
    "A,.;:=_'\"",
    "A\xA1!\xBF?(){}[]",
    "A@#$%&\\~|",
    "A+-*/<>\xAA\xBA",
};

const Color kClear(0, 0, 0, 0);
const Color kMarker(255, 0, 255, 255);
const Color kWhite(255, 255, 255, 255);

// One glyph: a solid block of columns [0, width) and lines [top, top + height) of its band.
struct GlyphShape {
    int width;
    int top;
    int height;
    Color color;
};

struct SheetRow {
    int bandHeight;                 // lines strictly between the row's two markers
    int gap;                        // transparent columns after each glyph
    std::vector<GlyphShape> glyphs; // left to right
};

// A glyph sheet as the tests describe it: row r's top marker on line top(r), its band below,
// its bottom marker, then one empty line; the glyphs start at column 2.
struct SheetModel {
    std::vector<SheetRow> rows;
    int width = 0;        // 0: one transparent column after the widest row
    int markerCount = -1; // marker pixels drawn, from the top; -1 all

    static constexpr int kLead = 2;

    int top(int r) const {
        int y = 0;
        for (int i = 0; i < r; ++i) {
            y += rows[i].bandHeight + 3;
        }
        return y;
    }
    int glyphX(int r, int k) const {
        int x = kLead;
        for (int i = 0; i < k; ++i) {
            x += rows[r].glyphs[i].width + rows[r].gap;
        }
        return x;
    }
    int sheetWidth() const {
        if (width > 0) {
            return width;
        }
        int w = kLead + 1;
        for (size_t r = 0; r < rows.size(); ++r) {
            const SheetRow& row = rows[r];
            int end = row.glyphs.empty()
                          ? kLead
                          : glyphX(int(r), int(row.glyphs.size()) - 1) + row.glyphs.back().width;
            w = std::max(w, end + 1);
        }
        return w;
    }
    int sheetHeight() const { return top(int(rows.size())); }

    std::vector<Color> pixels() const {
        int w = sheetWidth();
        std::vector<Color> px(size_t(w) * sheetHeight(), kClear);
        int nMarkers = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            int y = top(int(r));
            for (int m : {y, y + rows[r].bandHeight + 1}) {
                if (markerCount < 0 || nMarkers < markerCount) {
                    px[size_t(m) * w] = kMarker;
                }
                ++nMarkers;
            }
            for (size_t k = 0; k < rows[r].glyphs.size(); ++k) {
                const GlyphShape& g = rows[r].glyphs[k];
                int x0 = glyphX(int(r), int(k));
                for (int j = 0; j < g.height; ++j) {
                    for (int i = 0; i < g.width && x0 + i < w; ++i) {
                        px[size_t(y + 1 + g.top + j) * w + x0 + i] = g.color;
                    }
                }
            }
        }
        return px;
    }
    SmartPtr<Image> build() const {
        int w = sheetWidth();
        int h = sheetHeight();
        std::vector<Color> px = pixels();
        SmartPtr<MemImage> pSheet = new MemImage(w, h, true, kClear);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                pSheet->setPixel(x, y, px[size_t(y) * w + x]);
            }
        }
        return pSheet;
    }
    std::string encode(bool bAlpha = true) const {
        return qoxtest::encodeMemPicture(sheetWidth(), sheetHeight(), bAlpha, pixels());
    }
    // The sheet as a PNG file (8-bit RGBA, no filtering).
    std::string encodePng() const;

    // The row and index of the glyph that draws c: "A" comes from the last row holding one.
    bool locate(unsigned char c, int& r, int& k) const {
        for (r = int(rows.size()) - 1; r >= 0; --r) {
            const char* p = std::strchr(kRows[r], c);
            if (c != 0 && p != nullptr) {
                k = int(p - kRows[r]);
                if (k < int(rows[r].glyphs.size())) {
                    return true;
                }
            }
        }
        return false;
    }
};

void appendBigEndian(std::string& s, uint32_t n) {
    for (int nShift = 24; nShift >= 0; nShift -= 8) {
        s += static_cast<char>((n >> nShift) & 0xFF);
    }
}

void appendPngChunk(std::string& s, const char* pType, const std::string& data) {
    appendBigEndian(s, uint32_t(data.size()));
    std::string body = std::string(pType, 4) + data;
    s += body;
    appendBigEndian(s, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

std::string SheetModel::encodePng() const {
    int w = sheetWidth();
    int h = sheetHeight();
    std::vector<Color> px = pixels();
    std::string raw;
    for (int y = 0; y < h; ++y) {
        raw += '\0';
        for (int x = 0; x < w; ++x) {
            const Color& c = px[size_t(y) * w + x];
            raw += static_cast<char>(c.r);
            raw += static_cast<char>(c.g);
            raw += static_cast<char>(c.b);
            raw += static_cast<char>(c.a);
        }
    }
    std::vector<Bytef> packed(compressBound(uLong(raw.size())));
    uLongf nPacked = uLongf(packed.size());
    EXPECT_EQ(
        compress(packed.data(), &nPacked, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size())),
        Z_OK);
    std::string header;
    appendBigEndian(header, uint32_t(w));
    appendBigEndian(header, uint32_t(h));
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no interlace
    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendPngChunk(png, "IHDR", header);
    appendPngChunk(png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), nPacked));
    appendPngChunk(png, "IEND", "");
    return png;
}

// Band heights and the top of the capitals ("A") in each row: every row keeps its capitals at
// another depth of its band, as real sheets do (accents above, descenders below).
const int kBand[7] = {8, 7, 6, 5, 6, 4, 5};
const int kCapTop[7] = {3, 0, 1, 0, 2, 0, 1};
const int kCapHeight = 3;

// Every character of the table: 1 to 3 columns wide, capitals' height at the row's cap top,
// accented capitals reaching up to the band's top, descenders two lines below. Mask sheets are
// white; colourful sheets give each glyph a colour of its own.
SheetModel fullSheet(bool bColourful = false, int nGap = 4) {
    SheetModel m;
    for (int r = 0; r < 7; ++r) {
        SheetRow row{kBand[r], nGap, {}};
        int n = int(std::strlen(kRows[r]));
        for (int k = 0; k < n; ++k) {
            unsigned char c = static_cast<unsigned char>(kRows[r][k]);
            GlyphShape g{1 + (k + r) % 3, kCapTop[r], kCapHeight, kWhite};
            if (r == 0 && c >= 0xC0) {
                g.top = 0;
                g.height = kCapTop[0] + kCapHeight;
            }
            if (r == 1 && std::strchr("gjpqy", c) != nullptr) {
                g.height = kCapHeight + 2;
            }
            if (bColourful) {
                g.color = Color(40 + 30 * r, (k * 23) % 256, 200 - k * 5, 255);
            }
            row.glyphs.push_back(g);
        }
        m.rows.push_back(row);
    }
    return m;
}

// A sheet whose rows hold only their first n glyphs.
SheetModel shortSheet(const std::vector<int>& counts, int nGap = 4) {
    SheetModel m = fullSheet(false, nGap);
    for (size_t r = 0; r < m.rows.size(); ++r) {
        m.rows[r].glyphs.resize(r < counts.size() ? size_t(counts[r]) : 0);
    }
    m.rows.resize(counts.size());
    return m;
}

// How the test expects text to be inked.
struct Ink {
    bool ownColours = false; // the sheet's colours (BitmapFont), else the text colour
    Color text = kWhite;
    bool shadow = false;
    Color shadowColour = Color(0, 0, 0, 255);
    int offset = 1;
};

// An expected picture, painted from the sheet model alone: glyph k of row r drawn at (x, y)
// covers columns x.. and lines y - (top of row r's "A") + its own top..; each character's
// shadow is painted just before it; the pen advances by width + 1, or the space width.
struct Canvas {
    int w;
    int h;
    std::vector<Color> px;
    Canvas(int nW, int nH, Color background) : w(nW), h(nH), px(size_t(nW) * nH, background) {}

    void block(int x, int y, int bw, int bh, Color c) {
        for (int j = std::max(0, y); j < std::min(h, y + bh); ++j) {
            for (int i = std::max(0, x); i < std::min(w, x + bw); ++i) {
                px[size_t(j) * w + i] = c;
            }
        }
    }
    void text(const SheetModel& m, int nSpace, const char* pText, int x, int y, const Ink& ink) {
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pText); *p != 0; ++p) {
            int r = 0;
            int k = 0;
            if (!m.locate(*p, r, k)) {
                x += nSpace;
                continue;
            }
            const GlyphShape& g = m.rows[r].glyphs[k];
            int gy = y - m.rows[r].glyphs[0].top + g.top;
            if (ink.shadow) {
                block(x + ink.offset, gy + ink.offset, g.width, g.height, ink.shadowColour);
            }
            block(x, gy, g.width, g.height, ink.ownColours ? g.color : ink.text);
            x += g.width + 1;
        }
    }
};

// Every pixel of the image against the canvas; the first differences are reported.
::testing::AssertionResult samePixels(Image* pImage, const Canvas& expected) {
    if (pImage->getWidth() != expected.w || pImage->getHeight() != expected.h) {
        return ::testing::AssertionFailure()
               << "image size " << pImage->getWidth() << " x " << pImage->getHeight();
    }
    std::ostringstream os;
    int nBad = 0;
    for (int y = 0; y < expected.h; ++y) {
        for (int x = 0; x < expected.w; ++x) {
            Color got = pImage->getPixel(x, y);
            Color want = expected.px[size_t(y) * expected.w + x];
            if (got != want && ++nBad <= 5) {
                os << " (" << x << ", " << y << ") is " << got.toString().c_str() << ", expected "
                   << want.toString().c_str() << ";";
            }
        }
    }
    if (nBad > 0) {
        return ::testing::AssertionFailure() << nBad << " pixels differ:" << os.str();
    }
    return ::testing::AssertionSuccess();
}

// The first line in column x with a pixel different from the background; -1 when none.
int firstInkedLine(Image* pImage, int x, Color background) {
    for (int y = 0; y < pImage->getHeight(); ++y) {
        if (pImage->getPixel(x, y) != background) {
            return y;
        }
    }
    return -1;
}

List<String> args(const char* pFirst) {
    List<String> l;
    l.append(pFirst);
    return l;
}

class BitmapFontTest : public ::testing::Test {
protected:
    qoxtest::AppHarness m_harness;

    SmartPtr<SimpleFont> loadSimple(const SheetModel& m) {
        SmartPtr<SimpleFont> pFont = new SimpleFont();
        pFont->loadGlyphs(m.build());
        return pFont;
    }
    // A blank target: opaque black, or fully transparent with alpha.
    SmartPtr<Image> target(int w, int h, bool bAlpha = false) {
        return m_harness.app().createImage(w, h, bAlpha ? 1 : 0);
    }
    // The sheet mounted as a picture resource under the name.
    void mountSheet(const std::string& sName, const std::string& sBytes) {
        m_harness.mount({{sName, sBytes}});
    }
    // The message of the exception that making a SimpleFont from the named sheet throws.
    std::string refusal(const std::string& sName) {
        try {
            Theme::createFont("SimpleFont", args(sName.c_str()));
        } catch (const ORV::FatalErrorException& e) {
            return e.getMessage();
        }
        return "(no FatalErrorException)";
    }
};

TEST_F(BitmapFontTest, CutsEveryCharacterOfTheTableWithItsRowsReferenceLine) {
    SheetModel m = fullSheet();
    SmartPtr<SimpleFont> pFont = loadSimple(m);
    SmartPtr<Image>* pGlyphs = pFont->getGlyphs();
    ASSERT_NE(pGlyphs, nullptr);
    for (int r = 0; r < 7; ++r) {
        for (int k = 0; kRows[r][k] != 0; ++k) {
            unsigned char c = static_cast<unsigned char>(kRows[r][k]);
            int rr = 0;
            int kk = 0;
            ASSERT_TRUE(m.locate(c, rr, kk));
            Image* pGlyph = pGlyphs[c].get();
            ASSERT_NE(pGlyph, nullptr) << "row " << r << " character " << k;
            EXPECT_EQ(pGlyph->getWidth(), m.rows[rr].glyphs[kk].width) << "row " << r << " character " << k;
            EXPECT_EQ(pGlyph->getHeight(), kBand[rr]) << "row " << r << " character " << k;
            EXPECT_EQ(pGlyph->getInsPointX(), 0);
            EXPECT_EQ(pGlyph->getInsPointY(), kCapTop[rr]) << "row " << r << " character " << k;
        }
    }
    int nGlyphs = 0;
    for (int c = 0; c < kGlyphCount; ++c) {
        nGlyphs += notNULL(pGlyphs[c]) ? 1 : 0;
    }
    // 32 + 33 + 33 + 9 + 11 + 9 + 9 = 136 characters; the seven "A"s are one glyph.
    EXPECT_EQ(nGlyphs, 136 - 6);
    EXPECT_TRUE(pFont->hasGlyph('\xD1'));
    EXPECT_TRUE(pFont->hasGlyph('|'));
    EXPECT_FALSE(pFont->hasGlyph(' '));
    EXPECT_FALSE(pFont->hasGlyph('\xFF'));
    EXPECT_EQ(pFont->getCharSpacing(), 1);
    EXPECT_EQ(pFont->getSpaceWidth(), 4);
    // The "A" stored last, row 6's, sets the line height.
    EXPECT_EQ(pFont->getLineHeight(), kBand[6] + 5);
}

TEST_F(BitmapFontTest, ASheetWhoseCanvasExceedsItsPixelsCutsAlike) {
    // A trimmed sheet: the canvas reaches beyond the stored pixels, where everything is clear.
    // Row 2 is short, so its search for a further glyph runs on to the canvas's edge.
    SheetModel m = shortSheet({32, 33, 10, 9, 11, 9, 9});
    SmartPtr<Image> pSheet = m.build();
    pSheet->setCanvas(0, 0, m.sheetWidth() + 6, m.sheetHeight() + 4);
    testing::internal::CaptureStderr();
    SmartPtr<SimpleFont> pTrimmed = new SimpleFont();
    pTrimmed->loadGlyphs(pSheet);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    SmartPtr<SimpleFont> pPlain = loadSimple(m);
    for (int c = 0; c < kGlyphCount; ++c) {
        Image* pA = pPlain->getGlyphs()[c].get();
        Image* pB = pTrimmed->getGlyphs()[c].get();
        ASSERT_EQ(pA == nullptr, pB == nullptr) << "code " << c;
        if (pA != nullptr) {
            EXPECT_EQ(pB->getWidth(), pA->getWidth()) << "code " << c;
            EXPECT_EQ(pB->getInsPointY(), pA->getInsPointY()) << "code " << c;
        }
    }
    EXPECT_EQ(pTrimmed->getSpaceWidth(), pPlain->getSpaceWidth());
    EXPECT_EQ(pTrimmed->getLineHeight(), pPlain->getLineHeight());
}

TEST_F(BitmapFontTest, SpaceWidthIsTheMeanGapBetweenGlyphs) {
    SheetModel uneven = fullSheet();
    int nSum = 0;
    int nCount = 0;
    for (size_t r = 0; r < uneven.rows.size(); ++r) {
        uneven.rows[r].gap = 2 + int(r) % 3;
        nSum += uneven.rows[r].gap * (int(uneven.rows[r].glyphs.size()) - 1);
        nCount += int(uneven.rows[r].glyphs.size()) - 1;
    }
    struct Case {
        const char* name;
        SheetModel sheet;
        int spaceWidth;
    };
    const Case cases[] = {
        {"gap 4 everywhere", fullSheet(false, 4), 4},
        {"gap 7 everywhere", fullSheet(false, 7), 7},
        {"gaps of 2, 3 and 4", uneven, nSum / nCount},
        {"one glyph per row", shortSheet({1, 1, 1, 1, 1, 1, 1}), 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loadSimple(c.sheet)->getSpaceWidth(), c.spaceWidth) << c.name;
    }
}

TEST_F(BitmapFontTest, TextWidthIsTheWidestLineWithCharSpacing) {
    SheetModel m = fullSheet();
    SmartPtr<SimpleFont> pFont = loadSimple(m);
    auto w = [&](unsigned char c) {
        int r = 0;
        int k = 0;
        EXPECT_TRUE(m.locate(c, r, k));
        return m.rows[r].glyphs[k].width;
    };
    EXPECT_EQ(pFont->getTextWidth("AB\nC"), std::max(w('A') + w('B') + 2, w('C') + 1));
    EXPECT_EQ(pFont->getTextWidth("C\nAB"), std::max(w('A') + w('B') + 2, w('C') + 1));
    EXPECT_EQ(pFont->getTextWidth("A B"), w('A') + 1 + 4 + w('B') + 1);
    // Bytes that no row lists advance by the space width; CR ends a line like LF.
    EXPECT_EQ(pFont->getTextWidth("\xFF\t"), 8);
    EXPECT_EQ(pFont->getTextWidth("ABC\rA"), w('A') + w('B') + w('C') + 3);
    EXPECT_EQ(pFont->getTextWidth(""), 0);
}

TEST_F(BitmapFontTest, AGlyphTouchingTheRightEdgeEndsItsRowSilently) {
    // Row 3 is the widest; the sheet ends with the last column of its fifth glyph ("=").
    SheetModel m = shortSheet({3, 3, 3, 9, 3, 3, 3});
    m.width = m.glyphX(3, 4) + m.rows[3].glyphs[4].width;
    testing::internal::CaptureStderr();
    SmartPtr<SimpleFont> pFont = loadSimple(m);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (char c : std::string(",.;")) {
        EXPECT_TRUE(pFont->hasGlyph(c)) << c;
    }
    for (char c : std::string("=_'\"")) {
        EXPECT_FALSE(pFont->hasGlyph(c)) << c;
    }
    EXPECT_TRUE(pFont->hasGlyph('+'));
}

TEST_F(BitmapFontTest, SheetsThatCannotBeCutAreRefusedByName) {
    registerSimpleFontFactory();
    SheetModel sixRows = fullSheet();
    sixRows.rows.resize(6);
    SheetModel noLastBottom = fullSheet();
    noLastBottom.markerCount = 13;
    SheetModel noMarkers = fullSheet();
    noMarkers.markerCount = 0;
    struct Case {
        std::string name;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"six_rows", sixRows.encode(), "too few marker pixels in column 0: no top marker for row 6"},
        {"thirteen_markers", noLastBottom.encode(),
         "too few marker pixels in column 0: no bottom marker for row 6"},
        {"no_markers", noMarkers.encode(), "no top marker for row 0"},
        {"empty_rows", shortSheet({0, 0, 0, 0, 0, 0, 0}).encode(), "has no reference \"A\""},
        // Row 0's "A" only sets the reference line: it is not a glyph of the font.
        {"only_row_zero", shortSheet({5, 0, 0, 0, 0, 0, 0}).encode(), "has no reference \"A\""},
        {"opaque", fullSheet().encode(false), "has neither alpha nor a colour key"},
    };
    for (const Case& c : cases) {
        mountSheet(c.name, c.bytes);
        std::string sMessage = refusal(c.name);
        EXPECT_NE(sMessage.find("Glyph sheet '" + c.name + "'"), std::string::npos) << sMessage;
        EXPECT_NE(sMessage.find(c.expected), std::string::npos) << sMessage;
    }
}

TEST_F(BitmapFontTest, SimpleFontInksTextOnItsReferenceLineWithShadow) {
    SheetModel m = fullSheet();
    SmartPtr<SimpleFont> pFont = loadSimple(m);
    pFont->setColor(Color(255, 0, 0, 255));
    pFont->setShadowColor(Color(0, 0, 255, 255));
    const char* pText = "\xC1"
                        "Bag0 ,\xD1?q";
    const int nX = 2;
    const int nY = 6;

    struct Case {
        const char* name;
        bool alphaTarget;
        bool shadow;
        int offset;
    };
    const Case cases[] = {
        {"opaque target, shadow 1", false, true, 1},
        {"opaque target, no shadow", false, false, 1},
        {"alpha target, shadow 2", true, true, 2},
    };
    for (const Case& c : cases) {
        pFont->setShadow(c.shadow);
        pFont->setShadowOffset(c.offset);
        SmartPtr<Image> pTarget = target(48, 20, c.alphaTarget);
        Color background = c.alphaTarget ? kClear : Color(0, 0, 0, 255);
        pFont->drawString(pTarget, nX, nY, pText);

        Ink ink;
        ink.text = Color(255, 0, 0, 255);
        ink.shadow = c.shadow;
        ink.shadowColour = Color(0, 0, 255, 255);
        ink.offset = c.offset;
        Canvas expected(48, 20, background);
        expected.text(m, 4, pText, nX, nY, ink);
        EXPECT_TRUE(samePixels(pTarget, expected)) << c.name;
    }

    // Capitals of row 0, small letters of row 1 and digits of row 2 share the line y: their
    // bands lie at different depths, their insertion points make up for it.
    pFont->setShadow(false);
    SmartPtr<Image> pTarget = target(48, 20);
    pFont->drawString(pTarget, nX, nY, "Ba0");
    int nWB = pFont->getGlyphs()[int('B')]->getWidth();
    int nWa = pFont->getGlyphs()[int('a')]->getWidth();
    Color black(0, 0, 0, 255);
    EXPECT_EQ(firstInkedLine(pTarget, nX, black), nY);
    EXPECT_EQ(firstInkedLine(pTarget, nX + nWB + 1, black), nY);
    EXPECT_EQ(firstInkedLine(pTarget, nX + nWB + 1 + nWa + 1, black), nY);
}

TEST_F(BitmapFontTest, LaidOutLinesSitOneLineHeightApart) {
    SheetModel m = fullSheet();
    SmartPtr<SimpleFont> pFont = loadSimple(m);
    pFont->setShadow(false);
    pFont->setColor(Color(0, 255, 0, 255));
    pFont->setAlignment(2);
    // "AB " fits, "AB gq" does not: two lines, right-aligned, the second one line height lower.
    int nWidth = pFont->getTextWidth("AB ");
    Rect rc(3, 4, 3 + nWidth, 40);
    SmartPtr<Image> pTarget = target(30, 30);
    pFont->drawTextInRect(pTarget, rc, "AB gq");

    Ink ink;
    ink.text = Color(0, 255, 0, 255);
    Canvas expected(30, 30, Color(0, 0, 0, 255));
    int nRight = 3 + nWidth;
    expected.text(m, 4, "AB", nRight - pFont->getTextWidth("AB"), 4, ink);
    expected.text(m, 4, "gq", nRight - pFont->getTextWidth("gq"), 4 + pFont->getLineHeight(), ink);
    EXPECT_TRUE(samePixels(pTarget, expected));
    EXPECT_EQ(rc, Rect(3, 4, nRight, 4 + 2 * pFont->getLineHeight()));
}

TEST_F(BitmapFontTest, TintedSetsAreMadeOncePerColourAndSharedByClones) {
    SmartPtr<SimpleFont> pFont = loadSimple(fullSheet());
    pFont->setShadow(false);
    SmartPtr<Image> pTarget = target(40, 16);
    pFont->setColor(Color(255, 0, 0, 255));
    pFont->drawString(pTarget, 0, 4, "Ab");
    pFont->setColor(Color(0, 0, 255, 255));
    pFont->drawString(pTarget, 0, 4, "Ab");
    EXPECT_EQ(pFont->getCore()->getTintedSetCount(), 2);

    SmartPtr<SimpleFont> pClone = ORV::dynamicCast<SimpleFont>(pFont->clone());
    ASSERT_TRUE(notNULL(pClone));
    EXPECT_EQ(pClone->getCore(), pFont->getCore());
    EXPECT_EQ(pClone->getColor(), Color(0, 0, 255, 255));
    EXPECT_FALSE(pClone->hasShadow());
    EXPECT_EQ(pClone->getLineHeight(), pFont->getLineHeight());
    EXPECT_EQ(pClone->getSpaceWidth(), pFont->getSpaceWidth());
    pClone->setColor(Color(255, 0, 0, 255));
    pClone->drawString(pTarget, 0, 4, "Ab");
    pClone->setColor(Color(0, 0, 255, 255));
    pClone->drawString(pTarget, 0, 4, "Ab");
    EXPECT_EQ(pFont->getCore()->getTintedSetCount(), 2);

    // The colour's own alpha does not reach the pixels: each glyph keeps its own alpha.
    SmartPtr<Image> pFaint = target(40, 16);
    SmartPtr<Image> pFull = target(40, 16);
    pClone->setColor(Color(0, 255, 0, 40));
    pClone->drawString(pFaint, 0, 4, "Ab");
    pClone->setColor(Color(0, 255, 0, 255));
    pClone->drawString(pFull, 0, 4, "Ab");
    Canvas full(40, 16, Color(0, 0, 0, 255));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 40; ++x) {
            full.px[size_t(y) * 40 + x] = pFull->getPixel(x, y);
        }
    }
    EXPECT_TRUE(samePixels(pFaint, full));
    EXPECT_EQ(pFont->getCore()->getTintedSetCount(), 4);
}

TEST_F(BitmapFontTest, BitmapFontDrawsTheSheetsColoursWithoutShadow) {
    SheetModel m = fullSheet(true);
    const char* pText = "Hello, W0rld!";
    Ink ink;
    ink.ownColours = true;
    Canvas expected(64, 16, Color(0, 0, 0, 255));
    expected.text(m, 4, pText, 1, 5, ink);

    SmartPtr<BitmapFont> pFont = new BitmapFont();
    pFont->loadGlyphs(m.build());
    pFont->setColor(Color(255, 0, 0, 255));
    pFont->setShadow(true);
    pFont->setShadowOffset(2);
    SmartPtr<Image> pTarget = target(64, 16);
    pFont->drawString(pTarget, 1, 5, pText);
    EXPECT_TRUE(samePixels(pTarget, expected));

    // A clone shares the glyph array and draws alike.
    SmartPtr<Font> pClone = pFont->clone();
    BitmapFont* pBitmapClone = dynamic_cast<BitmapFont*>(pClone.get());
    ASSERT_NE(pBitmapClone, nullptr);
    EXPECT_EQ(pBitmapClone->getGlyphs(), pFont->getGlyphs());
    EXPECT_EQ(pBitmapClone->getShadowOffset(), 2);
    SmartPtr<Image> pCloneTarget = target(64, 16);
    pClone->drawString(pCloneTarget, 1, 5, pText);
    EXPECT_TRUE(samePixels(pCloneTarget, expected));

    // A sheet with a colour key instead of alpha: the key is the transparent colour.
    Color key(0, 128, 0, 255);
    SmartPtr<Image> pKeyed = new MemImage(m.sheetWidth(), m.sheetHeight(), false, key);
    std::vector<Color> px = m.pixels();
    for (int y = 0; y < m.sheetHeight(); ++y) {
        for (int x = 0; x < m.sheetWidth(); ++x) {
            Color c = px[size_t(y) * m.sheetWidth() + x];
            if (c.a != 0) {
                pKeyed->setPixel(x, y, c);
            }
        }
    }
    pKeyed->setColorKey(key);
    SmartPtr<BitmapFont> pKeyedFont = new BitmapFont();
    pKeyedFont->loadGlyphs(pKeyed);
    SmartPtr<Image> pKeyedTarget = target(64, 16);
    pKeyedFont->drawString(pKeyedTarget, 1, 5, pText);
    EXPECT_TRUE(samePixels(pKeyedTarget, expected));
}

TEST_F(BitmapFontTest, FactoriesLoadTheSheetThroughTheImageCache) {
    registerSimpleFontFactory();
    registerBitmapFontFactory();
    SheetModel m = fullSheet();
    mountSheet("fonts/sheet.img", m.encode());

    SmartPtr<Font> pSimple = Theme::createFont("SIMPLEFONT", args("Fonts/Sheet"));
    ASSERT_NE(dynamic_cast<SimpleFont*>(pSimple.get()), nullptr);
    EXPECT_EQ(pSimple->getLineHeight(), kBand[6] + 5);
    List<String> lTwo = args("fonts/sheet");
    lTwo.append("unused");
    SmartPtr<Font> pBitmap = Theme::createFont("bitmapfont", lTwo);
    ASSERT_NE(dynamic_cast<BitmapFont*>(pBitmap.get()), nullptr);
    EXPECT_TRUE(pBitmap->hasGlyph('\xFA'));
    // One load: the second font found the sheet in the cache, and cut it anew.
    EXPECT_EQ(m_harness.factory()->m_nLoads, 1);
    EXPECT_NE(dynamic_cast<BitmapFont*>(pBitmap.get())->getGlyphs(),
              dynamic_cast<SimpleFont*>(pSimple.get())->getGlyphs());

    EXPECT_THROW(Theme::createFont("SimpleFont", args("fonts/missing")), ORV::Exception);
    EXPECT_THROW(Theme::createFont("SimpleFont", List<String>()), ORV::FatalErrorException);
}

// A MemImage whose pixel reads fail on one colour, made by the factory for every sub-image, so
// that a glyph search can fail part way through a row.
const Color kPoison(1, 2, 3, 255);

class PoisonImage : public MemImage {
public:
    Color readPixel(int nX, int nY) override {
        Color c = MemImage::readPixel(nX, nY);
        if (c == kPoison) {
            ORV_THROW(ORV::FatalErrorException, "poisoned pixel");
        }
        return c;
    }
};

class PoisonFactory : public qoxtest::MemImageFactory {
public:
    SmartPtr<Image> createEmpty() override { return new PoisonImage(); }
};

TEST_F(BitmapFontTest, ARowWhoseGlyphSearchFailsIsAbandonedWithAWarning) {
    SheetModel m = fullSheet();
    m.rows[3].glyphs[5].color = kPoison; // "=": the search for its start fails
    std::unique_ptr<ImageFactory> pOwnFactory(new PoisonFactory());
    ImageFactory* pSaved = m_harness.platform()->m_pFactory;
    m_harness.platform()->m_pFactory = pOwnFactory.get();

    testing::internal::CaptureStderr();
    SmartPtr<SimpleFont> pFont;
    EXPECT_NO_THROW(pFont = loadSimple(m));
    std::string sErr = testing::internal::GetCapturedStderr();
    m_harness.platform()->m_pFactory = pSaved;

    EXPECT_EQ(sErr, "WARNING : Loading font : line 3 has 5 chars, expecting 9\n\n");
    for (char c : std::string(",.;:")) {
        EXPECT_TRUE(pFont->hasGlyph(c)) << c;
    }
    for (char c : std::string("=_'\"")) {
        EXPECT_FALSE(pFont->hasGlyph(c)) << c;
    }
    // The rows after it are cut as usual.
    EXPECT_TRUE(pFont->hasGlyph('?'));
    EXPECT_TRUE(pFont->hasGlyph('\xBA'));
}

// ---- On the SDL platform's images ----

// The SDL video drivers' layouts: RGB bytes, and RGBA bytes.
const PixelFormat kSdlOpaque(24, 0, 0x000000FFu, 0x0000FF00u, 0x00FF0000u);
const PixelFormat kSdlAlpha(32, 0xFF000000u, 0x000000FFu, 0x0000FF00u, 0x00FF0000u);

// Reaches GameApp's start-up step that connects the caches to their loaders.
struct CacheConnector : GameApp {
    static void connect(GameApp& app) { (app.*&CacheConnector::connectResourceCaches)(); }
};

// The same fonts on the SDL platform's images: the sheet is a PNG decoded by SDL_image, glyphs
// are SDL surfaces and text reaches an image with alpha through their blits and compositing.
class BitmapFontOnSdlImagesTest : public ::testing::Test {
protected:
    BitmapFontOnSdlImagesTest() {
        m_harness.video()->m_opaque = kSdlOpaque;
        m_harness.video()->m_alpha = kSdlAlpha;
        delete m_harness.platform()->m_pFactory;
        m_harness.platform()->m_pFactory = &m_factory;
        CacheConnector::connect(m_harness.app());
    }
    ~BitmapFontOnSdlImagesTest() override { m_harness.platform()->m_pFactory = nullptr; }

    SDLImageFactory m_factory; // outlives the harness's platform, which no longer owns it
    qoxtest::AppHarness m_harness;
};

TEST_F(BitmapFontOnSdlImagesTest, TextFromAPngSheetSitsOnItsReferenceLine) {
    registerSimpleFontFactory();
    registerBitmapFontFactory();
    SheetModel mask = fullSheet();
    SheetModel colourful = fullSheet(true);
    m_harness.mount({{"mask.png", mask.encodePng()}, {"colourful.png", colourful.encodePng()}});
    const char* pText = "\xC1"
                        "Bag0 ,\xD1?q";

    SmartPtr<Font> pSimple = Theme::createFont("SimpleFont", args("mask"));
    ASSERT_NE(dynamic_cast<SDLImage*>(m_harness.app().getImage("mask").get()), nullptr);
    EXPECT_EQ(pSimple->getLineHeight(), kBand[6] + 5);
    pSimple->setColor(Color(255, 200, 0, 255));
    pSimple->setShadowColor(Color(0, 0, 255, 255));
    SmartPtr<Image> pTarget = m_harness.app().createImage(48, 20, 1);
    pSimple->drawString(pTarget, 2, 6, pText);
    Ink ink;
    ink.text = Color(255, 200, 0, 255);
    ink.shadow = true;
    ink.shadowColour = Color(0, 0, 255, 255);
    Canvas expected(48, 20, kClear);
    expected.text(mask, 4, pText, 2, 6, ink);
    EXPECT_TRUE(samePixels(pTarget, expected));

    SmartPtr<Font> pBitmap = Theme::createFont("BitmapFont", args("colourful"));
    SmartPtr<Image> pColourTarget = m_harness.app().createImage(48, 20, 1);
    pBitmap->drawString(pColourTarget, 2, 6, pText);
    Ink own;
    own.ownColours = true;
    Canvas expectedColours(48, 20, kClear);
    expectedColours.text(colourful, 4, pText, 2, 6, own);
    EXPECT_TRUE(samePixels(pColourTarget, expectedColours));
}

} // namespace
